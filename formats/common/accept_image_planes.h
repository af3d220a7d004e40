// The planes that a host hands to dllGetImageData and dllPutImage, checked
// before a row of them is written or read.  The host sizes them itself, and
// a host that gets this wrong must get a refusal, not rows written or read
// past the ends of its planes.
#pragma once

#include <qorv/abi.h>

namespace qorv {

// The image that the planes hold or are to take: as GetImageInfo reports
// it, or as PutImage is given it.
struct ImageShape {
    int width = 0;
    int height = 0;
    bool gray = false;
    bool alpha = false;
};

// True when every plane that the image needs (the grey plane of a grey
// image, else the colour plane; the alpha plane when it has one) is given,
// has the image's size and takes rows of its kind.  Otherwise stores why in
// the last message and returns false, with nothing written or read.  The
// planes that the image does not need are not looked at and may be null.
bool AcceptImagePlanes(const ImageShape& image, ImageHandle gray, ImageHandle colour, ImageHandle alpha);

}  // namespace qorv
