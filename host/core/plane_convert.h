// Conversions between plane kinds that the host makes for display and for
// formats that cannot hold an image as it is.
#pragma once

#include "host/core/image.h"

#include <memory>

namespace qorv::host {

// A colour plane with every pixel's three samples equal to the grey sample.
std::unique_ptr<Plane> GreyToColour(const Plane& grey);

}  // namespace qorv::host
