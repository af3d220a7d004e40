#include "resample_filters.h"

#include <array>
#include <cmath>
#include <numbers>

namespace qorv::rescale {
namespace {

constexpr double kPi = std::numbers::pi;
// The cosine windows reach exactly one source pixel; past it their cosine
// rises again and would weigh far pixels as heavily as near ones.
constexpr double kWindowSupport = 1.0;
constexpr double kLanczosLobes = 3.0;

constexpr std::array<ResampleFilter, kFilterCount> kFilters{{
    {"Simple", SimpleKernel, 0.5},
    {"Linear", LinearKernel, 1.0},
    {"Hermite", HermiteKernel, 1.0},
    {"Hanning", HanningKernel, kWindowSupport},
    {"Hamming", HammingKernel, kWindowSupport},
    {"Blackman", BlackmanKernel, kWindowSupport},
    {"Gaussian", GaussianKernel, 1.25},
    {"Bell", BellKernel, 1.5},
    {"Quadratic", BellKernel, 1.5},
    {"Spline", SplineKernel, 2.0},
    {"Cubic", SplineKernel, 2.0},
    {"Catrom", CatromKernel, 2.0},
    {"Mitchell", MitchellKernel, 2.0},
    {"Sinc", SincKernel, 4.0},
    {"Lanczos", LanczosKernel, kLanczosLobes},
}};

}  // namespace

std::span<const ResampleFilter, kFilterCount> ResampleFilters() {
    return kFilters;
}

const ResampleFilter& FilterAt(int index) {
    return index >= 0 && index < kFilterCount ? kFilters[static_cast<std::size_t>(index)]
                                              : kFilters[kLanczosFilter];
}

// A box open on the left and closed on the right, so that a centre halfway
// between two pixels takes exactly one of them.
double SimpleKernel(double offset) {
    return offset > -0.5 && offset <= 0.5 ? 1.0 : 0.0;
}

double LinearKernel(double offset) {
    const double a = std::fabs(offset);
    return a < 1.0 ? 1.0 - a : 0.0;
}

double HermiteKernel(double offset) {
    const double a = std::fabs(offset);
    return a < 1.0 ? (2.0 * a - 3.0) * a * a + 1.0 : 0.0;
}

double HanningKernel(double offset) {
    if (std::fabs(offset) > kWindowSupport) return 0.0;
    return 0.5 * (std::cos(kPi * offset) + 1.0);
}

double HammingKernel(double offset) {
    if (std::fabs(offset) > kWindowSupport) return 0.0;
    return 0.54 + 0.46 * std::cos(kPi * offset);
}

double BlackmanKernel(double offset) {
    if (std::fabs(offset) > kWindowSupport) return 0.0;
    return 0.42 + 0.5 * std::cos(kPi * offset) + 0.08 * std::cos(2.0 * kPi * offset);
}

// Not cut at its support: the tails that the taps reach are tiny and smooth.
double GaussianKernel(double offset) {
    static const double kNormal = std::sqrt(2.0 / kPi);
    return std::exp(-2.0 * offset * offset) * kNormal;
}

double BellKernel(double offset) {
    const double a = std::fabs(offset);
    if (a < 0.5) return 0.75 - a * a;
    if (a < 1.5) return 0.5 * (a - 1.5) * (a - 1.5);
    return 0.0;
}

// The cubic B-spline.
double SplineKernel(double offset) {
    const double a = std::fabs(offset);
    if (a < 1.0) return 0.5 * a * a * a - a * a + 2.0 / 3.0;
    if (a < 2.0) {
        const double rest = 2.0 - a;
        return rest * rest * rest / 6.0;
    }
    return 0.0;
}

// Catmull-Rom.
double CatromKernel(double offset) {
    const double a = std::fabs(offset);
    if (a < 1.0) return 0.5 * (3.0 * a * a * a - 5.0 * a * a + 2.0);
    if (a < 2.0) return 0.5 * (-a * a * a + 5.0 * a * a - 8.0 * a + 4.0);
    return 0.0;
}

// Mitchell-Netravali with B = C = 1/3.
double MitchellKernel(double offset) {
    static const double kB = 1.0 / 3.0;
    static const double kC = 1.0 / 3.0;
    const double a = std::fabs(offset);
    if (a < 1.0)
        return ((12.0 - 9.0 * kB - 6.0 * kC) * a * a * a + (-18.0 + 12.0 * kB + 6.0 * kC) * a * a +
                (6.0 - 2.0 * kB)) /
               6.0;
    if (a < 2.0)
        return ((-kB - 6.0 * kC) * a * a * a + (6.0 * kB + 30.0 * kC) * a * a + (-12.0 * kB - 48.0 * kC) * a +
                (8.0 * kB + 24.0 * kC)) /
               6.0;
    return 0.0;
}

// Not cut at its support either: the taps from floor to ceil bound its use.
double SincKernel(double offset) {
    if (offset == 0.0) return 1.0;
    return std::sin(kPi * offset) / (kPi * offset);
}

double LanczosKernel(double offset) {
    if (std::fabs(offset) >= kLanczosLobes) return 0.0;
    return SincKernel(offset) * SincKernel(offset / kLanczosLobes);
}

}  // namespace qorv::rescale
