#include "colour/mediancut/median_cut_quantizer.h"

#include "framework/core/export_frame.h"
#include "framework/core/host_guards.h"

#include <gif_lib.h>

#include <cstring>
#include <memory>
#include <vector>

namespace qorv {
namespace {

// The routine takes 8-bit primaries: the top byte of each sample.
constexpr int kTopByteShift = 24;

}  // namespace

bool MedianCutQuantizer::QuantizeRows(int width, int height, unsigned colourCount,
                                      const Sample* const* colourRows, std::uint8_t* const* indexRows,
                                      PaletteEntry* palette) {
    if (width == 0 || height == 0) {
        // No pixel forms no box; the routine itself cannot take an empty image.
        std::memset(palette, 0, colourCount * sizeof(PaletteEntry));
        return true;
    }
    const std::size_t rowPixels = static_cast<std::size_t>(width);
    const std::size_t pixels = rowPixels * static_cast<std::size_t>(height);
    // One allocation for the three input planes and the output indices.
    const auto planes = std::make_unique_for_overwrite<GifByteType[]>(4 * pixels);
    GifByteType* red = planes.get();
    GifByteType* green = red + pixels;
    GifByteType* blue = green + pixels;
    GifByteType* indices = blue + pixels;
    for (int y = 0; y < height; ++y) {
        const Sample* pixel = colourRows[y];
        const std::size_t offset = static_cast<std::size_t>(y) * rowPixels;
        for (std::size_t x = 0; x < rowPixels; ++x, pixel += 3) {
            red[offset + x] = static_cast<GifByteType>(pixel[0] >> kTopByteShift);
            green[offset + x] = static_cast<GifByteType>(pixel[1] >> kTopByteShift);
            blue[offset + x] = static_cast<GifByteType>(pixel[2] >> kTopByteShift);
        }
    }
    GifColorType map[kMaxPaletteSize] = {};
    int mapSize = static_cast<int>(colourCount);
    if (GifQuantizeBuffer(static_cast<unsigned>(width), static_cast<unsigned>(height), &mapSize, red, green,
                          blue, indices, map) != GIF_OK)
        return false;
    for (int y = 0; y < height; ++y)
        std::memcpy(indexRows[y], indices + static_cast<std::size_t>(y) * rowPixels, rowPixels);
    for (unsigned entry = 0; entry < colourCount; ++entry) {
        palette[entry][0] = map[entry].Red;
        palette[entry][1] = map[entry].Green;
        palette[entry][2] = map[entry].Blue;
    }
    return true;
}

int MedianCutQuantizer::Quantize(ImageHandle colour, unsigned colourCount, PaletteEntry* palette,
                                 ImageHandle index) {
    const HostServices& host = Host();
    ImageSize size;
    if (!GetImageSize(host, colour, size)) {
        PluginLastMessage().SetFailure("Unable to get image info");
        return 0;
    }
    // Declared first, so released last: index rows go back before colour rows.
    std::vector<LockedRow<Sample>> colourLocks;
    std::vector<LockedRow<std::uint8_t>> indexLocks;
    std::vector<const Sample*> colourRows;
    std::vector<std::uint8_t*> indexRows;
    const auto rows = static_cast<std::size_t>(size.height);
    colourLocks.reserve(rows);
    indexLocks.reserve(rows);
    colourRows.reserve(rows);
    indexRows.reserve(rows);
    for (int y = 0; y < size.height; ++y) {
        colourLocks.push_back(LockColorRow(host, colour, y));
        if (!colourLocks.back()) {
            PluginLastMessage().SetFailure("Unable to lock image row");
            return 0;
        }
        indexLocks.push_back(LockIndexRow(host, index, y));
        if (!indexLocks.back()) {
            PluginLastMessage().SetFailure("Unable to lock palettized image row");
            return 0;
        }
        colourRows.push_back(colourLocks.back().get());
        indexRows.push_back(indexLocks.back().get());
    }
    return QuantizeRows(size.width, size.height, colourCount, colourRows.data(), indexRows.data(), palette)
               ? 1
               : 0;
}

}  // namespace qorv
