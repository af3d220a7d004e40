// Small helpers shared by the expression-language tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include <exprlang/builtins.h>
#include <exprlang/program.h>

// The value of a program run once in a fresh environment.
inline double EvaluateText(const std::string& text) {
    ExprFunction program(text.c_str());
    return program.Evaluate();
}

// The message with which a program fails to compile, or "" when it compiles.
inline std::string CompileMessage(const std::string& text) {
    ExprFunction program(text.c_str());
    return program.Compile() ? std::string() : program.CompileError();
}

// A loop that leaves 0, 1 and 2 on the stack.  A program behind it no longer
// has the same stack depth on every path, so it runs in the machine's stack
// form; its missing arguments read those values instead of zeros.
constexpr const char* kPileOfThree =
    "(set pile 0) (label pile-top) pile (set pile (add pile 1)) (if (lt pile 3) (goto pile-top) (block)) ";

inline std::uint64_t Bits(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
