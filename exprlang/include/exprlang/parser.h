// The front end: expands macros until none is left, tokenizes the result and
// checks the parentheses and the places of function names.  Expansion walks
// the program once; only programs whose invocations reach past what wrote
// them take passes over the whole text.
#pragma once

#include <string>
#include <vector>

#include "exprlang/tokenizer.h"

class ExprParser {
  public:
    bool Parse(ExprEnvironment* environment, const std::string& text, std::vector<ExprToken>& tokens);
    // As Parse, with the macros expanded by passes over the whole text, each
    // expanding the invocations it meets: the same result by the road that
    // Parse itself takes only for programs whose invocations reach past
    // what wrote them, and slower the deeper macros nest.
    bool ParseInPasses(ExprEnvironment* environment, const std::string& text, std::vector<ExprToken>& tokens);

    bool Failed() const { return failed_; }
    bool Parsed() const { return parsed_; }
    const std::string& Error() const { return error_; }
    const std::string& ExpandedText() const { return expanded_; }
    void Reset();

    // Writes tokens back as text that reads as the same tokens.
    static void WriteTokens(const std::vector<ExprToken>& tokens, std::string& output);
    static void WriteTokens(const ExprToken* first, const ExprToken* last, std::string& output);

  private:
    using ArgumentList = std::vector<std::vector<ExprToken>>;

    bool ExpandInPasses(const std::string& text);
    bool TokenizeExpanded(std::vector<ExprToken>& tokens);
    bool ExpandMacros(const std::string& input, std::size_t sizeLimit, std::string& output,
                      bool& expandedAny);
    bool CollectMacroArguments(const MacroEntry& macro, ArgumentList& arguments);
    bool WriteMacroTemplate(const MacroEntry& macro, const ArgumentList& arguments, std::string& output);
    bool CheckStructure(const std::vector<ExprToken>& tokens);
    bool Fail(std::string message);

    bool failed_ = false;
    bool parsed_ = false;
    std::string error_;
    ExprEnvironment* environment_ = nullptr;
    std::string expanded_;
    ExprTokenizer tokenizer_;
};
