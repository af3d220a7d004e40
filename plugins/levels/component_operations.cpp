// The histogram operations on the samples of one component: the component
// is extracted into a buffer of the plug-in, changed row by row inside the
// domain window and stored back.
#include "framework/core/host_guards.h"
#include "plugins/levels/histogram_operations.h"
#include "plugins/levels/value_pair.h"

#include <qorv/sample.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace qorv::levels {
namespace {

// A value never leaves the window by Shift or Scale: the top of the
// highest window is 1 less this.
constexpr double kTopMargin = 1.1920928955078125e-7;  // 2^-23

bool StepProgress(const HostServices& host) {
    return host.progress == nullptr ||
           host.progress(HostCookieValue(), kProgressStep, 1, nullptr, nullptr) == 1;
}

// The first sample whose normalised value is at least value: the window
// test becomes one comparison of integers.
std::uint64_t FirstSampleFrom(double value) {
    if (!(value > 0.0)) return 0;
    const double estimate = std::floor(value / kSampleToUnit);
    auto sample = static_cast<std::uint64_t>(std::min(estimate, double(kSampleMax) + 1.0));
    while (sample > 0 && SampleToUnit(static_cast<Sample>(sample - 1)) >= value)
        --sample;
    while (sample <= kSampleMax && SampleToUnit(static_cast<Sample>(sample)) < value)
        ++sample;
    return sample;
}

// The samples whose values lie in the window, [first, end), as one unsigned
// comparison in 32 bits: sample - base < size, or its opposite when the
// window holds every sample (a size of 2^32 does not fit, its complement
// of size 0 does).
class SampleWindow {
  public:
    explicit SampleWindow(ValueWindow window) {
        const std::uint64_t first = FirstSampleFrom(window.lo);
        const std::uint64_t end = std::max(first, FirstSampleFrom(window.hi));
        const std::uint64_t span = end - first;
        everything_ = span > kSampleMax;
        base_ = static_cast<Sample>(everything_ ? end : first);  // 2^32 wraps to 0
        size_ = everything_ ? 0 : static_cast<Sample>(span);
    }

    // All ones for a sample inside, else 0.
    Sample Contains(Sample sample) const {
        return Sample{0} - static_cast<Sample>((sample - base_ < size_) != everything_);
    }

#if defined(QORV_LEVELS_VALUE_PAIRS)
    // All ones in the lanes of the samples inside.
    __m128i Contains(__m128i samples) const {
        const __m128i below =
            SamplesBelow(_mm_sub_epi32(samples, _mm_set1_epi32(static_cast<int>(base_))), size_);
        return everything_ ? _mm_xor_si128(below, _mm_set1_epi32(-1)) : below;
    }
#endif

  private:
    Sample base_ = 0;
    Sample size_ = 0;
    bool everything_ = false;
};

// Changes each sample of the window to change (v), v its normalised value,
// and leaves the others as they are.  The choice is made with a mask, not a
// branch, so that the loop does not stall on samples that alternate between
// inside and outside.
template <class Change>
void ChangeRow(Sample* row, int width, const SampleWindow& window, Change&& change) {
    for (int x = 0; x < width; ++x) {
        const Sample sample = row[x];
        const Sample changed = change(SampleToUnit(sample));
        const Sample inside = window.Contains(sample);
        row[x] = (changed & inside) | (sample & ~inside);
    }
}

#if defined(QORV_LEVELS_VALUE_PAIRS)
constexpr int kGroup = 4;  // samples in one SSE2 register

// ChangeRow four samples at a time: changeGroup (low, high) gives the
// changed samples of the four values in two pairs; change (v) does the rest
// one by one, with the same results.
template <class ChangeGroup, class Change>
void ChangeRowInGroups(Sample* row, int width, const SampleWindow& window, ChangeGroup&& changeGroup,
                       Change&& change) {
    int x = 0;
    for (; x + kGroup <= width; x += kGroup) {
        auto* group = reinterpret_cast<__m128i*>(row + x);
        const __m128i samples = _mm_loadu_si128(group);
        ValuePair low = 0.0;
        ValuePair high = 0.0;
        PairsOfSamples(samples, low, high);
        const __m128i changed = changeGroup(low, high);
        const __m128i inside = window.Contains(samples);
        _mm_storeu_si128(group,
                         _mm_or_si128(_mm_and_si128(inside, changed), _mm_andnot_si128(inside, samples)));
    }
    ChangeRow(row + x, width - x, window, change);
}
#endif

// ChangeRow for a transform that is written for a value and a ValuePair
// alike (arithmetic and the clamps only) and gives values in [0, 1].
template <class Transform>
void TransformRow(Sample* row, int width, const SampleWindow& window, Transform&& transform) {
    const auto change = [&](double value) { return SampleOfUnit(transform(value)); };
#if defined(QORV_LEVELS_VALUE_PAIRS)
    ChangeRowInGroups(
        row, width, window,
        [&](ValuePair low, ValuePair high) { return SamplesOfPairs(transform(low), transform(high)); },
        change);
#else
    ChangeRow(row, width, window, change);
#endif
}

// Copies source into dst, then changes one component of dst row by row:
// changeRow (row, width, window) changes the samples of one row.
template <class ChangeRowFn>
bool TransformComponent(ComponentBuffer& component, ImageHandle source, ImageHandle dst, int componentId,
                        ValueWindow window, ChangeRowFn&& changeRow) {
    const HostServices& host = Host();
    ImageSize size;
    if (!GetImageSize(host, source, size)) return false;
    if (host.copyColorImage == nullptr || host.copyColorImage(source, 0, dst) == 0) return false;
    const WrappedBuffer<Sample> lent(host, component);
    if (!lent.ok()) return false;
    if (host.extractComponent == nullptr || host.extractComponent(componentId, dst, 0, lent.handle()) == 0)
        return false;
    const SampleWindow samples(window);
    for (int row = 0; row < size.height; ++row) {
        LockedRow<Sample> locked = LockMonoRow(host, lent.handle(), row);
        if (!locked) return false;
        changeRow(locked.get(), size.width, samples);
        if (!StepProgress(host)) return false;
    }
    return host.storeComponent != nullptr && host.storeComponent(componentId, dst, 0, lent.handle()) != 0;
}

// TransformComponent with ChangeRow, and with ChangeRowInGroups.
template <class Change>
bool ChangeComponent(ComponentBuffer& component, ImageHandle source, ImageHandle dst, int componentId,
                     ValueWindow window, Change&& change) {
    return TransformComponent(
        component, source, dst, componentId, window,
        [&](Sample* row, int width, const SampleWindow& samples) { ChangeRow(row, width, samples, change); });
}
#if defined(QORV_LEVELS_VALUE_PAIRS)
template <class ChangeGroup, class Change>
bool ChangeComponentInGroups(ComponentBuffer& component, ImageHandle source, ImageHandle dst, int componentId,
                             ValueWindow window, ChangeGroup&& changeGroup, Change&& change) {
    return TransformComponent(component, source, dst, componentId, window,
                              [&](Sample* row, int width, const SampleWindow& samples) {
                                  ChangeRowInGroups(row, width, samples, changeGroup, change);
                              });
}
#endif

// The operations whose transform is plain arithmetic, on values and on
// pairs of them alike.
template <class Transform>
bool MapComponent(ComponentBuffer& component, ImageHandle source, ImageHandle dst, int componentId,
                  ValueWindow window, Transform transform) {
    return TransformComponent(component, source, dst, componentId, window,
                              [&](Sample* row, int width, const SampleWindow& samples) {
                                  TransformRow(row, width, samples, transform);
                              });
}

// Shift and Scale: the result is cut into the window.  Inside [0, 1] that
// is all the clamping needed; a window whose top lies beyond 1 (a high bin
// past the levels) is also cut to 1.  A window too narrow to hold the top
// margin goes one value at a time: the pair form of Clamp needs its bounds
// in order.
template <class Operation>
bool RemapComponent(ComponentBuffer& component, ImageHandle source, ImageHandle dst, int componentId,
                    ValueWindow window, Operation operation) {
    const double lo = window.lo;
    const double top = window.hi - kTopMargin;
    if (!(lo <= top)) {
        return ChangeComponent(component, source, dst, componentId, window, [&](double value) {
            return SampleOfUnit(ClampToUnit(Clamp(operation(value - lo) + lo, lo, top)));
        });
    }
    if (lo >= 0.0 && top <= 1.0)
        return MapComponent(component, source, dst, componentId, window,
                            [=](auto value) { return Clamp(operation(value - lo) + lo, lo, top); });
    return MapComponent(component, source, dst, componentId, window,
                        [=](auto value) { return ClampToUnit(Clamp(operation(value - lo) + lo, lo, top)); });
}

}  // namespace

bool ShiftComponent(ComponentBuffer& component, ImageHandle source, ImageHandle dst, int componentId,
                    double shift, ValueWindow window) {
    return RemapComponent(component, source, dst, componentId, window,
                          [=](auto offset) { return offset + shift; });
}

bool ScaleComponent(ComponentBuffer& component, ImageHandle source, ImageHandle dst, int componentId,
                    double factor, ValueWindow window) {
    return RemapComponent(component, source, dst, componentId, window,
                          [=](auto offset) { return offset * factor; });
}

// Values pushed past one edge re-enter the window from the other, however
// far the amount pushed them.
bool RotateComponent(ComponentBuffer& component, ImageHandle source, ImageHandle dst, int componentId,
                     double shift, ValueWindow window) {
    const double span = window.hi - window.lo;
    const auto rotate = [=](double value) {
        double result = (value - window.lo) + shift + window.lo;
        while (result >= window.hi)
            result -= span;
        while (result < window.lo)
            result += span;
        return SampleOfUnit(ClampToUnit(result));
    };
#if defined(QORV_LEVELS_VALUE_PAIRS)
    // Within the span one turn of each loop is enough; a group in which a
    // value needs more goes one value at a time.
    const auto turnOnce = [=](ValuePair value, bool& enough) {
        const ValuePair result = (value - window.lo) + shift + window.lo;
        const ValuePair down = Select(AtLeast(result, window.hi), result - span, result);
        const ValuePair up = Select(Below(down, window.lo), down + span, down);
        enough = enough && !AnyLane(AtLeast(down, window.hi)) && !AnyLane(Below(up, window.lo));
        return ClampToUnit(up);
    };
    const auto rotateGroup = [&](ValuePair low, ValuePair high) {
        bool enough = true;
        const ValuePair lowResult = turnOnce(low, enough);
        const ValuePair highResult = turnOnce(high, enough);
        if (enough) return SamplesOfPairs(lowResult, highResult);
        alignas(16) double values[kGroup];
        _mm_store_pd(values, low.lanes);
        _mm_store_pd(values + 2, high.lanes);
        return GroupOfSamples([&](int lane) { return rotate(values[lane]); });
    };
    return ChangeComponentInGroups(component, source, dst, componentId, window, rotateGroup, rotate);
#else
    return ChangeComponent(component, source, dst, componentId, window, rotate);
#endif
}

// Mirrors the samples inside the window about its centre.
bool ReverseComponent(ComponentBuffer& component, ImageHandle source, ImageHandle dst, int componentId,
                      ValueWindow window) {
    return MapComponent(component, source, dst, componentId, window,
                        [=](auto value) { return ClampToUnit(window.lo + (window.hi - value)); });
}

// Each sample goes to the lower edge of the bin that its own bin maps to.
// Those edges are worked out once, as samples, for every bin.
bool EqualizeComponent(ComponentBuffer& component, const Bins& map, ImageHandle source, ImageHandle dst,
                       int componentId, ValueWindow window) {
    if (map.empty()) return false;
    const auto binCount = static_cast<double>(map.size());
    const std::size_t last = map.size() - 1;
    std::vector<Sample> edges(map.size());
    std::transform(map.begin(), map.end(), edges.begin(),
                   [=](std::uint32_t target) { return SampleOfUnit(ClampToUnit(target / binCount)); });
    const auto equalize = [&](double value) {
        return edges[std::min(static_cast<std::size_t>(binCount * value), last)];
    };
#if defined(QORV_LEVELS_VALUE_PAIRS)
    // The bins of four values at once, where they fit the 32-bit lanes.
    if (last <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        const __m128i lastBin = _mm_set1_epi32(static_cast<int>(last));
        const auto equalizeGroup = [&](ValuePair low, ValuePair high) {
            const __m128i bins = _mm_unpacklo_epi64(_mm_cvttpd_epi32((binCount * low).lanes),
                                                    _mm_cvttpd_epi32((binCount * high).lanes));
            const __m128i beyond = _mm_cmpgt_epi32(bins, lastBin);
            alignas(16) std::int32_t index[kGroup];
            _mm_store_si128(reinterpret_cast<__m128i*>(index),
                            _mm_or_si128(_mm_and_si128(beyond, lastBin), _mm_andnot_si128(beyond, bins)));
            return GroupOfSamples([&](int lane) { return edges[static_cast<std::size_t>(index[lane])]; });
        };
        return ChangeComponentInGroups(component, source, dst, componentId, window, equalizeGroup, equalize);
    }
#endif
    return ChangeComponent(component, source, dst, componentId, window, equalize);
}

}  // namespace qorv::levels
