// The pixel-map definition file: the written layout to the byte, reading it
// back, and the reader's order of elements.
#include "plugins/pixelfn/compiled_pixel_map.h"
#include "tests/plugins_pixelfn/mapping_test_support.h"

#include <cmath>
#include <functional>

namespace qorv::mapping_test {
namespace {

using pixelfn::CompiledPixelMap;

class PixelMapFileTest : public ::testing::Test {
  protected:
    TemporaryFolder folder_;
    EngineHost engine_{"Qorv_PixelFn", folder_.path()};
    std::string Path(const std::string& name) const { return folder_.path() + name + ".pmf"; }
};

TEST_F(PixelMapFileTest, WrittenAsDocumentedAndReadBack) {
    CompiledPixelMap map;
    map.function.Source(pixelfn::kPerPixel) = "val";
    ASSERT_TRUE(map.SaveFile(folder_.path(), "plain"));
    std::string expected =
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
        "<qorv_pixelfn-pix-map-function version=\"1\">\n"
        "  <variables>\n"
        "  </variables>\n";
    for (const char* kind : {"pre-image-function", "pre-row-function", "pre-pixel-function",
                             "per-image-function", "per-row-function"})
        expected += std::string("  <") + kind + ">\n  </" + kind + ">\n";
    expected += "  <per-pixel-function>\n<![CDATA[\nval\n]]>\n  </per-pixel-function>\n";
    expected += "</qorv_pixelfn-pix-map-function>\n";
    EXPECT_EQ(ReadFile(Path("plain")), expected);
    EXPECT_EQ(map.function.name, "plain");

    map.function.Reset("x");
    map.function.variables[1] = {true, "speed", -1.0, 2.5, 0.0};
    map.function.Source(pixelfn::kPreImage) = "\r\n  (set k 1)\r\n(set m 2)  \r\n";
    map.function.Source(pixelfn::kPerRow) = "(set r y)";
    ASSERT_TRUE(map.SaveFile(folder_.path(), "speedy"));
    EXPECT_NE(
        ReadFile(Path("speedy")).find("    <variable name=\"speed\" min=\"-1.000000\" max=\"2.500000\" />\n"),
        std::string::npos);
    CompiledPixelMap loaded;
    std::string error;
    ASSERT_TRUE(loaded.LoadFile(folder_.path(), "speedy", error)) << error;
    EXPECT_EQ(loaded.function.name, "speedy");
    EXPECT_EQ(loaded.function.Source(pixelfn::kPreImage), "(set k 1)\r\n(set m 2)");
    EXPECT_EQ(loaded.function.Source(pixelfn::kPerRow), "(set r y)");
    EXPECT_EQ(loaded.function.Source(pixelfn::kPerPixel), "");
    // Only used variables are stored; they are read back in order from A.
    EXPECT_TRUE(loaded.function.variables[0].used);
    EXPECT_EQ(loaded.function.variables[0].name, "speed");
    EXPECT_EQ(loaded.function.variables[0].minimum, -1.0);
    EXPECT_EQ(loaded.function.variables[0].maximum, 2.5);
    EXPECT_FALSE(loaded.function.variables[1].used);
}

TEST_F(PixelMapFileTest, WhateverCanBeTypedReadsBackTheSame) {
    CompiledPixelMap map;
    map.function.variables[0] = {true, "a\"<&\xc3\xa9", 0.0, 1.0, 0.0};
    map.function.Source(pixelfn::kPerPixel) = "(set s 1) ]]> \xc3\xa9t\xc3\xa9";
    ASSERT_TRUE(map.SaveFile(folder_.path(), "odd"));
    CompiledPixelMap loaded;
    std::string error;
    ASSERT_TRUE(loaded.LoadFile(folder_.path(), "odd", error)) << error;
    EXPECT_EQ(loaded.function.variables[0].name, "a\"<&\xc3\xa9");
    EXPECT_EQ(loaded.function.Source(pixelfn::kPerPixel), "(set s 1) ]]> \xc3\xa9t\xc3\xa9");
}

TEST_F(PixelMapFileTest, ReaderFollowsTheWrittenOrder) {
    const std::string head = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n";
    struct Case {
        const char* what;
        std::string body;
        bool loads;
        std::string prePixel;
    };
    const Case cases[] = {
        {"line ends CR LF, names in any case",
         "<QORV_PIXELFN-PIX-MAP-FUNCTION Version=\"1\">\r\n<VARIABLES><Variable NAME=\"k\" Min=\"1\" "
         "MAX=\"2\"/>"
         "</VARIABLES>\r\n<pre-image-function/><pre-row-function/><PRE-PIXEL-FUNCTION><![CDATA[\r\n(inc "
         "n)\r\n]]>"
         "</PRE-PIXEL-FUNCTION></QORV_PIXELFN-PIX-MAP-FUNCTION>",
         true, "(inc n)"},
        {"version 2",
         "<qorv_pixelfn-pix-map-function version=\"2\"><variables/><pre-image-function/>"
         "</qorv_pixelfn-pix-map-function>",
         false, ""},
        {"per-image before pre-pixel",
         "<qorv_pixelfn-pix-map-function version=\"1\"><variables/><pre-image-function/><pre-row-function/>"
         "<per-image-function>(set q 1)</per-image-function>"
         "</qorv_pixelfn-pix-map-function>",
         true, "(set q 1)"},
        {"no variables element",
         "<qorv_pixelfn-pix-map-function version=\"1\"><pre-image-function/></qorv_pixelfn-pix-map-function>",
         false, ""},
        {"broken markup", "<qorv_pixelfn-pix-map-function version=\"1\"><variables>", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(Path("case"), head + c.body);
        CompiledPixelMap map;
        map.function.name = "before";
        std::string error;
        EXPECT_EQ(map.LoadFile(folder_.path(), "case", error), c.loads) << error;
        EXPECT_EQ(map.function.name, c.loads ? "case" : "<NEW FUNCTION>");
        EXPECT_EQ(map.function.Source(pixelfn::kPrePixel), c.prePixel);
        if (c.loads && c.prePixel == "(inc n)") {
            EXPECT_TRUE(map.function.variables[0].used);
            EXPECT_EQ(map.function.variables[0].name, "k");
            EXPECT_EQ(map.function.variables[0].maximum, 2.0);
        }
    }
    std::string error;
    CompiledPixelMap map;
    map.function.name = "kept";
    EXPECT_FALSE(map.LoadFile(folder_.path(), "missing", error));
    EXPECT_EQ(error, "Unable to open: " + Path("missing"));
    EXPECT_EQ(map.function.name, "kept");
}

TEST_F(PixelMapFileTest, FailedSaveLeavesTheOldFile) {
    CompiledPixelMap map;
    map.function.Source(pixelfn::kPerPixel) = "val";
    ASSERT_TRUE(map.SaveFile(folder_.path(), "kept"));
    const std::string before = ReadFile(Path("kept"));
    map.function.Source(pixelfn::kPerPixel) = "(unisub val)";
    // Opened, then short of room: the old file stays, and the name is taken
    // all the same.
    {
        const TinyFileLimit full;
        EXPECT_FALSE(map.SaveFile(folder_.path(), "kept"));
    }
    EXPECT_EQ(ReadFile(Path("kept")), before);
    {
        const TinyFileLimit full;
        EXPECT_FALSE(map.SaveFile(folder_.path(), "renamed"));
    }
    EXPECT_FALSE(std::filesystem::exists(Path("renamed")));
    EXPECT_EQ(map.function.name, "renamed");
    // Not even opened: the name stays.
    EXPECT_FALSE(map.SaveFile(folder_.path() + "no-such-folder/", "elsewhere"));
    EXPECT_EQ(map.function.name, "renamed");
}

}  // namespace
}  // namespace qorv::mapping_test

namespace qorv::mapping_test {
namespace {

// The definitions that come with the plug-in load, compile and map as their
// help says.
TEST(PixelMapExamplesTest, ExamplesLoadCompileAndMap) {
    const std::string folder = std::string(QORV_SOURCE_DIR) + "/examples/definitions/";
    EngineHost engine("Qorv_PixelFn", folder);
    auto source = ColourPlane(24, 16, TelltaleSamples(24 * 16 * 3, 41));
    auto red = std::make_unique<Plane>(PlaneKind::Mono);
    ASSERT_NE(Host().extractComponent(kComponentRed, source->handle(), 0, red->handle()), 0);
    double lo = 1, hi = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            lo = std::min(lo, ValueOf(At(*red, x, y)));
            hi = std::max(hi, ValueOf(At(*red, x, y)));
        }
    struct Case {
        const char* name;
        std::function<Sample(int, int, Sample)> expected;
    };
    const Case cases[] = {
        {"Gamma", [](int, int, Sample s) { return Written(std::pow(ValueOf(s), 1 / 2.125)); }},
        {"Auto contrast", [&](int, int, Sample s) { return Written((ValueOf(s) - lo) / (hi - lo)); }},
        // The swirl turns nothing at its centre or outside its circle of
        // radius 8 about (12, 8); the rest is not checked here.
        {"Swirl", [](int, int, Sample s) { return s; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompiledPixelMap map;
        std::string error;
        ASSERT_TRUE(map.LoadFile(folder, c.name, error)) << error;
        int failed = -1;
        ASSERT_TRUE(map.CompileAll(red->handle(), kComponentRed, true, 0, 0, &failed)) << failed;
        Plane destination(PlaneKind::Colour);
        ASSERT_NE(Host().copyColorImage(source->handle(), 0, destination.handle()), 0);
        ASSERT_TRUE(map.ApplyChannel(red->handle(), destination.handle(), kComponentRed, {}));
        const bool swirl = std::string(c.name) == "Swirl";
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x) {
                if (swirl && !(x == 12 && y == 8) && std::hypot(x - 12, y - 8) < 8) continue;
                ASSERT_EQ(At(destination, x, y, 0), c.expected(x, y, At(*red, x, y))) << x << "," << y;
            }
    }
}

}  // namespace
}  // namespace qorv::mapping_test
