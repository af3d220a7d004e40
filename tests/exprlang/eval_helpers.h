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

inline std::uint64_t Bits(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
