// The routines of the built-in natives.  They are inline so that the machine
// can run the common arithmetic without a call; every path uses these same
// routines, so results agree bit for bit.
#pragma once

#include <cmath>
#include <cstdint>

#include "exprlang/builtins.h"

namespace exprlang::natives {

using Args = const double*;

// Neither less nor greater: equal numbers, and every comparison with NaN.
inline bool SameOrUnordered(double left, double right) {
    return !(left < right || left > right);
}

// 0.0 + a(n-1) + ... + a0: the sum runs from the last argument to the first.
inline double SumBackwards(Args args, std::int32_t count) {
    double sum = 0.0;
    for (std::int32_t i = count - 1; i >= 0; --i)
        sum += args[i];
    return sum;
}

inline double Abs(ExprMachine*, std::int32_t, Args args) {
    return std::fabs(args[0]);
}
inline double Acos(ExprMachine*, std::int32_t, Args args) {
    return std::acos(args[0]);
}
inline double Acosh(ExprMachine*, std::int32_t, Args args) {
    return std::log(args[0] + std::sqrt(args[0] * args[0] - 1.0));
}
inline double Add(ExprMachine*, std::int32_t count, Args args) {
    return SumBackwards(args, count);
}
inline double And(ExprMachine*, std::int32_t count, Args args) {
    std::int32_t bits = -1;
    for (std::int32_t i = 0; i < count; ++i)
        bits &= TruncateToInt32(args[i]);
    return bits;
}
inline double Asin(ExprMachine*, std::int32_t, Args args) {
    return std::asin(args[0]);
}
inline double Asinh(ExprMachine*, std::int32_t, Args args) {
    return std::log(args[0] + std::sqrt(args[0] * args[0] + 1.0));
}
inline double Asub(ExprMachine*, std::int32_t, Args args) {
    return std::fabs(args[0] - args[1]);
}
inline double Atan(ExprMachine*, std::int32_t, Args args) {
    return std::atan(args[0]);
}
inline double Atan2(ExprMachine*, std::int32_t, Args args) {
    return std::atan2(args[0], args[1]);
}
inline double Atanh(ExprMachine*, std::int32_t, Args args) {
    return 0.5 * std::log((1.0 + args[0]) / (1.0 - args[0]));
}
inline double Avg(ExprMachine*, std::int32_t count, Args args) {
    return SumBackwards(args, count) / count;
}
inline double Ceil(ExprMachine*, std::int32_t, Args args) {
    return std::ceil(args[0]);
}
inline double Clamp(ExprMachine*, std::int32_t, Args args) {
    const double value = args[0];
    if (value < args[1] || std::isnan(value)) return args[1];
    if (value > args[2]) return args[2];
    return value;
}
inline double Cos(ExprMachine*, std::int32_t, Args args) {
    return std::cos(args[0]);
}
inline double Cosh(ExprMachine*, std::int32_t, Args args) {
    return std::cosh(args[0]);
}
inline double Div(ExprMachine*, std::int32_t count, Args args) {
    double quotient = args[0];
    for (std::int32_t i = count - 1; i >= 1; --i)
        quotient /= args[i];
    return quotient;
}
inline double Eq(ExprMachine*, std::int32_t count, Args args) {
    for (std::int32_t i = count - 1; i >= 1; --i) {
        if (!SameOrUnordered(args[i], args[0])) return kFalse;
    }
    return kTrue;
}
inline double Exp(ExprMachine*, std::int32_t, Args args) {
    return std::exp(args[0]);
}
inline double Floor(ExprMachine*, std::int32_t, Args args) {
    return std::floor(args[0]);
}
inline double Frac(ExprMachine*, std::int32_t, Args args) {
    return args[0] - TruncateToInt32(args[0]);
}
inline double Ge(ExprMachine*, std::int32_t count, Args args) {
    for (std::int32_t i = 0; i + 1 < count; ++i) {
        if (!(args[i] >= args[i + 1])) return kFalse;
    }
    return kTrue;
}
inline double Gnoise(ExprMachine*, std::int32_t, Args) {
    return PluginRandom().Gaussian();
}
inline double Gt(ExprMachine*, std::int32_t count, Args args) {
    for (std::int32_t i = 0; i + 1 < count; ++i) {
        if (!(args[i] > args[i + 1])) return kFalse;
    }
    return kTrue;
}
inline double Hypot(ExprMachine*, std::int32_t, Args args) {
    return std::hypot(args[0], args[1]);
}
inline double Inv(ExprMachine*, std::int32_t, Args args) {
    return 1.0 / args[0];
}
inline double Le(ExprMachine*, std::int32_t count, Args args) {
    for (std::int32_t i = 0; i + 1 < count; ++i) {
        if (args[i] > args[i + 1]) return kFalse;
    }
    return kTrue;
}
inline double Lerp(ExprMachine*, std::int32_t, Args args) {
    return (1.0 - args[2]) * args[0] + args[1] * args[2];
}
inline double Ln(ExprMachine*, std::int32_t, Args args) {
    return std::log(args[0]);
}
inline double Log(ExprMachine*, std::int32_t, Args args) {
    return std::log10(args[0]);
}
inline double Log2(ExprMachine*, std::int32_t, Args args) {
    return std::log(args[0]) / std::log(2.0);
}
inline double Logn(ExprMachine*, std::int32_t, Args args) {
    return std::log(args[0]) / std::log(args[1]);
}
inline double Lt(ExprMachine*, std::int32_t count, Args args) {
    for (std::int32_t i = 0; i + 1 < count; ++i) {
        if (args[i] >= args[i + 1]) return kFalse;
    }
    return kTrue;
}
inline double Max(ExprMachine*, std::int32_t count, Args args) {
    double largest = args[0];
    for (std::int32_t i = count - 1; i >= 1; --i) {
        if (largest < args[i] || std::isnan(largest) || std::isnan(args[i])) largest = args[i];
    }
    return largest;
}
inline double Min(ExprMachine*, std::int32_t count, Args args) {
    double smallest = args[0];
    for (std::int32_t i = count - 1; i >= 1; --i) {
        if (smallest > args[i]) smallest = args[i];
    }
    return smallest;
}
inline double Mod(ExprMachine*, std::int32_t count, Args args) {
    double remainder = args[0];
    for (std::int32_t i = 1; i < count; ++i)
        remainder = std::fmod(remainder, args[i]);
    return remainder;
}
inline double Modnp(ExprMachine*, std::int32_t count, Args args) {
    double remainder = args[0];
    for (std::int32_t i = 1; i < count; ++i) {
        const double divisor = args[i];
        remainder = remainder >= 0.0 ? std::fmod(remainder, divisor)
                                     : std::fmod(divisor - std::fmod(-remainder, divisor), divisor);
    }
    return remainder;
}
inline double Mul(ExprMachine*, std::int32_t count, Args args) {
    double product = 1.0;
    for (std::int32_t i = count - 1; i >= 0; --i)
        product *= args[i];
    return product;
}
inline double Ne(ExprMachine*, std::int32_t count, Args args) {
    for (std::int32_t i = count - 1; i >= 1; --i) {
        if (SameOrUnordered(args[i], args[0])) return kFalse;
    }
    return kTrue;
}
inline double Neg(ExprMachine*, std::int32_t, Args args) {
    return -args[0];
}
inline double Norm(ExprMachine*, std::int32_t, Args args) {
    return (args[2] - args[0]) / (args[1] - args[0]);
}
inline double Not(ExprMachine*, std::int32_t, Args args) {
    return ~TruncateToInt32(args[0]);
}
inline double Or(ExprMachine*, std::int32_t count, Args args) {
    std::int32_t bits = 0;
    for (std::int32_t i = 0; i < count; ++i)
        bits |= TruncateToInt32(args[i]);
    return bits;
}
inline double Pow(ExprMachine*, std::int32_t count, Args args) {
    double power = args[0];
    for (std::int32_t i = 1; i < count; ++i)
        power = std::pow(power, args[i]);
    return power;
}
inline double Rnd(ExprMachine*, std::int32_t, Args) {
    return PluginRandom().Uniform();
}
inline double Sign(ExprMachine*, std::int32_t, Args args) {
    const double value = args[0];
    if (value < 0.0 || std::isnan(value)) return -1.0;
    return value == 0.0 ? 0.0 : 1.0;
}
inline double Sin(ExprMachine*, std::int32_t, Args args) {
    return std::sin(args[0]);
}
inline double Sinc(ExprMachine*, std::int32_t, Args args) {
    const double value = args[0];
    if (value == 0.0 || std::isnan(value)) return 1.0;
    return std::sin(value) / value;
}
inline double Sinh(ExprMachine*, std::int32_t, Args args) {
    return std::sinh(args[0]);
}
inline double Sqr(ExprMachine*, std::int32_t, Args args) {
    return args[0] * args[0];
}
inline double Sqrt(ExprMachine*, std::int32_t, Args args) {
    return std::sqrt(args[0]);
}
inline double Sub(ExprMachine*, std::int32_t count, Args args) {
    double difference = args[0];
    for (std::int32_t i = 1; i < count; ++i)
        difference -= args[i];
    return difference;
}
inline double Tan(ExprMachine*, std::int32_t, Args args) {
    return std::tan(args[0]);
}
inline double Tanh(ExprMachine*, std::int32_t, Args args) {
    return std::tanh(args[0]);
}
inline double Unisub(ExprMachine*, std::int32_t count, Args args) {
    double difference = 1.0;
    for (std::int32_t i = 0; i < count; ++i)
        difference -= args[i];
    return difference;
}
inline double Whole(ExprMachine*, std::int32_t, Args args) {
    return TruncateToInt32(args[0]);
}
inline double Wnoise(ExprMachine*, std::int32_t, Args) {
    return PluginRandom().Uniform() - 0.5;
}
inline double Xor(ExprMachine*, std::int32_t count, Args args) {
    std::int32_t bits = 0;
    for (std::int32_t i = 0; i < count; ++i)
        bits ^= TruncateToInt32(args[i]);
    return bits;
}

}  // namespace exprlang::natives
