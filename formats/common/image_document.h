// ImageDocument: what every file format implements once, and the frame that
// turns the format exports into calls on registered documents.  The host
// names a document only by its integer handle.
#pragma once

#include "framework/core/plugin_identity.h"

#include <qorv/abi.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace qorv {

class ImageDocument {
  public:
    virtual ~ImageDocument() = default;

    virtual int Reset() = 0;
    // 1 done, 0 cancelled, -1 error.
    virtual int CreateNew(HWND parent) = 0;
    virtual int GetImageCount() = 0;
    virtual int SetImageCount(int count) = 0;
    virtual int GetImageInfo(int index, int* width, int* height, int* isGray, int* hasAlpha) = 0;
    virtual int GetImageData(int index, ImageHandle gray, ImageHandle colour, ImageHandle alpha) = 0;
    virtual int RelaxImageData(int index) = 0;
    virtual int EditImageProps(HWND parent, int index) = 0;
    virtual int PutImage(int index, int width, int height, int isGray, int hasAlpha, ImageHandle gray,
                         ImageHandle colour, ImageHandle alpha) = 0;
    virtual int LoadFile(const char* path) = 0;
    virtual int PreSave(HWND parent, int repeat) = 0;
    virtual int SaveFile(const char* path) = 0;
};

// What dllFileFormatInfo reports, beside the identity that dllInit reports.
struct FormatDescriptors {
    PluginIdentity identity;
    std::array<std::uint8_t, 16> formatId;
    const char* defaultExtension;
    const char* extensionList;
    int iconGroupId;
    std::array<int, 8> flags;
};

// Supplied by each format plug-in.
const FormatDescriptors& FormatDescriptorHook();
std::unique_ptr<ImageDocument> NewDocument();
// The format's identification rule on a file opened for reading.
bool IdentifyFile(std::FILE* file);

// True when an image of this size may be held: not negative and within the
// document pixel limit.  Sizes read from a file are checked with this, in 64
// bits, before memory is taken for them.
inline bool WithinPixelLimit(long long width, long long height) {
    return width >= 0 && height >= 0 && width * height <= kMaxImagePixels;
}

// The pixels of a document, counted over all of its images against the one
// limit.  Readers count each image before they take memory for it, so that
// every file the saves accept loads again; PutImage, SetImageCount and the
// saves count the document as it would stand.
class DocumentPixels {
  public:
    // Counts an image of this size; false, with nothing counted, when the
    // size is negative or the document would pass the limit.
    bool Add(long long width, long long height) {
        if (!WithinPixelLimit(width, height) || width * height > kMaxImagePixels - total_) return false;
        total_ += width * height;
        return true;
    }

  private:
    long long total_ = 0;
};

inline constexpr std::size_t kNoImage = static_cast<std::size_t>(-1);

// Whether the images of a document, each with a width and a height, keep to
// the pixel limit together, the image at position (when there is one) taken
// at width by height instead.
template <class Image>
bool ImagesWithinPixelLimit(const std::vector<Image>& images, std::size_t position = kNoImage,
                            long long width = 0, long long height = 0) {
    DocumentPixels pixels;
    for (std::size_t i = 0; i < images.size(); ++i)
        if (i != position && !pixels.Add(images[i].width, images[i].height)) return false;
    return position == kNoImage || pixels.Add(width, height);
}

// The failure message of a document that would pass the pixel limit.
inline std::string PixelLimitText() {
    return "The images of a document may hold at most " + std::to_string(kMaxImagePixels) +
           " pixels together";
}

// Stores PixelLimitText as the failure message and returns result.
int PixelLimitFailure(int result);

}  // namespace qorv
