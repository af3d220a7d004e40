// Mapping a component through the tone curve.  Each sample finds its
// segment from a table indexed by its top bits, which names the points that
// can be the first beyond the samples of that slice, so that a curve of many
// points costs about as much as one of two; the value is then computed
// exactly as ToneCurve::Evaluate computes it.
#include "framework/core/host_guards.h"
#include "plugins/tonecurve/tone_curve.h"

#include <qorv/sample.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

namespace qorv::tonecurve {
namespace {

constexpr int kSliceBits = 12;
constexpr int kSliceShift = 32 - kSliceBits;
constexpr std::size_t kSliceCount = std::size_t{1} << kSliceBits;

// The stretch of the curve before a point, by the index of that point: the
// first point beyond the values that fall in it.  Index 0 (before the first
// point) and the point count (at or beyond the last point) are the two
// ends: their width is infinite, so that t is 0 and the interpolation gives
// their level exactly, 0 and 1, with no branch.
struct Segment {
    double x;
    double width;
    double y0;
    double y1;
};

class SegmentTable {
  public:
    explicit SegmentTable(const std::vector<CurvePoint>& points) : lookup_(points) {
        constexpr double kEndWidth = std::numeric_limits<double>::infinity();
        const std::size_t count = points.size();
        segments_.resize(count + 1);
        segments_.front() = {0.0, kEndWidth, 0.0, 0.0};
        segments_.back() = {0.0, kEndWidth, 1.0, 0.0};
        for (std::size_t next = 1; next < count; ++next) {
            const CurvePoint& before = points[next - 1];
            const CurvePoint& after = points[next];
            segments_[next] = {before.x, after.x - before.x, before.y, after.y};
        }
        for (std::size_t slice = 0; slice < kSliceCount; ++slice) {
            const double lowest = SampleToUnit(static_cast<Sample>(slice << kSliceShift));
            firstBeyond_[slice] = static_cast<std::uint32_t>(lookup_.FirstBeyond(lowest));
        }
        firstBeyond_[kSliceCount] = static_cast<std::uint32_t>(count);
    }

    // ToneCurve::Evaluate of a sample whose value is given.  The first point
    // beyond the value lies between the first points beyond the lowest
    // values of its slice and of the next one, whatever the order of the
    // points; mostly the two are one.
    double Evaluate(Sample sample, double value) const {
        const std::size_t slice = sample >> kSliceShift;
        const std::size_t next = lookup_.FirstBeyond(value, firstBeyond_[slice], firstBeyond_[slice + 1]);
        const Segment& segment = segments_[next];
        const double t = (value - segment.x) / segment.width;
        return (1 - t) * segment.y0 + t * segment.y1;
    }

  private:
    CurveLookup lookup_;
    std::vector<Segment> segments_;
    std::array<std::uint32_t, kSliceCount + 1> firstBeyond_{};
};

// Every sample is mapped, and the result kept only inside the window: a
// choice rather than a branch, which noise would make hard to predict.
void MapRow(Sample* row, int width, const SegmentTable& table, double low, double high) {
    for (int column = 0; column < width; ++column) {
        const Sample sample = row[column];
        const double value = SampleToUnit(sample);
        const Sample mapped = UnitToSample(table.Evaluate(sample, value));
        row[column] = value >= low && value < high ? mapped : sample;
    }
}

}  // namespace

bool ToneCurve::ApplyToChannel(ImageHandle source, ImageHandle destination, int componentId, double low,
                               double high, PixelRowBuffer<Sample>* work) const {
    const HostServices& host = Host();
    ImageSize size;
    if (!GetImageSize(host, source, size)) return false;
    // A cumulative Apply maps the destination in place.
    if (source != destination &&
        (host.copyColorImage == nullptr || host.copyColorImage(source, 0, destination) == 0))
        return false;
    // Lent to the host for this operation only.
    PixelRowBuffer<Sample> own;
    const WrappedBuffer<Sample> component(host, work != nullptr ? *work : own);
    if (!component.ok()) return false;
    if (host.extractComponent == nullptr ||
        host.extractComponent(componentId, destination, 0, component.handle()) == 0)
        return false;
    // A curve always has its two ends; the table relies on them.
    if (points.size() < kMinPointCount) return false;
    const auto table = std::make_unique<SegmentTable>(points);
    const auto width = static_cast<int>(component.buffer().Width());
    const auto height = static_cast<int>(component.buffer().Height());
    for (int row = 0; row < height; ++row) {
        LockedRow<Sample> samples = LockMonoRow(host, component.handle(), row);
        if (!samples) return false;
        MapRow(samples.get(), width, *table, low, high);
        samples.Unlock();
        if (host.progress != nullptr &&
            host.progress(HostCookieValue(), kProgressStep, 0, nullptr, nullptr) == 0)
            return false;
    }
    return host.storeComponent != nullptr &&
           host.storeComponent(componentId, destination, 0, component.handle()) != 0;
}

}  // namespace qorv::tonecurve
