// What all six colour plug-ins share: their identity, an interface of
// exports and nothing more, and a last message of their own.
#include "colour_test_support.h"

#include <cstdio>
#include <memory>
#include <set>

namespace qorv::colour_test {
namespace {

struct Identity {
    const char* file;
    const char* displayName;
    PluginKind kind;
    int aboutPageId;
};

const Identity kIdentities[] = {
    {"Qorv_MedianCut", "Median Cut", PluginKind::Quantizer, 10200},
    {"Qorv_Popularity", "Popularity", PluginKind::Quantizer, 10400},
    {"Qorv_Variance", "Variance", PluginKind::Quantizer, 10400},
    {"Qorv_Octree", "Octree", PluginKind::Quantizer, 10300},
    {"Qorv_HSV", "HSV Color Space", PluginKind::ColourSpace, 10900},
    {"Qorv_CMY", "CMY Color Space", PluginKind::ColourSpace, 10900},
};

using ColourPluginsTest = PluginTest;

TEST_F(ColourPluginsTest, InitReportsTheIdentityAndTheAboutPageExists) {
    for (const Identity& expected : kIdentities) {
        SCOPED_TRACE(expected.file);
        host::PluginLibrary& plugin = Load(expected.file);
        EXPECT_EQ(plugin.displayName(), expected.displayName);
        EXPECT_EQ(plugin.kind(), expected.kind);
        EXPECT_EQ(plugin.aboutPageId(), expected.aboutPageId);
        EXPECT_NE(plugin.Resource(kResourceHtml, expected.aboutPageId).find(expected.displayName),
                  std::string::npos);

        // A second dllInit reports the same values, the fixed ones included.
        char name[kTextSize];
        int out1 = -1, out2 = -1, kind = -1, about = -1, out5 = -1, out6 = -1;
        auto init = plugin.Export<DllInitFn>("dllInit");
        ASSERT_EQ(
            init(plugin.cookie(), host::Host::GetProc(), name, &out1, &out2, &kind, &about, &out5, &out6), 1);
        EXPECT_STREQ(name, expected.displayName);
        EXPECT_EQ(std::vector<int>({out1, out2, kind, about, out5, out6}),
                  std::vector<int>({1, 1, static_cast<int>(expected.kind), expected.aboutPageId, 0, 0}));
        EXPECT_EQ(plugin.Export<DllEditDefaultPropsFn>("dllEditDefaultProps")(nullptr), 1);
        EXPECT_EQ(plugin.LastMessage(), "");
    }
}

// The dynamic symbols that a library defines, as nm lists them.
std::set<std::string> DefinedDynamicSymbols(const std::string& path) {
    const std::string command = "nm -D --defined-only --format=just-symbols '" + path + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::set<std::string> symbols;
    if (pipe == nullptr) return symbols;
    char line[512];
    while (std::fgets(line, sizeof(line), pipe.get()) != nullptr) {
        std::string symbol(line);
        while (!symbol.empty() && (symbol.back() == '\n' || symbol.back() == ' '))
            symbol.pop_back();
        if (!symbol.empty()) symbols.insert(symbol);
    }
    return symbols;
}

TEST_F(ColourPluginsTest, EachLibraryExportsOnlyItsInterface) {
    const std::set<std::string> common{"dllInit", "dllDeinit", "dllGetLastMessage", "dllEditDefaultProps",
                                       "qorvFindResource"};
    std::set<std::string> quantizer = common;
    quantizer.insert("dllColorQuantize");
    std::set<std::string> colourSpace = common;
    colourSpace.insert(
        {"dllColorSpaceInfo", "dllRGB2XYZ", "dllXYZ2RGB", "dllRGB2XYZComponent", "dllXYZComponent2RGB"});
    for (const Identity& expected : kIdentities) {
        SCOPED_TRACE(expected.file);
        EXPECT_EQ(DefinedDynamicSymbols(PluginPath(expected.file)),
                  expected.kind == PluginKind::Quantizer ? quantizer : colourSpace);
        // An internal function is not reachable by name.
        host::PluginLibrary& plugin = Load(expected.file);
        EXPECT_EQ(plugin.Symbol("_ZN4qorv14DescriptorHookEv"), nullptr);
        EXPECT_EQ(plugin.Symbol("_ZN4qorv17PluginLastMessageEv"), nullptr);
    }
}

TEST_F(ColourPluginsTest, OneLibrarysFailureLeavesTheOthersMessagesAlone) {
    std::vector<host::PluginLibrary*> plugins;
    for (const Identity& identity : kIdentities)
        plugins.push_back(&Load(identity.file));
    host::PluginLibrary& medianCut = *plugins[0];
    PlanePtr image = PhotoPlane(8, 8, 1);
    Plane& colour = *image;

    host.faults().FailNthCallOf(kHostGetImageSize, 1);
    EXPECT_EQ(Quantize(medianCut, colour, 16).result, 0);
    EXPECT_EQ(medianCut.LastMessage(), "Unable to get image info");
    EXPECT_EQ(medianCut.LastMessage(), "Unable to get image info") << "reading the message keeps it";
    for (std::size_t i = 1; i < plugins.size(); ++i)
        EXPECT_EQ(plugins[i]->LastMessage(), "") << plugins[i]->fileName();

    // Exports of the others neither clear nor touch it.
    EXPECT_EQ(Quantize(*plugins[1], colour, 16).result, 1);
    Sample pixel[3] = {1, 2, 3};
    EXPECT_EQ(plugins[4]->Export<DllRgbToSpaceFn>("dllRGB2XYZ")(1, pixel, pixel), 1);
    EXPECT_EQ(medianCut.LastMessage(), "Unable to get image info");

    // Its own next export does.
    EXPECT_EQ(Quantize(medianCut, colour, 16).result, 1);
    EXPECT_EQ(medianCut.LastMessage(), "");
}

}  // namespace
}  // namespace qorv::colour_test
