// BmpDocument: the document of the BMP format, one colour image with all that
// a bitmap file says about it.  Pixels are kept at 8 bits a component: the
// colours that were put or read, and palette indices once the image has been
// reduced to a palette (or was read as one).
#pragma once

#include "bmp_file_layout.h"
#include "bmp_properties.h"
#include "formats/common/image_document.h"
#include "framework/core/pixel_row_buffer.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace qorv {

struct BmpRgb {
    std::uint8_t red, green, blue;
};
static_assert(sizeof(BmpRgb) == 3, "a pixel is three bytes");

inline constexpr std::uint32_t kDefaultRedMask = 0x7C00;
inline constexpr std::uint32_t kDefaultGreenMask = 0x03E0;
inline constexpr std::uint32_t kDefaultBlueMask = 0x001F;

enum BmpCompression : std::uint32_t { kBmpRgb = 0, kBmpRle8 = 1, kBmpRle4 = 2, kBmpBitFields = 3 };

class BmpDocument final : public ImageDocument {
  public:
    BmpDocument() { Reset(); }

    int Reset() override;
    int CreateNew(HWND parent) override;
    int GetImageCount() override { return height != 0 ? 1 : 0; }
    int SetImageCount(int count) override;
    int GetImageInfo(int index, int* width, int* height, int* isGray, int* hasAlpha) override;
    int GetImageData(int index, ImageHandle gray, ImageHandle colour, ImageHandle alpha) override;
    int RelaxImageData(int index) override;
    int EditImageProps(HWND parent, int index) override;
    int PutImage(int index, int width, int height, int isGray, int hasAlpha, ImageHandle gray,
                 ImageHandle colour, ImageHandle alpha) override;
    int LoadFile(const char* path) override;
    int PreSave(HWND parent, int repeat) override;
    int SaveFile(const char* path) override;

    // Makes header, palette and pixels agree with the settings before a save:
    // the depth's pixels are made from what is held, through the host's
    // quantizer where a palette is wanted.  False when that cannot be done.
    bool PrepareForSave();

    // What the file says.
    int headerType = kWindows31;
    std::uint32_t bitsPerPixel = 24;
    std::uint32_t compression = kBmpRgb;
    bool topDown = false;
    std::array<std::int32_t, 9> endpoints{};
    std::array<std::uint32_t, 3> gammas{};
    std::string quantizerName;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    std::uint32_t coloursUsed = 0;
    std::uint32_t coloursImportant = 0;
    std::uint32_t redMask = kDefaultRedMask;
    std::uint32_t greenMask = kDefaultGreenMask;
    std::uint32_t blueMask = kDefaultBlueMask;
    std::uint32_t alphaMask = 0;

    // The pixels.
    std::vector<BmpRgb> palette;
    PixelRowBuffer<std::uint8_t> indexImage;
    PixelRowBuffer<BmpRgb> rgbImage;
    // Which of the two images holds this image's pixels; both may.
    bool indexHeld = false;
    bool rgbHeld = false;
    // A new image is black, and holds no pixels until a save needs them: a
    // host that puts an image of its own after the image count takes no
    // memory for one that it replaces.
    bool blackHeld = false;
    // The colour count and quantizer that made indexImage out of rgbImage;
    // a count of 0 when the indices were read from a file or made black.
    std::uint32_t indexColours = 0;
    int indexQuantizer = 0;

  private:
    // The answers that the dialog edits, from the document.
    BmpProperties Answers() const;
    void TakeAnswers(const BmpProperties& answers);
    // Reduces rgbImage to colours palette entries through the named
    // quantizer.
    bool Quantize(std::uint32_t colours);
    // rgbImage from indexImage and the palette; black past the palette.
    bool ExpandIndices();
    bool HoldsPixels() const { return indexHeld || rgbHeld || blackHeld; }
    // The pixels of a black image, at the document's depth.
    void MakeBlackPixels();
};

// The bitmap codec.  Both return 1 when done and -1 on any error.
int ReadBmpFile(BmpDocument& document, std::FILE* file);
int WriteBmpFile(BmpDocument& document, std::FILE* file);
// True when the file starts with the two signature bytes "BM".
bool HasBmpSignature(std::FILE* file);
// The masks that 16- and 32-bit pixels follow, in reading and writing alike:
// those that the file gives for bit-field data, and those of a Windows 95
// header that gives any for plain pixels (the header carries the document's
// masks); otherwise the default layout of the depth.
BitFieldMasks PixelMasks(const BmpDocument& document);

}  // namespace qorv
