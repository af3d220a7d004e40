// The HSV colour-space plug-in: its identity and its components.
#include "colour/hsv/hsv_colour_space.h"

namespace qorv {
namespace {
constexpr Sample kFull = 0xFFFFFFFFu;
}  // namespace

const PluginIdentity& DescriptorHook() {
    static constexpr PluginIdentity identity = ColourSpaceIdentity("HSV Color Space");
    static_assert(QORV_ABOUT_PAGE_ID == kColourSpaceAboutPageId);
    return identity;
}

const ColourSpace& ColourSpaceHook() {
    static constexpr ColourSpace space{{{{"HSV-Hue", {kFull, 0, kFull}, &HsvColorSpace::HueToRgb},
                                         {"HSV-Saturation", {kFull, kFull, 0}},
                                         {"HSV-Value", {0, kFull, kFull}}}},
                                       &HsvColorSpace::RgbToHsv,
                                       &HsvColorSpace::HsvToRgb};
    return space;
}

}  // namespace qorv
