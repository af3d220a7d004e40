// The popularity quantizer: the most frequent colours per hue class, and the
// nearest of them for every pixel.
#include "colour_test_support.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace qorv::colour_test {
namespace {

class PopularityTest : public PluginTest {
  protected:
    host::PluginLibrary& plugin = Load("Qorv_Popularity");
};

// The algorithm as plainly as it can be put: a colour count map and four
// ranked lists updated pixel by pixel, a colour moving up one place at a time.
Quantized ReferencePopularity(const Plane& colour, unsigned colourCount) {
    const auto classify = [](const Bytes& rgb) {
        const double mean = (rgb[0] + rgb[1] + rgb[2]) * 0.3333333333333333;
        if (mean < 1) return 3;
        bool dominant = false;
        for (int channel = 0; channel < 3; ++channel)
            dominant |= std::abs(mean - rgb[channel]) / mean >= 0.2;
        if (!dominant) return 3;
        if (rgb[0] > rgb[1]) return rgb[2] < rgb[0] ? 0 : 2;
        return rgb[2] < rgb[1] ? 1 : 2;
    };
    std::map<Bytes, std::uint32_t> counts;
    std::vector<Bytes> lists[4];
    for (int y = 0; y < colour.Height(); ++y) {
        for (int x = 0; x < colour.Width(); ++x) {
            const Bytes key = Narrowed(colour, x, y);
            const std::uint32_t count = ++counts[key];
            std::vector<Bytes>& list = lists[classify(key)];
            auto position = std::find(list.begin(), list.end(), key);
            if (position == list.end()) {
                if (list.size() < colourCount) {
                    list.push_back(key);
                    continue;
                }
                if (count <= counts[list.back()]) continue;
                list.back() = key;
                position = list.end() - 1;
            }
            for (; position != list.begin() && counts[*(position - 1)] < count; --position)
                std::iter_swap(position, position - 1);
        }
    }
    const std::size_t share = colourCount / 4;
    std::size_t take[4];
    std::size_t spare = 0;
    for (int k = 0; k < 4; ++k) {
        take[k] = share == 0 ? lists[k].size() : std::min(lists[k].size(), share);
        spare += share - std::min(share, take[k]);
    }
    for (bool given = true; spare > 0 && given;) {
        given = false;
        for (int k = 0; k < 4 && spare > 0; ++k)
            if (take[k] < lists[k].size()) ++take[k], --spare, given = true;
    }
    std::vector<std::pair<std::uint32_t, Bytes>> table;
    for (int k = 0; k < 4; ++k)
        for (std::size_t i = 0; i < take[k]; ++i)
            table.emplace_back(counts[lists[k][i]], lists[k][i]);
    table.resize(std::max<std::size_t>(table.size(), colourCount), {0, Bytes{0, 0, 0}});
    std::stable_sort(table.begin(), table.end(),
                     [](const auto& first, const auto& second) { return first.first > second.first; });

    Quantized out;
    out.result = 1;
    out.palette.assign(kMaxPaletteSize,
                       {Quantized::kUntouched, Quantized::kUntouched, Quantized::kUntouched});
    for (unsigned i = 0; i < colourCount; ++i)
        out.palette[i] = table[i].second;
    for (int y = 0; y < colour.Height(); ++y) {
        for (int x = 0; x < colour.Width(); ++x) {
            const Bytes key = Narrowed(colour, x, y);
            int best = 1 << 30;
            std::uint8_t index = 0;
            for (unsigned i = 0; i < colourCount; ++i) {
                int distance = 0;
                for (int channel = 0; channel < 3; ++channel)
                    distance +=
                        (key[channel] - out.palette[i][channel]) * (key[channel] - out.palette[i][channel]);
                if (distance < best) best = distance, index = static_cast<std::uint8_t>(i);
            }
            out.indices.push_back(index);
        }
    }
    return out;
}

TEST_F(PopularityTest, AgreesWithThePlainAlgorithm) {
    // Few levels make colours repeat, so the lists fill, reorder and drop
    // colours; the photograph gives many colours seen once.
    PlanePtr images[] = {RandomPlane(61, 47, 10, 6), RandomPlane(50, 50, 11, 12), PhotoPlane(40, 30, 12)};
    for (PlanePtr& image : images) {
        Plane& colour = *image;
        for (unsigned count : {256u, 37u, 16u, 5u, 4u, 3u, 1u}) {
            SCOPED_TRACE(count);
            EXPECT_EQ(Quantize(plugin, colour, count), ReferencePopularity(colour, count));
        }
    }
}

// An image of the given colours, each repeated as often as asked, in runs.
PlanePtr RunsOf(const std::vector<std::pair<Bytes, int>>& colours) {
    std::vector<Bytes> pixels;
    for (const auto& [colour, count] : colours)
        pixels.insert(pixels.end(), static_cast<std::size_t>(count), colour);
    return MakeColourPlane(static_cast<int>(pixels.size()), 1,
                           [&](int x, int) { return Widened(pixels[static_cast<std::size_t>(x)]); });
}

TEST_F(PopularityTest, AGreyImageGivesTheGreyClassTheWholePalette) {
    constexpr int kGreyLevels = 20;
    std::vector<std::pair<Bytes, int>> greys;
    greys.reserve(kGreyLevels);
    for (int level = 0; level < kGreyLevels; ++level)
        greys.push_back({{static_cast<std::uint8_t>(10 * level), static_cast<std::uint8_t>(10 * level),
                          static_cast<std::uint8_t>(10 * level)},
                         level + 1});
    PlanePtr image = RunsOf(greys);
    Plane& colour = *image;
    const Quantized out = Quantize(plugin, colour, 8);
    ASSERT_EQ(out.result, 1);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(out.palette[i][0], 10 * (kGreyLevels - 1 - i)) << "the eight most frequent, in order";
}

TEST_F(PopularityTest, FewerColoursThanEntriesAreAllKeptAndMapExactly) {
    PlanePtr image = RunsOf({{{200, 10, 10}, 1}, {{0, 0, 0}, 3}, {{10, 10, 200}, 2}, {{90, 200, 90}, 4}});
    Plane& colour = *image;
    const Quantized out = Quantize(plugin, colour, 16);
    ASSERT_EQ(out.result, 1);
    const std::vector<Bytes> expected{{90, 200, 90}, {0, 0, 0}, {10, 10, 200}, {200, 10, 10}};
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(out.palette[i], i < expected.size() ? expected[i] : (Bytes{0, 0, 0})) << i;
    for (int x = 0; x < colour.Width(); ++x)
        EXPECT_EQ(out.palette[out.indices[static_cast<std::size_t>(x)]], Narrowed(colour, x, 0)) << x;
}

TEST_F(PopularityTest, APixelFarFromEveryEntryMapsToTheNearest) {
    // One colour of each class; the yellow pixel is ranked with the greens
    // but left out, and lies more than 100 from every entry.
    PlanePtr image = RunsOf(
        {{{200, 0, 0}, 12}, {{0, 200, 0}, 10}, {{0, 0, 200}, 9}, {{128, 128, 128}, 8}, {{255, 255, 0}, 1}});
    Plane& colour = *image;
    const Quantized out = Quantize(plugin, colour, 4);
    ASSERT_EQ(out.result, 1);
    ASSERT_EQ(out.palette[3], (Bytes{128, 128, 128}));
    EXPECT_EQ(out.indices.back(), 3);
}

TEST_F(PopularityTest, TooFewEntriesToShareOutHoldTheMostFrequentColours) {
    // A two-colour picture quantized to two colours is not black.
    PlanePtr image = RunsOf({{{255, 255, 255}, 3}, {{0, 0, 0}, 5}, {{200, 0, 0}, 4}});
    Plane& colour = *image;
    const struct {
        unsigned count;
        std::vector<Bytes> palette;
    } cases[] = {
        {1, {{0, 0, 0}}}, {2, {{0, 0, 0}, {200, 0, 0}}}, {3, {{0, 0, 0}, {200, 0, 0}, {255, 255, 255}}}};
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.count);
        const Quantized out = Quantize(plugin, colour, expected.count);
        ASSERT_EQ(out.result, 1);
        EXPECT_EQ(std::vector<Bytes>(out.palette.begin(), out.palette.begin() + expected.count),
                  expected.palette);
    }
}

}  // namespace
}  // namespace qorv::colour_test
