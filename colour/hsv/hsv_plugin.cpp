// The HSV colour-space plug-in: its identity and its components.
#include "colour/hsv/hsv_colour_space.h"

#include <qorv/sample.h>

namespace qorv {

const PluginIdentity& DescriptorHook() {
    static constexpr PluginIdentity identity = ColourSpaceIdentity("HSV Color Space");
    static_assert(QORV_ABOUT_PAGE_ID == kColourSpaceAboutPageId);
    return identity;
}

const ColourSpace& ColourSpaceHook() {
    static constexpr ColourSpace space{{{{"HSV-Hue", {kSampleMax, 0, kSampleMax}, &HsvColorSpace::HueToRgb},
                                         {"HSV-Saturation", {kSampleMax, kSampleMax, 0}},
                                         {"HSV-Value", {0, kSampleMax, kSampleMax}}}},
                                       &HsvColorSpace::RgbToHsv,
                                       &HsvColorSpace::HsvToRgb};
    return space;
}

}  // namespace qorv
