// The host's planes as a QImage for the screen: samples narrowed to bytes,
// alpha kept where the image has it.
#pragma once

#include "host/core/image.h"

#include <QImage>

namespace qorv::studio {

// A colour or grey plane, with an optional alpha plane of the same size.
QImage PlaneToImage(const host::Plane& picture, const host::Plane* alpha);

}  // namespace qorv::studio
