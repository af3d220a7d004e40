#include "framework/core/image_histogram.h"

#include "framework/core/host_guards.h"

#include <qorv/sample.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace qorv {

const double kNotComputed = HUGE_VAL;

void ImageHistogram::Reset() {
    bins.clear();
    largestBin = minSample = maxSample = sampleCount = 0;
    mean = interquartileMean = mode = median = variance = standardDeviation = meanAbsoluteDeviation =
        skewness = excessKurtosis = kNotComputed;
    valid = false;
}

void ImageHistogram::Resize(int levels) {
    Reset();
    bins.assign(static_cast<std::size_t>(std::max(levels, 0)), 0);
    valid = true;
}

namespace {

// Calls visit(row pointer, width) for every row of a mono image; false when
// a row cannot be locked.
template <class Visit>
bool ForEachRow(const HostServices& host, ImageHandle image, const ImageSize& size, Visit&& visit) {
    for (int y = 0; y < size.height; ++y) {
        LockedRow<Sample> row = LockMonoRow(host, image, y);
        if (!row) return false;
        visit(row.get(), size.width);
    }
    return true;
}

struct Moments {
    double absolute = 0, second = 0, third = 0, fourth = 0;
    Sample lowest = kSampleMax;
    Sample highest = 0;
};

// Counts rows into the bins, even and odd columns apart (neighbouring pixels
// often share a bin, and two counts of one bin in a row would wait on each
// other), and adds them to the exact sum.
class RowCounter {
  public:
    RowCounter(std::uint32_t* evenCounts, std::uint32_t* oddCounts, std::size_t binCount)
        : evenCounts_(evenCounts),
          oddCounts_(oddCounts),
          binScale_(static_cast<double>(binCount)),
          lastBin_(static_cast<std::int64_t>(binCount) - 1),
          shift_(ShiftFor(binCount)) {}

    void Count(const Sample* row, int width) {
        if (shift_ != 0)
            Count(row, width, [shift = shift_](Sample sample) { return sample >> shift; });
        else
            Count(row, width, [this](Sample sample) { return BinByScale(sample); });
    }

    std::uint64_t sum = 0;

  private:
    // The bin of a sample is the integer part of its normalised value times
    // the bin count.  For 2^b bins that is exactly the sample's top b bits:
    // the normalised value exceeds sample / 2^32 by less than 2^-50 of it,
    // too little to reach the next multiple of 2^-b.  0 for other counts.
    static int ShiftFor(std::size_t binCount) {
        constexpr int kSampleBits = 32;
        for (int bits = 1; bits < kSampleBits; ++bits)
            if (binCount == std::size_t{1} << bits) return kSampleBits - bits;
        return 0;
    }

    // The product lies in [0, bin count), so a signed conversion truncates it
    // as an unsigned one would, without the test that an unsigned one costs.
    std::int64_t BinByScale(Sample sample) const {
        return std::min(static_cast<std::int64_t>(binScale_ * SampleToUnit(sample)), lastBin_);
    }

    template <class BinOf>
    void Count(const Sample* row, int width, BinOf binOf) {
        int x = 0;
        for (; x + 1 < width; x += 2) {
            const Sample even = row[x];
            const Sample odd = row[x + 1];
            ++evenCounts_[binOf(even)];
            ++oddCounts_[binOf(odd)];
            sum += std::uint64_t{even} + odd;
        }
        if (x < width) {
            ++evenCounts_[binOf(row[x])];
            sum += row[x];
        }
    }

    std::uint32_t* evenCounts_;
    std::uint32_t* oddCounts_;
    double binScale_;
    std::int64_t lastBin_;
    int shift_;
};

// Adds one row's deviations from the mean to the moments and its samples to
// the extremes.  Floating-point sums depend on their order: each runs over
// the samples in row order, one after another.  Kept out of line: the host
// calls between rows clobber every floating-point register, and inlined the
// sums would live in memory.
[[gnu::noinline]] Moments AddMoments(const Sample* row, int width, double mean, Moments moments) {
    for (int x = 0; x < width; ++x) {
        moments.lowest = std::min(moments.lowest, row[x]);
        moments.highest = std::max(moments.highest, row[x]);
        const double deviation = SampleToUnit(row[x]) - mean;
        const double squared = deviation * deviation;
        moments.absolute += std::fabs(deviation);
        moments.second += squared;
        moments.third += squared * deviation;
        moments.fourth += squared * squared;
    }
    return moments;
}

}  // namespace

bool ImageHistogram::Compute(ImageHandle image, bool fullStatistics) {
    const HostServices& host = HistogramServices();
    if (host.getImageSize == nullptr || host.lockMonoRow == nullptr || host.unlockRow == nullptr)
        return false;
    if (bins.empty()) return true;
    ImageSize size;
    if (!GetImageSize(host, image, size)) return false;
    sampleCount = static_cast<std::uint32_t>(size.width) * static_cast<std::uint32_t>(size.height);
    const double count = sampleCount;

    // The raw samples are summed exactly in 64 bits, so that a constant image
    // has its own value as the mean and no spread at all.
    std::vector<std::uint32_t> oddColumnBins(bins.size(), 0);
    RowCounter counter(bins.data(), oddColumnBins.data(), bins.size());
    const bool counted =
        ForEachRow(host, image, size, [&](const Sample* row, int width) { counter.Count(row, width); });
    for (std::size_t bin = 0; bin < bins.size(); ++bin)
        bins[bin] += oddColumnBins[bin];
    if (!counted) return false;

    if (fullStatistics && sampleCount > 0) {
        mean = static_cast<double>(counter.sum) / count * kSampleToUnit;
        Moments moments;
        const double average = mean;
        const bool scanned = ForEachRow(host, image, size, [&](const Sample* row, int width) {
            moments = AddMoments(row, width, average, moments);
        });
        minSample = moments.lowest;
        maxSample = moments.highest;
        if (!scanned) return false;
        meanAbsoluteDeviation = moments.absolute / count;
        if (sampleCount > 1) {
            variance = moments.second / (count - 1);
            standardDeviation = std::sqrt(variance);
            if (variance != 0) {
                skewness = moments.third / (standardDeviation * variance * count);
                excessKurtosis = moments.fourth / (variance * variance * count) - 3;
            }
        }
    }
    ComputeBinStatistics();
    return true;
}

void ImageHistogram::ComputeBinStatistics() {
    const std::size_t binCount = bins.size();
    const double binWidth = 1.0 / static_cast<double>(binCount);
    const std::uint32_t half = sampleCount / 2;
    std::uint64_t running = 0;
    std::size_t medianBin = 0;
    bool medianFound = false;
    std::size_t modeBin = 0;
    largestBin = 0;
    for (std::size_t bin = 0; bin < binCount; ++bin) {
        running += bins[bin];
        // A running total of 0 reaches half of one sample too; the median lies
        // in a bin that holds samples.
        if (!medianFound && running >= half && running > 0) {
            medianBin = bin;
            medianFound = true;
        }
        if (bins[bin] > largestBin) {
            largestBin = bins[bin];
            modeBin = bin;
        }
    }
    if (sampleCount != 0) {
        median = static_cast<double>(medianBin) * binWidth;
        mode = (static_cast<double>(modeBin) + 0.5) * binWidth;
    } else {
        median = mode = kNotComputed;
    }

    const std::size_t first = binCount / 4;
    const std::size_t last = (3 * binCount) / 4;
    double total = 0;
    double weighted = 0;
    for (std::size_t bin = first; bin <= last && bin < binCount; ++bin) {
        total += bins[bin];
        weighted += (static_cast<double>(bin) + 0.5) * bins[bin] * binWidth;
    }
    interquartileMean = total != 0 ? weighted / total : kNotComputed;
}

bool ImageHistogram::ComputeChannel(ImageHandle image, int componentId, bool fullStatistics) {
    const HostServices& host = HistogramServices();
    if (host.wrapBuffer == nullptr || host.releaseWrapper == nullptr || host.extractComponent == nullptr)
        return false;
    WrappedBuffer<Sample> component(host);
    if (!component.ok()) return false;
    if (host.extractComponent(componentId, image, 0, component.handle()) == 0) return false;
    return Compute(component.handle(), fullStatistics);
}

}  // namespace qorv
