// The built-in vocabulary and the helpers that embedders' natives share with
// it: truncation to a 32-bit integer and the plug-in's random generator.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "exprlang/environment.h"

namespace exprlang {

// Truncates toward zero and keeps the low 32 bits as a signed number; NaN and
// values beyond the signed 64-bit range give 0.
std::int32_t TruncateToInt32(double value);

// The native of the special forms' entries; never called.
double PlaceholderNative(ExprMachine* machine, std::int32_t count, const double* args);

// Comparisons give -1.0 for true and 0.0 for false.
constexpr double kTrue = -1.0;
constexpr double kFalse = 0.0;

// A condition is false when it is 0 (of either sign) or NaN.
inline bool IsTrue(double value) {
    return value > 0.0 || value < 0.0;
}

// One row of the built-in vocabulary.
struct BuiltinRow {
    enum class Kind { Native, SpecialForm, Macro, Constant };
    Kind kind;
    const char* name;
    std::int32_t argCount;  // minArgs of a function, the exact count of a macro
    bool variadic;
    ExprNative* native;
    const char* templateText;                      // Macro
    double constant;                               // Constant
    std::int32_t ExprEnvironment::*specialFormId;  // SpecialForm: where its id is cached
};

struct BuiltinTable {
    const BuiltinRow* rows;
    std::size_t count;
};
// The rows that RegisterBuiltins enters, alphabetical by name.
BuiltinTable Builtins();

// A shift-register generator over 250 sixteen-bit words with lag 103.
class RandomGenerator {
  public:
    static constexpr std::size_t kWords = 250;
    using Table = std::array<std::uint16_t, kWords>;

    RandomGenerator();  // the fixed initial table
    explicit RandomGenerator(const Table& table);

    double Uniform();   // a multiple of 2^-16 in [0, 1)
    double Gaussian();  // mean 0, standard deviation 1, by the polar method

  private:
    Table words_;
    std::size_t index_ = 0;
    double cachedGaussian_ = 0.0;
    bool hasCachedGaussian_ = false;
};

// The one generator of this plug-in, behind rnd, wnoise and gnoise.
RandomGenerator& PluginRandom();

}  // namespace exprlang
