// Rows of host samples as the bytes that the palette formats keep, and back.
// A palette format keeps the colours that were put as bytes and hands the
// quantizer those bytes widened again, whenever it reduces them: a reduction
// of the host's own samples would differ (the median-cut quantizer reads the
// top byte of a sample, not the byte that narrowing keeps), and the same
// picture must give the same palette whichever way the file is made.
#pragma once

#include <qorv/abi.h>
#include <qorv/sample.h>

#include <cstddef>
#include <cstdint>

namespace qorv {

// The count comes in by value, so that the compiler knows that the values
// written cannot change it and turns each loop into vector code.
inline void NarrowRow(const Sample* samples, std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = SampleToByte(samples[i]);
}
inline void WidenRow(const std::uint8_t* bytes, Sample* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = ByteToSample(bytes[i]);
}

}  // namespace qorv
