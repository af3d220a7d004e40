// Mapping a component through the tone curve.  Each sample finds its
// segment from a table indexed by its top bits, which names the first point
// that can lie beyond any sample of that slice, so that a curve of many
// points costs about as much as one of two; the value is then computed
// exactly as ToneCurve::Evaluate computes it.
#include "framework/core/host_guards.h"
#include "plugins/tonecurve/tone_curve.h"

#include <qorv/sample.h>

#include <algorithm>
#include <array>
#include <memory>

namespace qorv::tonecurve {
namespace {

constexpr int kSliceBits = 12;
constexpr int kSliceShift = 32 - kSliceBits;
constexpr std::size_t kSliceCount = std::size_t{1} << kSliceBits;

class SegmentTable {
  public:
    explicit SegmentTable(const std::vector<CurvePoint>& points) : points_(points) {
        for (std::size_t slice = 0; slice < kSliceCount; ++slice) {
            const double lowest = SampleToUnit(static_cast<Sample>(slice << kSliceShift));
            firstBeyond_[slice] = static_cast<std::uint32_t>(
                std::upper_bound(points.begin(), points.end(), lowest,
                                 [](double v, const CurvePoint& point) { return v < point.x; }) -
                points.begin());
        }
    }

    // ToneCurve::Evaluate of the sample's value.  Every sample takes the
    // same steps, the ends chosen at the last, so that the divisions of
    // neighbouring samples overlap.
    double Evaluate(Sample sample) const {
        const double value = SampleToUnit(sample);
        const std::size_t count = points_.size();
        std::size_t next = firstBeyond_[sample >> kSliceShift];
        while (next < count && !(value < points_[next].x))
            ++next;
        const std::size_t segment = std::clamp<std::size_t>(next, 1, count - 1);
        const CurvePoint& before = points_[segment - 1];
        const CurvePoint& after = points_[segment];
        const double t = (value - before.x) / (after.x - before.x);
        const double inside = (1 - t) * before.y + t * after.y;
        return next == count ? 1.0 : (next == 0 ? 0.0 : inside);
    }

  private:
    const std::vector<CurvePoint>& points_;
    std::array<std::uint32_t, kSliceCount> firstBeyond_{};
};

// The curve's values of a whole row first, then the samples inside the
// window replaced: the first loop has no branch on the window.
void MapRow(Sample* row, int width, const SegmentTable& table, double low, double high,
            std::vector<double>& values) {
    values.resize(static_cast<std::size_t>(width));
    for (int column = 0; column < width; ++column)
        values[column] = table.Evaluate(row[column]);
    for (int column = 0; column < width; ++column) {
        const double value = SampleToUnit(row[column]);
        if (value >= low && value < high) row[column] = UnitToSample(values[column]);
    }
}

}  // namespace

bool ToneCurve::ApplyToChannel(ImageHandle source, ImageHandle destination, int componentId, double low,
                               double high, WrappedBuffer<Sample>* work) const {
    const HostServices& host = Host();
    ImageSize size;
    if (!GetImageSize(host, source, size)) return false;
    // A cumulative Apply maps the destination in place.
    if (source != destination &&
        (host.copyColorImage == nullptr || host.copyColorImage(source, 0, destination) == 0))
        return false;
    std::unique_ptr<WrappedBuffer<Sample>> own;
    if (work == nullptr) {
        own = std::make_unique<WrappedBuffer<Sample>>(host);
        work = own.get();
    }
    WrappedBuffer<Sample>& component = *work;
    if (!component.ok()) return false;
    if (host.extractComponent == nullptr ||
        host.extractComponent(componentId, destination, 0, component.handle()) == 0)
        return false;
    // A curve always has its two ends; the table relies on them.
    if (points.size() < kMinPointCount) return false;
    const auto table = std::make_unique<SegmentTable>(points);
    std::vector<double> values;
    const auto width = static_cast<int>(component.buffer().Width());
    const auto height = static_cast<int>(component.buffer().Height());
    for (int row = 0; row < height; ++row) {
        LockedRow<Sample> samples = LockMonoRow(host, component.handle(), row);
        if (!samples) return false;
        MapRow(samples.get(), width, *table, low, high, values);
        samples.Unlock();
        if (host.progress != nullptr &&
            host.progress(HostCookieValue(), kProgressStep, 0, nullptr, nullptr) == 0)
            return false;
    }
    return host.storeComponent != nullptr &&
           host.storeComponent(componentId, destination, 0, component.handle()) != 0;
}

}  // namespace qorv::tonecurve
