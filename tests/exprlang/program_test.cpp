#include <gtest/gtest.h>

#include "eval_helpers.h"

namespace {

// A program that declares a variable and a native, as the plug-ins do, and
// counts its declarations.
class CountingProgram : public ExprFunction {
  public:
    using ExprFunction::ExprFunction;
    int declarations = 0;
    double scale = 2.0;

    void DeclareSymbols() override {
        ++declarations;
        ExprEnvironment* environment = GetEnvironment();
        environment->SetVariable(environment->InternName("Val"), 0.0);
        environment->AddFunction("scaled", 1, false, &Scaled);
    }

  private:
    static double Scaled(ExprMachine* machine, std::int32_t, const double* args) {
        return args[0] * static_cast<CountingProgram*>(machine->owner)->scale;
    }
};

}  // namespace

TEST(ExprProgram, ParseErrorsReachCompileAndEvaluation) {
    ExprFunction program("(add 1 2");
    EXPECT_EQ(program.Evaluate(), 0.0);
    EXPECT_TRUE(program.HasEvaluationError());
    EXPECT_EQ(program.EvaluationError(), "Unbalanced parens!");
    EXPECT_FALSE(program.Compile());
    EXPECT_EQ(program.CompileError(), "Unbalanced parens!");
    EXPECT_FALSE(program.IsParsed());
    program.SetSource("(add 1 2)");
    EXPECT_EQ(program.Evaluate(), 3.0);
    EXPECT_FALSE(program.HasEvaluationError());
}

TEST(ExprProgram, DeclaresOncePerParseAndNotPerEvaluation) {
    CountingProgram program("(scaled Val)");
    ExprVariable* val = program.GetEnvironment()->FindOrCreateVariable("val");
    val->value = 1.5;
    program.Compile();
    val->value = 1.5;
    EXPECT_EQ(program.Evaluate(), 3.0);
    val->value = 4.0;
    EXPECT_EQ(program.Evaluate(), 8.0);
    EXPECT_EQ(program.declarations, 1);
    program.SetSource("(scaled 1)");
    program.Evaluate();
    EXPECT_EQ(program.declarations, 2);
}

TEST(ExprProgram, SharedEnvironmentSharesVariables) {
    ExprEnvironment shared;
    ExprFunction writer("(set k 3)");
    ExprFunction reader("k");
    writer.SetEnvironment(&shared);
    reader.SetEnvironment(&shared);
    writer.Evaluate();
    EXPECT_EQ(reader.Evaluate(), 3.0);
    EXPECT_FALSE(writer.OwnsEnvironment());
}

TEST(ExprProgram, CopiesAndAssignmentsGetTheirOwnEnvironment) {
    ExprEnvironment shared;
    ExprFunction source("(set k 5) k");
    source.SetEnvironment(&shared);
    ExprFunction copy(source);
    EXPECT_FALSE(copy.IsParsed());
    EXPECT_EQ(copy.Evaluate(), 5.0);
    EXPECT_NE(copy.GetEnvironment(), &shared);
    EXPECT_EQ(shared.GetVariable("k"), 0.0);

    ExprFunction target("1");
    target.SetEnvironment(&shared);
    target = ExprFunction("(set k 9)");
    target.Evaluate();
    EXPECT_NE(target.GetEnvironment(), &shared);
    EXPECT_TRUE(target.OwnsEnvironment());
    EXPECT_EQ(shared.GetVariable("k"), 0.0);
    ExprFunction& alias = target;
    target = alias;
    EXPECT_TRUE(target.IsCompiled());
}

TEST(ExprProgram, RebindsCallsWhenANativeIsRedefined) {
    CountingProgram program("(scaled 2)");
    EXPECT_EQ(program.Evaluate(), 4.0);
    program.GetEnvironment()->DefineFunction("scaled", 1, false, &exprlang::PlaceholderNative, 0);
    EXPECT_EQ(program.Evaluate(), 0.0);
    program.GetEnvironment()->DefineFunction("scaled", 1, false, nullptr, 0);
    EXPECT_EQ(program.Evaluate(), 0.0);
    EXPECT_EQ(program.EvaluationError(), "Function 'scaled' not defined!");

    // A built-in that the machine carries out in place follows its new routine too.
    ExprFunction sum("(add 1 2)");
    EXPECT_EQ(sum.Evaluate(), 3.0);
    sum.GetEnvironment()->DefineFunction("add", 0, true, &exprlang::PlaceholderNative, 0);
    EXPECT_EQ(sum.Evaluate(), 0.0);
}

TEST(ExprProgram, ChangingAVariableNeedsNoRecompile) {
    ExprFunction program("(mul gain 2)");
    ExprVariable* gain = program.GetEnvironment()->FindOrCreateVariable("Gain");
    for (int i = 0; i < 5; ++i) {
        gain->value = i;
        EXPECT_EQ(program.Evaluate(), 2.0 * i);
    }
}
