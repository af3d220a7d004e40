// What the BMP properties dialog edits, and the defaults that the host keeps
// for new bitmaps.
#pragma once

#include "formats/common/image_document.h"
#include "formats/common/quantizer_list.h"

#include <qorv/abi.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qorv {

enum BmpHeaderType : int { kOs2v1 = 0, kWindows31 = 1, kOs2v2 = 2, kWindows95 = 3 };
inline constexpr int kBmpHeaderTypeCount = 4;

struct BmpProperties {
    int bitsPerPixel = 24;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool bottomUp = false;
    std::array<std::int32_t, 9> endpoints{};  // red X, Y, Z, green X, Y, Z, blue X, Y, Z
    std::array<std::uint32_t, 3> gammas{};    // red, green, blue
    int headerType = -1;                      // a BmpHeaderType, -1 for none
    bool compressed = false;
    int quantizerIndex = -1;  // in quantizers, -1 for none
    std::vector<QuantizerEntry> quantizers;
    std::string quantizerName;
};

enum class BmpDialogMode : int { Defaults = 0, NewFile = 1, ImageProperties = 2, Save = 3 };

// Runs the properties dialog: true when it ended with OK.
bool RunBmpPropertiesDialog(HWND parent, BmpDialogMode mode, BmpProperties& properties);

inline constexpr char kDefaultQuantizer[] = "Median Cut";
// The size of a new image when none is stored, or one that no image may have.
inline constexpr std::uint32_t kBuiltInWidth = 640;
inline constexpr std::uint32_t kBuiltInHeight = 480;

// The stored defaults, each key in its order, or its built-in value.
void ReadBmpDefaults(BmpProperties& properties);
void WriteBmpDefaults(const BmpProperties& properties);

// Palette entries of a depth: 2, 16, 256, or 0 above 8 bits.
inline std::uint32_t ColourCount(std::uint32_t bitsPerPixel) {
    return bitsPerPixel == 1 ? 2u : bitsPerPixel == 4 ? 16u : bitsPerPixel == 8 ? 256u : 0u;
}
// Why no bitmap may have this size, or an empty text: a bitmap has at
// least one pixel, and its pixels keep to the document limit.
inline std::string BmpSizeRefusal(long long width, long long height) {
    if (width < 1 || height < 1) return "A bitmap is at least 1 pixel wide and 1 high";
    return WithinPixelLimit(width, height) ? std::string() : PixelLimitText();
}
// The same, for a file of this header type: the OS/2 1.X header holds
// sizes of 16 bits.
inline std::string BmpSizeRefusal(int headerType, long long width, long long height) {
    constexpr long long kMostOs2v1Side = 0xFFFF;
    if (headerType == kOs2v1 && (width > kMostOs2v1Side || height > kMostOs2v1Side))
        return "An OS/2 1.X bitmap is at most 65535 pixels wide and 65535 high";
    return BmpSizeRefusal(width, height);
}

inline bool IsBmpDepth(std::uint32_t bitsPerPixel) {
    return bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 16 ||
           bitsPerPixel == 24 || bitsPerPixel == 32;
}

}  // namespace qorv
