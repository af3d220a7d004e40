// Kernel Apply on one component of a 2048 x 2048 colour plane (or one of the
// side that QORV_BENCH_SIDE names), through the real host services: the
// whole Apply (reset of the destination, extraction, the kernel, storing
// back), as the dialog's Apply button runs it.
//
// QORV_BENCH_PHOTO, when set, names a file that receives a picture of the
// same size as a binary PPM, for the peers to read.
#include "benchmarks/bench_support.h"
#include "host/core/host.h"
#include "plugins/convolve/kernel_compile.h"
#include "plugins/convolve/kernel_engine.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace qorv {
namespace {

// The two planes, the engine calling the program's host as Qorv_Convolve.
struct ConvolveBench {
    host::PluginLibrary* plugin = bench::ServeAs("Qorv_Convolve");
    host::Plane source{host::PlaneKind::Colour, bench::Side(), bench::Side()};
    host::Plane working{host::PlaneKind::Colour, bench::Side(), bench::Side()};

    ConvolveBench() {
        const int side = bench::Side();
        std::mt19937 random(11);
        std::vector<unsigned char> bytes;
        bytes.reserve(3 * static_cast<std::size_t>(side) * side);
        for (int y = 0; y < side; ++y) {
            Sample* row = source.Row<Sample>(y);
            for (int x = 0; x < 3 * side; ++x) {
                const auto byte = static_cast<unsigned char>(random());
                row[x] = byte * 0x01010101u;
                bytes.push_back(byte);
            }
        }
        if (const char* path = bench::PhotoPath()) bench::WritePpm(path, side, side, bytes.data());
    }
};

void RunApply(benchmark::State& state, KernelDefinition& kernel) {
    ConvolveBench bench;
    if (bench.plugin == nullptr) {
        state.SkipWithError("Qorv_Convolve not built");
        return;
    }
    std::string message;
    if (!CompileKernelPrograms(kernel, message)) {
        state.SkipWithError(message.c_str());
        return;
    }
    KernelApplySettings settings;
    settings.componentId = kComponentRed;
    for (auto _ : state) {
        std::string error;
        if (ApplyKernelToImage(kernel, settings, false, bench.source.handle(), bench.working.handle(),
                               error) != ApplyResult::Applied)
            state.SkipWithError("the Apply failed");
        benchmark::DoNotOptimize(bench.working.Data());
    }
}

// The weights of ImageMagick's and SciPy's side of the row: 1 2 3 2 1 ...
void BM_ConvolveWeighted5x5(benchmark::State& state) {
    KernelDefinition kernel;
    kernel.Reset(kNewKernelName);
    KernelMask& mask = kernel.masks[0];
    mask.SetSize(5);
    const double weights[5] = {1, 2, 3, 2, 1};
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 5; ++column)
            mask.SetWeight(row, column, weights[row] * weights[column] / 81.0);
    RunApply(state, kernel);
}

void BM_ConvolveMedian3x3(benchmark::State& state) {
    KernelDefinition kernel;
    kernel.Reset(kNewKernelName);
    kernel.masks[0].SetSize(3);
    kernel.masks[0].cellOp = 10;
    kernel.masks[0].reduceText = "(rankcell 5)";
    RunApply(state, kernel);
}

BENCHMARK(BM_ConvolveWeighted5x5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvolveMedian3x3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace qorv
