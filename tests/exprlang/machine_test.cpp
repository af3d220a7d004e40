#include <gtest/gtest.h>

#include <cmath>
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

// Sets x to 10 through the running program, as an embedder's native may.
double SetsX(ExprMachine* machine, std::int32_t, const double*) {
    machine->owner->GetEnvironment()->SetVariableByName("x", 10.0);
    return 1.0;
}

bool RunsInRegisters(const char* text) {
    ExprFunction program(text);
    EXPECT_TRUE(program.Compile()) << text;
    ExprCode code;
    code.Build(program.Instructions());
    return code.InRegisters();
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

TEST(ExprMachine, ProgramsOfFixedDepthRunInRegisters) {
    EXPECT_TRUE(RunsInRegisters("(mul val val (sub 3 (mul 2 val)))"));
    EXPECT_TRUE(RunsInRegisters("(if (lt val 0.5) (sin (mul val 6.283185307179586)) (sub 1 val))"));
    EXPECT_TRUE(
        RunsInRegisters("(set n 0) (label top) (set n (add n 1)) (if (lt n 9) (goto top) (block)) n"));
    EXPECT_FALSE(RunsInRegisters("(loop i 3 i)"));  // every pass leaves a value
    EXPECT_FALSE(RunsInRegisters(kPileOfThree));
}

// A variable is read when it is pushed, whatever happens to it before the
// value is taken; in either form of the machine.
TEST(ExprMachine, VariablesAreReadWhenPushed) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"(set x 1) (add x (block (set x 5) x))", 6.0},
        {"(set x 1) x (set x 2)", 1.0},
        {"(set x 1) (sub x (block (set x 4) 0) x)", -3.0},
        {"(set x 1) (add x (if (lt x 2) (block (set x 10) 1) 2))", 2.0},
        {"(set x 2) (add x (bump))", 3.0},
        {"(set x 2) (add (bump) x)", 11.0},
        {"(set x 2) (atan2 x (bump))", std::atan2(2.0, 1.0)},
    };
    for (const auto& item : cases) {
        for (const std::string& text : {std::string(item.text), kPileOfThree + std::string(item.text)}) {
            ExprFunction program(text.c_str());
            program.GetEnvironment()->AddFunction("bump", 0, false, &SetsX);
            EXPECT_EQ(program.Evaluate(), item.value) << text;
        }
    }
}

// A jump may land between a comparison and the test of its value: the test
// must still be there for it.
TEST(ExprMachine, JumpIntoAConditionTestsWhatItBrings) {
    ExprFunction program("(if (gt x 5) (block 0 (goto l)) (block)) (if (block (lt x 1) (label l)) 10 20)");
    ExprVariable* x = program.GetEnvironment()->FindOrCreateVariable("x");
    const struct {
        double x;
        double value;
    } cases[] = {{6.0, 20.0}, {0.0, 10.0}, {3.0, 20.0}};
    for (const auto& item : cases) {
        x->value = item.x;
        EXPECT_EQ(program.Evaluate(), item.value) << item.x;
    }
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
