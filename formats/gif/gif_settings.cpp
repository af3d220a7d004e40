#include "gif_settings.h"

#include "formats/common/format_settings.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace qorv::gif {

namespace {

int SettingNumber(const char* text) {
    return static_cast<int>(ParseDecimal(text));
}

// One key as the host keeps it: the file keys by name, the image keys with
// the image number appended.
class SettingKeys {
  public:
    explicit SettingKeys(int image = 0) : image_(image) {}
    const char* operator()(const char* key) {
        if (image_ == 0) return key;
        std::snprintf(buffer_, sizeof buffer_, "%s-Image-%d", key, image_);
        return buffer_;
    }

  private:
    int image_;
    char buffer_[kTextSize] = {};
};

class SettingReader {
  public:
    SettingReader(HostReadSettingFn read, HostCookie cookie, int image)
        : read_(read), cookie_(cookie), keys_(image) {}

    // The stored text, or null when the host has none to give.
    const char* Text(const char* key, const char* fallback) {
        if (read_ == nullptr || read_(cookie_, keys_(key), fallback, value_) == 0) return nullptr;
        value_[kSettingSize - 1] = '\0';
        return value_;
    }
    int Number(const char* key, const char* fallback, int low, int high) {
        const char* text = Text(key, fallback);
        return std::clamp(SettingNumber(text != nullptr ? text : fallback), low, high);
    }
    std::uint8_t Flag(const char* key, const char* fallback) {
        const char* text = Text(key, fallback);
        return SettingNumber(text != nullptr ? text : fallback) != 0 ? 1 : 0;
    }
    Sample Colour(const char* key) {
        const char* text = Text(key, "0");
        return static_cast<Sample>(SettingNumber(text != nullptr ? text : "0"));
    }
    SampleRgb Colour(const char* red, const char* green, const char* blue) {
        return {Colour(red), Colour(green), Colour(blue)};
    }
    std::string String(const char* key, const char* fallback) {
        const char* text = Text(key, fallback);
        return text != nullptr ? text : fallback;
    }

  private:
    HostReadSettingFn read_;
    HostCookie cookie_;
    SettingKeys keys_;
    char value_[kSettingSize] = {};
};

class SettingWriter {
  public:
    SettingWriter(HostWriteSettingFn write, HostCookie cookie, int image)
        : write_(write), cookie_(cookie), keys_(image) {}

    void Text(const char* key, std::string_view text) {
        if (write_ != nullptr) write_(cookie_, keys_(key), std::string(text).c_str());
    }
    void Number(const char* key, int value) { Text(key, std::to_string(value)); }
    // A sample above 2147483647 is written as a negative number; reading it
    // back wraps to the same sample.
    void Colour(const char* key, Sample value) { Number(key, static_cast<int>(value)); }
    void Colour(const char* red, const char* green, const char* blue, const SampleRgb& colour) {
        Colour(red, colour[0]);
        Colour(green, colour[1]);
        Colour(blue, colour[2]);
    }

  private:
    HostWriteSettingFn write_;
    HostCookie cookie_;
    SettingKeys keys_;
};

}  // namespace

void GifImageSettings::ReadDefaults(int n, HostReadSettingFn read, HostCookie cookie) {
    SettingReader reader(read, cookie, n);
    width = reader.Number("DefWidth", "640", 1, kMaxDimension);
    height = reader.Number("DefHeight", "480", 1, kMaxDimension);
    left = reader.Number("DefXOffs", "0", 0, kMaxDimension);
    top = reader.Number("DefYOffs", "0", 0, kMaxDimension);
    interlaced = reader.Flag("DefInterlaced", "0");
    hasLocalPalette = reader.Flag("DefLocalPal", "1");
    localPaletteBits = reader.Number("DefLocalPalSize", "8", 1, kMaxPaletteBits);
    transparent = reader.Flag("DefTransp", "0");
    transparentColor = reader.Colour("DefTranspClrR", "DefTranspClrG", "DefTranspClrB");
    delay = reader.Number("DefDelay", "100", 0, kMaxDelay);
    disposal = reader.Number("DefDispMeth", "0", 0, kMaxDisposal);
}

void GifImageSettings::WriteDefaults(int n, HostWriteSettingFn write, HostCookie cookie) const {
    SettingWriter writer(write, cookie, n);
    writer.Number("DefWidth", width);
    writer.Number("DefHeight", height);
    writer.Number("DefXOffs", left);
    writer.Number("DefYOffs", top);
    writer.Number("DefInterlaced", interlaced != 0 ? 1 : 0);
    writer.Number("DefLocalPal", hasLocalPalette != 0 ? 1 : 0);
    writer.Number("DefLocalPalSize", localPaletteBits);
    writer.Number("DefTransp", transparent != 0 ? 1 : 0);
    writer.Colour("DefTranspClrR", "DefTranspClrG", "DefTranspClrB", transparentColor);
    writer.Number("DefDelay", delay);
    writer.Number("DefDispMeth", disposal);
}

void GifSettings::ReadDefaults(HostReadSettingFn read, HostCookie cookie) {
    SettingReader reader(read, cookie, 0);
    type = reader.Number("DefType", "1", kGif87a, kGif89a);
    width = reader.Number("DefWidth", "640", 1, kMaxDimension);
    height = reader.Number("DefHeight", "480", 1, kMaxDimension);
    loopCount = reader.Number("DefCycles", "32760", 1, kMaxLoopCount);
    colorResBits = reader.Number("DefColorResBits", "8", 1, kMaxPaletteBits);
    hasGlobalPalette = reader.Flag("DefGlobalPal", "0");
    globalPaletteBits = reader.Number("DefGlobalPalSize", "8", 1, kMaxPaletteBits);
    background = reader.Colour("DefBGClrR", "DefBGClrG", "DefBGClrB");
    comments = reader.String("DefComments", "");
    quantizerName = reader.String("DefQuant", "Median Cut");
    imageCount = reader.Number("DefImages", "1", 1, kMaxDimension);
    images.clear();
    ResizeImages(imageCount, read, cookie);
}

void GifSettings::WriteDefaults(HostWriteSettingFn write, HostCookie cookie) const {
    SettingWriter writer(write, cookie, 0);
    writer.Number("DefType", type);
    writer.Number("DefWidth", width);
    writer.Number("DefHeight", height);
    writer.Number("DefCycles", loopCount);
    writer.Number("DefColorResBits", colorResBits);
    writer.Number("DefGlobalPal", hasGlobalPalette != 0 ? 1 : 0);
    writer.Number("DefGlobalPalSize", globalPaletteBits);
    writer.Colour("DefBGClrR", "DefBGClrG", "DefBGClrB", background);
    writer.Text("DefComments", comments);
    writer.Text("DefQuant", quantizerName);
    writer.Number("DefImages", imageCount);
    for (int n = 1; n <= imageCount && n <= static_cast<int>(images.size()); ++n)
        images[n - 1].WriteDefaults(n, write, cookie);
}

void GifSettings::ApplyToAllImages(const GifImageSettings& record) {
    const std::size_t count = std::min<std::size_t>(std::max(imageCount, 0), images.size());
    std::fill_n(images.begin(), count, record);
}

void GifSettings::ResizeImages(int count, HostReadSettingFn read, HostCookie cookie) {
    const std::size_t target = static_cast<std::size_t>(std::max(count, 0));
    if (images.size() > target) images.resize(target);
    while (images.size() < target) {
        GifImageSettings record;
        record.ReadDefaults(static_cast<int>(images.size()) + 1, read, cookie);
        images.push_back(record);
    }
}

}  // namespace qorv::gif
