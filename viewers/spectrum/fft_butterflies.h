// The butterflies of the mixed-radix transform.  Each takes the p values of
// one sequence that lie stride elements apart from base, replaces them by
// their p-point transform, and multiplies output q by the rotation w^q
// (twiddles[q - 1]); the first butterfly of a pass has no rotation.
#pragma once

#include "viewers/spectrum/fft_work.h"

#include <cstddef>

namespace qorv::fft_detail {

struct Complex {
    double re;
    double im;
};

inline Complex operator+(Complex a, Complex b) {
    return {a.re + b.re, a.im + b.im};
}
inline Complex operator-(Complex a, Complex b) {
    return {a.re - b.re, a.im - b.im};
}
inline Complex operator*(Complex a, Complex b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
inline Complex operator*(double factor, Complex a) {
    return {factor * a.re, factor * a.im};
}
// a times i, or times -i for a negative exponent sign.
inline Complex TimesSignedI(Complex a, double sign) {
    return {-sign * a.im, sign * a.re};
}

// Complex values at real[e * inc], imag[e * inc].
class StridedValues {
  public:
    StridedValues(double* real, double* imag, std::ptrdiff_t inc) : real_(real), imag_(imag), inc_(inc) {}
    Complex Load(std::ptrdiff_t e) const { return {real_[e * inc_], imag_[e * inc_]}; }
    void Store(std::ptrdiff_t e, Complex value) const {
        real_[e * inc_] = value.re;
        imag_[e * inc_] = value.im;
    }
    // Stores value rotated by twiddles[q - 1], or as it is without twiddles.
    void StoreRotated(std::ptrdiff_t e, Complex value, const Complex* twiddles, int q) const {
        Store(e, twiddles != nullptr ? value * twiddles[q - 1] : value);
    }

  private:
    double* real_;
    double* imag_;
    std::ptrdiff_t inc_;
};

// The constants of the fixed butterflies for one sign of the exponent.
struct ButterflyConstants {
    double sign;    // +1 or -1
    double sin120;  // signed
    double cos72;   // cos(2 pi / 5)
    double sin72;   // signed
    double cos144;  // cos(4 pi / 5)
    double sin144;  // signed
};

struct Radix2 {
    static constexpr int kFactor = 2;
    void operator()(const StridedValues& x, std::ptrdiff_t base, std::ptrdiff_t stride,
                    const Complex* twiddles) const {
        const Complex x0 = x.Load(base);
        const Complex x1 = x.Load(base + stride);
        x.Store(base, x0 + x1);
        x.StoreRotated(base + stride, x0 - x1, twiddles, 1);
    }
};

struct Radix3 {
    static constexpr int kFactor = 3;
    const ButterflyConstants* constants;
    void operator()(const StridedValues& x, std::ptrdiff_t base, std::ptrdiff_t stride,
                    const Complex* twiddles) const {
        const Complex x0 = x.Load(base);
        const Complex x1 = x.Load(base + stride);
        const Complex x2 = x.Load(base + 2 * stride);
        const Complex sum = x1 + x2;
        const Complex centre = x0 - 0.5 * sum;
        const Complex turned = TimesSignedI(constants->sin120 * (x1 - x2), 1.0);
        x.Store(base, x0 + sum);
        x.StoreRotated(base + stride, centre + turned, twiddles, 1);
        x.StoreRotated(base + 2 * stride, centre - turned, twiddles, 2);
    }
};

struct Radix4 {
    static constexpr int kFactor = 4;
    const ButterflyConstants* constants;
    void operator()(const StridedValues& x, std::ptrdiff_t base, std::ptrdiff_t stride,
                    const Complex* twiddles) const {
        const Complex x0 = x.Load(base);
        const Complex x1 = x.Load(base + stride);
        const Complex x2 = x.Load(base + 2 * stride);
        const Complex x3 = x.Load(base + 3 * stride);
        const Complex evenSum = x0 + x2;
        const Complex evenDifference = x0 - x2;
        const Complex oddSum = x1 + x3;
        const Complex oddTurned = TimesSignedI(x1 - x3, constants->sign);
        x.Store(base, evenSum + oddSum);
        x.StoreRotated(base + stride, evenDifference + oddTurned, twiddles, 1);
        x.StoreRotated(base + 2 * stride, evenSum - oddSum, twiddles, 2);
        x.StoreRotated(base + 3 * stride, evenDifference - oddTurned, twiddles, 3);
    }
};

struct Radix5 {
    static constexpr int kFactor = 5;
    const ButterflyConstants* constants;
    void operator()(const StridedValues& x, std::ptrdiff_t base, std::ptrdiff_t stride,
                    const Complex* twiddles) const {
        const ButterflyConstants& k = *constants;
        const Complex x0 = x.Load(base);
        const Complex x1 = x.Load(base + stride);
        const Complex x2 = x.Load(base + 2 * stride);
        const Complex x3 = x.Load(base + 3 * stride);
        const Complex x4 = x.Load(base + 4 * stride);
        const Complex outerSum = x1 + x4;
        const Complex outerDifference = x1 - x4;
        const Complex innerSum = x2 + x3;
        const Complex innerDifference = x2 - x3;
        const Complex near = x0 + k.cos72 * outerSum + k.cos144 * innerSum;
        const Complex far = x0 + k.cos144 * outerSum + k.cos72 * innerSum;
        const Complex nearTurned = TimesSignedI(k.sin72 * outerDifference + k.sin144 * innerDifference, 1.0);
        const Complex farTurned = TimesSignedI(k.sin144 * outerDifference - k.sin72 * innerDifference, 1.0);
        x.Store(base, x0 + outerSum + innerSum);
        x.StoreRotated(base + stride, near + nearTurned, twiddles, 1);
        x.StoreRotated(base + 2 * stride, far + farTurned, twiddles, 2);
        x.StoreRotated(base + 3 * stride, far - farTurned, twiddles, 3);
        x.StoreRotated(base + 4 * stride, near - nearTurned, twiddles, 4);
    }
};

// Any odd factor p: the outputs q and p - q share the sums and differences
// of the pairs x(j), x(p - j) and differ only in the sign of their sine
// part.  The tables in the work storage hold cos and signed sin of
// 2 pi m / p for m = 0 .. p - 1.
struct OddRadix {
    int factor;
    FftWork* work;
    void operator()(const StridedValues& x, std::ptrdiff_t base, std::ptrdiff_t stride,
                    const Complex* twiddles) const {
        const int half = (factor - 1) / 2;
        double* sumRe = work->sumRe.data();
        double* sumIm = work->sumIm.data();
        double* differenceRe = work->differenceRe.data();
        double* differenceIm = work->differenceIm.data();
        const double* cosTable = work->cosTable.data();
        const double* sinTable = work->sinTable.data();

        const Complex x0 = x.Load(base);
        Complex total = x0;
        for (int j = 1; j <= half; ++j) {
            const Complex low = x.Load(base + j * stride);
            const Complex high = x.Load(base + (factor - j) * stride);
            sumRe[j] = low.re + high.re;
            sumIm[j] = low.im + high.im;
            differenceRe[j] = low.re - high.re;
            differenceIm[j] = low.im - high.im;
            total = total + Complex{sumRe[j], sumIm[j]};
        }
        x.Store(base, total);
        for (int q = 1; q <= half; ++q) {
            Complex cosine = x0;
            Complex sine{0.0, 0.0};
            int angle = 0;
            for (int j = 1; j <= half; ++j) {
                angle += q;
                if (angle >= factor) angle -= factor;
                cosine = cosine + cosTable[angle] * Complex{sumRe[j], sumIm[j]};
                sine = sine + sinTable[angle] * Complex{differenceRe[j], differenceIm[j]};
            }
            const Complex turned = TimesSignedI(sine, 1.0);
            x.StoreRotated(base + q * stride, cosine + turned, twiddles, q);
            x.StoreRotated(base + (factor - q) * stride, cosine - turned, twiddles, factor - q);
        }
    }
};

}  // namespace qorv::fft_detail
