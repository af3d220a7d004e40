#include "gif_writer.h"

#include "framework/core/export_frame.h"
#include "framework/core/safe_save.h"

#include <gif_lib.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <string_view>

namespace qorv::gif {

namespace {

constexpr std::string_view kLoopApplication = "NETSCAPE2.0";
constexpr std::uint8_t kLoopSubBlock = 1;
constexpr int kControlBlockBytes = 4;
constexpr int kDisposalShift = 2;
constexpr std::uint8_t kDisposalMask = 0x07;
constexpr std::uint8_t kTransparentFlag = 0x01;
constexpr std::size_t kMaxBlockBytes = 255;

int WriteToSave(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* save = static_cast<SafeSave*>(gif->UserData);
    return save->Write(bytes, static_cast<std::size_t>(length)) ? length : 0;
}

struct MapFree {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};
using ColourMap = std::unique_ptr<ColorMapObject, MapFree>;

// A giflib colour map of a palette whose size is a power of two.
ColourMap MapOf(const Palette& palette) {
    static_assert(sizeof(GifColorType) == sizeof(RgbByte), "both are three bytes, red first");
    return ColourMap(GifMakeMapObject(static_cast<int>(palette.size()),
                                      reinterpret_cast<const GifColorType*>(palette.data())));
}

struct EncoderCloser {
    void operator()(GifFileType* gif) const { EGifCloseFile(gif, nullptr); }
};
using Encoder = std::unique_ptr<GifFileType, EncoderCloser>;

std::uint8_t Low(int value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}
std::uint8_t High(int value) {
    return static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

class RecordWriter {
  public:
    RecordWriter(GifFileType& gif, const GifData& data) : gif_(gif), data_(data), settings_(data.settings) {}

    bool Run() {
        const bool gif89 = settings_.type == kGif89a;
        const bool several = settings_.imageCount > 1;
        if (!WriteScreen()) return false;
        if (gif89 && several && (settings_.loopCount != 0 || data_.endlessLoop) && !WriteLoop()) return false;
        for (std::size_t i = 0; i < data_.images.size(); ++i) {
            const GifImageSettings& record = settings_.images[i];
            if (gif89 && (several || record.transparent != 0) && !WriteControl(i)) return false;
            if (!WriteImage(data_.images[i], record)) return false;
        }
        return !gif89 || WriteComments();
    }

  private:
    bool HasGlobalTable() const {
        return settings_.hasGlobalPalette != 0 ||
               std::any_of(settings_.images.begin(), settings_.images.end(),
                           [](const GifImageSettings& record) { return record.hasLocalPalette == 0; });
    }

    // The canvas as the settings hold it: the file's screen, the answers,
    // or for a document that the host filled, the one that covers its images.
    bool WriteScreen() {
        const int colourResolution = std::clamp(settings_.colorResBits, 1, kMaxPaletteBits);
        ColourMap map;
        int background = 0;
        if (HasGlobalTable()) {
            map = MapOf(data_.globalPalette);
            if (map == nullptr) return false;
            background = NearestEntry(data_.globalPalette, ToBytes(settings_.background));
        }
        return EGifPutScreenDesc(&gif_, settings_.width, settings_.height, colourResolution, background,
                                 map.get()) == GIF_OK;
    }

    bool WriteLoop() {
        const std::uint8_t count[] = {kLoopSubBlock, Low(settings_.loopCount), High(settings_.loopCount)};
        return EGifPutExtensionLeader(&gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
               EGifPutExtensionBlock(&gif_, static_cast<int>(kLoopApplication.size()),
                                     kLoopApplication.data()) == GIF_OK &&
               EGifPutExtensionBlock(&gif_, sizeof count, count) == GIF_OK &&
               EGifPutExtensionTrailer(&gif_) == GIF_OK;
    }

    const Palette& TableOf(const GifImage& image) const {
        return image.palette.empty() ? data_.globalPalette : image.palette;
    }

    // The file's own transparent entry while the image holds the file's
    // indices and its colour is still the one asked for; otherwise the
    // entry nearest the transparent colour.
    std::uint8_t TransparentEntry(const GifImage& image, const GifImageSettings& record) const {
        const Palette& table = TableOf(image);
        const RgbByte colour = ToBytes(record.transparentColor);
        const int kept = image.transparentIndex;
        if (kept >= 0 && kept < static_cast<int>(table.size()) && SameColour(table[kept], colour))
            return static_cast<std::uint8_t>(kept);
        return static_cast<std::uint8_t>(NearestEntry(table, colour));
    }

    bool WriteControl(std::size_t i) {
        const GifImageSettings& record = settings_.images[i];
        const bool transparent = record.transparent != 0;
        const int delay = std::clamp(record.delay, 0, kMaxDelay);
        // A reserved method read from a file goes back as it came.
        const auto disposal = static_cast<std::uint8_t>(std::clamp<int>(record.disposal, 0, kDisposalMask));
        const std::uint8_t block[kControlBlockBytes] = {
            static_cast<std::uint8_t>((disposal << kDisposalShift) | (transparent ? kTransparentFlag : 0)),
            Low(delay), High(delay),
            transparent ? TransparentEntry(data_.images[i], record) : std::uint8_t{0}};
        return EGifPutExtension(&gif_, GRAPHICS_EXT_FUNC_CODE, kControlBlockBytes, block) == GIF_OK;
    }

    bool WriteImage(const GifImage& image, const GifImageSettings& record) {
        const auto width = static_cast<int>(image.PixelWidth(record));
        const auto height = static_cast<int>(image.PixelHeight(record));
        ColourMap map;
        if (record.hasLocalPalette != 0) {
            map = MapOf(image.palette);
            if (map == nullptr) return false;
        }
        // giflib drops the previous image's table without freeing it when an
        // image comes without one.
        if (map == nullptr && gif_.Image.ColorMap != nullptr) {
            GifFreeMapObject(gif_.Image.ColorMap);
            gif_.Image.ColorMap = nullptr;
        }
        if (EGifPutImageDesc(&gif_, record.left, record.top, width, height, record.interlaced != 0,
                             map.get()) != GIF_OK)
            return false;
        // giflib masks the indices of the row it is given, in place; they
        // already lie within the table, so a row is lent to it unchanged.
        std::vector<std::uint8_t> blankRow(image.blank ? static_cast<std::size_t>(width) : 0);
        auto rowOf = [&](int row) {
            return image.blank ? blankRow.data() : const_cast<std::uint8_t*>(image.indices.Row(row));
        };
        if (record.interlaced == 0) {
            for (int row = 0; row < height; ++row)
                if (EGifPutLine(&gif_, rowOf(row), width) != GIF_OK) return false;
            return true;
        }
        static constexpr int kPassStart[] = {0, 4, 2, 1};
        static constexpr int kPassStep[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int row = kPassStart[pass]; row < height; row += kPassStep[pass])
                if (EGifPutLine(&gif_, rowOf(row), width) != GIF_OK) return false;
        return true;
    }

    // The comment lines, empty ones dropped, cut into blocks of at most 255
    // bytes, all in one comment extension.
    bool WriteComments() {
        std::vector<std::string_view> blocks;
        std::string_view text = settings_.comments;
        while (!text.empty()) {
            const std::size_t end = std::min(text.find('\n'), text.size());
            for (std::string_view line = text.substr(0, end); !line.empty();) {
                blocks.push_back(line.substr(0, kMaxBlockBytes));
                line.remove_prefix(std::min(line.size(), kMaxBlockBytes));
            }
            text.remove_prefix(std::min(text.size(), end + 1));
        }
        if (blocks.empty()) return true;
        if (EGifPutExtensionLeader(&gif_, COMMENT_EXT_FUNC_CODE) != GIF_OK) return false;
        for (std::string_view block : blocks)
            if (EGifPutExtensionBlock(&gif_, static_cast<int>(block.size()), block.data()) != GIF_OK)
                return false;
        return EGifPutExtensionTrailer(&gif_) == GIF_OK;
    }

    GifFileType& gif_;
    const GifData& data_;
    const GifSettings& settings_;
};

}  // namespace

int CheckWritable(const GifData& data) {
    const GifSettings& settings = data.settings;
    if (settings.width > kMaxFileDimension || settings.height > kMaxFileDimension)
        return FailWith("Canvas too large for a GIF file", -1);
    for (std::size_t i = 0; i < data.images.size(); ++i) {
        const GifImage& image = data.images[i];
        const GifImageSettings& record = settings.images[i];
        if (image.relaxed) return FailWith(kReleasedImageMessage, -1);
        if (!WithinFileEdge(record.left, image.PixelWidth(record)) ||
            !WithinFileEdge(record.top, image.PixelHeight(record)))
            return FailWith(kTooLargeForFileMessage, -1);
    }
    return 1;
}

int WriteGifFile(const char* path, const GifData& data) {
    SafeSave save(path);
    if (!save.ok()) return FailWith("Unable to open file", -1);
    int error = 0;
    Encoder gif(EGifOpen(&save, WriteToSave, &error));
    if (gif == nullptr) return FailWith("Unable to open file", -1);
    EGifSetGifVersion(gif.get(), data.settings.type == kGif89a);
    if (!RecordWriter(*gif, data).Run()) return -1;
    // The close writes the trailer; a close or a commit that fails is a
    // failed save, and the old file stays.
    if (EGifCloseFile(gif.release(), &error) != GIF_OK) return -1;
    return save.Commit() ? 1 : -1;
}

}  // namespace qorv::gif
