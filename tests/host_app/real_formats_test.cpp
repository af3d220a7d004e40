// The host document with the project's own format plug-ins: what the host
// hands over comes back, what a format cannot hold is left out as the host
// said, and a file saved again through the document that loaded it keeps
// what only the format knows.
#include "host/core/document.h"
#include "qt_support.h"
#include "test_files.h"
#include "tests/platform/qt_app.h"

#include <qorv/sample.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

namespace qorv::host {
namespace {

using namespace host::testing;

std::vector<Sample> Samples(const Plane& plane) {
    std::vector<Sample> samples(plane.RowBytes() * static_cast<std::size_t>(plane.Height()) / sizeof(Sample));
    std::memcpy(samples.data(), plane.Data(), samples.size() * sizeof(Sample));
    return samples;
}

std::string Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class RealFormatsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::EnsureApplication(); }

    void SetUp() override {
        // The palette formats need a quantizer.
        for (const char* name : {"Qorv_MedianCut", "Qorv_QRV", "Qorv_BMP", "Qorv_GIF"})
            plugins[name] = LoadRealPlugin(host, name);
    }

    // The plug-in, or null when it has not been built (the test is skipped).
    PluginLibrary* Plugin(const std::string& name) { return plugins.at(name); }

    // Two images: grey with alpha, then colour, through a test format.
    std::unique_ptr<Document> RichDocument() {
        const auto path = folder / "source.tsr";
        WriteTestFile(
            path, {kRichMagic, "", {PatternImage(5, 3, true, true, 1), PatternImage(4, 2, false, false, 2)}});
        return Document::Load(formats.rich, path.string());
    }

    Host host;
    TestFormats formats{host};
    TemporaryFolder folder;
    std::map<std::string, PluginLibrary*> plugins;
};

TEST_F(RealFormatsTest, QrvHoldsEverySampleOfGreyAlphaAndSeveralImages) {
    const auto document = RichDocument();
    if (Plugin("Qorv_QRV") == nullptr) GTEST_SKIP() << "Qorv_QRV is not built";
    PluginLibrary& qrv = *Plugin("Qorv_QRV");
    EXPECT_FALSE(document->LossesSavingAs(qrv).any());
    const auto path = folder / "both.qrv";
    studio::testing::DialogAccepter user;
    ASSERT_EQ(document->Save(qrv, path.string(), nullptr), Outcome::Done);
    ASSERT_EQ(IdentifyFormat(host, path.string()), &qrv);
    const auto loaded = Document::Load(qrv, path.string());
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->imageCount(), 2);
    for (int index = 0; index < 2; ++index) {
        const DocumentImage& expected = document->image(index);
        const DocumentImage& actual = loaded->image(index);
        EXPECT_EQ(actual.grey(), expected.grey()) << index;
        ASSERT_EQ(actual.alpha != nullptr, expected.alpha != nullptr) << index;
        EXPECT_EQ(Samples(*actual.picture), Samples(*expected.picture)) << index;
        if (expected.alpha != nullptr) {
            EXPECT_EQ(Samples(*actual.alpha), Samples(*expected.alpha));
        }
    }
}

TEST_F(RealFormatsTest, BmpTakesTheFirstImageAsColourWithoutAlpha) {
    const auto document = RichDocument();
    if (Plugin("Qorv_BMP") == nullptr) GTEST_SKIP() << "Qorv_BMP is not built";
    PluginLibrary& bmp = *Plugin("Qorv_BMP");
    const SaveLosses losses = document->LossesSavingAs(bmp);
    EXPECT_TRUE(losses.alpha);
    EXPECT_EQ(losses.images, 1);
    const auto path = folder / "first.bmp";
    studio::testing::DialogAccepter user;
    ASSERT_EQ(document->Save(bmp, path.string(), nullptr), Outcome::Done);
    EXPECT_EQ(user.titles().size(), 1u) << "the save options were asked";
    const auto loaded = Document::Load(*IdentifyFormat(host, path.string()), path.string());
    ASSERT_EQ(loaded->imageCount(), 1);
    const DocumentImage& image = loaded->image(0);
    EXPECT_FALSE(image.grey());
    EXPECT_EQ(image.alpha, nullptr);
    const std::vector<Sample> grey = Samples(*document->image(0).picture);
    const std::vector<Sample> colour = Samples(*image.picture);
    ASSERT_EQ(colour.size(), 3 * grey.size());
    for (std::size_t pixel = 0; pixel < grey.size(); ++pixel)
        for (std::size_t channel = 0; channel < 3; ++channel)
            ASSERT_EQ(colour[3 * pixel + channel], ByteToSample(SampleToByte(grey[pixel]))) << pixel;
}

// A GIF89a of two 1 x 1 frames, shown for 10 and 20 hundredths, looping 3
// times.
std::string TwoFrameAnimation() {
    using namespace std::string_literals;
    const std::string frame = "\x2c\0\0\0\0\1\0\1\0\0\x02\x02\x44\x01\0"s;
    return "GIF89a\1\0\1\0\x80\0\0"s + "\0\0\0\xff\xff\xff"s + "\x21\xff\x0bNETSCAPE2.0\x03\x01\x03\0\0"s +
           "\x21\xf9\x04\x04\x0a\0\0\0"s + frame + "\x21\xf9\x04\x04\x14\0\0\0"s + frame + "\x3b"s;
}

// What is no regular file is refused by every format at once, and the window
// can say why: the first format's words come back from the identification.
TEST(RealFormatsIdentifyTest, NoRegularFileIsRecognisedAndTheFormatsSayWhy) {
    test::EnsureApplication();
    Host host;  // the real formats alone: the test formats open what they are given
    for (const char* name : {"Qorv_QRV", "Qorv_BMP", "Qorv_GIF"})
        if (LoadRealPlugin(host, name) == nullptr) GTEST_SKIP() << name << " is not built";
    TemporaryFolder folder;
    const auto pipe = folder / "pipe.bmp";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        std::filesystem::path path;
        const char* words;
    } cases[] = {{pipe, "pipe.bmp is a named pipe"}, {folder.path(), "is a folder"}};
    for (const auto& c : cases) {
        std::string refusal = "stale";
        EXPECT_EQ(IdentifyFormat(host, c.path.string(), &refusal), nullptr) << c.path;
        EXPECT_NE(refusal.find(c.words), std::string::npos) << refusal;
    }
    std::string refusal = "stale";
    EXPECT_EQ(IdentifyFormat(host, (folder / "absent.bmp").string(), &refusal), nullptr);
    EXPECT_EQ(refusal, "") << "a missing file is only missing";
}

TEST_F(RealFormatsTest, AnAnimationSavedAgainKeepsItsDelaysAndLoopCount) {
    const auto source = folder / "anim.gif";
    std::ofstream(source, std::ios::binary) << TwoFrameAnimation();
    if (Plugin("Qorv_GIF") == nullptr) GTEST_SKIP() << "Qorv_GIF is not built";
    PluginLibrary& gif = *Plugin("Qorv_GIF");
    ASSERT_EQ(IdentifyFormat(host, source.string()), &gif);
    const auto document = Document::Load(gif, source.string());
    ASSERT_EQ(document->imageCount(), 2);
    const auto again = folder / "again.gif";
    studio::testing::DialogAccepter user;
    ASSERT_EQ(document->Save(gif, again.string(), nullptr), Outcome::Done);
    const std::string written = Bytes(again);
    using namespace std::string_literals;
    EXPECT_NE(written.find("NETSCAPE2.0\x03\x01\x03\0"s), std::string::npos) << "loop count 3";
    const std::size_t first = written.find("\x21\xf9\x04"s);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(written.substr(first + 4, 2), "\x0a\0"s) << "first delay";
    const std::size_t second = written.find("\x21\xf9\x04"s, first + 1);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(written.substr(second + 4, 2), "\x14\0"s) << "second delay";
}

}  // namespace
}  // namespace qorv::host
