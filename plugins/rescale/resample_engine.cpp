#include "resample_engine.h"

#include "contributor_list.h"
#include "framework/core/host_guards.h"

#include <qorv/sample.h>

#include <algorithm>
#include <vector>

namespace qorv::rescale {
namespace {

// One tap of a flattened contributor list.  A source equal to the axis
// extent stands for the constant.
struct Tap {
    int source;
    double weight;
};

// The lists of every output position of one axis: the taps of position i are
// taps[begin[i]] up to taps[begin[i + 1]].
struct AxisTable {
    std::vector<Tap> taps;
    std::vector<std::size_t> begin;
};

class Steps {
  public:
    explicit Steps(const PlaneAccess& access) : access_(access) {}
    // False when the user cancelled.
    bool Step() const {
        return access_.progress == nullptr ||
               access_.progress(access_.cookie, kProgressStep, 1, nullptr, nullptr) != 0;
    }

  private:
    const PlaneAccess& access_;
};

bool BuildAxis(AxisTable& table, int outputs, double scale, int extent, const ResampleSettings& settings,
               const Steps& steps) {
    const ResampleFilter& up = FilterAt(settings.upFilter);
    const ResampleFilter& down = FilterAt(settings.downFilter);
    table.taps.clear();
    table.begin.assign(1, 0);
    table.begin.reserve(static_cast<std::size_t>(outputs) + 1);
    for (int position = 0; position < outputs; ++position) {
        for (const Contributor& contributor :
             BuildContributorList(position, scale, extent, up, down, settings.boundaryMode))
            table.taps.push_back(
                {contributor.useConstant ? extent : contributor.sourceIndex, contributor.weight});
        table.begin.push_back(table.taps.size());
        if (!steps.Step()) return false;
    }
    return true;
}

// Filters one source row, read as exact doubles with the constant appended
// as pixel `width`, into one intermediate row.
template <int Channels>
void FilterRow(const double* source, const AxisTable& axis, Sample* out, int outputs) {
    for (int position = 0; position < outputs; ++position) {
        double sum[Channels] = {};
        const Tap* tap = axis.taps.data() + axis.begin[static_cast<std::size_t>(position)];
        const Tap* end = axis.taps.data() + axis.begin[static_cast<std::size_t>(position) + 1];
        for (; tap != end; ++tap) {
            const double* pixel = source + static_cast<std::size_t>(tap->source) * Channels;
            for (int channel = 0; channel < Channels; ++channel)
                sum[channel] += tap->weight * pixel[channel] * kSampleToUnit;
        }
        for (int channel = 0; channel < Channels; ++channel)
            out[static_cast<std::size_t>(position) * Channels + channel] = UnitToSample(sum[channel]);
    }
}

// Adds one weighted intermediate row to the sums of one output row.  Running
// along rows adds the taps of each output sample in list order, exactly as
// filtering each column would.
void AccumulateRow(double* sums, const double* row, double weight, std::size_t count) {
    for (std::size_t element = 0; element < count; ++element)
        sums[element] += weight * row[element] * kSampleToUnit;
}

// Intermediate rows read as exact doubles, each converted once while the
// window of output rows that reads it slides past: a row is kept in slot
// row % slots until another row needs the slot.
class UnitRows {
  public:
    static constexpr std::size_t kMaxSlots = 32;

    UnitRows(std::size_t rowSamples, std::size_t slots)
        : rowSamples_(rowSamples), rows_(slots * rowSamples), tags_(slots, kNone) {}

    const double* Get(int row, const Sample* samples) {
        const std::size_t slot = static_cast<std::size_t>(row) % tags_.size();
        double* unit = rows_.data() + slot * rowSamples_;
        if (tags_[slot] != row) {
            std::copy_n(samples, rowSamples_, unit);
            tags_[slot] = row;
        }
        return unit;
    }

  private:
    static constexpr int kNone = -2;
    std::size_t rowSamples_;
    std::vector<double> rows_;
    std::vector<int> tags_;
};

// The most taps of any list of the axis, at least 1.
std::size_t WidestList(const AxisTable& axis) {
    std::size_t widest = 1;
    for (std::size_t position = 0; position + 1 < axis.begin.size(); ++position)
        widest = std::max(widest, axis.begin[position + 1] - axis.begin[position]);
    return widest;
}

template <int Channels>
using PixelOf = std::conditional_t<Channels == 3, RgbSample, Sample>;

template <int Channels>
Sample* SamplesOf(PixelOf<Channels>* row) {
    return reinterpret_cast<Sample*>(row);
}

template <int Channels>
bool ResamplePlane(ImageHandle source, ImageHandle destination, const ResampleSettings& settings,
                   const Sample* constant, const PlaneAccess& access) {
    int srcWidth = 0, srcHeight = 0, dstWidth = 0, dstHeight = 0;
    if (access.getImageSize == nullptr || access.getImageSize(source, &srcWidth, &srcHeight) == 0 ||
        access.getImageSize(destination, &dstWidth, &dstHeight) == 0)
        return false;
    // An empty source has no scale; an empty destination nothing to write.
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) return false;

    HostServices rows;
    rows.unlockRow = access.unlockRow;
    const Steps steps(access);
    const double scaleX =
        static_cast<double>(static_cast<unsigned>(dstWidth)) / static_cast<unsigned>(srcWidth);
    const double scaleY =
        static_cast<double>(static_cast<unsigned>(dstHeight)) / static_cast<unsigned>(srcHeight);
    const std::size_t dstRowSamples = static_cast<std::size_t>(dstWidth) * Channels;

    AxisTable axis;
    if (!BuildAxis(axis, dstWidth, scaleX, srcWidth, settings, steps)) return false;

    PixelRowBuffer<PixelOf<Channels>> intermediate;
    if (!intermediate.Resize(static_cast<std::uint32_t>(dstWidth), static_cast<std::uint32_t>(srcHeight)))
        return false;

    // Horizontal pass.
    std::vector<double> sourceRow((static_cast<std::size_t>(srcWidth) + 1) * Channels);
    std::copy_n(constant, Channels, sourceRow.end() - Channels);
    for (int row = 0; row < srcHeight; ++row) {
        {
            LockedRow<Sample> locked(rows, access.lockRow, source, row);
            if (!locked) return false;
            std::copy_n(locked.get(), static_cast<std::size_t>(srcWidth) * Channels, sourceRow.begin());
        }
        FilterRow<Channels>(sourceRow.data(), axis, SamplesOf<Channels>(intermediate.Row(row)), dstWidth);
        if (!steps.Step()) return false;
    }

    // Vertical pass, along the rows of the intermediate image.
    if (!BuildAxis(axis, dstHeight, scaleY, srcHeight, settings, steps)) return false;
    std::vector<Sample> constantRow(dstRowSamples);
    for (std::size_t element = 0; element < dstRowSamples; ++element)
        constantRow[element] = constant[element % Channels];
    // The constant takes the row number srcHeight, which no source row has.
    UnitRows units(dstRowSamples, std::min(WidestList(axis) + 1, UnitRows::kMaxSlots));
    std::vector<double> sums(dstRowSamples);
    for (int row = 0; row < dstHeight; ++row) {
        std::fill(sums.begin(), sums.end(), 0.0);
        const std::size_t first = axis.begin[static_cast<std::size_t>(row)];
        const std::size_t last = axis.begin[static_cast<std::size_t>(row) + 1];
        for (std::size_t index = first; index < last; ++index) {
            const Tap& tap = axis.taps[index];
            const Sample* input =
                tap.source == srcHeight
                    ? constantRow.data()
                    : SamplesOf<Channels>(intermediate.Row(static_cast<std::uint32_t>(tap.source)));
            AccumulateRow(sums.data(), units.Get(tap.source, input), tap.weight, dstRowSamples);
        }
        LockedRow<Sample> locked(rows, access.lockRow, destination, row);
        if (!locked) return false;
        std::transform(sums.begin(), sums.end(), locked.get(), [](double sum) { return UnitToSample(sum); });
        locked.Unlock();
        if (!steps.Step()) return false;
    }
    return true;
}

PlaneAccess HostAccess(HostLockColorRowFn lockRow) {
    const HostServices& host = Host();
    return {host.getImageSize, lockRow, host.unlockRow, host.progress, HostCookieValue()};
}

bool ResizeDestination(ImageHandle destination, unsigned newWidth, unsigned newHeight) {
    const HostServices& host = Host();
    if (host.resizeImage == nullptr || newWidth == 0 || newHeight == 0) return false;
    if (static_cast<unsigned long long>(newWidth) * newHeight >
        static_cast<unsigned long long>(kMaxImagePixels))
        return false;
    return host.resizeImage(destination, static_cast<int>(newWidth), static_cast<int>(newHeight)) != 0;
}

}  // namespace

bool ResampleColorPlane(ImageHandle source, ImageHandle destination, const ResampleSettings& settings,
                        const RgbSample& constant, const PlaneAccess& access) {
    const Sample channels[] = {constant.red, constant.green, constant.blue};
    return ResamplePlane<3>(source, destination, settings, channels, access);
}

bool ResampleSinglePlane(ImageHandle source, ImageHandle destination, const ResampleSettings& settings,
                         Sample constant, const PlaneAccess& access) {
    return ResamplePlane<1>(source, destination, settings, &constant, access);
}

bool ResampleColorImage(ImageHandle source, ImageHandle destination, unsigned newWidth, unsigned newHeight,
                        const ResampleSettings& settings, const Sample* constant) {
    if (!ResizeDestination(destination, newWidth, newHeight)) return false;
    const RgbSample colour =
        constant == nullptr ? RgbSample{0, 0, 0} : RgbSample{constant[0], constant[1], constant[2]};
    return ResampleColorPlane(source, destination, settings, colour, HostAccess(Host().lockColorRow));
}

bool ResampleSingleImage(ImageHandle source, ImageHandle destination, unsigned newWidth, unsigned newHeight,
                         const ResampleSettings& settings, Sample constant) {
    if (!ResizeDestination(destination, newWidth, newHeight)) return false;
    return ResampleSinglePlane(source, destination, settings, constant, HostAccess(Host().lockMonoRow));
}

long long ResampleStepCount(unsigned newWidth, unsigned sourceHeight, unsigned newHeight) {
    return static_cast<long long>(newWidth) + sourceHeight + 2LL * newHeight;
}

}  // namespace qorv::rescale
