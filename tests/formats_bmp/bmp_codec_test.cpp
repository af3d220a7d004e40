// The bitmap codec through the plug-in's exports: files made by hand are read
// or refused, and what is written has the layout that readers expect.
#include "bmp_fixture.h"

#include <sys/resource.h>

namespace qorv::host {
namespace {

// Appends bytes one by one (GCC 12 misjudges inserting a braced list).
void Append(Bytes& bytes, std::initializer_list<std::uint8_t> values) {
    for (std::uint8_t value : values)
        bytes.push_back(value);
}

void Put16(Bytes& bytes, std::uint32_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}
void Put32(Bytes& bytes, std::uint32_t value) {
    Put16(bytes, value & 0xFFFF);
    Put16(bytes, value >> 16);
}
std::uint32_t Get32(const Bytes& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

// A bitmap file made by hand: info header of headerBytes (40, 64, 108, or
// anything else the reader must refuse), then extra (masks, palette), then
// the pixel data.
struct HandMade {
    std::uint32_t headerBytes = 40;
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint32_t depth = 24;
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
    Bytes extra;
    Bytes data;
    std::array<std::uint32_t, 4> win95Masks{};

    Bytes File() const {
        Bytes file = {'B', 'M'};
        const std::uint32_t offset = 14 + headerBytes + static_cast<std::uint32_t>(extra.size());
        Put32(file, offset + static_cast<std::uint32_t>(data.size()));
        Put32(file, 0);
        Put32(file, offset);
        Put32(file, headerBytes);
        Put32(file, static_cast<std::uint32_t>(width));
        Put32(file, static_cast<std::uint32_t>(height));
        Put16(file, 1);
        Put16(file, depth);
        Put32(file, compression);
        Put32(file, 0);
        Put32(file, 2835);
        Put32(file, 2835);
        Put32(file, coloursUsed);
        Put32(file, 0);
        for (std::uint32_t mask : win95Masks)
            if (headerBytes >= 108) Put32(file, mask);
        file.resize(14 + headerBytes, 0);
        file.insert(file.end(), extra.begin(), extra.end());
        file.insert(file.end(), data.begin(), data.end());
        return file;
    }
};

Bytes GreyPalette(int entries) {
    Bytes palette;
    for (int i = 0; i < entries; ++i)
        Append(palette, {static_cast<std::uint8_t>(i * 10), static_cast<std::uint8_t>(i * 10),
                         static_cast<std::uint8_t>(i * 10), 0});
    return palette;
}

// The expected picture: every pixel grey g where the grey palette's index is
// g / 10.
RgbImage Greys(int width, const std::vector<int>& indices) {
    RgbImage image{width, static_cast<int>(indices.size()) / width, {}};
    for (int index : indices)
        image.pixels.insert(image.pixels.end(), 3, static_cast<std::uint8_t>(index * 10));
    return image;
}

struct ReadCase {
    const char* what;
    HandMade file;
    int result;
    RgbImage expected;
};

class BmpCodecTest : public BmpFixture {};

TEST_F(BmpCodecTest, ReadsOrRefusesHandMadeFiles) {
    const std::vector<ReadCase> cases = {
        {"1 bit, width 10: 4-byte rows, pixel 9 in bit 6 of the second byte",
         {40, 10, 1, 1, 0, 2, GreyPalette(2), {0x80, 0x40, 0, 0}},
         1,
         Greys(10, {1, 0, 0, 0, 0, 0, 0, 0, 0, 1})},
        {"a negative height: top-down rows",
         {40, 1, -2, 8, 0, 4, GreyPalette(4), {1, 0, 0, 0, 2, 0, 0, 0}},
         1,
         Greys(1, {1, 2})},
        {"top-down run-length data", {40, 1, -2, 8, 1, 4, GreyPalette(4), {1, 1, 0, 0, 0, 1}}, -1, {}},
        {"16 bits with 5-6-5 masks from the mask record",
         {40,
          1,
          1,
          16,
          3,
          0,
          [] {
              Bytes m;
              Put32(m, 0xF800);
              Put32(m, 0x07E0);
              Put32(m, 0x001F);
              return m;
          }(),
          {0xFF, 0xFF, 0, 0}},
         1,
         {1, 1, {248, 252, 248}}},
        {"16 bits without masks: 5-5-5",
         {40, 2, 1, 16, 0, 0, {}, {0xFF, 0x7F, 0x10, 0x42}},
         1,
         {2, 1, {248, 248, 248, 128, 128, 128}}},
        {"32 bits without masks: 8 bits a component, blue lowest",
         {40, 1, 1, 32, 0, 0, {}, {0x33, 0x22, 0x11, 0x99}},
         1,
         {1, 1, {0x11, 0x22, 0x33}}},
        {"a Windows 95 header's 5-6-5 masks for plain 16-bit pixels",
         [] {
             HandMade f{108, 2, 1, 16, 0, 0, {}, {0x00, 0xF8, 0xE0, 0x07}};
             f.win95Masks = {0xF800, 0x07E0, 0x1F, 0};
             return f;
         }(),
         1,
         {2, 1, {248, 0, 0, 0, 252, 0}}},
        {"a Windows 95 header without masks: 5-5-5",
         {108, 2, 1, 16, 0, 0, {}, {0xFF, 0x7F, 0x10, 0x42}},
         1,
         {2, 1, {248, 248, 248, 128, 128, 128}}},
        {"a Windows 95 header with compression 3",
         [] {
             HandMade f{108, 1, 1, 32, 3, 0, {}, {0x21, 0x43, 0x65, 0x87}};
             f.win95Masks = {0xFF, 0xFF00, 0xFF0000, 0};
             return f;
         }(),
         1,
         {1, 1, {0x21, 0x43, 0x65}}},
        {"an 8-bit run-length stream with a padded absolute run",
         {40, 6, 2, 8, 1, 6, GreyPalette(6), {3, 5, 0, 3, 1, 2, 3, 0, 0, 0, 0, 1}},
         1,
         Greys(6, {0, 0, 0, 0, 0, 0, 5, 5, 5, 1, 2, 3})},
        {"a 4-bit absolute run of 5",
         {40, 5, 1, 4, 2, 6, GreyPalette(6), {0, 5, 0x12, 0x34, 0x50, 0, 0, 1}},
         1,
         Greys(5, {1, 2, 3, 4, 5})},
        {"a delta, then a run past the right edge",
         {40, 3, 2, 8, 1, 3, GreyPalette(3), {0, 2, 2, 1, 3, 1, 0, 1}},
         -1,
         {}},
        {"a run that places a pixel at column width",
         {40, 2, 1, 8, 1, 2, GreyPalette(2), {3, 1, 0, 0, 0, 1}},
         -1,
         {}},
        {"an absolute run past the right edge",
         {40, 2, 1, 8, 1, 2, GreyPalette(2), {0, 3, 1, 1, 1, 0, 0, 1}},
         -1,
         {}},
        {"a 4-bit run of an even count over an odd width",
         {40, 3, 1, 4, 2, 2, GreyPalette(2), {4, 0x10, 0, 0, 0, 1}},
         -1,
         {}},
        {"a delta onto the right edge, then a pixel",
         {40, 2, 1, 8, 1, 2, GreyPalette(2), {0, 2, 2, 0, 1, 1, 0, 1}},
         -1,
         {}},
        {"a delta onto the right edge, then the line's end",
         {40, 2, 2, 8, 1, 2, GreyPalette(2), {1, 1, 0, 2, 1, 0, 0, 0, 2, 1, 0, 1}},
         1,
         Greys(2, {1, 1, 1, 0})},
        {"a run above the top row", {40, 2, 1, 8, 1, 2, GreyPalette(2), {0, 0, 1, 1, 0, 1}}, -1, {}},
        {"run-length data without its end", {40, 2, 1, 8, 1, 2, GreyPalette(2), {2, 1, 0, 0}}, -1, {}},
        {"3 colours at 8 bits; an index past them is black",
         {40, 2, 1, 8, 0, 3, GreyPalette(3), {2, 5, 0, 0}},
         1,
         Greys(2, {2, 0})},
        {"header size 56", {56, 1, 1, 24, 0, 0, {}, {1, 2, 3, 0}}, -1, {}},
        {"header size 124", {124, 1, 1, 24, 0, 0, {}, {1, 2, 3, 0}}, -1, {}},
        {"bit fields at 8 bits", {40, 1, 1, 8, 3, 1, GreyPalette(1), {0, 0, 0, 0}}, -1, {}},
        {"more pixels than a document may hold", {40, 100000, 100000, 24, 0, 0, {}, {}}, -1, {}},
        {"rows that the file cannot supply", {40, 4000, 4000, 24, 0, 0, {}, Bytes(64)}, -1, {}},
        {"a palette that the file cannot supply", {40, 1, 1, 8, 0, 0x40000000, {}, Bytes(8)}, -1, {}},
        {"a negative width", {40, -3, 1, 24, 0, 0, {}, Bytes(12)}, -1, {}},
    };
    for (const ReadCase& testCase : cases) {
        WriteBytes(PathOf("case.bmp"), testCase.file.File());
        RgbImage image;
        EXPECT_EQ(Load(PathOf("case.bmp"), image), testCase.result) << testCase.what;
        if (testCase.result == 1) {
            EXPECT_EQ(image, testCase.expected) << testCase.what;
        }
        EXPECT_EQ(plugin.LastMessage(), "") << testCase.what;
    }
}

long PeakKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A few bytes that claim a large image of uncompressed rows are refused
// before memory is taken for its pixels.
TEST_F(BmpCodecTest, RowsTheFileCannotHoldTakeNoMemory) {
    constexpr long kMostGrowthKilobytes = 64 * 1024;
    const long before = PeakKilobytes();
    for (std::uint32_t depth : {24u, 8u}) {
        const HandMade file{
            40, 16384, 16384, depth, 0, depth == 8 ? 1u : 0u, GreyPalette(depth == 8 ? 1 : 0), Bytes(4)};
        WriteBytes(PathOf("claims.bmp"), file.File());
        RgbImage image;
        EXPECT_EQ(Load(PathOf("claims.bmp"), image), -1) << depth;
    }
    EXPECT_LT(PeakKilobytes() - before, kMostGrowthKilobytes);
}

TEST_F(BmpCodecTest, ReadsTheHeaderVariantsAtTheirOffsets) {
    // OS/2 1.X: a 12-byte header, 3-byte palette entries from offset 26.
    Bytes core = {'B', 'M'};
    Put32(core, 40);
    Put32(core, 0);
    Put32(core, 32);
    Put32(core, 12);
    Put16(core, 2);
    Put16(core, 1);
    Put16(core, 1);
    Put16(core, 1);
    Append(core, {10, 20, 30, 40, 50, 60, 0x40, 0, 0, 0});
    WriteBytes(PathOf("core.bmp"), core);
    RgbImage image;
    ASSERT_EQ(Load(PathOf("core.bmp"), image), 1);
    EXPECT_EQ(image, (RgbImage{2, 1, {30, 20, 10, 60, 50, 40}}));

    HandMade os2v2{64, 1, 1, 8, 0, 2, GreyPalette(2), {1, 0, 0, 0}};
    WriteBytes(PathOf("os2v2.bmp"), os2v2.File());
    ASSERT_EQ(Load(PathOf("os2v2.bmp"), image), 1) << "the palette starts at 78";
    EXPECT_EQ(image, Greys(1, {1}));
}

TEST_F(BmpCodecTest, EveryTruncationGivesFailureOrASoundImage) {
    std::vector<Bytes> files;
    for (const BmpSettings& settings :
         {BmpSettings{1, 1}, BmpSettings{3, 8, true}, BmpSettings{2, 4, true}, BmpSettings{0, 24},
          BmpSettings{1, 16}, BmpSettings{3, 32, false, false}}) {
        ASSERT_EQ(Save(PathOf("whole.bmp"), Pattern(9, 5, settings.depth == 1 ? 2 : 16), settings), 1);
        files.push_back(ReadBytes(PathOf("whole.bmp")));
    }
    for (const Bytes& whole : files)
        for (std::size_t length = 0; length < whole.size(); ++length) {
            WriteBytes(PathOf("cut.bmp"), Bytes(whole.begin(), whole.begin() + static_cast<long>(length)));
            RgbImage image;
            const int result = Load(PathOf("cut.bmp"), image);
            EXPECT_EQ(result, -1) << "cut at " << length << " of " << whole.size();
        }
}

TEST_F(BmpCodecTest, WritesHeadersPaletteAndRowsWhereReadersLook) {
    ASSERT_EQ(Save(PathOf("core.bmp"), Pattern(3, 2, 2), {0, 1}), 1);
    Bytes file = ReadBytes(PathOf("core.bmp"));
    EXPECT_EQ(Get32(file, 2), file.size());
    EXPECT_EQ(Get32(file, 10), 32u) << "a 2-entry palette of 3 bytes from offset 26";
    EXPECT_EQ(Bytes(file.begin() + 26, file.begin() + 32), (Bytes{0, 0, 0, 255, 255, 255}));

    const RgbImage tall{1, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}};
    ASSERT_EQ(Save(PathOf("topdown.bmp"), tall, {1, 24, false, false}), 1);
    file = ReadBytes(PathOf("topdown.bmp"));
    EXPECT_EQ(static_cast<std::int32_t>(Get32(file, 22)), -3);
    EXPECT_EQ(Bytes(file.begin() + 54, file.end()), (Bytes{3, 2, 1, 0, 6, 5, 4, 0, 9, 8, 7, 0}))
        << "the top row first, each row padded to 4 bytes";

    ASSERT_EQ(Save(PathOf("high.bmp"), RgbImage{1, 1, {255, 128, 7}}, {1, 16}), 1);
    file = ReadBytes(PathOf("high.bmp"));
    EXPECT_EQ(file[54] | file[55] << 8, 0x7E00);

    host.settings().Write(plugin.fileName(), "DefRedX", "-5");
    host.settings().Write(plugin.fileName(), "DefBluGamma", "4000000000");
    ASSERT_EQ(Save(PathOf("win95.bmp"), Pattern(2, 2, 4), {3, 24}), 1);
    file = ReadBytes(PathOf("win95.bmp"));
    EXPECT_EQ(Get32(file, 14), 108u);
    EXPECT_EQ(Get32(file, 70), 0u) << "colour-space type";
    EXPECT_EQ(static_cast<std::int32_t>(Get32(file, 74)), -5);
    EXPECT_EQ(Get32(file, 118), 4000000000u);
    EXPECT_EQ(Get32(file, 10), 122u);
}

// Pixel data of more than a megabyte, so that it goes out in several
// pieces, of a width that is no multiple of four pixels.
TEST_F(BmpCodecTest, ImagesLargerThanAWriteGoOutWhole) {
    const RgbImage picture = Pattern(701, 520, 16);
    ASSERT_EQ(Save(PathOf("large.bmp"), picture, {1, 24}), 1);
    const Bytes file = ReadBytes(PathOf("large.bmp"));
    Bytes expected;
    for (int y = picture.height - 1; y >= 0; --y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* pixel =
                &picture.pixels[3 * (static_cast<std::size_t>(y) * picture.width + x)];
            Append(expected, {pixel[2], pixel[1], pixel[0]});
        }
        expected.resize((expected.size() + 3) / 4 * 4, 0);
    }
    ASSERT_EQ(Get32(file, 10), 54u);
    EXPECT_TRUE(Bytes(file.begin() + 54, file.end()) == expected)
        << "blue, green, red; rows bottom-up, padded";

    // Run-length rows of about a byte a pixel come to more than a megabyte
    // as well.
    const RgbImage indexed = Pattern(2000, 600, 16);
    ASSERT_EQ(Save(PathOf("large-rle.bmp"), indexed, {1, 8, true}), 1);
    const Bytes packed = ReadBytes(PathOf("large-rle.bmp"));
    EXPECT_GT(packed.size(), std::size_t{1} << 20);
    EXPECT_EQ(Get32(packed, 2), packed.size());
    EXPECT_EQ(Get32(packed, 34), packed.size() - Get32(packed, 10)) << "the image data size";
    EXPECT_EQ(Bytes(packed.end() - 4, packed.end()), (Bytes{0, 0, 0, 1}));
    RgbImage back;
    ASSERT_EQ(Load(PathOf("large-rle.bmp"), back), 1);
    EXPECT_TRUE(back == indexed);
}

TEST_F(BmpCodecTest, EncodesRunsAndAbsoluteStretches) {
    struct RunCase {
        const char* what;
        int depth;
        std::vector<int> colours;  // one row, as indices into the pattern's colours in order of appearance
        Bytes stream;
    };
    std::vector<int> same(300, 0), alternating(300);
    for (int i = 0; i < 300; ++i)
        alternating[i] = i % 10;
    Bytes alternatingStream = {0, 255};
    for (int i = 0; i < 255; ++i)
        alternatingStream.push_back(static_cast<std::uint8_t>(i % 10));
    Append(alternatingStream, {0, 0, 45});
    for (int i = 255; i < 300; ++i)
        alternatingStream.push_back(static_cast<std::uint8_t>(i % 10));
    Append(alternatingStream, {0, 0, 0, 0, 1});
    const RunCase cases[] = {
        {"a stretch, a run and a single index",
         8,
         {0, 1, 2, 2, 2, 3},
         {0, 3, 0, 1, 2, 0, 2, 2, 1, 3, 0, 0, 0, 1}},
        {"300 equal indices", 8, same, {255, 0, 45, 0, 0, 0, 0, 1}},
        {"300 indices, each unlike its neighbour", 8, alternating, alternatingStream},
        {"seven indices at 4 bits", 4, {0, 1, 2, 3, 4, 5, 6}, {0, 7, 0x01, 0x23, 0x45, 0x60, 0, 0, 0, 1}},
    };
    for (const RunCase& testCase : cases) {
        // The exact quantizer numbers colours in order of appearance.
        RgbImage row{static_cast<int>(testCase.colours.size()), 1, {}};
        const RgbImage palette = Pattern(32, 1, 16);  // colour c at column 2c
        for (int colour : testCase.colours)
            row.pixels.insert(row.pixels.end(), palette.pixels.begin() + 3 * colour * 2,
                              palette.pixels.begin() + 3 * colour * 2 + 3);
        ASSERT_EQ(Save(PathOf("rle.bmp"), row, {1, testCase.depth, true}), 1) << testCase.what;
        const Bytes file = ReadBytes(PathOf("rle.bmp"));
        const std::uint32_t offset = Get32(file, 10);
        EXPECT_EQ(Bytes(file.begin() + offset, file.end()), testCase.stream) << testCase.what;
        EXPECT_EQ(Get32(file, 34), file.size() - offset) << "the image data size";
        RgbImage back;
        ASSERT_EQ(Load(PathOf("rle.bmp"), back), 1);
        EXPECT_EQ(back, row) << testCase.what;
    }
}

}  // namespace
}  // namespace qorv::host
