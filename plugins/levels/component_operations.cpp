// The histogram operations on the samples of one component: the component
// is extracted into a buffer of the plug-in, changed row by row inside the
// domain window and stored back.
#include "framework/core/host_guards.h"
#include "plugins/levels/histogram_operations.h"

#include <qorv/sample.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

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

// Changes each sample s of the window to the sample of transform(v), v its
// normalised value, and leaves the others as they are.  Every transform
// gives a value in [0, 1], so the sample is the plain truncation of its
// product with the scale; without branches the loop does not stall on
// samples that alternate between inside and outside.
template <class Transform>
void TransformRow(Sample* row, int width, std::uint64_t first, std::uint64_t end, Transform&& transform) {
    const std::uint64_t span = end - first;
    for (int x = 0; x < width; ++x) {
        const Sample sample = row[x];
        const double result = std::min(std::max(transform(SampleToUnit(sample)), 0.0), 1.0);
        const auto changed = static_cast<Sample>(result * kSampleScale);
        row[x] = sample - first < span ? changed : sample;  // below first wraps to outside
    }
}

// Copies source into dst, then runs the transform on one component of dst.
template <class Transform>
bool TransformComponent(ComponentBuffer& component, ImageHandle source, ImageHandle dst, int componentId,
                        ValueWindow window, Transform&& transform) {
    const HostServices& host = Host();
    ImageSize size;
    if (!GetImageSize(host, source, size)) return false;
    if (host.copyColorImage == nullptr || host.copyColorImage(source, 0, dst) == 0) return false;
    if (!component.ok()) return false;
    if (host.extractComponent == nullptr ||
        host.extractComponent(componentId, dst, 0, component.handle()) == 0)
        return false;
    const std::uint64_t first = FirstSampleFrom(window.lo);
    const std::uint64_t end = std::max(first, FirstSampleFrom(window.hi));
    for (int row = 0; row < size.height; ++row) {
        LockedRow<Sample> samples = LockMonoRow(host, component.handle(), row);
        if (!samples) return false;
        TransformRow(samples.get(), size.width, first, end, transform);
        if (!StepProgress(host)) return false;
    }
    return host.storeComponent != nullptr &&
           host.storeComponent(componentId, dst, 0, component.handle()) != 0;
}

// Shift and Scale: the result is cut into the window.
template <class Operation>
bool RemapComponent(ComponentBuffer& component, ImageHandle source, ImageHandle dst, int componentId,
                    ValueWindow window, Operation&& operation) {
    const double top = window.hi - kTopMargin;
    return TransformComponent(component, source, dst, componentId, window, [=](double value) {
        return std::clamp(operation(value - window.lo) + window.lo, window.lo, top);
    });
}

}  // namespace

bool ShiftComponent(ComponentBuffer& component, ImageHandle source, ImageHandle dst, int componentId,
                    double shift, ValueWindow window) {
    return RemapComponent(component, source, dst, componentId, window,
                          [=](double offset) { return offset + shift; });
}

bool ScaleComponent(ComponentBuffer& component, ImageHandle source, ImageHandle dst, int componentId,
                    double factor, ValueWindow window) {
    return RemapComponent(component, source, dst, componentId, window,
                          [=](double offset) { return offset * factor; });
}

// Values pushed past one edge re-enter the window from the other.
bool RotateComponent(ComponentBuffer& component, ImageHandle source, ImageHandle dst, int componentId,
                     double shift, ValueWindow window) {
    const double span = window.hi - window.lo;
    return TransformComponent(component, source, dst, componentId, window, [=](double value) {
        double result = (value - window.lo) + shift + window.lo;
        while (result >= window.hi)
            result -= span;
        while (result < window.lo)
            result += span;
        return result;
    });
}

// Mirrors the samples inside the window about its centre.
bool ReverseComponent(ComponentBuffer& component, ImageHandle source, ImageHandle dst, int componentId,
                      ValueWindow window) {
    return TransformComponent(component, source, dst, componentId, window,
                              [=](double value) { return window.lo + (window.hi - value); });
}

// Each sample goes to the lower edge of the bin that its own bin maps to.
bool EqualizeComponent(ComponentBuffer& component, const Bins& map, ImageHandle source, ImageHandle dst,
                       int componentId, ValueWindow window) {
    if (map.empty()) return false;
    const auto binCount = static_cast<double>(map.size());
    const std::size_t last = map.size() - 1;
    return TransformComponent(component, source, dst, componentId, window, [&](double value) {
        const auto bin = std::min(static_cast<std::size_t>(binCount * value), last);
        return map[bin] / binCount;
    });
}

}  // namespace qorv::levels
