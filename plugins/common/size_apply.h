// The frame of an Apply of the processors that give an image a new size
// (resampling and canvas redimension): which planes are read and written,
// the progress display, and the change notice to the host.  The operation
// on one plane is the caller's.
#pragma once

#include "framework/core/processor_plugin.h"

#include <qorv/abi.h>

#include <functional>

namespace qorv {

// Writes the new plane into target from source; false when it failed.
using PlaneOperation = std::function<bool(ImageHandle source, ImageHandle target)>;

enum class ApplyOutcome {
    Applied,
    // Failed or cancelled with the destination planes as they were.
    Failed,
    // Failed or cancelled after the destination planes were written to: they
    // hold the source planes again, and the host has heard that no result
    // stands.
    FailedDestinationWritten,
};

// Cumulative: reads the destination planes and writes into buffers of the
// plug-in, copied into the destination once every plane has succeeded; else
// reads the source planes and writes the destination directly.  The
// progress counts stepsPerPlane for each plane asked for.  On success the
// host hears that both planes may have changed size.
ApplyOutcome ApplyToPlanes(const PlaneSet& planes, bool cumulative, long long stepsPerPlane, const char* text,
                           const PlaneOperation& colour, const PlaneOperation& alpha);

}  // namespace qorv
