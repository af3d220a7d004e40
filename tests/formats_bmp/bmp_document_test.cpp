// The BMP document behind the exports: identity, new images, putting and
// getting pixels, quantizers, and saves that fail without harm.
#include "bmp_fixture.h"

#include <sys/resource.h>

namespace qorv::host {
namespace {

class BmpDocumentTest : public BmpFixture {};

TEST_F(BmpDocumentTest, ReportsItsIdentity) {
    EXPECT_EQ(plugin.displayName(), "Bitmap Format");
    EXPECT_EQ(plugin.aboutPageId(), 10107);
    const FormatInfo& format = plugin.formatInfo();
    EXPECT_EQ(format.formatId,
              (std::array<std::uint8_t, 16>{0xec, 0x54, 0xad, 0xac, 0x7b, 0x3f, 0x96, 0x45, 0x8c, 0xae, 0x8c,
                                            0xae, 0x3b, 0x8f, 0x1c, 0x4d}));
    EXPECT_EQ(format.extensionList, "BMP;DIB");
    EXPECT_EQ(format.iconGroupId, 10106);
    EXPECT_EQ(format.flags, (std::array<int, 8>{1, 1, 0, 0, 0, 1, 1, 1}));
    EXPECT_FALSE(plugin.Resource(kResourceHtml, 10107).empty());
    for (int icon : {10106, 10112, 10114})
        EXPECT_NE(plugin.Resource(kResourceIcon, icon).find("<svg"), std::string::npos) << icon;

    WriteBytes(PathOf("one"), {'B'});
    WriteBytes(PathOf("swapped"), {'M', 'B', 0, 0});
    WriteBytes(PathOf("junk"), {'B', 'M', 1});
    EXPECT_EQ(identify(PathOf("one").c_str()), 0);
    EXPECT_EQ(identify(PathOf("swapped").c_str()), 0);
    EXPECT_EQ(identify(PathOf("junk").c_str()), 1);
    RgbImage image;
    EXPECT_EQ(Load(PathOf("junk"), image), -1);
}

TEST_F(BmpDocumentTest, NewImagesOfEveryDepthAreBlackAndReadable) {
    for (int depth : {1, 4, 8, 16, 24, 32}) {
        Store({1, depth});
        host.settings().Write(plugin.fileName(), "DefWid", "5");
        host.settings().Write(plugin.fileName(), "DefHt", "3");
        const int doc = NewDocument();
        ASSERT_EQ(setCount(doc, 1), 1);
        EXPECT_EQ(setCount(doc, 2), 0);
        RgbImage image;
        ASSERT_TRUE(Fetch(doc, image)) << depth;
        EXPECT_EQ(image, (RgbImage{5, 3, Bytes(45, 0)})) << depth;
        EXPECT_EQ(save(doc, PathOf("new.bmp").c_str()), 1) << depth;
        RgbImage back;
        EXPECT_EQ(Load(PathOf("new.bmp"), back), 1);
        EXPECT_EQ(back, image) << depth;
        destroy(doc);
    }
}

// The host sizes no index plane for the quantizer: every palette save, with
// each header, compression and row order asked for, reads back as put.
TEST_F(BmpDocumentTest, EveryPaletteSaveReadsBackAsPut) {
    for (int depth : {1, 4, 8})
        for (int type = 0; type < 4; ++type)
            for (bool compressed : {false, true})
                for (bool bottomUp : {true, false}) {
                    SCOPED_TRACE(::testing::Message()
                                 << "depth " << depth << " header " << type
                                 << (compressed ? " compressed" : "") << (bottomUp ? "" : " top-down"));
                    const RgbImage picture = Pattern(9, 5, depth == 1 ? 2 : 16);
                    const std::string path = PathOf("palette.bmp");
                    ASSERT_EQ(Save(path, picture, {type, depth, compressed, bottomUp}), 1);
                    RgbImage back;
                    ASSERT_EQ(Load(path, back), 1);
                    EXPECT_EQ(back, picture);
                }
}

TEST_F(BmpDocumentTest, SamplesNarrowByTruncation) {
    Store({1, 24});
    const int doc = NewDocument();
    ASSERT_EQ(setCount(doc, 1), 1);
    Plane colour(PlaneKind::Colour, 2, 1), mono(PlaneKind::Mono, 2, 1);
    Sample* samples = colour.Row<Sample>(0);
    std::fill_n(samples, 3, 0x80808080u);
    std::fill_n(samples + 3, 3, 0x807F7F7Fu);
    ASSERT_EQ(put(doc, 0, 2, 1, 0, 0, mono.handle(), colour.handle(), mono.handle()), 1);
    RgbImage image;
    ASSERT_TRUE(Fetch(doc, image));
    EXPECT_EQ(image.pixels, (Bytes{128, 128, 128, 127, 127, 127}));
    EXPECT_EQ(put(doc, 1, 2, 1, 0, 0, mono.handle(), colour.handle(), mono.handle()), 0);

    ASSERT_EQ(relax(doc, 7), 1);
    int count = 0, width = 0, height = 0, gray = 0, alpha = 0;
    EXPECT_EQ(getCount(doc, &count), 1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(info(doc, 0, &width, &height, &gray, &alpha), 0);
}

// An image past the document's pixel limit is refused with a message, by
// PutImage and by an image count that makes a new image of the defaults.
TEST_F(BmpDocumentTest, ImagesPastThePixelLimitAreRefusedWithAMessage) {
    Store({1, 24});
    host.settings().Write(plugin.fileName(), "DefWid", "4");
    const int doc = NewDocument();
    ASSERT_EQ(setCount(doc, 1), 1);
    EXPECT_EQ(plugin.LastMessage(), "");
    Plane tiny(PlaneKind::Colour, 1, 1), mono(PlaneKind::Mono, 1, 1);
    EXPECT_EQ(put(doc, 0, 16385, 16384, 0, 0, mono.handle(), tiny.handle(), mono.handle()), 0);
    EXPECT_NE(plugin.LastMessage().find("pixels"), std::string::npos) << plugin.LastMessage();
    EXPECT_EQ(put(doc, 0, 0, 65535, 0, 0, mono.handle(), tiny.handle(), mono.handle()), 0)
        << "an image without pixels cannot be saved";
    EXPECT_NE(plugin.LastMessage().find("at least 1 pixel"), std::string::npos) << plugin.LastMessage();
    destroy(doc);
}

long PeakKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The host's save gives the image count, which builds the new image from
// the stored defaults, and then puts its own: whatever the defaults, the
// save works, and no memory is taken for the image that the put replaces.
TEST_F(BmpDocumentTest, ASaveWorksWhateverTheStoredDefaults) {
    constexpr long kMostGrowthKilobytes = 64 * 1024;
    struct Stored {
        int type;
        const char *width, *height;
        int shownWidth, shownHeight;  // what the image count makes of them
    };
    const Stored cases[] = {
        {1, "20000", "20000", 640, 480}, {1, "0", "4000000000", 640, 480},    {1, "-3", "7", 640, 480},
        {0, "70000", "1", 640, 480},     {1, "16384", "16384", 16384, 16384}, {3, "70000", "1", 70000, 1},
    };
    const RgbImage picture = Pattern(10, 10, 4);
    const long before = PeakKilobytes();
    for (const Stored& stored : cases) {
        const std::string what = std::string(stored.width) + " x " + stored.height;
        Store({stored.type, 24});
        host.settings().Write(plugin.fileName(), "DefWid", stored.width);
        host.settings().Write(plugin.fileName(), "DefHt", stored.height);
        const int doc = NewDocument();
        ASSERT_EQ(setCount(doc, 1), 1) << what;
        int width = 0, height = 0, gray = 0, alpha = 0;
        ASSERT_EQ(info(doc, 0, &width, &height, &gray, &alpha), 1) << what;
        EXPECT_EQ(std::tie(width, height), std::tie(stored.shownWidth, stored.shownHeight)) << what;
        ASSERT_EQ(Put(doc, picture), 1) << what;
        ASSERT_EQ(save(doc, PathOf("saved.bmp").c_str()), 1) << what << ": " << plugin.LastMessage();
        destroy(doc);
        RgbImage loaded;
        ASSERT_EQ(Load(PathOf("saved.bmp"), loaded), 1) << what;
        EXPECT_EQ(loaded, picture) << what;
    }
    EXPECT_LT(PeakKilobytes() - before, kMostGrowthKilobytes);

    // A new image that is asked for is black, at every depth.
    Store({1, 8});
    host.settings().Write(plugin.fileName(), "DefWid", "640");
    host.settings().Write(plugin.fileName(), "DefHt", "480");
    const int doc = NewDocument();
    ASSERT_EQ(setCount(doc, 1), 1);
    RgbImage black;
    ASSERT_TRUE(Fetch(doc, black));
    EXPECT_EQ(black.pixels, Bytes(640 * 480 * 3, 0));
    destroy(doc);
}

TEST_F(BmpDocumentTest, PicksTheQuantizerByNameOrTheFirstListed) {
    const RgbImage picture = Pattern(6, 2, 5);
    struct Pick {
        const char* name;
        bool reversedPalette;
    };
    for (const Pick pick : {Pick{"Exact Colours", false}, Pick{"reversed COLOURS", true},
                            Pick{"Octree", false}, Pick{"", false}}) {
        ASSERT_EQ(Save(PathOf("pick.bmp"), picture, {1, 8, false, true, pick.name}), 1) << pick.name;
        const Bytes file = ReadBytes(PathOf("pick.bmp"));
        // The first pixel's colour (black) is the first entry, or the fifth.
        const std::size_t black = pick.reversedPalette ? 4 : 0;
        EXPECT_EQ(Bytes(file.begin() + 54 + 4 * black, file.begin() + 58 + 4 * black), (Bytes{0, 0, 0, 0}))
            << pick.name;
        RgbImage back;
        ASSERT_EQ(Load(PathOf("pick.bmp"), back), 1);
        EXPECT_EQ(back, picture) << pick.name;
    }
}

TEST_F(BmpDocumentTest, ARowThatCannotBeLockedFailsPutAndGet) {
    Store({1, 24});
    const int doc = NewDocument();
    ASSERT_EQ(setCount(doc, 1), 1);
    host.faults().FailNthCallOf(kHostLockColorRow, 2);
    EXPECT_EQ(Put(doc, Pattern(4, 3, 4)), 0);
    host.faults().Clear();
    EXPECT_EQ(save(doc, PathOf("never.bmp").c_str()), -1) << "nothing that was not read is written";
    ASSERT_EQ(Put(doc, Pattern(4, 3, 4)), 1);
    Plane colour(PlaneKind::Colour, 4, 3), mono(PlaneKind::Mono, 4, 3);
    host.faults().FailNthCallOf(kHostLockColorRow, 3);
    EXPECT_EQ(getData(doc, 0, mono.handle(), colour.handle(), mono.handle()), 0);
    host.faults().Clear();
    EXPECT_EQ(colour.LockedRows(), 0);
}

TEST_F(BmpDocumentTest, AFailedSaveLeavesTheOldFile) {
    const std::string path = PathOf("kept.bmp");
    ASSERT_EQ(Save(path, Pattern(3, 3, 4), {1, 24}), 1);
    const Bytes before = ReadBytes(path);
    EXPECT_EQ(Save(path, Pattern(70000, 1, 2), {0, 24}), -1) << "OS/2 1.X holds no width past 65535";
    int doc = NewDocument();
    ASSERT_EQ(setCount(doc, 1), 1);
    ASSERT_EQ(relax(doc, 0), 1);
    EXPECT_EQ(save(doc, path.c_str()), -1) << "a relaxed image";
    destroy(doc);
    Store({1, 8, false, true, "Exact Colours"});
    doc = NewDocument();
    ASSERT_EQ(setCount(doc, 1), 1);
    host.faults().FailAllCallsOf(kHostQuantize);
    EXPECT_EQ(Put(doc, Pattern(3, 3, 4)), 0);
    EXPECT_EQ(save(doc, path.c_str()), -1) << "a quantizer that fails";
    host.faults().Clear();
    destroy(doc);
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "no file left behind";
}

TEST_F(BmpDocumentTest, BitFieldsFollowTheHeader) {
    // A 5-6-5 file read and written again keeps its masks and its colours.
    Bytes file = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 66, 0,  0, 0, 40, 0, 0,
                  0,   1,   0, 0, 0, 1, 0, 0, 0, 1, 0,  16, 0, 3, 0,  0, 0};
    file.resize(54, 0);
    file.insert(file.end(), {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0, 0x1F, 0xF8, 0, 0});
    WriteBytes(PathOf("565.bmp"), file);
    const int doc = NewDocument();
    ASSERT_EQ(load(doc, PathOf("565.bmp").c_str()), 1);
    ASSERT_EQ(save(doc, PathOf("again.bmp").c_str()), 1);
    destroy(doc);
    const Bytes again = ReadBytes(PathOf("again.bmp"));
    EXPECT_EQ(Bytes(again.begin() + 54, again.end()), Bytes(file.begin() + 54, file.end()));
    RgbImage image;
    ASSERT_EQ(Load(PathOf("again.bmp"), image), 1);
    EXPECT_EQ(image.pixels, (Bytes{248, 0, 248}));

    // A Windows 95 header that declares no bit fields is written in the
    // default layout, and says so in its mask fields.
    Store({3, 16});
    ASSERT_EQ(Save(PathOf("win95.bmp"), RgbImage{1, 1, {248, 128, 8}}, {3, 16}), 1);
    const Bytes win95 = ReadBytes(PathOf("win95.bmp"));
    EXPECT_EQ(win95[30], 0) << "compression 0";
    EXPECT_EQ(Bytes(win95.begin() + 54, win95.begin() + 66),
              (Bytes{0, 0x7C, 0, 0, 0xE0, 3, 0, 0, 0x1F, 0, 0, 0}));
    EXPECT_EQ(win95[122] | win95[123] << 8, 31 << 10 | 16 << 5 | 1);
}

}  // namespace
}  // namespace qorv::host
