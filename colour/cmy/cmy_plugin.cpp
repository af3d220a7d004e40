// The CMY colour-space plug-in: its identity and its components.
#include "colour/cmy/cmy_colour_space.h"

#include <qorv/sample.h>

namespace qorv {

const PluginIdentity& DescriptorHook() {
    static constexpr PluginIdentity identity = ColourSpaceIdentity("CMY Color Space");
    static_assert(QORV_ABOUT_PAGE_ID == kColourSpaceAboutPageId);
    return identity;
}

const ColourSpace& ColourSpaceHook() {
    static constexpr ColourSpace space{{{{"CMY-Cyan", {0, kSampleMax, kSampleMax}},
                                         {"CMY-Magenta", {kSampleMax, 0, kSampleMax}},
                                         {"CMY-Yellow", {kSampleMax, kSampleMax, 0}}}},
                                       &CmyColorSpace::Complement,
                                       &CmyColorSpace::Complement};
    return space;
}

}  // namespace qorv
