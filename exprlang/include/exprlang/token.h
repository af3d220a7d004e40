// One token of a program text, resolved against the environment.
#pragma once

#include <cstdint>

#include "exprlang/environment.h"

enum class ExprTokenKind : std::int32_t {
    OpenParen = 0,
    CloseParen = 1,
    Number = 2,
    Variable = 3,
    Function = 4,
    Macro = 5,
};

struct ExprToken {
    ExprTokenKind kind = ExprTokenKind::OpenParen;
    double number = 0.0;                     // Number
    const char* name = nullptr;              // Variable: the stored name
    const BuiltinEntry* function = nullptr;  // Function
    ExprVariable* variable = nullptr;        // Variable
    const MacroEntry* macro = nullptr;       // Macro
};
