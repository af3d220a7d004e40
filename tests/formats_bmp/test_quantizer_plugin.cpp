// A colour quantizer for the tests: the palette holds the image's distinct
// colours in the order they first appear (or the reverse), so that images of
// few colours are reduced without loss and the tests can tell which ran.
#include "framework/core/host_guards.h"
#include "framework/core/plugin_identity.h"

#include <qorv/sample.h>

#include <array>
#include <vector>

namespace qorv {

const PluginIdentity& DescriptorHook() {
    static const PluginIdentity identity{QUANTIZER_NAME,        PluginKind::Quantizer, 0, 0, 0,
                                         kQuantizerServiceList, ExceptionText::Generic};
    return identity;
}
void LifecycleHook(bool) {}
int EditDefaultProps(HWND) {
    return 1;
}

}  // namespace qorv

using namespace qorv;

QORV_EXPORT int dllColorQuantize(ImageHandle colour, unsigned colourCount, PaletteEntry* palette,
                                 ImageHandle index) {
    ImageSize size;
    if (!GetImageSize(Host(), colour, size)) return 0;
    using Rgb = std::array<std::uint8_t, 3>;
    std::vector<Rgb> colours;
    auto byteOf = [](const Sample* pixel) {
        return Rgb{SampleToByte(pixel[0]), SampleToByte(pixel[1]), SampleToByte(pixel[2])};
    };
    for (int y = 0; y < size.height; ++y) {
        LockedRow<Sample> row = LockColorRow(Host(), colour, y);
        if (!row) return 0;
        for (int x = 0; x < size.width && colours.size() < colourCount; ++x)
            if (std::find(colours.begin(), colours.end(), byteOf(row.get() + 3 * x)) == colours.end())
                colours.push_back(byteOf(row.get() + 3 * x));
    }
    if (QUANTIZER_REVERSED) std::reverse(colours.begin(), colours.end());
    for (std::size_t i = 0; i < colours.size(); ++i)
        std::copy(colours[i].begin(), colours[i].end(), palette[i]);
    for (int y = 0; y < size.height; ++y) {
        LockedRow<Sample> row = LockColorRow(Host(), colour, y);
        LockedRow<std::uint8_t> out = LockIndexRow(Host(), index, y);
        if (!row || !out) return 0;
        for (int x = 0; x < size.width; ++x) {
            const Rgb pixel = byteOf(row.get() + 3 * x);
            std::size_t best = 0;
            long bestDistance = -1;
            for (std::size_t i = 0; i < colours.size(); ++i) {
                long distance = 0;
                for (int c = 0; c < 3; ++c)
                    distance += (pixel[c] - colours[i][c]) * (pixel[c] - colours[i][c]);
                if (bestDistance < 0 || distance < bestDistance) {
                    best = i;
                    bestDistance = distance;
                }
            }
            out[x] = static_cast<std::uint8_t>(best);
        }
    }
    return 1;
}
