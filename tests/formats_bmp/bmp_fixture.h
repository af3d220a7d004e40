// The Qorv_BMP plug-in as the host loads it, beside two test quantizers, with
// helpers that save and load images through the exports.
#pragma once

#include "host/core/host.h"
#include "tests/formats_qrv/format_exports.h"

#include <qorv/sample.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace qorv::host {

using Bytes = std::vector<std::uint8_t>;

// An image of 8-bit colours, red, green, blue per pixel, top row first.
struct RgbImage {
    int width = 0;
    int height = 0;
    Bytes pixels;
    bool operator==(const RgbImage&) const = default;
};

// A picture of few colours, so that palettes hold it without loss.
inline RgbImage Pattern(int width, int height, int colours) {
    static const std::uint8_t kColours[16][3] = {{0, 0, 0},     {255, 255, 255}, {255, 0, 0},   {0, 255, 0},
                                                 {0, 0, 255},   {255, 255, 0},   {0, 255, 255}, {255, 0, 255},
                                                 {128, 64, 32}, {32, 64, 128},   {200, 100, 0}, {0, 100, 200},
                                                 {16, 16, 16},  {240, 240, 240}, {99, 199, 9},  {77, 7, 177}};
    RgbImage image{width, height, Bytes(static_cast<std::size_t>(width) * height * 3)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int colour = (x / 2 + y * 3 + (x * y) % 5) % colours;
            std::copy_n(kColours[colour], 3,
                        image.pixels.begin() + 3 * (static_cast<std::size_t>(y) * width + x));
        }
    return image;
}

inline Bytes ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// What a new document takes from the settings.
struct BmpSettings {
    int type = 1;
    int depth = 24;
    bool compressed = false;
    bool bottomUp = true;
    std::string quantizer = "Exact Colours";
};

class BmpFixture : public FormatTest {
  protected:
    BmpFixture() : FormatTest(QORV_PLUGIN_DIR "/Qorv_BMP.so", "qorv-bmp-") {}

    PluginLibrary& exact = host.Load(TEST_QUANTIZER_DIR "/Qorv_ExactColoursTest.so");
    PluginLibrary& reversed = host.Load(TEST_QUANTIZER_DIR "/Qorv_ReversedColoursTest.so");

    void Store(const BmpSettings& settings) {
        const std::map<std::string, std::string> values = {{"DefType", std::to_string(settings.type)},
                                                           {"DefBPP", std::to_string(settings.depth)},
                                                           {"DefCompress", settings.compressed ? "1" : "0"},
                                                           {"DefBottomUp", settings.bottomUp ? "1" : "0"},
                                                           {"DefQuant", settings.quantizer}};
        for (const auto& [key, value] : values)
            host.settings().Write(plugin.fileName(), key, value);
    }

    int NewDocument() {
        int doc = 0;
        EXPECT_EQ(create(nullptr, 1, &doc), 1);
        return doc;
    }

    static void FillPlane(Plane& plane, const RgbImage& image) {
        plane.Resize(image.width, image.height);
        auto* samples = reinterpret_cast<Sample*>(plane.Data());
        for (std::size_t i = 0; i < image.pixels.size(); ++i)
            samples[i] = ByteToSample(image.pixels[i]);
    }

    int Put(int doc, const RgbImage& image) {
        Plane colour(PlaneKind::Colour);
        FillPlane(colour, image);
        Plane mono(PlaneKind::Mono, image.width, image.height);
        return put(doc, 0, image.width, image.height, 0, 0, mono.handle(), colour.handle(), mono.handle());
    }

    // The host's save sequence with the settings as the save options: the
    // new document takes them, and no dialog is asked.
    int Save(const std::string& path, const RgbImage& image, const BmpSettings& settings) {
        Store(settings);
        const int doc = NewDocument();
        EXPECT_EQ(setCount(doc, 1), 1);
        EXPECT_EQ(Put(doc, image), 1);
        const int result = save(doc, path.c_str());
        destroy(doc);
        return result;
    }

    bool Fetch(int doc, RgbImage& image) {
        int gray = 0, alpha = 0;
        if (info(doc, 0, &image.width, &image.height, &gray, &alpha) != 1) return false;
        Plane colour(PlaneKind::Colour, image.width, image.height);
        Plane mono(PlaneKind::Mono, image.width, image.height);
        if (getData(doc, 0, mono.handle(), colour.handle(), mono.handle()) != 1) return false;
        image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 3);
        const auto* samples = reinterpret_cast<const Sample*>(colour.Data());
        for (std::size_t i = 0; i < image.pixels.size(); ++i) {
            image.pixels[i] = SampleToByte(samples[i]);
            if (ByteToSample(image.pixels[i]) != samples[i])
                ADD_FAILURE() << "a sample that is no widened byte";
        }
        return true;
    }

    // Loads a file: 1 with the image, or the failure result.
    int Load(const std::string& path, RgbImage& image) {
        const int doc = NewDocument();
        int result = load(doc, path.c_str());
        if (result == 1 && !Fetch(doc, image)) result = 0;
        destroy(doc);
        return result;
    }
};

}  // namespace qorv::host
