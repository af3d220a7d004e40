#include "exprlang/machine.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "code_ops.h"
#include "exprlang/builtins.h"
#include "exprlang/program.h"

namespace {

constexpr std::size_t kInitialStackValues = 64;

// The array operations: an index outside the array reads 0 and stores
// nothing.
double ArrayElement(const ExprVariable& variable, double indexValue) {
    const std::int32_t index = exprlang::TruncateToInt32(indexValue);
    return index >= 0 && static_cast<std::size_t>(index) < variable.array.size()
               ? variable.array[static_cast<std::size_t>(index)]
               : 0.0;
}

void SetArrayElement(ExprVariable& variable, double indexValue, double value) {
    const std::int32_t index = exprlang::TruncateToInt32(indexValue);
    if (index >= 0 && static_cast<std::size_t>(index) < variable.array.size()) {
        variable.array[static_cast<std::size_t>(index)] = value;
    }
}

}  // namespace

using Op = ExprCode::Op;
using RegisterOp = ExprCode::RegisterOp;

double ExprMachine::Run(ExprFunction* program, const std::vector<ExprInstruction>& instructions) {
    scratch_.Build(instructions);
    return Run(program, scratch_);
}

void ExprMachine::SetFailure(const std::string& message) {
    failed_ = true;
    error_ = message;
}

// A size that is negative, or too large, or for which there is no memory,
// abandons the run: the program would go on with an array that is not what
// it asked for.  So does a size that would take the arrays of the
// environment together past their limit; the array then stays as it was.
bool ExprMachine::ResizeArray(ExprVariable& variable, double sizeValue, double fill) {
    const std::int32_t size = exprlang::TruncateToInt32(sizeValue);
    const std::string name = variable.name != nullptr ? variable.name : "";
    const std::string form = "(dim " + name + " " + std::to_string(size) + ")";
    if (size < 0 || size > kMaxArraySize) {
        SetFailure(
            "Evaluation stopped: " + form + " asks for " +
            (size < 0 ? "a negative size" : "more than " + std::to_string(kMaxArraySize) + " elements") +
            "!");
        return false;
    }
    const auto wanted = static_cast<std::size_t>(size);
    ExprEnvironment* environment = owner != nullptr ? owner->GetEnvironment() : nullptr;
    if (environment != nullptr &&
        environment->ArrayElements() - variable.countedElements + wanted > kMaxArrayElements) {
        SetFailure("Evaluation stopped: " + form + " asks for more than " +
                   std::to_string(kMaxArrayElements) + " elements in all arrays!");
        return false;
    }
    // Filling or freeing a large array takes time of its own: the clock is
    // read before it too, so that a run of large dims stops in time.
    const auto work = static_cast<std::int64_t>(std::max(wanted, variable.array.capacity()));
    if (work >= kWorkPerCheck && !MayGoOn()) return false;
    try {
        // The array holds what it was asked for and no more, so that what
        // the environment counts is what the arrays take.
        if (wanted > variable.array.capacity()) variable.array.reserve(wanted);
        variable.array.resize(wanted, fill);
        if (variable.array.capacity() / 2 > wanted) variable.array.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        SetFailure("Evaluation stopped: no memory for " + form + "!");
        return false;
    }
    if (environment != nullptr) environment->CountArray(variable);
    return Work(work);
}

bool ExprMachine::MayGoOn() {
    work_ = kWorkPerCheck;
    const auto now = std::chrono::steady_clock::now();
    if (!clockStarted_) {
        clockStarted_ = true;
        started_ = now;
        return true;
    }
    if (now - started_ < timeLimit_) return true;
    SetFailure(exprlang::TimeLimitMessage(std::chrono::duration<double>(timeLimit_).count()));
    return false;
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

// The whole stack is in place: values that no later step can read are
// dropped when that frees at least half of the stack, else the stack grows.
// Moving and growing the stack, and working out the reach, take time in
// proportion to the stack and the code, which the clock counts: it is read
// before the reach is worked out, the first time a run of the code needs it.
std::size_t ExprMachine::MakeRoom(const ExprCode& code, const ExprCode::Step* step, std::size_t depth) {
    if (!code.ReachKnown() && !(MayGoOn() && Work(static_cast<std::int64_t>(code.Steps().size())))) {
        return kNoRoom;
    }
    if (!Work(static_cast<std::int64_t>(depth))) return kNoRoom;
    const std::int32_t reach = code.Reach(static_cast<std::size_t>(step - code.Steps().data()));
    if (reach != ExprCode::kUnbounded) {
        const auto keep = static_cast<std::size_t>(std::max(reach, ExprCode::kEndReach));
        if (keep <= depth / 2) {
            const auto bottom = stack_.begin() + static_cast<std::ptrdiff_t>(kSpareSlots);
            std::copy(bottom + static_cast<std::ptrdiff_t>(depth - keep),
                      bottom + static_cast<std::ptrdiff_t>(depth), bottom);
            return keep;
        }
    }
    return Grow() ? depth : kNoRoom;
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

double ExprMachine::Run(ExprFunction* program, ExprCode& code) {
    owner = program;
    if (failed_) {
        failed_ = false;
        error_.clear();
    }
    clockStarted_ = false;
    return code.InRegisters() ? RunRegisters(code) : RunStack(code);
}

// Each operation ends by going straight to the next one's handler: with
// GCC and clang through a table of label addresses, which gives every
// handler its own indirect jump to predict; elsewhere through a switch.
#if defined(__GNUC__)
#define EXPR_THREADED 1
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#else
#define EXPR_THREADED 0
#endif

double ExprMachine::RunRegisters(const ExprCode& code) {
    const ExprCode::RegisterStep* step = code.RegisterSteps().data();
#if EXPR_THREADED
#define EXPR_PLAIN_LABEL(Name) &&handle##Name,
#define EXPR_BINARY_LABELS(Name) &&handle##Name##2, &&handle##Name##2Jump,
#define EXPR_TERNARY_LABELS(Name) &&handle##Name##3,
    static const void* const kHandlers[] = {
        EXPR_REGISTER_OPS(EXPR_PLAIN_LABEL, EXPR_BINARY_LABELS, EXPR_TERNARY_LABELS)};
#undef EXPR_PLAIN_LABEL
#undef EXPR_BINARY_LABELS
#undef EXPR_TERNARY_LABELS
#define EXPR_HANDLER(Name) handle##Name:
#define EXPR_FALLTHROUGH
// NOLINTNEXTLINE(bugprone-macro-parentheses): a computed goto, not an expression
#define EXPR_NEXT() goto* kHandlers[static_cast<std::size_t>(step->op)]
    EXPR_NEXT();
#else
#define EXPR_HANDLER(Name) case RegisterOp::Name:
#define EXPR_FALLTHROUGH [[fallthrough]]
#define EXPR_NEXT() continue
    for (;;) {
        switch (step->op) {
#endif
    EXPR_HANDLER(Move) {
        *step->target = *step->first;
        ++step;
        EXPR_NEXT();
    }
    EXPR_HANDLER(Jump) {
        step += step->integer;
        EXPR_NEXT();
    }
    EXPR_HANDLER(Loop) {
        if (!Work(1 - step->integer)) return 0.0;  // the steps of one way round
        step += step->integer;
        EXPR_NEXT();
    }
    EXPR_HANDLER(JumpIfFalse) {
        step += exprlang::IsTrue(*step->first) ? 1 : step->integer;
        EXPR_NEXT();
    }
    EXPR_HANDLER(CountedCall) {
        if (!Work(kCallWork + step->integer)) return 0.0;
        EXPR_FALLTHROUGH;
    }
    EXPR_HANDLER(Call) {
        double result = 0.0;
        try {
            result = step->native(this, step->integer, step->first);
        } catch (...) {
            result = 0.0;  // a failing native gives 0 and the run goes on
        }
        *step->target = result;
        ++step;
        EXPR_NEXT();
    }
    EXPR_HANDLER(Dim) {
        if (!ResizeArray(*step->variable, *step->first, *step->second)) return 0.0;
        ++step;
        EXPR_NEXT();
    }
    EXPR_HANDLER(ArrayRef) {
        *step->target = ArrayElement(*step->variable, *step->first);
        ++step;
        EXPR_NEXT();
    }
    EXPR_HANDLER(ArraySet) {
        SetArrayElement(*step->variable, *step->first, *step->second);
        ++step;
        EXPR_NEXT();
    }
#define EXPR_BINARY_HANDLERS(Name)                                                            \
    EXPR_HANDLER(Name##2) {                                                                   \
        const double args[2] = {*step->first, *step->second};                                 \
        *step->target = exprlang::natives::Name(this, 2, args);                               \
        ++step;                                                                               \
        EXPR_NEXT();                                                                          \
    }                                                                                         \
    EXPR_HANDLER(Name##2Jump) {                                                               \
        const double args[2] = {*step->first, *step->second};                                 \
        step += exprlang::IsTrue(exprlang::natives::Name(this, 2, args)) ? 1 : step->integer; \
        EXPR_NEXT();                                                                          \
    }
    EXPR_BINARY_NATIVES(EXPR_BINARY_HANDLERS)
#undef EXPR_BINARY_HANDLERS
#define EXPR_TERNARY_HANDLERS(Name)                                         \
    EXPR_HANDLER(Name##3) {                                                 \
        const double args[3] = {*step->first, *step->second, *step->third}; \
        *step->target = exprlang::natives::Name(this, 3, args);             \
        ++step;                                                             \
        EXPR_NEXT();                                                        \
    }
    EXPR_TERNARY_NATIVES(EXPR_TERNARY_HANDLERS)
#undef EXPR_TERNARY_HANDLERS
    EXPR_HANDLER(End) {
        return *step->first;
    }
#if !EXPR_THREADED
}
}
#endif
#undef EXPR_HANDLER
#undef EXPR_FALLTHROUGH
#undef EXPR_NEXT
}

#if EXPR_THREADED
#pragma GCC diagnostic pop
#endif
#undef EXPR_THREADED

double ExprMachine::RunStack(const ExprCode& code) {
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
#define EXPR_PUSH(value)                         \
    do {                                         \
        const double pushed = (value);           \
        if (depth == capacity) {                 \
            EXPR_AT(1) = top;                    \
            depth = MakeRoom(code, step, depth); \
            if (depth == kNoRoom) goto overflow; \
            EXPR_REBASE();                       \
        }                                        \
        EXPR_AT(1) = top;                        \
        top = pushed;                            \
        ++depth;                                 \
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
            case Op::Loop:
                if (!Work(1 - step->integer)) return 0.0;  // the steps of one way round
                step += step->integer;
                break;
            case Op::CountedCall:
                if (!Work(kCallWork + step->integer)) return 0.0;
                [[fallthrough]];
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
                    depth = MakeRoom(code, step, depth);
                    if (depth == kNoRoom) goto overflow;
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
                double size = 0.0;
                EXPR_POP(fill);
                EXPR_POP(size);
                EXPR_AT(1) = top;
                if (!ResizeArray(*step->variable, size, fill)) return 0.0;
                top = EXPR_AT(1);
                ++step;
                break;
            }
            case Op::ArrayRef: {
                double index = 0.0;
                EXPR_POP(index);
                EXPR_PUSH(ArrayElement(*step->variable, index));
                ++step;
                break;
            }
            case Op::ArraySet: {
                double value = 0.0;
                double index = 0.0;
                EXPR_POP(value);
                EXPR_POP(index);
                SetArrayElement(*step->variable, index, value);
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
    if (failed_) return 0.0;  // out of time while making room
    // A loop that keeps leaving values: give the memory back and report it.
    stack_.clear();
    stack_.shrink_to_fit();
    SetFailure("Evaluation stopped: more than " + std::to_string(kMaxStackValues) +
               " values left on the stack!");
    return 0.0;
}

std::string exprlang::TimeLimitMessage(double seconds) {
    char limit[32];
    std::snprintf(limit, sizeof limit, "%g", seconds);
    return std::string("Evaluation stopped: the program did not finish within ") + limit +
           (seconds == 1.0 ? " second!" : " seconds!");
}
