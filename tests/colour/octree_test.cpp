// The octree quantizer: a colour tree folded while it is built.
#include "colour_test_support.h"

#include <cstring>
#include <set>

namespace qorv::colour_test {
namespace {

class OctreeTest : public PluginTest {
  protected:
    host::PluginLibrary& plugin = Load("Qorv_Octree");
};

// An image of the given colours, one pixel each, in order.
PlanePtr ColoursInOrder(const std::vector<Bytes>& colours) {
    return MakeColourPlane(static_cast<int>(colours.size()), 1,
                           [&](int x, int) { return Widened(colours[static_cast<std::size_t>(x)]); });
}

TEST_F(OctreeTest, OneColourIsTheTruncatedMeanOfAll) {
    PlanePtr image = ColoursInOrder({{10, 0, 255}, {11, 100, 254}, {12, 200, 0}});
    Plane& colour = *image;
    const Quantized out = Quantize(plugin, colour, 1);
    ASSERT_EQ(out.result, 1);
    EXPECT_EQ(out.palette[0], (Bytes{11, 100, 169}));
    EXPECT_EQ(out.palette[1][0], Quantized::kUntouched);
    EXPECT_EQ(out.indices, (std::vector<std::uint8_t>{0, 0, 0}));
}

TEST_F(OctreeTest, TheLowestBitOfAPrimarySelectsNoLeaf) {
    PlanePtr image = ColoursInOrder({{100, 100, 100}, {101, 101, 101}, {102, 100, 100}});
    Plane& colour = *image;
    const Quantized out = Quantize(plugin, colour, 256);
    ASSERT_EQ(out.result, 1);
    EXPECT_EQ(out.indices[0], out.indices[1]);
    EXPECT_NE(out.indices[0], out.indices[2]);
    EXPECT_EQ(out.palette[out.indices[0]], (Bytes{100, 100, 100}));
}

TEST_F(OctreeTest, FewSevenBitColoursKeepALeafEachAndRepeatExactly) {
    PlanePtr image = RandomPlane(30, 20, 14, 6);  // 0, 51, ... 255: distinct in their top seven bits
    Plane& colour = *image;
    std::set<Bytes> distinct;
    for (int y = 0; y < colour.Height(); ++y)
        for (int x = 0; x < colour.Width(); ++x)
            distinct.insert(Narrowed(colour, x, y));
    const Quantized out = Quantize(plugin, colour, 256);
    ASSERT_EQ(out.result, 1);
    for (std::size_t entry = 0; entry < kMaxPaletteSize; ++entry)
        EXPECT_EQ(out.palette[entry][0] == Quantized::kUntouched, entry >= distinct.size()) << entry;
    for (int y = 0; y < colour.Height(); ++y) {
        for (int x = 0; x < colour.Width(); ++x) {
            ASSERT_EQ(out.palette[out.indices[static_cast<std::size_t>(y) * colour.Width() + x]],
                      Narrowed(colour, x, y));
        }
    }
    EXPECT_EQ(Quantize(plugin, colour, 256), out) << "nothing carries over to the next call";
}

TEST_F(OctreeTest, TheMostRecentNodeOfTheDeepestLevelFoldsFirst) {
    // a and c part at the last level, as do b and d; b and d's branch is the
    // newer and folds when the fourth leaf comes.
    PlanePtr image = ColoursInOrder({{0, 0, 0}, {0, 0, 2}, {254, 0, 0}, {254, 0, 2}});
    Plane& colour = *image;
    const Quantized out = Quantize(plugin, colour, 3);
    ASSERT_EQ(out.result, 1);
    EXPECT_EQ(std::vector<Bytes>(out.palette.begin(), out.palette.begin() + 4),
              (std::vector<Bytes>{{0, 0, 0},
                                  {0, 0, 2},
                                  {254, 0, 1},
                                  {Quantized::kUntouched, Quantized::kUntouched, Quantized::kUntouched}}));
    EXPECT_EQ(out.indices, (std::vector<std::uint8_t>{0, 1, 2, 2}));
}

// Where the walk down the tree meets a missing child, the pixel takes the
// leaf below that node whose colour lies nearest.
TEST_F(OctreeTest, AColourNeverCountedTakesTheNearestLeafReached) {
    PlanePtr counted = ColoursInOrder({{0, 0, 0}, {255, 255, 255}, {255, 255, 255}});
    struct Case {
        const char* name;
        Bytes colour;
        Bytes entry;
    };
    const Case cases[] = {
        {"leaves white's branch at level 3", {250, 240, 200}, {255, 255, 255}},
        {"leaves at level 1, nearer black", {10, 200, 10}, {0, 0, 0}},
        {"leaves at level 1, nearer white", {200, 200, 100}, {255, 255, 255}},
    };
    std::vector<Bytes> unseen;
    for (const Case& pixel : cases)
        unseen.push_back(pixel.colour);
    PlanePtr mapped = ColoursInOrder(unseen);
    ChangingPlane colour(*counted, *mapped);
    Plane index(PlaneKind::Index, 3, 1);
    std::vector<Bytes> palette(kMaxPaletteSize);
    auto quantize = plugin.Export<DllColorQuantizeFn>("dllColorQuantize");
    ASSERT_EQ(quantize(colour.handle(), 256, reinterpret_cast<PaletteEntry*>(palette.data()), index.handle()),
              1);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(palette[index.Row<std::uint8_t>(0)[i]], cases[i].entry) << cases[i].name;
}

TEST_F(OctreeTest, ColourSumsDoNotWrapOnALargeImage) {
    // 255 times more than 2^32 / 255 white pixels passes 32 bits.
    Plane colour(PlaneKind::Colour, 4200, 4020);
    std::memset(colour.Data(), 0xFF, colour.RowBytes() * static_cast<std::size_t>(colour.Height()));
    const Quantized out = Quantize(plugin, colour, 4);
    ASSERT_EQ(out.result, 1);
    EXPECT_EQ(out.palette[0], (Bytes{255, 255, 255}));
}

}  // namespace
}  // namespace qorv::colour_test
