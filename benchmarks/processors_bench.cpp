// The image processors at work on a 2048 x 2048 colour plane through the
// host's own services: Lanczos resampling to half and to double size
// (compared with ImageMagick's -filter Lanczos -resize on one thread by
// benchmarks/compare) and a canvas redimension, both against the host
// copying the same plane.  peak_MiB is the memory taken beside the planes.
// QORV_BENCH_PHOTO, when set, names a file that receives the picture as an
// 8-bit PPM, so that the peers work on the same pixels.
#include "framework/core/host_services.h"
#include "host/core/host.h"
#include "plugins/canvas/redimension_engine.h"
#include "plugins/rescale/resample_engine.h"
#include "plugins/rescale/resample_filters.h"

#include <qorv/sample.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace qorv {
namespace {

constexpr int kSquareSize = 2048;
constexpr double kMiB = 1024.0 * 1024.0;

long long StatusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0) return std::atoll(line.c_str() + prefix.size()) * 1024;
    return 0;
}
void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The host (the program's one, when another case made it first), a loaded
// processor whose cookie the progress steps go to, and a picture.
struct ProcessorBench {
    ProcessorBench() : colour(host::PlaneKind::Colour, kSquareSize, kSquareSize) {
        if (host::Host::Current() == nullptr) ownHost = std::make_unique<host::Host>();
        for (int index = 0; index < kServiceCount; ++index)
            Host().Store(index, host::Host::GetProc()(index));
        try {
            SetHostCookie(
                host::Host::Current()->Load(std::string(QORV_PLUGIN_DIR) + "/Qorv_Rescale.so").cookie());
        } catch (const std::exception&) {
            Host().progress = nullptr;  // no processor built: no progress steps
        }
        std::uint64_t state = 7;
        for (int y = 0; y < kSquareSize; ++y) {
            Sample* row = colour.Row<Sample>(y);
            for (int x = 0; x < 3 * kSquareSize; ++x) {
                state = state * 6364136223846793005ull + 1442695040888963407ull;
                row[x] = static_cast<Sample>(state >> 32);
            }
        }
        if (const char* path = std::getenv("QORV_BENCH_PHOTO")) SavePhoto(path);
    }

    void SavePhoto(const char* path) const {
        std::ofstream file(path, std::ios::binary);
        file << "P6\n" << kSquareSize << " " << kSquareSize << "\n255\n";
        std::string bytes(3 * kSquareSize, '\0');
        for (int y = 0; y < kSquareSize; ++y) {
            const Sample* row = colour.Row<Sample>(y);
            std::transform(row, row + 3 * kSquareSize, bytes.begin(),
                           [](Sample sample) { return static_cast<char>(SampleToByte(sample)); });
            file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
    }

    std::unique_ptr<host::Host> ownHost;
    host::Plane colour;
};

ProcessorBench& TheBench() {
    static ProcessorBench bench;
    return bench;
}

template <class Operation>
void Measure(benchmark::State& state, double planeBytes, Operation&& operation) {
    long long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto destination = std::make_unique<host::Plane>(host::PlaneKind::Colour);
        ResetPeakMemory();
        const long long before = StatusBytes("VmRSS");
        state.ResumeTiming();
        if (!operation(destination->handle())) {
            state.SkipWithError("the operation failed");
            return;
        }
        state.PauseTiming();
        peak = std::max(peak, StatusBytes("VmHWM") - before);
        destination.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MiB"] = static_cast<double>(peak) / kMiB;
    state.counters["dest_MiB"] = planeBytes / kMiB;
}

void BM_RescaleLanczos(benchmark::State& state) {
    ProcessorBench& bench = TheBench();
    const auto size = static_cast<unsigned>(state.range(0));
    const rescale::ResampleSettings lanczos{rescale::kLanczosFilter, rescale::kLanczosFilter,
                                            BoundaryMode::Mirror};
    Measure(state, 12.0 * size * size, [&](ImageHandle destination) {
        return rescale::ResampleColorImage(bench.colour.handle(), destination, size, size, lanczos, nullptr);
    });
    state.counters["intermediate_MiB"] = 12.0 * size * kSquareSize / kMiB;
}
BENCHMARK(BM_RescaleLanczos)
    ->Arg(kSquareSize / 2)
    ->Arg(kSquareSize * 2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

// A canvas of the same size (all copy) and one grown by an eighth (copy
// and fill) around the centre.
void BM_CanvasCenter(benchmark::State& state) {
    ProcessorBench& bench = TheBench();
    const auto size = static_cast<unsigned>(state.range(0));
    Measure(state, 12.0 * size * size, [&](ImageHandle destination) {
        return canvas::RedimensionColorPlane(bench.colour.handle(), destination, size, size, canvas::kCenter,
                                             0x808080);
    });
}
BENCHMARK(BM_CanvasCenter)
    ->Arg(kSquareSize)
    ->Arg(kSquareSize + kSquareSize / 8)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

// The yardstick: the host copying the colour plane into a new plane.
void BM_ProcessorPlaneCopy(benchmark::State& state) {
    ProcessorBench& bench = TheBench();
    const auto copy = reinterpret_cast<HostCopyImageFn>(host::Host::GetProc()(kHostCopyColorImage));
    Measure(state, 12.0 * kSquareSize * kSquareSize,
            [&](ImageHandle destination) { return copy(bench.colour.handle(), 0, destination) == 1; });
}
BENCHMARK(BM_ProcessorPlaneCopy)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
}  // namespace qorv
