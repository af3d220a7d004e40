// The median-cut quantizer: giflib's routine over the host's rows.
#include "colour_test_support.h"

#include <gif_lib.h>

#include <set>

namespace qorv::colour_test {
namespace {

class MedianCutTest : public PluginTest {
  protected:
    host::PluginLibrary& plugin = Load("Qorv_MedianCut");
};

// The library called directly on the top bytes of the samples.
Quantized DirectGiflib(const Plane& colour, int colourCount) {
    const int width = colour.Width();
    const int height = colour.Height();
    std::vector<GifByteType> planes[3];
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int channel = 0; channel < 3; ++channel)
                planes[channel].push_back(
                    static_cast<GifByteType>(colour.Row<Sample>(y)[3 * x + channel] >> 24));
    Quantized out;
    out.indices.resize(static_cast<std::size_t>(width) * height);
    std::vector<GifColorType> map(static_cast<std::size_t>(colourCount));
    int size = colourCount;
    out.result = GifQuantizeBuffer(static_cast<unsigned>(width), static_cast<unsigned>(height), &size,
                                   planes[0].data(), planes[1].data(), planes[2].data(), out.indices.data(),
                                   map.data()) == GIF_OK;
    out.palette.assign(kMaxPaletteSize,
                       {Quantized::kUntouched, Quantized::kUntouched, Quantized::kUntouched});
    for (int entry = 0; entry < colourCount; ++entry)
        out.palette[entry] = {map[entry].Red, map[entry].Green, map[entry].Blue};
    return out;
}

TEST_F(MedianCutTest, EqualsTheLibraryCalledDirectly) {
    PlanePtr images[] = {PhotoPlane(64, 48, 7), RandomPlane(33, 21, 8, 9)};
    for (PlanePtr& image : images) {
        Plane& colour = *image;
        for (int count : {256, 17, 2, 1}) {
            SCOPED_TRACE(count);
            EXPECT_EQ(Quantize(plugin, colour, static_cast<unsigned>(count)), DirectGiflib(colour, count));
        }
    }
}

TEST_F(MedianCutTest, FewColoursFormFewBoxesAndBlackEntriesBehindThem) {
    // Ten colours, each in a cell of its own.
    PlanePtr image = MakeColourPlane(10, 3, [](int x, int) {
        return Widened({static_cast<std::uint8_t>(25 * x), static_cast<std::uint8_t>(200 - 16 * x),
                        static_cast<std::uint8_t>(x % 2 == 0 ? 40 : 220)});
    });
    Plane& colour = *image;
    const Quantized out = Quantize(plugin, colour, 256);
    ASSERT_EQ(out.result, 1);
    const std::set<std::uint8_t> used(out.indices.begin(), out.indices.end());
    EXPECT_LE(*used.rbegin(), 9);
    for (int entry = 10; entry < 256; ++entry)
        EXPECT_EQ(out.palette[entry], (Bytes{0, 0, 0})) << entry;
}

TEST_F(MedianCutTest, SamplesThatDifferBelowTheTopFiveBitsShareAnIndex) {
    PlanePtr image = MakeColourPlane(3, 1, [](int x, int) {
        if (x == 0) return Rgb{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
        if (x == 1) return Rgb{0xF8000000u, 0xF8000000u, 0xF8000000u};
        return Rgb{0, 0, 0};
    });
    Plane& colour = *image;
    const Quantized out = Quantize(plugin, colour, 256);
    ASSERT_EQ(out.result, 1);
    EXPECT_EQ(out.indices[0], out.indices[1]);
    EXPECT_NE(out.indices[0], out.indices[2]);
}

TEST_F(MedianCutTest, ALockFailureOnTheLastRowReleasesEveryRowWithItsMessage) {
    PlanePtr image = PhotoPlane(4, 6, 9);
    Plane& colour = *image;
    const struct {
        int service;
        const char* message;
    } cases[] = {{kHostLockColorRow, "Unable to lock image row"},
                 {kHostLockIndexRow, "Unable to lock palettized image row"}};
    for (const auto& failure : cases) {
        host.faults().Clear();
        host.faults().FailNthCallOf(failure.service, colour.Height());
        EXPECT_EQ(Quantize(plugin, colour, 8).result, 0);  // checks that no row stays locked
        EXPECT_EQ(plugin.LastMessage(), failure.message);
    }
}

TEST_F(MedianCutTest, AnEmptyImageGivesABlackPalette) {
    // The library cannot take an image without pixels; no pixel forms no box.
    Plane colour(PlaneKind::Colour, 5, 0);
    const Quantized out = Quantize(plugin, colour, 4);
    EXPECT_EQ(out.result, 1);
    for (int entry = 0; entry < 4; ++entry)
        EXPECT_EQ(out.palette[entry], (Bytes{0, 0, 0}));
    EXPECT_EQ(out.palette[4][0], Quantized::kUntouched);
}

}  // namespace
}  // namespace qorv::colour_test
