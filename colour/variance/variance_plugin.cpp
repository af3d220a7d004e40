// The variance quantizer plug-in.
#include "colour/variance/variance_quantizer.h"

namespace qorv {

const PluginIdentity& DescriptorHook() {
    static constexpr PluginIdentity identity = QuantizerIdentity("Variance", QORV_ABOUT_PAGE_ID);
    return identity;
}

int QuantizeHook(ImageHandle colour, unsigned colourCount, PaletteEntry* palette, ImageHandle index) {
    return QuantizerPlugin::Quantize(colour, colourCount, palette, index, &VarianceQuantizer::Run);
}

}  // namespace qorv
