// The GIF document through the plug-in's exports: what is read from files
// written by giflib alone, what is written back, and every failure path.
#include "gif_test_support.h"

#include <sys/resource.h>

#include <csignal>

namespace qorv::gif_test {
namespace {

using SettingsTest = GifPluginTest;

// An image of a 4-entry palette and a pattern of its indices.
FixtureImage SmallImage(int width, int height, int seed, bool local = true) {
    FixtureImage image;
    image.width = width;
    image.height = height;
    if (local) image.palette = PatternPalette(4, seed);
    for (int i = 0; i < width * height; ++i)
        image.indices.push_back(static_cast<std::uint8_t>((i * 3 + seed + i / width) % 4));
    return image;
}

std::vector<Rgb> ColoursOf(const Picture& picture) {
    return picture.pixels;
}

class GifDocumentTest : public GifPluginTest {};

TEST_F(GifDocumentTest, ReadsAnimationSettingsAndWritesThemBack) {
    Fixture fixture;
    fixture.width = 12;
    fixture.height = 9;
    fixture.loopCount = 5;
    fixture.images = {SmallImage(6, 5, 1), SmallImage(7, 4, 2), SmallImage(3, 3, 3)};
    fixture.images[1].left = 4;
    fixture.images[1].top = 2;
    // Restore to background, 0.40 s, transparent entry 3.
    fixture.images[1].control = {(2 << 2) | 1, 40, 0, 3};
    WriteFixture(File("in.gif"), fixture);
    const int doc = Load(File("in.gif"));
    ASSERT_GT(doc, 0) << Message();
    ASSERT_EQ(ImageCount(doc), 3);
    int width = 0, height = 0, gray = 1, alpha = 1;
    ASSERT_EQ(Export<DllGetImageInfoFn>("dllGetImageInfo")(doc, 1, &width, &height, &gray, &alpha), 1);
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 4);
    EXPECT_EQ(gray, 0);
    EXPECT_EQ(alpha, 0);
    const Picture second = Pixels(doc, 1);
    ASSERT_EQ(second.width, 7);
    EXPECT_EQ(second.at(0, 0), fixture.images[1].palette[fixture.images[1].indices[0]]);

    ASSERT_EQ(Save(doc, File("out.gif")), 1) << Message();
    const SlurpedGif out = Slurp(File("out.gif"));
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.version, "GIF89a");
    EXPECT_EQ(out.loopCount, 5);
    ASSERT_EQ(out.images.size(), 3u);
    EXPECT_EQ(out.images[1].left, 4);
    EXPECT_EQ(out.images[1].top, 2);
    EXPECT_EQ(out.images[1].delay, 40);
    EXPECT_EQ(out.images[1].disposal, 2);
    EXPECT_EQ(out.images[1].transparentIndex, 3) << "the entry nearest the transparent colour";
    for (int i : {0, 2}) {
        EXPECT_EQ(out.images[i].delay, 0);
        EXPECT_EQ(out.images[i].disposal, 0);
        EXPECT_EQ(out.images[i].transparentIndex, -1);
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(out.images[i].colours, ColoursOf(Pixels(doc, i))) << "image " << i;
}

TEST_F(GifDocumentTest, ControlBlockFlagsAndOutOfRangeValuesAreSafe) {
    Fixture fixture;
    fixture.width = 4;
    fixture.height = 4;
    fixture.globalPalette = PatternPalette(4);
    fixture.background = 200;
    fixture.images = {SmallImage(4, 4, 1), SmallImage(4, 4, 2), SmallImage(4, 4, 3)};
    fixture.images[0].control = {(7 << 2) | 0, 0, 0, 3};  // reserved disposal, index without its flag
    fixture.images[1].control = {1, 0, 0, 200};           // transparent index past the palette
    fixture.images[2].control = {4 << 2, 0, 0, 0};        // the first reserved disposal
    WriteFixture(File("in.gif"), fixture);
    const int doc = Load(File("in.gif"));
    ASSERT_GT(doc, 0) << Message();
    ASSERT_EQ(Save(doc, File("out.gif")), 1) << Message();
    const SlurpedGif out = Slurp(File("out.gif"));
    ASSERT_EQ(out.images.size(), 3u);
    EXPECT_EQ(out.images[0].disposal, 7) << "a reserved method goes back as read";
    EXPECT_EQ(out.images[2].disposal, 4);
    EXPECT_EQ(out.images[0].transparentIndex, -1);
    EXPECT_EQ(out.images[1].transparentIndex, -1) << "an index past the table that no pixel holds";
    EXPECT_EQ(out.images[1].localColours, 4) << "the table stays as it was";
    // A background outside the table reads as black, which takes an entry
    // that no pixel uses.
    EXPECT_EQ(out.globalTable.at(static_cast<std::size_t>(out.background)), (Rgb{0, 0, 0}));
}

TEST_F(GifDocumentTest, IndicesPastThePaletteShowAndSaveAsBlack) {
    Fixture fixture;
    fixture.width = 4;
    fixture.height = 2;
    fixture.globalPalette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {1, 2, 3}};
    FixtureImage image = SmallImage(4, 2, 0, false);
    image.indices = {0, 1, 2, 3, 3, 2, 1, 0};
    fixture.images = {image};
    WriteFixture(File("four.gif"), fixture);
    // Cut the global table to two entries: the pixels 2 and 3 now lie past it.
    std::vector<std::uint8_t> bytes = ReadBytes(File("four.gif"));
    constexpr std::size_t kPacked = 10, kTable = 13;
    bytes[kPacked] = static_cast<std::uint8_t>(bytes[kPacked] & ~0x07);
    bytes.erase(bytes.begin() + kTable + 6, bytes.begin() + kTable + 12);
    WriteBytes(File("two.gif"), bytes);

    const int doc = Load(File("two.gif"));
    ASSERT_GT(doc, 0) << Message();
    const Picture shown = Pixels(doc, 0);
    const std::vector<Rgb> expected = {{10, 20, 30}, {40, 50, 60}, {0, 0, 0},    {0, 0, 0},
                                       {0, 0, 0},    {0, 0, 0},    {40, 50, 60}, {10, 20, 30}};
    EXPECT_EQ(shown.pixels, expected);
    ASSERT_EQ(Save(doc, File("out.gif")), 1) << Message();
    const SlurpedGif out = Slurp(File("out.gif"));
    ASSERT_TRUE(out.ok);
    for (std::uint8_t index : out.images[0].indices)
        EXPECT_LT(index, out.globalColours);
    // Three colours do not fit the two entries the file declares: the table
    // is reduced, and the document shows what the file holds.
    EXPECT_EQ(out.globalColours, 2);
    EXPECT_EQ(out.images[0].colours, Pixels(doc, 0).pixels);
}

// Tools pad their palettes with black, so the transparent entry is one of
// several black ones: a load and a save keep it on the pixels it was on.
TEST_F(GifDocumentTest, TheFilesTransparentEntryStaysOnItsPixels) {
    constexpr Rgb kRed{200, 0, 0}, kBlack{0, 0, 0}, kGreen{0, 200, 0};
    constexpr std::uint8_t kClear = 3;  // black, like entry 1
    struct Case {
        const char* name;
        bool local;
        // The table is cut to four entries after writing, so that one pixel
        // lies past it (black): the table is rebuilt on saving.
        bool pastTable;
    };
    for (const Case& test : {Case{"own table", true, false}, Case{"global table", false, false},
                             Case{"pixels past the table", false, true}}) {
        SCOPED_TRACE(test.name);
        const std::vector<Rgb> table = {kRed, kBlack, kGreen, kBlack, kGreen, kBlack, kBlack, kBlack};
        FixtureImage image;
        image.width = 6;
        image.height = 5;
        image.indices.assign(30, kClear);
        image.indices[0] = 0;
        image.indices[1] = 1;
        image.indices[2] = test.pastTable ? 5 : 1;
        image.control = {1, 0, 0, kClear};
        Fixture fixture;
        fixture.width = 6;
        fixture.height = 5;
        (test.local ? image.palette : fixture.globalPalette) =
            test.pastTable ? table : std::vector<Rgb>(table.begin(), table.begin() + 4);
        fixture.images = {image};
        WriteFixture(File("in.gif"), fixture);
        if (test.pastTable) {
            std::vector<std::uint8_t> bytes = ReadBytes(File("in.gif"));
            constexpr std::size_t kPacked = 10, kTable = 13, kFourEntries = 1;
            bytes[kPacked] = static_cast<std::uint8_t>((bytes[kPacked] & ~0x07) | kFourEntries);
            bytes.erase(bytes.begin() + kTable + 12, bytes.begin() + kTable + 24);
            WriteBytes(File("in.gif"), bytes);
        }
        const int doc = Load(File("in.gif"));
        ASSERT_GT(doc, 0) << Message();
        ASSERT_EQ(Save(doc, File("out.gif")), 1) << Message();
        const SlurpedGif out = Slurp(File("out.gif"));
        ASSERT_TRUE(out.ok);
        ASSERT_EQ(out.images.size(), 1u);
        const SlurpedGif::Image& saved = out.images[0];
        ASSERT_GE(saved.transparentIndex, 0);
        std::vector<bool> clearIn, clearOut;
        for (std::size_t pixel = 0; pixel < image.indices.size(); ++pixel) {
            clearIn.push_back(image.indices[pixel] == kClear);
            clearOut.push_back(saved.indices[pixel] == saved.transparentIndex);
        }
        EXPECT_EQ(clearOut, clearIn);
        EXPECT_EQ(std::count(clearOut.begin(), clearOut.end(), true), 27);
        EXPECT_EQ(saved.colours, Pixels(doc, 0).pixels) << "the colours stay";
    }
}

// Tools that save bytes (gifsicle among them) give a transparent index past
// the colour table, and decoders show the pixels that hold it transparent:
// they stay transparent, and keep their entry apart from the opaque black
// that the host shows for both.
TEST_F(GifDocumentTest, ATransparentIndexPastTheTableStaysOnItsPixels) {
    constexpr std::uint8_t kClear = 2;
    for (const bool local : {true, false}) {
        SCOPED_TRACE(local ? "own table" : "global table");
        FixtureImage image;
        image.width = 8;
        image.height = 6;
        // Two entries only: index 2 still fits the smallest code size.
        const std::vector<Rgb> table = {{200, 0, 0}, {0, 0, 0}};
        for (int pixel = 0; pixel < 48; ++pixel)
            image.indices.push_back(pixel % 3 == 0 ? kClear : static_cast<std::uint8_t>(pixel % 2));
        image.control = {1, 0, 0, kClear};
        Fixture fixture;
        fixture.width = 8;
        fixture.height = 6;
        (local ? image.palette : fixture.globalPalette) = table;
        fixture.images = {image, image};
        fixture.images[0].control.clear();  // the second frame only
        WriteFixture(File("in.gif"), fixture);
        ASSERT_EQ(Slurp(File("in.gif")).images[1].indices, image.indices) << "the fixture holds index 2";

        const int doc = Load(File("in.gif"));
        ASSERT_GT(doc, 0) << Message();
        EXPECT_EQ(Pixels(doc, 1).at(0, 0), (Rgb{0, 0, 0})) << "shown as the black past the table";
        ASSERT_EQ(Save(doc, File("out.gif")), 1) << Message();
        const SlurpedGif out = Slurp(File("out.gif"));
        ASSERT_EQ(out.images.size(), 2u);
        const SlurpedGif::Image& saved = out.images[1];
        ASSERT_GE(saved.transparentIndex, 0);
        int clear = 0;
        for (std::size_t pixel = 0; pixel < image.indices.size(); ++pixel) {
            EXPECT_EQ(saved.indices[pixel] == saved.transparentIndex, image.indices[pixel] == kClear)
                << pixel;
            clear += saved.indices[pixel] == saved.transparentIndex ? 1 : 0;
        }
        EXPECT_EQ(clear, 16);
        EXPECT_EQ(out.images[0].transparentIndex, -1);
        EXPECT_EQ(saved.colours, Pixels(doc, 1).pixels) << "the colours stay";
    }
}

// The screen of a loaded file is written as the file had it, also where its
// image lies partly or wholly outside it.
TEST_F(GifDocumentTest, ALoadedScreenIsWrittenAsTheFileHadIt) {
    struct Case {
        const char* name;
        int left, top;
    };
    for (const Case& test : {Case{"image outside the screen", 2, 2}, Case{"image over its edge", 1, 1}}) {
        SCOPED_TRACE(test.name);
        Fixture fixture;
        fixture.width = 2;
        fixture.height = 2;
        fixture.images = {SmallImage(2, 2, 1)};
        fixture.images[0].left = test.left;
        fixture.images[0].top = test.top;
        WriteFixture(File("in.gif"), fixture);
        const int doc = Load(File("in.gif"));
        ASSERT_GT(doc, 0) << Message();
        ASSERT_EQ(Save(doc, File("out.gif")), 1) << Message();
        const SlurpedGif out = Slurp(File("out.gif"));
        ASSERT_TRUE(out.ok);
        EXPECT_EQ(out.width, 2);
        EXPECT_EQ(out.height, 2);
        ASSERT_EQ(out.images.size(), 1u);
        EXPECT_EQ(out.images[0].left, test.left);
        EXPECT_EQ(out.images[0].top, test.top);
        // What was saved loads again, with the same pixels.
        const int again = Load(File("out.gif"));
        ASSERT_GT(again, 0) << Message();
        EXPECT_EQ(Pixels(again, 0), Pixels(doc, 0));
    }
}

TEST_F(GifDocumentTest, CommentsJoinAndSplitIntoBlocks) {
    Fixture fixture;
    fixture.width = 2;
    fixture.height = 2;
    fixture.comments = {"a", "b"};
    fixture.images = {SmallImage(2, 2, 0)};
    WriteFixture(File("in.gif"), fixture);
    const int doc = Load(File("in.gif"));
    ASSERT_EQ(Save(doc, File("out.gif")), 1) << Message();
    SlurpedGif out = Slurp(File("out.gif"));
    ASSERT_EQ(out.comments.size(), 1u);
    EXPECT_EQ(out.comments[0], (std::vector<std::string>{"a", "b"}));

    // A line longer than a block, from the stored defaults.
    SetDefault("DefComments", std::string(300, 'x') + "\n\nshort");
    const int longDoc = NewDocument();
    ASSERT_EQ(Export<DllSetNumImagesFn>("dllSetNumImages")(longDoc, 1), 1);
    ASSERT_EQ(Put(longDoc, 0, Pattern(2, 2, 2)), 1);
    ASSERT_EQ(Save(longDoc, File("long-out.gif")), 1) << Message();
    out = Slurp(File("long-out.gif"));
    ASSERT_EQ(out.comments.size(), 1u);
    EXPECT_EQ(out.comments[0],
              (std::vector<std::string>{std::string(255, 'x'), std::string(45, 'x'), "short"}))
        << "the empty line is dropped";
}

TEST_F(GifDocumentTest, ExtensionsOnlyWhereTheVersionAndImagesCallForThem) {
    struct Case {
        bool gif89;
        std::vector<std::uint8_t> control;
        bool controlWritten;
    };
    for (const Case& test :
         {Case{true, {}, false}, Case{true, {1, 0, 0, 2}, true}, Case{false, {1, 0, 0, 2}, false}}) {
        Fixture fixture;
        fixture.gif89 = test.gif89;
        fixture.width = 3;
        fixture.height = 3;
        fixture.loopCount = 7;
        fixture.comments = {"note"};
        fixture.images = {SmallImage(3, 3, 1)};
        fixture.images[0].control = test.control;
        WriteFixture(File("in.gif"), fixture);
        const int doc = Load(File("in.gif"));
        ASSERT_GT(doc, 0) << Message();
        ASSERT_EQ(Save(doc, File("out.gif")), 1);
        const SlurpedGif out = Slurp(File("out.gif"));
        EXPECT_EQ(out.version, test.gif89 ? "GIF89a" : "GIF87a");
        EXPECT_EQ(out.loopCount, -1) << "one image has no loop";
        EXPECT_EQ(out.images[0].hasControl, test.controlWritten);
        if (test.controlWritten) {
            EXPECT_EQ(out.images[0].transparentIndex, 2);
        }
        EXPECT_EQ(out.comments.size(), test.gif89 ? 1u : 0u);
    }
}

TEST_F(GifDocumentTest, ADocumentFilledByPutImageStartsFromTheDefaults) {
    const int doc = NewDocument();
    ASSERT_EQ(Export<DllSetNumImagesFn>("dllSetNumImages")(doc, 2), 1);
    const Picture first = Pattern(20, 10, 50, 1);
    const Picture second = Pattern(30, 5, 60, 2);
    ASSERT_EQ(Put(doc, 0, first), 1) << Message();
    ASSERT_EQ(Put(doc, 1, second), 1) << Message();
    EXPECT_EQ(Pixels(doc, 1), second);
    ASSERT_EQ(Save(doc, File("out.gif")), 1) << Message();
    const SlurpedGif out = Slurp(File("out.gif"));
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.version, "GIF89a");
    EXPECT_EQ(out.width, 30) << "the canvas covers the images";
    EXPECT_EQ(out.height, 10);
    EXPECT_EQ(out.loopCount, 32760);
    ASSERT_EQ(out.images.size(), 2u);
    EXPECT_EQ(out.images[0].localColours, 256);
    EXPECT_EQ(out.images[0].delay, 100);
    EXPECT_EQ(out.images[0].colours, first.pixels);
    EXPECT_EQ(out.images[1].colours, second.pixels);
}

// A picture put afresh with a transparent colour is transparent exactly
// where it shows that colour: a colour next to it that the quantizer would
// merge with it stays opaque.
TEST_F(GifDocumentTest, APutPictureIsTransparentWhereItShowsTheTransparentColour) {
    constexpr Rgb kClear{10, 20, 30}, kNear{10, 20, 31};
    SetDefault("DefTransp-Image-1", "1");
    for (int channel = 0; channel < 3; ++channel)
        SetDefault(std::string("DefTranspClr") + "RGB"[channel] + "-Image-1",
                   std::to_string(kClear[channel] * 0x01010101u));
    // More colours than the table holds, so that the rare ones are merged.
    Picture picture = Pattern(40, 40, 1000, 1);
    for (int x = 0; x < 40; ++x) {
        picture.at(x, 0) = kClear;
        picture.at(x, 1) = kClear;
    }
    picture.at(5, 5) = kNear;
    const int doc = NewDocument();
    ASSERT_EQ(Export<DllSetNumImagesFn>("dllSetNumImages")(doc, 1), 1);
    ASSERT_EQ(Put(doc, 0, picture), 1) << Message();
    ASSERT_EQ(Save(doc, File("out.gif")), 1) << Message();
    const SlurpedGif out = Slurp(File("out.gif"));
    ASSERT_EQ(out.images.size(), 1u);
    const SlurpedGif::Image& saved = out.images[0];
    ASSERT_GE(saved.transparentIndex, 0);
    for (std::size_t pixel = 0; pixel < picture.pixels.size(); ++pixel)
        ASSERT_EQ(saved.indices[pixel] == saved.transparentIndex, picture.pixels[pixel] == kClear) << pixel;
}

TEST_F(GifDocumentTest, ImagesWithoutTheirOwnPaletteShareAGlobalTableOfTheirColours) {
    SetDefault("DefLocalPal-Image-1", "0");
    SetDefault("DefLocalPal-Image-2", "0");
    for (const char* bits : {"8", "3"}) {
        SetDefault("DefGlobalPalSize", bits);
        const int doc = NewDocument();
        ASSERT_EQ(Export<DllSetNumImagesFn>("dllSetNumImages")(doc, 2), 1);
        const Picture first = Pattern(16, 8, 40, 1);
        const Picture second = Pattern(8, 16, 40, 2);
        ASSERT_EQ(Put(doc, 0, first), 1);
        ASSERT_EQ(Put(doc, 1, second), 1);
        ASSERT_EQ(Save(doc, File("out.gif")), 1) << Message();
        const SlurpedGif out = Slurp(File("out.gif"));
        ASSERT_TRUE(out.ok);
        const int table = 1 << std::stoi(bits);
        EXPECT_EQ(out.globalColours, table);
        for (const auto& image : out.images) {
            EXPECT_EQ(image.localColours, 0);
            for (std::uint8_t index : image.indices)
                ASSERT_LT(index, table);
        }
        if (table == 256) {
            EXPECT_EQ(out.images[0].colours, first.pixels) << "80 colours fit the table exactly";
            EXPECT_EQ(out.images[1].colours, second.pixels);
        }
        // What the document shows afterwards is what the file holds.
        EXPECT_EQ(Pixels(doc, 1).pixels, out.images[1].colours);
    }
}

TEST_F(GifDocumentTest, BackgroundIndexIsTheNearestEntry) {
    Fixture fixture;
    fixture.width = 2;
    fixture.height = 2;
    fixture.globalPalette = PatternPalette(8);
    fixture.background = 5;
    fixture.images = {SmallImage(2, 2, 0, false)};
    WriteFixture(File("in.gif"), fixture);
    const int doc = Load(File("in.gif"));
    ASSERT_EQ(Save(doc, File("out.gif")), 1);
    EXPECT_EQ(Slurp(File("out.gif")).background, 5);
}

// A global table that the quantizer fills afresh keeps the background
// colour in an entry that no pixel uses, rather than naming the nearest.
TEST_F(GifDocumentTest, AReducedGlobalTableKeepsTheBackgroundColour) {
    SetDefault("DefGlobalPal", "1");
    SetDefault("DefGlobalPalSize", "4");  // 16 entries: the 256 that PutImage gave are reduced again
    SetDefault("DefLocalPal-Image-1", "0");
    for (const char* key : {"DefBGClrR", "DefBGClrG", "DefBGClrB"})
        SetDefault(key, "-1");  // white, which the picture lacks
    const int doc = NewDocument();
    ASSERT_EQ(Export<DllSetNumImagesFn>("dllSetNumImages")(doc, 1), 1);
    const Picture picture = Pattern(10, 10, 6, 1);
    ASSERT_EQ(Put(doc, 0, picture), 1) << Message();
    ASSERT_EQ(Save(doc, File("out.gif")), 1) << Message();
    const SlurpedGif out = Slurp(File("out.gif"));
    ASSERT_EQ(out.globalTable.size(), 16u);
    EXPECT_EQ(out.globalTable[static_cast<std::size_t>(out.background)], (Rgb{255, 255, 255}));
    EXPECT_EQ(out.images[0].colours, picture.pixels);
}

// The host that hands GetImageData a plane after RelaxImageData gets a
// failure and its reason, whatever the plane's size.
TEST_F(GifDocumentTest, ReleasedPixelsAreNotHandedOut) {
    Fixture fixture;
    fixture.width = 3;
    fixture.height = 2;
    fixture.images = {SmallImage(3, 2, 0)};
    WriteFixture(File("in.gif"), fixture);
    const int doc = Load(File("in.gif"));
    ASSERT_GT(doc, 0) << Message();
    ASSERT_EQ(Export<DllRelaxImageDataFn>("dllRelaxImageData")(doc, 0), 1);
    for (const auto& [width, height] : {std::pair{3, 2}, std::pair{0, 0}}) {
        host::Plane colour(host::PlaneKind::Colour, width, height);
        EXPECT_EQ(Export<DllGetImageDataFn>("dllGetImageData")(doc, 0, nullptr, colour.handle(), nullptr), 0)
            << width << " x " << height;
        EXPECT_EQ(Message(), "Image data has been released");
    }
}

TEST_F(GifDocumentTest, LoadedImagesArePutAgainAtFullQuality) {
    Fixture fixture;
    fixture.width = 30;
    fixture.height = 20;
    fixture.globalPalette = PatternPalette(16);
    fixture.images = {SmallImage(30, 20, 0, false), SmallImage(30, 20, 1)};
    WriteFixture(File("in.gif"), fixture);
    const int doc = Load(File("in.gif"));
    ASSERT_GT(doc, 0);
    ASSERT_EQ(Export<DllRelaxImageDataFn>("dllRelaxImageData")(doc, 1), 1);
    const Picture picture = Pattern(30, 20, 200, 4);
    for (int index : {0, 1}) {
        ASSERT_EQ(Put(doc, index, picture), 1) << Message();
        EXPECT_EQ(Pixels(doc, index), picture) << "image " << index << " took 200 colours";
    }
    ASSERT_EQ(Save(doc, File("out.gif")), 1) << Message();
    const SlurpedGif out = Slurp(File("out.gif"));
    EXPECT_EQ(out.images[1].localColours, 256);
    EXPECT_EQ(out.images[1].colours, picture.pixels);
}

// The images of a document keep to one pixel limit together: an image count
// whose images of the stored defaults would pass it, and a PutImage that
// would, are refused with a message and change nothing.
TEST_F(GifDocumentTest, TheImagesTogetherKeepToThePixelLimit) {
    constexpr int kSide = 11600;  // one such image fits; two do not
    for (const char* key : {"DefWidth-Image-1", "DefHeight-Image-1", "DefWidth-Image-2", "DefHeight-Image-2"})
        SetDefault(key, std::to_string(kSide));
    auto setCount = Export<DllSetNumImagesFn>("dllSetNumImages");
    const int doc = NewDocument();
    EXPECT_EQ(setCount(doc, 2), 0);
    EXPECT_NE(Message().find("pixels"), std::string::npos) << Message();
    EXPECT_EQ(ImageCount(doc), 0);
    ASSERT_EQ(setCount(doc, 1), 1) << Message();

    SetDefault("DefWidth-Image-2", "1");
    SetDefault("DefHeight-Image-2", "1");
    ASSERT_EQ(setCount(doc, 2), 1) << Message();
    host::Plane colour(host::PlaneKind::Colour, 1, 1);
    auto put = Export<DllPutImageFn>("dllPutImage");
    EXPECT_EQ(put(doc, 1, kSide, kSide, 0, 0, nullptr, colour.handle(), nullptr), 0);
    EXPECT_NE(Message().find("pixels"), std::string::npos) << Message();
    EXPECT_EQ(put(doc, 1, 1, 1, 0, 0, nullptr, colour.handle(), nullptr), 1) << Message();
}

TEST_F(GifDocumentTest, WhatAGifCannotHoldFailsTheSaveAndKeepsTheOldFile) {
    WriteBytes(File("old.gif"), {'o', 'l', 'd'});
    auto expectRefused = [&](int doc, const std::string& why) {
        EXPECT_EQ(Save(doc, File("old.gif")), -1) << why;
        EXPECT_EQ(ReadBytes(File("old.gif")), (std::vector<std::uint8_t>{'o', 'l', 'd'})) << why;
    };
    Fixture fixture;
    fixture.width = 2;
    fixture.height = 2;
    fixture.images = {SmallImage(2, 2, 0)};
    WriteFixture(File("in.gif"), fixture);
    const int relaxed = Load(File("in.gif"));
    ASSERT_EQ(Export<DllRelaxImageDataFn>("dllRelaxImageData")(relaxed, 0), 1);
    expectRefused(relaxed, "released pixels");
    EXPECT_EQ(Message(), "Image data has been released");

    // So many images of the default size pass the pixel limit; of one pixel
    // each they load, and what loads saves: a GIF counts no images.
    const int many = NewDocument();
    EXPECT_EQ(Export<DllSetNumImagesFn>("dllSetNumImages")(many, 65536), 0);
    EXPECT_NE(Message().find("pixels"), std::string::npos) << Message();
    Fixture tiny;
    tiny.width = tiny.height = 1;
    tiny.globalPalette = {{0, 0, 0}, {255, 255, 255}};
    tiny.images.assign(65536, FixtureImage{0, 0, 1, 1, false, {}, {1}, {}});
    WriteFixture(File("many.gif"), tiny);
    ASSERT_EQ(Save(Load(File("many.gif")), File("many-again.gif")), 1) << Message();
    EXPECT_EQ(ImageCount(Load(File("many-again.gif"))), 65536);
    std::filesystem::remove(File("many.gif"));
    std::filesystem::remove(File("many-again.gif"));

    // An image that would end past what a file holds is refused when it is
    // put, where the image will stand.
    const int wide = NewDocument();
    SetDefault("DefXOffs-Image-1", "100");
    ASSERT_EQ(Export<DllSetNumImagesFn>("dllSetNumImages")(wide, 1), 1);
    EXPECT_EQ(Put(wide, 0, Pattern(65500, 1, 2)), 0);
    EXPECT_EQ(Message(), "Image too large for a GIF file");
    EXPECT_EQ(Put(wide, 0, Pattern(65435, 1, 2)), 1) << Message();
    ASSERT_EQ(Save(wide, File("wide.gif")), 1) << Message();
    EXPECT_EQ(Slurp(File("wide.gif")).images.at(0).left, 100);
    std::filesystem::remove(File("wide.gif"));

    // A write that fails half-way, as on a full disk.
    const int doc = NewDocument();
    ASSERT_EQ(Export<DllSetNumImagesFn>("dllSetNumImages")(doc, 1), 1);
    ASSERT_EQ(Put(doc, 0, Pattern(200, 200, 256, 3)), 1);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = Save(doc, File("old.gif"));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(ReadBytes(File("old.gif")), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2)
        << "no temporary file is left";
}

TEST_F(GifDocumentTest, AFailedHostCallFailsPutAndGetImageData) {
    const int doc = NewDocument();
    ASSERT_EQ(Export<DllSetNumImagesFn>("dllSetNumImages")(doc, 1), 1);
    const Picture picture = Pattern(10, 10, 30);
    ASSERT_EQ(Put(doc, 0, picture), 1);
    host.faults().FailNthCallOf(kHostLockColorRow, 3);
    EXPECT_EQ(Put(doc, 0, Pattern(10, 10, 30, 9)), 0);
    host.faults().Clear();
    EXPECT_EQ(Pixels(doc, 0), picture) << "a failed put changes nothing";
    host.faults().FailAllCallsOf(kHostExpandPalette);
    int result = 1;
    Pixels(doc, 0, &result);
    EXPECT_EQ(result, 0);
    host.faults().Clear();
    host.faults().FailAllCallsOf(kHostWrapBuffer);
    EXPECT_EQ(Put(doc, 0, picture), 0);
    EXPECT_EQ(Message(), "Unable to register image");
}

TEST_F(GifDocumentTest, SizesFromTheFileAreCheckedBeforeAllocating) {
    for (int side : {16000, 30000}) {
        Fixture fixture;
        fixture.width = 2;
        fixture.height = 2;
        fixture.images = {SmallImage(2, 2, 0)};
        WriteFixture(File("in.gif"), fixture);
        std::vector<std::uint8_t> bytes = ReadBytes(File("in.gif"));
        // The image descriptor follows the screen: ',' left top width height.
        const auto descriptor = std::find(bytes.begin() + 13, bytes.end(), ',') - bytes.begin();
        bytes[descriptor + 5] = static_cast<std::uint8_t>(side & 0xFF);
        bytes[descriptor + 6] = static_cast<std::uint8_t>(side >> 8);
        bytes[descriptor + 7] = static_cast<std::uint8_t>(side & 0xFF);
        bytes[descriptor + 8] = static_cast<std::uint8_t>(side >> 8);
        WriteBytes(File("huge.gif"), bytes);
        int result = 0;
        Load(File("huge.gif"), &result);
        EXPECT_EQ(result, -1) << side;
        EXPECT_EQ(Message(), "Invalid GIF image size");
    }
}

TEST_F(GifDocumentTest, MalformedFilesAndMissingAnswersHaveTheirMessages) {
    struct Case {
        std::vector<std::uint8_t> tail;  // after a screen without a table
        const char* message;
    };
    const std::vector<std::uint8_t> head = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
    for (const Case& test :
         {Case{{'!', 0xF9, 3, 0, 0, 0, 0}, "Invalid GIF control block"},
          Case{{'!', 0xFE, 0}, "Invalid GIF comment"}, Case{{'!', 0xFF, 0}, "Invalid GIF extension"},
          Case{{'x'}, "Unknown GIF record type"}}) {
        std::vector<std::uint8_t> bytes = head;
        bytes.insert(bytes.end(), test.tail.begin(), test.tail.end());
        bytes.push_back(';');
        WriteBytes(File("bad.gif"), bytes);
        int result = 0;
        Load(File("bad.gif"), &result);
        EXPECT_EQ(result, -1) << test.message;
        EXPECT_EQ(Message(), test.message);
    }
    WriteBytes(File("png.gif"), {'G', 'I', 'F', '9', '0', 'a'});
    int result = 0;
    Load(File("png.gif"), &result);
    EXPECT_EQ(Message(), "Unable to determine GIF type");

    auto identify = Export<DllIdentifyImageFileFn>("dllIdentifyImageFile");
    WriteBytes(File("one.gif"), {'G'});
    EXPECT_EQ(identify(File("one.gif").c_str()), 0);
    EXPECT_EQ(Message(), "Unable to read file");
    EXPECT_EQ(identify(File("png.gif").c_str()), 1);

    const int doc = NewDocument();
    EXPECT_EQ(Export<DllPreSaveImageFileFn>("dllPreSaveImageFile")(nullptr, doc, 1), -1);
    EXPECT_EQ(Message(), "Missing pre-save parameters");
    int width = 0;
    EXPECT_EQ(Export<DllGetImageInfoFn>("dllGetImageInfo")(doc, -1, &width, &width, &width, &width), 0);
    EXPECT_EQ(Message(), "Invalid image index");
}

TEST_F(GifDocumentTest, TruncatedFilesGiveAFailureOrASoundImage) {
    Fixture fixture;
    fixture.width = 9;
    fixture.height = 9;
    fixture.globalPalette = PatternPalette(4);
    fixture.loopCount = 2;
    fixture.comments = {"c"};
    fixture.images = {SmallImage(9, 9, 1), SmallImage(5, 7, 2, false)};
    fixture.images[1].interlaced = true;
    fixture.images[1].control = {1, 3, 0, 1};
    WriteFixture(File("full.gif"), fixture);
    const std::vector<std::uint8_t> bytes = ReadBytes(File("full.gif"));
    for (std::size_t length = 0; length <= bytes.size(); ++length) {
        WriteBytes(File("cut.gif"), {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)});
        int result = 0;
        const int doc = NewDocument();
        result = Export<DllLoadImageFileFn>("dllLoadImageFile")(doc, File("cut.gif").c_str());
        ASSERT_TRUE(result == 1 || result == -1) << length;
        if (result == 1) {
            ASSERT_EQ(ImageCount(doc), 2) << length;
            for (int i = 0; i < 2; ++i) {
                int got = 0;
                Pixels(doc, i, &got);
                EXPECT_EQ(got, 1);
            }
        }
        Export<DllDestroyImageDocFn>("dllDestroyImageDoc")(doc);
    }
}

}  // namespace
}  // namespace qorv::gif_test
