#include "formats/common/accept_image_planes.h"

#include "framework/core/export_frame.h"
#include "framework/core/host_guards.h"

#include <string>

namespace qorv {

namespace {

struct TargetPlane {
    ImageHandle handle;
    const char* name;
    const char* pixel;  // what a row holds, for the message
    LockedRow<Sample> (*lock)(const HostServices&, ImageHandle, int);
};

std::string SizeText(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

bool AcceptPlane(const TargetPlane& plane, const ImageShape& image) {
    const std::string name = plane.name;
    if (plane.handle == nullptr) return FailWith("No " + name + " plane was given for the image", false);
    // A host that does not serve the size service is taken at its word:
    // the planes it hands over are sized as the interface says.
    if (Host().getImageSize == nullptr) return true;
    ImageSize size;
    if (!GetImageSize(Host(), plane.handle, size))
        return FailWith("The host cannot tell the size of the " + name + " plane", false);
    if (size.width != image.width || size.height != image.height)
        return FailWith("The " + name + " plane is " + SizeText(size.width, size.height) +
                            " pixels, the image " + SizeText(image.width, image.height),
                        false);
    // The size says nothing of the kind: a mono plane where a colour plane
    // belongs would take a third of each row.  The host's own row service
    // tells, before any plane is written.
    if (image.width > 0 && image.height > 0 && !plane.lock(Host(), plane.handle, 0))
        return FailWith("The " + name + " plane gives no rows of " + plane.pixel + " a pixel", false);
    return true;
}

}  // namespace

bool AcceptImagePlanes(const ImageShape& image, ImageHandle gray, ImageHandle colour, ImageHandle alpha) {
    const TargetPlane main = image.gray ? TargetPlane{gray, "grey", "one sample", LockMonoRow}
                                        : TargetPlane{colour, "colour", "three samples", LockColorRow};
    if (!AcceptPlane(main, image)) return false;
    return !image.alpha || AcceptPlane({alpha, "alpha", "one sample", LockMonoRow}, image);
}

}  // namespace qorv
