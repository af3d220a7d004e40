// The CMY colour-space plug-in: its identity and its components.
#include "colour/cmy/cmy_colour_space.h"

namespace qorv {
namespace {
constexpr Sample kFull = 0xFFFFFFFFu;
}  // namespace

const PluginIdentity& DescriptorHook() {
    static constexpr PluginIdentity identity = ColourSpaceIdentity("CMY Color Space");
    static_assert(QORV_ABOUT_PAGE_ID == kColourSpaceAboutPageId);
    return identity;
}

const ColourSpace& ColourSpaceHook() {
    static constexpr ColourSpace space{{{{"CMY-Cyan", {0, kFull, kFull}},
                                         {"CMY-Magenta", {kFull, 0, kFull}},
                                         {"CMY-Yellow", {kFull, kFull, 0}}}},
                                       &CmyColorSpace::Complement,
                                       &CmyColorSpace::Complement};
    return space;
}

}  // namespace qorv
