// The machine drops values that no later step can read, so that loops which
// leave values may run long.  A dropped value must never be one that is read:
// generated programs that pile values up and read them back, shallow and
// past a million deep, give on every run what a stack that drops nothing
// gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <exprlang/builtins.h>

#include "eval_helpers.h"

namespace {

// Runs the compiled instructions on a plain stack that keeps every value,
// with variables of its own, so that the environment is left alone.
double RunWithoutDropping(const std::vector<ExprInstruction>& instructions) {
    std::map<ExprVariable*, double> variables;
    const auto valueOf = [&](ExprVariable* variable) -> double& {
        return variables.try_emplace(variable, variable->value).first->second;
    };
    std::vector<double> stack;
    const auto pop = [&] {
        if (stack.empty()) return 0.0;
        const double value = stack.back();
        stack.pop_back();
        return value;
    };
    for (std::size_t index = 0; index < instructions.size();) {
        const ExprInstruction& instruction = instructions[index];
        const auto offset = static_cast<std::ptrdiff_t>(instruction.integer);
        switch (instruction.operation) {
            case ExprOperation::PushConstant:
                stack.push_back(instruction.constant);
                break;
            case ExprOperation::PushVariable:
                stack.push_back(valueOf(instruction.variable));
                break;
            case ExprOperation::Store:
                valueOf(instruction.variable) = pop();
                break;
            case ExprOperation::JumpIfZero:
                if (!exprlang::IsTrue(pop())) {
                    index = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(index) + offset);
                    continue;
                }
                break;
            case ExprOperation::Jump:
                index = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(index) + offset);
                continue;
            case ExprOperation::Label:
                break;
            case ExprOperation::Call: {
                // Missing arguments are zeros below the values there are.
                std::vector<double> arguments(static_cast<std::size_t>(instruction.integer), 0.0);
                for (std::size_t argument = arguments.size(); argument-- > 0 && !stack.empty();)
                    arguments[argument] = pop();
                stack.push_back(instruction.native(nullptr, instruction.integer, arguments.data()));
                break;
            }
            case ExprOperation::Dim:
            case ExprOperation::ArrayRef:
            case ExprOperation::ArraySet:
                ADD_FAILURE() << "the generated programs use no arrays";
                return 0.0;
        }
        ++index;
    }
    return stack.empty() ? 0.0 : stack.back();
}

// A call of `add` with `count` arguments that leave nothing, so that it
// takes `count` values from the stack.
std::string TakeValues(int count) {
    std::string text = "(add";
    for (int i = 0; i < count; ++i)
        text += " (set z 0)";
    return text + ")";
}

// Programs of a few rounds, each a loop that leaves two values a pass (the
// loop test's 0 and the body's value), maybe a block that takes two and
// leaves three, and a loop that takes values back a pass at a time and adds
// them up.  A deep program piles up to three million values and reads back
// more than a million of them; a shallow one piles and reads a few, from
// below the stack's first size to some thousands.
std::string MakeProgram(std::mt19937& random, bool deep) {
    const auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    std::string text = "(set acc 0) ";
    const int rounds = pick(1, 3);
    for (int round = 0; round < rounds; ++round) {
        std::string counter = "c";
        counter += std::to_string(round);
        text += "(loop ";
        text += counter;
        text += ' ';
        text += std::to_string(deep ? pick(600000, 1500000) : pick(1, 3000));
        text += " (mul ";
        text += counter;
        text += " 3)) ";
        if (pick(0, 1) == 0) text += "(block 1 2 (set acc (add acc (set z 0) (set z 0))) 3) ";
        text += "(loop r";
        text += counter;
        text += ' ';
        text += std::to_string(deep ? pick(40, 120) : pick(1, 30));
        text += " (set acc (add acc ";
        text += TakeValues(deep ? pick(18000, 30000) : pick(1, 200));
        text += "))) ";
    }
    return text + "acc";
}

}  // namespace

TEST(ExprStackDrop, ValuesStillReadAreNeverDropped) {
    std::mt19937 random(20270103);
    std::vector<std::string> programs;
    // A call that reads more than a million values of its own.
    std::string ones = "(add";
    for (int i = 0; i < 1100000; ++i)
        ones += " 1";
    programs.push_back(ones + ")");
    // Three million values left, then read back 20,000 a pass.
    programs.push_back("(loop i 1500000 1) (set acc 0) (loop j 150 (set acc (add acc " + TakeValues(20000) +
                       "))) acc");
    constexpr int kGenerated = 16;
    for (int serial = 0; serial < kGenerated; ++serial)
        programs.push_back(MakeProgram(random, serial % 2 == 0));

    for (const std::string& text : programs) {
        ExprFunction program(text.c_str());
        ASSERT_TRUE(program.Compile()) << program.CompileError();
        program.SetTimeLimit(std::chrono::minutes(5));
        const double expected = RunWithoutDropping(program.Instructions());
        const std::string shown = text.size() > 300 ? text.substr(0, 300) + "..." : text;
        // The first run grows the stack from its first size, the later ones
        // find it grown.
        for (int run = 0; run < 2; ++run) {
            EXPECT_EQ(program.Evaluate(), expected) << "run " << run << ": " << shown;
            EXPECT_FALSE(program.HasEvaluationError()) << program.EvaluationError();
        }
    }
}
