// GIF files exchanged with tools written elsewhere: ImageMagick, Pillow and
// gifsicle read what the plug-in writes with the right pixels, and the
// plug-in reads what they write.
#include "gif_test_support.h"
#include "host/core/document.h"
#include "tests/host_app/qt_support.h"
#include "tests/platform/qt_app.h"

#include <fstream>
#include <sstream>

// GCC 12 warns falsely about adding a literal to a string (its bug 105651).
#pragma GCC diagnostic ignored "-Wrestrict"

namespace qorv::gif_test {
namespace {

// The roads by which a file is saved again: the plug-in's own (one document
// loaded and saved); a host's that reads every image and hands it back as
// it is, leaving the plug-in its pixels; and QorvStudio's, which reads every
// image and lets the plug-in release it, then hands the images back, asks
// the save options and saves.
enum class Road { Direct, HandedBack, Studio };

class GifInteropTest : public GifPluginTest {
  protected:
    // The save dialog of QorvStudio's road needs an application.
    static void SetUpTestSuite() { test::EnsureApplication(); }

    void SaveAgain(Road road, const std::filesystem::path& from, const std::filesystem::path& to) {
        if (road != Road::Studio) {
            const int doc = Load(from);
            ASSERT_GT(doc, 0) << Message();
            for (int index = 0; road == Road::HandedBack && index < ImageCount(doc); ++index)
                ASSERT_EQ(Put(doc, index, Pixels(doc, index)), 1) << Message();
            ASSERT_EQ(Save(doc, to), 1) << Message();
            return;
        }
        const std::unique_ptr<host::Document> document = host::Document::Load(plugin, from.string());
        ASSERT_NE(document, nullptr);
        studio::testing::DialogAccepter user;
        const host::Outcome outcome = document->Save(plugin, to.string(), nullptr);
        EXPECT_EQ(user.refusals(), std::vector<std::string>{}) << "the save dialog took its own answers";
        ASSERT_EQ(outcome, host::Outcome::Done) << Message();
        EXPECT_EQ(user.titles().front(), "Save GIF File");
        // A plain Save afterwards hands the images over again and takes the
        // remembered answers: the same file.
        const std::vector<std::uint8_t> first = ReadBytes(to);
        ASSERT_EQ(document->Save(plugin, to.string(), nullptr, host::SaveOptions::Remembered),
                  host::Outcome::Done)
            << Message();
        EXPECT_EQ(ReadBytes(to), first) << "saved again";
    }
    // The raw RGB bytes ImageMagick decodes from frame index of a file: the
    // frame's own pixels, not composited.
    std::vector<std::uint8_t> MagickFrame(const std::filesystem::path& gif, int index,
                                          const char* format = "rgb") {
        const std::filesystem::path raw = File("magick.raw");
        std::filesystem::remove(raw);
        EXPECT_EQ(RunCommand("convert " + Quote(gif.string() + "[" + std::to_string(index) + "]") +
                             " -depth 8 " + format + ":" + Quote(raw)),
                  0);
        return ReadBytes(raw);
    }
    // Pillow's RGBA canvas of frame index, and its info lines.
    std::vector<std::uint8_t> PillowFrame(const std::filesystem::path& gif, int index) {
        EXPECT_EQ(RunCommand(std::string(GIF_TEST_PYTHON) + " " + Quote(kPillowScript) + " read " +
                             Quote(gif) + " " + Quote(folder)),
                  0);
        return ReadBytes(File("frame" + std::to_string(index) + ".rgba"));
    }
    std::vector<std::string> PillowInfo() {
        std::ifstream in(File("info.txt"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    std::string GifsicleInfo(const std::filesystem::path& gif) {
        const std::filesystem::path info = File("gifsicle.txt");
        EXPECT_EQ(RunCommand("gifsicle --info " + Quote(gif) + " > " + Quote(info)), 0);
        std::ostringstream text;
        text << std::ifstream(info).rdbuf();
        return text.str();
    }
    // A document of the pictures, saved after the answers stored as defaults.
    void SavePictures(const std::vector<Picture>& pictures, const std::filesystem::path& path) {
        const int doc = NewDocument();
        ASSERT_EQ(Export<DllSetNumImagesFn>("dllSetNumImages")(doc, static_cast<int>(pictures.size())), 1);
        for (std::size_t i = 0; i < pictures.size(); ++i)
            ASSERT_EQ(Put(doc, static_cast<int>(i), pictures[i]), 1) << Message();
        ASSERT_EQ(Save(doc, path), 1) << Message();
    }

    static constexpr const char* kPillowScript = QORV_SOURCE_DIR "/tests/formats_gif/pil_gif.py";
};

std::vector<std::uint8_t> RgbBytes(const Picture& picture) {
    std::vector<std::uint8_t> bytes;
    for (const Rgb& pixel : picture.pixels)
        bytes.insert(bytes.end(), pixel.begin(), pixel.end());
    return bytes;
}

// The RGB of the region of a canvas-sized RGBA image.
std::vector<std::uint8_t> Region(const std::vector<std::uint8_t>& rgba, int canvasWidth, int left, int top,
                                 int width, int height) {
    std::vector<std::uint8_t> bytes;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            for (int c = 0; c < 3; ++c)
                bytes.push_back(rgba[(static_cast<std::size_t>(y) * canvasWidth + x) * 4 + c]);
    return bytes;
}

TEST_F(GifInteropTest, ToolsReadInterlacedAndGlobalPaletteImages) {
    for (const char* layout : {"interlaced", "global"}) {
        SCOPED_TRACE(layout);
        if (std::string(layout) == "interlaced") SetDefault("DefInterlaced-Image-1", "1");
        if (std::string(layout) == "global") {
            SetDefault("DefInterlaced-Image-1", "0");
            SetDefault("DefLocalPal-Image-1", "0");
            SetDefault("DefGlobalPal", "1");
        }
        const Picture picture = Pattern(37, 23, 150, 1);
        const auto path = File(std::string(layout) + ".gif");
        SavePictures({picture}, path);
        EXPECT_EQ(MagickFrame(path, 0), RgbBytes(picture));
        EXPECT_EQ(Region(PillowFrame(path, 0), 37, 0, 0, 37, 23), RgbBytes(picture));
        const std::string info = GifsicleInfo(path);
        EXPECT_NE(info.find(std::string(layout) == "interlaced" ? "interlaced" : "global color table [256]"),
                  std::string::npos)
            << info;
    }
}

TEST_F(GifInteropTest, ToolsReadAnimationsAndTransparency) {
    SetDefault("DefCycles", "5");
    SetDefault("DefXOffs-Image-2", "6");
    SetDefault("DefYOffs-Image-2", "4");
    SetDefault("DefDelay-Image-3", "25");
    SetDefault("DefDispMeth-Image-2", "2");
    SetDefault("DefTransp-Image-1", "1");
    const std::vector<Picture> pictures = {Pattern(20, 12, 40, 1), Pattern(9, 7, 30, 2),
                                           Pattern(20, 12, 60, 3)};
    // Image 1 is transparent where it shows its first pattern colour.
    const Rgb clear = PatternPalette(40, 1)[0];
    for (int c = 0; c < 3; ++c)
        SetDefault(std::string("DefTranspClr") + "RGB"[c] + "-Image-1",
                   std::to_string(clear[c] * 0x01010101u));
    const auto path = File("anim.gif");
    SavePictures(pictures, path);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(MagickFrame(path, i), RgbBytes(pictures[i])) << "frame " << i;
    const std::vector<std::uint8_t> magickAlpha = MagickFrame(path, 0, "rgba");
    const std::vector<std::uint8_t> pillow = PillowFrame(path, 0);
    ASSERT_EQ(pillow.size(), 20u * 12 * 4);
    for (std::size_t pixel = 0; pixel < pictures[0].pixels.size(); ++pixel) {
        const std::uint8_t alpha = pictures[0].pixels[pixel] == clear ? 0 : 255;
        ASSERT_EQ(magickAlpha[pixel * 4 + 3], alpha) << pixel;
        ASSERT_EQ(pillow[pixel * 4 + 3], alpha) << pixel;
    }
    // Pillow composites: the second frame's region shows its own pixels.
    EXPECT_EQ(Region(PillowFrame(path, 1), 20, 6, 4, 9, 7), RgbBytes(pictures[1]));
    const std::vector<std::string> info = PillowInfo();
    ASSERT_EQ(info.size(), 3u);
    EXPECT_EQ(info[2].substr(0, 6), "250 5 ") << "a quarter second, five loops";

    const std::string gifsicle = GifsicleInfo(path);
    for (const char* fact : {"3 images", "loop count 5", "+ image #1 9x7 at 6,4", "disposal background",
                             "delay 0.25s", "transparent"})
        EXPECT_NE(gifsicle.find(fact), std::string::npos) << fact << "\n" << gifsicle;
}

// Pillow pads its palette with black, so its transparent entry has the
// colour of an opaque one: after a load and a save the tools see the same
// pixels transparent as before.
TEST_F(GifInteropTest, ALoadAndASaveKeepTheTransparentPixelsOfAPaddedPalette) {
    const auto path = File("padded.gif");
    ASSERT_EQ(RunCommand(std::string(GIF_TEST_PYTHON) + " " + Quote(kPillowScript) + " padded " +
                         Quote(path) + " 6 5"),
              0);
    const int doc = Load(path);
    ASSERT_GT(doc, 0) << Message();
    const auto saved = File("saved.gif");
    ASSERT_EQ(Save(doc, saved), 1) << Message();
    const std::vector<std::uint8_t> magick = MagickFrame(saved, 0, "rgba");
    const std::vector<std::uint8_t> pillow = PillowFrame(saved, 0);
    ASSERT_EQ(magick.size(), 6u * 5 * 4);
    ASSERT_EQ(pillow.size(), 6u * 5 * 4);
    for (std::size_t pixel = 0; pixel < 30; ++pixel) {
        const std::uint8_t alpha = pixel < 2 ? 255 : 0;
        EXPECT_EQ(magick[pixel * 4 + 3], alpha) << pixel;
        EXPECT_EQ(pillow[pixel * 4 + 3], alpha) << pixel;
    }
    EXPECT_NE(GifsicleInfo(saved).find("transparent 2"), std::string::npos) << GifsicleInfo(saved);
}

// The frames that the tools write for the transparency tests: in frame f,
// pixel i is transparent where (i + f) % 4 is 0, red where it is 1, and
// opaque black elsewhere, which the transparent entry's colour shares.
constexpr int kClearSide = 8;
std::vector<std::uint8_t> ClearFrameRgba(int frame) {
    std::vector<std::uint8_t> rgba;
    for (int pixel = 0; pixel < kClearSide * kClearSide; ++pixel) {
        const int kind = (pixel + frame) % 4;
        const std::uint8_t red = kind == 1 ? 200 : 0;
        rgba.insert(rgba.end(), {red, 0, 0, static_cast<std::uint8_t>(kind == 0 ? 0 : 255)});
    }
    return rgba;
}

// How many pixels differ in what they show: their alpha, or for opaque
// pixels their colour.
int ShownDifferences(const std::vector<std::uint8_t>& expected, const std::vector<std::uint8_t>& actual) {
    if (expected.size() != actual.size()) return -1;
    int differences = 0;
    for (std::size_t pixel = 0; pixel + 3 < expected.size(); pixel += 4) {
        const bool alpha = expected[pixel + 3] != actual[pixel + 3];
        const bool colour =
            expected[pixel + 3] != 0 && !std::equal(&expected[pixel], &expected[pixel + 3], &actual[pixel]);
        differences += alpha || colour ? 1 : 0;
    }
    return differences;
}

int Transparent(const std::vector<std::uint8_t>& rgba) {
    int count = 0;
    for (std::size_t pixel = 3; pixel < rgba.size(); pixel += 4)
        count += rgba[pixel] == 0 ? 1 : 0;
    return count;
}

// Files of Pillow, ImageMagick and gifsicle, the first frame and the
// second of an animation, and gifsicle's transparent index past a table of
// two entries: saved again on every road, the tools see the same pixels
// transparent, and the same colours, as in the file they wrote.
TEST_F(GifInteropTest, EveryRoadKeepsWhatTheToolsShowTransparent) {
    for (int frame = 0; frame < 2; ++frame)
        WriteBytes(File("frame" + std::to_string(frame) + ".rgba"), ClearFrameRgba(frame));
    const std::string raw = "convert -size 8x8 -depth 8 rgba:" + Quote(File("frame0.rgba"));
    const std::string rawSecond = " rgba:" + Quote(File("frame1.rgba"));
    struct Source {
        const char* name;
        std::string command;  // writes the file named last
    };
    const std::string pillow = std::string(GIF_TEST_PYTHON) + " " + Quote(kPillowScript) + " clear ";
    const Source sources[] = {
        {"pillow.gif", pillow + Quote(File("pillow.gif")) + " 8 8 1"},
        {"pillow-anim.gif", pillow + Quote(File("pillow-anim.gif")) + " 8 8 2"},
        {"magick.gif", raw + " " + Quote(File("magick.gif"))},
        {"magick-anim.gif", raw + rawSecond + " " + Quote(File("magick-anim.gif"))},
        // A table of two entries with the transparent index 2.
        {"gifsicle.gif", "gifsicle -O2 " + Quote(File("magick.gif")) + " -o " + Quote(File("gifsicle.gif"))},
        {"gifsicle-anim.gif",
         "gifsicle -O2 " + Quote(File("magick-anim.gif")) + " -o " + Quote(File("gifsicle-anim.gif"))},
    };
    for (const Source& source : sources)
        ASSERT_EQ(RunCommand(source.command), 0) << source.name;
    ASSERT_NE(GifsicleInfo(File("gifsicle.gif")).find("global color table [2]"), std::string::npos);

    for (const Source& source : sources) {
        const std::filesystem::path from = File(source.name);
        const int frames = static_cast<int>(Slurp(from).images.size());
        std::vector<std::vector<std::uint8_t>> pillowBefore, magickBefore;
        for (int frame = 0; frame < frames; ++frame) {
            pillowBefore.push_back(PillowFrame(from, frame));
            magickBefore.push_back(MagickFrame(from, frame, "rgba"));
        }
        ASSERT_EQ(Transparent(pillowBefore[0]), 16) << source.name;
        for (const Road road : {Road::Direct, Road::HandedBack, Road::Studio}) {
            static constexpr const char* kRoadNames[] = {", direct", ", handed back", ", studio"};
            const std::string what = std::string(source.name) + kRoadNames[static_cast<int>(road)];
            SCOPED_TRACE(what);
            const std::filesystem::path to = File("again.gif");
            std::filesystem::remove(to);
            SaveAgain(road, from, to);
            EXPECT_EQ(RunCommand("gifdiff " + Quote(from) + " " + Quote(to)), 0)
                << "gifsicle sees a difference";
            for (int frame = 0; frame < frames; ++frame) {
                EXPECT_EQ(ShownDifferences(pillowBefore[frame], PillowFrame(to, frame)), 0)
                    << "Pillow, frame " << frame;
                EXPECT_EQ(ShownDifferences(magickBefore[frame], MagickFrame(to, frame, "rgba")), 0)
                    << "ImageMagick, frame " << frame;
            }
        }
    }
}

TEST_F(GifInteropTest, ReadsWhatImageMagickWrites) {
    for (const char* interlace : {"None", "GIF"}) {
        const Picture picture = Pattern(41, 19, 200, 5);
        const std::vector<std::uint8_t> raw = RgbBytes(picture);
        WriteBytes(File("in.rgb"), raw);
        const auto path = File(std::string("magick-") + interlace + ".gif");
        ASSERT_EQ(RunCommand("convert -size 41x19 -depth 8 rgb:" + Quote(File("in.rgb")) + " -interlace " +
                             interlace + " " + Quote(path)),
                  0);
        const int doc = Load(path);
        ASSERT_GT(doc, 0) << Message();
        EXPECT_EQ(Pixels(doc, 0), picture) << interlace;
    }
}

TEST_F(GifInteropTest, ReadsWhatPillowWrites) {
    const auto path = File("pillow.gif");
    ASSERT_EQ(RunCommand(std::string(GIF_TEST_PYTHON) + " " + Quote(kPillowScript) + " write " + Quote(path) +
                         " 23 11 3"),
              0);
    const int doc = Load(path);
    ASSERT_GT(doc, 0) << Message();
    ASSERT_EQ(ImageCount(doc), 3);
    for (int i = 0; i < 3; ++i) {
        const std::vector<Rgb> palette = PatternPalette(32, i);
        Picture expected{23, 11, {}};
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 23; ++x)
                expected.pixels.push_back(
                    palette[static_cast<std::size_t>((x * 7 + y * 3 + (x / 5) * (y / 3)) % 32)]);
        EXPECT_EQ(Pixels(doc, i), expected) << "frame " << i;
    }
    // Saved again, the delays, loops and transparency stay.
    ASSERT_EQ(Save(doc, File("again.gif")), 1) << Message();
    const SlurpedGif out = Slurp(File("again.gif"));
    EXPECT_EQ(out.loopCount, 4);
    ASSERT_EQ(out.images.size(), 3u);
    EXPECT_EQ(out.images[2].delay, 7);
    EXPECT_EQ(out.images[0].transparentIndex, 0);
}

TEST_F(GifInteropTest, ReadsWhatGifsicleWrites) {
    std::vector<Picture> pictures;
    std::string inputs;
    for (int i = 0; i < 2; ++i) {
        pictures.push_back(Pattern(16, 16, 64, i));
        WriteBytes(File("in.rgb"), RgbBytes(pictures.back()));
        const auto frame = File("frame" + std::to_string(i) + ".gif");
        ASSERT_EQ(
            RunCommand("convert -size 16x16 -depth 8 rgb:" + Quote(File("in.rgb")) + " " + Quote(frame)), 0);
        inputs += " " + Quote(frame);
    }
    const auto path = File("gifsicle.gif");
    ASSERT_EQ(RunCommand("gifsicle --interlace --loopcount=3 --delay=9" + inputs + " -o " + Quote(path)), 0);
    const int doc = Load(path);
    ASSERT_GT(doc, 0) << Message();
    ASSERT_EQ(ImageCount(doc), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Pixels(doc, i), pictures[i]) << "frame " << i;
    ASSERT_EQ(Save(doc, File("again.gif")), 1);
    const std::string info = GifsicleInfo(File("again.gif"));
    for (const char* fact : {"2 images", "loop count 3", "interlaced", "delay 0.09s"})
        EXPECT_NE(info.find(fact), std::string::npos) << fact << "\n" << info;
}

}  // namespace
}  // namespace qorv::gif_test
