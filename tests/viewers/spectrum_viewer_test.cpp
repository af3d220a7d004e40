// The spectrum viewer's update through its real export, with the default
// settings of an instance that has no settings window.
#include "tests/viewers/allocation_counter.h"
#include "tests/viewers/viewer_fixture.h"

#include <qorv/sample.h>

#include <gtest/gtest.h>

#include <random>

namespace qorv::test {
namespace {

constexpr int kInstance = 3;

class SpectrumViewerTest : public ::testing::Test {
  protected:
    SpectrumViewerTest() { host.SetUi(&ui); }

    int Update(host::Plane* colour, host::Plane* mono) {
        return viewer.update(kInstance, 0, colour != nullptr ? colour->handle() : nullptr,
                             mono != nullptr ? mono->handle() : nullptr, 0, output.handle());
    }
    Sample At(int x, int y, int channel) const { return output.Row<Sample>(y)[3 * x + channel]; }
    // Every sample of one channel of the output (or of all three).
    bool ChannelIsBlack(int channel) const {
        for (int y = 0; y < output.Height(); ++y)
            for (int x = 0; x < output.Width(); ++x)
                if (At(x, y, channel) != 0) return false;
        return true;
    }

    host::Host host;
    RecordingUi ui;
    host::PluginLibrary& plugin = host.Load(PluginPath("Qorv_Spectrum"));
    ViewerExports viewer{plugin};
    host::Plane output{host::PlaneKind::Colour};
};

// The zero frequency is shown at the centre, so a plane wave of (across,
// down) cycles lights the two pixels at the centre plus and minus that.
TEST_F(SpectrumViewerTest, AMonoWavesPeaksLieAboutTheCentre) {
    constexpr int kWidth = 64, kHeight = 32, kAcross = 5, kDown = 3;
    PlanePtr wave =
        MonoImage(kWidth, kHeight, [](int x, int y) { return Wave(x, y, kWidth, kHeight, kAcross, kDown); });
    ASSERT_EQ(Update(nullptr, wave.get()), 1);
    ASSERT_EQ(output.Width(), kWidth);
    ASSERT_EQ(output.Height(), kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool peak = (x == kWidth / 2 + kAcross && y == kHeight / 2 + kDown) ||
                              (x == kWidth / 2 - kAcross && y == kHeight / 2 - kDown);
            // Logarithmic scale, gain 64: a peak is far above full brightness.
            if (peak)
                ASSERT_EQ(At(x, y, 0), kSampleMax) << x << "," << y;
            else
                ASSERT_LT(At(x, y, 0), kSampleMax / 1000) << x << "," << y;
            ASSERT_EQ(At(x, y, 1), At(x, y, 0));
            ASSERT_EQ(At(x, y, 2), At(x, y, 0));
        }
    }
    EXPECT_EQ(ui.ProgressModes(), FullProgress(5));
    EXPECT_EQ(ui.progress.front().count, 5);
    EXPECT_EQ(ui.progress.front().text, "Updating FFT view");
}

TEST_F(SpectrumViewerTest, EachColourChannelGetsItsOwnSpectrumAndTheMonoImageIsIgnored) {
    constexpr int kWidth = 40, kHeight = 30;
    PlanePtr colour = ColourImage(kWidth, kHeight, [](int x, int y, int channel) {
        if (channel == 0) return Wave(x, y, kWidth, kHeight, 4, 2);
        if (channel == 1) return Wave(x, y, kWidth, kHeight, 7, 1);
        return Sample{0x40000000};
    });
    PlanePtr mono =
        MonoImage(kWidth, kHeight, [](int x, int y) { return Wave(x, y, kWidth, kHeight, 2, 9); });
    ASSERT_EQ(Update(colour.get(), mono.get()), 1);
    EXPECT_EQ(ui.ProgressModes(), FullProgress(15));
    EXPECT_EQ(At(kWidth / 2 + 4, kHeight / 2 + 2, 0), kSampleMax);
    EXPECT_EQ(At(kWidth / 2 + 7, kHeight / 2 + 1, 0), 0u);
    EXPECT_EQ(At(kWidth / 2 + 7, kHeight / 2 + 1, 1), kSampleMax);
    EXPECT_EQ(At(kWidth / 2 + 4, kHeight / 2 + 2, 1), 0u);
    EXPECT_EQ(At(kWidth / 2 + 2, kHeight / 2 + 9, 0), 0u) << "the mono image is not shown";
    EXPECT_TRUE(ChannelIsBlack(2));

    const std::vector<std::uint8_t> withMono(output.Data(), output.Data() + output.RowBytes() * kHeight);
    ASSERT_EQ(Update(colour.get(), nullptr), 1);
    EXPECT_EQ(std::vector<std::uint8_t>(output.Data(), output.Data() + output.RowBytes() * kHeight),
              withMono);
}

// After the mean is removed nothing is left: no rounding residue may be
// scaled up to full brightness, whatever the size and the value.
TEST_F(SpectrumViewerTest, AConstantImageGivesABlackSpectrum) {
    const std::pair<int, int> sizes[] = {{1, 1}, {2, 2}, {5, 3}, {30, 20}, {97, 13}, {256, 256}, {625, 7}};
    for (auto [width, height] : sizes) {
        for (Sample value : {0u, 1u, 0x7FFFFFFFu, 0xDEADBEEFu, kSampleMax}) {
            PlanePtr mono = MonoImage(width, height, [&](int, int) { return value; });
            ASSERT_EQ(Update(nullptr, mono.get()), 1);
            ASSERT_EQ(output.Width(), width);
            for (int channel = 0; channel < 3; ++channel)
                ASSERT_TRUE(ChannelIsBlack(channel)) << width << "x" << height << " of " << value;
        }
        PlanePtr colour = ColourImage(
            width, height, [](int, int, int channel) { return Sample{0x11111111u * (channel + 5)}; });
        ASSERT_EQ(Update(colour.get(), nullptr), 1);
        for (int channel = 0; channel < 3; ++channel)
            ASSERT_TRUE(ChannelIsBlack(channel)) << width << "x" << height << " colour";
    }
}

TEST_F(SpectrumViewerTest, OddSizesLeaveTheLastRowAndColumnBlack) {
    std::mt19937 generator(11);
    PlanePtr noise = MonoImage(5, 3, [&](int, int) { return static_cast<Sample>(generator()); });
    ASSERT_EQ(Update(nullptr, noise.get()), 1);
    bool anyLit = false;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            if (x == 4 || y == 2)
                EXPECT_EQ(At(x, y, 0), 0u) << x << "," << y;
            else
                anyLit = anyLit || At(x, y, 0) != 0;
        }
    }
    EXPECT_TRUE(anyLit);

    // One pixel across: the transform along it changes nothing, and the one
    // column is the last column of an odd width.
    PlanePtr column = MonoImage(1, 8, [&](int, int) { return static_cast<Sample>(generator()); });
    ASSERT_EQ(Update(nullptr, column.get()), 1);
    EXPECT_EQ(output.Width(), 1);
    EXPECT_EQ(output.Height(), 8);
    EXPECT_TRUE(ChannelIsBlack(0));
}

TEST_F(SpectrumViewerTest, WithoutAnImageOnlyTheEndIsSent) {
    output.Resize(2, 2);
    output.Row<Sample>(0)[0] = 77;
    EXPECT_EQ(Update(nullptr, nullptr), 1);
    EXPECT_EQ(ui.ProgressModes(), std::vector<int>{kProgressEnd});
    EXPECT_EQ(output.Row<Sample>(0)[0], 77u);
}

// An image that cannot be read, or an output that cannot be written, is a
// failed update; the progress is ended all the same.
TEST_F(SpectrumViewerTest, UnreadableImagesAndUnwritableOutputsFail) {
    struct Case {
        const char* what;
        int service;
        int nth;  // 0: every call
    };
    const Case cases[] = {
        {"size of the image", kHostGetImageSize, 1},
        {"a row of the image", kHostLockMonoRow, 4},
        {"resizing the output", kHostResizeImage, 0},
        {"a row of the output", kHostLockColorRow, 3},
    };
    PlanePtr wave = MonoImage(16, 8, [](int x, int y) { return Wave(x, y, 16, 8, 1, 1); });
    for (const Case& failing : cases) {
        ui.progress.clear();
        host.faults().Clear();
        if (failing.nth == 0)
            host.faults().FailAllCallsOf(failing.service);
        else
            host.faults().FailNthCallOf(failing.service, failing.nth);
        EXPECT_EQ(Update(nullptr, wave.get()), 0) << failing.what;
        EXPECT_EQ(ui.progress.back().mode, kProgressEnd) << failing.what;
        EXPECT_EQ(plugin.LastMessage(), "") << failing.what;
    }
}

TEST_F(SpectrumViewerTest, ACancelStopsAtOnceAndKeepsTheChannelsWritten) {
    constexpr int kWidth = 20, kHeight = 10;
    PlanePtr colour =
        ColourImage(kWidth, kHeight, [](int x, int y, int) { return Wave(x, y, kWidth, kHeight, 3, 2); });
    host.faults().CancelNthStep(6);  // the first step of the green channel
    EXPECT_EQ(Update(colour.get(), nullptr), 0);
    EXPECT_EQ(ui.ProgressModes(), (std::vector<int>{kProgressBegin, 1, 1, 1, 1, 1}))
        << "five steps answered, the sixth cancelled, no end";
    EXPECT_EQ(At(kWidth / 2 + 3, kHeight / 2 + 2, 0), kSampleMax);
    EXPECT_TRUE(ChannelIsBlack(1));
    EXPECT_TRUE(ChannelIsBlack(2));
}

// An update holds the complex plane and the scaled plane and little else:
// 16 + 8 bytes a pixel.
TEST_F(SpectrumViewerTest, AnUpdateTakesTheTwoWorkingPlanes) {
    if (!AllocationsCounted()) GTEST_SKIP() << "allocations are not counted under the sanitizer";
    constexpr int kWidth = 512, kHeight = 384;
    std::mt19937 generator(5);
    PlanePtr noise = MonoImage(kWidth, kHeight, [&](int, int) { return static_cast<Sample>(generator()); });
    output.Resize(kWidth, kHeight);
    const std::size_t before = LiveBytes();
    ResetPeakBytes();
    ASSERT_EQ(Update(nullptr, noise.get()), 1);
    const std::size_t taken = PeakBytes() - before;
    const std::size_t planes = std::size_t{kWidth} * kHeight * (16 + 8);
    EXPECT_GE(taken, planes);
    EXPECT_LE(taken, planes + planes / 20) << "taken " << taken << " planes " << planes;
    EXPECT_LE(LiveBytes(), before + 4096)
        << "the planes are freed; the host keeps its record of the progress";
}

}  // namespace
}  // namespace qorv::test
