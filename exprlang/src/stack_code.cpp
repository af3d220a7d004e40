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
        steps_[step].integer = position[std::min(target, count)] - static_cast<std::int32_t>(step);
    }
}
