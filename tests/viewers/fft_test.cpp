// The mixed-radix transform against a direct evaluation of the discrete
// Fourier transform, for every length up to 200 and for large mixed, square
// and prime lengths, with both signs of the exponent.
#include "viewers/spectrum/fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace qorv {
namespace {

using Values = std::vector<std::complex<double>>;

Values RandomValues(int count, unsigned seed, bool real = false) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    Values values(static_cast<std::size_t>(count));
    for (auto& value : values)
        value = {uniform(generator), real ? 0.0 : uniform(generator)};
    return values;
}

// X(k) = sum of x(j) exp(sign 2 pi i j k / n), in long double, with the
// angle reduced exactly as (j k mod n) / n.
Values DirectDft(const Values& input, int sign) {
    const auto n = static_cast<long long>(input.size());
    std::vector<std::complex<long double>> turns(static_cast<std::size_t>(n));
    for (long long m = 0; m < n; ++m) {
        const long double angle = 2.0L * std::numbers::pi_v<long double> * static_cast<long double>(m) / n;
        turns[static_cast<std::size_t>(m)] = {std::cos(angle), (sign > 0 ? 1.0L : -1.0L) * std::sin(angle)};
    }
    Values output(input.size());
    for (long long k = 0; k < n; ++k) {
        std::complex<long double> sum = 0;
        for (long long j = 0; j < n; ++j)
            sum += std::complex<long double>(input[static_cast<std::size_t>(j)]) *
                   turns[static_cast<std::size_t>((j * k) % n)];
        output[static_cast<std::size_t>(k)] = std::complex<double>(sum);
    }
    return output;
}

Values Transform(Values values, int sign) {
    double* data = reinterpret_cast<double*>(values.data());
    const int n = static_cast<int>(values.size());
    FftRadix(data, data + 1, n, n, n, sign > 0 ? 2 : -2);
    return values;
}

// The largest error against the largest value of the exact result.
double RelativeError(const Values& actual, const Values& expected) {
    double largestError = 0.0;
    double largestValue = 0.0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        largestError = std::max(largestError, std::abs(actual[i] - expected[i]));
        largestValue = std::max(largestValue, std::abs(expected[i]));
    }
    return largestError / largestValue;
}

constexpr double kTolerance = 1e-12;

TEST(FftFactorize, TakesSquareFactorsFirstAndLastByTheirRoots) {
    struct Case {
        int n;
        std::vector<int> factors;
    };
    const Case cases[] = {
        {2, {2}},
        {4, {4}},
        {12, {2, 3, 2}},
        {16, {4, 4}},
        {97, {97}},
        {360, {3, 2, 2, 5, 2, 3}},
        {1080, {3, 2, 2, 3, 5, 2, 3}},
        {2048, {4, 4, 2, 2, 2, 4, 4}},
        {2025, {3, 3, 5, 5, 3, 3}},
        {1849, {43, 43}},
        {210, {2, 3, 5, 7}},
    };
    for (const Case& expected : cases)
        EXPECT_EQ(FftFactorize(expected.n), expected.factors) << expected.n;
    auto isPrime = [](int value) {
        for (int divisor = 2; divisor * divisor <= value; ++divisor)
            if (value % divisor == 0) return false;
        return true;
    };
    for (int n = 2; n <= 5000; ++n) {
        int product = 1;
        for (int factor : FftFactorize(n)) {
            ASSERT_TRUE(factor == 4 || isPrime(factor)) << n << ": " << factor;
            product *= factor;
        }
        ASSERT_EQ(product, n);
    }
}

TEST(FftRadix, AgreesWithTheDirectTransformForEveryLengthUpTo200) {
    for (int n = 1; n <= 200; ++n) {
        const Values input = RandomValues(n, static_cast<unsigned>(n));
        for (int sign : {1, -1}) {
            const Values actual = Transform(input, sign);
            if (n == 1) {
                EXPECT_EQ(actual, input);
                continue;
            }
            ASSERT_LE(RelativeError(actual, DirectDft(input, sign)), kTolerance)
                << "n " << n << " sign " << sign;
        }
    }
}

TEST(FftRadix, AgreesWithTheDirectTransformForLargeLengths) {
    // Mixed radices, powers of two, squares of primes, primes above the
    // fixed butterflies and a product with a large prime factor.
    for (int n : {1080, 1920, 2048, 4096, 2025, 1849, 1009, 4099, 4 * 1031}) {
        const Values input = RandomValues(n, static_cast<unsigned>(n));
        for (int sign : {1, -1})
            EXPECT_LE(RelativeError(Transform(input, sign), DirectDft(input, sign)), kTolerance)
                << "n " << n << " sign " << sign;
    }
}

TEST(FftRadix, AnImpulseGivesExactlyAllOnes) {
    for (int n : {2, 3, 5, 7, 12, 60, 97, 2048}) {
        Values impulse(static_cast<std::size_t>(n));
        impulse[0] = 1.0;
        EXPECT_EQ(Transform(impulse, 1), Values(static_cast<std::size_t>(n), 1.0)) << n;
    }
}

TEST(FftRadix, RealInputGivesConjugateResultsForTheTwoSigns) {
    for (int n : {7, 30, 128, 1000}) {
        const Values input = RandomValues(n, 7u, true);
        const Values positive = Transform(input, 1);
        Values negative = Transform(input, -1);
        for (auto& value : negative)
            value = std::conj(value);
        EXPECT_LE(RelativeError(positive, negative), 1e-15) << n;
    }
}

TEST(FftRadix, WorkStorageGrowsToTheLargestLengthAndFft2DReleasesIt) {
    FftFreeWork();
    Transform(RandomValues(1024, 1u), 1);
    EXPECT_EQ(FftWorkCapacity(), 1024);
    const Values input = RandomValues(15, 2u);
    EXPECT_LE(RelativeError(Transform(input, -1), DirectDft(input, -1)), kTolerance);
    EXPECT_EQ(FftWorkCapacity(), 1024) << "the larger arrays are reused";
    ComplexPlane plane;
    plane.Resize(6, 4);
    Fft2D(plane, 1);
    EXPECT_EQ(FftWorkCapacity(), 0);
}

// The columns of a row-major array, transformed through the count, span and
// total arguments in one call, equal each column transformed alone.
TEST(FftRadix, TransformsOneDimensionOfAMultiDimensionalArray) {
    constexpr int kWidth = 7;
    constexpr int kHeight = 12;
    Values array = RandomValues(kWidth * kHeight, 3u);
    Values expected = array;
    for (int x = 0; x < kWidth; ++x) {
        Values column(kHeight);
        for (int y = 0; y < kHeight; ++y)
            column[static_cast<std::size_t>(y)] = expected[static_cast<std::size_t>(y) * kWidth + x];
        column = Transform(column, 1);
        for (int y = 0; y < kHeight; ++y)
            expected[static_cast<std::size_t>(y) * kWidth + x] = column[static_cast<std::size_t>(y)];
    }
    double* data = reinterpret_cast<double*>(array.data());
    FftRadix(data, data + 1, kWidth * kHeight, kHeight, kWidth * kHeight, 2);
    EXPECT_EQ(array, expected);

    // Separate real and imaginary arrays: an increment of 1.
    const Values input = RandomValues(30, 4u);
    std::vector<double> real(30), imag(30);
    for (std::size_t i = 0; i < input.size(); ++i) {
        real[i] = input[i].real();
        imag[i] = input[i].imag();
    }
    FftRadix(real.data(), imag.data(), 30, 30, 30, -1);
    const Values transformed = Transform(input, -1);
    for (std::size_t i = 0; i < input.size(); ++i)
        EXPECT_EQ(std::complex<double>(real[i], imag[i]), transformed[i]);
}

ComplexPlane PlaneOf(int width, int height, const Values& values) {
    ComplexPlane plane;
    plane.Resize(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    plane.LoadRows(values.data());
    return plane;
}

// Columns are gathered several at a time for speed; the result is, bit for
// bit, that of transforming every row and then every column on its own.
TEST(Fft2D, EqualsRowsThenColumnsOneAtATime) {
    for (auto [width, height] : {std::pair{37, 20}, std::pair{64, 45}, std::pair{1, 9}, std::pair{9, 1}}) {
        const Values input = RandomValues(width * height, 5u);
        ComplexPlane plane = PlaneOf(width, height, input);
        Fft2D(plane, 1);

        Values expected = input;
        for (int y = 0; y < height; ++y) {
            Values row(expected.begin() + y * width, expected.begin() + (y + 1) * width);
            row = Transform(row, 1);
            std::copy(row.begin(), row.end(), expected.begin() + y * width);
        }
        for (int x = 0; x < width; ++x) {
            Values column(static_cast<std::size_t>(height));
            for (int y = 0; y < height; ++y)
                column[static_cast<std::size_t>(y)] = expected[static_cast<std::size_t>(y) * width + x];
            column = Transform(column, 1);
            for (int y = 0; y < height; ++y)
                expected[static_cast<std::size_t>(y) * width + x] = column[static_cast<std::size_t>(y)];
        }
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(plane.Row(static_cast<std::uint32_t>(y))[x],
                          expected[static_cast<std::size_t>(y) * width + x])
                    << width << "x" << height << " at " << x << "," << y;
    }
}

// A plane wave puts its whole energy into the two frequencies it is made of.
TEST(Fft2D, ASinusoidsPeaksLieAtItsFrequencies) {
    constexpr int kWidth = 60;
    constexpr int kHeight = 48;
    constexpr int kAcross = 7;
    constexpr int kDown = 5;
    Values wave(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            wave[static_cast<std::size_t>(y) * kWidth + x] =
                std::cos(2 * std::numbers::pi * (kAcross * x / double(kWidth) + kDown * y / double(kHeight)));
    for (int direction : {1, 0}) {
        ComplexPlane plane = PlaneOf(kWidth, kHeight, wave);
        Fft2D(plane, direction);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const bool peak =
                    (x == kAcross && y == kDown) || (x == kWidth - kAcross && y == kHeight - kDown);
                const double expected = peak ? kWidth * kHeight / 2.0 : 0.0;
                ASSERT_NEAR(std::abs(plane.Row(static_cast<std::uint32_t>(y))[x]), expected, 1e-9)
                    << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace qorv
