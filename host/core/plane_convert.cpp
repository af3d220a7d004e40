#include "host/core/plane_convert.h"

namespace qorv::host {

std::unique_ptr<Plane> GreyToColour(const Plane& grey) {
    auto colour = std::make_unique<Plane>(PlaneKind::Colour, grey.Width(), grey.Height());
    for (int y = 0; y < grey.Height(); ++y) {
        const Sample* in = grey.Row<Sample>(y);
        Sample* out = colour->Row<Sample>(y);
        for (int x = 0; x < grey.Width(); ++x)
            out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = in[x];
    }
    return colour;
}

}  // namespace qorv::host
