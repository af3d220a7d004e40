#include "framework/core/image_histogram.h"

#include "framework/core/host_services.h"
#include "host/core/host.h"

#include <qorv/sample.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace qorv {
namespace {

class ImageHistogramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int index = 0; index < kServiceCount; ++index)
            Host().Store(index, host::Host::GetProc()(index));
        BindHistogramServices(true);
    }
    void TearDown() override { EXPECT_EQ(image.LockedRows(), 0); }

    // A mono image of the given samples in one row.
    void Fill(const std::vector<Sample>& samples) {
        ASSERT_TRUE(image.Resize(static_cast<int>(samples.size()), samples.empty() ? 0 : 1));
        std::copy(samples.begin(), samples.end(), image.Row<Sample>(0));
    }
    ImageHistogram Compute(const std::vector<Sample>& samples, int levels = 256) {
        Fill(samples);
        ImageHistogram histogram;
        histogram.Resize(levels);
        EXPECT_TRUE(histogram.Compute(image.handle(), true));
        return histogram;
    }

    host::Host host;
    host::Plane image{host::PlaneKind::Mono};
};

TEST_F(ImageHistogramTest, EmptyImageLeavesEveryStatisticUncomputed) {
    const ImageHistogram histogram = Compute({});
    EXPECT_EQ(histogram.sampleCount, 0u);
    for (double statistic : {histogram.median, histogram.mode, histogram.interquartileMean, histogram.mean,
                             histogram.variance, histogram.skewness})
        EXPECT_EQ(statistic, HUGE_VAL);
}

TEST_F(ImageHistogramTest, OnePixelImage) {
    const ImageHistogram histogram = Compute({0x80000000u});
    EXPECT_EQ(histogram.median, 128.0 / 256) << "the median is the pixel's own bin";
    EXPECT_EQ(histogram.mode, 128.5 / 256);
    EXPECT_EQ(histogram.meanAbsoluteDeviation, 0.0);
    EXPECT_EQ(histogram.variance, HUGE_VAL);
    EXPECT_EQ(histogram.excessKurtosis, HUGE_VAL);
    EXPECT_EQ(histogram.minSample, 0x80000000u);
    EXPECT_EQ(histogram.maxSample, 0x80000000u);
}

TEST_F(ImageHistogramTest, ConstantImageHasNoSpread) {
    const ImageHistogram histogram = Compute(std::vector<Sample>(10, 12345));
    EXPECT_EQ(histogram.variance, 0.0);
    EXPECT_EQ(histogram.standardDeviation, 0.0);
    EXPECT_EQ(histogram.skewness, HUGE_VAL);
    EXPECT_EQ(histogram.excessKurtosis, HUGE_VAL);
    EXPECT_EQ(histogram.largestBin, 10u);
}

TEST_F(ImageHistogramTest, BinEdges) {
    const ImageHistogram histogram = Compute({0, 16777215, 16777216, 0xFFFFFFFFu});
    EXPECT_EQ(histogram.bins[0], 2u);
    EXPECT_EQ(histogram.bins[1], 1u);
    EXPECT_EQ(histogram.bins[255], 1u);
    EXPECT_EQ(histogram.median, 0.0) << "half of the samples lie in bin 0";
    EXPECT_EQ(histogram.mode, 0.5 / 256);
}

TEST_F(ImageHistogramTest, TiedModeTakesTheLowerBin) {
    const ImageHistogram histogram = Compute({0x40000000u, 0x40000000u, 0x20000000u, 0x20000000u});
    EXPECT_EQ(histogram.mode, 32.5 / 256);
}

TEST_F(ImageHistogramTest, MomentsAgreeWithADirectComputation) {
    const std::vector<Sample> samples = {0, 0x10000000u, 0x30000000u, 0x90000000u, 0xF0000000u, 0xFFFFFFFFu};
    const ImageHistogram histogram = Compute(samples);
    double mean = 0;
    for (Sample s : samples)
        mean += s * 2.328306436538697e-10;
    mean /= samples.size();
    double second = 0, third = 0, fourth = 0;
    for (Sample s : samples) {
        const double d = s * 2.328306436538697e-10 - mean;
        second += d * d;
        third += d * d * d;
        fourth += d * d * d * d;
    }
    const double variance = second / (samples.size() - 1);
    EXPECT_DOUBLE_EQ(histogram.mean, mean);
    EXPECT_DOUBLE_EQ(histogram.variance, variance);
    EXPECT_DOUBLE_EQ(histogram.skewness, third / (std::sqrt(variance) * variance * samples.size()));
    EXPECT_DOUBLE_EQ(histogram.excessKurtosis, fourth / (variance * variance * samples.size()) - 3);
}

// The statistics of noise images of many widths, each figure to the last
// bit against the sums written out here one sample after another in row
// order, as the histogram defines them.
TEST_F(ImageHistogramTest, EveryStatisticIsThatOfTheSamplesInRowOrder) {
    struct Shape {
        int width, height, levels;
    };
    const Shape shapes[] = {{1, 5, 256}, {2, 3, 256},   {3, 7, 256},  {5, 4, 100},   {7, 9, 256},
                            {8, 2, 64},  {13, 11, 256}, {64, 3, 256}, {101, 6, 1000}};
    std::mt19937 generator(41);
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(std::to_string(shape.width) + " x " + std::to_string(shape.height));
        // Samples of different spread and sign of skew from image to image.
        const int shift = static_cast<int>(generator() % 8);
        const bool flip = generator() % 2 == 0;
        std::vector<Sample> samples(static_cast<std::size_t>(shape.width) * shape.height);
        for (Sample& sample : samples) {
            const Sample noise = generator() >> shift;
            sample = flip ? kSampleMax - noise : noise;
        }
        ASSERT_TRUE(image.Resize(shape.width, shape.height));
        for (int y = 0; y < shape.height; ++y)
            std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(y) * shape.width, shape.width,
                        image.Row<Sample>(y));
        ImageHistogram histogram;
        histogram.Resize(shape.levels);
        ASSERT_TRUE(histogram.Compute(image.handle(), true));

        const double count = static_cast<double>(samples.size());
        std::uint64_t sum = 0;
        std::vector<std::uint32_t> bins(static_cast<std::size_t>(shape.levels));
        for (Sample sample : samples) {
            sum += sample;
            ++bins[static_cast<std::size_t>((std::uint64_t{sample} * static_cast<unsigned>(shape.levels)) >>
                                            32)];
        }
        const double mean = static_cast<double>(sum) / count * kSampleToUnit;
        double absolute = 0, second = 0, third = 0, fourth = 0;
        for (Sample sample : samples) {
            const double deviation = sample * kSampleToUnit - mean;
            const double squared = deviation * deviation;
            absolute += std::fabs(deviation);
            second += squared;
            third += squared * deviation;
            fourth += squared * squared;
        }
        const double variance = second / (count - 1);
        const double deviation = std::sqrt(variance);
        EXPECT_EQ(histogram.bins, bins);
        EXPECT_EQ(histogram.minSample, *std::min_element(samples.begin(), samples.end()));
        EXPECT_EQ(histogram.maxSample, *std::max_element(samples.begin(), samples.end()));
        EXPECT_EQ(histogram.mean, mean);
        EXPECT_EQ(histogram.meanAbsoluteDeviation, absolute / count);
        EXPECT_EQ(histogram.variance, variance);
        EXPECT_EQ(histogram.standardDeviation, deviation);
        EXPECT_EQ(histogram.skewness, third / (deviation * variance * count));
        EXPECT_EQ(histogram.excessKurtosis, fourth / (variance * variance * count) - 3);
    }
}

TEST_F(ImageHistogramTest, OneLevelPutsEverythingInOneBin) {
    const ImageHistogram histogram = Compute({0, 0xFFFFFFFFu, 7}, 1);
    EXPECT_EQ(histogram.bins[0], 3u);
    EXPECT_EQ(histogram.interquartileMean, 0.5);
}

TEST_F(ImageHistogramTest, ARowThatCannotBeLockedFailsTheComputation) {
    ASSERT_TRUE(image.Resize(4, 3));
    ImageHistogram histogram;
    histogram.Resize(256);
    host.faults().FailNthCallOf(kHostLockMonoRow, 2);
    EXPECT_FALSE(histogram.Compute(image.handle(), false));
}

TEST_F(ImageHistogramTest, ComputeChannelExtractsTheComponent) {
    host::Plane colour(host::PlaneKind::Colour, 2, 1);
    Sample* pixels = colour.Row<Sample>(0);
    const Sample values[] = {0, 0xFFFFFFFFu, 0x80000000u, 1, 2, 0x80000000u};
    std::copy(std::begin(values), std::end(values), pixels);
    ImageHistogram histogram;
    histogram.Resize(256);
    ASSERT_TRUE(histogram.ComputeChannel(colour.handle(), kComponentBlue, false));
    EXPECT_EQ(histogram.bins[128], 2u);
    EXPECT_EQ(host::HostImage::LiveCount(), 2u) << "the wrapper was released";
    histogram.Resize(256);
    host.faults().FailNthCallOf(kHostExtractComponent, 1);
    EXPECT_FALSE(histogram.ComputeChannel(colour.handle(), kComponentRed, false));
    EXPECT_EQ(host::HostImage::LiveCount(), 2u);
}

}  // namespace
}  // namespace qorv
