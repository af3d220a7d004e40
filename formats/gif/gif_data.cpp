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

namespace {
constexpr std::uint64_t kWordBits = 64;
}  // namespace

PixelMask::PixelMask(const PixelRowBuffer<std::uint8_t>& indices, int index)
    : held_(true), width_(indices.Width()), height_(indices.Height()) {
    const std::uint64_t pixels = std::uint64_t{width_} * height_;
    for (std::uint32_t row = 0; row < height_; ++row) {
        const std::uint8_t* values = indices.Row(row);
        for (std::uint32_t x = 0; x < width_; ++x) {
            if (values[x] != index) continue;
            if (bits_.empty()) bits_.resize(static_cast<std::size_t>((pixels + kWordBits - 1) / kWordBits));
            const std::uint64_t pixel = std::uint64_t{row} * width_ + x;
            bits_[static_cast<std::size_t>(pixel / kWordBits)] |= std::uint64_t{1} << (pixel % kWordBits);
        }
    }
}

void PixelMask::Mark(PixelRowBuffer<std::uint8_t>& indices, std::uint8_t index) const {
    for (std::uint32_t row = 0; row < height_; ++row) {
        std::uint8_t* values = indices.Row(row);
        for (std::uint32_t x = 0; x < width_; ++x) {
            const std::uint64_t pixel = std::uint64_t{row} * width_ + x;
            const bool set =
                !bits_.empty() &&
                (bits_[static_cast<std::size_t>(pixel / kWordBits)] >> (pixel % kWordBits) & 1) != 0;
            values[x] = set ? index : 0;
        }
    }
}

RgbByte ToBytes(const SampleRgb& colour) {
    return {SampleToByte(colour[0]), SampleToByte(colour[1]), SampleToByte(colour[2])};
}

}  // namespace qorv::gif
