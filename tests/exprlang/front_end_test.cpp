#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>
#include <vector>

#include <exprlang/compiler.h>
#include <exprlang/parser.h>

#include "eval_helpers.h"

namespace {

struct Parsed {
    bool ok;
    std::string error;
    std::vector<ExprToken> tokens;
    std::string expanded;
};

Parsed ParseText(ExprEnvironment& environment, const std::string& text) {
    ExprParser parser;
    Parsed result;
    result.ok = parser.Parse(&environment, text, result.tokens);
    result.error = parser.Error();
    result.expanded = parser.ExpandedText();
    EXPECT_EQ(result.ok, parser.Parsed());
    EXPECT_EQ(!result.ok, parser.Failed());
    return result;
}

}  // namespace

TEST(ExprFrontEnd, CallIsWrittenBackAndTokenized) {
    ExprEnvironment environment;
    const Parsed parsed = ParseText(environment, "(ADD Gain 1)");
    ASSERT_TRUE(parsed.ok);
    EXPECT_EQ(parsed.expanded, "(add Gain 1 )");
    ASSERT_EQ(parsed.tokens.size(), 5u);
    const ExprTokenKind kinds[] = {ExprTokenKind::OpenParen, ExprTokenKind::Function, ExprTokenKind::Variable,
                                   ExprTokenKind::Number, ExprTokenKind::CloseParen};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(parsed.tokens[i].kind, kinds[i]) << i;
    EXPECT_EQ(parsed.tokens[2].variable, environment.FindVariable("gain"));
}

TEST(ExprFrontEnd, NumbersReadAsTabled) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{"-", 0.0},
                 {"+", 0.0},
                 {".", 0.0},
                 {"-.", 0.0},
                 {".5", 0.5},
                 {".1.2", 0.1},
                 {"+2.5", 2.5},
                 {"-0.25", -0.25},
                 {"12345678.9", 12345678.9},
                 {"1000000", 1000000.0}};
    for (const auto& item : cases) {
        ExprEnvironment environment;
        const Parsed parsed = ParseText(environment, item.text);
        ASSERT_TRUE(parsed.ok) << item.text << ": " << parsed.error;
        ASSERT_EQ(parsed.tokens.size(), 1u) << item.text;
        EXPECT_EQ(parsed.tokens[0].kind, ExprTokenKind::Number);
        EXPECT_EQ(parsed.tokens[0].number, item.value) << item.text;
    }
}

TEST(ExprFrontEnd, SignsPointsAndExponentsSplitTokens) {
    ExprEnvironment environment;
    Parsed parsed = ParseText(environment, "1e5");
    ASSERT_EQ(parsed.tokens.size(), 2u);
    EXPECT_EQ(parsed.tokens[0].number, 1.0);
    EXPECT_STREQ(parsed.tokens[1].name, "e5");
    EXPECT_EQ(environment.GetVariable("e5"), 0.0);

    parsed = ParseText(environment, "1-2 -x a-b");
    ASSERT_EQ(parsed.tokens.size(), 5u);
    EXPECT_EQ(parsed.tokens[1].number, -2.0);
    EXPECT_EQ(parsed.tokens[2].number, 0.0);  // a lone sign
    EXPECT_STREQ(parsed.tokens[3].name, "x");
    EXPECT_STREQ(parsed.tokens[4].name, "a-b");
}

TEST(ExprFrontEnd, WriteBackKeepsEveryDouble) {
    const double values[] = {0.1,
                             1.0 / 3.0,
                             123456789.123456789,
                             1e15 + 0.5,
                             5e-300,
                             -2.5e-7,
                             98765432109876.5,
                             1e80,
                             -1e300,
                             std::numeric_limits<double>::max(),
                             4.9e-324,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (const double value : values) {
        ExprToken token;
        token.kind = ExprTokenKind::Number;
        token.number = value;
        std::string text;
        ExprParser::WriteTokens({token}, text);
        EXPECT_EQ(text.find('e'), std::string::npos) << text;
        ExprEnvironment environment;
        const Parsed parsed = ParseText(environment, text);
        ASSERT_EQ(parsed.tokens.size(), 1u);
        EXPECT_EQ(Bits(parsed.tokens[0].number), Bits(value)) << text;
    }
}

// Every digit of a number counts, however many there are, also after the
// macro expansion has written the number back.
TEST(ExprFrontEnd, LongNumbersKeepEveryDigit) {
    const std::string nines(100, '9');
    const std::string huge(400, '9');
    const std::string tiny = std::string("0.").append(400, '0').append("1");
    const struct {
        std::string text;
        double value;
    } cases[] = {{std::string(80, '9'), 1e80},
                 {nines, 1e100},
                 {std::string("-").append(nines).append(".").append(nines), -1e100},
                 {std::string("0.").append(90, '0').append("5"), 5e-91},
                 {huge, std::numeric_limits<double>::infinity()},
                 {std::string("-").append(huge), -std::numeric_limits<double>::infinity()},
                 {tiny, 0.0}};
    for (const auto& item : cases) {
        EXPECT_EQ(EvaluateText(item.text), item.value) << item.text.substr(0, 20);
        EXPECT_EQ(EvaluateText("(add " + item.text + " 0)"), item.value) << item.text.substr(0, 20);
    }
}

TEST(ExprFrontEnd, NumbersIgnoreTheProcessLocale) {
    const char* german = std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(EvaluateText("(mul 2.5 1000000.25)"), 2500000.625);
    if (german != nullptr) std::setlocale(LC_ALL, "C");
}

TEST(ExprFrontEnd, LongNamesCountTheirFirst80Characters) {
    ExprEnvironment environment;
    const std::string stem(80, 'v');
    ParseText(environment, stem + "a " + stem + "b");
    EXPECT_NE(environment.FindVariable(stem.c_str()), nullptr);
    EXPECT_EQ(environment.VariableCount(), 3u);
}

TEST(ExprFrontEnd, MessagesToTheLetter) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"1.2.3", "Extra '.' in constant"},
        {"x*2", "Unexpected character '*' 0x2a"},
        {"(add 1 #)", "Unexpected character '#' 0x23"},
        {"inc x", "Invalid 'inc' macro invocation!"},
        {"(block (inc x) inc)", "Invalid 'inc' macro invocation!"},
        {"(inc)", "Unexpected EOF or too many arguments for 'inc' macro!"},
        {"(inc x", "Unexpected EOF or too many arguments for 'inc' macro!"},
        {"(inc x y)", "Unexpected EOF or too many arguments for 'inc' macro!"},
        {"(inc (x", "Invalid arg#1 for 'inc' macro!"},
        {"(when", "Not enough arguments for 'when' macro!"},
        {"(when 1 (add 1 *))", "Unexpected character '*' 0x2a"},
        {"(5)", "Open paren not followed by function name!"},
        {"add", "Function name 'add' not preceded by open paren!"},
        {"(add 1 2", "Unbalanced parens!"},
        {"(add 1 2))", "Unbalanced parens!"},
    };
    for (const auto& item : cases)
        EXPECT_EQ(CompileMessage(item.text), item.message) << item.text;
    EXPECT_EQ(CompileMessage("()"), "");
    EXPECT_EQ(CompileMessage(""), "");
    // The depth may pass below 0 on the way; the compiler then finds the stray ")".
    EXPECT_EQ(CompileMessage("(add 1 2)) ((add 3 4)"), "Unexpected ')' encountered!");
}

TEST(ExprFrontEnd, BytesAboveAsciiSeparateTokens) {
    EXPECT_EQ(EvaluateText("(add 1\xC2\xA0"
                           "2)"),
              3.0);
}

TEST(ExprFrontEnd, BrokenMacroDefinitionsFail) {
    ExprFunction program("(twice 3)");
    ExprEnvironment* environment = program.GetEnvironment();
    environment->DefineMacro("twice", 1, "(add %0 %x)");
    EXPECT_FALSE(program.Compile());
    EXPECT_EQ(program.CompileError(), "Invalid macro definition for 'twice'");
    environment->DefineMacro("twice", 1, "(add %0 %1)");  // no argument 1
    EXPECT_FALSE(program.Compile());
    EXPECT_EQ(program.CompileError(), "Invalid macro definition for 'twice'");
    environment->DefineMacro("twice", 1, "(add %0 %0)");
    program.SetSource("(twice 3)");
    EXPECT_EQ(program.Evaluate(), 6.0);
}

TEST(ExprFrontEnd, ExpansionTakesFreshNumbersAcrossParses) {
    ExprEnvironment environment;
    Parsed parsed = ParseText(environment, "(repeat 2 k)");
    ASSERT_TRUE(parsed.ok);
    EXPECT_NE(parsed.expanded.find("__VAR_1__"), std::string::npos);
    EXPECT_NE(parsed.expanded.find("__LBL_1__"), std::string::npos);
    EXPECT_NE(parsed.expanded.find("__LBL_2__"), std::string::npos);
    parsed = ParseText(environment, "(repeat 2 k)");
    EXPECT_NE(parsed.expanded.find("__VAR_2__"), std::string::npos);
    EXPECT_NE(parsed.expanded.find("__LBL_3__"), std::string::npos);
    EXPECT_EQ(environment.tempVariableCounter, 2);
    EXPECT_EQ(environment.labelCounter, 4);
}

TEST(ExprFrontEnd, RunawayExpansionFailsWithAMessage) {
    std::string text = "x";
    for (int i = 0; i < 40; ++i)
        text.insert(0, "(inc ").append(")");  // each level doubles the text
    EXPECT_EQ(CompileMessage(text), "Macro expansion adds more than 4194304 characters!");

    ExprFunction program("(self 1)");
    program.GetEnvironment()->DefineMacro("self", 1, "(self %0)");
    EXPECT_FALSE(program.Compile());
    EXPECT_EQ(program.CompileError(), "Macro expansion does not end after 2050 passes!");
}

TEST(ExprFrontEnd, DeepButFiniteMacroNestingExpands) {
    // As deep as the compiler goes.
    constexpr double kNotRun = -1.0;
    const struct {
        const char* open;
        const char* close;
        int depth;
        double value;
    } cases[] = {
        {"(when 1 ", ")", 600, 7.0},
        {"(when 1 ", ")", ExprCompiler::kMaxNesting - 1, 7.0},
        {"(unless 0 ", ")", 600, 7.0},
        {"(for j 0 ", " 1 0)", 1000, kNotRun},
    };
    for (const auto& item : cases) {
        std::string text;
        for (int i = 0; i < item.depth; ++i)
            text += item.open;
        text += "7";
        for (int i = 0; i < item.depth; ++i)
            text += item.close;
        ExprFunction program(text.c_str());
        EXPECT_TRUE(program.Compile()) << item.open << item.depth << ": " << program.CompileError();
        if (item.value != kNotRun) {
            EXPECT_EQ(program.Evaluate(), item.value) << item.open << item.depth;
        }
    }
}

TEST(ExprFrontEnd, ExpansionLimitCountsOnlyWhatMacrosAdd) {
    // Programs of 4.3 and 12.9 MB with one small macro, first or last; the
    // second writes every number back a character longer (.5 as 0.5).
    const std::string increment = "(set k (add k 1)) ";
    std::string sets;
    while (sets.size() < 4'300'000)
        sets += increment;
    std::string halves;
    while (halves.size() < 12'900'000)
        halves += ".5 ";
    for (const std::string& body : {sets, halves}) {
        for (const std::string& text :
             {"(set k 0) (inc k) " + body + "k", "(set k 0) " + body + "(inc k) k"}) {
            ExprFunction program(text.c_str());
            EXPECT_TRUE(program.Compile()) << program.CompileError();
            const std::size_t increments = body == sets ? sets.size() / increment.size() : 0;
            EXPECT_EQ(program.Evaluate(), static_cast<double>(increments + 1));
        }
    }
}
