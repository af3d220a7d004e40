#include "colour/common/quantizer_plugin.h"

#include <algorithm>

namespace qorv {

int QuantizerPlugin::Quantize(ImageHandle colour, unsigned colourCount, PaletteEntry* palette,
                              ImageHandle index, Algorithm algorithm) {
    ImageSize size;
    if (!GetImageSize(Host(), colour, size)) return 0;
    return algorithm(size.width, size.height, colour, palette, index, colourCount);
}

}  // namespace qorv

using namespace qorv;

// A request for no colours has no palette to fill and fails; more than the
// palette holds is taken as a full palette.
QORV_EXPORT int dllColorQuantize(ImageHandle colour, unsigned colourCount, PaletteEntry* palette,
                                 ImageHandle index) {
    return RunExport(ExceptionText::Generic, 0, [&] {
        if (colourCount == 0) return 0;
        return QuantizeHook(colour, std::min<unsigned>(colourCount, kMaxPaletteSize), palette, index);
    });
}
