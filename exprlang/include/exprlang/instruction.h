// The instruction set of the expression machine.
#pragma once

#include <cstdint>

#include "exprlang/environment.h"

enum class ExprOperation : std::uint8_t {
    PushConstant,
    PushVariable,
    Store,
    JumpIfZero,
    Jump,
    Label,
    Call,
    Dim,
    ArrayRef,
    ArraySet,
};

struct ExprInstruction {
    ExprOperation operation = ExprOperation::Label;
    // Call: the argument count; Label: the label number; Jump and JumpIfZero:
    // the label number until jumps are resolved, then the offset in
    // instructions from the jump itself.
    std::int32_t integer = 0;
    double constant = 0.0;                   // PushConstant
    ExprVariable* variable = nullptr;        // PushVariable, Store, Dim, ArrayRef, ArraySet
    const BuiltinEntry* function = nullptr;  // Call
    ExprNative* native = nullptr;            // Call: the entry's routine when compiled
};
