// The median-cut quantizer plug-in, the palette formats' default quantizer.
#include "colour/common/quantizer_plugin.h"
#include "colour/mediancut/median_cut_quantizer.h"

namespace qorv {

const PluginIdentity& DescriptorHook() {
    static constexpr PluginIdentity identity = QuantizerIdentity("Median Cut", QORV_ABOUT_PAGE_ID);
    return identity;
}

int QuantizeHook(ImageHandle colour, unsigned colourCount, PaletteEntry* palette, ImageHandle index) {
    return MedianCutQuantizer::Quantize(colour, colourCount, palette, index);
}

}  // namespace qorv
