// The resampling engine on host planes: results against values worked out
// by hand and against the plain per-pixel loops, every filter and mode on
// degenerate sizes, and every way it can stop.
#include "resample_engine.h"
#include "contributor_list.h"

#include "host/core/host.h"

#include <qorv/sample.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace qorv::rescale {
namespace {

using host::Plane;
using host::PlaneKind;
using PlanePtr = std::unique_ptr<Plane>;

constexpr int kSimple = 0, kLinear = 1, kCatrom = 11, kSinc = 13, kLanczos = 14;
constexpr BoundaryMode kModes[] = {BoundaryMode::Mirror, BoundaryMode::Periodic, BoundaryMode::ExtendedEdge,
                                   BoundaryMode::Constant};

// Answers the progress steps, cancelling at a chosen one.
struct StepLog {
    int steps = 0;
    int cancelAt = 0;  // 0: never
};
StepLog stepLog;

int CountStep(HostCookie, int mode, int count, const char* caption, const char* text) {
    EXPECT_EQ(mode, kProgressStep);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(caption, nullptr);
    EXPECT_EQ(text, nullptr);
    return ++stepLog.steps == stepLog.cancelAt ? 0 : 1;
}

class ResampleEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        stepLog = {};
        for (int index = 0; index < kServiceCount; ++index)
            if (index != kHostProgress) Host().Store(index, host::Host::GetProc()(index));
    }

    PlaneAccess Access(PlaneKind kind) const {
        const HostServices& services = Host();
        return {services.getImageSize,
                kind == PlaneKind::Colour ? services.lockColorRow : services.lockMonoRow, services.unlockRow,
                CountStep, nullptr};
    }

    // Runs the engine into a destination of the given size.
    PlanePtr Run(Plane& source, int width, int height, const ResampleSettings& settings,
                 const RgbSample& constant, bool expected = true) {
        auto destination = std::make_unique<Plane>(source.kind(), width, height);
        const bool done = source.kind() == PlaneKind::Colour
                              ? ResampleColorPlane(source.handle(), destination->handle(), settings, constant,
                                                   Access(PlaneKind::Colour))
                              : ResampleSinglePlane(source.handle(), destination->handle(), settings,
                                                    constant.red, Access(PlaneKind::Mono));
        EXPECT_EQ(done, expected);
        EXPECT_EQ(source.LockedRows() + destination->LockedRows(), 0);
        return destination;
    }
    PlanePtr Run(const PlanePtr& source, int width, int height, const ResampleSettings& settings,
                 const RgbSample& constant, bool expected = true) {
        return Run(*source, width, height, settings, constant, expected);
    }

    host::Host host;
};

int Channels(const Plane& plane) {
    return plane.kind() == PlaneKind::Colour ? 3 : 1;
}

Sample At(const Plane& plane, int x, int y, int channel = 0) {
    return plane.Row<Sample>(y)[x * Channels(plane) + channel];
}
Sample At(const PlanePtr& plane, int x, int y, int channel = 0) {
    return At(*plane, x, y, channel);
}

PlanePtr RandomPlane(PlaneKind kind, int width, int height, unsigned seed) {
    auto plane = std::make_unique<Plane>(kind, width, height);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        std::generate_n(plane->Row<Sample>(y), width * Channels(*plane),
                        [&] { return static_cast<Sample>(random()); });
    return plane;
}

PlanePtr UniformPlane(PlaneKind kind, int width, int height, const RgbSample& value) {
    auto plane = std::make_unique<Plane>(kind, width, height);
    const Sample channels[] = {value.red, value.green, value.blue};
    for (int y = 0; y < height; ++y)
        for (int element = 0; element < width * Channels(*plane); ++element)
            plane->Row<Sample>(y)[element] = channels[element % Channels(*plane)];
    return plane;
}

// The resampling written as plain loops over output samples: each
// horizontal sample from its column's list, each vertical one down its
// column of the intermediate image.
std::vector<Sample> PlainResample(const Plane& source, int width, int height,
                                  const ResampleSettings& settings, const RgbSample& constant) {
    const int channels = Channels(source);
    const Sample constants[] = {constant.red, constant.green, constant.blue};
    const int srcWidth = source.Width(), srcHeight = source.Height();
    const auto list = [&](int position, int extent, int outputs) {
        return BuildContributorList(position, static_cast<double>(outputs) / extent, extent,
                                    FilterAt(settings.upFilter), FilterAt(settings.downFilter),
                                    settings.boundaryMode);
    };
    std::vector<Sample> intermediate(static_cast<std::size_t>(width) * srcHeight * channels);
    for (int x = 0; x < width; ++x) {
        const ContributorList contributors = list(x, srcWidth, width);
        for (int y = 0; y < srcHeight; ++y)
            for (int channel = 0; channel < channels; ++channel) {
                double sum = 0;
                for (const Contributor& entry : contributors) {
                    const double value =
                        entry.useConstant ? constants[channel] : At(source, entry.sourceIndex, y, channel);
                    sum += entry.weight * value * kSampleToUnit;
                }
                intermediate[(static_cast<std::size_t>(y) * width + x) * channels + channel] =
                    UnitToSample(sum);
            }
    }
    std::vector<Sample> result(static_cast<std::size_t>(width) * height * channels);
    for (int y = 0; y < height; ++y) {
        const ContributorList contributors = list(y, srcHeight, height);
        for (int x = 0; x < width; ++x)
            for (int channel = 0; channel < channels; ++channel) {
                double sum = 0;
                for (const Contributor& entry : contributors) {
                    const double value =
                        entry.useConstant
                            ? constants[channel]
                            : intermediate[(static_cast<std::size_t>(entry.sourceIndex) * width + x) *
                                               channels +
                                           channel];
                    sum += entry.weight * value * kSampleToUnit;
                }
                result[(static_cast<std::size_t>(y) * width + x) * channels + channel] = UnitToSample(sum);
            }
    }
    return result;
}

std::vector<Sample> Samples(const Plane& plane) {
    std::vector<Sample> samples;
    for (int y = 0; y < plane.Height(); ++y)
        samples.insert(samples.end(), plane.Row<Sample>(y),
                       plane.Row<Sample>(y) + plane.Width() * Channels(plane));
    return samples;
}
std::vector<Sample> Samples(const PlanePtr& plane) {
    return Samples(*plane);
}

TEST_F(ResampleEngineTest, MatchesThePlainLoops) {
    struct Case {
        PlaneKind kind;
        int srcWidth, srcHeight, width, height, up, down;
        BoundaryMode mode;
    };
    const Case cases[] = {
        {PlaneKind::Colour, 64, 48, 32, 24, kLanczos, kLanczos, BoundaryMode::Mirror},
        {PlaneKind::Colour, 40, 30, 80, 60, kLanczos, kLanczos, BoundaryMode::Mirror},
        {PlaneKind::Colour, 33, 17, 50, 9, kCatrom, kSinc, BoundaryMode::Constant},
        {PlaneKind::Colour, 1, 1, 7, 5, kSinc, kLinear, BoundaryMode::Periodic},
        {PlaneKind::Colour, 1, 20, 3, 1, 6, 12, BoundaryMode::ExtendedEdge},
        {PlaneKind::Colour, 300, 200, 1, 1, kLanczos, kLanczos, BoundaryMode::Mirror},
        {PlaneKind::Mono, 25, 1, 9, 4, 3, 5, BoundaryMode::Constant},
        {PlaneKind::Mono, 17, 23, 51, 7, 9, 7, BoundaryMode::Periodic},
    };
    const RgbSample constant{0xFFFFFFFFu, 0x12345678u, 0};
    unsigned seed = 1;
    for (const Case& entry : cases) {
        const PlanePtr source = RandomPlane(entry.kind, entry.srcWidth, entry.srcHeight, seed++);
        const ResampleSettings settings{entry.up, entry.down, entry.mode};
        const PlanePtr result = Run(source, entry.width, entry.height, settings, constant);
        EXPECT_EQ(Samples(result), PlainResample(*source, entry.width, entry.height, settings, constant))
            << entry.srcWidth << "x" << entry.srcHeight << " to " << entry.width << "x" << entry.height;
    }
}

// Whatever the filter and mode, a uniform image stays uniform: every list's
// weights sum to 1 within rounding, so each pass may lose at most one unit
// and none may gain one.
TEST_F(ResampleEngineTest, EveryFilterAndModeKeepsAUniformImage) {
    struct Size {
        int srcWidth, srcHeight, width, height;
    };
    const Size sizes[] = {{1, 1, 1, 1}, {1, 1, 4, 3},   {1, 9, 5, 1},
                          {9, 1, 2, 6}, {64, 64, 1, 1}, {1000, 1, 1, 1}};
    const RgbSample value{0xC0000000u, 0x00000001u, 0x7FFFFFFFu};
    for (PlaneKind kind : {PlaneKind::Colour, PlaneKind::Mono})
        for (const Size& size : sizes)
            for (BoundaryMode mode : kModes)
                for (int filter = 0; filter < kFilterCount; ++filter) {
                    const PlanePtr source = UniformPlane(kind, size.srcWidth, size.srcHeight, value);
                    const PlanePtr result =
                        Run(source, size.width, size.height, {filter, filter, mode}, value);
                    const Sample channels[] = {value.red, value.green, value.blue};
                    for (int y = 0; y < size.height; ++y)
                        for (int x = 0; x < size.width; ++x)
                            for (int channel = 0; channel < Channels(*result); ++channel)
                                ASSERT_LE(channels[channel] - At(result, x, y, channel), 2u)
                                    << FilterAt(filter).name << " mode " << static_cast<int>(mode) << " "
                                    << size.srcWidth << "x" << size.srcHeight << " to " << size.width << "x"
                                    << size.height << " at " << x << "," << y;
                }
}

TEST_F(ResampleEngineTest, SameSizeSimpleReturnsTheSource) {
    for (PlaneKind kind : {PlaneKind::Colour, PlaneKind::Mono}) {
        const PlanePtr source = RandomPlane(kind, 13, 7, 99);
        EXPECT_EQ(Samples(Run(source, 13, 7, {kSimple, kSimple, BoundaryMode::Mirror}, {})), Samples(source));
    }
}

// One row reduced by two with Linear: output 0 reads positions -1, 0 and 1
// with weights 1/4, 1/2, 1/4; position -1 is what the mode makes of it.
TEST_F(ResampleEngineTest, BorderReadsFollowTheMode) {
    Plane source(PlaneKind::Colour, 4, 1);
    const Sample pixels[4][3] = {
        {400000000, 8, 0xFFFFFFFF}, {1200000000, 4, 0}, {7, 7, 7}, {3000000000u, 9, 2}};
    for (int x = 0; x < 4; ++x)
        std::copy_n(pixels[x], 3, source.Row<Sample>(0) + 3 * x);
    const RgbSample red{0xFFFFFFFFu, 0, 0};
    const Sample constant[] = {red.red, red.green, red.blue};
    struct Case {
        BoundaryMode mode;
        int readsFor;  // -1: the constant
    };
    for (const Case entry : {Case{BoundaryMode::Mirror, 1}, Case{BoundaryMode::Periodic, 3},
                             Case{BoundaryMode::ExtendedEdge, 0}, Case{BoundaryMode::Constant, -1}}) {
        const PlanePtr result = Run(source, 2, 1, {kLinear, kLinear, entry.mode}, red);
        for (int channel = 0; channel < 3; ++channel) {
            const double border = entry.readsFor < 0 ? constant[channel] : pixels[entry.readsFor][channel];
            double sum = 0;
            sum += 0.25 * border * kSampleToUnit;
            sum += 0.5 * pixels[0][channel] * kSampleToUnit;
            sum += 0.25 * pixels[1][channel] * kSampleToUnit;
            EXPECT_EQ(At(result, 0, 0, channel), static_cast<Sample>(sum * kSampleScale))
                << "mode " << static_cast<int>(entry.mode) << " channel " << channel;
        }
    }
    // The single plane reads its own constant.
    Plane alpha(PlaneKind::Mono, 4, 1);
    std::fill_n(alpha.Row<Sample>(0), 4, 0u);
    const PlanePtr opaque = Run(alpha, 2, 1, {kLinear, kLinear, BoundaryMode::Constant}, {0xFFFFFFFFu, 0, 0});
    EXPECT_EQ(At(opaque, 0, 0), static_cast<Sample>(0.25 * 0xFFFFFFFFu * kSampleToUnit * kSampleScale));
}

TEST_F(ResampleEngineTest, EnlargingByTwoWithLinearInterpolates) {
    Plane source(PlaneKind::Mono, 3, 1);
    const Sample row[] = {1000000000, 3000000000u, 2000000000};
    std::copy_n(row, 3, source.Row<Sample>(0));
    const PlanePtr result = Run(source, 6, 1, {kLinear, kLinear, BoundaryMode::ExtendedEdge}, {});
    const auto mean = [](Sample a, Sample b) {
        return static_cast<Sample>((0.5 * a * kSampleToUnit + 0.5 * b * kSampleToUnit) * kSampleScale);
    };
    const Sample expected[] = {row[0], mean(row[0], row[1]), row[1], mean(row[1], row[2]), row[2], row[2]};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(At(result, x, 0), expected[x]) << x;
}

// A grown axis takes the up filter and a shrunk one the down filter: with a
// box up and Linear down, columns repeat while rows blend.
TEST_F(ResampleEngineTest, EachAxisPicksItsOwnFilter) {
    const PlanePtr source = RandomPlane(PlaneKind::Mono, 4, 4, 5);
    const PlanePtr result = Run(source, 8, 2, {kSimple, kLinear, BoundaryMode::ExtendedEdge}, {});
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; x += 2)
            EXPECT_EQ(At(result, x, y), At(result, x + 1, y));
    const double blended = 0.25 * At(source, 0, 0) * kSampleToUnit + 0.5 * At(source, 0, 0) * kSampleToUnit +
                           0.25 * At(source, 0, 1) * kSampleToUnit;
    EXPECT_EQ(At(result, 0, 0), static_cast<Sample>(blended * kSampleScale));
}

TEST_F(ResampleEngineTest, NegativeLobesClampAtBothEnds) {
    Plane source(PlaneKind::Mono, 6, 1);
    const Sample edge[] = {0x10000000u, 0x10000000u, 0x10000000u, 0xF0000000u, 0xF0000000u, 0xF0000000u};
    std::copy_n(edge, 6, source.Row<Sample>(0));
    const PlanePtr result = Run(source, 24, 1, {kSinc, kSinc, BoundaryMode::ExtendedEdge}, {});
    const Sample* row = result->Row<Sample>(0);
    EXPECT_LT(*std::min_element(row, row + 24), 0x10000000u) << "undershoot before the edge";
    EXPECT_GT(*std::max_element(row, row + 24), 0xF0000000u) << "overshoot after it";
    Plane hard(PlaneKind::Mono, 4, 1);
    const Sample step[] = {0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu};
    std::copy_n(step, 4, hard.Row<Sample>(0));
    const PlanePtr clamped = Run(hard, 16, 1, {kCatrom, kCatrom, BoundaryMode::ExtendedEdge}, {});
    EXPECT_EQ(At(clamped, 3, 0), 0u) << "below 0 clamps to 0";
    EXPECT_EQ(At(clamped, 9, 0), 0xFFFFFFFFu) << "above 1 clamps to the largest sample";
}

TEST_F(ResampleEngineTest, StepsOncePerListAndRowAndStopsAtACancel) {
    const PlanePtr source = RandomPlane(PlaneKind::Colour, 6, 5, 3);
    Run(source, 4, 9, {}, {});
    const int width = 4, srcHeight = 5, height = 9;
    const int total = width + srcHeight + 2 * height;
    EXPECT_EQ(stepLog.steps, total);
    EXPECT_EQ(ResampleStepCount(4, 5, 9), total);
    // The first step of each of the four phases, and the very last.
    for (int cancelAt : {1, width + 1, width + srcHeight + 1, width + srcHeight + height + 1, total}) {
        stepLog = {0, cancelAt};
        Run(source, 4, 9, {}, {}, false);
        EXPECT_EQ(stepLog.steps, cancelAt) << "no step after the cancelled one";
    }
}

TEST_F(ResampleEngineTest, ARowThatCannotBeLockedFails) {
    const PlanePtr source = RandomPlane(PlaneKind::Colour, 6, 5, 3);
    // The first source row, a later one, and the first destination row.
    for (int failing : {1, 4, 6}) {
        host.faults().Clear();
        host.faults().FailNthCallOf(kHostLockColorRow, failing);
        Run(source, 8, 3, {}, {}, false);
    }
    const PlanePtr alpha = RandomPlane(PlaneKind::Mono, 6, 5, 3);
    host.faults().Clear();
    host.faults().FailNthCallOf(kHostLockMonoRow, 2);
    Run(alpha, 3, 3, {}, {}, false);
}

TEST_F(ResampleEngineTest, EmptyPlanesFail) {
    for (const auto& [width, height] : {std::pair{0, 0}, std::pair{0, 4}, std::pair{4, 0}}) {
        Plane empty(PlaneKind::Colour, width, height);
        Run(empty, 3, 3, {}, {}, false);
        EXPECT_EQ(stepLog.steps, 0);
    }
    const PlanePtr source = RandomPlane(PlaneKind::Mono, 3, 3, 1);
    Run(source, 0, 3, {}, {}, false);
}

TEST_F(ResampleEngineTest, ImageCallsSizeTheDestinationFirst) {
    const PlanePtr source = RandomPlane(PlaneKind::Colour, 10, 8, 4);
    Plane destination(PlaneKind::Colour, 2, 2);
    const ResampleSettings settings{kLanczos, kLanczos, BoundaryMode::Constant};
    ASSERT_TRUE(ResampleColorImage(source->handle(), destination.handle(), 5, 12, settings, nullptr));
    EXPECT_EQ(destination.Width(), 5);
    EXPECT_EQ(destination.Height(), 12);
    EXPECT_EQ(Samples(destination), PlainResample(*source, 5, 12, settings, {0, 0, 0}))
        << "null constant is black";

    const PlanePtr alpha = RandomPlane(PlaneKind::Mono, 10, 8, 4);
    Plane alphaOut(PlaneKind::Mono);
    ASSERT_TRUE(ResampleSingleImage(alpha->handle(), alphaOut.handle(), 3, 3, settings, 0xFFFFFFFFu));
    EXPECT_EQ(Samples(alphaOut), PlainResample(*alpha, 3, 3, settings, {0xFFFFFFFFu, 0, 0}));

    EXPECT_FALSE(ResampleColorImage(source->handle(), destination.handle(), 0, 4, settings, nullptr));
    EXPECT_FALSE(
        ResampleColorImage(source->handle(), destination.handle(), 1u << 15, 1u << 14, settings, nullptr))
        << "past the pixel limit";
    host.faults().FailNthCallOf(kHostResizeImage, 1);
    EXPECT_FALSE(ResampleColorImage(source->handle(), destination.handle(), 5, 5, settings, nullptr));
}

}  // namespace
}  // namespace qorv::rescale
