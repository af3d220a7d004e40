#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "eval_helpers.h"

namespace {

double Throws(ExprMachine*, std::int32_t, const double*) {
    throw std::runtime_error("native failed");
}

// Records the arguments it was given.
double lastArgs[3];
double Recorder(ExprMachine*, std::int32_t count, const double* args) {
    for (std::int32_t i = 0; i < count && i < 3; ++i)
        lastArgs[i] = args[i];
    return count;
}

}  // namespace

TEST(ExprMachine, EmptyProgramGivesZero) {
    EXPECT_EQ(EvaluateText(""), 0.0);
}

TEST(ExprMachine, ThrowingNativeGivesZeroAndTheRunGoesOn) {
    ExprFunction program("(set before 1) (set got (add 5 (boom 1 2))) (set after 2) got");
    program.GetEnvironment()->AddFunction("boom", 0, true, &Throws);
    EXPECT_EQ(program.Evaluate(), 5.0);
    EXPECT_EQ(program.GetEnvironment()->GetVariable("after"), 2.0);
    EXPECT_FALSE(program.HasEvaluationError());
}

TEST(ExprMachine, TakingFromAnEmptyStackGivesZero) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"(add (set x 1) 5)", 5.0},   {"(sub (set x 1) 5)", -5.0},
        {"(sub 5 (set x 1))", -5.0},  // the missing value is the lowest argument
        {"(mul 2 3 (set x 1))", 0.0}, {"(set y (set x 1)) y", 0.0},
        {"(if (set x 1) 1 2)", 2.0},  {"(dim a (set x 1) 3) (aref a 0)", 0.0},
        {"(aref a (label l))", 0.0},  {"(neg (goto l)) (label l)", 0.0},
    };
    for (const auto& item : cases)
        EXPECT_EQ(EvaluateText(item.text), item.value) << item.text;

    ExprFunction program("(rec (set x 1) 7 (set x 2))");
    program.GetEnvironment()->AddFunction("rec", 0, true, &Recorder);
    EXPECT_EQ(program.Evaluate(), 3.0);
    EXPECT_EQ(lastArgs[0], 0.0);  // the missing values are the lowest arguments
    EXPECT_EQ(lastArgs[1], 0.0);
    EXPECT_EQ(lastArgs[2], 7.0);
}

TEST(ExprMachine, ArraysStayInsideTheirBounds) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"(aref nothing 0)", 0.0},
        {"(dim a 2 5) (aref a 2)", 0.0},
        {"(dim a 2 5) (aref a -1)", 0.0},
        {"(dim a 2 5) (aset a 2 9) (aset a -1 9) (add (aref a 0) (aref a 1))", 10.0},
        {"(dim a 2 5) (dim a -1 3) (aref a 1)", 5.0},
        {"(dim a 2 5) (dim a 67108865 3) (aref a 1)", 5.0},
        {"(dim a 2 5) (dim a 4294967296 3) (aref a 1)", 0.0},  // low 32 bits: size 0
    };
    for (const auto& item : cases)
        EXPECT_EQ(EvaluateText(item.text), item.value) << item.text;

    ExprFunction program("(dim a 67108865 3)");
    program.Evaluate();
    EXPECT_TRUE(program.GetEnvironment()->FindVariable("a")->array.empty());
}

TEST(ExprMachine, RunawayStackIsAbandonedWithAnError) {
    ExprFunction program("(label top) 1 (goto top)");
    EXPECT_EQ(program.Evaluate(), 0.0);
    EXPECT_TRUE(program.HasEvaluationError());
    EXPECT_EQ(program.EvaluationError(), "Evaluation stopped: more than 33554432 values left on the stack!");

    program.SetSource("(set n 0) (label top) (inc n) (when (lt n 1000) (goto top)) n");
    EXPECT_EQ(program.Evaluate(), 1000.0);  // below the limit the values just pile up
    EXPECT_FALSE(program.HasEvaluationError());
}

TEST(ExprMachine, CallNeedingMoreArgumentsThanTheLimitIsAbandoned) {
    // Arguments that leave no value are padded with zeros; a call with more of
    // them than the stack may hold stops the run instead of waiting for room.
    ExprInstruction call;
    call.operation = ExprOperation::Call;
    call.integer = static_cast<std::int32_t>(ExprMachine::kMaxStackValues) + 1;
    call.native = &Recorder;
    ExprMachine machine;
    EXPECT_EQ(machine.Run(nullptr, std::vector<ExprInstruction>{call}), 0.0);
    EXPECT_TRUE(machine.Failed());
}

TEST(ExprMachine, LoopThatLeavesNothingMayRunLong) {
    ExprFunction program("(set n 0) (label top) (set n (add n 1)) (if (lt n 3000000) (goto top) (block)) n");
    EXPECT_EQ(program.Evaluate(), 3000000.0);
    EXPECT_FALSE(program.HasEvaluationError());
}
