// The popularity quantizer plug-in.
#include "colour/popularity/popularity_quantizer.h"

namespace qorv {

const PluginIdentity& DescriptorHook() {
    static constexpr PluginIdentity identity = QuantizerIdentity("Popularity", QORV_ABOUT_PAGE_ID);
    return identity;
}

int QuantizeHook(ImageHandle colour, unsigned colourCount, PaletteEntry* palette, ImageHandle index) {
    return QuantizerPlugin::Quantize(colour, colourCount, palette, index, &PopularityQuantizer::Run);
}

}  // namespace qorv
