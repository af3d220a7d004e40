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

}  // namespace qorv::test_support
