// The viewers at work on large images: the two-dimensional transform of the
// spectrum viewer on its own (compared with SciPy's fft2 on one thread), a
// whole spectrum update, and the statistics report of a colour image against
// a copy of its plane.  The square is 2048 x 2048 and the frame 1920 x 1080,
// both scaled with the side that QORV_BENCH_SIDE names.
#include "benchmarks/bench_support.h"
#include "host/core/host.h"
#include "viewers/spectrum/fft.h"

#include <qorv/sample.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace qorv {
namespace {

constexpr int kFrameWidth = 1920;
constexpr int kFrameHeight = 1080;

// The plane's width and height at the standard side, scaled to the side in
// use, so that the cases keep their names at every side.
void BM_Fft2D(benchmark::State& state, int standardWidth, int standardHeight) {
    const auto width = static_cast<std::uint32_t>(bench::Scaled(standardWidth));
    const auto height = static_cast<std::uint32_t>(bench::Scaled(standardHeight));
    ComplexPlane source;
    source.Resize(width, height);
    bench::SampleSource samples(1);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            source.Row(y)[x] = {SampleToUnit(samples.Next()) - 0.5, 0.0};
    ComplexPlane plane;
    for (auto _ : state) {
        state.PauseTiming();
        plane = source;
        state.ResumeTiming();
        Fft2D(plane, 1);
        benchmark::DoNotOptimize(plane.Row(0));
    }
    state.counters["pixels"] = static_cast<double>(width) * height;
    // benchmarks/compare gives its peer a plane of the same size.
    state.counters["width"] = static_cast<double>(width);
    state.counters["height"] = static_cast<double>(height);
}
BENCHMARK_CAPTURE(BM_Fft2D, square, bench::kStandardSide, bench::kStandardSide)
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::LongRuns);
BENCHMARK_CAPTURE(BM_Fft2D, frame, kFrameWidth, kFrameHeight)
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::LongRuns);

// The viewers of the program's host, and the images they are shown.
struct ViewerBench {
    ViewerBench()
        : colour(host::PlaneKind::Colour, bench::Side(), bench::Side()),
          mono(host::PlaneKind::Mono, bench::Side(), bench::Side()),
          copy(host::PlaneKind::Colour),
          picture(host::PlaneKind::Colour),
          report(host::PlaneKind::Byte) {
        for (const char* name : {"Qorv_Spectrum", "Qorv_Statistics"})
            viewers.push_back(bench::FindPlugin(name));  // null when not built: its case reports so
        bench::FillPlane(colour, 3, 2);
        bench::FillPlane(mono, 1, 3);
    }

    DllUpdateViewerInstanceFn Update(std::size_t viewer) const {
        return viewers[viewer] != nullptr
                   ? viewers[viewer]->Export<DllUpdateViewerInstanceFn>("dllUpdateViewerInstance")
                   : nullptr;
    }

    std::vector<host::PluginLibrary*> viewers;
    host::Plane colour;
    host::Plane mono;
    host::Plane copy;
    host::Plane picture;
    host::Plane report;
};

ViewerBench& TheBench() {
    static ViewerBench bench;
    return bench;
}

constexpr std::size_t kSpectrum = 0;
constexpr std::size_t kStatistics = 1;
constexpr int kInstance = 1;

// A whole update of a grey image; its memory, the two working planes, is
// measured by the viewer tests.
void BM_SpectrumUpdateMono(benchmark::State& state) {
    ViewerBench& bench = TheBench();
    const DllUpdateViewerInstanceFn update = bench.Update(kSpectrum);
    if (update == nullptr) {
        state.SkipWithError("Qorv_Spectrum not built");
        return;
    }
    for (auto _ : state) {
        if (update(kInstance, 0, nullptr, bench.mono.handle(), 0, bench.picture.handle()) != 1) {
            state.SkipWithError("update failed");
            return;
        }
    }
    state.counters["pixels"] = bench::SquarePixels();
}
BENCHMARK(BM_SpectrumUpdateMono)->Unit(benchmark::kMillisecond)->Apply(bench::LongRuns);

void BM_StatisticsReportColour(benchmark::State& state) {
    ViewerBench& bench = TheBench();
    const DllUpdateViewerInstanceFn update = bench.Update(kStatistics);
    if (update == nullptr) {
        state.SkipWithError("Qorv_Statistics not built");
        return;
    }
    for (auto _ : state) {
        if (update(kInstance, 0, bench.colour.handle(), nullptr, kComponentRed, bench.report.handle()) != 1) {
            state.SkipWithError("update failed");
            return;
        }
    }
    state.counters["pixels"] = bench::SquarePixels();
}
BENCHMARK(BM_StatisticsReportColour)->Unit(benchmark::kMillisecond)->Apply(bench::LongRuns);

// The yardstick of the report: the host copying the same colour plane.
void BM_ColourPlaneCopy(benchmark::State& state) {
    ViewerBench& bench = TheBench();
    const auto copy = reinterpret_cast<HostCopyImageFn>(host::Host::GetProc()(kHostCopyColorImage));
    for (auto _ : state) {
        if (copy(bench.colour.handle(), 0, bench.copy.handle()) != 1) {
            state.SkipWithError("copy failed");
            return;
        }
        benchmark::DoNotOptimize(bench.copy.Data());
    }
    state.counters["pixels"] = bench::SquarePixels();
}
BENCHMARK(BM_ColourPlaneCopy)->Unit(benchmark::kMillisecond)->Apply(bench::LongRuns);

// The same copy into a new plane, as a copy of an image is made.
void BM_ColourPlaneCopyNew(benchmark::State& state) {
    ViewerBench& bench = TheBench();
    const auto copy = reinterpret_cast<HostCopyImageFn>(host::Host::GetProc()(kHostCopyColorImage));
    for (auto _ : state) {
        host::Plane fresh(host::PlaneKind::Colour);
        if (copy(bench.colour.handle(), 0, fresh.handle()) != 1) {
            state.SkipWithError("copy failed");
            return;
        }
        benchmark::DoNotOptimize(fresh.Data());
    }
    state.counters["pixels"] = bench::SquarePixels();
}
BENCHMARK(BM_ColourPlaneCopyNew)->Unit(benchmark::kMillisecond)->Apply(bench::LongRuns);

}  // namespace
}  // namespace qorv
