// The histogram operations without the dialog: the bin forms, and the
// sample forms through the real host services.
#include "plugins/levels/histogram_operations.h"
#include "tests/plugins_levels/levels_test_support.h"

#include "framework/core/host_services.h"

#include <numeric>

namespace qorv::levels_test {
namespace {

using levels::Bins;

ImageHistogram HistogramOf(Bins bins) {
    ImageHistogram histogram;
    histogram.Resize(static_cast<int>(bins.size()));
    histogram.bins = std::move(bins);
    histogram.sampleCount = std::accumulate(histogram.bins.begin(), histogram.bins.end(), 0u);
    histogram.ComputeBinStatistics();
    return histogram;
}

// Bin i holds 1000 + i, so every count tells where it came from.
ImageHistogram Numbered() {
    Bins bins(kLevels);
    std::iota(bins.begin(), bins.end(), 1000u);
    return HistogramOf(std::move(bins));
}

enum class BinOperation { Shift, Rotate, Scale };

struct BinCase {
    const char* name;
    BinOperation operation;
    int amount;
    unsigned low;
    unsigned high;
    std::function<Bins(const Bins&)> expected;
};

Bins RunBinCase(const BinCase& test, const ImageHistogram& source) {
    ImageHistogram result = Numbered();
    switch (test.operation) {
        case BinOperation::Shift:
            levels::ShiftHistogram(result, source, test.amount, test.low, test.high);
            break;
        case BinOperation::Rotate:
            levels::RotateHistogram(result, source, test.amount, test.low, test.high);
            break;
        case BinOperation::Scale:
            levels::ScaleHistogram(result, source, test.amount, test.low, test.high);
            break;
    }
    return result.bins;
}

TEST(LevelsBins, ShiftRotateAndScaleMoveTheWindowOnly) {
    const BinCase cases[] = {
        {"shift +3", BinOperation::Shift, 3, 10, 20,
         [](const Bins& in) {
             Bins out = in;
             for (int i = 10; i <= 12; ++i)
                 out[i] = 0;
             for (int i = 13; i <= 20; ++i)
                 out[i] = in[i - 3];
             out[20] += in[18] + in[19] + in[20];
             return out;
         }},
        {"shift -100 is cut to -10", BinOperation::Shift, -100, 10, 20,
         [](const Bins& in) {
             Bins out = in;
             out[10] = 0;
             for (int i = 10; i <= 20; ++i)
                 out[10] += in[i];
             for (int i = 11; i <= 20; ++i)
                 out[i] = 0;
             return out;
         }},
        {"rotate +3", BinOperation::Rotate, 3, 10, 20,
         [](const Bins& in) {
             Bins out = in;
             for (int i = 10; i <= 12; ++i)
                 out[i] = in[i + 8];
             for (int i = 13; i <= 20; ++i)
                 out[i] = in[i - 3];
             return out;
         }},
        {"rotate -2", BinOperation::Rotate, -2, 10, 20,
         [](const Bins& in) {
             Bins out = in;
             for (int i = 10; i <= 18; ++i)
                 out[i] = in[i + 2];
             out[19] = in[10];
             out[20] = in[11];
             return out;
         }},
        {"amount 0 copies", BinOperation::Scale, 0, 0, 255, [](const Bins& in) { return in; }},
    };
    const ImageHistogram source = Numbered();
    for (const BinCase& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(RunBinCase(test, source), test.expected(source.bins));
    }
}

TEST(LevelsBins, ScaleMovesEachBinToItsRoundedPlace) {
    Bins single(kLevels, 0);
    single[100] = 7;
    ImageHistogram result = HistogramOf(Bins(kLevels, 0));
    levels::ScaleHistogram(result, HistogramOf(single), 5, 0, 255);
    EXPECT_EQ(result.bins[102], 7u);  // 100 x (1 + 5/256) + 0.5 = 102.45
    EXPECT_EQ(result.largestBin, 7u);
    // What stretches past the top piles up there.
    const ImageHistogram numbered = Numbered();
    ImageHistogram top = HistogramOf(Bins(kLevels, 0));
    levels::ScaleHistogram(top, numbered, 200, 0, 255);
    EXPECT_EQ(std::accumulate(top.bins.begin(), top.bins.end(), 0ull),
              std::accumulate(numbered.bins.begin(), numbered.bins.end(), 0ull));
    EXPECT_GT(top.bins[255], numbered.bins[255]);

    int amount = -900;
    unsigned high = 999;
    EXPECT_DOUBLE_EQ(levels::HistogramScaleFactor(256, amount, high, 10), -245.0 / 246 + 1);
    EXPECT_EQ(amount, -245);
    EXPECT_EQ(high, 255u);
}

TEST(LevelsBins, ReverseAndEqualize) {
    ImageHistogram reversed = Numbered();
    levels::ReverseHistogram(reversed, Numbered(), 0, 255);
    for (int i = 0; i < kLevels; ++i)
        EXPECT_EQ(reversed.bins[i], 1000u + (255 - i));

    // Every pixel of the window in one bin: all of it goes to the top.
    Bins single(kLevels, 0);
    single[3] = 50;
    single[40] = 10;
    single[250] = 5;
    ImageHistogram equalized;
    levels::EqualizeHistogram(equalized, HistogramOf(single), 30, 200, 65);
    EXPECT_EQ(equalized.bins[200], 10u);
    EXPECT_EQ(equalized.bins[40], 0u);
    EXPECT_EQ(equalized.bins[3], 50u);
    EXPECT_EQ(equalized.bins[250], 5u);
    const Bins map = levels::EqualizeMapOfBins(single, 30, 200);
    EXPECT_EQ(map[30], 30u);  // the empty bins below it stay at the bottom
    EXPECT_EQ(map[40], 200u);
    EXPECT_EQ(map[3], 3u);
    // A window without counts changes nothing.
    EXPECT_EQ(levels::EqualizeMapOfBins(Bins(kLevels, 0), 0, 255)[17], 17u);
}

TEST(LevelsBins, DifferentBinCountsLeaveTheResultAlone) {
    ImageHistogram result = HistogramOf(Bins(16, 3));
    levels::ShiftHistogram(result, Numbered(), 2, 0, 255);
    levels::ReverseHistogram(result, Numbered(), 0, 255);
    EXPECT_EQ(result.bins, Bins(16, 3));
}

// The engine of this test program, bound to the host's services as a
// plug-in's table would be, with a loaded plug-in's cookie for the progress.
class LevelsSamples : public ::testing::Test {
  protected:
    void SetUp() override {
        plugin_ = &host_.Load(PluginPath("Qorv_Levels"));
        for (int index = 0; index < kServiceCount; ++index)
            Host().Store(index, host::Host::GetProc()(index));
        SetHostCookie(plugin_->cookie());
    }
    void TearDown() override { Host() = HostServices(); }

    host::Host host_;
    host::PluginLibrary* plugin_ = nullptr;
};

TEST_F(LevelsSamples, ValuesStayInsideTheirWindow) {
    // The top window: a shift that would pass 1 stops just below it, a
    // rotation comes back in at the window's bottom.
    const Sample top = 0xFFFFFFF0u;
    const Sample below = ToSample(245.5 / 256);
    Plane source(PlaneKind::Colour, 2, 1);
    Sample* row = source.Row<Sample>(0);
    const Sample pixels[] = {top, 0, 7, below, 0, 9};
    std::copy(std::begin(pixels), std::end(pixels), row);
    const Window window = Window::OfBins(246, 255);
    const levels::ValueWindow values = levels::WindowOfBins(246, 255, kLevels);
    levels::ComponentBuffer component;
    Plane shifted(PlaneKind::Colour);
    ASSERT_TRUE(levels::ShiftComponent(component, source.handle(), shifted.handle(), kComponentRed,
                                       10.0 / kLevels, values));
    EXPECT_EQ(shifted.Row<Sample>(0)[0], ToSample(1 - kTopMargin));
    EXPECT_EQ(shifted.Row<Sample>(0)[3], below);  // outside the window
    EXPECT_EQ(shifted.Row<Sample>(0)[1], 0u);
    Plane rotated(PlaneKind::Colour);
    ASSERT_TRUE(levels::RotateComponent(component, source.handle(), rotated.handle(), kComponentRed,
                                        9.0 / kLevels, values));
    EXPECT_EQ(rotated.Row<Sample>(0)[0], Rotated(top, 9, window));
    EXPECT_LT(Unit(rotated.Row<Sample>(0)[0]), 255.0 / 256);  // came back in from below
    Plane reversed(PlaneKind::Colour);
    ASSERT_TRUE(levels::ReverseComponent(component, source.handle(), reversed.handle(), kComponentGreen,
                                         levels::WindowOfBins(0, 255, kLevels)));
    EXPECT_EQ(reversed.Row<Sample>(0)[1], 0xFFFFFFFFu);  // sample 0 becomes the highest
}

// Rows are changed four samples at a time and the rest one by one: every
// operation, on samples at and beside the window's edges, at every place
// of a group and in the tail, gives the value of its definition.
TEST_F(LevelsSamples, EveryOperationMatchesItsDefinitionAcrossTheRow) {
    struct Case {
        const char* name;
        int low;
        int high;
    };
    const Case windows[] = {{"whole range", 0, 255}, {"middle", 10, 20}, {"top", 246, 255}, {"bottom", 0, 3}};
    for (const Case& test : windows) {
        SCOPED_TRACE(test.name);
        const Window window = Window::OfBins(test.low, test.high);
        std::vector<Sample> samples = {0u,          1u,          0xFFFFFFFFu, 0xFFFFFFFEu,
                                       0x7FFFFFFFu, 0x80000000u, 0x80000001u};
        for (double edge : {window.lo, window.hi}) {
            const Sample near = ToSample(edge);
            for (Sample offset : {0u, 1u, 2u})
                samples.insert(samples.end(), {near + offset, near - offset});
        }
        const PlanePtr noise = RandomPlane(9, 1, 5);
        samples.insert(samples.end(), noise->Row<Sample>(0), noise->Row<Sample>(0) + 27);
        // Two rows, the second in the opposite order: each sample meets a
        // group at another place, and the tail.
        const int width = static_cast<int>(samples.size());
        Plane source(PlaneKind::Colour, width, 2);
        for (int x = 0; x < width; ++x) {
            source.Row<Sample>(0)[3 * x + 1] = samples[static_cast<std::size_t>(x)];
            source.Row<Sample>(1)[3 * x + 1] = samples[static_cast<std::size_t>(width - 1 - x)];
        }
        const levels::ValueWindow values = levels::WindowOfBins(test.low, test.high, kLevels);
        const int span = test.high - test.low + 1;
        const Bins map = EqualizationMap(CountBins(samples), test.low, test.high);
        struct Operation {
            const char* name;
            std::function<bool(levels::ComponentBuffer&, ImageHandle, ImageHandle)> run;
            std::function<Sample(Sample)> expected;
        };
        const double factor = 1.0 + double(span - 1) / span;
        // Shift and Rotate by an amount of bins, against their definitions.
        using Engine =
            bool (*)(levels::ComponentBuffer&, ImageHandle, ImageHandle, int, double, levels::ValueWindow);
        using Definition = Sample (*)(Sample, int, Window);
        const auto byAmount = [&](const char* name, Engine engine, Definition definition, int amount) {
            return Operation{
                name,
                [&, engine, amount](levels::ComponentBuffer& buffer, ImageHandle from, ImageHandle to) {
                    return engine(buffer, from, to, kComponentGreen, double(amount) / kLevels, values);
                },
                [&, definition, amount](Sample sample) { return definition(sample, amount, window); }};
        };
        const Operation operations[] = {
            byAmount("shift up", levels::ShiftComponent, Shifted, 3),
            byAmount("shift down", levels::ShiftComponent, Shifted, -2),
            byAmount("rotate", levels::RotateComponent, Rotated, 2),
            byAmount("rotate more than once round", levels::RotateComponent, Rotated, 2 * span + 1),
            {"scale",
             [&](levels::ComponentBuffer& buffer, ImageHandle from, ImageHandle to) {
                 return levels::ScaleComponent(buffer, from, to, kComponentGreen, factor, values);
             },
             [&](Sample sample) {
                 const double value = Unit(sample);
                 if (!window.Inside(value)) return sample;
                 const double scaled = (value - window.lo) * factor + window.lo;
                 return ToSample(std::min(std::max(scaled, window.lo), window.hi - kTopMargin));
             }},
            {"reverse",
             [&](levels::ComponentBuffer& buffer, ImageHandle from, ImageHandle to) {
                 return levels::ReverseComponent(buffer, from, to, kComponentGreen, values);
             },
             [&](Sample sample) { return Reversed(sample, window); }},
            {"equalize",
             [&](levels::ComponentBuffer& buffer, ImageHandle from, ImageHandle to) {
                 return levels::EqualizeComponent(buffer, map, from, to, kComponentGreen, values);
             },
             [&](Sample sample) { return Equalized(sample, map, window); }},
        };
        levels::ComponentBuffer component;
        for (const Operation& operation : operations) {
            SCOPED_TRACE(operation.name);
            Plane result(PlaneKind::Colour);
            ASSERT_TRUE(operation.run(component, source.handle(), result.handle()));
            EXPECT_TRUE(result == *MapChannel(source, 1, operation.expected));
        }
    }
}

TEST_F(LevelsSamples, RefusedServicesAndCancelFailAndLeaveThePlainCopy) {
    PlanePtr source = RandomPlane(6, 5, 21);
    const std::size_t liveBefore = host::HostImage::LiveCount();
    const levels::ValueWindow all = levels::WindowOfBins(0, 255, kLevels);
    struct Failure {
        const char* name;
        std::function<void(host::FaultPlan&)> arrange;
        bool copied;
    };
    const Failure failures[] = {
        {"size", [](host::FaultPlan& plan) { plan.FailNthCallOf(kHostGetImageSize, 1); }, false},
        {"copy", [](host::FaultPlan& plan) { plan.FailNthCallOf(kHostCopyColorImage, 1); }, false},
        {"wrap", [](host::FaultPlan& plan) { plan.FailNthCallOf(kHostWrapBuffer, 1); }, true},
        {"extract", [](host::FaultPlan& plan) { plan.FailNthCallOf(kHostExtractComponent, 1); }, true},
        {"row lock", [](host::FaultPlan& plan) { plan.FailNthCallOf(kHostLockMonoRow, 3); }, true},
        {"progress", [](host::FaultPlan& plan) { plan.CancelNthStep(2); }, true},
        {"store", [](host::FaultPlan& plan) { plan.FailNthCallOf(kHostStoreComponent, 1); }, true},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        Plane destination(PlaneKind::Colour);
        host_.faults().Clear();
        failure.arrange(host_.faults());
        levels::ComponentBuffer component;
        EXPECT_FALSE(levels::ShiftComponent(component, source->handle(), destination.handle(), kComponentRed,
                                            0.25, all));
        if (failure.copied) {
            EXPECT_TRUE(destination == *source);
        }
        EXPECT_EQ(destination.LockedRows(), 0);
    }
    host_.faults().Clear();
    EXPECT_EQ(host::HostImage::LiveCount(), liveBefore);  // every wrapper released
}

}  // namespace
}  // namespace qorv::levels_test
