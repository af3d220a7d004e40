// The stack form of a program: labels dropped, jumps retargeted, and the
// common arithmetic done in place, alone or together with the constant or
// variable pushed just before it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "code_ops.h"

namespace {

using Op = ExprCode::Op;

// The fused forms follow the plain one: Name2, Name2Constant, Name2Variable.
constexpr int kConstantForm = 1;
constexpr int kVariableForm = 2;

Op Fused(Op plain, int form) {
    return static_cast<Op>(static_cast<int>(plain) + form);
}

}  // namespace

void ExprCode::BuildStackForm(const std::vector<ExprInstruction>& instructions) {
    steps_.clear();
    const std::size_t count = instructions.size();
    std::vector<std::int32_t> position(count + 1, 0);        // step of each instruction
    std::vector<std::pair<std::size_t, std::size_t>> jumps;  // step, target instruction
    for (std::size_t i = 0; i < count; ++i) {
        const ExprInstruction& instruction = instructions[i];
        position[i] = static_cast<std::int32_t>(steps_.size());
        Step step{Op::Call, instruction.integer, instruction.constant, instruction.variable,
                  instruction.native};
        switch (instruction.operation) {
            case ExprOperation::Label:
                continue;  // a label does nothing; jumps land on what follows it
            case ExprOperation::PushConstant:
            case ExprOperation::PushVariable: {
                const bool isConstant = instruction.operation == ExprOperation::PushConstant;
                step.op = isConstant ? Op::PushConstant : Op::PushVariable;
                if (i + 1 < count) {
                    const ExprInstruction& next = instructions[i + 1];
                    const Op binary = next.operation == ExprOperation::Call && next.integer == 2
                                          ? exprlang::code::InPlace(next.native, 2, Op::Call)
                                          : Op::Call;
                    if (binary != Op::Call) {
                        step.op = Fused(binary, isConstant ? kConstantForm : kVariableForm);
                        position[++i] = static_cast<std::int32_t>(steps_.size());
                    }
                }
                break;
            }
            case ExprOperation::Store:
                step.op = Op::Store;
                break;
            case ExprOperation::JumpIfZero:
            case ExprOperation::Jump:
                step.op = instruction.operation == ExprOperation::Jump ? Op::Jump : Op::JumpIfFalse;
                jumps.emplace_back(steps_.size(), i + static_cast<std::size_t>(instruction.integer));
                break;
            case ExprOperation::Call:
                step.op = exprlang::code::InPlace(instruction.native, instruction.integer, Op::Call);
                break;
            case ExprOperation::Dim:
                step.op = Op::Dim;
                break;
            case ExprOperation::ArrayRef:
                step.op = Op::ArrayRef;
                break;
            case ExprOperation::ArraySet:
                step.op = Op::ArraySet;
                break;
        }
        steps_.push_back(step);
    }
    position[count] = static_cast<std::int32_t>(steps_.size());
    for (const auto& [step, target] : jumps) {
        Step& jump = steps_[step];
        jump.integer = position[std::min(target, count)] - static_cast<std::int32_t>(step);
        // Only goto jumps backwards: the conditional jumps come from if,
        // whose labels follow them.  So every loop passes a Loop step.
        if (jump.op == Op::Jump && jump.integer <= 0) jump.op = Op::Loop;
    }
}

namespace {

// What a step takes from the stack and what it leaves there.
struct StackEffect {
    std::int32_t takes;
    std::int32_t leaves;
};

StackEffect EffectOf(const ExprCode::Step& step) {
    switch (step.op) {
        case Op::PushConstant:
        case Op::PushVariable:
            return {0, 1};
        case Op::Store:
        case Op::JumpIfFalse:
            return {1, 0};
        case Op::Jump:
        case Op::Loop:
            return {0, 0};
        case Op::Call:
            return {step.integer, 1};
        case Op::Dim:
        case Op::ArraySet:
            return {2, 0};
        case Op::ArrayRef:
            return {1, 1};
#define EXPR_BINARY_EFFECTS(Name) \
    case Op::Name##2:             \
        return {2, 1};            \
    case Op::Name##2Constant:     \
    case Op::Name##2Variable:     \
        return {1, 1};
            EXPR_BINARY_NATIVES(EXPR_BINARY_EFFECTS)
#undef EXPR_BINARY_EFFECTS
#define EXPR_TERNARY_EFFECTS(Name) \
    case Op::Name##3:              \
        return {3, 1};
            EXPR_TERNARY_NATIVES(EXPR_TERNARY_EFFECTS)
#undef EXPR_TERNARY_EFFECTS
    }
    return {0, 0};
}

// Reaches above this are taken as unbounded: a loop that takes more values
// than it leaves climbs without end.
constexpr std::int64_t kMaxReach = std::int64_t{1} << 20;
// Loops nest, and each level may need one more round to settle; a program
// that has not settled after this many is left unbounded.
constexpr int kMaxReachRounds = 64;

}  // namespace

// The reach of a step is what it takes, or what the steps after it may take
// beyond what it leaves, whichever is more; the most over every way on.
// Settled by rounds from the end backwards, which carry each loop's needs
// round to its start.
std::int32_t ExprCode::Reach(std::size_t step) const {
    if (reach_.size() != steps_.size()) ComputeReach();
    return reach_[step];
}

void ExprCode::ComputeReach() const {
    const std::size_t count = steps_.size();
    std::vector<std::int64_t> reach(count + 1, 0);
    reach[count] = kEndReach;
    const auto after = [&](std::size_t index, std::int32_t offset) {
        const std::int64_t target = static_cast<std::int64_t>(index) + offset;
        return reach[static_cast<std::size_t>(
            std::clamp<std::int64_t>(target, 0, static_cast<std::int64_t>(count)))];
    };
    bool settled = false;
    for (int round = 0; round < kMaxReachRounds && !settled; ++round) {
        settled = true;
        for (std::size_t index = count; index-- > 0;) {
            const Step& step = steps_[index];
            const StackEffect effect = EffectOf(step);
            std::int64_t next = 0;
            if (step.op == Op::Jump || step.op == Op::Loop) {
                next = after(index, step.integer);
            } else if (step.op == Op::JumpIfFalse) {
                next = std::max(after(index, 1), after(index, step.integer));
            } else {
                next = after(index, 1);
            }
            const std::int64_t value = std::min(
                kMaxReach, std::max<std::int64_t>(effect.takes, next + effect.takes - effect.leaves));
            if (value != reach[index]) {
                reach[index] = value;
                settled = false;
            }
        }
    }
    reach_.resize(count);
    for (std::size_t index = 0; index < count; ++index) {
        reach_[index] =
            settled && reach[index] < kMaxReach ? static_cast<std::int32_t>(reach[index]) : kUnbounded;
    }
}
