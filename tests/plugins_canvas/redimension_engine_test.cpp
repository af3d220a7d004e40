// The redimension engine on host planes: where the old picture lands for
// every anchor, what fills the rest, and every way it can stop.
#include "redimension_engine.h"

#include "framework/core/host_services.h"
#include "host/core/host.h"

#include <gtest/gtest.h>

#include <memory>

namespace qorv::canvas {
namespace {

using host::Plane;
using host::PlaneKind;

constexpr ColorRef kGrey = 0x808080;
constexpr Sample kGreySample = 0x80808080u;
constexpr Sample kOpaque = 0xFFFFFFFFu;

// Answers the progress steps, cancelling at a chosen one.
struct StepLog {
    int steps = 0;
    int cancelAt = 0;  // 0: never
};
StepLog stepLog;

int CountStep(HostCookie, int mode, int, const char*, const char*) {
    EXPECT_EQ(mode, kProgressStep);
    return ++stepLog.steps == stepLog.cancelAt ? 0 : 1;
}

// A pixel's samples carry its old position, so that every copied pixel
// tells where it came from.
Sample Tag(int x, int y, int channel) {
    return static_cast<Sample>(y * 100000 + x * 10 + channel + 1);
}

std::unique_ptr<Plane> TaggedPlane(PlaneKind kind, int width, int height) {
    auto plane = std::make_unique<Plane>(kind, width, height);
    const int channels = kind == PlaneKind::Colour ? 3 : 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int channel = 0; channel < channels; ++channel)
                plane->Row<Sample>(y)[x * channels + channel] = Tag(x, y, channel);
    return plane;
}

class RedimensionEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        stepLog = {};
        for (int index = 0; index < kServiceCount; ++index)
            Host().Store(index, host::Host::GetProc()(index));
        Host().progress = CountStep;
    }

    // Checks every pixel of a result against the geometry of one anchor:
    // the old pixel it shows, or the fill.
    void ExpectCanvas(const Plane& result, int oldWidth, int oldHeight, int srcLeft, int srcTop, int dstLeft,
                      int dstTop, const Sample* fill) {
        const int channels = result.kind() == PlaneKind::Colour ? 3 : 1;
        const int copyWidth = std::min(oldWidth, result.Width()),
                  copyHeight = std::min(oldHeight, result.Height());
        for (int y = 0; y < result.Height(); ++y)
            for (int x = 0; x < result.Width(); ++x) {
                const bool inside =
                    x >= dstLeft && x < dstLeft + copyWidth && y >= dstTop && y < dstTop + copyHeight;
                for (int channel = 0; channel < channels; ++channel) {
                    const Sample expected =
                        inside ? Tag(x - dstLeft + srcLeft, y - dstTop + srcTop, channel) : fill[channel];
                    ASSERT_EQ(result.Row<Sample>(y)[x * channels + channel], expected)
                        << "at " << x << "," << y << " channel " << channel;
                }
            }
    }

    host::Host host;
};

TEST(AnchorGeometry, EveryAxisPlacement) {
    struct Case {
        CanvasAnchor anchor;
        int oldWidth, oldHeight, newWidth, newHeight;
        AnchorGeometry expected;  // srcTop, srcLeft, dstTop, dstLeft
    };
    const Case cases[] = {
        {kCenter, 100, 100, 200, 150, {0, 0, 25, 50}},
        {kBottomRight, 100, 100, 50, 30, {70, 50, 0, 0}},
        {kCenter, 101, 10, 100, 10, {0, 0, 0, 0}},  // 1 / 2 truncates: the last column goes
        {kCenter, 100, 10, 103, 10, {0, 0, 0, 1}},  // one fill column left, two right
        {kTopRight, 200, 100, 100, 200, {0, 100, 0, 0}},
        {kTopLeft, 10, 10, 3, 30, {0, 0, 0, 0}},
        {kMiddleLeft, 10, 10, 30, 3, {3, 0, 0, 0}},
        {kBottomMiddle, 10, 10, 4, 14, {0, 3, 4, 0}},
        {kMiddleRight, 320, 200, 640, 480, {0, 0, 140, 320}},
    };
    for (const Case& entry : cases) {
        const AnchorGeometry at = ComputeAnchorGeometry(entry.anchor, entry.oldWidth, entry.oldHeight,
                                                        entry.newWidth, entry.newHeight);
        EXPECT_EQ(at.srcTop, entry.expected.srcTop) << entry.anchor;
        EXPECT_EQ(at.srcLeft, entry.expected.srcLeft) << entry.anchor;
        EXPECT_EQ(at.dstTop, entry.expected.dstTop) << entry.anchor;
        EXPECT_EQ(at.dstLeft, entry.expected.dstLeft) << entry.anchor;
    }
}

// Growing, shrinking and mixed canvases with every anchor, in both planes.
TEST_F(RedimensionEngineTest, EveryAnchorPlacesAndFills) {
    struct Size {
        int oldWidth, oldHeight, newWidth, newHeight;
    };
    const Size sizes[] = {{10, 8, 15, 13}, {10, 8, 5, 3}, {7, 9, 12, 4}, {6, 6, 6, 6}, {1, 1, 4, 1}};
    const Sample greyFill[] = {kGreySample, kGreySample, kGreySample};
    for (const Size& size : sizes)
        for (int anchor = 0; anchor < kAnchorCount; ++anchor) {
            const AnchorGeometry at = ComputeAnchorGeometry(static_cast<CanvasAnchor>(anchor), size.oldWidth,
                                                            size.oldHeight, size.newWidth, size.newHeight);
            auto colour = TaggedPlane(PlaneKind::Colour, size.oldWidth, size.oldHeight);
            Plane colourOut(PlaneKind::Colour);
            ASSERT_TRUE(RedimensionColorPlane(colour->handle(), colourOut.handle(), size.newWidth,
                                              size.newHeight, static_cast<CanvasAnchor>(anchor), kGrey));
            ASSERT_EQ(colourOut.Width(), size.newWidth);
            ASSERT_EQ(colourOut.Height(), size.newHeight);
            ExpectCanvas(colourOut, size.oldWidth, size.oldHeight, at.srcLeft, at.srcTop, at.dstLeft,
                         at.dstTop, greyFill);

            auto alpha = TaggedPlane(PlaneKind::Mono, size.oldWidth, size.oldHeight);
            Plane alphaOut(PlaneKind::Mono);
            ASSERT_TRUE(RedimensionSinglePlane(alpha->handle(), alphaOut.handle(), size.newWidth,
                                               size.newHeight, static_cast<CanvasAnchor>(anchor)));
            ExpectCanvas(alphaOut, size.oldWidth, size.oldHeight, at.srcLeft, at.srcTop, at.dstLeft,
                         at.dstTop, &kOpaque);
            EXPECT_EQ(
                colour->LockedRows() + colourOut.LockedRows() + alpha->LockedRows() + alphaOut.LockedRows(),
                0);
        }
}

TEST_F(RedimensionEngineTest, FillColourWidensEachByte) {
    auto source = TaggedPlane(PlaneKind::Colour, 2, 2);
    Plane result(PlaneKind::Colour);
    ASSERT_TRUE(RedimensionColorPlane(source->handle(), result.handle(), 3, 2, kTopLeft, 0x0080FF));
    const Sample* fill = result.Row<Sample>(1) + 6;
    EXPECT_EQ(fill[0], 0xFFFFFFFFu);
    EXPECT_EQ(fill[1], 0x80808080u);
    EXPECT_EQ(fill[2], 0u);
}

TEST_F(RedimensionEngineTest, StepsOncePerCopiedRow) {
    auto source = TaggedPlane(PlaneKind::Colour, 5, 6);
    Plane result(PlaneKind::Colour);
    ASSERT_TRUE(RedimensionColorPlane(source->handle(), result.handle(), 5, 20, kCenter, kGrey));
    EXPECT_EQ(stepLog.steps, 6);
    ASSERT_TRUE(RedimensionColorPlane(source->handle(), result.handle(), 5, 2, kCenter, kGrey));
    EXPECT_EQ(stepLog.steps, 8);
}

TEST_F(RedimensionEngineTest, FailuresStopTheOperation) {
    auto source = TaggedPlane(PlaneKind::Colour, 4, 4);
    // 8 x 8 at the centre: rows 0-1 are fill, 2-5 copied, 6-7 fill.  Each
    // copied row locks the source row, then the destination row.
    struct Case {
        int service, nth;
        const char* what;
    };
    const Case cases[] = {
        {kHostGetImageSize, 1, "size query"},
        {kHostResizeImage, 1, "resize"},
        {kHostLockColorRow, 1, "a fill row above"},
        {kHostLockColorRow, 3, "a source row"},
        {kHostLockColorRow, 4, "a destination row of the copy"},
        {kHostLockColorRow, 11, "a fill row below"},
    };
    for (const Case& entry : cases) {
        host.faults().Clear();
        host.faults().FailNthCallOf(entry.service, entry.nth);
        Plane result(PlaneKind::Colour);
        EXPECT_FALSE(RedimensionColorPlane(source->handle(), result.handle(), 8, 8, kCenter, kGrey))
            << entry.what;
        EXPECT_EQ(source->LockedRows() + result.LockedRows(), 0) << entry.what;
    }
    host.faults().Clear();
    stepLog = {0, 2};
    Plane result(PlaneKind::Colour);
    EXPECT_FALSE(RedimensionColorPlane(source->handle(), result.handle(), 8, 8, kCenter, kGrey));
    EXPECT_EQ(stepLog.steps, 2) << "stops at the cancelled step";
    EXPECT_EQ(result.Row<Sample>(4)[0], 0u) << "the third copied row is not written";

    auto alpha = TaggedPlane(PlaneKind::Mono, 4, 4);
    host.faults().Clear();
    host.faults().FailNthCallOf(kHostLockMonoRow, 2);
    Plane alphaOut(PlaneKind::Mono);
    EXPECT_FALSE(RedimensionSinglePlane(alpha->handle(), alphaOut.handle(), 2, 2, kCenter));
}

TEST_F(RedimensionEngineTest, SizesOfZeroOrPastTheLimitAreRefused) {
    auto source = TaggedPlane(PlaneKind::Colour, 4, 4);
    Plane result(PlaneKind::Colour, 1, 1);
    EXPECT_FALSE(RedimensionColorPlane(source->handle(), result.handle(), 0, 4, kCenter, kGrey));
    EXPECT_FALSE(
        RedimensionColorPlane(source->handle(), result.handle(), 1u << 15, 1u << 14, kCenter, kGrey));
    EXPECT_EQ(result.Width(), 1) << "refused before anything was written";
}

}  // namespace
}  // namespace qorv::canvas
