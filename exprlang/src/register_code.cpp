// The register form of a program.  When the stack holds the same number of
// values before an instruction on every path that reaches it, each stack
// position can be a fixed cell: a push then only notes where its value is,
// and the operation that takes the value reads it from there.  Constants are
// read from cells of their own and variables from their records; a read of a
// variable waits only while nothing can change the variable in between.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "code_ops.h"
#include "exprlang/builtins.h"

namespace {

using RegisterOp = ExprCode::RegisterOp;
using RegisterStep = ExprCode::RegisterStep;

// A program deeper than this runs on the stack: the cells are the code's own
// memory, taken for every program.
constexpr std::int64_t kMaxRegisters = 1024;
constexpr std::int64_t kUnreached = -1;

// The in-place operations with a fused jump follow the plain one.
constexpr int kJumpForm = 1;

// The depth of the stack before each instruction and at the end, and where
// jumps land.
struct StackShape {
    std::vector<std::int64_t> depth;  // kUnreached where no path leads
    std::vector<bool> jumpedTo;
    std::int64_t registers = 0;
};

std::size_t JumpTarget(const std::vector<ExprInstruction>& instructions, std::size_t index) {
    const std::int64_t target = static_cast<std::int64_t>(index) + instructions[index].integer;
    return static_cast<std::size_t>(
        std::clamp<std::int64_t>(target, 0, static_cast<std::int64_t>(instructions.size())));
}

// The depth after taking `count` values from `depth` of them: a value that is
// not there reads as 0 and takes nothing.
std::int64_t Taken(std::int64_t depth, std::int64_t count) {
    return std::max<std::int64_t>(depth - count, 0);
}

// Follows every path from the start.  None when two paths reach one
// instruction with different depths, or when the stack grows past the cells.
std::optional<StackShape> ShapeOf(const std::vector<ExprInstruction>& instructions) {
    const std::size_t count = instructions.size();
    StackShape shape;
    shape.depth.assign(count + 1, kUnreached);
    shape.jumpedTo.assign(count + 1, false);
    std::vector<std::size_t> pending;
    bool consistent = true;
    const auto reach = [&](std::size_t index, std::int64_t depth) {
        if (shape.depth[index] == kUnreached && depth < kMaxRegisters) {
            shape.depth[index] = depth;
            pending.push_back(index);
        } else if (shape.depth[index] != depth) {
            consistent = false;  // a depth past the cells lands here too: none is stored
        }
    };
    reach(0, 0);
    while (consistent && !pending.empty()) {
        const std::size_t index = pending.back();
        pending.pop_back();
        const std::int64_t depth = shape.depth[index];
        shape.registers = std::max(shape.registers, depth + 1);
        if (index == count) continue;
        const ExprInstruction& instruction = instructions[index];
        switch (instruction.operation) {
            case ExprOperation::PushConstant:
            case ExprOperation::PushVariable:
                reach(index + 1, depth + 1);
                break;
            case ExprOperation::Store:
                reach(index + 1, Taken(depth, 1));
                break;
            case ExprOperation::JumpIfZero:
                reach(index + 1, Taken(depth, 1));
                shape.jumpedTo[JumpTarget(instructions, index)] = true;
                reach(JumpTarget(instructions, index), Taken(depth, 1));
                break;
            case ExprOperation::Jump:
                shape.jumpedTo[JumpTarget(instructions, index)] = true;
                reach(JumpTarget(instructions, index), depth);
                break;
            case ExprOperation::Label:
                reach(index + 1, depth);
                break;
            case ExprOperation::Call: {
                // Missing arguments are zeros in the cells below the others.
                const std::int64_t needed = std::max<std::int64_t>(depth, instruction.integer);
                shape.registers = std::max(shape.registers, needed + 1);
                reach(index + 1, needed - instruction.integer + 1);
                break;
            }
            case ExprOperation::Dim:
            case ExprOperation::ArraySet:
                reach(index + 1, Taken(depth, 2));
                break;
            case ExprOperation::ArrayRef:
                reach(index + 1, Taken(depth, 1) + 1);
                break;
        }
    }
    if (!consistent || shape.registers > kMaxRegisters) return std::nullopt;
    return shape;
}

// Writes the register steps, keeping for each stack position where its value
// is: in the position's own cell, in a constant's cell, or still in a
// variable whose read has been put off.
class RegisterWriter {
  public:
    RegisterWriter(std::vector<RegisterStep>& steps, const double* zero, double* registers)
        : steps_(steps), zero_(zero), registers_(registers) {}

    // Starts again at a place that only jumps reach: every value is in its
    // own cell.
    void Restart(std::int64_t depth) {
        fusable_ = false;  // the last step is not the only way here
        stack_.clear();
        for (std::int64_t position = 0; position < depth; ++position)
            stack_.push_back({Cell(position), nullptr});
    }
    std::int64_t Depth() const { return static_cast<std::int64_t>(stack_.size()); }

    void PushConstant(const double* cell) { stack_.push_back({cell, nullptr}); }
    void PushVariable(ExprVariable* variable) { stack_.push_back({&variable->value, variable}); }

    void Store(ExprVariable* variable) {
        const Value value = Pop();
        SettleReadsOf(variable);
        if (value.source != &variable->value)
            Emit({.op = RegisterOp::Move, .target = &variable->value, .first = value.source});
    }

    // Every value into its own cell, as a jump or a place that jumps reach
    // expect them.
    void SettleAll() {
        for (std::int64_t position = 0; position < Depth(); ++position)
            Settle(position);
    }

    // Returns the step, whose offset is set once the target's step is known.
    std::size_t JumpIfFalse() {
        const Value condition = Pop();
        if (fusable_ && condition.source == steps_.back().target) {
            // A two-argument operation whose value only decides the jump
            // takes the jump itself.  The values below it settle first: the
            // operation neither reads their cells nor changes a variable.
            RegisterStep operation = steps_.back();
            steps_.pop_back();
            SettleAll();
            operation.op = static_cast<RegisterOp>(static_cast<int>(operation.op) + kJumpForm);
            operation.target = nullptr;
            Emit(operation);
            return steps_.size() - 1;
        }
        SettleAll();
        Emit({.op = RegisterOp::JumpIfFalse, .first = condition.source});
        return steps_.size() - 1;
    }
    std::size_t Jump() {
        SettleAll();
        Emit({.op = RegisterOp::Jump});
        return steps_.size() - 1;
    }

    void Call(ExprNative* native, std::int32_t count) {
        const RegisterOp inPlace = exprlang::code::InPlace(native, count, RegisterOp::Call);
        const bool builtin = exprlang::code::IsBuiltinNative(native);
        if (inPlace != RegisterOp::Call) {
            CallInPlace(inPlace, count);
        } else if (count == 1 && Depth() >= 1 && builtin) {
            // One argument needs no room of its own: the native reads it
            // where it is.
            const Value argument = Pop();
            Emit({.op = exprlang::code::IsCounted(native, 1) ? RegisterOp::CountedCall : RegisterOp::Call,
                  .integer = 1,
                  .target = Cell(Depth()),
                  .first = argument.source,
                  .native = native});
            PushCell();
        } else {
            // An embedder's native may change any variable, so the reads put
            // off happen first.
            if (!builtin) SettleAll();
            CallWithArguments(native, count);
        }
    }

    void Dim(ExprVariable* variable) {
        const Value fill = Pop();
        const Value size = Pop();
        Emit({.op = RegisterOp::Dim, .first = size.source, .second = fill.source, .variable = variable});
    }
    void ArrayRef(ExprVariable* variable) {
        const Value index = Pop();
        Emit({.op = RegisterOp::ArrayRef,
              .target = Cell(Depth()),
              .first = index.source,
              .variable = variable});
        PushCell();
    }
    void ArraySet(ExprVariable* variable) {
        const Value value = Pop();
        const Value index = Pop();
        Emit({.op = RegisterOp::ArraySet,
              .first = index.source,
              .second = value.source,
              .variable = variable});
    }

    // Where the value on top is; null for an empty stack.
    const double* Top() const { return stack_.empty() ? nullptr : stack_.back().source; }

  private:
    struct Value {
        const double* source;
        ExprVariable* deferred;  // the variable whose read is put off, or null
    };

    double* Cell(std::int64_t position) const { return registers_ + position; }

    void Emit(const RegisterStep& step) {
        steps_.push_back(step);
        fusable_ = IsFusable(step.op);
    }

    // An empty stack gives 0.
    Value Pop() {
        if (stack_.empty()) return {zero_, nullptr};
        const Value value = stack_.back();
        stack_.pop_back();
        return value;
    }
    void PushCell() { stack_.push_back({Cell(Depth()), nullptr}); }

    void Settle(std::int64_t position) {
        Value& value = stack_[static_cast<std::size_t>(position)];
        if (value.source == Cell(position)) return;
        Emit({.op = RegisterOp::Move, .target = Cell(position), .first = value.source});
        value = {Cell(position), nullptr};
    }
    // Before a store: the values that still wait for this variable take its
    // old value.
    void SettleReadsOf(const ExprVariable* variable) {
        for (std::int64_t position = 0; position < Depth(); ++position) {
            if (stack_[static_cast<std::size_t>(position)].deferred == variable) Settle(position);
        }
    }

    static bool IsFusable(RegisterOp op) {
#define EXPR_FUSABLE(Name) op == RegisterOp::Name##2 ||
        return EXPR_BINARY_NATIVES(EXPR_FUSABLE) false;
#undef EXPR_FUSABLE
    }

    // The arguments, missing ones as zeros below the others, read where they
    // are; the value goes to the lowest argument's cell.
    void CallInPlace(RegisterOp op, std::int32_t count) {
        const double* arguments[3] = {zero_, zero_, zero_};
        for (std::int32_t argument = count - 1; argument >= 0 && !stack_.empty(); --argument)
            arguments[argument] = Pop().source;
        Emit({.op = op,
              .target = Cell(Depth()),
              .first = arguments[0],
              .second = arguments[1],
              .third = arguments[2]});
        PushCell();
    }

    // The arguments side by side in their cells, as a native reads them.
    void CallWithArguments(ExprNative* native, std::int32_t count) {
        const std::int64_t missing = count - Depth();
        if (missing > 0) {
            // The values there move up, from the top down so that none is
            // overwritten, and zeros fill the bottom.
            stack_.resize(static_cast<std::size_t>(count), {zero_, nullptr});
            for (std::int64_t position = count - 1; position >= missing; --position) {
                Value& from = stack_[static_cast<std::size_t>(position - missing)];
                Value& to = stack_[static_cast<std::size_t>(position)];
                to = from;
                if (from.source == Cell(position - missing)) {
                    Emit({.op = RegisterOp::Move, .target = Cell(position), .first = from.source});
                    to.source = Cell(position);
                }
                from = {zero_, nullptr};
            }
        }
        const std::int64_t base = Depth() - count;
        for (std::int64_t position = base; position < Depth(); ++position)
            Settle(position);
        stack_.resize(static_cast<std::size_t>(base));
        Emit({.op = exprlang::code::IsCounted(native, count) ? RegisterOp::CountedCall : RegisterOp::Call,
              .integer = count,
              .target = Cell(base),
              .first = Cell(base),
              .native = native});
        PushCell();
    }

    std::vector<RegisterStep>& steps_;
    const double* zero_;
    double* registers_;
    std::vector<Value> stack_;
    // The last step is a two-argument operation that a jump on its value may
    // take over.
    bool fusable_ = false;
};

}  // namespace

bool exprlang::code::IsBuiltinNative(ExprNative* native) {
    // Sorted once, as programs may hold a call at every other step.
    static const std::vector<ExprNative*> natives = [] {
        const exprlang::BuiltinTable table = exprlang::Builtins();
        std::vector<ExprNative*> sorted;
        for (std::size_t i = 0; i < table.count; ++i) {
            if (table.rows[i].native != nullptr) sorted.push_back(table.rows[i].native);
        }
        std::sort(sorted.begin(), sorted.end(), std::less<>());
        return sorted;
    }();
    return std::binary_search(natives.begin(), natives.end(), native, std::less<>());
}

bool ExprCode::BuildRegisterForm(const std::vector<ExprInstruction>& instructions) {
    const std::optional<StackShape> shape = ShapeOf(instructions);
    if (!shape) return false;

    // The cells: a zero for every value that is not there, one per constant,
    // then one per stack position.
    const std::size_t count = instructions.size();
    const auto constants = static_cast<std::size_t>(
        std::count_if(instructions.begin(), instructions.end(), [](const ExprInstruction& instruction) {
            return instruction.operation == ExprOperation::PushConstant;
        }));
    const std::size_t zeroCells = 1;
    cells_ = std::make_unique<double[]>(zeroCells + constants + static_cast<std::size_t>(shape->registers));
    double* nextConstant = cells_.get() + zeroCells;
    double* const registers = nextConstant + constants;

    registerSteps_.clear();
    RegisterWriter writer(registerSteps_, cells_.get(), registers);
    std::vector<std::size_t> position(count + 1, 0);         // step of each instruction
    std::vector<std::pair<std::size_t, std::size_t>> jumps;  // step, target instruction
    bool live = false;                                       // the previous instruction goes on to this one
    for (std::size_t i = 0; i <= count; ++i) {
        if (shape->depth[i] == kUnreached) {
            live = false;
            continue;
        }
        if (shape->jumpedTo[i] && live) writer.SettleAll();
        if (shape->jumpedTo[i] || !live) writer.Restart(shape->depth[i]);
        position[i] = registerSteps_.size();
        live = true;
        if (i == count) break;
        const ExprInstruction& instruction = instructions[i];
        switch (instruction.operation) {
            case ExprOperation::PushConstant:
                *nextConstant = instruction.constant;
                writer.PushConstant(nextConstant++);
                break;
            case ExprOperation::PushVariable:
                writer.PushVariable(instruction.variable);
                break;
            case ExprOperation::Store:
                writer.Store(instruction.variable);
                break;
            case ExprOperation::JumpIfZero:
                jumps.emplace_back(writer.JumpIfFalse(), JumpTarget(instructions, i));
                break;
            case ExprOperation::Jump:
                jumps.emplace_back(writer.Jump(), JumpTarget(instructions, i));
                live = false;
                break;
            case ExprOperation::Label:
                break;
            case ExprOperation::Call:
                writer.Call(instruction.native, instruction.integer);
                break;
            case ExprOperation::Dim:
                writer.Dim(instruction.variable);
                break;
            case ExprOperation::ArrayRef:
                writer.ArrayRef(instruction.variable);
                break;
            case ExprOperation::ArraySet:
                writer.ArraySet(instruction.variable);
                break;
        }
    }
    for (const auto& [step, target] : jumps) {
        RegisterStep& jump = registerSteps_[step];
        jump.integer = static_cast<std::int32_t>(static_cast<std::int64_t>(position[target]) -
                                                 static_cast<std::int64_t>(step));
        // Only goto jumps backwards: the conditional jumps come from if,
        // whose labels follow them.  So every loop passes a Loop step.
        if (jump.op == RegisterOp::Jump && jump.integer <= 0) jump.op = RegisterOp::Loop;
    }
    // The end, where the value on top is the program's value; a program that
    // never gets there has none.
    const double* result = shape->depth[count] == kUnreached ? nullptr : writer.Top();
    registerSteps_.push_back({.op = RegisterOp::End, .first = result != nullptr ? result : cells_.get()});
    return true;
}

void ExprCode::Build(const std::vector<ExprInstruction>& instructions) {
    steps_.clear();
    reach_.clear();
    registerSteps_.clear();
    inRegisters_ = BuildRegisterForm(instructions);
    if (!inRegisters_) BuildStackForm(instructions);
}
