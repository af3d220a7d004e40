// Evaluation speed of the expression language against muParser on the same
// formulas, the way an engine runs a program: the variable is set through its
// record once per sample, then the program is evaluated.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>

#include <exprlang/program.h>

#if QORV_HAVE_MUPARSER
#include <muParser.h>
#endif

namespace {

constexpr std::size_t kSampleCount = 1024;

// Sample values spread over [0, 1), so that a condition goes both ways.
const std::array<double, kSampleCount>& Samples() {
    static const std::array<double, kSampleCount> samples = [] {
        std::array<double, kSampleCount> values{};
        for (std::size_t i = 0; i < kSampleCount; ++i)
            values[i] = static_cast<double>((i * 617) % kSampleCount) / kSampleCount;
        return values;
    }();
    return samples;
}

struct Formula {
    const char* program;
    const char* muparser;
};

constexpr Formula kSmoothStep{"(mul val val (sub 3 (mul 2 val)))", "val*val*(3-2*val)"};
constexpr Formula kConditionalSine{"(if (lt val 0.5) (sin (mul val 6.283185307179586)) (sub 1 val))",
                                   "val<0.5 ? sin(val*6.283185307179586) : 1-val"};

void RunProgram(benchmark::State& state, const Formula& formula) {
    ExprFunction program(formula.program);
    ExprVariable* val = program.GetEnvironment()->FindOrCreateVariable("val");
    if (!program.Compile()) {
        state.SkipWithError(program.CompileError().c_str());
        return;
    }
    const auto& samples = Samples();
    std::size_t next = 0;
    for (auto _ : state) {
        val->value = samples[next];
        next = (next + 1) % kSampleCount;
        benchmark::DoNotOptimize(program.Evaluate());
    }
}

void BM_ExprSmoothStep(benchmark::State& state) {
    RunProgram(state, kSmoothStep);
}
void BM_ExprConditionalSine(benchmark::State& state) {
    RunProgram(state, kConditionalSine);
}
// A loop leaves a value on the stack at every pass, so this program runs in
// the machine's stack form rather than in registers.
void BM_ExprLoopOnTheStack(benchmark::State& state) {
    RunProgram(state, {"(set s 0) (loop i 4 (set s (add s (mul val i)))) s", nullptr});
}
BENCHMARK(BM_ExprSmoothStep);
BENCHMARK(BM_ExprConditionalSine);
BENCHMARK(BM_ExprLoopOnTheStack);

#if QORV_HAVE_MUPARSER
void RunMuParser(benchmark::State& state, const Formula& formula) {
    mu::Parser parser;
    double val = 0.0;
    parser.DefineVar("val", &val);
    parser.SetExpr(formula.muparser);
    parser.Eval();
    const auto& samples = Samples();
    std::size_t next = 0;
    for (auto _ : state) {
        val = samples[next];
        next = (next + 1) % kSampleCount;
        benchmark::DoNotOptimize(parser.Eval());
    }
}

void BM_MuParserSmoothStep(benchmark::State& state) {
    RunMuParser(state, kSmoothStep);
}
void BM_MuParserConditionalSine(benchmark::State& state) {
    RunMuParser(state, kConditionalSine);
}
BENCHMARK(BM_MuParserSmoothStep);
BENCHMARK(BM_MuParserConditionalSine);
#endif

// Compiling a program that uses loop macros: the front end's cost.
void BM_ExprCompileLoops(benchmark::State& state) {
    for (auto _ : state) {
        ExprFunction program("(set s 0) (loop i 10 (set s (add s (sqr i)))) (while (lt s 1000) (inc s)) s");
        benchmark::DoNotOptimize(program.Compile());
    }
}
BENCHMARK(BM_ExprCompileLoops);

}  // namespace
