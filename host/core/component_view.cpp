#include "host/core/component_view.h"

#include <vector>

namespace qorv::host {

namespace {

// The channel of a primary's component identifier: red -1, green -2, blue -3.
int PrimaryChannel(int componentId) {
    return -componentId - 1;
}

// The rendering of component values that the colour spaces share: grey, or
// the value in the channels where the tint is full; complemented first when
// inverted.
void RenderPrimaryRow(const Component& component, ComponentLook look, const Sample* in, Sample* out,
                      int width) {
    const int channel = PrimaryChannel(component.id);
    for (int x = 0; x < width; ++x) {
        Sample value = in[3 * x + channel];
        if (look.inverted) value = ~value;
        for (int c = 0; c < 3; ++c)
            out[3 * x + c] = !look.tinted || component.tint[static_cast<std::size_t>(c)] != 0 ? value : 0;
    }
}

}  // namespace

std::unique_ptr<Plane> RenderComponent(const Component& component, const Plane& colour, ComponentLook look) {
    const int width = colour.Width();
    auto shown = std::make_unique<Plane>(PlaneKind::Colour, width, colour.Height());
    if (component.colourSpace == nullptr) {
        for (int y = 0; y < colour.Height(); ++y)
            RenderPrimaryRow(component, look, colour.Row<Sample>(y), shown->Row<Sample>(y), width);
        return shown;
    }
    auto toComponent = component.colourSpace->Export<DllRgbToComponentFn>("dllRGB2XYZComponent");
    auto toDisplay = component.colourSpace->Export<DllComponentToRgbFn>("dllXYZComponent2RGB");
    if (toComponent == nullptr || toDisplay == nullptr) return nullptr;
    std::vector<Sample> values(static_cast<std::size_t>(width));
    for (int y = 0; y < colour.Height(); ++y) {
        toComponent(component.number, width, colour.Row<Sample>(y), values.data());
        toDisplay(component.number, look.inverted ? 1 : 0, look.tinted ? 1 : 0, width, values.data(),
                  shown->Row<Sample>(y));
    }
    return shown;
}

}  // namespace qorv::host
