// ImageHistogram: the counts of one image component in equal bins over [0,1),
// with the statistics drawn from them and, on request, from the samples.
#pragma once

#include <qorv/abi.h>

#include <cstdint>
#include <vector>

namespace qorv {

// The value of a statistic that has not been computed.
extern const double kNotComputed;

class ImageHistogram {
  public:
    std::vector<std::uint32_t> bins;
    std::uint32_t largestBin = 0;
    std::uint32_t minSample = 0;
    std::uint32_t maxSample = 0;
    std::uint32_t sampleCount = 0;
    double mean = kNotComputed;
    double interquartileMean = kNotComputed;
    double mode = kNotComputed;
    double median = kNotComputed;
    double variance = kNotComputed;
    double standardDeviation = kNotComputed;
    double meanAbsoluteDeviation = kNotComputed;
    double skewness = kNotComputed;
    double excessKurtosis = kNotComputed;
    bool valid = false;

    void Reset();
    void Resize(int levels);
    // Adds the samples of a mono image to the bins; false when a service is
    // missing or fails, or when a row cannot be locked.
    bool Compute(ImageHandle image, bool fullStatistics);
    void ComputeBinStatistics();
    // Extracts one component of a host image and runs Compute on it.
    bool ComputeChannel(ImageHandle image, int componentId, bool fullStatistics);
};

}  // namespace qorv
