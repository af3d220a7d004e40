// The host services as a plug-in calls them: through the table that getProc
// hands out.
#include "framework/core/host_guards.h"
#include "host/core/host.h"

#include <gtest/gtest.h>

#include <numeric>

namespace qorv::host {
namespace {

class ServicesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int index = 0; index < kServiceCount; ++index)
            services.Store(index, Host::GetProc()(index));
    }

    Host host;
    HostServices services;
};

TEST_F(ServicesTest, UncalledIndicesHaveNoService) {
    for (int index : {15, 23, 28, 29, 30, 31, 32, -1})
        EXPECT_EQ(Host::GetProc()(index), nullptr) << index;
    EXPECT_NE(services.getPixel, nullptr);
    EXPECT_NE(services.chooseColor, nullptr);
}

TEST_F(ServicesTest, GetPixelAppliesTheBoundaryMode) {
    Plane image(PlaneKind::Mono, 4, 1);
    std::iota(image.Row<Sample>(0), image.Row<Sample>(0) + 4, 10);  // 10 11 12 13
    struct Case {
        BoundaryMode mode;
        int x;
        Sample expected;
    };
    const Case cases[] = {
        {BoundaryMode::Mirror, -1, 11},       {BoundaryMode::Mirror, 4, 12},
        {BoundaryMode::Mirror, -3, 13},       {BoundaryMode::Mirror, -4, 12},
        {BoundaryMode::Mirror, 10, 12},       {BoundaryMode::Mirror, -100, 12},
        {BoundaryMode::Periodic, -1, 13},     {BoundaryMode::Periodic, 4, 10},
        {BoundaryMode::Periodic, -9, 13},     {BoundaryMode::ExtendedEdge, -7, 10},
        {BoundaryMode::ExtendedEdge, 99, 13}, {BoundaryMode::Constant, -1, 777},
        {BoundaryMode::Constant, 2, 12},
    };
    for (const Case& expected : cases) {
        Sample value = 0;
        ASSERT_EQ(
            services.getPixel(image.handle(), 0, expected.x, static_cast<int>(expected.mode), 777, &value),
            1);
        EXPECT_EQ(value, expected.expected)
            << "mode " << static_cast<int>(expected.mode) << " x " << expected.x;
    }
    Sample value = 0;
    EXPECT_EQ(services.getPixel(image.handle(), 0, 0, 4, 0, &value), 0) << "unknown mode";
    Plane single(PlaneKind::Mono, 1, 1);
    single.Row<Sample>(0)[0] = 5;
    ASSERT_EQ(services.getPixel(single.handle(), -3, 7, static_cast<int>(BoundaryMode::Mirror), 0, &value),
              1);
    EXPECT_EQ(value, 5u);
}

TEST_F(ServicesTest, HandlesThatNameNoImageAreRefused) {
    int width = 0, height = 0;
    Sample* row = nullptr;
    int notAnImage = 0;
    EXPECT_EQ(services.getImageSize(&notAnImage, &width, &height), 0);
    EXPECT_EQ(services.lockMonoRow(&notAnImage, 0, &row), 0);
    Plane colour(PlaneKind::Colour, 2, 2);
    EXPECT_EQ(services.lockMonoRow(colour.handle(), 0, &row), 0) << "a colour plane has no mono rows";
    EXPECT_EQ(services.lockColorRow(colour.handle(), 2, &row), 0) << "row out of range";
    ASSERT_EQ(services.lockColorRow(colour.handle(), 1, &row), 1);
    EXPECT_EQ(colour.LockedRows(), 1);
    EXPECT_EQ(services.unlockRow(colour.handle(), 1), 1);
    EXPECT_EQ(colour.LockedRows(), 0);
}

TEST_F(ServicesTest, ResizeRefusesNegativeAndOversizedImages) {
    Plane mono(PlaneKind::Mono, 3, 3);
    EXPECT_EQ(services.resizeImage(mono.handle(), -1, 3), 0);
    EXPECT_EQ(services.resizeImage(mono.handle(), 1 << 15, (1 << 13) + 1), 0);
    EXPECT_EQ(mono.Width(), 3);
    EXPECT_EQ(services.resizeImage(mono.handle(), 5, 0), 1);
    EXPECT_EQ(mono.Height(), 0);
}

TEST_F(ServicesTest, ComponentsRoundTripThroughAWrappedBuffer) {
    Plane colour(PlaneKind::Colour, 3, 2);
    Sample* pixels = colour.Row<Sample>(0);
    std::iota(pixels, pixels + 18, 100);
    {
        WrappedBuffer<Sample> green(services);
        ASSERT_TRUE(green.ok());
        ASSERT_EQ(services.extractComponent(kComponentGreen, colour.handle(), 0, green.handle()), 1);
        ASSERT_EQ(green.buffer().Width(), 3u);
        EXPECT_EQ(green.buffer().Row(1)[2], 116u);
        green.buffer().Row(0)[0] = 7;
        ASSERT_EQ(services.storeComponent(kComponentGreen, colour.handle(), 0, green.handle()), 1);
        EXPECT_EQ(services.extractComponent(99, colour.handle(), 0, green.handle()), 0)
            << "unknown component";
    }
    EXPECT_EQ(pixels[1], 7u);
    EXPECT_EQ(pixels[0], 100u);
    EXPECT_EQ(HostImage::LiveCount(), 1u) << "the wrapper is gone";
}

TEST_F(ServicesTest, CopyTakesTheSourceSize) {
    Plane source(PlaneKind::Mono, 2, 3);
    source.Row<Sample>(2)[1] = 9;
    Plane destination(PlaneKind::Mono);
    ASSERT_EQ(services.copyMonoImage(source.handle(), 0, destination.handle()), 1);
    EXPECT_EQ(destination, source);
    EXPECT_EQ(services.copyColorImage(source.handle(), 0, destination.handle()), 0) << "not colour planes";
}

TEST_F(ServicesTest, ExpandPaletteGivesBlackPastThePalette) {
    Plane index(PlaneKind::Index, 3, 1);
    index.Row<std::uint8_t>(0)[0] = 0;
    index.Row<std::uint8_t>(0)[1] = 1;
    index.Row<std::uint8_t>(0)[2] = 200;
    const PaletteEntry palette[2] = {{255, 0, 1}, {2, 128, 255}};
    Plane colour(PlaneKind::Colour, 3, 1);
    ASSERT_EQ(services.expandPalette(2, palette, index.handle(), colour.handle()), 1);
    const Sample* pixels = colour.Row<Sample>(0);
    const Sample expected[9] = {0xFFFFFFFFu, 0, 0x01010101u, 0x02020202u, 0x80808080u, 0xFFFFFFFFu, 0, 0, 0};
    EXPECT_TRUE(std::equal(pixels, pixels + 9, expected));
}

// The host sizes no plane that a plug-in hands it to fill, beyond what the
// services promise: a plane of the wrong size is refused and left alone, so
// that a plug-in that forgot to size one fails here as with any host.
TEST_F(ServicesTest, PlanesToFillMustHaveTheSourcesSize) {
    PluginLibrary& octree = host.Load(QORV_PLUGIN_DIR "/Qorv_Octree.so");
    ASSERT_EQ(host.quantizers().front(), &octree);
    Plane colour(PlaneKind::Colour, 3, 2);
    Plane index(PlaneKind::Index, 3, 2);
    PaletteEntry palette[kMaxPaletteSize] = {};
    struct Case {
        const char* name;
        int width;
        int height;
        int expected;
    };
    const Case cases[] = {{"empty", 0, 0, 0}, {"narrower", 2, 2, 0}, {"taller", 3, 3, 0}, {"same", 3, 2, 1}};
    for (const Case& plane : cases) {
        SCOPED_TRACE(plane.name);
        Plane indices(PlaneKind::Index, plane.width, plane.height);
        EXPECT_EQ(services.quantize(1, colour.handle(), 4, palette, indices.handle()), plane.expected);
        EXPECT_EQ(indices.Width(), plane.width);
        EXPECT_EQ(indices.Height(), plane.height);
        Plane expanded(PlaneKind::Colour, plane.width, plane.height);
        EXPECT_EQ(services.expandPalette(1, palette, index.handle(), expanded.handle()), plane.expected);
        EXPECT_EQ(expanded.Width(), plane.width);
        EXPECT_EQ(expanded.Height(), plane.height);
    }
}

TEST_F(ServicesTest, AFailedSettingReadLeavesTheValueToTheCaller) {
    char value[kSettingSize] = "as it was";
    int notAPlugin = 0;
    EXPECT_EQ(services.readSetting(&notAPlugin, "DefWid", "640", value), 0);
    EXPECT_STREQ(value, "as it was");
}

// A definition folder is whole or not at all: one cut to the buffer names
// another folder.
TEST(HostConfigTest, AFolderLongerThanTheBufferFailsTheService) {
    struct Case {
        std::size_t length;
        int expected;
    };
    for (const Case& folder : {Case{1, 1}, Case{kTextSize - 1, 1}, Case{kTextSize, 0}, Case{400, 0}}) {
        SCOPED_TRACE(folder.length);
        std::string path(folder.length, 'd');
        path.front() = '/';
        Host host(HostConfig{256, path, {}});
        const auto getConfig = reinterpret_cast<HostGetConfigFn>(Host::GetProc()(kHostGetConfig));
        int levels = 0;
        char text1[kTextSize] = {};
        char got[kTextSize] = "untouched";
        ASSERT_EQ(getConfig(&levels, text1, got), folder.expected);
        if (folder.expected == 1) {
            EXPECT_EQ(got, path);
            EXPECT_EQ(levels, 256);
        } else {
            EXPECT_STREQ(got, "untouched");
        }
    }
}

TEST_F(ServicesTest, ComponentListStartsWithThePrimaries) {
    ASSERT_GE(host.components().size(), 3u);
    EXPECT_EQ(host.components()[0].name, "Red");
    EXPECT_TRUE(host.components()[0].selected);
    EXPECT_FALSE(host.components()[1].selected);
    EXPECT_EQ(host.components()[2].id, kComponentBlue);
}

TEST_F(ServicesTest, FaultPlanFailsTheChosenCall) {
    Plane mono(PlaneKind::Mono, 2, 2);
    int width = 0, height = 0;
    host.faults().FailNthCallOf(kHostGetImageSize, 2);
    EXPECT_EQ(services.getImageSize(mono.handle(), &width, &height), 1);
    EXPECT_EQ(services.getImageSize(mono.handle(), &width, &height), 0);
    EXPECT_EQ(services.getImageSize(mono.handle(), &width, &height), 1);
    host.faults().FailNthCall(1);
    Sample* row = nullptr;
    EXPECT_EQ(services.lockMonoRow(mono.handle(), 0, &row), 0);
    EXPECT_EQ(mono.LockedRows(), 0);
    host.faults().FailAllCallsOf(kHostUnlockRow);
    ASSERT_EQ(services.lockMonoRow(mono.handle(), 0, &row), 1);
    EXPECT_EQ(services.unlockRow(mono.handle(), 0), 1) << "giving a row back never fails";
}

}  // namespace
}  // namespace qorv::host
