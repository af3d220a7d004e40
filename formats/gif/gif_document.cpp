#include "gif_document.h"

#include "gif_reader.h"
#include "gif_save_fit.h"
#include "gif_settings_dialog.h"
#include "gif_writer.h"

#include "formats/common/accept_image_planes.h"
#include "formats/common/quantizer_list.h"
#include "formats/common/sample_rows.h"
#include "framework/core/host_guards.h"

#include <algorithm>
#include <utility>

namespace qorv::gif {

namespace {

constexpr RgbByte kBlack{0, 0, 0};

std::vector<QuantizerEntry> HostQuantizers() {
    std::vector<QuantizerEntry> list;
    ListQuantizers(HostCookieValue(), Host().enumQuantizers, list);
    return list;
}

// Lends an image's own index plane to the host for the guard's lifetime,
// without copying it: the plane moves into the wrapped buffer and back.
class LentIndices {
  public:
    explicit LentIndices(PixelRowBuffer<std::uint8_t>& owner) : wrapped_(Host()), owner_(owner) {
        std::swap(wrapped_.buffer(), owner_);
    }
    LentIndices(const LentIndices&) = delete;
    LentIndices& operator=(const LentIndices&) = delete;
    ~LentIndices() { std::swap(wrapped_.buffer(), owner_); }

    bool ok() const { return wrapped_.ok(); }
    ImageHandle handle() const { return wrapped_.handle(); }

  private:
    WrappedBuffer<std::uint8_t> wrapped_;
    PixelRowBuffer<std::uint8_t>& owner_;
};

// A copy of a host colour plane in bytes: the colours that were put.
bool KeepColours(ImageHandle colour, std::uint32_t width, std::uint32_t height,
                 PixelRowBuffer<RgbByte>& kept) {
    if (!kept.Resize(width, height)) throw std::bad_alloc();
    for (std::uint32_t row = 0; row < height; ++row) {
        const LockedRow<Sample> samples = LockColorRow(Host(), colour, static_cast<int>(row));
        if (!samples) return false;
        NarrowRow(samples.get(), reinterpret_cast<std::uint8_t*>(kept.Row(row)), std::size_t{3} * width);
    }
    return true;
}

// Put marks its transparent pixels with this index, all others 0, for the
// reduction to set apart.
constexpr std::uint8_t kTransparentMark = 1;

// The pixels that showed transparent in the image that put replaces, when
// it is of the same size, keep an entry of their own in put: the colours
// that the host hands over cannot tell them from opaque pixels of their
// colour.  False when there are none to keep.
bool KeepTransparentPixels(const GifImage& before, GifImage& put) {
    PixelMask mask;
    if (before.relaxed)
        mask = before.releasedTransparency;
    else if (before.transparentIndex >= 0 && !before.blank)
        mask = PixelMask(before.indices, before.transparentIndex);
    if (!mask.held() || mask.Width() != put.indices.Width() || mask.Height() != put.indices.Height())
        return false;
    mask.Mark(put.indices, kTransparentMark);
    put.transparentIndex = kTransparentMark;
    put.transparentColour = before.transparentColour;
    return true;
}

// Otherwise a transparent image is transparent where it shows its
// transparent colour, and nowhere else: those pixels, too, take an entry of
// their own, which no opaque pixel of a nearby colour is reduced to.
void MarkTransparentColour(GifImage& put, const RgbByte& colour) {
    for (std::uint32_t row = 0; row < put.indices.Height(); ++row) {
        const RgbByte* colours = put.putColours.Row(row);
        std::uint8_t* indices = put.indices.Row(row);
        for (std::uint32_t x = 0; x < put.indices.Width(); ++x)
            indices[x] = SameColour(colours[x], colour) ? kTransparentMark : 0;
    }
    put.transparentIndex = kTransparentMark;
    put.transparentColour = colour;
}

bool ImagesWithinFileEdges(const std::vector<GifImageSettings>& records) {
    return std::all_of(records.begin(), records.end(), [](const GifImageSettings& record) {
        return WithinFileEdge(record.left, record.width) && WithinFileEdge(record.top, record.height);
    });
}

}  // namespace

int GifDocument::Reset() {
    data_ = GifData{};
    canvasFollowsImages_ = false;
    return 1;
}

bool GifDocument::ValidIndex(int index) const {
    return static_cast<unsigned>(index) < static_cast<unsigned>(std::max(data_.settings.imageCount, 0)) ||
           FailWith("Invalid image index", false);
}

void GifDocument::AllocateImages(int count) {
    const std::size_t target = static_cast<std::size_t>(std::max(count, 0));
    if (data_.images.size() > target) data_.images.resize(target);
    while (data_.images.size() < target) {
        const GifImageSettings& record = data_.settings.images[data_.images.size()];
        GifImage image;
        image.blank = true;
        image.palette.assign(std::size_t{1} << EffectiveBits(record.localPaletteBits), kBlack);
        data_.images.push_back(std::move(image));
    }
}

int GifDocument::CreateNew(HWND parent) {
    GifSettings settings;
    settings.ReadDefaults(Host().readSetting, HostCookieValue());
    if (!RunSettingsDialog(parent, DialogMode::CreateNew, settings, 0, HostQuantizers())) return 0;
    if (!ImagesWithinPixelLimit(settings.images)) return PixelLimitFailure(-1);
    Reset();
    data_.settings = std::move(settings);
    data_.globalPalette.assign(std::size_t{1} << EffectiveBits(data_.settings.globalPaletteBits), kBlack);
    AllocateImages(data_.settings.imageCount);
    return 1;
}

int GifDocument::SetImageCount(int count) {
    if (count < 0) return 0;
    if (count == data_.settings.imageCount) return 1;
    // A document that is neither created nor loaded is being filled by the
    // host: it starts from the stored defaults.
    const bool fresh = data_.settings.imageCount == 0 && data_.settings.width == 0;
    // The new records take the stored defaults; a count whose images would
    // pass the pixel limit changes nothing.
    GifSettings settings = data_.settings;
    if (fresh) settings.ReadDefaults(Host().readSetting, HostCookieValue());
    settings.imageCount = count;
    settings.ResizeImages(count, Host().readSetting, HostCookieValue());
    if (!ImagesWithinPixelLimit(settings.images)) return PixelLimitFailure(0);
    data_.settings = std::move(settings);
    if (fresh) canvasFollowsImages_ = true;
    AllocateImages(count);
    if (canvasFollowsImages_) CoverImagesWithCanvas();
    return 1;
}

int GifDocument::GetImageInfo(int index, int* width, int* height, int* isGray, int* hasAlpha) {
    if (!ValidIndex(index)) return 0;
    const GifImageSettings& record = data_.settings.images[index];
    *width = record.width;
    *height = record.height;
    *isGray = 0;
    *hasAlpha = 0;
    return 1;
}

int GifDocument::GetImageData(int index, ImageHandle gray, ImageHandle colour, ImageHandle alpha) {
    if (!ValidIndex(index)) return 0;
    GifImage& image = data_.images[index];
    // Whatever plane the host hands over: the pixels are gone.
    if (image.relaxed) return FailWith(kReleasedImageMessage, 0);
    const GifImageSettings& record = data_.settings.images[index];
    if (!AcceptImagePlanes({record.width, record.height, false, false}, gray, colour, alpha)) return 0;
    if (image.blank) {
        if (!WithinPixelLimit(record.width, record.height)) return FailWith("Image too large", 0);
        if (!image.indices.Resize(static_cast<std::uint32_t>(record.width),
                                  static_cast<std::uint32_t>(record.height)))
            throw std::bad_alloc();
        image.blank = false;
    }
    const Palette& palette = !image.palette.empty() ? image.palette : data_.globalPalette;
    LentIndices indices(image.indices);
    if (!indices.ok()) return FailWith("Unable to register image", 0);
    const HostExpandPaletteFn expand = Host().expandPalette;
    return expand != nullptr && expand(static_cast<int>(palette.size()),
                                       reinterpret_cast<const PaletteEntry*>(palette.data()),
                                       indices.handle(), colour) != 0
               ? 1
               : 0;
}

int GifDocument::RelaxImageData(int index) {
    if (!ValidIndex(index)) return 0;
    data_.settings.images[index].localPaletteBits = 0;
    GifImage& image = data_.images[index];
    if (image.transparentIndex >= 0 && !image.blank)
        image.releasedTransparency = PixelMask(image.indices, image.transparentIndex);
    image.palette.clear();
    image.indices.Clear();
    image.putColours.Clear();
    image.transparentIndex = -1;
    image.blank = false;
    image.relaxed = true;
    return 1;
}

int GifDocument::EditImageProps(HWND parent, int index) {
    if (!ValidIndex(index)) return -1;
    GifSettings before = data_.settings;
    const bool accepted =
        RunSettingsDialog(parent, DialogMode::Properties, data_.settings, index, HostQuantizers());
    // The images that the dialog sized or added count together, as they do
    // when the document is made, and each must end within what a file
    // holds; answers that pass either change nothing, and neither does a
    // count that was entered before Cancel.
    const std::vector<GifImageSettings> records = WithPixelSizes(data_.settings.images);
    const bool withinLimit = ImagesWithinPixelLimit(records);
    if (!withinLimit || !ImagesWithinFileEdges(records)) {
        data_.settings = std::move(before);
        if (!accepted) return 0;
        return withinLimit ? FailWith(kTooLargeForFileMessage, -1) : PixelLimitFailure(-1);
    }
    // The dialog changes the image count as soon as it is entered, so the
    // images follow the records whatever the answer.
    AllocateImages(data_.settings.imageCount);
    KeepPixelSizes();
    if (accepted) canvasFollowsImages_ = false;
    return accepted ? 1 : 0;
}

int GifDocument::PutImage(int index, int putWidth, int putHeight, int, int, ImageHandle gray,
                          ImageHandle colour, ImageHandle alpha) {
    if (!ValidIndex(index)) return 0;
    // What is taken must save.
    const GifImageSettings& placed = data_.settings.images[index];
    if (!WithinFileEdge(placed.left, putWidth) || !WithinFileEdge(placed.top, putHeight))
        return FailWith(kTooLargeForFileMessage, 0);
    if (!ImagesWithinPixelLimit(data_.settings.images, static_cast<std::size_t>(index), putWidth, putHeight))
        return PixelLimitFailure(0);
    if (!AcceptImagePlanes({putWidth, putHeight, false, false}, gray, colour, alpha)) return 0;
    if (FindQuantizerOrFirst(HostCookieValue(), data_.settings.quantizerName.c_str(),
                             Host().enumQuantizers) == 0)
        return FailWith("No color quantizer specified", 0);
    GifImageSettings& record = data_.settings.images[index];
    // A record without a palette size (a loaded image that used the global
    // table, or one whose pixels were released) is put at full quality.
    const int bits = EffectiveBits(record.localPaletteBits);
    const int count = 1 << bits;

    // The image is as large as the arguments say; the quantizer fills an
    // index plane of that size, which is ours to make.  It is given the
    // colours as they are kept, not the host's plane: a save whose answers
    // differ reduces the kept colours again, and the same colours must give
    // the same palette whichever reduced them.
    const auto width = static_cast<std::uint32_t>(putWidth);
    const auto height = static_cast<std::uint32_t>(putHeight);
    GifImage put;
    if (!KeepColours(colour, width, height, put.putColours)) return 0;
    if (!put.indices.Resize(width, height)) throw std::bad_alloc();
    if (!KeepTransparentPixels(data_.images[index], put) && record.transparent != 0)
        MarkTransparentColour(put, ToBytes(record.transparentColor));
    if (!ReducePutColours(data_, put, count, Host(), HostCookieValue())) return 0;

    data_.images[index] = std::move(put);
    record.localPaletteBits = bits;
    record.width = static_cast<int>(width);
    record.height = static_cast<int>(height);
    if (canvasFollowsImages_) CoverImagesWithCanvas();
    return 1;
}

int GifDocument::LoadFile(const char* path) {
    Reset();
    return ReadGifFile(path, data_);
}

bool GifDocument::TakeSaveAnswers(const SaveAnswers& answers) {
    const GifSettings& given = answers.settings;
    const int held = data_.settings.imageCount;
    const int count = answers.firstImagesOnly ? std::clamp(given.imageCount, 0, held) : held;
    GifSettings merged = given;
    merged.imageCount = count;
    merged.images = data_.settings.images;
    merged.images.resize(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < merged.images.size() && i < given.images.size(); ++i) {
        GifImageSettings& record = merged.images[i];
        const int width = record.width;
        const int height = record.height;
        record = given.images[i];
        record.width = width;
        record.height = height;
    }
    if (!ImagesWithinFileEdges(merged.images)) return FailWith(kTooLargeForFileMessage, false);
    data_.settings = std::move(merged);
    AllocateImages(count);
    // The canvas is now the one the user answered.
    canvasFollowsImages_ = false;
    return true;
}

int GifDocument::PreSave(HWND parent, int repeat) {
    SaveAnswers& last = LastSaveAnswers();
    if (repeat != 0) {
        if (last.settings.width == 0 || last.settings.height == 0)
            return FailWith("Missing pre-save parameters", -1);
        return TakeSaveAnswers(last) ? 1 : -1;
    }
    last.settings = data_.settings;
    if (!RunSettingsDialog(parent, DialogMode::Save, last.settings, 0, HostQuantizers())) {
        last.Reset();
        return 0;
    }
    last.firstImagesOnly = last.settings.imageCount < data_.settings.imageCount;
    return TakeSaveAnswers(last) ? 1 : -1;
}

int GifDocument::SaveFile(const char* path) {
    // What is saved must load again.
    if (!ImagesWithinPixelLimit(data_.settings.images)) return PixelLimitFailure(-1);
    if (CheckWritable(data_) != 1) return -1;
    if (FitForSave(data_, Host(), HostCookieValue()) != 1) return -1;
    return WriteGifFile(path, data_);
}

std::vector<GifImageSettings> GifDocument::WithPixelSizes(std::vector<GifImageSettings> records) const {
    for (std::size_t i = 0; i < records.size() && i < data_.images.size(); ++i) {
        const GifImage& image = data_.images[i];
        if (image.blank || image.relaxed) continue;
        records[i].width = static_cast<int>(image.indices.Width());
        records[i].height = static_cast<int>(image.indices.Height());
    }
    return records;
}

void GifDocument::KeepPixelSizes() {
    data_.settings.images = WithPixelSizes(std::move(data_.settings.images));
}

void GifDocument::CoverImagesWithCanvas() {
    int width = 1;
    int height = 1;
    for (const GifImageSettings& record : data_.settings.images) {
        width = std::max(width, record.left + record.width);
        height = std::max(height, record.top + record.height);
    }
    data_.settings.width = width;
    data_.settings.height = height;
}

SaveAnswers& LastSaveAnswers() {
    static SaveAnswers answers;
    return answers;
}

}  // namespace qorv::gif
