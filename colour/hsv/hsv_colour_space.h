// Hue, saturation and value as full-range samples, and the saturated colour
// in which a hue is shown.
#pragma once

#include "colour/common/colour_space_plugin.h"

namespace qorv {

class HsvColorSpace {
  public:
    // The hue of grey and black pixels, which have none.
    static constexpr Sample kUndefinedHue = 0xFFFFFFFFu;
    // Hues are shown at value 0.67: the integer part of 0.67 of the full sample.
    static constexpr Sample kHueDisplayPeak = 2877628088u;

    static Pixel RgbToHsv(const Pixel& rgb);
    static Pixel HsvToRgb(const Pixel& hsv);
    // A hue shown fully saturated at the display peak; the undefined hue shows as red.
    static Pixel HueToRgb(Sample hue);
};

}  // namespace qorv
