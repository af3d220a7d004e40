// The HSV and CMY colour spaces through their exports.
#include "colour_test_support.h"

#include <algorithm>
#include <cmath>

namespace qorv::colour_test {
namespace {

constexpr Sample kFull = 0xFFFFFFFFu;

// Hues are shown at 0.67 of the full sample; a ramp rises to that peak.
constexpr Sample HsvPeak() {
    return 2877628088u;
}
Sample HsvRamp(double fraction) {
    return static_cast<Sample>(2877628088.0 * 2.328306436538697e-10 * 4294967295.999999 * fraction);
}

// The five conversion exports of one colour-space library.
struct ColourSpaceExports {
    explicit ColourSpaceExports(const host::PluginLibrary& plugin)
        : toSpace(plugin.Export<DllRgbToSpaceFn>("dllRGB2XYZ")),
          toRgb(plugin.Export<DllSpaceToRgbFn>("dllXYZ2RGB")),
          toComponent(plugin.Export<DllRgbToComponentFn>("dllRGB2XYZComponent")),
          display(plugin.Export<DllComponentToRgbFn>("dllXYZComponent2RGB")) {}

    Rgb ToSpace(Rgb pixel) const {
        EXPECT_EQ(toSpace(1, pixel.data(), pixel.data()), 1);
        return pixel;
    }
    Rgb ToRgb(Rgb triple) const {
        EXPECT_EQ(toRgb(1, triple.data(), triple.data()), 1);
        return triple;
    }
    Rgb Display(int component, bool invert, bool tinted, Sample value) const {
        Rgb pixel{};
        EXPECT_EQ(display(component, invert, tinted, 1, &value, pixel.data()), 1);
        return pixel;
    }

    DllRgbToSpaceFn toSpace;
    DllSpaceToRgbFn toRgb;
    DllRgbToComponentFn toComponent;
    DllComponentToRgbFn display;
};

class ColourSpaceTest : public PluginTest {
  protected:
    host::PluginLibrary& hsvPlugin = Load("Qorv_HSV");
    host::PluginLibrary& cmyPlugin = Load("Qorv_CMY");
    ColourSpaceExports hsv{hsvPlugin};
    ColourSpaceExports cmy{cmyPlugin};
};

TEST_F(ColourSpaceTest, ComponentsReachTheHostsListWithTheirTints) {
    std::vector<std::string> names;
    std::vector<Rgb> tints;
    for (const host::Component& component : host.components()) {
        names.push_back(component.name);
        tints.push_back(component.tint);
    }
    ASSERT_EQ(names.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(names.begin() + 3, names.end()),
              (std::vector<std::string>{"HSV-Hue", "HSV-Saturation", "HSV-Value", "CMY-Cyan", "CMY-Magenta",
                                        "CMY-Yellow"}));
    EXPECT_EQ(std::vector<Rgb>(tints.begin() + 3, tints.end()), (std::vector<Rgb>{{kFull, 0, kFull},
                                                                                  {kFull, kFull, 0},
                                                                                  {0, kFull, kFull},
                                                                                  {0, kFull, kFull},
                                                                                  {kFull, 0, kFull},
                                                                                  {kFull, kFull, 0}}));
    EXPECT_EQ(hsvPlugin.LastMessage(), "");
}

TEST_F(ColourSpaceTest, HsvOfTheCornersOfTheCube) {
    const auto third = [](double share) { return static_cast<Sample>(4294967295.999999 * share); };
    const struct {
        Rgb rgb;
        Rgb hsv;
    } cases[] = {
        {{0, 0, 0}, {kFull, 0, 0}},
        {{0x80000000u, 0x80000000u, 0x80000000u}, {kFull, 0, 0x80000000u}},
        {{kFull, 0, 0}, {0, kFull, kFull}},
        {{kFull, kFull, 0}, {third(1.0 / 6), kFull, kFull}},
        {{0, kFull, 0}, {third(1.0 / 3), kFull, kFull}},
        {{0, kFull, kFull}, {third(1.0 / 2), kFull, kFull}},
        {{0, 0, kFull}, {third(2.0 / 3), kFull, kFull}},
        {{kFull, 0, kFull}, {third(5.0 / 6), kFull, kFull}},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.rgb[0]);
        SCOPED_TRACE(expected.rgb[1]);
        SCOPED_TRACE(expected.rgb[2]);
        const Rgb triple = hsv.ToSpace(expected.rgb);
        EXPECT_EQ(triple, expected.hsv);
        // Greys come back exactly; colours within a few samples.
        const Rgb back = hsv.ToRgb(triple);
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(static_cast<double>(back[channel]), static_cast<double>(expected.rgb[channel]),
                        triple[1] == 0 ? 0 : 8);
    }
}

// Hue, saturation and value in [0, 1) by another route: the hue's sector
// from the order of the primaries, the fraction from the middle one.
std::array<double, 3> IndependentHsv(const Rgb& rgb) {
    const double red = rgb[0] / 4294967296.0, green = rgb[1] / 4294967296.0, blue = rgb[2] / 4294967296.0;
    const double max = std::max({red, green, blue}), min = std::min({red, green, blue}), spread = max - min;
    if (spread == 0) return {-1, 0, max};
    double sixths;
    if (red >= green && green >= blue)
        sixths = (green - blue) / spread;
    else if (green >= red && red >= blue)
        sixths = 2 - (red - blue) / spread;
    else if (green >= blue && blue >= red)
        sixths = 2 + (blue - red) / spread;
    else if (blue >= green && green >= red)
        sixths = 4 - (green - red) / spread;
    else if (blue >= red && red >= green)
        sixths = 4 + (red - green) / spread;
    else
        sixths = 6 - (blue - green) / spread;
    return {sixths / 6, spread / max, max};
}

TEST_F(ColourSpaceTest, HsvAgreesWithAnIndependentFormulaAndRoundTrips) {
    std::mt19937 random(15);
    std::uniform_int_distribution<Sample> sample;
    const double unit = 1.0 / 4294967296.0;
    Sample worstTrip = 0;
    for (int i = 0; i < 20000; ++i) {
        Rgb rgb{sample(random), sample(random), sample(random)};
        if (i % 4 == 0) rgb[i % 3] = rgb[(i + 1) % 3];  // ties between primaries
        const Rgb triple = hsv.ToSpace(rgb);
        const std::array<double, 3> expected = IndependentHsv(rgb);
        double hueError = std::abs(triple[0] * unit - expected[0]);
        hueError = std::min(hueError, 1 - hueError);  // the circle closes at 1
        ASSERT_LT(hueError, 1e-9) << rgb[0] << " " << rgb[1] << " " << rgb[2];
        ASSERT_NEAR(triple[1] * unit, expected[1], 1e-9);
        ASSERT_EQ(triple[2], std::max({rgb[0], rgb[1], rgb[2]}));
        for (int component = 1; component <= 3; ++component) {
            Sample one = 0;
            hsv.toComponent(component, 1, rgb.data(), &one);
            ASSERT_EQ(one, triple[static_cast<std::size_t>(component - 1)]) << component;
        }
        const Rgb back = hsv.ToRgb(triple);
        for (int channel = 0; channel < 3; ++channel)
            worstTrip = std::max(worstTrip, back[channel] > rgb[channel] ? back[channel] - rgb[channel]
                                                                         : rgb[channel] - back[channel]);
    }
    EXPECT_LE(worstTrip, 16u) << "samples lost on the way to HSV and back";
}

TEST_F(ColourSpaceTest, ArraysConvertInPlaceAndUnknownComponentsWriteNothing) {
    std::vector<Sample> pixels{kFull, 0, 0, 1, 2, 3, 0x12345678u, 0x9ABCDEF0u, 0x0F0F0F0Fu};
    for (const ColourSpaceExports* space : {&hsv, &cmy}) {
        std::vector<Sample> converted = pixels;
        ASSERT_EQ(space->toSpace(3, converted.data(), converted.data()), 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(space->ToSpace({pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]}),
                      (Rgb{converted[3 * i], converted[3 * i + 1], converted[3 * i + 2]}));
        ASSERT_EQ(space->toSpace(0, nullptr, nullptr), 1);
        for (int component : {0, 4, -1}) {
            std::vector<Sample> out(9, 77);
            EXPECT_EQ(space->toComponent(component, 3, pixels.data(), out.data()), 1);
            EXPECT_EQ(space->display(component, 0, 1, 3, pixels.data(), out.data()), 1);
            EXPECT_EQ(out, std::vector<Sample>(9, 77)) << component;
        }
    }
}

TEST_F(ColourSpaceTest, HsvComponentsAreShownAsHueColoursAndIntensities) {
    const struct {
        int component;
        bool invert;
        bool tinted;
        Sample value;
        Rgb shown;
    } cases[] = {
        {1, false, false, 0, {HsvPeak(), 0, 0}},
        {1, true, true, kFull, {HsvPeak(), 0, 0}},  // the undefined hue; invert and tint play no part
        // Cyan: half a turn lands a hair past sector 3, so its ramp falls just short of the peak.
        {1, false, false, 0x80000000u, {0, HsvRamp(4 - 0x80000000u * kSampleToUnit * 6), HsvPeak()}},
        {2, false, true, 0x80000000u, {0x80000000u, 0x80000000u, 0}},
        {2, true, false, 0x80000000u, {0x7FFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu}},
        {3, false, true, 0x1234u, {0, 0x1234u, 0x1234u}},
        {3, true, true, 0, {0, kFull, kFull}},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.component);
        EXPECT_EQ(hsv.Display(expected.component, expected.invert, expected.tinted, expected.value),
                  expected.shown);
    }
}

TEST_F(ColourSpaceTest, CmyIsTheComplementBothWays) {
    EXPECT_EQ(cmy.ToSpace({kFull, kFull, kFull}), (Rgb{0, 0, 0}));
    EXPECT_EQ(cmy.ToSpace({0, 0, 0}), (Rgb{kFull, kFull, kFull}));
    EXPECT_EQ(cmy.ToSpace({0x80000000u, 5, kFull - 7}), (Rgb{0x7FFFFFFFu, kFull - 5, 7}));
    std::mt19937 random(16);
    for (int i = 0; i < 1000; ++i) {
        const Rgb rgb{static_cast<Sample>(random()), static_cast<Sample>(random()),
                      static_cast<Sample>(random())};
        const Rgb cmyk = cmy.ToSpace(rgb);
        for (int channel = 0; channel < 3; ++channel)
            ASSERT_EQ(cmyk[channel], 4294967295u - rgb[channel]);
        ASSERT_EQ(cmy.ToRgb(cmyk), rgb);
        Sample magenta = 0;
        cmy.toComponent(2, 1, rgb.data(), &magenta);
        ASSERT_EQ(magenta, cmyk[1]);
    }
}

TEST_F(ColourSpaceTest, CmyComponentsAreShownAsIntensities) {
    const struct {
        int component;
        bool invert;
        bool tinted;
        Rgb shown;
    } cases[] = {
        {1, false, true, {0, 0x80000000u, 0x80000000u}},
        {2, false, true, {0x80000000u, 0, 0x80000000u}},
        {2, true, true, {0x7FFFFFFFu, 0, 0x7FFFFFFFu}},
        {3, false, true, {0x80000000u, 0x80000000u, 0}},
        {3, true, false, {0x7FFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu}},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.component);
        EXPECT_EQ(cmy.Display(expected.component, expected.invert, expected.tinted, 0x80000000u),
                  expected.shown);
    }
}

}  // namespace
}  // namespace qorv::colour_test
