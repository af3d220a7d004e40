#include "plugins/pixelfn/pixel_map_function.h"

#include "framework/core/file_utilities.h"

namespace qorv::pixelfn {

const char* PassElementName(int kind) {
    static constexpr const char* kNames[kPassCount] = {
        "pre-image-function", "pre-row-function", "pre-pixel-function",
        "per-image-function", "per-row-function", "per-pixel-function",
    };
    return kNames[kind];
}

void PixelMapFunction::Reset(const std::string& newName) {
    MappingFunction::Reset(newName);
    for (std::string& source : added_)
        source.clear();
}

void PixelMapFunction::ToDisplayText() {
    for (int kind = 0; kind < kPassCount; ++kind)
        Source(kind) = vtsys::TextForDisplay(Source(kind));
}

void PixelMapFunction::ToStorageText() {
    for (int kind = 0; kind < kPassCount; ++kind)
        Source(kind) = vtsys::TextForStorage(Source(kind));
}

}  // namespace qorv::pixelfn
