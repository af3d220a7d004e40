// What a GIF document holds: the settings, the global palette and per image a
// palette and a plane of palette indices.  The reader fills it, the save
// preparation fits palettes and pixels to the save answers, and the writer
// writes it; none of them sees the host's image planes.
#pragma once

#include "gif_settings.h"

#include "framework/core/pixel_row_buffer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qorv::gif {

using Palette = std::vector<RgbByte>;

inline constexpr std::string_view kReleasedImageMessage = "Image data has been released";

inline constexpr int kMaxFileDimension = 65535;  // what a GIF's 16-bit fields hold
inline constexpr std::string_view kTooLargeForFileMessage = "Image too large for a GIF file";

// Whether an image at offset, of size, ends within what a GIF's fields hold.
inline bool WithinFileEdge(long long offset, long long size) {
    return offset >= 0 && size >= 0 && offset + size <= kMaxFileDimension;
}

// A set of the pixels of an image, one bit each.
class PixelMask {
  public:
    PixelMask() = default;
    // The pixels of indices that hold index.
    PixelMask(const PixelRowBuffer<std::uint8_t>& indices, int index);

    bool held() const { return held_; }
    std::uint32_t Width() const { return width_; }
    std::uint32_t Height() const { return height_; }
    // Gives the pixels of the mask index, and all others 0; indices are of
    // the mask's size.
    void Mark(PixelRowBuffer<std::uint8_t>& indices, std::uint8_t index) const;

  private:
    bool held_ = false;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::vector<std::uint64_t> bits_;  // empty when no pixel is in the set
};

struct GifImage {
    Palette palette;  // empty: the image uses the document's global palette
    PixelRowBuffer<std::uint8_t> indices;
    // All indices 0 at the record's size, not yet stored: a new image costs
    // nothing until its pixels are asked for.
    bool blank = false;
    // RelaxImageData released the pixels; such an image cannot be saved.
    bool relaxed = false;
    // The colours that PutImage was given, kept so that save answers that ask
    // for another palette size or quantizer can reduce them again.  Empty for
    // a loaded image, whose colours are its palette's.
    PixelRowBuffer<RgbByte> putColours;
    int reducedWith = 0;  // quantizer of the last reduction of putColours
    int reducedTo = 0;    // colour count of that reduction
    // The entry of the pixels that show transparent, which no opaque pixel
    // uses, else -1: the file's transparent index, remapped with the
    // indices, or the entry that a reduction set apart for them.  Tools pad
    // their palettes with black, so the transparent colour alone may name an
    // entry that opaque pixels use.
    int transparentIndex = -1;
    // The colour of that entry.
    RgbByte transparentColour{};
    // Which pixels showed transparent, kept when RelaxImageData releases the
    // indices: the host holds no transparency of a GIF, and the picture it
    // puts back at that size keeps those pixels transparent.
    PixelMask releasedTransparency;

    std::uint32_t PixelWidth(const GifImageSettings& record) const {
        return blank ? static_cast<std::uint32_t>(record.width) : indices.Width();
    }
    std::uint32_t PixelHeight(const GifImageSettings& record) const {
        return blank ? static_cast<std::uint32_t>(record.height) : indices.Height();
    }
};

struct GifData {
    GifSettings settings;
    Palette globalPalette;
    std::vector<GifImage> images;
    // The file read had a loop extension with the count 0 (endless), which
    // the settings cannot hold; a save keeps it endless.
    bool endlessLoop = false;
};

// Palette sizes as the settings give them: 1 to 8 bits, and 8 for a record
// that holds none (a reset record, or an image whose palette was released).
int EffectiveBits(int bits);

// The entry of the palette nearest to a colour (squared distance of the
// bytes; the first of equals), or 0 for an empty palette.
int NearestEntry(const Palette& palette, const RgbByte& colour);

RgbByte ToBytes(const SampleRgb& colour);

inline bool SameColour(const RgbByte& one, const RgbByte& other) {
    return one.red == other.red && one.green == other.green && one.blue == other.blue;
}

}  // namespace qorv::gif
