// Bitmap files against tools written elsewhere: ImageMagick, Pillow and
// netpbm read what the plug-in writes with the right pixels, and the plug-in
// reads what they write.
#include "bmp_fixture.h"

#include <cstdio>
#include <sstream>

namespace qorv::host {
namespace {

const char* const kTools[] = {"magick", "pillow", "netpbm"};

// Runs a command; its output, or nothing when it failed.
bool RunCommand(const std::string& command, std::string& output) {
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    char buffer[4096];
    output.clear();
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        output.append(buffer, read);
    return ::pclose(pipe) == 0;
}

// Each tool's reading of each file, or nullopt where it failed.
std::vector<std::optional<RgbImage>> ToolReadings(const std::string& tool,
                                                  const std::vector<std::string>& files) {
    std::string command = std::string(BMP_TOOL_SCRIPT) + " decode " + tool;
    for (const std::string& file : files)
        command += " " + file;
    std::string output;
    EXPECT_TRUE(RunCommand(command, output)) << command;
    std::istringstream lines(output);
    std::vector<std::optional<RgbImage>> readings;
    for (const std::string& file : files) {
        std::string line;
        std::getline(lines, line);
        RgbImage image;
        if (line == "failed" || !(std::istringstream(line) >> image.width >> image.height)) {
            readings.emplace_back();
            continue;
        }
        image.pixels = ReadBytes(file + ".rgb");
        readings.emplace_back(image);
    }
    return readings;
}

// Equal pixels; at 16 bits each component within what 5 bits keep.
bool SamePicture(const RgbImage& ours, const RgbImage& theirs, int tolerance) {
    if (ours.width != theirs.width || ours.height != theirs.height ||
        ours.pixels.size() != theirs.pixels.size())
        return false;
    for (std::size_t i = 0; i < ours.pixels.size(); ++i)
        if (std::abs(ours.pixels[i] - theirs.pixels[i]) > tolerance) return false;
    return true;
}

struct Variant {
    BmpSettings settings;
    std::string name;
};

std::vector<Variant> EveryVariant() {
    std::vector<Variant> variants;
    const char* const headers[] = {"os2v1", "win31", "os2v2", "win95"};
    for (int type = 0; type < 4; ++type)
        for (int depth : {1, 4, 8, 16, 24, 32}) {
            if (type == 0 && (depth == 16 || depth == 32)) continue;
            for (int compressed = 0; compressed < 2; ++compressed)
                for (int bottomUp = 1; bottomUp >= 0; --bottomUp) {
                    const bool rle = compressed != 0;
                    if (rle && (type == 0 || (depth != 4 && depth != 8))) continue;
                    if (!bottomUp && (type == 0 || rle)) continue;
                    std::ostringstream name;
                    name << headers[type] << "-" << depth << (rle ? "-rle" : "")
                         << (bottomUp ? "" : "-topdown");
                    variants.push_back({{type, depth, rle, bottomUp != 0, "Exact Colours"}, name.str()});
                }
        }
    return variants;
}

// Where a tool misreads or refuses what we write, found by trying each:
// ImageMagick takes the palette of a 64-byte header for one of 3-byte
// entries, netpbm refuses every file of that header ("height is zero"), and
// Pillow reads one byte too few of a 4-bit absolute run of odd length.
bool ToolLimit(const std::string& tool, const Variant& variant) {
    const bool os2v2 = variant.settings.type == 2;
    if (tool == "magick") return os2v2 && variant.settings.depth <= 8;
    if (tool == "netpbm") return os2v2;
    return variant.settings.depth == 4 && variant.settings.compressed;
}

TEST_F(BmpFixture, OtherToolsReadWhatWeWrite) {
    const std::vector<Variant> variants = EveryVariant();
    std::vector<std::string> files;
    std::vector<RgbImage> pictures;
    for (const Variant& variant : variants) {
        const int colours = variant.settings.depth == 1 ? 2 : 16;
        pictures.push_back(Pattern(13, 7, colours));
        files.push_back(PathOf(variant.name + ".bmp"));
        ASSERT_EQ(Save(files.back(), pictures.back(), variant.settings), 1) << variant.name;
    }
    for (const char* tool : kTools) {
        const auto readings = ToolReadings(tool, files);
        for (std::size_t i = 0; i < variants.size(); ++i) {
            const std::string key = std::string(tool) + ":" + variants[i].name;
            const int tolerance = variants[i].settings.depth == 16 ? 8 : 0;
            const bool right = readings[i].has_value() && SamePicture(pictures[i], *readings[i], tolerance);
            if (ToolLimit(tool, variants[i]))
                EXPECT_FALSE(right) << key << " is read right now: take it off the list";
            else
                EXPECT_TRUE(right) << key;
        }
    }
}

struct Written {
    const char* tool;
    const char* variant;
    int colours;
    int width = 11;
    // ImageMagick's run-length rows run on through the row's padding, past
    // the right edge: a stream that places pixels outside the image is
    // refused.
    int result = 1;
};

TEST_F(BmpFixture, WeReadWhatOtherToolsWrite) {
    const Written written[] = {
        {"magick", "rgb", 16},         {"magick", "palette", 16},   {"magick", "rle", 16, 12},
        {"magick", "rle", 16, 11, -1}, {"magick", "mono", 2},       {"pillow", "rgb", 16},
        {"pillow", "palette", 16},     {"pillow", "grey", 16},      {"pillow", "mono", 2},
        {"netpbm", "windows-24", 16},  {"netpbm", "windows-8", 16}, {"netpbm", "windows-4", 16},
        {"netpbm", "windows-1", 2},    {"netpbm", "os2-24", 16},    {"netpbm", "os2-8", 16},
        {"netpbm", "os2-4", 16},       {"netpbm", "os2-1", 2},
    };
    for (const Written& file : written) {
        const RgbImage picture = Pattern(file.width, 6, file.colours);
        std::ostringstream ppm;
        ppm << "P6\n" << picture.width << " " << picture.height << "\n255\n";
        const std::string header = ppm.str();
        Bytes source(header.begin(), header.end());
        source.insert(source.end(), picture.pixels.begin(), picture.pixels.end());
        WriteBytes(PathOf("source.ppm"), source);
        const std::string path = PathOf(std::string(file.tool) + "-" + file.variant + ".bmp");
        std::string output;
        ASSERT_TRUE(RunCommand(std::string(BMP_TOOL_SCRIPT) + " encode " + file.tool + " " + file.variant +
                                   " " + PathOf("source.ppm") + " " + path,
                               output))
            << file.tool << " " << file.variant;
        const auto theirs = ToolReadings(file.tool, {path});
        ASSERT_TRUE(theirs[0].has_value()) << path;
        RgbImage ours;
        ASSERT_EQ(Load(path, ours), file.result) << path;
        if (file.result == 1) {
            EXPECT_TRUE(ours == *theirs[0]) << path;
        }
    }
}

}  // namespace
}  // namespace qorv::host
