#include <array>
#include <charconv>

#include "exprlang/tokenizer.h"
#include "number_text.h"

namespace {

// Only this many characters of an identifier count.
constexpr std::size_t kMaxTokenText = 80;
constexpr int kHexBase = 16;

// Graphic characters are the printable ASCII ones; everything else, also every
// byte above 0x7E, only separates tokens.
bool IsGraphic(char character) {
    return character >= '!' && character <= '~';
}
bool IsDigit(char character) {
    return character >= '0' && character <= '9';
}
bool IsLetter(char character) {
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
}
bool StartsNumber(char character) {
    return IsDigit(character) || character == '+' || character == '-' || character == '.';
}
bool StartsIdentifier(char character) {
    return IsLetter(character) || character == '_';
}
bool ContinuesIdentifier(char character) {
    return IsLetter(character) || IsDigit(character) || character == '_' || character == '-';
}

}  // namespace

void ExprTokenizer::Start(ExprEnvironment* environment, const char* text) {
    environment_ = environment;
    text_ = text != nullptr ? text : "";
    position_ = 0;
    current_ = '\0';
}

void ExprTokenizer::Start(ExprEnvironment* environment, const std::string& text) {
    environment_ = environment;
    text_.assign(text, 0, text.find('\0'));  // the text ends at its first NUL
    position_ = 0;
    current_ = '\0';
}

bool ExprTokenizer::NextChar() {
    if (position_ >= text_.size()) return false;
    current_ = text_[position_++];
    return true;
}

bool ExprTokenizer::NextToken(ExprToken& token, std::string& error) {
    error.clear();
    token = ExprToken{};
    do {
        if (!NextChar()) return false;
    } while (!IsGraphic(current_));

    if (current_ == '(') {
        token.kind = ExprTokenKind::OpenParen;
    } else if (current_ == ')') {
        token.kind = ExprTokenKind::CloseParen;
    } else if (StartsNumber(current_)) {
        ReadNumber(token, error);
        if (!error.empty()) return false;
    } else if (StartsIdentifier(current_)) {
        ReadIdentifier(token);
    } else {
        std::array<char, 8> hex{};
        const auto code = static_cast<unsigned char>(current_);
        const auto end = std::to_chars(hex.data(), hex.data() + hex.size(), code, kHexBase).ptr;
        error = std::string("Unexpected character '") + current_ + "' 0x" + std::string(hex.data(), end);
        return false;
    }
    return true;
}

void ExprTokenizer::ReadNumber(ExprToken& token, std::string& error) {
    std::string text(1, current_);
    bool sawPoint = false;
    while (position_ < text_.size() && (IsDigit(text_[position_]) || text_[position_] == '.')) {
        NextChar();
        if (current_ == '.') {
            if (sawPoint) {
                error = "Extra '.' in constant";
                return;
            }
            sawPoint = true;
        }
        // Every digit counts: a number cut short would be another number,
        // and a long one written back by the macro expansion must read back
        // as the same double.
        text += current_;
    }
    token.kind = ExprTokenKind::Number;
    token.number = exprlang::ParseDecimalPrefix(text);
}

void ExprTokenizer::ReadIdentifier(ExprToken& token) {
    std::string name(1, current_);
    while (position_ < text_.size() && ContinuesIdentifier(text_[position_])) {
        NextChar();
        if (name.size() < kMaxTokenText) name += current_;
    }
    if (const BuiltinEntry* function = environment_->FindFunction(name.c_str())) {
        token.kind = ExprTokenKind::Function;
        token.function = function;
    } else if (const MacroEntry* macro = environment_->FindMacro(name.c_str())) {
        token.kind = ExprTokenKind::Macro;
        token.macro = macro;
    } else {
        ExprVariable* variable = environment_->FindOrCreateVariable(name.c_str());
        token.kind = ExprTokenKind::Variable;
        token.variable = variable;
        token.name = variable->name;
    }
}
