// The two mapping processors' Apply on one component of a 2048 x 2048
// colour plane (or one of the side that QORV_BENCH_SIDE names), through the
// real host services: the pixel map running smoothstep,
// (mul val val (sub 3 (mul 2 val))), for every sample, and tone curves of 2
// and 256 points.  The "copies" counter is the Apply's time in copies of the
// colour plane, which every Apply makes first.
// QORV_BENCH_PHOTO, when set, names a file to which the plane's top bytes
// are written as a binary PPM, for the peers to read.
#include "benchmarks/bench_support.h"
#include "framework/core/host_guards.h"
#include "host/core/host.h"
#include "plugins/pixelfn/compiled_pixel_map.h"
#include "plugins/tonecurve/tone_curve.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace qorv {
namespace {

constexpr int kCurvePoints = 256;

// The plug-in of the program's host whose cookie the engines use, and the
// two planes.
struct MappingBench {
    host::PluginLibrary* plugin;
    host::Plane source{host::PlaneKind::Colour, bench::Side(), bench::Side()};
    host::Plane working{host::PlaneKind::Colour, bench::Side(), bench::Side()};

    explicit MappingBench(const char* library) : plugin(&bench::RequirePlugin(library)) {
        bench::ServeAs(library);
        std::mt19937 random(11);
        for (int y = 0; y < bench::Side(); ++y) {
            Sample* row = source.Row<Sample>(y);
            for (int x = 0; x < 3 * bench::Side(); ++x)
                row[x] = static_cast<Sample>(random());
        }
        if (const char* path = bench::PhotoPath()) WritePhoto(path);
    }

    void WritePhoto(const char* path) const {
        std::vector<std::uint8_t> bytes;
        const int side = bench::Side();
        bytes.reserve(3 * static_cast<std::size_t>(side) * side);
        for (int y = 0; y < side; ++y) {
            const Sample* samples = source.Row<Sample>(y);
            for (int x = 0; x < 3 * side; ++x)
                bytes.push_back(static_cast<std::uint8_t>(samples[x] >> 24));
        }
        bench::WritePpm(path, side, side, bytes.data());
    }
};

template <class Apply>
void TimeApplies(benchmark::State& state, MappingBench& bench, Apply&& apply) {
    const double copy = bench::SecondsPerCopy(bench.source, bench.working);
    double applied = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool done = apply();
        applied += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!done) state.SkipWithError("the Apply failed");
        benchmark::DoNotOptimize(bench.working.Data());
    }
    state.counters["copies"] = applied / static_cast<double>(state.iterations()) / copy;
    state.counters["samples"] = bench::SquarePixels();
}

// The pixel-map dialog's Apply: the component extracted from the source,
// the source copied to the destination, the component mapped and stored.
void BM_PixelMapApplySmoothstep(benchmark::State& state) {
    MappingBench bench("Qorv_PixelFn");
    WrappedBuffer<Sample> component(Host());
    pixelfn::CompiledPixelMap map;
    map.function.Source(pixelfn::kPerPixel) = "(mul val val (sub 3 (mul 2 val)))";
    int failed = -1;
    if (!map.CompileAll(component.handle(), kComponentRed, true, 0, 0, &failed)) {
        state.SkipWithError("the program does not compile");
        return;
    }
    TimeApplies(state, bench, [&] {
        return Host().extractComponent(kComponentRed, bench.source.handle(), 0, component.handle()) != 0 &&
               Host().copyColorImage(bench.source.handle(), 0, bench.working.handle()) != 0 &&
               map.ApplyChannel(component.handle(), bench.working.handle(), kComponentRed, {});
    });
}
BENCHMARK(BM_PixelMapApplySmoothstep)->Unit(benchmark::kMillisecond)->Apply(bench::LongRuns);

// The tone-curve dialog's Apply with a curve of state.range(0) points: the
// identity for 2, a wave through evenly spaced points for more.
void BM_ToneCurveApply(benchmark::State& state) {
    MappingBench bench("Qorv_ToneCurve");
    tonecurve::ToneCurve curve;
    const auto count = static_cast<int>(state.range(0));
    if (count > 2) {
        curve.points.clear();
        for (int i = 0; i < count; ++i) {
            const double x = static_cast<double>(i) / (count - 1);
            curve.points.push_back({x, 0.5 + 0.45 * std::sin(12 * x)});
        }
        curve.pointCount = static_cast<std::uint32_t>(count);
    }
    // A dialog keeps its component buffer from one Apply to the next.
    PixelRowBuffer<Sample> component;
    TimeApplies(state, bench, [&] {
        return curve.ApplyToChannel(bench.source.handle(), bench.working.handle(), kComponentGreen,
                                    10 / 256.0, 246 / 256.0, &component);
    });
}
BENCHMARK(BM_ToneCurveApply)
    ->Arg(2)
    ->Arg(kCurvePoints)
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::LongRuns);

}  // namespace
}  // namespace qorv
