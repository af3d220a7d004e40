// Changes the size of one image plane by separable filtered resampling:
// every source row is filtered into an intermediate image of the new width,
// whose columns are then filtered into the destination rows.  The colour
// plane (three samples a pixel) and a single-sample plane (alpha) take the
// same path.
#pragma once

#include "framework/core/host_services.h"
#include "framework/core/pixel_row_buffer.h"

#include <qorv/abi.h>

namespace qorv::rescale {

struct ResampleSettings {
    int upFilter = 14;    // for an axis that grows; an index of ResampleFilters()
    int downFilter = 14;  // for an axis that shrinks
    BoundaryMode boundaryMode = BoundaryMode::Mirror;
};

// How the engine reaches the two planes and the progress display, so that it
// runs on any pair of images that these functions address.  progress may be
// null: no steps are then made.
struct PlaneAccess {
    HostGetImageSizeFn getImageSize;
    HostLockColorRowFn lockRow;  // the colour or the mono row service: both hand out samples
    HostUnlockRowFn unlockRow;
    HostProgressFn progress;
    HostCookie cookie;
};

// The engine proper.  The destination must already have its new size.  One
// call makes dstWidth + srcHeight + 2 * dstHeight progress steps; a step
// answered with 0 stops it.  False when a size query or row lock fails, when
// either plane is empty, or when the user cancelled; the destination then
// holds whatever was written so far.
bool ResampleColorPlane(ImageHandle source, ImageHandle destination, const ResampleSettings& settings,
                        const RgbSample& constant, const PlaneAccess& access);
bool ResampleSinglePlane(ImageHandle source, ImageHandle destination, const ResampleSettings& settings,
                         Sample constant, const PlaneAccess& access);

// Resizes the destination through the host to the new size, then runs the
// engine on host planes.  A null constant means black.
bool ResampleColorImage(ImageHandle source, ImageHandle destination, unsigned newWidth, unsigned newHeight,
                        const ResampleSettings& settings, const Sample* constant);
bool ResampleSingleImage(ImageHandle source, ImageHandle destination, unsigned newWidth, unsigned newHeight,
                         const ResampleSettings& settings, Sample constant);

// Progress steps of one engine run.
long long ResampleStepCount(unsigned newWidth, unsigned sourceHeight, unsigned newHeight);

}  // namespace qorv::rescale
