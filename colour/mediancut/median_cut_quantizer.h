// The median-cut quantizer: giflib's median-cut routine run over the host's
// rows, all of which stay locked until the quantization has ended.
#pragma once

#include <qorv/abi.h>

#include <cstdint>

namespace qorv {

class MedianCutQuantizer {
  public:
    // 1 for success; 0 with a message when the image cannot be reached, 0
    // without one when the routine fails.
    static int Quantize(ImageHandle colour, unsigned colourCount, PaletteEntry* palette, ImageHandle index);
    // Runs the routine over locked rows: a row of three samples per pixel and
    // one of index bytes for each of the height rows.  True on success.
    static bool QuantizeRows(int width, int height, unsigned colourCount, const Sample* const* colourRows,
                             std::uint8_t* const* indexRows, PaletteEntry* palette);
};

}  // namespace qorv
