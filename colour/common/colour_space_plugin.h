// The export layer that the colour spaces share: what a space supplies (its
// three components and its two conversions) and the operations that the
// dllRGB2XYZ family of exports runs over arrays of pixels.
#pragma once

#include "framework/core/host_services.h"
#include "framework/core/plugin_identity.h"

#include <array>

namespace qorv {

// Red, green, blue; or a space's components 1, 2, 3.
using Pixel = std::array<Sample, 3>;

struct ColourSpaceComponent {
    const char* name;
    // The component's colour in the host's lists; also the channels that its
    // value lights when shown tinted.
    Pixel tint;
    // The display colour of a value, for a component not shown as an
    // intensity; null for the others.
    Pixel (*display)(Sample value) = nullptr;
};

struct ColourSpace {
    std::array<ColourSpaceComponent, 3> components;
    Pixel (*toSpace)(const Pixel& rgb);
    Pixel (*toRgb)(const Pixel& triple);
};

constexpr int kColourSpaceAboutPageId = 10900;

constexpr PluginIdentity ColourSpaceIdentity(const char* displayName) {
    return {displayName,
            PluginKind::ColourSpace,
            1,
            kColourSpaceAboutPageId,
            0,
            kColourSpaceServiceList,
            ExceptionText::Generic};
}

// Supplied by each colour-space library.
const ColourSpace& ColourSpaceHook();

// Each operation reads a pixel or value whole before writing its output, so
// the output may be the input array itself.  A component number other than
// 1, 2 or 3 leaves the output as it was, and a null output is not written.
class ColorSpacePlugin {
  public:
    static void RgbToSpace(const ColourSpace& space, int count, const Sample* rgb, Sample* out);
    static void SpaceToRgb(const ColourSpace& space, int count, const Sample* in, Sample* rgb);
    static void RgbToComponent(const ColourSpace& space, int component, int count, const Sample* rgb,
                               Sample* out);
    static void ComponentToRgb(const ColourSpace& space, int component, bool invert, bool tinted, int count,
                               const Sample* values, Sample* rgb);
};

}  // namespace qorv
