#include "exprlang/parser.h"

#include "exprlang/compiler.h"
#include "macro_expander.h"
#include "number_text.h"

namespace {

// The passes over the whole text, for the programs that need them, stop
// with a message past these limits: as many passes as the walk allows
// templates within templates, and text read by all passes together of this
// many times what the program and its expansion may hold.
constexpr int kMaxExpansionPasses = exprlang::kMaxTemplateLevels;
constexpr std::size_t kPassReading = 16;

bool IsPlaceholder(char character) {
    return character == '$' || character == '%' || character == '@';
}
bool IsDigit(char character) {
    return character >= '0' && character <= '9';
}

}  // namespace

void ExprParser::Reset() {
    failed_ = false;
    parsed_ = false;
    error_.clear();
}

bool ExprParser::Fail(std::string message) {
    failed_ = true;
    error_ = std::move(message);
    return false;
}

bool ExprParser::Parse(ExprEnvironment* environment, const std::string& text,
                       std::vector<ExprToken>& tokens) {
    Reset();
    environment_ = environment;
    tokens.clear();
    std::string error;
    switch (exprlang::ExpandMacroTree(*environment_, text, expanded_, error)) {
        case exprlang::ExpansionOutcome::Done:
            break;
        case exprlang::ExpansionOutcome::Failed:
            return Fail(error);
        case exprlang::ExpansionOutcome::NeedsPasses:
            if (!ExpandInPasses(text)) return false;
            break;
    }
    return TokenizeExpanded(tokens);
}

bool ExprParser::ParseInPasses(ExprEnvironment* environment, const std::string& text,
                               std::vector<ExprToken>& tokens) {
    Reset();
    environment_ = environment;
    tokens.clear();
    return ExpandInPasses(text) && TokenizeExpanded(tokens);
}

bool ExprParser::TokenizeExpanded(std::vector<ExprToken>& tokens) {
    tokenizer_.Start(environment_, expanded_);
    ExprToken token;
    std::string error;
    while (tokenizer_.NextToken(token, error))
        tokens.push_back(token);
    if (!error.empty()) return Fail(error);
    if (!CheckStructure(tokens)) return false;
    parsed_ = true;
    return true;
}

// Each pass expands the outermost invocations, so macros nested n deep take
// n passes and one more that finds nothing.
bool ExprParser::ExpandInPasses(const std::string& text) {
    std::string current = text;
    const std::size_t sizeLimit = text.size() + exprlang::kMaxAddedText;
    const std::size_t readingLimit = kPassReading * sizeLimit;
    std::size_t read = 0;
    for (int pass = 0;; ++pass) {
        read += current.size();
        if (pass == kMaxExpansionPasses || read > readingLimit) {
            return Fail("Macro expansion does not end after " + std::to_string(pass) + " passes!");
        }
        std::string output;
        bool expandedAny = false;
        if (!ExpandMacros(current, sizeLimit, output, expandedAny)) return false;
        expanded_ = std::move(output);
        if (!expandedAny) return true;
        current = expanded_;
    }
}

// Fails as soon as the text would grow past sizeLimit, the rest of the input
// counted as it stands.
bool ExprParser::ExpandMacros(const std::string& input, std::size_t sizeLimit, std::string& output,
                              bool& expandedAny) {
    tokenizer_.Start(environment_, input);
    std::vector<ExprToken> pending;
    ExprToken token;
    std::string error;
    while (tokenizer_.NextToken(token, error)) {
        if (token.kind != ExprTokenKind::Macro) {
            pending.push_back(token);
            continue;
        }
        const MacroEntry& macro = *token.macro;
        if (pending.empty() || pending.back().kind != ExprTokenKind::OpenParen) {
            return Fail(std::string("Invalid '") + macro.name + "' macro invocation!");
        }
        pending.pop_back();
        WriteTokens(pending, output);
        pending.clear();
        ArgumentList arguments;
        if (!CollectMacroArguments(macro, arguments)) return false;
        if (!WriteMacroTemplate(macro, arguments, output)) return false;
        if (output.size() + (input.size() - tokenizer_.Position()) > sizeLimit) {
            return Fail("Macro expansion adds more than " + std::to_string(exprlang::kMaxAddedText) +
                        " characters!");
        }
        expandedAny = true;
    }
    if (!error.empty()) return Fail(error);
    WriteTokens(pending, output);
    return true;
}

bool ExprParser::CollectMacroArguments(const MacroEntry& macro, ArgumentList& arguments) {
    const std::string name = macro.name;
    ExprToken token;
    std::string error;
    arguments.assign(static_cast<std::size_t>(macro.argCount > 0 ? macro.argCount : 0), {});
    for (auto& argument : arguments) {
        if (!tokenizer_.NextToken(token, error)) {
            return Fail(!error.empty() ? error : "Not enough arguments for '" + name + "' macro!");
        }
        argument.push_back(token);
        if (token.kind != ExprTokenKind::OpenParen) continue;
        for (int depth = 1; depth > 0;) {
            if (!tokenizer_.NextToken(token, error)) {
                return Fail(!error.empty() ? error
                                           : "Invalid arg#" + std::to_string(macro.argCount) + " for '" +
                                                 name + "' macro!");
            }
            argument.push_back(token);
            if (token.kind == ExprTokenKind::OpenParen) ++depth;
            if (token.kind == ExprTokenKind::CloseParen) --depth;
        }
    }
    if (!tokenizer_.NextToken(token, error) || token.kind != ExprTokenKind::CloseParen) {
        return Fail(!error.empty() ? error
                                   : "Unexpected EOF or too many arguments for '" + name + "' macro!");
    }
    return true;
}

bool ExprParser::WriteMacroTemplate(const MacroEntry& macro, const ArgumentList& arguments,
                                    std::string& output) {
    const std::string_view text = macro.templateText != nullptr ? macro.templateText : "";
    int highestVariable = -1;
    int highestLabel = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsPlaceholder(text[i])) continue;
        const bool valid = i + 1 < text.size() && IsDigit(text[i + 1]);
        const int digit = valid ? text[i + 1] - '0' : 0;
        // An argument the invocation does not have is as broken as a missing digit.
        if (!valid || (text[i] == '%' && digit >= macro.argCount)) {
            return Fail(std::string("Invalid macro definition for '") + macro.name + "'");
        }
        if (text[i] == '$' && digit > highestVariable) highestVariable = digit;
        if (text[i] == '@' && digit > highestLabel) highestLabel = digit;
        ++i;
    }
    std::vector<std::int32_t> variables;
    std::vector<std::int32_t> labels;
    for (int i = 0; i <= highestVariable; ++i)
        variables.push_back(environment_->NextTempVariableNumber());
    for (int i = 0; i <= highestLabel; ++i)
        labels.push_back(environment_->NextLabelNumber());

    std::size_t previous = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsPlaceholder(text[i])) continue;
        output.append(text.substr(previous, i - previous));
        output += ' ';
        const auto digit = static_cast<std::size_t>(text[i + 1] - '0');
        if (text[i] == '$') {
            output += "__VAR_" + std::to_string(variables[digit]) + "__ ";
        } else if (text[i] == '@') {
            output += "__LBL_" + std::to_string(labels[digit]) + "__ ";
        } else {
            WriteTokens(arguments[digit], output);
        }
        previous = i + 2;
        ++i;
    }
    if (previous < text.size()) {
        output.append(text.substr(previous));
        output += ' ';
    }
    return true;
}

void ExprParser::WriteTokens(const std::vector<ExprToken>& tokens, std::string& output) {
    WriteTokens(tokens.data(), tokens.data() + tokens.size(), output);
}

void ExprParser::WriteTokens(const ExprToken* first, const ExprToken* last, std::string& output) {
    for (; first != last; ++first) {
        const ExprToken& token = *first;
        switch (token.kind) {
            case ExprTokenKind::OpenParen:
                output += '(';
                continue;
            case ExprTokenKind::CloseParen:
                output += ')';
                continue;
            case ExprTokenKind::Number:
                exprlang::AppendDecimal(token.number, output);
                break;
            case ExprTokenKind::Variable:
                output += token.name;
                break;
            case ExprTokenKind::Function:
                output += token.function->name;
                break;
            case ExprTokenKind::Macro:
                output += token.macro->name;
                break;
        }
        output += ' ';
    }
}

bool ExprParser::CheckStructure(const std::vector<ExprToken>& tokens) {
    long depth = 0;
    bool expectFunction = false;
    for (const ExprToken& token : tokens) {
        if (token.kind == ExprTokenKind::OpenParen) {
            expectFunction = true;
            ++depth;
        } else if (token.kind == ExprTokenKind::CloseParen) {
            --depth;
        } else if (expectFunction) {
            if (token.kind != ExprTokenKind::Function)
                return Fail("Open paren not followed by function name!");
            expectFunction = false;
        } else if (token.kind == ExprTokenKind::Function) {
            return Fail(std::string("Function name '") + token.function->name +
                        "' not preceded by open paren!");
        }
    }
    if (depth != 0) return Fail("Unbalanced parens!");
    return true;
}
