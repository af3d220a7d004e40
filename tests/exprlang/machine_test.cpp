#include <gtest/gtest.h>

#include <chrono>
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
        {"(dim a 2 5) (dim a 67108864 3) (aref a 67108863)", 3.0},
        {"(dim a 2 5) (dim a 4294967296 3) (aref a 1)", 0.0},  // low 32 bits: size 0
    };
    for (const auto& item : cases)
        EXPECT_EQ(EvaluateText(item.text), item.value) << item.text;
}

TEST(ExprMachine, DimThatCannotBeDoneStopsTheRun) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"(dim a 2 5) (dim a 67108865 3) (aref a 1)",
         "Evaluation stopped: (dim a 67108865) asks for more than 67108864 elements!"},
        {"(dim a 2 5) (dim a -1 3) (aref a 1)", "Evaluation stopped: (dim a -1) asks for a negative size!"},
        // In the stack form too, after a loop that leaves values.
        {"(loop i 3 i) (dim b 100000000 0) 7",
         "Evaluation stopped: (dim b 100000000) asks for more than 67108864 elements!"},
    };
    for (const auto& item : cases) {
        ExprFunction program(item.text);
        EXPECT_EQ(program.Evaluate(), 0.0) << item.text;
        EXPECT_TRUE(program.HasEvaluationError()) << item.text;
        EXPECT_EQ(program.EvaluationError(), item.message);
    }
    // The array stays as it was before the refused dim.
    ExprFunction program("(dim a 2 5) (dim a 67108865 3)");
    program.Evaluate();
    EXPECT_EQ(program.GetEnvironment()->FindVariable("a")->array, std::vector<double>(2, 5.0));
}

TEST(ExprMachine, ArraysTogetherHoldAtMostTheirTotal) {
    // Two arrays of the largest size fill the total, on every run and for
    // every program of the environment; what dim gives back counts no more.
    ExprFunction program("(dim a 67108864 1) (dim b 67108864 2) (aref b 5)");
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(program.Evaluate(), 2.0) << run;
        EXPECT_FALSE(program.HasEvaluationError()) << program.EvaluationError();
    }
    ExprFunction other("(dim c 2 4) (dim c 1 3) 7");
    other.SetEnvironment(program.GetEnvironment());
    EXPECT_EQ(other.Evaluate(), 0.0);
    EXPECT_EQ(other.EvaluationError(),
              "Evaluation stopped: (dim c 2) asks for more than 134217728 elements in all arrays!");
    ExprEnvironment* environment = program.GetEnvironment();
    EXPECT_TRUE(environment->FindVariable("c")->array.empty());
    EXPECT_EQ(environment->FindVariable("b")->array.size(), 67108864u);

    other.SetSource("(dim a 0 0) (dim c 67108864 3) (add (aref b 1) (aref c 1))");
    EXPECT_EQ(other.Evaluate(), 5.0);
    EXPECT_FALSE(other.HasEvaluationError()) << other.EvaluationError();
}

TEST(ExprMachine, EndlessLoopsStopAtTheTimeLimit) {
    using namespace std::chrono_literals;
    const char* const endless[] = {
        "(label a) (goto a)",                                       // in registers, nothing done
        "(label a) 1 (goto a)",                                     // on the stack, which never fills
        "(label a) (set s (add s (sin (cos (sqrt s))))) (goto a)",  // natives at every pass
        "(set n 0) (while (ge n 0) (inc n))",                       // a macro loop
        "(label a) (dim big 2000000 1) (dim big 0 0) (goto a)",     // slow passes
    };
    for (const char* text : endless) {
        ExprFunction program(text);
        program.SetTimeLimit(200ms);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(program.Evaluate(), 0.0) << text;
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(waited, 200ms) << text;
        EXPECT_LT(waited, 1500ms) << text;
        EXPECT_EQ(program.EvaluationError(),
                  "Evaluation stopped: the program did not finish within 0.2 seconds!")
            << text;
        // The next run starts its own clock.
        program.SetSource("(set n 0) (while (lt n 100000) (inc n)) n");
        EXPECT_EQ(program.Evaluate(), 100000.0) << text;
        EXPECT_FALSE(program.HasEvaluationError()) << text;
    }
}

namespace {

// Takes about 20 microseconds, as an embedder's native over a large list may.
double Slow(ExprMachine*, std::int32_t, const double*) {
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::microseconds(20)) {
    }
    return 1.0;
}

std::string Repeated(const std::string& text, int count) {
    std::string repeated;
    for (int i = 0; i < count; ++i)
        repeated += text;
    return repeated;
}

}  // namespace

TEST(ExprMachine, EveryShapeOfProgramStopsSoonAfterItsLimit) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the times are chosen for the optimised build";
#endif
    // Each runs for seconds: without loops, in a few slow passes, in calls.
    using namespace std::chrono_literals;
    const std::string pairOfDims = "(dim q 16777216 1) (dim q 0 0) ";
    const std::string shapes[] = {
        Repeated(pairOfDims, 600) + "7",
        "(label a) " + Repeated(pairOfDims, 150) + "(goto a)",
        "(label a) (set s (add" + Repeated(" 1", 300000) + ")) (goto a)",
        Repeated("(slow) ", 150000) + "7",
    };
    for (const std::string& text : shapes) {
        ExprFunction program(text.c_str());
        program.GetEnvironment()->AddFunction("slow", 0, false, &Slow);
        program.SetTimeLimit(1s);
        ASSERT_TRUE(program.Compile()) << program.CompileError();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(program.Evaluate(), 0.0) << text.substr(0, 80);
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(waited, 1s) << text.substr(0, 80);
        EXPECT_LT(waited, 1500ms) << text.substr(0, 80);
        EXPECT_EQ(program.EvaluationError(),
                  "Evaluation stopped: the program did not finish within 1 second!");
    }
}

TEST(ExprMachine, TheClockCountsEachRunOnItsOwn) {
    // Many short runs with loops, together far longer than the limit.
    using namespace std::chrono_literals;
    ExprFunction program("(set n 0) (while (lt n 20000) (inc n)) n");
    program.SetTimeLimit(50ms);
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < 300ms) {
        ASSERT_EQ(program.Evaluate(), 20000.0);
        ASSERT_FALSE(program.HasEvaluationError());
    }
}

TEST(ExprMachine, ValuesThatLaterStepsReadAreKept) {
    // Loops that leave values far past the stack's first size; the machine
    // drops only what no later step can read.
    const std::string leaveThousand =
        "(set i 0) (label top) i (inc i) (if (lt i 1000) (goto top) (block)) ";  // leaves 0 .. 999
    const struct {
        std::string text;
        double value;
    } cases[] = {
        {"(loop i 100000 i)", 99999.0},
        {leaveThousand + "(set c (set b (set a 5))) (add (mul c 1000) b)", 998999.0},
        // A loop that takes one value at every pass reads all of them.
        {leaveThousand + "(set s 0) (set j 0) (label back) (set v (set t 0)) (set s (add s v)) (inc j) "
                         "(if (lt j 1000) (goto back) (block)) s",
         499500.0},
        {leaveThousand + "(add (block) (block) (block))", 997.0 + 998.0 + 999.0},
    };
    for (const auto& item : cases) {
        ExprFunction program(item.text.c_str());
        EXPECT_EQ(program.Evaluate(), item.value) << item.text;
        EXPECT_FALSE(program.HasEvaluationError()) << item.text << ": " << program.EvaluationError();
    }
}

TEST(ExprMachine, LoopLeavingMoreValuesThanTheStackHoldsFinishes) {
    // More passes than the stack may hold values, each leaving its body's
    // value and the loop test's 0: as a loop over every pixel of a large
    // image does.
    // A loop elsewhere that takes more than it leaves does not change that.
    for (const char* text : {"(set s 0) (loop i 34000000 (inc s)) s",
                             "(loop k 3 (set a (set b (set c 0)))) (set s 0) (loop i 34000000 (inc s)) s"}) {
        ExprFunction program(text);
        program.SetTimeLimit(std::chrono::minutes(5));
        EXPECT_EQ(program.Evaluate(), 34000000.0) << text;
        EXPECT_FALSE(program.HasEvaluationError()) << text << ": " << program.EvaluationError();
    }
}

TEST(ExprMachine, RunawayStackIsAbandonedWithAnError) {
    // Most passes leave two values, some take one from below: no value is
    // safe to drop, and the stack fills.
    ExprFunction program("(label top) (if (lt (rnd) 0.9) (block 1 1) (set x (set y 0))) (goto top)");
    // The stack, not the clock, is to stop it, also in a slow build.
    program.SetTimeLimit(std::chrono::minutes(5));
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
