// Macro expansion walks the program once and must give what passes over the
// whole text give, the same text with the same fresh numbers or the same
// first message; and no program text may keep it busy for long.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include <exprlang/parser.h>

#include "eval_helpers.h"

namespace {

// Random programs of nested macros, now and then broken: a missing or extra
// argument, a macro name where an argument or a ")" is due, a ")" as an
// argument, a character that is no token.
class MacroProgramGenerator {
  public:
    explicit MacroProgramGenerator(unsigned seed) : random_(seed) {}

    std::string Program() {
        std::string text;
        const int expressions = Pick(1, 3);
        for (int i = 0; i < expressions; ++i)
            text += Expression(Pick(1, 5)) + " ";
        return text;
    }

  private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    std::string Variable() { return std::string(1, static_cast<char>('a' + Pick(0, 3))); }

    std::string Expression(int depth) {
        if (Pick(0, 12) == 0) return Broken();
        if (depth <= 0 || Pick(0, 3) == 0) return Pick(0, 1) == 0 ? Variable() : std::to_string(Pick(0, 9));
        const auto sub = [&] { return Expression(depth - 1); };
        switch (Pick(0, 10)) {
            case 0:
                return "(inc " + Variable() + ")";
            case 1:
                return "(dec " + sub() + ")";
            case 2:
                return "(when " + sub() + " " + sub() + ")";
            case 3:
                return "(unless " + sub() + " " + sub() + ")";
            case 4:
                return "(while " + sub() + " " + sub() + ")";
            case 5:
                return "(until " + sub() + " " + sub() + ")";
            case 6:
                return "(loop " + Variable() + " " + sub() + " " + sub() + ")";
            case 7:
                return "(repeat " + sub() + " " + sub() + ")";
            case 8:
                return "(for " + Variable() + " 0 " + sub() + " 1 " + sub() + ")";
            case 9:
                return "(block " + sub() + " " + sub() + ")";
            default:
                return "(add " + sub() + " " + sub() + ")";
        }
    }

    std::string Broken() {
        switch (Pick(0, 5)) {
            case 0:
                return "(when 1)";
            case 1:
                return "(inc a b)";
            case 2:
                return "when";
            case 3:
                return "(unless ) 2)";
            case 4:
                return "(while (inc a)";
            default:
                return "(add 1 #)";
        }
    }

    std::mt19937 random_;
};

struct Outcome {
    bool parsed;
    std::string error;
    std::string expanded;
    std::int32_t variables;
    std::int32_t labels;
};

Outcome ParseBy(bool inPasses, ExprEnvironment& environment, const std::string& text) {
    ExprParser parser;
    std::vector<ExprToken> tokens;
    const bool parsed = inPasses ? parser.ParseInPasses(&environment, text, tokens)
                                 : parser.Parse(&environment, text, tokens);
    return {parsed, parser.Error(), parser.ExpandedText(), environment.tempVariableCounter,
            environment.labelCounter};
}

}  // namespace

TEST(ExprMacroExpansion, TheWalkGivesWhatThePassesGive) {
    MacroProgramGenerator generator(20270104);
    constexpr int kPrograms = 3000;
    int failed = 0;
    for (int i = 0; i < kPrograms; ++i) {
        const std::string text = generator.Program();
        ExprEnvironment walked;
        ExprEnvironment passed;
        // Twice on each environment: the fresh numbers go on from the first.
        for (int parse = 0; parse < 2; ++parse) {
            const Outcome walk = ParseBy(false, walked, text);
            const Outcome passes = ParseBy(true, passed, text);
            ASSERT_EQ(walk.parsed, passes.parsed) << text;
            ASSERT_EQ(walk.error, passes.error) << text;
            if (walk.parsed) {
                ASSERT_EQ(walk.expanded, passes.expanded) << text;
            }
            ASSERT_EQ(walk.variables, passes.variables) << text;
            ASSERT_EQ(walk.labels, passes.labels) << text;
            failed += walk.parsed ? 0 : 1;
        }
    }
    // Both kinds of program were met.
    EXPECT_GT(failed, kPrograms / 20);
    EXPECT_LT(failed, 2 * kPrograms - kPrograms / 20);
}

TEST(ExprMacroExpansion, FreshNumbersGoPassByPass) {
    // The outer loops of both blocks take their labels before the inner one.
    ExprEnvironment environment;
    const Outcome outcome = ParseBy(false, environment, "(block (loop i 3 (loop j 3 x)) (loop k 3 y))");
    ASSERT_TRUE(outcome.parsed) << outcome.error;
    const std::string& text = outcome.expanded;
    EXPECT_LT(text.find("(set i 0 )(label __LBL_1__ )"), text.find("(set k 0 )(label __LBL_3__ )"));
    EXPECT_NE(text.find("(set j 0 )(label __LBL_5__ )"), std::string::npos) << text;
}

TEST(ExprMacroExpansion, EveryProgramTextEndsSoon) {
    // Macros nested deep, inside a long program or around copies of one
    // another: each compiles, or fails with a message, within moments.
    const auto nest = [](const std::string& open, const std::string& inner, const std::string& close,
                         int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += open;
        text += inner;
        for (int i = 0; i < depth; ++i)
            text += close;
        return text;
    };
    std::string zeros;
    for (int i = 0; i < 250000; ++i)
        zeros += "0 ";
    const struct {
        std::string text;
        std::string message;  // empty when it compiles
    } cases[] = {
        {nest("(inc ", nest("(when 1 ", "x", ")", 2040), ")", 7),
         "'SET' requires a variable name as 1st arg!"},
        {zeros + nest("(when 1 ", "7", ")", 2047), ""},
        // Loops that nest in their bodies expand flat, however many they are.
        {"(set n 0) " + nest("(while (lt n 1) ", "(inc n)", ")", 2049) + " n", ""},
        {"(set n 0) " + nest("(while (lt n 1) ", "(inc n)", ")", 100000) + " n",
         "Macro expansion adds more than 4194304 characters!"},
    };
    for (const auto& item : cases) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(CompileMessage(item.text), item.message) << item.text.substr(item.text.size() / 2, 60);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    }
    EXPECT_EQ(EvaluateText("(set n 0) " + nest("(while (lt n 1) ", "(inc n)", ")", 2049) + " n"), 1.0);
}
