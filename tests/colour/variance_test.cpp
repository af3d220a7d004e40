// The variance quantizer: box splitting in the 8-bit colour cube.
#include "colour_test_support.h"

#include <cmath>

namespace qorv::colour_test {
namespace {

class VarianceTest : public PluginTest {
  protected:
    host::PluginLibrary& plugin = Load("Qorv_Variance");
};

TEST_F(VarianceTest, AsManyColoursAsBoxesComeBackExactly) {
    const struct {
        std::vector<Bytes> colours;
        unsigned count;
    } cases[] = {
        {{{90, 40, 200}}, 8},                              // one box, which no split can improve
        {{{10, 20, 30}, {200, 20, 30}}, 2},                // one split
        {{{10, 20, 30}, {10, 220, 30}, {250, 0, 1}}, 16},  // splitting ends before the palette is full
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.colours.size());
        const std::size_t distinct = expected.colours.size();
        PlanePtr image = MakeColourPlane(12, 5, [&](int x, int y) {
            return Widened(expected.colours[static_cast<std::size_t>(x + y) % distinct]);
        });
        Plane& colour = *image;
        const Quantized out = Quantize(plugin, colour, expected.count);
        ASSERT_EQ(out.result, 1);
        for (int y = 0; y < colour.Height(); ++y)
            for (int x = 0; x < colour.Width(); ++x)
                EXPECT_EQ(out.palette[out.indices[static_cast<std::size_t>(y) * 12 + x]],
                          Narrowed(colour, x, y));
        for (std::size_t entry = distinct; entry < kMaxPaletteSize; ++entry)
            EXPECT_EQ(out.palette[entry][0], Quantized::kUntouched) << entry;
        if (distinct == 2) {
            // The low part of a split keeps the box's place.
            EXPECT_EQ(out.palette[0], expected.colours[0]);
            EXPECT_EQ(out.palette[1], expected.colours[1]);
        }
    }
}

TEST_F(VarianceTest, EveryPixelTakesTheNearestMean) {
    PlanePtr image = PhotoPlane(64, 40, 13);
    Plane& colour = *image;
    for (unsigned count : {5u, 32u, 256u}) {
        SCOPED_TRACE(count);
        const Quantized out = Quantize(plugin, colour, count);
        ASSERT_EQ(out.result, 1);
        // The palette holds the means rounded, which moves each by at most
        // half a step per primary.
        const double rounding = std::sqrt(3.0);
        const auto distance = [&](const Bytes& pixel, int entry) {
            double sum = 0;
            for (int channel = 0; channel < 3; ++channel)
                sum += std::pow(pixel[channel] - out.palette[static_cast<std::size_t>(entry)][channel], 2);
            return std::sqrt(sum);
        };
        int made = 0;
        while (made < 256 && out.palette[static_cast<std::size_t>(made)][0] != Quantized::kUntouched)
            ++made;
        for (int y = 0; y < colour.Height(); ++y) {
            for (int x = 0; x < colour.Width(); ++x) {
                const Bytes pixel = Narrowed(colour, x, y);
                const double chosen = distance(pixel, out.indices[static_cast<std::size_t>(y) * 64 + x]);
                for (int entry = 0; entry < made; ++entry)
                    ASSERT_LE(chosen, distance(pixel, entry) + rounding);
            }
        }
    }
}

}  // namespace
}  // namespace qorv::colour_test
