// Conversions between plane kinds that the host makes for display and for
// formats that cannot hold an image as it is.
#pragma once

#include "host/core/host.h"
#include "host/core/image.h"

#include <memory>

namespace qorv::host {

// A colour plane with every pixel's three samples equal to the grey sample.
std::unique_ptr<Plane> GreyToColour(const Plane& grey);

// A grey plane of one component of a colour plane: the inverse of
// GreyToColour for the component a processor worked on.  Without a
// component (or when its colour space lacks the conversion) each pixel's
// mean, which gives the grey sample back wherever the three are equal.
std::unique_ptr<Plane> ComponentToGrey(const Component* component, const Plane& colour);

}  // namespace qorv::host
