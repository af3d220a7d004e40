// The choices the GIF plug-in makes about a file apart from its pixels: one
// record for the file and one per image.  The same records hold the stored
// defaults, an open document's settings, the remembered save answers and
// what the settings dialog edits.
#pragma once

#include <qorv/abi.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qorv::gif {

using SampleRgb = std::array<Sample, 3>;

enum GifType : int { kGif87a = 0, kGif89a = 1 };

inline constexpr int kMaxDimension = 32767;  // sizes and offsets the settings allow
inline constexpr int kMaxLoopCount = 32760;
inline constexpr int kMaxDelay = 65535;
inline constexpr int kMaxDisposal = 3;
inline constexpr int kMaxPaletteBits = 8;

struct GifImageSettings {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    std::uint8_t interlaced = 0;
    std::uint8_t hasLocalPalette = 0;
    int localPaletteBits = 0;  // 1 << bits entries
    std::uint8_t transparent = 0;
    SampleRgb transparentColor{};
    int delay = 0;  // hundredths of a second
    // 0 unspecified, 1 none, 2 restore to background, 3 restore to previous;
    // a file may hold the reserved 4 to 7, which are kept.
    int disposal = 0;

    // n is the 1-based image number of the keys.
    void ReadDefaults(int n, HostReadSettingFn read, HostCookie cookie);
    void WriteDefaults(int n, HostWriteSettingFn write, HostCookie cookie) const;
};

struct GifSettings {
    int type = 0;
    int width = 0;
    int height = 0;
    int loopCount = 0;
    int colorResBits = 0;
    std::uint8_t hasGlobalPalette = 0;
    int globalPaletteBits = 0;
    SampleRgb background{};
    std::string comments;
    std::string quantizerName;
    int imageCount = 0;
    std::vector<GifImageSettings> images;

    void Reset() { *this = GifSettings{}; }
    void ReadDefaults(HostReadSettingFn read, HostCookie cookie);
    void WriteDefaults(HostWriteSettingFn write, HostCookie cookie) const;
    // Copies record over each of the first imageCount image records.
    void ApplyToAllImages(const GifImageSettings& record);
    // Makes the image records hold exactly count records; each new record i
    // (0-based) comes from the stored defaults of image i + 1.
    void ResizeImages(int count, HostReadSettingFn read, HostCookie cookie);
};

}  // namespace qorv::gif
