#include "framework/core/image_histogram.h"

#include "framework/core/host_guards.h"

#include <qorv/sample.h>

#include <cmath>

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
};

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

    const std::size_t lastBin = bins.size() - 1;
    const double binScale = static_cast<double>(bins.size());
    // The raw samples are summed exactly in 64 bits, so that a constant image
    // has its own value as the mean and no spread at all.
    std::uint64_t sum = 0;
    const bool counted = ForEachRow(host, image, size, [&](const Sample* row, int width) {
        for (int x = 0; x < width; ++x) {
            const double value = SampleToUnit(row[x]);
            std::size_t bin = static_cast<std::size_t>(binScale * value);
            if (bin >= lastBin) bin = lastBin;
            ++bins[bin];
            sum += row[x];
        }
    });
    if (!counted) return false;

    if (fullStatistics && sampleCount > 0) {
        mean = static_cast<double>(sum) / count * kSampleToUnit;
        minSample = kSampleMax;
        maxSample = 0;
        Moments moments;
        const bool scanned = ForEachRow(host, image, size, [&](const Sample* row, int width) {
            for (int x = 0; x < width; ++x) {
                minSample = std::min(minSample, row[x]);
                maxSample = std::max(maxSample, row[x]);
                const double deviation = SampleToUnit(row[x]) - mean;
                const double squared = deviation * deviation;
                moments.absolute += std::fabs(deviation);
                moments.second += squared;
                moments.third += squared * deviation;
                moments.fourth += squared * squared;
            }
        });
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
