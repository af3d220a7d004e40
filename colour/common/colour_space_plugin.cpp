#include "colour/common/colour_space_plugin.h"

namespace qorv {
namespace {

constexpr int kComponentCount = 3;

bool IsComponent(int component) {
    return component >= 1 && component <= kComponentCount;
}

Pixel ReadPixel(const Sample* at) {
    return {at[0], at[1], at[2]};
}

void WritePixel(const Pixel& pixel, Sample* at) {
    at[0] = pixel[0];
    at[1] = pixel[1];
    at[2] = pixel[2];
}

// An output that the host does not want comes as a null array: nothing is
// converted for it, and no pixel's place is worked out from it.
template <class Convert>
void ConvertPixels(int count, const Sample* in, Sample* out, Convert convert) {
    if (out == nullptr) return;
    for (int i = 0; i < count; ++i)
        WritePixel(convert(ReadPixel(in + 3 * i)), out + 3 * i);
}

// An intensity lights the channels of the component's tint, or all three
// channels untinted.
Pixel Intensity(const Pixel& tint, Sample value, bool invert, bool tinted) {
    const Sample shown = invert ? ~value : value;
    Pixel pixel{};
    for (int channel = 0; channel < 3; ++channel)
        pixel[channel] = !tinted || tint[channel] != 0 ? shown : 0;
    return pixel;
}

}  // namespace

void ColorSpacePlugin::RgbToSpace(const ColourSpace& space, int count, const Sample* rgb, Sample* out) {
    ConvertPixels(count, rgb, out, space.toSpace);
}

void ColorSpacePlugin::SpaceToRgb(const ColourSpace& space, int count, const Sample* in, Sample* rgb) {
    ConvertPixels(count, in, rgb, space.toRgb);
}

void ColorSpacePlugin::RgbToComponent(const ColourSpace& space, int component, int count, const Sample* rgb,
                                      Sample* out) {
    if (!IsComponent(component) || out == nullptr) return;
    for (int i = 0; i < count; ++i)
        out[i] = space.toSpace(ReadPixel(rgb + 3 * i))[component - 1];
}

void ColorSpacePlugin::ComponentToRgb(const ColourSpace& space, int component, bool invert, bool tinted,
                                      int count, const Sample* values, Sample* rgb) {
    if (!IsComponent(component) || rgb == nullptr) return;
    const ColourSpaceComponent& shown = space.components[component - 1];
    for (int i = 0; i < count; ++i) {
        const Sample value = values[i];
        WritePixel(
            shown.display != nullptr ? shown.display(value) : Intensity(shown.tint, value, invert, tinted),
            rgb + 3 * i);
    }
}

}  // namespace qorv

using namespace qorv;

QORV_EXPORT int dllColorSpaceInfo(char* name1, char* name2, char* name3, Sample* tint1, Sample* tint2,
                                  Sample* tint3) {
    return RunExport(ExceptionText::Generic, 0, [&] {
        char* names[] = {name1, name2, name3};
        Sample* tints[] = {tint1, tint2, tint3};
        const ColourSpace& space = ColourSpaceHook();
        for (int component = 0; component < kComponentCount; ++component) {
            CopyHostText(names[component], space.components[component].name);
            if (tints[component] != nullptr) WritePixel(space.components[component].tint, tints[component]);
        }
        return 1;
    });
}

QORV_EXPORT int dllRGB2XYZ(int count, const Sample* rgb, Sample* out) {
    return RunExport(ExceptionText::Generic, 0, [&] {
        ColorSpacePlugin::RgbToSpace(ColourSpaceHook(), count, rgb, out);
        return 1;
    });
}

QORV_EXPORT int dllXYZ2RGB(int count, const Sample* in, Sample* rgb) {
    return RunExport(ExceptionText::Generic, 0, [&] {
        ColorSpacePlugin::SpaceToRgb(ColourSpaceHook(), count, in, rgb);
        return 1;
    });
}

QORV_EXPORT int dllRGB2XYZComponent(int component, int count, const Sample* rgb, Sample* out) {
    return RunExport(ExceptionText::Generic, 0, [&] {
        ColorSpacePlugin::RgbToComponent(ColourSpaceHook(), component, count, rgb, out);
        return 1;
    });
}

QORV_EXPORT int dllXYZComponent2RGB(int component, int invert, int tinted, int count, const Sample* values,
                                    Sample* rgb) {
    return RunExport(ExceptionText::Generic, 0, [&] {
        ColorSpacePlugin::ComponentToRgb(ColourSpaceHook(), component, invert != 0, tinted != 0, count,
                                         values, rgb);
        return 1;
    });
}
