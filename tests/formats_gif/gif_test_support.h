// What the GIF tests share: the plug-in loaded into a real host with a
// quantizer beside it, its exports, host planes made from byte colours, and
// GIF files written directly through giflib as fixtures.
#pragma once

#include "host/core/host.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qorv::gif_test {

using Rgb = std::array<std::uint8_t, 3>;

// A picture as the host holds it, in bytes.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // row by row

    Rgb& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const Rgb& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    bool operator==(const Picture&) const = default;
};

// A picture of at most colours distinct colours in a pattern that no row or
// column repeats simply.
Picture Pattern(int width, int height, int colours, int seed = 0);
std::vector<Rgb> PatternPalette(int colours, int seed = 0);

// A fixture image for WriteFixture: indices into its palette (or into the
// global one when the palette is empty).
struct FixtureImage {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlaced = false;
    std::vector<Rgb> palette;
    std::vector<std::uint8_t> indices;
    // Written before the image when set: {packed, delay low, delay high, index}.
    std::vector<std::uint8_t> control;
};
struct Fixture {
    bool gif89 = true;
    int width = 0, height = 0;
    std::vector<Rgb> globalPalette;
    int background = 0;
    int loopCount = -1;                 // none when negative
    std::vector<std::string> comments;  // one extension each
    std::vector<FixtureImage> images;
};
// Writes the fixture through giflib alone.
void WriteFixture(const std::filesystem::path& path, const Fixture& fixture);

// What giflib reads back from a file, whole.
struct SlurpedGif {
    bool ok = false;
    std::string version;
    int width = 0, height = 0, background = 0;
    int globalColours = 0;  // 0: no global table
    std::vector<Rgb> globalTable;
    struct Image {
        int left, top, width, height;
        bool interlaced;
        int localColours;  // 0: none
        std::vector<std::uint8_t> indices;
        std::vector<Rgb> colours;  // indices through the table the image uses
        bool hasControl = false;
        int disposal = 0, delay = 0, transparentIndex = -1;
    };
    std::vector<Image> images;
    std::vector<std::vector<std::string>> comments;  // blocks of each comment extension
    int loopCount = -1;
};
SlurpedGif Slurp(const std::filesystem::path& path);

class GifPluginTest : public ::testing::Test {
  protected:
    GifPluginTest();
    ~GifPluginTest() override;

    host::Host host;
    host::PluginLibrary& quantizer;
    host::PluginLibrary& plugin;
    std::filesystem::path folder;

    int NewDocument();
    // A document loaded from path; -1 when the load failed.
    int Load(const std::filesystem::path& path, int* result = nullptr);
    int ImageCount(int doc);
    // The pixels of image index as GetImageData expands them.
    Picture Pixels(int doc, int index, int* result = nullptr);
    // Puts picture as image index; the export's result.
    int Put(int doc, int index, const Picture& picture);
    int Save(int doc, const std::filesystem::path& path);
    // Sets the plug-in's stored default of key.
    void SetDefault(const std::string& key, const std::string& value);
    std::string Message() const { return plugin.LastMessage(); }
    std::filesystem::path File(const std::string& name) const { return folder / name; }

    template <class Fn>
    Fn Export(const char* name) const {
        return plugin.Export<Fn>(name);
    }
};

std::unique_ptr<host::Plane> PlaneOf(const Picture& picture);
Picture PictureOf(const host::Plane& plane);

// Runs a shell command; its exit status.
int RunCommand(const std::string& command);
std::string Quote(const std::filesystem::path& path);
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace qorv::gif_test
