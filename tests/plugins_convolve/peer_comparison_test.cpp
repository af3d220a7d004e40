// The engine against SciPy's filters, an implementation that shares nothing
// with ours: correlate for weighted sums (its sums run in another order, so
// a result may differ by one sample), median_filter and maximum_filter for
// the rank reductions (exact).  All four boundary modes, also with a mask
// larger than the image.  Skipped where /usr/bin/python3 has no SciPy.
#include "tests/plugins_convolve/convolve_test_support.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qorv::convolve_test {
namespace {

constexpr double kUnit = 2.328306436538697e-10;
constexpr const char* kPython = "/usr/bin/python3";

// A number as Python reads it back exactly.
std::string FormatCval(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

bool HaveScipy() {
    static const bool have =
        std::system((std::string(kPython) + " -c 'import scipy.ndimage' >/dev/null 2>&1").c_str()) == 0;
    return have;
}

const char* ScipyMode(BoundaryMode mode) {
    switch (mode) {
        case BoundaryMode::Mirror:
            return "mirror";
        case BoundaryMode::Periodic:
            return "wrap";
        case BoundaryMode::ExtendedEdge:
            return "nearest";
        case BoundaryMode::Constant:
            return "constant";
    }
    return "";
}

// Runs one SciPy filter on the values of the samples; the results as
// samples, or nothing when Python failed.
std::vector<Sample> Scipy(const std::vector<Sample>& samples, int width, int height,
                          const std::string& filter, BoundaryMode mode, double constant) {
    const auto folder = std::filesystem::temp_directory_path() / ("qorv_peer_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto input = folder / "in.f64";
    const auto output = folder / "out.f64";
    {
        std::ofstream file(input, std::ios::binary);
        for (Sample sample : samples) {
            const double value = sample * kUnit;
            file.write(reinterpret_cast<const char*>(&value), sizeof value);
        }
    }
    const auto scriptPath = folder / "filter.py";
    std::ofstream(scriptPath) << "import numpy, scipy.ndimage as nd, sys\n"
                              << "a = numpy.fromfile(sys.argv[1]).reshape(" << height << "," << width << ")\n"
                              << "r = nd." << filter << ", mode='" << ScipyMode(mode)
                              << "', cval=" << FormatCval(constant) << ")\n"
                              << "numpy.ascontiguousarray(r, dtype=numpy.float64).tofile(sys.argv[2])\n";
    std::ostringstream command;
    command << kPython << " " << scriptPath.string() << " " << input.string() << " " << output.string();
    std::vector<Sample> result;
    if (std::system(command.str().c_str()) == 0) {
        std::ifstream file(output, std::ios::binary);
        double value = 0;
        while (file.read(reinterpret_cast<char*>(&value), sizeof value))
            result.push_back(UnitToSample(value));
    }
    std::filesystem::remove_all(folder);
    return result;
}

class PeerComparisonTest : public EngineFixture {
  protected:
    void SetUp() override {
        if (!HaveScipy()) GTEST_SKIP() << "no SciPy for " << kPython;
        EngineFixture::SetUp();
    }

    std::vector<Sample> Ours(KernelDefinition& kernel, Plane& source, BoundaryMode mode, Sample constant,
                             bool rowPaths) {
        Plane destination(PlaneKind::Colour, source.Width(), source.Height());
        KernelRunSettings settings;
        settings.boundaryMode = mode;
        settings.constantSample = constant;
        settings.rowPaths = rowPaths;
        EXPECT_TRUE(RunKernel(kernel, source, destination, settings));
        return Component(destination, 0);
    }
};

const BoundaryMode kModes[] = {BoundaryMode::Mirror, BoundaryMode::Periodic, BoundaryMode::ExtendedEdge,
                               BoundaryMode::Constant};
constexpr Sample kConstant = 3000000000u;

struct Shape {
    int width;
    int height;
    int size;
};
// The last is smaller than its mask in both directions.
const Shape kShapes[] = {{37, 23, 5}, {9, 6, 3}, {4, 5, 7}};

TEST_F(PeerComparisonTest, WeightedSumsAgreeWithCorrelate) {
    for (const Shape& shape : kShapes) {
        auto source = RandomPlane(shape.width, shape.height, 21 + shape.size);
        KernelDefinition kernel = NewKernel();
        std::vector<double> weights;
        std::ostringstream list;
        for (int i = 0; i < shape.size * shape.size; ++i) {
            weights.push_back(((i * 7) % 13) / 40.0 - 0.1);
            list << (i == 0 ? "" : ",") << FormatCval(weights.back());
        }
        SetWeights(kernel.masks[0], shape.size, weights);
        Compile(kernel);
        for (BoundaryMode mode : kModes) {
            SCOPED_TRACE(testing::Message() << shape.width << "x" << shape.height << " mask " << shape.size
                                            << " " << ScipyMode(mode));
            std::ostringstream filter;
            filter << "correlate(a, numpy.array([" << list.str() << "]).reshape(" << shape.size << ","
                   << shape.size << ")";
            const auto peer = Scipy(Component(*source, 0), shape.width, shape.height, filter.str(), mode,
                                    kConstant * kUnit);
            ASSERT_EQ(peer.size(), static_cast<std::size_t>(shape.width * shape.height));
            const auto ours = Ours(kernel, *source, mode, kConstant, true);
            for (std::size_t i = 0; i < ours.size(); ++i) {
                const auto difference = static_cast<long long>(ours[i]) - static_cast<long long>(peer[i]);
                ASSERT_LE(std::llabs(difference), 1) << "sample " << i;
            }
        }
    }
}

TEST_F(PeerComparisonTest, RankReductionsAgreeWithMedianAndMaximumFilters) {
    const struct {
        const char* reduce;
        const char* filter;
    } cases[] = {{"(rankcell 5)", "median_filter(a, size=3"}, {"(maxcell)", "maximum_filter(a, size=3"}};
    for (const auto& test : cases) {
        for (const Shape& shape : {Shape{31, 17, 3}, Shape{2, 2, 3}}) {
            auto source = RandomPlane(shape.width, shape.height, 5);
            KernelDefinition kernel = NewKernel();
            kernel.masks[0].SetSize(3);
            kernel.masks[0].cellOp = 10;
            kernel.masks[0].reduceText = test.reduce;
            Compile(kernel);
            for (BoundaryMode mode : kModes) {
                SCOPED_TRACE(testing::Message() << test.reduce << " " << shape.width << "x" << shape.height
                                                << " " << ScipyMode(mode));
                const auto peer = Scipy(Component(*source, 0), shape.width, shape.height, test.filter, mode,
                                        kConstant * kUnit);
                EXPECT_EQ(Ours(kernel, *source, mode, kConstant, true), peer);
            }
        }
    }
}

}  // namespace
}  // namespace qorv::convolve_test
