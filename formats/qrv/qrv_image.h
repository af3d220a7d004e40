// One image of a QRV document: grey or RGB, with or without an alpha plane,
// every sample at the host's full 32-bit depth.
#pragma once

#include "framework/core/pixel_row_buffer.h"

#include <cstdint>

namespace qorv {

enum QrvType : int { kQrvGray = 0, kQrvGrayAlpha = 1, kQrvRgb = 2, kQrvRgbAlpha = 3 };
inline constexpr int kQrvLastType = kQrvRgbAlpha;

inline bool IsGrayType(int type) {
    return type == kQrvGray || type == kQrvGrayAlpha;
}
inline bool HasAlphaType(int type) {
    return type == kQrvGrayAlpha || type == kQrvRgbAlpha;
}
inline int QrvTypeFor(bool gray, bool alpha) {
    return gray ? (alpha ? kQrvGrayAlpha : kQrvGray) : (alpha ? kQrvRgbAlpha : kQrvRgb);
}
// Bytes of one pixel in a record's raw data: 4 grey, 12 colour, 4 alpha.
inline std::uint32_t BytesPerPixel(int type) {
    return (IsGrayType(type) ? 4u : 12u) + (HasAlphaType(type) ? 4u : 0u);
}

struct QrvImage {
    int type = kQrvRgb;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    PixelRowBuffer<Sample> gray;       // types 0 and 1
    PixelRowBuffer<RgbSample> colour;  // types 2 and 3
    PixelRowBuffer<Sample> alpha;      // types 1 and 3

    // Resizes the planes of the type to the image's size.
    bool SizePlanes() {
        bool sized = IsGrayType(type) ? gray.Resize(width, height) : colour.Resize(width, height);
        if (sized && HasAlphaType(type)) sized = alpha.Resize(width, height);
        return sized;
    }
    // True when every plane of the type has the image's size: the pixels are
    // held, not relaxed.
    bool HoldsPixels() const {
        const bool main = IsGrayType(type) ? SameSize(gray) : SameSize(colour);
        return main && (!HasAlphaType(type) || SameSize(alpha));
    }

  private:
    template <class T>
    bool SameSize(const PixelRowBuffer<T>& plane) const {
        return plane.Width() == width && plane.Height() == height;
    }
};

// Calls visit(first element, element count) for each run of rows that lie
// back to back in one block of the plane, top row first; stops at the first
// visit that returns false.
template <class T, class Visit>
bool ForEachRowRun(PixelRowBuffer<T>& plane, Visit&& visit) {
    if (plane.Width() == 0) return true;  // no pixels: no rows to visit, however many there are
    const std::uint32_t rowsPerBlock = static_cast<std::uint32_t>(plane.RowsPerBlock());
    for (std::uint32_t row = 0; row < plane.Height(); row += rowsPerBlock) {
        const std::uint32_t rows = std::min(rowsPerBlock, plane.Height() - row);
        if (!visit(plane.Row(row), std::size_t{rows} * plane.Width())) return false;
    }
    return true;
}

}  // namespace qorv
