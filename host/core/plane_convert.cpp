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

std::unique_ptr<Plane> ComponentToGrey(const Component* component, const Plane& colour) {
    const int width = colour.Width();
    auto grey = std::make_unique<Plane>(PlaneKind::Mono, width, colour.Height());
    auto toComponent = component != nullptr && component->colourSpace != nullptr
                           ? component->colourSpace->Export<DllRgbToComponentFn>("dllRGB2XYZComponent")
                           : nullptr;
    const bool primary = component != nullptr && component->colourSpace == nullptr;
    for (int y = 0; y < colour.Height(); ++y) {
        const Sample* in = colour.Row<Sample>(y);
        Sample* out = grey->Row<Sample>(y);
        if (toComponent != nullptr) {
            toComponent(component->number, width, in, out);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const Sample* pixel = in + 3 * x;
            if (primary) {
                out[x] = pixel[-component->id - 1];  // red -1, green -2, blue -3
            } else {
                const std::uint64_t sum = std::uint64_t{pixel[0]} + pixel[1] + pixel[2];
                out[x] = static_cast<Sample>(sum / 3);
            }
        }
    }
    return grey;
}

}  // namespace qorv::host
