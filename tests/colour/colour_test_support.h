// What the colour tests share: a host with the colour plug-ins loaded from
// the build, planes made from a pixel function, and a quantization run
// through the real dllColorQuantize export.
#pragma once

#include "host/core/host.h"

#include <qorv/sample.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace qorv::colour_test {

using host::Plane;
using host::PlaneKind;
using Rgb = std::array<Sample, 3>;
using Bytes = std::array<std::uint8_t, 3>;

inline std::string PluginPath(const std::string& name) {
    return std::string(QORV_PLUGIN_DIR) + "/" + name + ".so";
}

inline const std::vector<std::string>& QuantizerNames() {
    static const std::vector<std::string> names{"Qorv_MedianCut", "Qorv_Popularity", "Qorv_Variance",
                                                "Qorv_Octree"};
    return names;
}

// Planes stay where they are made: the host knows them by address.
using PlanePtr = std::unique_ptr<Plane>;

inline PlanePtr MakeColourPlane(int width, int height, const std::function<Rgb(int x, int y)>& pixel) {
    auto plane = std::make_unique<Plane>(PlaneKind::Colour, width, height);
    for (int y = 0; y < height; ++y) {
        Sample* row = plane->Row<Sample>(y);
        for (int x = 0; x < width; ++x) {
            const Rgb value = pixel(x, y);
            std::copy(value.begin(), value.end(), row + 3 * x);
        }
    }
    return plane;
}

// A pixel of 8-bit primaries widened to samples.
inline Rgb Widened(const Bytes& bytes) {
    return {ByteToSample(bytes[0]), ByteToSample(bytes[1]), ByteToSample(bytes[2])};
}

// Random 8-bit colours drawn from a few levels per primary, so that colours
// repeat: some often, some rarely.
inline PlanePtr RandomPlane(int width, int height, unsigned seed, int levels) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> level(0, levels - 1);
    const int step = 255 / (levels - 1);
    return MakeColourPlane(width, height, [&](int, int) {
        // Squaring the level skews the frequencies towards dark colours.
        const auto pick = [&] {
            return static_cast<std::uint8_t>(step * (level(random) * level(random) / (levels - 1)));
        };
        return Widened({pick(), pick(), pick()});
    });
}

// A smooth photograph-like image: gradients, a disc and some noise.
inline PlanePtr PhotoPlane(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 0.02);
    return MakeColourPlane(width, height, [&](int x, int y) {
        const double across = (x + 0.5) / width;
        const double down = (y + 0.5) / height;
        const bool disc = (across - 0.6) * (across - 0.6) + (down - 0.4) * (down - 0.4) < 0.04;
        const double red = disc ? 0.9 : 0.2 + 0.6 * across;
        const double green = disc ? 0.3 : 0.5 + 0.4 * down * (1 - across);
        const double blue = disc ? 0.2 : 0.7 - 0.5 * down;
        return Rgb{UnitToSample(red + noise(random)), UnitToSample(green + noise(random)),
                   UnitToSample(blue + noise(random))};
    });
}

struct Quantized {
    int result = 0;
    // Prefilled with kUntouched so that tests see which entries were written.
    std::vector<Bytes> palette;
    std::vector<std::uint8_t> indices;

    static constexpr std::uint8_t kUntouched = 0xA5;
    bool operator==(const Quantized&) const = default;
};

inline Quantized Quantize(const host::PluginLibrary& plugin, Plane& colour, unsigned colourCount) {
    auto quantize = plugin.Export<DllColorQuantizeFn>("dllColorQuantize");
    EXPECT_NE(quantize, nullptr);
    Quantized out;
    out.palette.assign(kMaxPaletteSize,
                       {Quantized::kUntouched, Quantized::kUntouched, Quantized::kUntouched});
    Plane index(PlaneKind::Index, colour.Width(), colour.Height());
    out.result = quantize(colour.handle(), colourCount, reinterpret_cast<PaletteEntry*>(out.palette.data()),
                          index.handle());
    EXPECT_EQ(colour.LockedRows(), 0);
    EXPECT_EQ(index.LockedRows(), 0);
    for (int y = 0; y < colour.Height(); ++y)
        out.indices.insert(out.indices.end(), index.Row<std::uint8_t>(y),
                           index.Row<std::uint8_t>(y) + colour.Width());
    return out;
}

// A colour image whose rows change under the quantizer: the rows of first
// until row 0 is asked for again (the next pass), then those of second.
class ChangingPlane final : public host::HostImage {
  public:
    ChangingPlane(Plane& first, Plane& second) : first_(first), second_(second) {}
    int Width() const override { return first_.Width(); }
    int Height() const override { return first_.Height(); }
    bool Holds(std::size_t pixelBytes) const override { return first_.Holds(pixelBytes); }
    void* AcquireRow(int row) override {
        if (row == 0) ++passes_;
        return (passes_ > 1 ? second_ : first_).AcquireRow(row);
    }
    void ReleaseRow(int) override {}
    bool Resize(int, int) override { return false; }

  private:
    Plane& first_;
    Plane& second_;
    int passes_ = 0;
};

// The 8-bit colour of a pixel by the narrowing rule.
inline Bytes Narrowed(const Plane& colour, int x, int y) {
    const Sample* pixel = colour.Row<Sample>(y) + 3 * x;
    return {SampleToByte(pixel[0]), SampleToByte(pixel[1]), SampleToByte(pixel[2])};
}

// A host with one plug-in loaded.
class PluginTest : public ::testing::Test {
  protected:
    host::PluginLibrary& Load(const std::string& name) { return host.Load(PluginPath(name)); }

    host::Host host;
};

}  // namespace qorv::colour_test
