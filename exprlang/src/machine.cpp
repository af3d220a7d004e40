#include "exprlang/machine.h"

#include <algorithm>
#include <new>

#include "exprlang/builtins.h"
#include "natives.h"

namespace {

constexpr std::size_t kInitialStackValues = 64;

}  // namespace

// The two-argument natives that run in place, alone or with their second
// argument taken straight from a constant or a variable.
#define EXPR_BINARY_NATIVES(X) X(Add) X(Sub) X(Mul) X(Div) X(Lt) X(Le) X(Gt) X(Ge) X(Eq) X(Ne) X(Min) X(Max)
// The three-argument natives that run in place.
#define EXPR_TERNARY_NATIVES(X) X(Add) X(Mul)

#define EXPR_BINARY_OPS(Name) Name##2, Name##2Constant, Name##2Variable,
#define EXPR_TERNARY_OPS(Name) Name##3,
enum class ExprCode::Op : std::uint8_t {
    PushConstant,
    PushVariable,
    Store,
    JumpIfFalse,
    Jump,
    Call,
    Dim,
    ArrayRef,
    ArraySet,
    EXPR_BINARY_NATIVES(EXPR_BINARY_OPS) EXPR_TERNARY_NATIVES(EXPR_TERNARY_OPS)
};
#undef EXPR_BINARY_OPS
#undef EXPR_TERNARY_OPS

namespace {

using Op = ExprCode::Op;

// The in-place operation for a call of the native with two (three)
// arguments, or Op::Call when there is none.
Op BinaryOp(ExprNative* native) {
#define EXPR_MATCH(Name) \
    if (native == &exprlang::natives::Name) return Op::Name##2;
    EXPR_BINARY_NATIVES(EXPR_MATCH)
#undef EXPR_MATCH
    return Op::Call;
}

Op TernaryOp(ExprNative* native) {
#define EXPR_MATCH(Name) \
    if (native == &exprlang::natives::Name) return Op::Name##3;
    EXPR_TERNARY_NATIVES(EXPR_MATCH)
#undef EXPR_MATCH
    return Op::Call;
}

// The fused forms follow the plain one: Name2, Name2Constant, Name2Variable.
constexpr int kConstantForm = 1;
constexpr int kVariableForm = 2;

Op Fused(Op plain, int form) {
    return static_cast<Op>(static_cast<int>(plain) + form);
}

}  // namespace

void ExprCode::Build(const std::vector<ExprInstruction>& instructions) {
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
                                          ? BinaryOp(next.native)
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
                step.op = instruction.integer == 2   ? BinaryOp(instruction.native)
                          : instruction.integer == 3 ? TernaryOp(instruction.native)
                                                     : Op::Call;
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

double ExprMachine::Run(ExprFunction* program, const std::vector<ExprInstruction>& instructions) {
    scratch_.Build(instructions);
    return Run(program, scratch_);
}

void ExprMachine::SetFailure(const std::string& message) {
    failed_ = true;
    error_ = message;
}

// Doubles the stack, up to the limit; false past it.  Slot 0 is a spare
// below the bottom, so that the value held apart from the stack can always be
// written back.
bool ExprMachine::Grow() {
    const std::size_t usable = stack_.empty() ? 0 : stack_.size() - kSpareSlots;
    if (usable >= kMaxStackValues) return false;
    stack_.resize(kSpareSlots + std::min(std::max(kInitialStackValues, 2 * usable), kMaxStackValues));
    return true;
}

// A call that finds fewer values than it has arguments takes 0 for each
// missing one: the values present move up and zeros fill the bottom.  False
// when the arguments would not fit below the limit.
bool ExprMachine::PadArguments(std::size_t depth, std::size_t count) {
    while (stack_.size() < kSpareSlots + count) {
        if (!Grow()) return false;
    }
    const auto bottom = stack_.begin() + static_cast<std::ptrdiff_t>(kSpareSlots);
    std::copy_backward(bottom, bottom + static_cast<std::ptrdiff_t>(depth),
                       bottom + static_cast<std::ptrdiff_t>(count));
    std::fill_n(bottom, count - depth, 0.0);
    return true;
}

double ExprMachine::Run(ExprFunction* program, const ExprCode& code) {
    owner = program;
    if (failed_) {
        failed_ = false;
        error_.clear();
    }
    const std::vector<ExprCode::Step>& steps = code.Steps();
    if (steps.empty()) return 0.0;
    if (stack_.empty()) Grow();

    const ExprCode::Step* step = steps.data();
    const ExprCode::Step* const end = step + steps.size();
    // The value on top lives in `top`; values[0 .. depth - 2] hold the rest.
    // values[-1] is the spare slot, so writing `top` back never needs a test.
    double* values = stack_.data() + kSpareSlots;
    std::size_t capacity = stack_.size() - kSpareSlots;
    std::size_t depth = 0;
    double top = 0.0;

// Stack steps as macros rather than lambdas: a closure that is not inlined
// would keep `top`, `depth` and `values` in memory for the whole loop.  `top`
// is written back before every call out of the loop and read again after it,
// so that it never lives across a call.
#define EXPR_AT(offset) values[static_cast<std::ptrdiff_t>(depth) - (offset)]
#define EXPR_REBASE()                           \
    do {                                        \
        values = stack_.data() + kSpareSlots;   \
        capacity = stack_.size() - kSpareSlots; \
    } while (false)
#define EXPR_PUSH(value)                \
    do {                                \
        const double pushed = (value);  \
        if (depth == capacity) {        \
            EXPR_AT(1) = top;           \
            if (!Grow()) goto overflow; \
            EXPR_REBASE();              \
        }                               \
        EXPR_AT(1) = top;               \
        top = pushed;                   \
        ++depth;                        \
    } while (false)
#define EXPR_POP(target)      \
    do {                      \
        if (depth == 0) {     \
            (target) = 0.0;   \
        } else {              \
            (target) = top;   \
            --depth;          \
            top = EXPR_AT(1); \
        }                     \
    } while (false)
// Makes sure that `count` values are there to take, zeros standing in for the
// missing ones.
#define EXPR_NEED(count)                                      \
    do {                                                      \
        if (depth < (count)) {                                \
            EXPR_AT(1) = top;                                 \
            if (!PadArguments(depth, (count))) goto overflow; \
            depth = (count);                                  \
            EXPR_REBASE();                                    \
            top = EXPR_AT(1);                                 \
        }                                                     \
    } while (false)

    while (step < end) {
        switch (step->op) {
            case Op::PushConstant:
                EXPR_PUSH(step->constant);
                ++step;
                break;
            case Op::PushVariable:
                EXPR_PUSH(step->variable->value);
                ++step;
                break;
            case Op::Store:
                EXPR_POP(step->variable->value);
                ++step;
                break;
            case Op::JumpIfFalse: {
                double condition = 0.0;
                EXPR_POP(condition);
                step += exprlang::IsTrue(condition) ? 1 : step->integer;
                break;
            }
            case Op::Jump:
                step += step->integer;
                break;
            case Op::Call: {
                const auto count = static_cast<std::size_t>(step->integer);
                EXPR_NEED(count);
                EXPR_AT(1) = top;
                depth -= count;
                double result = 0.0;
                try {
                    result = step->native(this, step->integer, values + depth);
                } catch (...) {
                    result = 0.0;  // a failing native gives 0 and the run goes on
                }
                // The value below the result is in values[depth - 1] already.
                if (depth == capacity) {
                    if (!Grow()) goto overflow;
                    EXPR_REBASE();
                }
                top = result;
                ++depth;
                ++step;
                break;
            }
#define EXPR_BINARY_CASES(Name)                              \
    case Op::Name##2: {                                      \
        EXPR_NEED(2);                                        \
        const double args[2] = {values[depth - 2], top};     \
        top = exprlang::natives::Name(this, 2, args);        \
        --depth;                                             \
        ++step;                                              \
        break;                                               \
    }                                                        \
    case Op::Name##2Constant: {                              \
        EXPR_NEED(1);                                        \
        const double args[2] = {top, step->constant};        \
        top = exprlang::natives::Name(this, 2, args);        \
        ++step;                                              \
        break;                                               \
    }                                                        \
    case Op::Name##2Variable: {                              \
        EXPR_NEED(1);                                        \
        const double args[2] = {top, step->variable->value}; \
        top = exprlang::natives::Name(this, 2, args);        \
        ++step;                                              \
        break;                                               \
    }
                EXPR_BINARY_NATIVES(EXPR_BINARY_CASES)
#undef EXPR_BINARY_CASES
#define EXPR_TERNARY_CASES(Name)                                            \
    case Op::Name##3: {                                                     \
        EXPR_NEED(3);                                                       \
        const double args[3] = {values[depth - 3], values[depth - 2], top}; \
        top = exprlang::natives::Name(this, 3, args);                       \
        depth -= 2;                                                         \
        ++step;                                                             \
        break;                                                              \
    }
                EXPR_TERNARY_NATIVES(EXPR_TERNARY_CASES)
#undef EXPR_TERNARY_CASES
            case Op::Dim: {
                double fill = 0.0;
                double sizeValue = 0.0;
                EXPR_POP(fill);
                EXPR_POP(sizeValue);
                const std::int32_t size = exprlang::TruncateToInt32(sizeValue);
                EXPR_AT(1) = top;
                if (size >= 0 && size <= kMaxArraySize) {
                    try {
                        step->variable->array.resize(static_cast<std::size_t>(size), fill);
                    } catch (const std::bad_alloc&) {
                        // the array stays as it was
                    }
                }
                top = EXPR_AT(1);
                ++step;
                break;
            }
            case Op::ArrayRef: {
                double indexValue = 0.0;
                EXPR_POP(indexValue);
                const std::int32_t index = exprlang::TruncateToInt32(indexValue);
                const std::vector<double>& array = step->variable->array;
                const double element = index >= 0 && static_cast<std::size_t>(index) < array.size()
                                           ? array[static_cast<std::size_t>(index)]
                                           : 0.0;
                EXPR_PUSH(element);
                ++step;
                break;
            }
            case Op::ArraySet: {
                double value = 0.0;
                double indexValue = 0.0;
                EXPR_POP(value);
                EXPR_POP(indexValue);
                const std::int32_t index = exprlang::TruncateToInt32(indexValue);
                std::vector<double>& array = step->variable->array;
                if (index >= 0 && static_cast<std::size_t>(index) < array.size()) {
                    array[static_cast<std::size_t>(index)] = value;
                }
                ++step;
                break;
            }
        }
    }
    return depth > 0 ? top : 0.0;

#undef EXPR_AT
#undef EXPR_REBASE
#undef EXPR_PUSH
#undef EXPR_POP
#undef EXPR_NEED

overflow:
    // A loop that keeps leaving values: give the memory back and report it.
    stack_.clear();
    stack_.shrink_to_fit();
    SetFailure("Evaluation stopped: more than " + std::to_string(kMaxStackValues) +
               " values left on the stack!");
    return 0.0;
}
