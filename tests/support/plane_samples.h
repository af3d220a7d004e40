// Test helpers on host planes that the tests of several plug-ins share.
#pragma once

#include "host/core/image.h"

#include <qorv/sample.h>

#include <vector>

namespace qorv::test_support {

// One component of a colour plane, in row order: 0 red, 1 green, 2 blue.
inline std::vector<Sample> Component(const host::Plane& plane, int channel) {
    std::vector<Sample> samples;
    for (int y = 0; y < plane.Height(); ++y) {
        const Sample* row = plane.Row<Sample>(y);
        for (int x = 0; x < plane.Width(); ++x)
            samples.push_back(row[3 * x + channel]);
    }
    return samples;
}

// Fills a colour plane with samples that carry their value in the top byte
// alone (v << 24), in a pattern of many colours: narrowed to bytes they give
// v - 1 for every v above 0, while a quantizer that reads the top byte of
// each sample sees v.  Such a picture shows whether a palette format reduces
// the host's samples on one road and the bytes it keeps on another.
inline void FillWithTopByteColours(host::Plane& plane) {
    for (int y = 0; y < plane.Height(); ++y)
        for (int x = 0; x < plane.Width(); ++x) {
            Sample* pixel = plane.Row<Sample>(y) + 3 * x;
            pixel[0] = static_cast<Sample>(x * 8 % 256) << 24;
            pixel[1] = static_cast<Sample>(y * 8 % 256) << 24;
            pixel[2] = static_cast<Sample>(((x ^ y) * 8 + 4) % 256) << 24;
        }
}

}  // namespace qorv::test_support
