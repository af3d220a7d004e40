#include "colour/hsv/hsv_colour_space.h"

#include <qorv/sample.h>

#include <algorithm>
#include <cmath>

namespace qorv {
namespace {

constexpr double kSixth = 0.16666666666666666;
constexpr int kSectors = 6;

// A hue as a position on the six sectors of the colour circle: the sector
// and the fraction into it.
struct HueSector {
    int sector;
    double fraction;
};

HueSector SplitHue(Sample hue) {
    const double position = SampleToUnit(hue == HsvColorSpace::kUndefinedHue ? 0 : hue) * kSectors;
    const double sector = std::floor(position);
    return {static_cast<int>(sector), position - sector};
}

}  // namespace

Pixel HsvColorSpace::RgbToHsv(const Pixel& rgb) {
    const Sample max = std::max({rgb[0], rgb[1], rgb[2]});
    const Sample min = std::min({rgb[0], rgb[1], rgb[2]});
    const double top = SampleToUnit(max);
    const double spread = top - SampleToUnit(min);
    const Sample saturation = max == 0 ? 0 : UnitToSample(spread / top);
    if (saturation == 0) return {kUndefinedHue, 0, max};

    const double red = SampleToUnit(rgb[0]);
    const double green = SampleToUnit(rgb[1]);
    const double blue = SampleToUnit(rgb[2]);
    double hue;
    if (max == rgb[0]) {
        hue = (green - blue) / spread;
    } else if (max == rgb[1]) {
        hue = (blue - red) / spread + 2;
    } else {
        hue = (red - green) / spread + 4;
    }
    hue = hue * kSixth;
    if (!(hue >= 0)) hue = hue + 1;  // magenta to red lie below 0: one turn on
    return {UnitToSample(hue), saturation, max};
}

Pixel HsvColorSpace::HsvToRgb(const Pixel& hsv) {
    const Sample value = hsv[2];
    if (hsv[1] == 0) return {value, value, value};
    const HueSector hue = SplitHue(hsv[0]);
    const double top = SampleToUnit(value);
    const double saturation = SampleToUnit(hsv[1]);
    const double fraction = hue.fraction;
    // The lowest primary, and the middle one falling or rising across the sector.
    const Sample bottom = UnitToSample(top * (1 - saturation));
    const Sample falling = UnitToSample(top * (1 - saturation * fraction));
    const Sample rising = UnitToSample(top * (1 - saturation * (1 - fraction)));
    switch (hue.sector) {
        case 0:
            return {value, rising, bottom};
        case 1:
            return {falling, value, bottom};
        case 2:
            return {bottom, value, rising};
        case 3:
            return {bottom, falling, value};
        case 4:
            return {rising, bottom, value};
        default:
            return {value, bottom, falling};  // sector 5: a 32-bit hue reaches no further
    }
}

Pixel HsvColorSpace::HueToRgb(Sample hue) {
    const HueSector split = SplitHue(hue);
    const auto ramp = [](double fraction) {
        return static_cast<Sample>(kHueDisplayPeak * kSampleToUnit * kSampleScale * fraction);
    };
    const double fraction = split.fraction;
    switch (split.sector) {
        case 0:
            return {kHueDisplayPeak, ramp(fraction), 0};
        case 1:
            return {ramp(1 - fraction), kHueDisplayPeak, 0};
        case 2:
            return {0, kHueDisplayPeak, ramp(fraction)};
        case 3:
            return {0, ramp(1 - fraction), kHueDisplayPeak};
        case 4:
            return {ramp(fraction), 0, kHueDisplayPeak};
        default:
            return {kHueDisplayPeak, 0, ramp(1 - fraction)};
    }
}

}  // namespace qorv
