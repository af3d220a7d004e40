// A levels Apply on a 2048 x 2048 colour plane (or one of the side that
// QORV_BENCH_SIDE names), through the real host services, measured against
// the plain copy of that plane which every Apply makes first.  The "copies"
// counter is the Apply's time in copies.
#include "benchmarks/bench_support.h"
#include "framework/core/host_services.h"
#include "host/core/host.h"
#include "plugins/levels/histogram_operations.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

namespace qorv {
namespace {

// The two planes, the engine calling the program's host as Qorv_Levels.
struct LevelsBench {
    host::PluginLibrary* plugin = bench::ServeAs("Qorv_Levels");
    host::Plane source{host::PlaneKind::Colour, bench::Side(), bench::Side()};
    host::Plane working{host::PlaneKind::Colour, bench::Side(), bench::Side()};

    LevelsBench() {
        std::mt19937 random(7);
        for (int y = 0; y < bench::Side(); ++y) {
            Sample* row = source.Row<Sample>(y);
            for (int x = 0; x < 3 * bench::Side(); ++x)
                row[x] = static_cast<Sample>(random());
        }
    }
};

// The bytes of the colour plane, once an iteration.
void SetPlaneBytesProcessed(benchmark::State& state) {
    const std::int64_t side = bench::Side();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * side * side * 3 *
                            static_cast<std::int64_t>(sizeof(Sample)));
}

void RunApply(benchmark::State& state, levels::HistogramOperation mode, int amount) {
    LevelsBench bench;
    if (bench.plugin == nullptr) {
        state.SkipWithError("Qorv_Levels not built");
        return;
    }
    const double copy = bench::SecondsPerCopy(bench.source, bench.working);
    // A dialog keeps its component buffer from one Apply to the next.
    levels::ComponentBuffer component;
    double applied = 0;
    for (auto _ : state) {
        levels::AppliedSettings settings{256, 10, 245, kComponentGreen, mode, amount, {}};
        if (mode == levels::HistogramOperation::Equalize)
            settings.equalizeMap = levels::EqualizeMapOfBins(levels::Bins(256, 1), 10, 245);
        const auto start = std::chrono::steady_clock::now();
        const bool done = levels::ApplyHistogramOperation(settings, component, bench.source.handle(),
                                                          bench.source.handle(), bench.working.handle());
        applied += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!done) state.SkipWithError("the Apply failed");
        benchmark::DoNotOptimize(bench.working.Data());
    }
    state.counters["copies"] = applied / static_cast<double>(state.iterations()) / copy;
    SetPlaneBytesProcessed(state);
}

void BM_LevelsApplyShift(benchmark::State& state) {
    RunApply(state, levels::HistogramOperation::Shift, 17);
}
void BM_LevelsApplyEqualize(benchmark::State& state) {
    RunApply(state, levels::HistogramOperation::Equalize, 0);
}
void BM_LevelsCopyColourPlane(benchmark::State& state) {
    LevelsBench bench;
    for (auto _ : state) {
        Host().copyColorImage(bench.source.handle(), 0, bench.working.handle());
        benchmark::DoNotOptimize(bench.working.Data());
    }
    SetPlaneBytesProcessed(state);
}

BENCHMARK(BM_LevelsApplyShift)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LevelsApplyEqualize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LevelsCopyColourPlane)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace qorv
