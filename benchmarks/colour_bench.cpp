// The colour quantizers at work on a photograph-sized image (2048 x 2048, or
// the side that QORV_BENCH_SIDE names), through the host's quantize service
// as a palette format reaches them.  Each case also reports the memory that
// one quantization takes beside the planes.
//
// QORV_BENCH_PHOTO, when set, names a file to which the image is written as
// an 8-bit PPM, so that other programs can be timed on the same pixels.
#include "benchmarks/bench_support.h"
#include "host/core/host.h"

#include <qorv/sample.h>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace qorv {
namespace {

constexpr int kPaletteColours = 256;

// A small deterministic generator, so the image is the same on every machine.
class SplitMix {
  public:
    explicit SplitMix(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Roughly normal, mean 0 and deviation 1: a sum of four uniforms.
    double Noise() {
        double sum = 0;
        for (int i = 0; i < 4; ++i)
            sum += static_cast<double>(Next() >> 11) * 0x1.0p-53;
        return (sum - 2.0) * std::sqrt(3.0);
    }

  private:
    std::uint64_t state_;
};

struct Disc {
    double centreX, centreY, radius;
    double colour[3];
};

// Smooth gradients, a few shaded discs and sensor-like noise, in 8 bits per
// primary: red, green, blue for each pixel in row order.
std::vector<std::uint8_t> PhotoBytes(int width, int height) {
    const Disc discs[] = {{0.30, 0.35, 0.18, {0.85, 0.25, 0.15}},
                          {0.70, 0.60, 0.22, {0.15, 0.55, 0.25}},
                          {0.55, 0.20, 0.10, {0.95, 0.85, 0.30}},
                          {0.20, 0.80, 0.14, {0.25, 0.30, 0.80}}};
    constexpr double kNoise = 0.025;
    SplitMix random(20240601);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 3);
    std::size_t at = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double across = (x + 0.5) / width;
            const double down = (y + 0.5) / height;
            double colour[3] = {0.50 + 0.30 * std::sin(6.1 * across + 0.7) * std::cos(4.3 * down),
                                0.45 + 0.25 * std::cos(3.7 * across + 5.1 * down),
                                0.55 + 0.30 * std::sin(2.9 * (across + 2 * down))};
            for (const Disc& disc : discs) {
                const double distance = std::hypot(across - disc.centreX, down - disc.centreY) / disc.radius;
                if (distance >= 1) continue;
                const double shade = 1.0 - 0.5 * distance * distance;  // lit from the front
                for (int i = 0; i < 3; ++i)
                    colour[i] = disc.colour[i] * shade;
            }
            for (double primary : colour)
                bytes[at++] = static_cast<std::uint8_t>(
                    std::clamp(primary + kNoise * random.Noise(), 0.0, 1.0) * 255.0);
        }
    }
    return bytes;
}

// The photograph as a colour plane, made once for all cases, beside the
// program's host with the quantizers of the build.
struct Bench {
    // The host sizes no plane: the index plane is the colour plane's size.
    Bench()
        : colour(host::PlaneKind::Colour, bench::Side(), bench::Side()),
          index(host::PlaneKind::Index, bench::Side(), bench::Side()) {
        // Large blocks go back to the system when freed, so each run's peak
        // is its own and not hidden by memory an earlier run left behind.
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        mallopt(M_TRIM_THRESHOLD, 128 * 1024);
        bench::SharedHost();
        const int side = bench::Side();
        const std::vector<std::uint8_t> bytes = PhotoBytes(side, side);
        std::size_t at = 0;
        for (int y = 0; y < side; ++y) {
            Sample* row = colour.Row<Sample>(y);
            for (int x = 0; x < 3 * side; ++x)
                row[x] = ByteToSample(bytes[at++]);
        }
        if (const char* path = bench::PhotoPath()) bench::WritePpm(path, side, side, bytes.data());
    }

    // The host's identifier of a quantizer, or 0.
    static int QuantizerId(const std::string& displayName) {
        const std::vector<host::PluginLibrary*> quantizers = host::Host::Current()->quantizers();
        for (std::size_t i = 0; i < quantizers.size(); ++i)
            if (quantizers[i]->displayName() == displayName) return static_cast<int>(i) + 1;
        return 0;
    }

    host::Plane colour;
    host::Plane index;
};

Bench& TheBench() {
    static Bench bench;
    return bench;
}

void BM_Quantize(benchmark::State& state, const char* displayName) {
    Bench& bench = TheBench();
    const int id = bench.QuantizerId(displayName);
    if (id == 0) {
        state.SkipWithError("quantizer not built");
        return;
    }
    auto quantize = reinterpret_cast<HostQuantizeFn>(host::Host::GetProc()(kHostQuantize));
    PaletteEntry palette[kMaxPaletteSize] = {};
    long long peak = 0;
    for (auto _ : state) {
        bench::ResetPeakMemory();
        const long long before = bench::StatusBytes("VmRSS");
        const int result =
            quantize(id, bench.colour.handle(), kPaletteColours, palette, bench.index.handle());
        peak = std::max(peak, bench::StatusBytes("VmHWM") - before);
        if (result != 1) {
            state.SkipWithError("quantization failed");
            return;
        }
        benchmark::DoNotOptimize(palette);
    }
    state.counters["peak_MiB"] = static_cast<double>(peak) / (1024.0 * 1024.0);
    state.counters["pixels"] = bench::SquarePixels();
}

BENCHMARK_CAPTURE(BM_Quantize, MedianCut, "Median Cut")
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::LongRuns);
BENCHMARK_CAPTURE(BM_Quantize, Popularity, "Popularity")
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::LongRuns);
BENCHMARK_CAPTURE(BM_Quantize, Variance, "Variance")->Unit(benchmark::kMillisecond)->Apply(bench::LongRuns);
BENCHMARK_CAPTURE(BM_Quantize, Octree, "Octree")->Unit(benchmark::kMillisecond)->Apply(bench::LongRuns);

}  // namespace
}  // namespace qorv
