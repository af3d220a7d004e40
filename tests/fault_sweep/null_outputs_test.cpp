// Every plug-in takes a null pointer for an output that its host does not
// want: the export does its work, writes nothing there and gives the result
// it gives with a place for every output.
#include "tests/fault_sweep/sweep_frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace qorv::fault_sweep {
namespace {

constexpr int kManyPixels = 4;
constexpr int kComponents = 3;
constexpr Sample kMiddleSample = 0x80000000u;
constexpr int kSide = 8;
constexpr unsigned kColours = 16;

TEST(NullOutputsTest, EveryExportWithOutputsTakesNullForThem) {
    for (const auto& loaded : SweepHost().plugins()) {
        host::PluginLibrary& plugin = *loaded;
        SCOPED_TRACE(plugin.fileName());
        EXPECT_EQ(plugin.Export<DllInitFn>("dllInit")(plugin.cookie(), host::Host::GetProc(), nullptr,
                                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
                  1);
        EXPECT_EQ(plugin.Export<DllGetLastMessageFn>("dllGetLastMessage")(nullptr, nullptr), 1);
        switch (plugin.kind()) {
            case PluginKind::Processor:
                EXPECT_EQ(plugin.Export<DllImageProcessorInfoFn>("dllImageProcessorInfo")(
                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
                          1);
                break;
            case PluginKind::FileFormat: {
                EXPECT_EQ(plugin.Export<DllFileFormatInfoFn>("dllFileFormatInfo")(
                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr),
                          1);
                EXPECT_EQ(plugin.Export<DllCreateImageDocFn>("dllCreateImageDoc")(nullptr, 1, nullptr), 1);
                int doc = 0;
                ASSERT_EQ(plugin.Export<DllCreateImageDocFn>("dllCreateImageDoc")(nullptr, 1, &doc), 1);
                ASSERT_EQ(plugin.Export<DllSetNumImagesFn>("dllSetNumImages")(doc, 1), 1);
                EXPECT_EQ(plugin.Export<DllGetNumImagesFn>("dllGetNumImages")(doc, nullptr), 1);
                auto info = plugin.Export<DllGetImageInfoFn>("dllGetImageInfo");
                int width = 0, height = 0, gray = 0, alpha = 0;
                const int wanted = info(doc, 0, &width, &height, &gray, &alpha);
                EXPECT_EQ(info(doc, 0, nullptr, nullptr, nullptr, nullptr), wanted);
                plugin.Export<DllDestroyImageDocFn>("dllDestroyImageDoc")(doc);
                break;
            }
            case PluginKind::Viewer:
                EXPECT_EQ(plugin.Export<DllViewerInfoFn>("dllViewerInfo")(nullptr, nullptr, nullptr), 1);
                break;
            case PluginKind::ColourSpace: {
                EXPECT_EQ(plugin.Export<DllColorSpaceInfoFn>("dllColorSpaceInfo")(nullptr, nullptr, nullptr,
                                                                                  nullptr, nullptr, nullptr),
                          1);
                auto toSpace = plugin.Export<DllRgbToSpaceFn>("dllRGB2XYZ");
                auto toRgb = plugin.Export<DllSpaceToRgbFn>("dllXYZ2RGB");
                auto toComponent = plugin.Export<DllRgbToComponentFn>("dllRGB2XYZComponent");
                auto toDisplay = plugin.Export<DllComponentToRgbFn>("dllXYZComponent2RGB");
                ASSERT_TRUE(toSpace && toRgb && toComponent && toDisplay);
                // Past the first pixel, a pixel's place in the output array
                // is worked out from the array's start.
                const std::vector<Sample> pixels(3 * kManyPixels, kMiddleSample);
                for (int count : {0, 1, kManyPixels}) {
                    SCOPED_TRACE(count);
                    EXPECT_EQ(toSpace(count, pixels.data(), nullptr), 1);
                    EXPECT_EQ(toRgb(count, pixels.data(), nullptr), 1);
                    for (int component = 1; component <= kComponents; ++component) {
                        EXPECT_EQ(toComponent(component, count, pixels.data(), nullptr), 1);
                        for (int invert : {0, 1})
                            for (int tinted : {0, 1})
                                EXPECT_EQ(toDisplay(component, invert, tinted, count, pixels.data(), nullptr),
                                          1);
                    }
                }
                break;
            }
            case PluginKind::Quantizer: {
                // The index plane without the palette: the same indices.
                Workspace planes;
                host::Plane& colour = planes.Source(host::PlaneKind::Colour, kSide, kSide, 1);
                host::Plane& indexed = planes.Output(host::PlaneKind::Index, kSide, kSide);
                host::Plane& alone = planes.Output(host::PlaneKind::Index, kSide, kSide);
                auto quantize = plugin.Export<DllColorQuantizeFn>("dllColorQuantize");
                PaletteEntry palette[kMaxPaletteSize] = {};
                ASSERT_EQ(quantize(colour.handle(), kColours, palette, indexed.handle()), 1);
                EXPECT_EQ(quantize(colour.handle(), kColours, nullptr, alone.handle()), 1);
                EXPECT_EQ(PlaneBytes(alone), PlaneBytes(indexed));
                break;
            }
        }
    }
}

}  // namespace
}  // namespace qorv::fault_sweep
