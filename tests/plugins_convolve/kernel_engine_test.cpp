// The engine against computations written here from the definitions: the
// weighted sum, every built-in cell operation, the computed mask with both
// normalizations, the domain window, the boundary modes, and the failures.
// Both roads of the row loop are run on every kernel and must agree bit
// for bit.
#include "plugins/convolve/cell_operations.h"
#include "tests/plugins_convolve/convolve_test_support.h"

#include <exprlang/environment.h>

#include <cmath>
#include <functional>

namespace qorv::convolve_test {
namespace {

constexpr double kUnit = 2.328306436538697e-10;

// The boundary rules, written out here: Mirror reflects without repeating
// the edge, Periodic wraps, Extended Edge clamps; Constant reads -1.
int Fold(int index, int size, BoundaryMode mode) {
    if (index >= 0 && index < size) return index;
    switch (mode) {
        case BoundaryMode::Mirror: {
            if (size == 1) return 0;
            const int period = 2 * (size - 1);
            int folded = ((index % period) + period) % period;
            return folded < size ? folded : period - folded;
        }
        case BoundaryMode::Periodic:
            return ((index % size) + size) % size;
        case BoundaryMode::ExtendedEdge:
            return index < 0 ? 0 : size - 1;
        case BoundaryMode::Constant:
            return -1;
    }
    return -1;
}

struct Image {
    int width;
    int height;
    std::vector<Sample> samples;

    double ValueAt(int y, int x, BoundaryMode mode, Sample constant) const {
        const int row = Fold(y, height, mode);
        const int column = Fold(x, width, mode);
        if (row < 0 || column < 0) return constant * kUnit;
        return samples[static_cast<std::size_t>(row) * width + column] * kUnit;
    }
};

// What one sample of a one-mask kernel becomes, cell by cell in row-major
// order, with no reduction, bias or combination program.
using CellFunction = std::function<double(double weight, double value, double centre)>;

std::vector<Sample> Reference(const Image& image, int size, const std::vector<double>& weights,
                              const CellFunction& cell, const KernelRunSettings& settings) {
    std::vector<Sample> out;
    const int half = size / 2;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Sample sample = image.samples[static_cast<std::size_t>(y) * image.width + x];
            const double centre = sample * kUnit;
            if (centre < settings.low || centre >= settings.high) {
                out.push_back(sample);
                continue;
            }
            double sum = 0.0;
            for (int i = 0; i < size * size; ++i) {
                const double value = image.ValueAt(y + i / size - half, x + i % size - half,
                                                   settings.boundaryMode, settings.constantSample);
                sum += cell(weights[static_cast<std::size_t>(i)], value, centre);
            }
            out.push_back(UnitToSample(sum));
        }
    }
    return out;
}

class KernelEngineTest : public EngineFixture {
  protected:
    // Runs both roads and checks that they agree; the row-wise result.
    std::vector<Sample> RunBoth(KernelDefinition& kernel, Plane& source, KernelRunSettings settings) {
        Plane rowWise(PlaneKind::Colour, source.Width(), source.Height());
        Plane bySample(PlaneKind::Colour, source.Width(), source.Height());
        settings.rowPaths = true;
        EXPECT_TRUE(RunKernel(kernel, source, rowWise, settings));
        settings.rowPaths = false;
        EXPECT_TRUE(RunKernel(kernel, source, bySample, settings));
        EXPECT_TRUE(rowWise == bySample) << "the two roads differ";
        // The other components are untouched.
        EXPECT_EQ(Component(rowWise, 1), Component(source, 1));
        return Component(rowWise, 0);
    }
};

TEST_F(KernelEngineTest, AResetKernelGivesEverySampleItself) {
    auto source = RandomPlane(9, 7, 1);
    KernelDefinition kernel = NewKernel();
    Compile(kernel);
    EXPECT_EQ(RunBoth(kernel, *source, {}), Component(*source, 0));
}

TEST_F(KernelEngineTest, WeightedSumsMatchTheDefinitionInEveryBoundaryMode) {
    // 4 x 3 with a 7 x 7 mask: the mask is larger than the image.
    const struct { int width, height, size; } shapes[] = {{13, 11, 3}, {16, 9, 5}, {4, 3, 7}, {1, 5, 3}};
    const BoundaryMode modes[] = {BoundaryMode::Mirror, BoundaryMode::Periodic, BoundaryMode::ExtendedEdge,
                                  BoundaryMode::Constant};
    for (const auto& shape : shapes) {
        auto source = RandomPlane(shape.width, shape.height, 7 + shape.size);
        Image image{shape.width, shape.height, Component(*source, 0)};
        std::vector<double> weights;
        weights.reserve(static_cast<std::size_t>(shape.size) * shape.size);
        for (int i = 0; i < shape.size * shape.size; ++i)
            weights.push_back(((i * 37) % 11 - 4) / 9.0);
        KernelDefinition kernel = NewKernel();
        SetWeights(kernel.masks[0], shape.size, weights);
        Compile(kernel);
        for (BoundaryMode mode : modes) {
            SCOPED_TRACE(testing::Message() << shape.width << "x" << shape.height << " mask " << shape.size
                                            << " mode " << static_cast<int>(mode));
            KernelRunSettings settings;
            settings.boundaryMode = mode;
            settings.constantSample = 2147483647;
            const auto cell = [](double weight, double value, double) { return weight * value; };
            EXPECT_EQ(RunBoth(kernel, *source, settings),
                      Reference(image, shape.size, weights, cell, settings));
        }
    }
}

TEST_F(KernelEngineTest, EveryBuiltInCellOperationMatchesItsDefinition) {
    auto source = RandomPlane(11, 8, 3);
    Image image{11, 8, Component(*source, 0)};
    const std::vector<double> weights = {0.5, -0.25, 0.125, 0.0, 1.0, 0.75, -1.0, 0.3, 0.2};
    const double scale = 255.0;
    const auto bits = [scale](double value) {
        return static_cast<std::uint32_t>(static_cast<std::int64_t>(std::trunc(value * scale)));
    };
    const auto divide = [](double a, double b) { return b == 0.0 ? 0.0 : a / b; };
    const CellFunction definitions[] = {
        [](double w, double v, double) { return w * v; },
        [&](double w, double v, double) { return divide(w, v); },
        [&](double w, double v, double) { return divide(v, w); },
        [](double w, double v, double) { return w + v; },
        [](double w, double v, double) { return w - v; },
        [](double w, double v, double) { return v - w; },
        [](double w, double v, double) { return std::fabs(w - v); },
        [&](double w, double v, double) { return (bits(w) & bits(v)) / scale; },
        [&](double w, double v, double) { return (bits(w) | bits(v)) / scale; },
        [&](double w, double v, double) { return (bits(w) ^ bits(v)) / scale; },
        [](double, double v, double) { return v; },
        [](double, double v, double c) { return c * v; },
        [&](double, double v, double c) { return divide(c, v); },
        [&](double, double v, double c) { return divide(v, c); },
        [](double, double v, double c) { return c + v; },
        [](double, double v, double c) { return c - v; },
        [](double, double v, double c) { return v - c; },
        [](double, double v, double c) { return std::fabs(c - v); },
        [&](double, double v, double c) { return (bits(c) & bits(v)) / scale; },
        [&](double, double v, double c) { return (bits(c) | bits(v)) / scale; },
        [&](double, double v, double c) { return (bits(c) ^ bits(v)) / scale; },
    };
    for (int op = 0; op < 21; ++op) {
        SCOPED_TRACE(testing::Message() << "operation " << op << " " << kCellOpLabels[op]);
        KernelDefinition kernel = NewKernel();
        SetWeights(kernel.masks[0], 3, weights);
        kernel.masks[0].cellOp = op;
        // The logical operations read their scale from the per-image program.
        kernel.perImageText = "(set LogOpScale 255)";
        Compile(kernel);
        KernelRunSettings settings;
        settings.boundaryMode = BoundaryMode::Periodic;
        EXPECT_EQ(RunBoth(kernel, *source, settings),
                  Reference(image, 3, weights, definitions[op], settings));
    }
}

TEST_F(KernelEngineTest, SamplesOutsideTheDomainWindowAreCopied) {
    auto source = RandomPlane(10, 10, 5);
    Image image{10, 10, Component(*source, 0)};
    KernelDefinition kernel = NewKernel();
    const std::vector<double> weights(9, 1.0 / 9);
    SetWeights(kernel.masks[0], 3, weights);
    Compile(kernel);
    KernelRunSettings settings;
    settings.low = 128.0 / 256;
    settings.high = 200.0 / 256;
    const auto result = RunBoth(kernel, *source, settings);
    const auto cell = [](double weight, double value, double) { return weight * value; };
    EXPECT_EQ(result, Reference(image, 3, weights, cell, settings));
    for (std::size_t i = 0; i < result.size(); ++i) {
        if (image.samples[i] < 0x80000000u) {
            EXPECT_EQ(result[i], image.samples[i]);
        }
    }
}

TEST_F(KernelEngineTest, ResultsAreClampedAndNotANumberGivesZero) {
    Plane source(PlaneKind::Colour, 3, 1);
    for (int x = 0; x < 3; ++x)
        source.Row<Sample>(0)[3 * x] = 1000;
    const struct {
        const char* combine;
        Sample expected;
    } cases[] = {{"1.5", 0xFFFFFFFFu}, {"-0.2", 0}, {"(div 0 0)", 0}, {"(sqrt -1)", 0}, {"0.5", 2147483647}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.combine);
        KernelDefinition kernel = NewKernel();
        kernel.combineText = test.combine;
        Compile(kernel);
        const auto result = RunBoth(kernel, source, {});
        EXPECT_EQ(result, std::vector<Sample>(3, test.expected));
    }
}

TEST_F(KernelEngineTest, MasksOfSeveralSizesAreCombined) {
    auto source = RandomPlane(12, 9, 11);
    Image image{12, 9, Component(*source, 0)};
    KernelDefinition kernel = NewKernel();
    kernel.RebuildMasks(3);
    const std::vector<double> first = {1, 2, 1, 0, 0, 0, -1, -2, -1};
    const std::vector<double> second = {1, 0, -1, 2, 0, -2, 1, 0, -1};
    SetWeights(kernel.masks[0], 3, first);
    SetWeights(kernel.masks[1], 3, second);
    kernel.masks[2].SetSize(5);
    kernel.masks[2].cellOp = 10;
    // Gradient magnitude of two masks plus a tenth of the 5 x 5 mean.
    kernel.masks[2].reduceText = "(div (addcells) 250)";
    kernel.combineText = "(add (hypot (result 1) (result 2)) (result 3))";
    Compile(kernel);
    KernelRunSettings settings;
    settings.boundaryMode = BoundaryMode::ExtendedEdge;
    Plane destination(PlaneKind::Colour, 12, 9);
    ASSERT_TRUE(RunKernel(kernel, *source, destination, settings));
    const auto result = Component(destination, 0);
    const auto sumOf = [&](int y, int x, int size, const std::vector<double>* weights) {
        double sum = 0.0;
        for (int i = 0; i < size * size; ++i) {
            const double value =
                image.ValueAt(y + i / size - size / 2, x + i % size - size / 2, settings.boundaryMode, 0);
            sum += weights != nullptr ? (*weights)[static_cast<std::size_t>(i)] * value : value;
        }
        return sum;
    };
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 12; ++x) {
            const double value =
                std::hypot(sumOf(y, x, 3, &first), sumOf(y, x, 3, &second)) + sumOf(y, x, 5, nullptr) / 250;
            ASSERT_EQ(result[static_cast<std::size_t>(y * 12 + x)], UnitToSample(value)) << x << "," << y;
        }
    }
}

TEST_F(KernelEngineTest, ProgramsSeeTheirVariables) {
    auto source = RandomPlane(6, 5, 2);
    KernelDefinition kernel = NewKernel();
    // The per-pixel program keeps the sample's position; the cell program
    // uses it and the centre value; the bias adds the size.
    kernel.perImageText = "(set base (div Width (mul Height KernelSize)))";
    kernel.perRowText = "(set rowpart (div Y 100))";
    kernel.perPixelText = "(set colpart (div X 1000))";
    kernel.masks[0].cellOp = kCustomCellOp;
    kernel.masks[0].cellText = "(mul CellN Val0)";
    kernel.masks[0].biasText = "(add ReducedVal base rowpart colpart (mul 0 x y))";
    Compile(kernel);
    Plane destination(PlaneKind::Colour, 6, 5);
    ASSERT_TRUE(RunKernel(kernel, *source, destination, {}));
    const auto input = Component(*source, 0);
    const auto result = Component(destination, 0);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            const double value = input[static_cast<std::size_t>(y) * 6 + x] * kUnit;
            const double expected = 0.0 + 1.0 * value + 6.0 / (5.0 * 1.0) + y / 100.0 + x / 1000.0;
            EXPECT_EQ(result[static_cast<std::size_t>(y * 6 + x)], UnitToSample(expected)) << x << "," << y;
        }
    }
}

// Built-in cell operations leave the last cell's weight and value and the
// centre sample in CellN, ValN and Val0, where the programs that run after
// the cells (and the next run) read them.
TEST_F(KernelEngineTest, CellVariablesStandAsTheLastCellLeftThem) {
    auto source = RandomPlane(7, 6, 12);
    Image image{7, 6, Component(*source, 0)};
    KernelRunSettings settings;
    settings.boundaryMode = BoundaryMode::Periodic;
    settings.low = 0.5;  // half the samples are copied, not processed
    KernelDefinition kernel = NewKernel();
    SetWeights(kernel.masks[0], 3, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9});
    kernel.combineText = "(mul 0.5 (add CellN ValN))";
    Compile(kernel);
    const auto result = RunBoth(kernel, *source, settings);
    std::size_t lastProcessed = 0;
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 7; ++x) {
            const std::size_t index = static_cast<std::size_t>(y) * 7 + x;
            if (image.samples[index] * kUnit < settings.low) {
                EXPECT_EQ(result[index], image.samples[index]);
                continue;
            }
            lastProcessed = index;
            const double expected = 0.5 * (0.9 + image.ValueAt(y + 1, x + 1, settings.boundaryMode, 0));
            EXPECT_EQ(result[index], UnitToSample(expected)) << x << "," << y;
        }
    }
    // Without a combination program: what the last processed sample left.
    kernel.combineText.clear();
    Compile(kernel);
    const int lastY = static_cast<int>(lastProcessed / 7);
    const int lastX = static_cast<int>(lastProcessed % 7);
    for (const bool rowPaths : {true, false}) {
        settings.rowPaths = rowPaths;
        Plane destination(PlaneKind::Colour, 7, 6);
        ASSERT_TRUE(RunKernel(kernel, *source, destination, settings));
        ExprEnvironment& environment = kernel.Environment();
        EXPECT_EQ(environment.GetVariable("CellN"), 0.9) << rowPaths;
        EXPECT_EQ(environment.GetVariable("ValN"),
                  image.ValueAt(lastY + 1, lastX + 1, settings.boundaryMode, 0))
            << rowPaths;
        EXPECT_EQ(environment.GetVariable("Val0"), image.samples[lastProcessed] * kUnit) << rowPaths;
    }
}

TEST_F(KernelEngineTest, ComputedMasksAndTheirNormalizations) {
    auto source = RandomPlane(8, 8, 4);
    Image image{8, 8, Component(*source, 0)};
    struct Case {
        const char* name;
        const char* program;
        int normalization;
        std::function<std::vector<double>(const std::vector<double>&)> normalize;
    };
    const auto identity = [](const std::vector<double>& weights) { return weights; };
    const Case cases[] = {
        {"none", "(add X Y)", 0, identity},
        {"differentiation", "(add X Y)", 1,
         [](std::vector<double> weights) {
             for (double& weight : weights)
                 weight += (1.0 - 0.0) / 25;
             return weights;
         }},
        {"integration", "(add 2 (mul X Y))", 2,
         [](std::vector<double> weights) {
             const double smallest = *std::min_element(weights.begin(), weights.end());
             double sum = 0.0;
             for (double& weight : weights) {
                 weight -= smallest;
                 sum += weight;
             }
             for (double& weight : weights)
                 weight /= sum;
             return weights;
         }},
        {"integration of equal weights", "3", 2,
         [](std::vector<double> weights) {
             for (double& weight : weights)
                 weight /= 75.0;
             return weights;
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        KernelDefinition kernel = NewKernel();
        kernel.isComputedMask = true;
        kernel.computedNormalization = test.normalization;
        kernel.computedMaskText = test.program;
        Compile(kernel);
        std::vector<double> weights;
        for (int row = 0; row < 5; ++row) {
            for (int column = 0; column < 5; ++column) {
                const double x = column - 2;
                const double y = row - 2;
                weights.push_back(test.normalization == 2 && std::string(test.program) == "3" ? 3.0
                                  : test.normalization == 2                                   ? 2.0 + x * y
                                                                                              : x + y);
            }
        }
        weights = test.normalize(weights);
        KernelRunSettings settings;
        settings.kernelSize = 5;
        const auto cell = [](double weight, double value, double) { return weight * value; };
        EXPECT_EQ(RunBoth(kernel, *source, settings), Reference(image, 5, weights, cell, settings));
        // The computed weights do not outlive the run.
        EXPECT_EQ(kernel.masks[0].Size(), 1);
        EXPECT_EQ(kernel.masks[0].Weight(0, 0), 0.0);
    }
}

TEST_F(KernelEngineTest, AnAbandonedRunFailsWithTheLanguagesWords) {
    auto source = RandomPlane(3, 3, 9);
    KernelDefinition kernel = NewKernel();
    // A loop that leaves a value behind on every pass, without end.
    kernel.perRowText = "(while 1 1)";
    Compile(kernel);
    Plane destination(PlaneKind::Colour, 3, 3);
    std::string error;
    EXPECT_FALSE(RunKernel(kernel, *source, destination, {}, &error));
    EXPECT_NE(error.find("Evaluation stopped"), std::string::npos) << error;
}

TEST_F(KernelEngineTest, HostFailuresAndCancelEndTheRun) {
    auto source = RandomPlane(5, 4, 6);
    KernelDefinition kernel = NewKernel();
    SetWeights(kernel.masks[0], 3, std::vector<double>(9, 0.1));
    Compile(kernel);
    const int services[] = {kHostGetImageSize, kHostWrapBuffer, kHostExtractComponent, kHostGetPixel,
                            kHostStoreComponent};
    for (int service : services) {
        SCOPED_TRACE(service);
        Plane destination(PlaneKind::Colour, 5, 4);
        Host().copyColorImage(source->handle(), 0, destination.handle());
        host_->faults().Clear();
        host_->faults().FailNthCallOf(service, 1);
        std::string error;
        EXPECT_FALSE(kernel.Process(source->handle(), destination.handle(), {}, error));
        EXPECT_TRUE(destination == *source);
    }
    host_->faults().Clear();
    host_->faults().CancelNthStep(2);
    Plane destination(PlaneKind::Colour, 5, 4);
    EXPECT_FALSE(RunKernel(kernel, *source, destination, {}));
}

TEST_F(KernelEngineTest, ApplyRestoresTheSourceAfterAFailureAndKeepsCumulativeResults) {
    auto source = RandomPlane(6, 6, 8);
    Plane destination(PlaneKind::Colour, 6, 6);
    KernelDefinition kernel = NewKernel();
    kernel.combineText = "(mul (result 1) 0.5)";
    Compile(kernel);
    KernelApplySettings settings;
    std::string error;
    ASSERT_EQ(ApplyKernelToImage(kernel, settings, false, source->handle(), destination.handle(), error),
              ApplyResult::Applied);
    const auto once = Component(destination, 0);
    // Cumulative: the second Apply halves the first result again.
    ASSERT_EQ(ApplyKernelToImage(kernel, settings, true, source->handle(), destination.handle(), error),
              ApplyResult::Applied);
    const auto twice = Component(destination, 0);
    for (std::size_t i = 0; i < once.size(); ++i)
        EXPECT_EQ(twice[i], UnitToSample(0.0 + (0.0 + once[i] * kUnit) * 0.5));
    host_->faults().CancelNthStep(3);
    EXPECT_EQ(ApplyKernelToImage(kernel, settings, true, source->handle(), destination.handle(), error),
              ApplyResult::Failed);
    EXPECT_TRUE(destination == *source);
}

}  // namespace
}  // namespace qorv::convolve_test

namespace qorv::convolve_test {
namespace {

// The kernels shipped as examples load, compile and do what their names
// say on a flat image: blurs, sharpening and the median keep it, edges give
// nothing.
TEST_F(KernelEngineTest, TheExampleKernelsWork) {
    const std::string folder = std::string(QORV_SOURCE_DIR) + "/examples/definitions/";
    Plane flat(PlaneKind::Colour, 9, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 27; ++x)
            flat.Row<Sample>(y)[x] = 0x80000000u;
    const struct {
        const char* name;
        Sample expected;
        long long tolerance;
    } cases[] = {{"Gaussian blur", 0x80000000u, 16},
                 {"Sharpen", 0x80000000u, 1},
                 {"Sobel edges", 0, 0},
                 {"Median", 0x80000000u, 0}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        KernelDefinition kernel = NewKernel();
        std::string error;
        ASSERT_TRUE(kernel.Load(folder, test.name, error)) << error;
        Compile(kernel);
        kernel.DeclareVariablesAtMidpoint();
        KernelRunSettings settings;
        settings.kernelSize = 5;
        Plane destination(PlaneKind::Colour, 9, 9);
        ASSERT_TRUE(RunKernel(kernel, flat, destination, settings));
        for (Sample sample : Component(destination, 0))
            ASSERT_LE(std::llabs(static_cast<long long>(sample) - static_cast<long long>(test.expected)),
                      test.tolerance);
    }
}

}  // namespace
}  // namespace qorv::convolve_test
