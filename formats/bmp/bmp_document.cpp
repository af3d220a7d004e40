#include "bmp_document.h"

#include "formats/common/accept_image_planes.h"
#include "formats/common/quantizer_list.h"
#include "formats/common/read_file.h"
#include "formats/common/sample_rows.h"
#include "framework/core/export_frame.h"
#include "framework/core/host_guards.h"
#include "framework/core/safe_save.h"

#include <algorithm>
#include <memory>
#include <new>

namespace qorv {

namespace {

// The answers of the latest save dialog, shared by every document of the
// plug-in and kept for repeated saves.
struct BmpSaveAnswers {
    bool valid = false;
    int headerType = kWindows31;
    std::uint32_t bitsPerPixel = 24;
    std::uint32_t compression = kBmpRgb;
    bool topDown = false;
    std::array<std::int32_t, 9> endpoints{};
    std::array<std::uint32_t, 3> gammas{};
    std::string quantizerName;
};

BmpSaveAnswers& SaveAnswers() {
    static BmpSaveAnswers answers;
    return answers;
}

// The compression that the dialog's box asks for at a depth.
std::uint32_t CompressionFor(bool compressed, std::uint32_t bitsPerPixel) {
    if (!compressed) return kBmpRgb;
    return bitsPerPixel == 8 ? kBmpRle8 : bitsPerPixel == 4 ? kBmpRle4 : kBmpRgb;
}

bool ValidCompression(std::uint32_t compression, std::uint32_t bitsPerPixel) {
    switch (compression) {
        case kBmpRgb:
            return true;
        case kBmpRle8:
            return bitsPerPixel == 8;
        case kBmpRle4:
            return bitsPerPixel == 4;
        case kBmpBitFields:
            return bitsPerPixel == 16 || bitsPerPixel == 32;
        default:
            return false;
    }
}

}  // namespace

int BmpDocument::Reset() {
    headerType = kWindows31;
    bitsPerPixel = 24;
    compression = kBmpRgb;
    topDown = false;
    endpoints = {};
    gammas = {};
    quantizerName = kDefaultQuantizer;
    width = height = 0;
    xPelsPerMeter = yPelsPerMeter = 0;
    coloursUsed = coloursImportant = 0;
    redMask = kDefaultRedMask;
    greenMask = kDefaultGreenMask;
    blueMask = kDefaultBlueMask;
    alphaMask = 0;
    palette.clear();
    indexImage.Clear();
    rgbImage.Clear();
    indexHeld = rgbHeld = blackHeld = false;
    indexColours = 0;
    indexQuantizer = 0;
    return 1;
}

BmpProperties BmpDocument::Answers() const {
    BmpProperties answers;
    answers.quantizerName = quantizerName;
    answers.bitsPerPixel = static_cast<int>(bitsPerPixel);
    answers.headerType = headerType;
    answers.compressed = compression != kBmpRgb;
    answers.width = width;
    answers.height = height;
    answers.bottomUp = !topDown;
    answers.endpoints = endpoints;
    answers.gammas = gammas;
    return answers;
}

void BmpDocument::TakeAnswers(const BmpProperties& answers) {
    headerType = answers.headerType;
    bitsPerPixel = static_cast<std::uint32_t>(answers.bitsPerPixel);
    compression = CompressionFor(answers.compressed, bitsPerPixel);
    topDown = !answers.bottomUp;
    endpoints = answers.endpoints;
    gammas = answers.gammas;
    quantizerName = answers.quantizerName;
}

int BmpDocument::CreateNew(HWND parent) {
    BmpProperties answers;
    ListQuantizers(HostCookieValue(), Host().enumQuantizers, answers.quantizers);
    ReadBmpDefaults(answers);
    if (parent != nullptr && !RunBmpPropertiesDialog(parent, BmpDialogMode::NewFile, answers)) return 0;

    // Stored defaults that no dialog wrote: the nearest thing a file can
    // hold, so that a save works whatever is stored.
    if (answers.headerType < 0 || answers.headerType >= kBmpHeaderTypeCount) answers.headerType = kWindows31;
    if (!IsBmpDepth(static_cast<std::uint32_t>(answers.bitsPerPixel)) ||
        (answers.headerType == kOs2v1 && (answers.bitsPerPixel == 16 || answers.bitsPerPixel == 32)))
        answers.bitsPerPixel = 24;
    if (!BmpSizeRefusal(answers.headerType, answers.width, answers.height).empty()) {
        answers.width = kBuiltInWidth;
        answers.height = kBuiltInHeight;
    }

    Reset();
    TakeAnswers(answers);
    width = answers.width;
    height = answers.height;
    coloursUsed = coloursImportant = ColourCount(bitsPerPixel);
    // A black palette image has every entry black.
    palette.assign(ColourCount(bitsPerPixel), BmpRgb{0, 0, 0});
    blackHeld = true;
    return 1;
}

void BmpDocument::MakeBlackPixels() {
    if (bitsPerPixel >= 16) {
        if (!rgbImage.Resize(width, height)) throw std::bad_alloc();
        rgbImage.Fill({0, 0, 0});
        rgbHeld = true;
    } else {
        if (!indexImage.Resize(width, height)) throw std::bad_alloc();
        indexImage.Fill(0);
        indexHeld = true;
    }
    blackHeld = false;
}

int BmpDocument::SetImageCount(int count) {
    const auto wanted = static_cast<std::uint32_t>(count);
    if (wanted > 1) return 0;
    if (wanted == 0) return Reset();
    return height != 0 || CreateNew(nullptr) == 1 ? 1 : 0;
}

int BmpDocument::GetImageInfo(int index, int* widthOut, int* heightOut, int* isGray, int* hasAlpha) {
    if (index != 0 || height == 0 || !HoldsPixels()) return 0;
    *widthOut = static_cast<int>(width);
    *heightOut = static_cast<int>(height);
    *isGray = 0;
    *hasAlpha = 0;
    return 1;
}

int BmpDocument::GetImageData(int index, ImageHandle gray, ImageHandle colour, ImageHandle alpha) {
    int size[2], unused[2];
    if (GetImageInfo(index, &size[0], &size[1], &unused[0], &unused[1]) == 0) return 0;
    if (!AcceptImagePlanes({size[0], size[1], false, false}, gray, colour, alpha)) return 0;
    if (!indexHeld && !rgbHeld) {
        for (std::uint32_t row = 0; row < height; ++row) {
            LockedRow<Sample> target = LockColorRow(Host(), colour, static_cast<int>(row));
            if (!target) return 0;
            std::fill_n(target.get(), std::size_t{3} * width, Sample{0});
        }
        return 1;
    }
    const bool fromIndices = indexHeld && (bitsPerPixel <= 8 || !rgbHeld);
    if (fromIndices) {
        if (Host().expandPalette == nullptr) return 0;
        WrappedBuffer<std::uint8_t> lent(Host());
        if (!lent.ok()) return 0;
        std::swap(lent.buffer(), indexImage);  // the host reads the document's own indices
        const int expanded = Host().expandPalette(static_cast<int>(palette.size()),
                                                  reinterpret_cast<const PaletteEntry*>(palette.data()),
                                                  lent.handle(), colour);
        std::swap(lent.buffer(), indexImage);
        return expanded != 0 ? 1 : 0;
    }
    const std::size_t components = std::size_t{3} * width;
    for (std::uint32_t row = 0; row < height; ++row) {
        LockedRow<Sample> target = LockColorRow(Host(), colour, static_cast<int>(row));
        if (!target) return 0;
        // A pixel is red, green, blue in both: one plain loop over components.
        WidenRow(reinterpret_cast<const std::uint8_t*>(rgbImage.Row(row)), target.get(), components);
    }
    return 1;
}

int BmpDocument::RelaxImageData(int) {
    palette.clear();
    indexImage.Clear();
    rgbImage.Clear();
    indexHeld = rgbHeld = blackHeld = false;
    return 1;
}

int BmpDocument::EditImageProps(HWND parent, int) {
    BmpProperties answers = Answers();
    ListQuantizers(HostCookieValue(), Host().enumQuantizers, answers.quantizers);
    return RunBmpPropertiesDialog(parent, BmpDialogMode::ImageProperties, answers) ? 1 : 0;
}

int BmpDocument::PutImage(int index, int newWidth, int newHeight, int, int, ImageHandle gray,
                          ImageHandle colour, ImageHandle alpha) {
    if (index != 0 || !IsBmpDepth(bitsPerPixel)) return 0;
    if (const std::string why = BmpSizeRefusal(newWidth, newHeight); !why.empty()) return FailWith(why, 0);
    if (!AcceptImagePlanes({newWidth, newHeight, false, false}, gray, colour, alpha)) return 0;
    RelaxImageData(0);
    width = static_cast<std::uint32_t>(newWidth);
    height = static_cast<std::uint32_t>(newHeight);
    // The colours are kept whatever the depth: a later save may ask for
    // another depth, palette size or quantizer.
    if (!rgbImage.Resize(width, height)) throw std::bad_alloc();
    const std::size_t components = std::size_t{3} * width;
    for (std::uint32_t row = 0; row < height; ++row) {
        LockedRow<Sample> source = LockColorRow(Host(), colour, static_cast<int>(row));
        if (!source) {
            RelaxImageData(0);
            return 0;
        }
        NarrowRow(source.get(), reinterpret_cast<std::uint8_t*>(rgbImage.Row(row)), components);
    }
    rgbHeld = true;
    if (bitsPerPixel >= 16) return 1;
    // The quantizer is given the colours as they are kept, not the host's
    // plane: a later save reduces them again, and the same colours must give
    // the same palette whichever way the file is made.
    return Quantize(ColourCount(bitsPerPixel)) ? 1 : 0;
}

bool BmpDocument::Quantize(std::uint32_t colours) {
    const int quantizer =
        FindQuantizerOrFirst(HostCookieValue(), quantizerName.c_str(), Host().enumQuantizers);
    if (quantizer == 0 || Host().quantize == nullptr || !rgbHeld) return false;

    // The quantizer reads the kept colours widened to full sample depth.
    WrappedBuffer<RgbSample> copy(Host());
    if (!copy.ok()) return false;
    if (!copy.buffer().Resize(width, height)) throw std::bad_alloc();
    for (std::uint32_t row = 0; row < height; ++row)
        WidenRow(reinterpret_cast<const std::uint8_t*>(rgbImage.Row(row)),
                 reinterpret_cast<Sample*>(copy.buffer().Row(row)), std::size_t{3} * width);
    const ImageHandle colourPlane = copy.handle();

    WrappedBuffer<std::uint8_t> indices(Host());
    if (!indices.ok()) return false;
    // The quantizer writes into an index plane of the image's size; sizing
    // it is ours, not the host's.
    if (!indices.buffer().Resize(width, height)) throw std::bad_alloc();
    PaletteEntry entries[kMaxPaletteSize] = {};
    indexHeld = false;
    if (Host().quantize(quantizer, colourPlane, static_cast<int>(colours), entries, indices.handle()) == 0)
        return false;
    PixelRowBuffer<std::uint8_t>& result = indices.buffer();
    if (result.Width() != width || result.Height() != height) return false;
    // An index past the palette would disagree with the header.
    for (std::uint32_t row = 0; row < height; ++row) {
        std::uint8_t* line = result.Row(row);
        for (std::uint32_t x = 0; x < width; ++x)
            if (line[x] >= colours) line[x] = 0;
    }
    std::swap(indexImage, result);
    palette.resize(colours);
    for (std::uint32_t i = 0; i < colours; ++i)
        palette[i] = {entries[i][0], entries[i][1], entries[i][2]};
    indexHeld = true;
    indexColours = colours;
    indexQuantizer = quantizer;
    return true;
}

bool BmpDocument::ExpandIndices() {
    if (!indexHeld) return false;
    if (!rgbImage.Resize(width, height)) throw std::bad_alloc();
    for (std::uint32_t row = 0; row < height; ++row) {
        const std::uint8_t* line = indexImage.Row(row);
        BmpRgb* pixels = rgbImage.Row(row);
        for (std::uint32_t x = 0; x < width; ++x)
            pixels[x] = line[x] < palette.size() ? palette[line[x]] : BmpRgb{0, 0, 0};
    }
    rgbHeld = true;
    return true;
}

bool BmpDocument::PrepareForSave() {
    if (!HoldsPixels() || !IsBmpDepth(bitsPerPixel)) return false;
    if (headerType < 0 || headerType >= kBmpHeaderTypeCount) return false;
    if (const std::string why = BmpSizeRefusal(headerType, width, height); !why.empty())
        return FailWith(why, false);
    if (blackHeld) MakeBlackPixels();
    if (headerType == kOs2v1 && (bitsPerPixel == 16 || bitsPerPixel == 32)) return false;
    if (!ValidCompression(compression, bitsPerPixel) || (headerType == kOs2v1 && compression != kBmpRgb))
        compression = kBmpRgb;
    // Run-length data and OS/2 1.X rows are always stored bottom-up.
    if (compression == kBmpRle8 || compression == kBmpRle4 || headerType == kOs2v1) topDown = false;

    if (bitsPerPixel >= 16) {
        if (!rgbHeld && !ExpandIndices()) return false;
        if (coloursUsed != 0) coloursUsed = static_cast<std::uint32_t>(palette.size());
        coloursImportant = std::min(coloursImportant, coloursUsed);
        return true;
    }

    const std::uint32_t colours = ColourCount(bitsPerPixel);
    if (rgbHeld) {
        const int quantizer =
            FindQuantizerOrFirst(HostCookieValue(), quantizerName.c_str(), Host().enumQuantizers);
        const bool current = indexHeld && indexColours == colours && indexQuantizer == quantizer;
        if (!current && !Quantize(colours)) return false;
    } else {
        std::uint8_t highest = 0;
        for (std::uint32_t row = 0; row < height; ++row) {
            const std::uint8_t* line = indexImage.Row(row);
            highest = std::max(highest, *std::max_element(line, line + width));
        }
        if (highest >= colours) {
            // The indices do not fit the depth: reduce their colours again.
            if (!ExpandIndices() || !Quantize(colours)) return false;
        }
    }
    palette.resize(colours, BmpRgb{0, 0, 0});
    coloursUsed = colours;
    coloursImportant = coloursImportant == 0 ? 0 : std::min(coloursImportant, colours);
    return true;
}

int BmpDocument::LoadFile(const char* path) {
    const ReadFile file = OpenForReading(path);
    if (file == nullptr) return -1;
    Reset();
    const int result = ReadBmpFile(*this, file.get());
    if (result != 1) RelaxImageData(0);
    return result;
}

int BmpDocument::PreSave(HWND parent, int repeat) {
    BmpSaveAnswers& saved = SaveAnswers();
    if (repeat != 0) {
        if (!saved.valid) return -1;
        headerType = saved.headerType;
        bitsPerPixel = saved.bitsPerPixel;
        compression = saved.compression;
        topDown = saved.topDown;
        endpoints = saved.endpoints;
        gammas = saved.gammas;
        quantizerName = saved.quantizerName;
    } else {
        BmpProperties answers = Answers();
        ListQuantizers(HostCookieValue(), Host().enumQuantizers, answers.quantizers);
        if (!RunBmpPropertiesDialog(parent, BmpDialogMode::Save, answers)) return 0;
        TakeAnswers(answers);
        saved = {true, headerType, bitsPerPixel, compression, topDown, endpoints, gammas, quantizerName};
    }
    coloursUsed = coloursImportant = ColourCount(bitsPerPixel);
    return 1;
}

int BmpDocument::SaveFile(const char* path) {
    if (path == nullptr || !PrepareForSave()) return -1;
    SafeSave save(path);
    if (!save.ok()) return -1;
    // The file counts as written only once it is closed and in place.
    return WriteBmpFile(*this, save.stream()) == 1 && save.Commit() ? 1 : -1;
}

}  // namespace qorv
