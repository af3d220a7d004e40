// The image processors at work on a 2048 x 2048 colour plane (or one of the
// side that QORV_BENCH_SIDE names) through the host's own services: Lanczos
// resampling to half and to double size (compared with ImageMagick's
// -filter Lanczos -resize on one thread by benchmarks/compare) and a canvas
// redimension, both against the host copying the same plane.  peak_MiB is
// the memory taken beside the planes.
// QORV_BENCH_PHOTO, when set, names a file that receives the picture as an
// 8-bit PPM, so that the peers work on the same pixels.
#include "benchmarks/bench_support.h"
#include "framework/core/host_services.h"
#include "host/core/host.h"
#include "plugins/canvas/redimension_engine.h"
#include "plugins/rescale/resample_engine.h"
#include "plugins/rescale/resample_filters.h"

#include <qorv/sample.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace qorv {
namespace {

constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kColourBytes = 3 * sizeof(Sample);  // a pixel of a colour plane
constexpr int kEighths = 8;

// A picture, made once for all cases.
struct ProcessorBench {
    ProcessorBench() : colour(host::PlaneKind::Colour, bench::Side(), bench::Side()) {
        bench::FillPlane(colour, 3, 7);
        if (const char* path = bench::PhotoPath()) SavePhoto(path);
    }

    void SavePhoto(const char* path) const {
        const int side = bench::Side();
        std::vector<std::uint8_t> bytes(3 * static_cast<std::size_t>(side) * side);
        for (int y = 0; y < side; ++y) {
            const Sample* row = colour.Row<Sample>(y);
            std::transform(row, row + 3 * side, bytes.begin() + 3 * static_cast<std::ptrdiff_t>(y) * side,
                           [](Sample sample) { return SampleToByte(sample); });
        }
        bench::WritePpm(path, side, side, bytes.data());
    }

    host::Plane colour;
};

// The program's host, the engines calling it as Qorv_Rescale, so that the
// progress steps go to a loaded processor, and the picture.
ProcessorBench& TheBench() {
    if (bench::ServeAs("Qorv_Rescale") == nullptr) Host().progress = nullptr;  // no processor: no steps
    static ProcessorBench bench;
    return bench;
}

template <class Operation>
void Measure(benchmark::State& state, double planeBytes, Operation&& operation) {
    long long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto destination = std::make_unique<host::Plane>(host::PlaneKind::Colour);
        bench::ResetPeakMemory();
        const long long before = bench::StatusBytes("VmRSS");
        state.ResumeTiming();
        if (!operation(destination->handle())) {
            state.SkipWithError("the operation failed");
            return;
        }
        state.PauseTiming();
        peak = std::max(peak, bench::StatusBytes("VmHWM") - before);
        destination.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MiB"] = static_cast<double>(peak) / kMiB;
    state.counters["dest_MiB"] = planeBytes / kMiB;
}

// The destination's side: the source's in eighths, so that the cases keep
// their names at every side.
unsigned DestinationSide(int eighths) {
    return static_cast<unsigned>(bench::Side() / kEighths * eighths);
}

void BM_RescaleLanczos(benchmark::State& state, int eighths) {
    ProcessorBench& bench = TheBench();
    const unsigned size = DestinationSide(eighths);
    const rescale::ResampleSettings lanczos{rescale::kLanczosFilter, rescale::kLanczosFilter,
                                            BoundaryMode::Mirror};
    Measure(state, kColourBytes * size * size, [&](ImageHandle destination) {
        return rescale::ResampleColorImage(bench.colour.handle(), destination, size, size, lanczos, nullptr);
    });
    state.counters["intermediate_MiB"] = kColourBytes * size * bench::Side() / kMiB;
}
BENCHMARK_CAPTURE(BM_RescaleLanczos, half, kEighths / 2)
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::LongRuns);
BENCHMARK_CAPTURE(BM_RescaleLanczos, double, kEighths * 2)
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::LongRuns);

// A canvas of the same size (all copy) and one grown by an eighth (copy
// and fill) around the centre.
void BM_CanvasCenter(benchmark::State& state, int eighths) {
    ProcessorBench& bench = TheBench();
    const unsigned size = DestinationSide(eighths);
    Measure(state, kColourBytes * size * size, [&](ImageHandle destination) {
        return canvas::RedimensionColorPlane(bench.colour.handle(), destination, size, size, canvas::kCenter,
                                             0x808080);
    });
}
BENCHMARK_CAPTURE(BM_CanvasCenter, same, kEighths)->Unit(benchmark::kMillisecond)->Apply(bench::LongRuns);
BENCHMARK_CAPTURE(BM_CanvasCenter, grown, kEighths + 1)
    ->Unit(benchmark::kMillisecond)
    ->Apply(bench::LongRuns);

// The yardstick: the host copying the colour plane into a new plane.
void BM_ProcessorPlaneCopy(benchmark::State& state) {
    ProcessorBench& bench = TheBench();
    const auto copy = reinterpret_cast<HostCopyImageFn>(host::Host::GetProc()(kHostCopyColorImage));
    Measure(state, kColourBytes * bench::SquarePixels(),
            [&](ImageHandle destination) { return copy(bench.colour.handle(), 0, destination) == 1; });
}
BENCHMARK(BM_ProcessorPlaneCopy)->Unit(benchmark::kMillisecond)->Apply(bench::LongRuns);

}  // namespace
}  // namespace qorv
