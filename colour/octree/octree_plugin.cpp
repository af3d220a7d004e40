// The octree quantizer plug-in.
#include "colour/octree/octree_quantizer.h"

namespace qorv {

const PluginIdentity& DescriptorHook() {
    static constexpr PluginIdentity identity = QuantizerIdentity("Octree", QORV_ABOUT_PAGE_ID);
    return identity;
}

int QuantizeHook(ImageHandle colour, unsigned colourCount, PaletteEntry* palette, ImageHandle index) {
    return QuantizerPlugin::Quantize(colour, colourCount, palette, index, &OctreeQuantizer::Run);
}

}  // namespace qorv
