// Conversions between 32-bit samples, normalised doubles and 8-bit values.
// Every plug-in and the host read and write samples through these, so that
// reading a sample and writing it back returns the same sample.
#pragma once

#include <cstdint>

namespace qorv {

// 2^-32 + 2^-84: the reciprocal of kSampleScale, so that every sample reads
// below 1.
constexpr double kSampleToUnit = 2.328306436538697e-10;
constexpr double kSampleScale = 4294967295.999999;
constexpr std::uint32_t kSampleMax = 0xFFFFFFFFu;
constexpr std::uint32_t kWidenByte = 0x01010101u;
constexpr double kNarrowToByte = 5.937181414556033e-8;  // 255 / 4294967295

constexpr double SampleToUnit(std::uint32_t sample) {
    return sample * kSampleToUnit;
}

// Clamps to [0,1]; NaN gives 0.
constexpr std::uint32_t UnitToSample(double value) {
    if (!(value > 0.0)) return 0;
    if (value >= 1.0) return kSampleMax;
    return static_cast<std::uint32_t>(value * kSampleScale);
}

constexpr std::uint32_t ByteToSample(std::uint8_t value) {
    return value * kWidenByte;
}

// The 8-bit value is trunc(sample x kNarrowToByte) in double precision.
// Since 4294967295 = 255 x 0x01010101, that is exactly the integer quotient
// by 0x01010101, which is what is computed (checked for every sample).
constexpr std::uint8_t SampleToByte(std::uint32_t sample) {
    return static_cast<std::uint8_t>(sample / kWidenByte);
}

}  // namespace qorv
