#include "colour/common/quantizer_plugin.h"

#include <algorithm>
#include <array>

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
// palette holds is taken as a full palette.  A host that wants the index
// plane alone passes no palette: the quantizer fills one of its own, which
// goes with the call.
QORV_EXPORT int dllColorQuantize(ImageHandle colour, unsigned colourCount, PaletteEntry* palette,
                                 ImageHandle index) {
    return RunExport(ExceptionText::Generic, 0, [&] {
        if (colourCount == 0) return 0;
        std::array<PaletteEntry, kMaxPaletteSize> unwanted{};
        return QuantizeHook(colour, std::min<unsigned>(colourCount, kMaxPaletteSize),
                            palette != nullptr ? palette : unwanted.data(), index);
    });
}
