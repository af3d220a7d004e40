#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "eval_helpers.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Case {
    const char* text;
    double value;
};

void ExpectValues(const Case* begin, const Case* end) {
    for (const Case* item = begin; item != end; ++item) {
        ExprFunction program(item->text);
        const double value = program.Evaluate();
        EXPECT_FALSE(program.HasEvaluationError()) << item->text << ": " << program.EvaluationError();
        if (std::isnan(item->value)) {
            EXPECT_TRUE(std::isnan(value)) << item->text << " gave " << value;
        } else {
            EXPECT_EQ(Bits(value), Bits(item->value)) << item->text << " gave " << value;
        }
    }
}

}  // namespace

TEST(ExprVocabulary, Natives) {
    const double nan = std::nan("");
    const Case cases[] = {
        {"(abs -2.5)", 2.5},
        {"(acos 1)", 0.0},
        {"(acos 2)", nan},
        {"(acosh 1)", 0.0},
        {"(add)", 0.0},
        {"(add -0 -0)", 0.0},  // the sum starts from +0
        {"(add 1 2 3.5)", 6.5},
        {"(and)", -1.0},
        {"(and 6 3)", 2.0},
        {"(and 1.9 -1)", 1.0},
        {"(and (lt 1 2) (gt 1 2))", 0.0},
        {"(asin 0)", 0.0},
        {"(asinh 0)", 0.0},
        {"(asub 2 5)", 3.0},
        {"(atan 0)", 0.0},
        {"(atan2 1 0)", std::atan2(1.0, 0.0)},
        {"(atan2 0 -1)", std::atan2(0.0, -1.0)},
        {"(atanh 0)", 0.0},
        {"(avg 1 2 6)", 3.0},
        {"(ceil 1.2)", 2.0},
        {"(clamp 5 0 10)", 5.0},
        {"(clamp -1 0 10)", 0.0},
        {"(clamp 11 0 10)", 10.0},
        {"(clamp (div 0 0) 0 10)", 0.0},
        {"(cos 0)", 1.0},
        {"(cosh 0)", 1.0},
        {"(div 8 2 2)", 2.0},
        {"(div 7)", 7.0},
        {"(div 1 0)", kInf},
        {"(div 0 0)", nan},
        {"(eq 1 1 1)", -1.0},
        {"(eq 1 1 2)", 0.0},
        {"(eq 1 (div 0 0))", -1.0},
        {"(exp 0)", 1.0},
        {"(floor -1.5)", -2.0},
        {"(frac -1.25)", -0.25},
        {"(frac 2.75)", 0.75},
        {"(ge 3 2 2)", -1.0},
        {"(ge 1 (div 0 0))", 0.0},
        {"(gt 3 2 2)", 0.0},
        {"(gt 3 2 1)", -1.0},
        {"(hypot 3 4)", 5.0},
        {"(inv 0)", kInf},
        {"(inv 4)", 0.25},
        {"(le 1 2 2)", -1.0},
        {"(le 2 1)", 0.0},
        {"(le 1 (div 0 0))", -1.0},
        {"(lerp 2 4 0.25)", 2.5},
        {"(ln 0)", -kInf},
        {"(ln -1)", nan},
        {"(log 1000)", 3.0},
        {"(log2 8)", std::log(8.0) / std::log(2.0)},
        {"(logn 8 2)", std::log(8.0) / std::log(2.0)},
        {"(lt 1 2 2)", 0.0},
        {"(lt 1 2 3)", -1.0},
        {"(lt (div 0 0) 1)", -1.0},
        {"(max 1 5 3)", 5.0},
        {"(max 1 (div 0 0))", nan},
        {"(min 4 2 3)", 2.0},
        {"(min 1 (div 0 0))", 1.0},
        {"(mod -7 3)", -1.0},
        {"(mod 7 0)", nan},
        {"(mod 17 10 4)", 3.0},
        {"(modnp -7 3)", 2.0},
        {"(modnp 7 3)", 1.0},
        {"(mul)", 1.0},
        {"(mul 2 3 4)", 24.0},
        {"(ne 1 2 3)", -1.0},
        {"(ne 1 2 1)", 0.0},
        {"(ne 1 (div 0 0))", 0.0},
        {"(neg 2)", -2.0},
        {"(norm 2 4 3)", 0.5},
        {"(not 0)", -1.0},
        {"(not -1)", 0.0},
        {"(or)", 0.0},
        {"(or 4 1)", 5.0},
        {"(pow 2 3 2)", 64.0},
        {"(sign -3)", -1.0},
        {"(sign 0)", 0.0},
        {"(sign -0)", 0.0},
        {"(sign (div 0 0))", -1.0},
        {"(sign 7)", 1.0},
        {"(sin 0)", 0.0},
        {"(sinc 0)", 1.0},
        {"(sinc 2)", std::sin(2.0) / 2.0},
        {"(sinh 0)", 0.0},
        {"(sqr -3)", 9.0},
        {"(sqrt 16)", 4.0},
        {"(sqrt -1)", nan},
        {"(sub 10 1 2)", 7.0},
        {"(tan 0)", 0.0},
        {"(tanh 0)", 0.0},
        {"(unisub 0.25 0.25)", 0.5},
        {"(whole -1.75)", -1.0},
        {"(whole 4294967297)", 1.0},  // the low 32 bits
        {"(whole 2147483648)", -2147483648.0},
        {"(whole 99999999999999999999)", 0.0},  // beyond 64 bits
        {"(xor)", 0.0},
        {"(xor 5 1)", 4.0},
        {"pi", 3.141592653589793},
        {"E", 2.718281828459045},
    };
    ExpectValues(std::begin(cases), std::end(cases));
}

TEST(ExprVocabulary, SpecialFormsAndMacros) {
    const Case cases[] = {
        {"(set x 5)", 0.0},
        {"(set x 5) x", 5.0},
        {"1 2 3", 3.0},
        {"(if 0 1 2)", 2.0},
        {"(if (div 0 0) 1 2)", 2.0},
        {"(if -0.5 1 2)", 1.0},
        {"(block 1 2 3)", 3.0},
        {"(dim a 3 7) (aref a 2)", 7.0},
        {"(dim a 3 7) (aset a 1 4) (add (aref a 0) (aref a 1))", 11.0},
        {"(dim a 3 7) (aset a 1.9 4) (aref a 1)", 4.0},
        {"(dim a 3 7) (aset a 0 4) (aref a -0.9)", 4.0},
        {"(set x 1) (inc x) (inc x) x", 3.0},
        {"(set x 1) (dec x) (dec x) x", -1.0},
        {"(for i 0 3 1 i)", 2.0},
        {"(for i 0 3 1 i) i", 3.0},
        {"(set s 0) (for i 0 10 2 (set s (add s i))) s", 20.0},
        // A step that passes over the end goes on; only the goto leaves.
        {"(for i 0 3 2 (when (gt i 10) (goto out))) (label out) i", 12.0},
        {"(set s 0) (loop i 4 (set s (add s i))) s", 6.0},
        {"(set k 0) (repeat 3 (inc k)) k", 3.0},
        {"(set k 0) (repeat 3 (inc k)) (repeat 2 (inc k)) k", 5.0},
        {"(set i 0) (while (lt i 10) (inc i)) i", 10.0},
        {"(set i 0) (until (ge i 4) (inc i)) i", 4.0},
        {"(when 1 5)", 5.0},
        {"(when 0 5)", 0.0},
        {"(unless 1 5)", 0.0},
        {"(unless 0 5)", 5.0},
        {"(set pi 3) pi", 3.0},
    };
    ExpectValues(std::begin(cases), std::end(cases));
}

TEST(ExprVocabulary, DimResizesAndKeepsElements) {
    ExprFunction program("(dim a 3 7) (dim a 5 1)");
    program.Evaluate();
    const ExprVariable* array = program.GetEnvironment()->FindVariable("a");
    EXPECT_EQ(array->array, (std::vector<double>{7, 7, 7, 1, 1}));
    program.SetSource("(dim a 2 9)");
    program.Evaluate();
    EXPECT_EQ(array->array, (std::vector<double>{7, 7}));
}

TEST(ExprVocabulary, ConstantsAreSharedVariables) {
    ExprEnvironment environment;
    ExprFunction setter("(set pi 3)");
    ExprFunction reader("(mul pi 2)");
    setter.SetEnvironment(&environment);
    reader.SetEnvironment(&environment);
    setter.Evaluate();
    EXPECT_EQ(reader.Evaluate(), 6.0);
}

TEST(ExprVocabulary, RandomDrawsComeFromThePluginGenerator) {
    exprlang::RandomGenerator expected = exprlang::PluginRandom();
    ExprFunction program("(rnd)");
    for (int i = 0; i < 600; ++i) {
        const double value = program.Evaluate();
        ASSERT_EQ(value, expected.Uniform());
        ASSERT_GE(value, 0.0);
        ASSERT_LT(value, 1.0);
        ASSERT_EQ(value * 65536.0, std::floor(value * 65536.0));
    }
    program.SetSource("(wnoise)");
    EXPECT_EQ(program.Evaluate(), expected.Uniform() - 0.5);
    program.SetSource("(gnoise)");
    const double first = program.Evaluate();
    const double second = program.Evaluate();
    EXPECT_EQ(first, expected.Gaussian());
    EXPECT_EQ(second, expected.Gaussian());
}

TEST(ExprVocabulary, UniformFollowsTheShiftRegisterRecurrence) {
    // With x(0) ... x(249) the initial words and step n giving x(250 + n), every
    // word is x(i - 250) XOR x(i - 147); the output is that word over 65536.
    exprlang::RandomGenerator::Table table{};
    std::uint32_t state = 12345u;
    for (auto& word : table) {
        state = state * 69069u + 1u;
        word = static_cast<std::uint16_t>(state >> 16);
    }
    exprlang::RandomGenerator generator(table);
    std::vector<std::uint32_t> words(table.begin(), table.end());
    constexpr int kSteps = 1000;  // four turns of the index
    for (int step = 0; step < kSteps; ++step) {
        const std::size_t next = words.size();
        words.push_back(words[next - 250] ^ words[next - 147]);
        ASSERT_EQ(generator.Uniform(), words[next] / 65536.0) << "step " << step;
    }
}

TEST(ExprVocabulary, FreshGeneratorsRepeatTheirSequence) {
    exprlang::RandomGenerator one;
    exprlang::RandomGenerator two;
    double sum = 0.0;
    for (int i = 0; i < 10000; ++i) {
        const double value = one.Uniform();
        ASSERT_EQ(value, two.Uniform());
        sum += value;
    }
    EXPECT_NEAR(sum / 10000, 0.5, 0.02);
}

TEST(ExprVocabulary, GaussianComesInPairsAndRedrawsAtTheCentre) {
    // Words whose first two steps give exactly 0.5, so that the first pair of
    // draws is the centre of the circle.
    exprlang::RandomGenerator::Table table{};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<std::uint16_t>(1000 + 37 * i);
    table[0] = 0x8000;
    table[103] = 0;
    table[1] = 0x8000;
    table[104] = 0;
    exprlang::RandomGenerator generator(table);
    exprlang::RandomGenerator draws(table);
    draws.Uniform();
    draws.Uniform();
    double u = 0.0;
    double v = 0.0;
    double s = 0.0;
    do {
        u = 2.0 * (draws.Uniform() - 0.5);
        v = 2.0 * (draws.Uniform() - 0.5);
        s = v * v + u * u;
    } while (s > 1.0);
    const double factor = std::sqrt(-2.0 * std::log(s) / s);
    EXPECT_EQ(generator.Gaussian(), v * factor);
    EXPECT_EQ(generator.Gaussian(), u * factor);
}
