// The rules that all four quantizers follow: the colour count, the indices,
// and failures of the host's services.
#include "colour_test_support.h"

#include <algorithm>
#include <cmath>

namespace qorv::colour_test {
namespace {

class QuantizerLayerTest : public PluginTest, public ::testing::WithParamInterface<std::string> {
  protected:
    host::PluginLibrary& plugin() { return plugin_ != nullptr ? *plugin_ : *(plugin_ = &Load(GetParam())); }

  private:
    host::PluginLibrary* plugin_ = nullptr;
};

TEST_P(QuantizerLayerTest, NoColoursIsAFailureThatWritesNothing) {
    PlanePtr image = PhotoPlane(6, 5, 2);
    Plane& colour = *image;
    const Quantized out = Quantize(plugin(), colour, 0);
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(std::count(out.indices.begin(), out.indices.end(), 0), 30) << "index plane untouched";
    for (const Bytes& entry : out.palette)
        EXPECT_EQ(entry[0], Quantized::kUntouched);
}

// A host's rows may change between the passes: a colour that was never
// counted still maps to an entry of the palette.
TEST_P(QuantizerLayerTest, AColourNeverCountedMapsToAFilledEntry) {
    PlanePtr counted = MakeColourPlane(16, 4, [](int x, int) {
        return Widened({0, 0, static_cast<std::uint8_t>(x < 8 ? 0 : 255)});
    });
    PlanePtr mapped = PhotoPlane(16, 4, 9);
    ChangingPlane colour(*counted, *mapped);
    Plane index(PlaneKind::Index, 16, 4);
    std::vector<Bytes> palette(kMaxPaletteSize, {Quantized::kUntouched, 0, 0});
    auto quantize = plugin().Export<DllColorQuantizeFn>("dllColorQuantize");
    ASSERT_EQ(quantize(colour.handle(), 256, reinterpret_cast<PaletteEntry*>(palette.data()), index.handle()),
              1);
    const auto filled = static_cast<std::size_t>(
        std::find(palette.begin(), palette.end(), Bytes{Quantized::kUntouched, 0, 0}) - palette.begin());
    for (int y = 0; y < index.Height(); ++y)
        for (int x = 0; x < index.Width(); ++x)
            EXPECT_LT(index.Row<std::uint8_t>(y)[x], filled) << x << ", " << y;
    EXPECT_EQ(colour.LockedRows(), 0);
}

TEST_P(QuantizerLayerTest, MoreColoursThanAPaletteHoldsIsAFullPalette) {
    PlanePtr image = RandomPlane(40, 30, 3, 16);
    Plane& colour = *image;
    const Quantized full = Quantize(plugin(), colour, 256);
    ASSERT_EQ(full.result, 1);
    EXPECT_EQ(Quantize(plugin(), colour, 300), full);
    EXPECT_EQ(Quantize(plugin(), colour, 0xFFFFFFFFu), full);
}

TEST_P(QuantizerLayerTest, EveryPixelGetsAnEntryCloseToItsColour) {
    PlanePtr image = PhotoPlane(48, 32, 4);
    Plane& colour = *image;
    for (unsigned count : {1u, 2u, 3u, 7u, 64u, 256u}) {
        SCOPED_TRACE(count);
        const Quantized out = Quantize(plugin(), colour, count);
        ASSERT_EQ(out.result, 1);
        double error = 0;
        for (int y = 0; y < colour.Height(); ++y) {
            for (int x = 0; x < colour.Width(); ++x) {
                const std::uint8_t index = out.indices[static_cast<std::size_t>(y) * colour.Width() + x];
                ASSERT_LT(index, count);
                const Bytes pixel = Narrowed(colour, x, y);
                for (int channel = 0; channel < 3; ++channel)
                    error += std::abs(pixel[channel] - out.palette[index][channel]);
            }
        }
        // With 64 colours and more the image is close to its palette.
        if (count >= 64) {
            EXPECT_LT(error / (3.0 * colour.Width() * colour.Height()), 12.0);
        }
    }
}

TEST_P(QuantizerLayerTest, AnImageOfUnknownSizeFails) {
    PlanePtr image = PhotoPlane(4, 4, 5);
    Plane& colour = *image;
    host.faults().FailAllCallsOf(kHostGetImageSize);
    EXPECT_EQ(Quantize(plugin(), colour, 8).result, 0);
    EXPECT_EQ(plugin().LastMessage(), GetParam() == "Qorv_MedianCut" ? "Unable to get image info" : "");
}

TEST_P(QuantizerLayerTest, EachFailedHostCallFailsTheQuantizationAndReleasesEveryRow) {
    PlanePtr image = RandomPlane(5, 4, 6, 4);
    Plane& colour = *image;
    const int before = host.faults().CallCount();
    const int unlocksBefore = host.faults().CallCount(kHostUnlockRow);
    const Quantized clean = Quantize(plugin(), colour, 5);
    ASSERT_EQ(clean.result, 1);
    const int calls = host.faults().CallCount() - before;
    const int unlocks = host.faults().CallCount(kHostUnlockRow) - unlocksBefore;
    ASSERT_GT(calls, 2 * colour.Height());

    // Giving a row back never fails; every other call does, in turn.
    int failures = 0;
    for (int nth = 1; nth <= calls; ++nth) {
        SCOPED_TRACE(nth);
        host.faults().Clear();
        host.faults().FailNthCall(nth);
        const Quantized out = Quantize(plugin(), colour, 5);  // checks that no row stays locked
        if (out.result == 0) {
            ++failures;
        } else {
            EXPECT_EQ(out, clean);
        }
    }
    EXPECT_EQ(failures, calls - unlocks);
}

INSTANTIATE_TEST_SUITE_P(Quantizers, QuantizerLayerTest, ::testing::ValuesIn(QuantizerNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace qorv::colour_test
