// Every plug-in takes a null pointer for an output that its host does not
// want: the export does its work, writes nothing there and gives the result
// it gives with a place for every output.
#include "tests/fault_sweep/sweep_frame.h"

#include <gtest/gtest.h>

namespace qorv::fault_sweep {
namespace {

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
            case PluginKind::ColourSpace:
                EXPECT_EQ(plugin.Export<DllColorSpaceInfoFn>("dllColorSpaceInfo")(nullptr, nullptr, nullptr,
                                                                                  nullptr, nullptr, nullptr),
                          1);
                break;
            case PluginKind::Quantizer:
                break;  // no export of its own with outputs but the palette and planes
        }
    }
}

}  // namespace
}  // namespace qorv::fault_sweep
