// The QRV file through the plug-in's exports: what is written, what is read
// back, and what is refused.
#include "qrv_fixture.h"

#include "host/core/document.h"

#include <sys/resource.h>
#include <zlib.h>

#include <array>

#include <cstdio>
#include <functional>
#include <sstream>

namespace qorv::host {
namespace {

using Bytes = std::vector<std::uint8_t>;

void PutBig(Bytes& bytes, std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A file of one record, assembled by hand; data is the record's stream.
Bytes OneRecordFile(int type, int width, int height, const Bytes& data, std::uint32_t compressedSize) {
    Bytes file = {'Q', 'o', 'r', 'v', 0, 0, 1};
    PutBig(file, 11, 4);
    file.push_back(static_cast<std::uint8_t>(type));
    PutBig(file, static_cast<std::uint32_t>(width), 2);
    PutBig(file, static_cast<std::uint32_t>(height), 2);
    PutBig(file, compressedSize, 4);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

Bytes Deflate(const Bytes& raw) {
    uLongf size = compressBound(raw.size());
    Bytes out(size);
    EXPECT_EQ(compress(out.data(), &size, raw.data(), raw.size()), Z_OK);
    out.resize(size);
    return out;
}

class QrvFileTest : public QrvFixture {};

TEST_F(QrvFileTest, RoundTripsEveryBitOfAllFourTypes) {
    const std::vector<TestImage> images = {MakeImage(0, 5, 3, 1), MakeImage(1, 7, 2, 2),
                                           MakeImage(2, 4, 4, 3), MakeImage(3, 3, 5, 4)};
    const std::string path = PathOf("all.qrv");
    ASSERT_EQ(SaveImages(path, images), 1);
    EXPECT_EQ(identify(path.c_str()), 1);
    const std::vector<TestImage> loaded = LoadImages(path);
    ASSERT_EQ(loaded.size(), images.size());
    for (std::size_t i = 0; i < images.size(); ++i)
        EXPECT_TRUE(loaded[i] == images[i]) << "image " << i;
}

TEST_F(QrvFileTest, AnIndependentReaderDecodesWhatIsWritten) {
    const std::vector<TestImage> images = {MakeImage(3, 6, 4, 7), MakeImage(0, 2, 9, 8),
                                           MakeImage(1, 3, 3, 9), MakeImage(2, 5, 1, 10)};
    const std::string path = PathOf("reference.qrv");
    const std::string raw = PathOf("reference.raw");
    ASSERT_EQ(SaveImages(path, images), 1);
    const std::string command = "python3 " QRV_REFERENCE_READER " " + path + " " + raw;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[128];
    std::string printed;
    while (std::fgets(line, sizeof(line), pipe) != nullptr)
        printed += line;
    ASSERT_EQ(::pclose(pipe), 0) << printed;
    EXPECT_EQ(printed, "3 6 4\n0 2 9\n1 3 3\n2 5 1\n");
    std::vector<Sample> expected;
    for (const TestImage& image : images) {
        expected.insert(expected.end(), image.main.begin(), image.main.end());
        expected.insert(expected.end(), image.alpha.begin(), image.alpha.end());
    }
    const Bytes decoded = ReadBytes(raw);
    ASSERT_EQ(decoded.size(), expected.size() * sizeof(Sample));
    EXPECT_EQ(std::memcmp(decoded.data(), expected.data(), decoded.size()), 0);
}

TEST_F(QrvFileTest, LaysOutHeaderOffsetsAndEmptyRecords) {
    const std::string empty = PathOf("empty.qrv");
    ASSERT_EQ(SaveImages(empty, {}), 1);
    EXPECT_EQ(ReadBytes(empty), (Bytes{'Q', 'o', 'r', 'v', 0, 0, 0}));
    int result = 0;
    EXPECT_TRUE(LoadImages(empty, &result).empty());
    EXPECT_EQ(result, 1);

    // Three images, the second without pixels: written with no data at all.
    const std::string path = PathOf("three.qrv");
    ASSERT_EQ(SaveImages(path, {MakeImage(0, 1, 1, 1), TestImage{2, 0, 7, {}, {}}, MakeImage(2, 1, 1, 2)}),
              1);
    const Bytes bytes = ReadBytes(path);
    ASSERT_GT(bytes.size(), 19u);
    auto big = [&](std::size_t at) {
        return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 | bytes[at + 2] << 8 |
               bytes[at + 3];
    };
    EXPECT_EQ(big(7), 7u + 4 * 3) << "the first record follows the offset table";
    const std::uint32_t second = big(11);
    EXPECT_EQ(second, big(7) + 9 + big(big(7) + 5));
    EXPECT_EQ(Bytes(bytes.begin() + second, bytes.begin() + second + 9), (Bytes{2, 0, 0, 0, 7, 0, 0, 0, 0}));
    EXPECT_EQ(big(15), second + 9);

    const int doc = NewDocument();
    ASSERT_EQ(load(doc, path.c_str()), 1);
    int count = 0, width = 0, height = 0, gray = 0, alpha = 0;
    EXPECT_EQ(getCount(doc, &count), 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(info(doc, 1, &width, &height, &gray, &alpha), 0) << "an image without pixels";
    EXPECT_EQ(info(doc, 2, &width, &height, &gray, &alpha), 1);
}

struct RecordCase {
    const char* what;
    Bytes file;
    int result;
};

TEST_F(QrvFileTest, ReadsOrRefusesHandMadeRecords) {
    const Bytes raw(2 * 3 * 12, 0x5A);
    const Bytes stream = Deflate(raw);
    const Bytes shortStream = Deflate(Bytes(raw.begin(), raw.end() - 4));
    const Bytes longStream = Deflate([&] {
        Bytes longer = raw;
        longer.resize(raw.size() + 4, 1);
        return longer;
    }());
    Bytes versionOne = OneRecordFile(2, 2, 3, stream, static_cast<std::uint32_t>(stream.size()));
    versionOne[4] = 1;
    Bytes truncatedTable = {'Q', 'o', 'r', 'v', 0, 0xFF, 0xFF, 0, 0, 0, 11};
    const RecordCase cases[] = {
        {"a stream of the record's size",
         OneRecordFile(2, 2, 3, stream, static_cast<std::uint32_t>(stream.size())), 1},
        {"no data: all samples zero", OneRecordFile(3, 4, 4, {}, 0), 1},
        {"a stream that inflates short",
         OneRecordFile(2, 2, 3, shortStream, static_cast<std::uint32_t>(shortStream.size())), -1},
        {"a stream that inflates long",
         OneRecordFile(2, 2, 3, longStream, static_cast<std::uint32_t>(longStream.size())), -1},
        {"a corrupt stream", OneRecordFile(2, 2, 3, Bytes(20, 0x33), 20), -1},
        {"version 1", versionOne, -1},
        {"type 4", OneRecordFile(4, 2, 3, stream, static_cast<std::uint32_t>(stream.size())), -1},
        {"a compressed size past the end", OneRecordFile(2, 2, 3, stream, 0x7FFFFFFF), -1},
        {"more pixels than a document may hold", OneRecordFile(0, 65535, 65535, {}, 0), -1},
        {"a raw size past 32 bits",
         OneRecordFile(3, 16384, 16384, stream, static_cast<std::uint32_t>(stream.size())), -1},
        {"an image far larger than its stream can inflate to",
         OneRecordFile(0, 8000, 8000, stream, static_cast<std::uint32_t>(stream.size())), -1},
        {"an offset table past the end", truncatedTable, -1},
    };
    for (const RecordCase& testCase : cases) {
        const std::string path = PathOf("case.qrv");
        WriteBytes(path, testCase.file);
        int result = 0;
        const std::vector<TestImage> images = LoadImages(path, &result);
        EXPECT_EQ(result, testCase.result) << testCase.what;
        EXPECT_EQ(plugin.LastMessage(), "") << testCase.what;
        if (testCase.result == 1) {
            ASSERT_EQ(images.size(), 1u) << testCase.what;
            const Sample expected = testCase.file.size() > 20 ? 0x5A5A5A5Au : 0u;
            EXPECT_EQ(images[0].main, std::vector<Sample>(images[0].main.size(), expected)) << testCase.what;
        }
    }
    EXPECT_EQ(identify(PathOf("case.qrv").c_str()), 1);
    WriteBytes(PathOf("one.qrv"), versionOne);
    EXPECT_EQ(identify(PathOf("one.qrv").c_str()), 0) << "version 1 is not ours";
    WriteBytes(PathOf("four.qrv"), Bytes{'Q', 'o', 'r', 'v'});
    EXPECT_EQ(identify(PathOf("four.qrv").c_str()), 0);
}

// Records without data, of the given types and sizes, assembled by hand.
Bytes EmptyRecordsFile(const std::vector<std::array<int, 3>>& records) {
    Bytes file = {'Q', 'o', 'r', 'v', 0};
    PutBig(file, static_cast<std::uint32_t>(records.size()), 2);
    std::uint32_t offset = 7 + 4 * static_cast<std::uint32_t>(records.size());
    for (std::size_t i = 0; i < records.size(); ++i, offset += 9)
        PutBig(file, offset, 4);
    for (const auto& [type, width, height] : records) {
        file.push_back(static_cast<std::uint8_t>(type));
        PutBig(file, static_cast<std::uint32_t>(width), 2);
        PutBig(file, static_cast<std::uint32_t>(height), 2);
        PutBig(file, 0, 4);
    }
    return file;
}

long PeakKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One limit for a whole document: a file whose images pass it together is
// refused before any of them takes memory, and PutImage refuses an image
// that would make the document pass it, so that every save loads again.
TEST_F(QrvFileTest, TheImagesTogetherKeepToTheDocumentPixelLimit) {
    constexpr long kMostGrowthKilobytes = 64 * 1024;
    constexpr int kSide = 11600;  // one such grey image fits; two do not
    const long before = PeakKilobytes();
    WriteBytes(PathOf("two.qrv"), EmptyRecordsFile({{0, kSide, kSide}, {0, kSide, kSide}}));
    int result = 0;
    EXPECT_TRUE(LoadImages(PathOf("two.qrv"), &result).empty());
    EXPECT_EQ(result, -1);
    EXPECT_LT(PeakKilobytes() - before, kMostGrowthKilobytes) << "memory was taken for the first image";

    // Half the limit held by a loaded image, released or not, leaves room
    // for no more than the other half.
    constexpr int kHalfWidth = 16384, kHalfHeight = 8192;
    WriteBytes(PathOf("half.qrv"), EmptyRecordsFile({{0, kHalfWidth, kHalfHeight}, {0, 1, 1}}));
    const int doc = NewDocument();
    ASSERT_EQ(load(doc, PathOf("half.qrv").c_str()), 1);
    ASSERT_EQ(relax(doc, 0), 1);
    Plane tiny(PlaneKind::Mono, 1, 1);
    EXPECT_EQ(put(doc, 1, kHalfWidth, kHalfHeight + 1, 1, 0, tiny.handle(), nullptr, nullptr), 0);
    EXPECT_NE(plugin.LastMessage().find("pixels"), std::string::npos) << plugin.LastMessage();
    int width = 0, height = 0, gray = 0, alpha = 0;
    EXPECT_EQ(info(doc, 1, &width, &height, &gray, &alpha), 1) << "the refused put changed nothing";
    EXPECT_EQ(std::tie(width, height), std::make_tuple(1, 1));
    EXPECT_EQ(put(doc, 1, 2, 1, 1, 0, Plane(PlaneKind::Mono, 2, 1).handle(), nullptr, nullptr), 1);
    destroy(doc);
}

// An image without pixels takes no memory for its rows, however many it
// has: a file of offsets to one RGB-with-alpha record of 0 x 65535 costs
// what its images are, not a block per row of each (some 3 MiB a record,
// and 190 GiB for a file of 65535 such offsets, before).
TEST_F(QrvFileTest, ImagesWithoutPixelsTakeNoMemoryPerRow) {
    constexpr long kMostGrowthKilobytes = 64 * 1024;
    constexpr std::uint32_t kCount = 200;
    Bytes file = {'Q', 'o', 'r', 'v', 0};
    PutBig(file, kCount, 2);
    const std::uint32_t record = 7 + 4 * kCount;
    for (std::uint32_t i = 0; i < kCount; ++i)
        PutBig(file, record, 4);
    file.push_back(3);
    PutBig(file, 0, 2);
    PutBig(file, 65535, 2);
    PutBig(file, 0, 4);
    const std::string path = PathOf("empty-rows.qrv");
    WriteBytes(path, file);

    const long before = PeakKilobytes();
    const int doc = NewDocument();
    ASSERT_EQ(load(doc, path.c_str()), 1);
    int count = 0, width = 0, height = 0, gray = 0, alpha = 0;
    ASSERT_EQ(getCount(doc, &count), 1);
    EXPECT_EQ(count, static_cast<int>(kCount));
    EXPECT_EQ(info(doc, static_cast<int>(kCount) - 1, &width, &height, &gray, &alpha), 0)
        << "no pixels to hand over";
    destroy(doc);
    // QorvStudio's road reads the same images, and finds none to show.
    EXPECT_THROW(Document::Load(plugin, path), DocumentFailure);
    EXPECT_LT(PeakKilobytes() - before, kMostGrowthKilobytes);
}

// What the fields of a file cannot hold is refused when it is given, with a
// message, and takes no memory; what is taken, saves.
TEST_F(QrvFileTest, WhatAFileCannotHoldIsRefusedWhenGiven) {
    constexpr long kMostGrowthKilobytes = 64 * 1024;
    struct Case {
        const char* what;
        int type, width, height;
        const char* words;
    };
    const Case refused[] = {
        {"RGB with alpha of 2^32 bytes", 3, 16384, 16384, "4294967295"},
        {"a width past 65535", 0, 65536, 1, "65535"},
        {"a height past 65535", 2, 1, 65536, "65535"},
        {"a negative width", 0, -1, 1, "65535"},
    };
    const long before = PeakKilobytes();
    const int doc = NewDocument();
    ASSERT_EQ(setCount(doc, 2), 1);
    const TestImage kept = MakeImage(1, 3, 2, 7);
    ASSERT_EQ(Put(doc, 1, kept), 1);
    Plane one(PlaneKind::Colour, 1, 1), mono(PlaneKind::Mono, 1, 1);
    for (const Case& testCase : refused) {
        EXPECT_EQ(put(doc, 1, testCase.width, testCase.height, testCase.type < 2 ? 1 : 0, testCase.type % 2,
                      mono.handle(), one.handle(), mono.handle()),
                  0)
            << testCase.what;
        EXPECT_NE(plugin.LastMessage().find(testCase.words), std::string::npos)
            << testCase.what << ": " << plugin.LastMessage();
    }
    EXPECT_LT(PeakKilobytes() - before, kMostGrowthKilobytes);
    EXPECT_EQ(setCount(doc, 65536), 0);
    EXPECT_NE(plugin.LastMessage().find("65535 images"), std::string::npos) << plugin.LastMessage();
    EXPECT_EQ(setCount(doc, -1), 0);
    EXPECT_NE(plugin.LastMessage().find("65535 images"), std::string::npos) << plugin.LastMessage();
    TestImage widest = MakeImage(0, 65535, 1, 8);
    ASSERT_EQ(Put(doc, 0, widest), 1) << "65535 fits";
    ASSERT_EQ(save(doc, PathOf("taken.qrv").c_str()), 1) << "what was refused changed nothing";
    destroy(doc);
    EXPECT_EQ(LoadImages(PathOf("taken.qrv")), (std::vector<TestImage>{widest, kept}));

    const int many = NewDocument();
    ASSERT_EQ(setCount(many, 65535), 1);
    EXPECT_EQ(save(many, PathOf("many.qrv").c_str()), 1);
    destroy(many);
}

// On QorvStudio's road the refusal reaches the user: a bitmap of 65536
// pixels a row loads, and its save as QRV fails with the plug-in's words.
TEST_F(QrvFileTest, QorvStudioSaysWhyAnImageDoesNotFit) {
    PluginLibrary& bmp = host.Load(QORV_PLUGIN_DIR "/Qorv_BMP.so");
    constexpr std::uint32_t kWidth = 65536;
    Bytes file = {'B', 'M'};
    auto little = [&](std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            file.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    little(54 + 3 * kWidth, 4);
    little(0, 4);
    little(54, 4);
    for (std::uint32_t field : {40u, kWidth, 1u})
        little(field, 4);
    little(1, 2);
    little(24, 2);
    for (int i = 0; i < 6; ++i)
        little(0, 4);
    file.resize(file.size() + 3 * kWidth, 0x40);
    WriteBytes(PathOf("wide.bmp"), file);
    const auto document = Document::Load(bmp, PathOf("wide.bmp"));
    ASSERT_NE(document, nullptr);
    try {
        document->Save(plugin, PathOf("wide.qrv"), nullptr);
        ADD_FAILURE() << "the save succeeded";
    } catch (const DocumentFailure& failure) {
        EXPECT_NE(failure.pluginMessage().find("65535"), std::string::npos) << failure.what();
    }
    EXPECT_FALSE(std::filesystem::exists(PathOf("wide.qrv")));
}

TEST_F(QrvFileTest, EveryTruncationGivesFailureOrASoundImage) {
    const std::string path = PathOf("whole.qrv");
    ASSERT_EQ(SaveImages(path, {MakeImage(1, 3, 2, 5), MakeImage(3, 2, 2, 6)}), 1);
    const Bytes whole = ReadBytes(path);
    for (std::size_t length = 0; length < whole.size(); ++length) {
        WriteBytes(PathOf("cut.qrv"), Bytes(whole.begin(), whole.begin() + static_cast<long>(length)));
        int result = 0;
        const std::vector<TestImage> images = LoadImages(PathOf("cut.qrv"), &result);
        EXPECT_EQ(result, -1) << "cut at " << length;
    }
}

TEST_F(QrvFileTest, AFailedOrCancelledSaveLeavesTheOldFile) {
    const std::string path = PathOf("kept.qrv");
    ASSERT_EQ(SaveImages(path, {MakeImage(2, 2, 2, 1)}), 1);
    const Bytes before = ReadBytes(path);

    struct Refusal {
        const char* what;
        std::function<int(int)> fill;  // fills the document, returns the expected result
    };
    const Refusal refusals[] = {
        {"a relaxed image",
         [&](int doc) {
             setCount(doc, 1);
             Put(doc, 0, MakeImage(2, 3, 3, 2));
             relax(doc, 0);
             return -1;
         }},
        {"a cancelled progress",
         [&](int doc) {
             setCount(doc, 2);
             Put(doc, 0, MakeImage(2, 2, 1, 4));
             Put(doc, 1, MakeImage(2, 2, 1, 5));
             host.faults().CancelNthStep(2);
             return 0;
         }},
    };
    for (const Refusal& refusal : refusals) {
        const int doc = NewDocument();
        const int expected = refusal.fill(doc);
        EXPECT_EQ(save(doc, path.c_str()), expected) << refusal.what;
        destroy(doc);
        host.faults().Clear();
        EXPECT_EQ(ReadBytes(path), before) << refusal.what;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "no file left behind";
    }
}

// Records the progress that the plug-in reports.
class RecordingUi : public HostUi {
  public:
    std::ostringstream log;
    bool Progress(PluginLibrary&, int mode, int count, const char* caption, const char* text) override {
        log << mode << ' ' << count << ' ' << (caption != nullptr ? caption : "-") << ' '
            << (text != nullptr ? text : "-") << '\n';
        return true;
    }
};

TEST_F(QrvFileTest, ReportsProgressOncePerImage) {
    RecordingUi ui;
    host.SetUi(&ui);
    const std::string path = PathOf("progress.qrv");
    ASSERT_EQ(SaveImages(path, {MakeImage(0, 1, 1, 1), MakeImage(0, 1, 1, 2)}), 1);
    LoadImages(path);
    host.SetUi(nullptr);
    EXPECT_EQ(ui.log.str(), "0 2 Saving Saving QRV file: " + path + "\n1 1 - -\n1 1 - -\n2 0 - -\n" +
                                "0 2 Loading Loading QRV file: " + path + "\n1 1 - -\n1 1 - -\n2 0 - -\n");
}

TEST_F(QrvFileTest, ARowThatCannotBeLockedFailsPutAndGet) {
    const int doc = NewDocument();
    ASSERT_EQ(setCount(doc, 1), 1);
    host.faults().FailNthCallOf(kHostLockColorRow, 2);
    EXPECT_EQ(Put(doc, 0, MakeImage(3, 2, 3, 1)), 0);
    host.faults().Clear();
    EXPECT_EQ(save(doc, PathOf("never.qrv").c_str()), -1) << "nothing that was not read is written";
    EXPECT_FALSE(std::filesystem::exists(PathOf("never.qrv")));

    ASSERT_EQ(Put(doc, 0, MakeImage(1, 2, 3, 1)), 1);
    Plane gray(PlaneKind::Mono, 2, 3), colour(PlaneKind::Colour, 2, 3), alpha(PlaneKind::Mono, 2, 3);
    host.faults().FailNthCallOf(kHostLockMonoRow, 5);
    EXPECT_EQ(getData(doc, 0, gray.handle(), colour.handle(), alpha.handle()), 0);
    host.faults().Clear();
    EXPECT_EQ(getData(doc, 0, gray.handle(), colour.handle(), alpha.handle()), 1);
    EXPECT_EQ(gray.LockedRows() + alpha.LockedRows(), 0);
}

}  // namespace
}  // namespace qorv::host
