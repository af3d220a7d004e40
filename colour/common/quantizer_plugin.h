// The export layer that the four colour quantizers share: dllColorQuantize,
// their identity, and the row passes and 8-bit colour keys that the
// algorithms build on.
#pragma once

#include "framework/core/host_guards.h"
#include "framework/core/plugin_identity.h"

#include <qorv/sample.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace qorv {

// The identity of a quantizer plug-in; kind, fetch list and message style
// are those of every quantizer.
constexpr PluginIdentity QuantizerIdentity(const char* displayName, int aboutPageId) {
    return {displayName,           PluginKind::Quantizer, 1, aboutPageId, 0,
            kQuantizerServiceList, ExceptionText::Generic};
}

// Supplied by each quantizer library: the body of dllColorQuantize, always
// called with 1 to kMaxPaletteSize colours.  1 for success, 0 for failure.
int QuantizeHook(ImageHandle colour, unsigned colourCount, PaletteEntry* palette, ImageHandle index);

class QuantizerPlugin {
  public:
    using Algorithm = int (*)(int width, int height, ImageHandle colour, PaletteEntry* palette,
                              ImageHandle index, unsigned colourCount);

    // Asks the host for the image's size and runs the algorithm on it; 0
    // without a message when the host cannot tell the size.
    static int Quantize(ImageHandle colour, unsigned colourCount, PaletteEntry* palette, ImageHandle index,
                        Algorithm algorithm);
};

// An 8-bit colour packed as red << 16 | green << 8 | blue.
using ColourKey = std::uint32_t;
constexpr std::size_t kColourKeyCount = std::size_t{1} << 24;
constexpr int kChannels = 3;

constexpr int KeyChannel(ColourKey key, int channel) {
    return static_cast<int>(key >> (16 - 8 * channel)) & 0xFF;
}

inline ColourKey PixelKey(const Sample* pixel) {
    return static_cast<ColourKey>(SampleToByte(pixel[0])) << 16 |
           static_cast<ColourKey>(SampleToByte(pixel[1])) << 8 | SampleToByte(pixel[2]);
}

// Working tables are zeroed on allocation: the system hands out fresh zero
// pages, so only the parts of a table that a call touches cost memory.
struct FreeDeleter {
    void operator()(void* block) const { std::free(block); }
};
template <class T>
using ZeroedArray = std::unique_ptr<T[], FreeDeleter>;

// Null when the memory cannot be had.
template <class T>
ZeroedArray<T> AllocateZeroed(std::size_t count) {
    return ZeroedArray<T>(static_cast<T*>(std::calloc(count, sizeof(T))));
}

// Hands each colour row in turn to visit(row), row by row, locking one at a
// time; false when a row cannot be locked.
template <class Visit>
bool ForEachColourRow(ImageHandle colour, int height, Visit&& visit) {
    for (int y = 0; y < height; ++y) {
        const LockedRow<Sample> row = LockColorRow(Host(), colour, y);
        if (!row) return false;
        visit(static_cast<const Sample*>(row.get()));
    }
    return true;
}

// The mapping pass: mapRow(colourRow, indexRow) fills each index row from
// its colour row.  The index row is released before its colour row; false
// when a row cannot be locked.
template <class MapRow>
bool WriteIndexRows(ImageHandle colour, ImageHandle index, int height, MapRow&& mapRow) {
    for (int y = 0; y < height; ++y) {
        const LockedRow<Sample> source = LockColorRow(Host(), colour, y);
        if (!source) return false;
        const LockedRow<std::uint8_t> destination = LockIndexRow(Host(), index, y);
        if (!destination) return false;
        mapRow(static_cast<const Sample*>(source.get()), destination.get());
    }
    return true;
}

// The 8-bit colour keys of a row of pixels, into keys.  The entries of a
// table of the whole colour cube that the keys will index are fetched
// ahead: looked up one at a time, nearly every pixel would wait on memory.
template <class T>
void RowKeys(const Sample* row, int width, const T* table, ColourKey* keys) {
    for (int x = 0; x < width; ++x, row += kChannels) {
        keys[x] = PixelKey(row);
        __builtin_prefetch(table + keys[x], 1);
    }
}

// Each pixel's index is the table entry of its 8-bit colour.
inline bool WriteIndexRowsFromTable(ImageHandle colour, ImageHandle index, int width, int height,
                                    const std::uint32_t* table) {
    std::vector<ColourKey> keys(static_cast<std::size_t>(width));
    return WriteIndexRows(colour, index, height, [&](const Sample* row, std::uint8_t* out) {
        RowKeys(row, width, table, keys.data());
        for (int x = 0; x < width; ++x)
            out[x] = static_cast<std::uint8_t>(table[keys[x]]);
    });
}

}  // namespace qorv
