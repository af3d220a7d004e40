// The bit arithmetic of the logical cell operations and list natives: a
// value times a scale, truncated toward zero, of which the low 32 bits take
// part; and the way back, the 32 bits read unsigned and divided by the scale.
#pragma once

#include <cmath>
#include <cstdint>

namespace qorv {

inline std::uint32_t LowBits(double value, double scale) {
    const double whole = std::trunc(value * scale);
    constexpr double kInt64Limit = 9223372036854775808.0;  // 2^63
    if (whole > -kInt64Limit && whole < kInt64Limit)
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(whole)));
    if (!std::isfinite(whole)) return 0;
    // Beyond 64 bits: the remainder by 2^32 is exact in doubles.
    constexpr double kTwoTo32 = 4294967296.0;
    double low = std::fmod(whole, kTwoTo32);
    if (low < 0) low += kTwoTo32;
    return static_cast<std::uint32_t>(low);
}

// A division whose divisor is 0 or not a number gives 0.
inline double SafeDivide(double dividend, double divisor) {
    return divisor == 0.0 || std::isnan(divisor) ? 0.0 : dividend / divisor;
}

inline double BitsToValue(std::uint32_t bits, double scale) {
    return SafeDivide(static_cast<double>(bits), scale);
}

}  // namespace qorv
