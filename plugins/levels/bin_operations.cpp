// The histogram operations on bins: the preview that the dialog shows before
// anything is applied.
#include "plugins/levels/histogram_operations.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qorv::levels {
namespace {

// The window as the operations use it: high cut into the bins, and the
// amount's magnitude cut below the span.
struct BinWindow {
    unsigned low;
    unsigned high;
    unsigned span;
};

BinWindow CutWindow(std::size_t binCount, unsigned low, unsigned high) {
    const auto last = static_cast<unsigned>(binCount - 1);
    high = std::min(high, last);
    return {low, high, high - low + 1};
}

unsigned CutAmount(int amount, const BinWindow& window) {
    return std::min(static_cast<unsigned>(std::abs(amount)), window.span - 1);
}

// Copies src into dst when their bin counts agree; false otherwise, leaving
// dst untouched.  The window is then rewritten by the caller.
bool StartFrom(ImageHistogram& dst, const ImageHistogram& src) {
    if (dst.bins.size() != src.bins.size() || src.bins.empty()) return false;
    dst.bins = src.bins;
    return true;
}

void Finish(ImageHistogram& dst) {
    dst.ComputeBinStatistics();
}

}  // namespace

ValueWindow WindowOfBins(unsigned low, unsigned high, int levels) {
    return {static_cast<double>(low) / levels, static_cast<double>(high + 1) / levels};
}

double HistogramScaleFactor(unsigned binCount, int& amount, unsigned& high, unsigned low) {
    if (amount == 0) return 1.0;
    high = std::min(high, binCount - 1);
    const unsigned span = high - low + 1;
    const int limit = static_cast<int>(span - 1);
    amount = std::clamp(amount, -limit, limit);
    return static_cast<double>(amount) / span + 1.0;
}

Bins EqualizeMap(const Bins& bins, unsigned low, unsigned high, double windowCount) {
    Bins map(bins.size());
    for (std::size_t i = 0; i < map.size(); ++i)
        map[i] = static_cast<std::uint32_t>(i);
    if (bins.empty() || !(windowCount > 0.0)) return map;
    const BinWindow window = CutWindow(bins.size(), low, high);
    double share = 0.0;
    for (unsigned i = window.low; i <= window.high; ++i) {
        share += bins[i] / windowCount;
        const auto offset = static_cast<long long>(std::floor((window.high - window.low) * share + 0.5));
        map[i] =
            static_cast<std::uint32_t>(std::clamp<long long>(window.low + offset, window.low, window.high));
    }
    return map;
}

Bins EqualizeMapOfBins(const Bins& bins, unsigned low, unsigned high) {
    if (bins.empty()) return {};
    const BinWindow window = CutWindow(bins.size(), low, high);
    double inside = 0.0;
    for (unsigned i = window.low; i <= window.high; ++i)
        inside += bins[i];
    return EqualizeMap(bins, low, high, inside);
}

void ShiftHistogram(ImageHistogram& dst, const ImageHistogram& src, int amount, unsigned low, unsigned high) {
    if (!StartFrom(dst, src)) return;
    const BinWindow window = CutWindow(src.bins.size(), low, high);
    const unsigned k = CutAmount(amount, window);
    const Bins& from = src.bins;
    Bins& to = dst.bins;
    if (amount > 0) {
        // Upwards; what passes the top piles up on the top bin.
        std::fill(to.begin() + window.low, to.begin() + window.low + k, 0u);
        std::copy(from.begin() + window.low, from.begin() + window.high - k + 1, to.begin() + window.low + k);
        for (unsigned i = window.high - k + 1; i <= window.high; ++i)
            to[window.high] += from[i];
    } else if (amount < 0) {
        std::fill(to.begin() + window.high - k + 1, to.begin() + window.high + 1, 0u);
        std::copy(from.begin() + window.low + k, from.begin() + window.high + 1, to.begin() + window.low);
        for (unsigned i = window.low; i < window.low + k; ++i)
            to[window.low] += from[i];
    }
    Finish(dst);
}

void RotateHistogram(ImageHistogram& dst, const ImageHistogram& src, int amount, unsigned low,
                     unsigned high) {
    if (!StartFrom(dst, src)) return;
    const BinWindow window = CutWindow(src.bins.size(), low, high);
    const unsigned k = CutAmount(amount, window);
    const auto first = src.bins.begin() + window.low;
    const auto last = src.bins.begin() + window.high + 1;
    // A rotation upwards by k brings the top k bins to the bottom.
    if (amount > 0) {
        std::rotate_copy(first, last - k, last, dst.bins.begin() + window.low);
    } else if (amount < 0) {
        std::rotate_copy(first, first + k, last, dst.bins.begin() + window.low);
    }
    Finish(dst);
}

void ScaleHistogram(ImageHistogram& dst, const ImageHistogram& src, int amount, unsigned low, unsigned high) {
    if (!StartFrom(dst, src)) return;
    const auto binCount = static_cast<unsigned>(src.bins.size());
    const double factor = HistogramScaleFactor(binCount, amount, high, low);
    const BinWindow window = CutWindow(binCount, low, high);
    const double width = 1.0 / binCount;
    std::fill(dst.bins.begin() + window.low, dst.bins.begin() + window.high + 1, 0u);
    for (unsigned i = window.low; i <= window.high; ++i) {
        // Bin i moves to round(low + factor (i - low)), halves up.
        const double target =
            (factor * (i * width - window.low * width) + window.low * width + 0.5 * width) / width;
        const auto j = std::min(static_cast<unsigned>(target), window.high);
        dst.bins[j] += src.bins[i];
    }
    Finish(dst);
}

void ReverseHistogram(ImageHistogram& dst, const ImageHistogram& src, unsigned low, unsigned high) {
    if (!StartFrom(dst, src)) return;
    const BinWindow window = CutWindow(src.bins.size(), low, high);
    std::reverse_copy(src.bins.begin() + window.low, src.bins.begin() + window.high + 1,
                      dst.bins.begin() + window.low);
    Finish(dst);
}

void EqualizeHistogram(ImageHistogram& dst, const ImageHistogram& src, unsigned low, unsigned high,
                       std::uint32_t total) {
    dst.bins = src.bins;
    if (src.bins.empty()) {
        Finish(dst);
        return;
    }
    const BinWindow window = CutWindow(src.bins.size(), low, high);
    double inside = total;
    for (std::size_t i = 0; i < src.bins.size(); ++i)
        if (i < window.low || i > window.high) inside -= src.bins[i];
    if (inside > 0.0) {
        const Bins map = EqualizeMap(src.bins, window.low, window.high, inside);
        std::fill(dst.bins.begin() + window.low, dst.bins.begin() + window.high + 1, 0u);
        for (unsigned i = window.low; i <= window.high; ++i)
            dst.bins[map[i]] += src.bins[i];
    }
    Finish(dst);
}

}  // namespace qorv::levels
