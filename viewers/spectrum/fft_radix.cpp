// One dimension of the transform: a pass of butterflies for each factor,
// then the permutation into natural order.
#include "viewers/spectrum/fft.h"
#include "viewers/spectrum/fft_butterflies.h"

#include <cmath>
#include <cstdlib>

namespace qorv {

namespace {

using namespace fft_detail;

constexpr double kTwoPi = 6.283185307179586;
constexpr double kSin120 = 0.8660254037844386;
constexpr double kFifthOfTurn = 1.2566370614359172;  // 2 pi / 5

// The rotations w^j = exp(+-2 pi i j / length), j = 0, 1, 2, ..., by the
// recurrence w^(j+1) = w^j - w^j (1 - cos t) + i w^j sin t.  After each
// step the value is brought back to unit modulus by one Newton step for the
// reciprocal of its modulus, which keeps the truncation error from growing
// along the recurrence.
class RotationRecurrence {
  public:
    explicit RotationRecurrence(double angle)
        : versine_(2.0 * std::sin(0.5 * angle) * std::sin(0.5 * angle)), sine_(std::sin(angle)) {}

    const Complex& Current() const { return value_; }
    void Advance() {
        const double re = value_.re - (versine_ * value_.re + sine_ * value_.im);
        const double im = (sine_ * value_.re - versine_ * value_.im) + value_.im;
        const double correction = 0.5 / (re * re + im * im) + 0.5;
        value_ = {correction * re, correction * im};
    }

  private:
    double versine_;
    double sine_;
    Complex value_{1.0, 0.0};
};

// What one pass needs to know of the array.
struct PassShape {
    std::ptrdiff_t total;    // elements in the array
    std::ptrdiff_t spacing;  // elements between consecutive values of a sequence
    std::ptrdiff_t length;   // length of the sub-sequences this pass splits
};

// Splits every sub-sequence of shape.length values into Butterfly::factor
// sub-sequences.  Rotations depend only on the position j within the first
// part of a sub-sequence, so each is computed once and used for every
// sub-sequence and every sequence of the array.
template <class Butterfly>
void RunPass(const StridedValues& values, const PassShape& shape, int factor, double sign,
             const Butterfly& butterfly, std::vector<Complex>& twiddles) {
    const std::ptrdiff_t part = shape.length / factor;
    const std::ptrdiff_t stride = part * shape.spacing;
    const std::ptrdiff_t blockStep = shape.length * shape.spacing;
    RotationRecurrence rotation(sign * kTwoPi / static_cast<double>(shape.length));
    twiddles.resize(static_cast<std::size_t>(factor));
    for (std::ptrdiff_t j = 0; j < part; ++j) {
        const Complex* rotations = nullptr;
        if (j > 0) {
            rotation.Advance();
            twiddles[0] = rotation.Current();
            for (int q = 1; q + 1 < factor; ++q)
                twiddles[q] = twiddles[q - 1] * twiddles[0];
            rotations = twiddles.data();
        }
        for (std::ptrdiff_t block = j * shape.spacing; block < shape.total; block += blockStep)
            for (std::ptrdiff_t side = 0; side < shape.spacing; ++side)
                butterfly(values, block + side, stride, rotations);
    }
}

void PrepareOddTables(FftWork& work, int factor, double sign) {
    for (int m = 0; m < factor; ++m) {
        const double angle = kTwoPi * static_cast<double>(m) / static_cast<double>(factor);
        work.cosTable[static_cast<std::size_t>(m)] = std::cos(angle);
        work.sinTable[static_cast<std::size_t>(m)] = sign * std::sin(angle);
    }
}

}  // namespace

void FftRadix(double* real, double* imag, int total, int count, int span, int sign) {
    if (count < 2 || sign == 0 || total < span || span < count || span % count != 0) return;
    PrepareLength(count);
    FftWork& work = Work();

    const double direction = sign > 0 ? 1.0 : -1.0;
    const ButterflyConstants constants{direction,
                                       direction * kSin120,
                                       std::cos(kFifthOfTurn),
                                       direction * std::sin(kFifthOfTurn),
                                       std::cos(2.0 * kFifthOfTurn),
                                       direction * std::sin(2.0 * kFifthOfTurn)};
    const StridedValues values(real, imag, std::abs(sign));
    const std::ptrdiff_t spacing = span / count;
    PassShape shape{total, spacing, count};
    std::vector<Complex> twiddles;
    for (int factor : work.factors) {
        switch (factor) {
            case 2:
                RunPass(values, shape, factor, direction, Radix2{}, twiddles);
                break;
            case 3:
                RunPass(values, shape, factor, direction, Radix3{&constants}, twiddles);
                break;
            case 4:
                RunPass(values, shape, factor, direction, Radix4{&constants}, twiddles);
                break;
            case 5:
                RunPass(values, shape, factor, direction, Radix5{&constants}, twiddles);
                break;
            default:
                PrepareOddTables(work, factor, direction);
                RunPass(values, shape, factor, direction, OddRadix{factor, &work}, twiddles);
                break;
        }
        shape.length /= factor;
    }
    FftPermute({real, imag, std::abs(sign), total, count, spacing});
}

}  // namespace qorv
