// The operations of the two forms in which the machine runs a program (see
// ExprCode), and the built-in natives that both carry out in place, without
// a call.
#pragma once

#include <cstdint>

#include "exprlang/machine.h"
#include "natives.h"

// The two-argument natives that run in place.
#define EXPR_BINARY_NATIVES(X) X(Add) X(Sub) X(Mul) X(Div) X(Lt) X(Le) X(Gt) X(Ge) X(Eq) X(Ne) X(Min) X(Max)
// The three-argument natives that run in place.
#define EXPR_TERNARY_NATIVES(X) X(Add) X(Mul)

// In the stack form a two-argument native also comes fused with the push of
// its second argument: Name2, Name2Constant, Name2Variable follow each other.
#define EXPR_STACK_BINARY_OPS(Name) Name##2, Name##2Constant, Name##2Variable,
#define EXPR_TERNARY_OPS(Name) Name##3,
enum class ExprCode::Op : std::uint8_t {
    PushConstant,
    PushVariable,
    Store,
    JumpIfFalse,
    Jump,
    Loop,  // a jump backwards, where the machine may look at the clock
    Call,
    CountedCall,  // a call whose time the machine counts: see exprlang::code::IsCounted
    Dim,
    ArrayRef,
    ArraySet,
    EXPR_BINARY_NATIVES(EXPR_STACK_BINARY_OPS) EXPR_TERNARY_NATIVES(EXPR_TERNARY_OPS)
};
#undef EXPR_STACK_BINARY_OPS

// The operations of the register form.  A two-argument native whose value
// only decides a jump (a comparison, mostly) comes fused with it: Name2 and
// Name2Jump follow each other.  Loop is a jump backwards, where the machine
// may look at the clock, and so may CountedCall.  End gives the value of the
// program.
#define EXPR_REGISTER_OPS(Plain, Binary, Ternary)                                                    \
    Plain(Move) Plain(Jump) Plain(Loop) Plain(JumpIfFalse) Plain(Call) Plain(CountedCall) Plain(Dim) \
        Plain(ArrayRef) Plain(ArraySet) Plain(End) EXPR_BINARY_NATIVES(Binary) EXPR_TERNARY_NATIVES(Ternary)
#define EXPR_PLAIN_OP(Name) Name,
#define EXPR_REGISTER_BINARY_OPS(Name) Name##2, Name##2Jump,
enum class ExprCode::RegisterOp : std::uint8_t {
    EXPR_REGISTER_OPS(EXPR_PLAIN_OP, EXPR_REGISTER_BINARY_OPS, EXPR_TERNARY_OPS)
};
#undef EXPR_PLAIN_OP
#undef EXPR_REGISTER_BINARY_OPS
#undef EXPR_TERNARY_OPS

namespace exprlang::code {

// Whether the native is one of the built-in vocabulary's, which change no
// variable.
bool IsBuiltinNative(ExprNative* native);

// A call takes time of its own, which the machine counts towards its clock,
// when its native is an embedder's (one that may walk a list or an image) or
// when it has so many arguments that summing them up takes a while.  The
// built-in natives with a few arguments take no longer than a step.
inline constexpr std::int32_t kFewArguments = 64;
inline bool IsCounted(ExprNative* native, std::int32_t count) {
    return count > kFewArguments || !IsBuiltinNative(native);
}

// The in-place operation of either form for a call of the native with
// `count` arguments, or `none` when there is none.
template <class Operation>
Operation InPlace(ExprNative* native, std::int32_t count, Operation none) {
#define EXPR_MATCH_BINARY(Name) \
    if (native == &natives::Name) return Operation::Name##2;
#define EXPR_MATCH_TERNARY(Name) \
    if (native == &natives::Name) return Operation::Name##3;
    if (count == 2) {
        EXPR_BINARY_NATIVES(EXPR_MATCH_BINARY)
    } else if (count == 3) {
        EXPR_TERNARY_NATIVES(EXPR_MATCH_TERNARY)
    }
#undef EXPR_MATCH_BINARY
#undef EXPR_MATCH_TERNARY
    return none;
}

}  // namespace exprlang::code
