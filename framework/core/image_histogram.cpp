#include "framework/core/image_histogram.h"

#include "framework/core/host_guards.h"

#include <qorv/sample.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The bin of a sample is the integer part of its normalised value times the
// bin count.  For 2^b bins that is exactly the sample's top b bits: the
// normalised value exceeds sample / 2^32 by less than 2^-50 of it, too little
// to reach the next multiple of 2^-b.  0 for other counts.
int ShiftFor(std::size_t binCount) {
    constexpr int kSampleBits = 32;
    for (int bits = 1; bits < kSampleBits; ++bits)
        if (binCount == std::size_t{1} << bits) return kSampleBits - bits;
    return 0;
}

// Runs pass(binOf) with the function that gives a sample's bin: its top bits
// where the bin count allows, else the scaled normalised value.
template <class Pass>
void WithBinOf(std::size_t binCount, Pass&& pass) {
    if (const int shift = ShiftFor(binCount); shift != 0) {
        pass([shift](Sample sample) { return static_cast<std::size_t>(sample >> shift); });
        return;
    }
    // The product lies in [0, bin count), so a signed conversion truncates it
    // as an unsigned one would, without the test that an unsigned one costs.
    const auto binScale = static_cast<double>(binCount);
    const auto lastBin = static_cast<std::int64_t>(binCount) - 1;
    pass([binScale, lastBin](Sample sample) {
        return static_cast<std::size_t>(
            std::min(static_cast<std::int64_t>(binScale * SampleToUnit(sample)), lastBin));
    });
}

// The bins, counted in two tables, one for the even and one for the odd
// columns: neighbouring pixels often share a bin, and two counts of one bin
// in a row would wait on each other.
struct ColumnCounts {
    std::uint32_t* even;
    std::uint32_t* odd;
};

template <class BinOf>
void CountRow(const Sample* row, int width, ColumnCounts counts, BinOf binOf) {
    int x = 0;
    for (; x + 1 < width; x += 2) {
        ++counts.even[binOf(row[x])];
        ++counts.odd[binOf(row[x + 1])];
    }
    if (x < width) ++counts.even[binOf(row[x])];
}

// The raw samples are summed exactly in 64 bits, so that a constant image
// has its own value as the mean and no spread at all.
std::uint64_t SumRow(const Sample* row, int width) {
    std::uint64_t sum = 0;
    for (int x = 0; x < width; ++x)
        sum += row[x];
    return sum;
}

struct Moments {
    double absolute = 0, second = 0, third = 0, fourth = 0;
    Sample lowest = kSampleMax;
    Sample highest = 0;
};

// Adds one sample's deviation from the mean to the moments and the sample to
// the extremes.  Floating-point sums depend on their order: each runs over
// the samples in row order, one after another.
inline void AddSample(Sample sample, double mean, Moments& moments) {
    moments.lowest = std::min(moments.lowest, sample);
    moments.highest = std::max(moments.highest, sample);
    const double deviation = SampleToUnit(sample) - mean;
    const double squared = deviation * deviation;
    moments.absolute += std::fabs(deviation);
    moments.second += squared;
    moments.third += squared * deviation;
    moments.fourth += squared * squared;
}

#if defined(__SSE2__)

// Doubles whose high word is that of 2^52 hold 2^52 plus their low word
// exactly, so that samples become doubles two at a time.
constexpr int kExponentOf2To52 = 0x43300000;
constexpr double k2To52 = 4503599627370496.0;
constexpr int kGroup = 4;  // samples in one register

// The moments of a row's samples from the first, in groups of four, and the
// extremes and bins beside them; gives the number of samples taken.  One
// scalar sample costs a dozen floating-point operations and those, not the
// chains of sums, set the pace; here the deviations and their powers are
// worked out two samples to an operation, and the sums are kept in pairs,
// absolute with second and third with fourth, so that one addition serves
// two sums.  Every lane gets the operations of AddSample, and each sum
// still takes the samples one after another in row order: the results are
// the scalar ones to the bit.
template <class BinOf>
int AddMomentsInGroups(const Sample* row, int width, double mean, Moments& moments, ColumnCounts counts,
                       BinOf binOf) {
    const __m128i exponent = _mm_set1_epi32(kExponentOf2To52);
    const __m128d offset = _mm_set1_pd(k2To52);
    const __m128d unit = _mm_set1_pd(kSampleToUnit);
    const __m128d average = _mm_set1_pd(mean);
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));  // all but the sign
    __m128d absoluteSecond = _mm_setr_pd(moments.absolute, moments.second);
    __m128d thirdFourth = _mm_setr_pd(moments.third, moments.fourth);
    // Two normalised values: their terms added, the lower lane's first.
    auto addPair = [&](__m128d values) {
        const __m128d deviation = _mm_sub_pd(values, average);
        const __m128d squared = _mm_mul_pd(deviation, deviation);
        const __m128d absolute = _mm_and_pd(deviation, magnitude);
        const __m128d third = _mm_mul_pd(squared, deviation);
        const __m128d fourth = _mm_mul_pd(squared, squared);
        absoluteSecond = _mm_add_pd(absoluteSecond, _mm_unpacklo_pd(absolute, squared));
        thirdFourth = _mm_add_pd(thirdFourth, _mm_unpacklo_pd(third, fourth));
        absoluteSecond = _mm_add_pd(absoluteSecond, _mm_unpackhi_pd(absolute, squared));
        thirdFourth = _mm_add_pd(thirdFourth, _mm_unpackhi_pd(third, fourth));
    };
    int x = 0;
    for (; x + kGroup <= width; x += kGroup) {
        const __m128i samples = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        for (int lane = 0; lane < kGroup; lane += 2) {
            moments.lowest = std::min({moments.lowest, row[x + lane], row[x + lane + 1]});
            moments.highest = std::max({moments.highest, row[x + lane], row[x + lane + 1]});
            ++counts.even[binOf(row[x + lane])];
            ++counts.odd[binOf(row[x + lane + 1])];
        }
        const __m128d low = _mm_castsi128_pd(_mm_unpacklo_epi32(samples, exponent));
        const __m128d high = _mm_castsi128_pd(_mm_unpackhi_epi32(samples, exponent));
        addPair(_mm_mul_pd(_mm_sub_pd(low, offset), unit));
        addPair(_mm_mul_pd(_mm_sub_pd(high, offset), unit));
    }
    double sums[2];
    _mm_storeu_pd(sums, absoluteSecond);
    moments.absolute = sums[0];
    moments.second = sums[1];
    _mm_storeu_pd(sums, thirdFourth);
    moments.third = sums[0];
    moments.fourth = sums[1];
    return x;
}

#endif

// The second pass over a row: the moments and the extremes, and the bins.
// The ordered sums make a chain of additions that each wait on the last;
// the counting fills the time they leave idle, where a pass of its own would
// read the row once more.  Kept out of line: the host calls between rows
// clobber every floating-point register, and inlined the sums would live in
// memory.
template <class BinOf>
[[gnu::noinline]] Moments CountAndAddMoments(const Sample* row, int width, double mean, Moments moments,
                                             ColumnCounts counts, BinOf binOf) {
    int x = 0;
#if defined(__SSE2__)
    x = AddMomentsInGroups(row, width, mean, moments, counts, binOf);
#endif
    for (; x + 1 < width; x += 2) {
        AddSample(row[x], mean, moments);
        ++counts.even[binOf(row[x])];
        AddSample(row[x + 1], mean, moments);
        ++counts.odd[binOf(row[x + 1])];
    }
    if (x < width) {
        AddSample(row[x], mean, moments);
        ++counts.even[binOf(row[x])];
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

    std::vector<std::uint32_t> oddColumnBins(bins.size(), 0);
    const ColumnCounts counts{bins.data(), oddColumnBins.data()};
    const bool moments = fullStatistics && sampleCount > 0;
    Moments sums;
    bool complete = false;
    WithBinOf(bins.size(), [&](auto binOf) {
        if (!moments) {
            complete = ForEachRow(host, image, size,
                                  [&](const Sample* row, int width) { CountRow(row, width, counts, binOf); });
            return;
        }
        // The first pass finds the mean; the second counts the bins beside
        // the moments, which need the mean.
        std::uint64_t sum = 0;
        if (!ForEachRow(host, image, size, [&](const Sample* row, int width) { sum += SumRow(row, width); }))
            return;
        mean = static_cast<double>(sum) / count * kSampleToUnit;
        const double average = mean;
        complete = ForEachRow(host, image, size, [&](const Sample* row, int width) {
            sums = CountAndAddMoments(row, width, average, sums, counts, binOf);
        });
        minSample = sums.lowest;
        maxSample = sums.highest;
    });
    for (std::size_t bin = 0; bin < bins.size(); ++bin)
        bins[bin] += oddColumnBins[bin];
    if (!complete) return false;

    if (moments) {
        meanAbsoluteDeviation = sums.absolute / count;
        if (sampleCount > 1) {
            variance = sums.second / (count - 1);
            standardDeviation = std::sqrt(variance);
            if (variance != 0) {
                skewness = sums.third / (standardDeviation * variance * count);
                excessKurtosis = sums.fourth / (variance * variance * count) - 3;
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
