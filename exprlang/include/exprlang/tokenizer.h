// Reads the tokens of a program text one at a time, creating every unknown
// identifier as a variable of the environment.
#pragma once

#include <cstddef>
#include <string>

#include "exprlang/token.h"

class ExprTokenizer {
  public:
    void Start(ExprEnvironment* environment, const char* text);
    void Start(ExprEnvironment* environment, const std::string& text);
    bool NextChar();
    // False at the end of the text (error empty) or on a lexical error.
    bool NextToken(ExprToken& token, std::string& error);
    // How much of the text has been read.
    std::size_t Position() const { return position_; }

  private:
    void ReadNumber(ExprToken& token, std::string& error);
    void ReadIdentifier(ExprToken& token);

    ExprEnvironment* environment_ = nullptr;
    std::string text_;
    std::size_t position_ = 0;
    char current_ = '\0';
};
