// What a QRV file can hold: its image count, widths and heights are 16-bit
// fields and a record's raw size a 32-bit count.  A document refuses what
// its file could not hold when it is given, so that every save succeeds.
#pragma once

#include "formats/common/image_document.h"
#include "qrv_file_layout.h"
#include "qrv_image.h"
#include "qrv_settings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qorv {

inline constexpr char kQrvTooManyImages[] = "A QRV file holds at most 65535 images";
inline constexpr char kQrvTooWide[] = "A QRV image is at most 65535 pixels wide and 65535 high";
inline constexpr char kQrvTooManySamples[] =
    "A QRV image holds at most 4294967295 bytes of samples: 16384 x 16384 RGB with alpha is one too many";

// Why a file could not hold this many images, or null.
inline const char* QrvCountRefusal(std::uint64_t count) {
    return count > kQrvMaxField ? kQrvTooManyImages : nullptr;
}

// Why a file could not hold an image of this size and type, or null.
inline const char* QrvImageRefusal(long long width, long long height, int type) {
    if (width < 0 || height < 0 || width > kQrvMaxField || height > kQrvMaxField) return kQrvTooWide;
    const auto raw =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * BytesPerPixel(type);
    return raw > kQrvMaxRawBytes ? kQrvTooManySamples : nullptr;
}

// The first of the images of a new file that a file could not hold, or that
// would take the document past its pixel limit with those before it, with
// why in why; kNoImage when every one fits.
inline std::size_t FirstUnfitQrvImage(const std::vector<QrvImageSpec>& specs, std::string& why) {
    DocumentPixels pixels;
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const QrvImageSpec& spec = specs[i];
        if (const char* refusal =
                QrvImageRefusal(spec.width, spec.height, QrvTypeFor(spec.gray, spec.alpha))) {
            why = refusal;
            return i;
        }
        if (!pixels.Add(spec.width, spec.height)) {
            why = PixelLimitText();
            return i;
        }
    }
    return kNoImage;
}

}  // namespace qorv
