#include "gif_data.h"

#include <qorv/sample.h>

#include <limits>

namespace qorv::gif {

int EffectiveBits(int bits) {
    return bits >= 1 && bits <= kMaxPaletteBits ? bits : kMaxPaletteBits;
}

int NearestEntry(const Palette& palette, const RgbByte& colour) {
    int nearest = 0;
    int best = std::numeric_limits<int>::max();
    for (std::size_t entry = 0; entry < palette.size(); ++entry) {
        const int red = palette[entry].red - colour.red;
        const int green = palette[entry].green - colour.green;
        const int blue = palette[entry].blue - colour.blue;
        const int distance = red * red + green * green + blue * blue;
        if (distance < best) {
            best = distance;
            nearest = static_cast<int>(entry);
        }
    }
    return nearest;
}

RgbByte ToBytes(const SampleRgb& colour) {
    return {SampleToByte(colour[0]), SampleToByte(colour[1]), SampleToByte(colour[2])};
}

}  // namespace qorv::gif
