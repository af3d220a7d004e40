#include "gif_reader.h"

#include "formats/common/image_document.h"
#include "formats/common/read_file.h"
#include "framework/core/export_frame.h"

#include <qorv/sample.h>

#include <gif_lib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

namespace qorv::gif {

namespace {

constexpr int kSignatureBytes = 6;
constexpr int kControlBlockBytes = 4;
constexpr int kLoopBlockBytes = 3;
constexpr std::string_view kLoopApplication = "NETSCAPE2.0";
constexpr std::uint8_t kTransparentFlag = 0x01;
constexpr int kDisposalShift = 2;
constexpr std::uint8_t kDisposalMask = 0x07;

// The most pixels that one byte of image data can stand for: a code of one
// bit (the smallest a decoder accepts) expands to at most 4096 pixels.  A
// size that the rest of the file cannot supply is refused before memory is
// taken for it.
constexpr long long kMostPixelsPerDataByte = 8 * 4096;

// The file as giflib's input: a stream with a count of the bytes taken.
struct Source {
    std::FILE* file = nullptr;
    long long size = 0;
    long long consumed = 0;

    long long Remaining() const { return size - consumed; }
};

int ReadSource(GifFileType* gif, GifByteType* bytes, int length) {
    auto* source = static_cast<Source*>(gif->UserData);
    const std::size_t got = std::fread(bytes, 1, static_cast<std::size_t>(length), source->file);
    source->consumed += static_cast<long long>(got);
    return static_cast<int>(got);
}

struct DecoderCloser {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using Decoder = std::unique_ptr<GifFileType, DecoderCloser>;

RgbByte EntryOf(const ColorMapObject& map, int index) {
    const GifColorType& colour = map.Colors[index];
    return {colour.Red, colour.Green, colour.Blue};
}

Palette PaletteOf(const ColorMapObject& map) {
    Palette palette(static_cast<std::size_t>(map.ColorCount));
    for (int entry = 0; entry < map.ColorCount; ++entry)
        palette[entry] = EntryOf(map, entry);
    return palette;
}

SampleRgb Widen(const RgbByte& colour) {
    return {ByteToSample(colour.red), ByteToSample(colour.green), ByteToSample(colour.blue)};
}

bool AnyPixelHolds(const PixelRowBuffer<std::uint8_t>& indices, int index) {
    for (std::uint32_t row = 0; row < indices.Height(); ++row) {
        const std::uint8_t* values = indices.Row(row);
        if (std::find(values, values + indices.Width(), index) != values + indices.Width()) return true;
    }
    return false;
}

// Grows a palette, with black entries, until it holds index.
void GrowToHold(Palette& palette, int& bits, int index) {
    if (index < static_cast<int>(palette.size())) return;
    while ((1 << bits) <= index)
        ++bits;
    palette.resize(std::size_t{1} << bits, RgbByte{0, 0, 0});
}

// Walks the records of an opened file into the document's data.
class RecordReader {
  public:
    RecordReader(GifFileType& gif, Source& source, GifData& data) : gif_(gif), source_(source), data_(data) {}

    int Run() {
        ReadScreen();
        for (;;) {
            GifRecordType record = UNDEFINED_RECORD_TYPE;
            if (DGifGetRecordType(&gif_, &record) == GIF_ERROR)
                return gif_.Error == D_GIF_ERR_WRONG_RECORD ? FailWith("Unknown GIF record type", -1) : -1;
            int result = 1;
            switch (record) {
                case IMAGE_DESC_RECORD_TYPE:
                    result = ReadImage();
                    break;
                case EXTENSION_RECORD_TYPE:
                    result = ReadExtension();
                    break;
                case TERMINATE_RECORD_TYPE:
                    return 1;
                default:
                    return FailWith("Unknown GIF record type", -1);
            }
            if (result != 1) return result;
        }
    }

  private:
    void ReadScreen() {
        GifSettings& settings = data_.settings;
        settings.width = gif_.SWidth;
        settings.height = gif_.SHeight;
        settings.colorResBits = gif_.SColorResolution;
        if (gif_.SColorMap != nullptr) {
            settings.hasGlobalPalette = 1;
            settings.globalPaletteBits = gif_.SColorMap->BitsPerPixel;
            data_.globalPalette = PaletteOf(*gif_.SColorMap);
            // A background index outside the table leaves the background black.
            if (gif_.SBackGroundColor >= 0 && gif_.SBackGroundColor < gif_.SColorMap->ColorCount)
                settings.background = Widen(EntryOf(*gif_.SColorMap, gif_.SBackGroundColor));
        } else {
            settings.hasGlobalPalette = 0;
            data_.globalPalette.clear();
            settings.background = {};
        }
        settings.imageCount = 0;
        settings.images.clear();
        data_.images.clear();
        pending_ = {};
        pendingTransparent_ = -1;
    }

    int ReadImage() {
        if (DGifGetImageDesc(&gif_) == GIF_ERROR) return -1;
        const GifImageDesc& desc = gif_.Image;
        const long long pixels = static_cast<long long>(desc.Width) * desc.Height;
        if (!WithinPixelLimit(desc.Width, desc.Height) ||
            pixels > source_.Remaining() * kMostPixelsPerDataByte)
            return FailWith("Invalid GIF image size", -1);
        // The images read so far and this one together, before it takes
        // memory.
        if (!documentPixels_.Add(desc.Width, desc.Height)) return PixelLimitFailure(-1);
        GifImage image;
        pending_.left = desc.Left;
        pending_.top = desc.Top;
        pending_.width = desc.Width;
        pending_.height = desc.Height;
        pending_.interlaced = desc.Interlace ? 1 : 0;
        if (desc.ColorMap != nullptr) {
            pending_.hasLocalPalette = 1;
            pending_.localPaletteBits = desc.ColorMap->BitsPerPixel;
            image.palette = PaletteOf(*desc.ColorMap);
        }
        if (!image.indices.Resize(static_cast<std::uint32_t>(desc.Width),
                                  static_cast<std::uint32_t>(desc.Height)))
            return -1;
        if (pixels == 0 ? !SkipImageData() : !ReadRows(image.indices, pending_.interlaced != 0)) return -1;
        if (pendingTransparent_ >= 0) TakeTransparency(image);
        data_.settings.images.push_back(pending_);
        data_.images.push_back(std::move(image));
        data_.settings.imageCount += 1;
        pending_ = {};
        pendingTransparent_ = -1;
        return 1;
    }

    bool ReadRows(PixelRowBuffer<std::uint8_t>& indices, bool interlaced) {
        const int width = static_cast<int>(indices.Width());
        const std::uint32_t height = indices.Height();
        if (!interlaced) {
            for (std::uint32_t row = 0; row < height; ++row)
                if (DGifGetLine(&gif_, indices.Row(row), width) == GIF_ERROR) return false;
            return true;
        }
        static constexpr std::uint32_t kPassStart[] = {0, 4, 2, 1};
        static constexpr std::uint32_t kPassStep[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (std::uint32_t row = kPassStart[pass]; row < height; row += kPassStep[pass])
                if (DGifGetLine(&gif_, indices.Row(row), width) == GIF_ERROR) return false;
        return true;
    }

    // The pending transparent index, for an image whose rows are read.  Tools
    // that save bytes write an index past the colour table, and decoders
    // show the pixels that hold it transparent: the table grows to hold it,
    // as a black entry (what those pixels show as colour), so that they keep
    // an entry of their own within the table written.  Such an index that no
    // pixel holds leaves the image opaque, as it shows.
    void TakeTransparency(GifImage& image) {
        const int index = pendingTransparent_;
        const bool own = !image.palette.empty();
        Palette& palette = own ? image.palette : data_.globalPalette;
        if (index >= static_cast<int>(palette.size())) {
            if (!AnyPixelHolds(image.indices, index)) return;
            if (!palette.empty())
                GrowToHold(palette, own ? pending_.localPaletteBits : data_.settings.globalPaletteBits,
                           index);
        }
        const RgbByte colour = index < static_cast<int>(palette.size()) ? palette[index] : RgbByte{0, 0, 0};
        pending_.transparent = 1;
        pending_.transparentColor = Widen(colour);
        image.transparentIndex = index;
        image.transparentColour = colour;
    }

    // An image without pixels still carries its code blocks.
    bool SkipImageData() {
        int codeSize = 0;
        GifByteType* block = nullptr;
        if (DGifGetCode(&gif_, &codeSize, &block) == GIF_ERROR) return false;
        while (block != nullptr)
            if (DGifGetCodeNext(&gif_, &block) == GIF_ERROR) return false;
        return true;
    }

    bool SkipBlocks(GifByteType* block) {
        while (block != nullptr)
            if (DGifGetExtensionNext(&gif_, &block) == GIF_ERROR) return false;
        return true;
    }

    int ReadExtension() {
        int label = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(&gif_, &label, &block) == GIF_ERROR) return -1;
        switch (label) {
            case GRAPHICS_EXT_FUNC_CODE:
                if (block == nullptr || block[0] != kControlBlockBytes)
                    return FailWith("Invalid GIF control block", -1);
                // Reserved methods (4 to 7) are kept as read, to be written back.
                pending_.disposal = (block[1] >> kDisposalShift) & kDisposalMask;
                pending_.delay = block[2] | (block[3] << 8);
                pendingTransparent_ = (block[1] & kTransparentFlag) != 0 ? block[4] : -1;
                break;
            case COMMENT_EXT_FUNC_CODE:
                if (block == nullptr || block[0] == 0) return FailWith("Invalid GIF comment", -1);
                while (block != nullptr) {
                    AppendComment(block);
                    if (DGifGetExtensionNext(&gif_, &block) == GIF_ERROR) return -1;
                }
                return 1;
            case APPLICATION_EXT_FUNC_CODE:
                if (block == nullptr || block[0] == 0) return FailWith("Invalid GIF extension", -1);
                if (block[0] == kLoopApplication.size() &&
                    std::memcmp(block + 1, kLoopApplication.data(), kLoopApplication.size()) == 0) {
                    if (DGifGetExtensionNext(&gif_, &block) == GIF_ERROR) return -1;
                    if (block == nullptr || block[0] != kLoopBlockBytes || block[1] != 1) return -1;
                    data_.settings.loopCount = block[2] | (block[3] << 8);
                    data_.endlessLoop = data_.settings.loopCount == 0;
                }
                break;
            default:
                break;
        }
        return SkipBlocks(block) ? 1 : -1;
    }

    void AppendComment(const GifByteType* block) {
        const char* text = reinterpret_cast<const char*>(block + 1);
        const std::size_t length = strnlen(text, block[0]);
        std::string& comments = data_.settings.comments;
        if (!comments.empty()) comments += '\n';
        comments.append(text, length);
    }

    GifFileType& gif_;
    Source& source_;
    GifData& data_;
    GifImageSettings pending_;
    int pendingTransparent_ = -1;
    DocumentPixels documentPixels_;
};

}  // namespace

int ReadGifType(std::FILE* file) {
    char signature[kSignatureBytes] = {};
    if (std::fread(signature, 1, kSignatureBytes, file) != kSignatureBytes) return -1;
    const std::string_view text(signature, kSignatureBytes);
    if (text == "GIF87a") return kGif87a;
    if (text == "GIF89a") return kGif89a;
    return -1;
}

int ReadGifFile(const char* path, GifData& data) {
    data.settings.type = -1;
    {
        const ReadFile file = OpenForReading(path);
        if (file == nullptr && PluginLastMessage().severity != LastMessage::kSuccess)
            return -1;  // no regular file
        if (file != nullptr) data.settings.type = ReadGifType(file.get());
    }
    if (data.settings.type < 0) return FailWith("Unable to determine GIF type", -1);

    Source source;
    const ReadFile file = OpenForReading(path);
    struct stat status {};
    if (file == nullptr || ::fstat(::fileno(file.get()), &status) != 0)
        return FailWith("Unable to open file", -1);
    source.file = file.get();
    source.size = status.st_size;
    int error = 0;
    Decoder gif(DGifOpen(&source, ReadSource, &error));
    if (gif == nullptr) return FailWith("Unable to open file", -1);
    const int result = RecordReader(*gif, source, data).Run();
    return DGifCloseFile(gif.release(), &error) == GIF_ERROR ? -1 : result;
}

}  // namespace qorv::gif
