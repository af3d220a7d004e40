// What a host that takes the destination at Commit gets from each processor
// once no result stands: after a changed setting withdrew the preview, and
// after an Apply that failed or was cancelled.  The processors are driven
// through their exports alone, their dialogs by mouse and keys; the host
// core serves them and keeps nothing of its own about what is shown.
#include "plugins/canvas/resource.h"
#include "plugins/convolve/resource.h"
#include "plugins/levels/resource.h"
#include "plugins/pixelfn/resource.h"
#include "plugins/rescale/resource.h"
#include "plugins/tonecurve/resource.h"
#include "tests/plugins_pixelfn/dialog_driver.h"
#include "tests/plugins_rescale/processor_driver.h"

#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace qorv {
namespace {

using host::Plane;
using host::PlaneKind;
using mapping_test::ById;
using mapping_test::Click;
using mapping_test::Enabled;
using mapping_test::Pick;

constexpr int kCommitId = 1;
constexpr int kCancelId = 2;
constexpr int kLinearFilter = 1;
constexpr int kLevelsSteps = 12;

using Action = std::function<void(QDialog&)>;

// One processor: what makes an Apply possible, its controls, and a change
// of setting that withdraws a non-cumulative preview (none for histogram
// processing, whose previews live in the graph).
struct Processor {
    const char* name;  // the library is Qorv_<name>.so
    bool changesSize;
    int applyId;
    int cumulativeId;
    int graphId;  // 0: no graph
    Action prepare;
    Action withdraw;
    // While a result stands, a change that lets Apply run again and leaves
    // the preview as prepare made it; none where Apply stays enabled.
    Action again = nullptr;
};

void PrintTo(const Processor& processor, std::ostream* out) {
    *out << processor.name;
}

std::string ParamName(const ::testing::TestParamInfo<Processor>& info) {
    return info.param.name;
}

// A change of setting either way: the first button unless it is the one
// pressed, else the second.
Action ClickAnother(int first, int second) {
    return [first, second](QDialog& dialog) {
        auto* button = ById<QAbstractButton>(dialog, first);
        Click(dialog, button != nullptr && button->isChecked() ? second : first);
    };
}

void IncrementLevels(QDialog& dialog) {
    for (int step = 0; step < kLevelsSteps; ++step)
        Click(dialog, levels_ids::kIncrementButton);
}

const Processor kKernel{"Convolve",
                        false,
                        convolve_ids::kApplyButton,
                        convolve_ids::kCumulativeToggle,
                        convolve_ids::kGraph,
                        [](QDialog& dialog) { Pick(dialog, convolve_ids::kKernelCombo, "Sobel edges"); },
                        ClickAnother(convolve_ids::kPeriodicButton, convolve_ids::kMirrorButton)};
const Processor kPixelMap{"PixelFn",
                          false,
                          pixelfn_ids::kApplyButton,
                          pixelfn_ids::kCumulativeToggle,
                          pixelfn_ids::kGraph,
                          [](QDialog& dialog) { Pick(dialog, pixelfn_ids::kFileCombo, "Gamma"); },
                          ClickAnother(pixelfn_ids::kPeriodicButton, pixelfn_ids::kMirrorButton)};
// The tone curve withdraws at a change of the zones; moving them back shows
// the curve's preview over the whole range again.
const Processor kToneCurve{
    "ToneCurve", false, tonecurve_ids::kApplyButton, tonecurve_ids::kCumulativeToggle, tonecurve_ids::kGraph,
    [](QDialog& dialog) { Pick(dialog, tonecurve_ids::kFileCombo, "S curve"); },
    [](QDialog& dialog) {
        Click(dialog, tonecurve_ids::kLowUpButton);
        Click(dialog, tonecurve_ids::kLowDownButton);
    },
    // The steepness at the midpoint it was loaded with.
    [](QDialog& dialog) { mapping_test::Type(dialog, tonecurve_ids::kVariableEdits[0], "11"); }};
const Processor kLevels{
    "Levels",        false,   levels_ids::kApplyButton, levels_ids::kCumulativeToggle, levels_ids::kGraph,
    IncrementLevels, nullptr, IncrementLevels};
const Processor kResample{
    "Rescale",
    true,
    rescale::kApplyButton,
    rescale::kCumulativeButton,
    0,
    [](QDialog& dialog) { test::Type(dialog, rescale::kWidthEdit, "20"); },
    [](QDialog& dialog) {
        const auto* filters = ById<QComboBox>(dialog, rescale::kUpscaleCombo);
        ASSERT_NE(filters, nullptr);
        test::Pick(dialog, rescale::kUpscaleCombo,
                   filters->currentIndex() == kLinearFilter ? kLinearFilter + 1 : kLinearFilter);
    }};
const Processor kRedimension{"Canvas",
                             true,
                             canvas::kApplyButton,
                             canvas::kCumulativeButton,
                             0,
                             [](QDialog& dialog) { test::Type(dialog, canvas::kWidthEdit, "20"); },
                             ClickAnother(canvas::kFirstAnchorButton, canvas::kFirstAnchorButton + 1)};

// The size and samples of a plane.
struct PlaneState {
    int width;
    int height;
    std::vector<Sample> samples;
    bool operator==(const PlaneState&) const = default;
};
PlaneState StateOf(const Plane& plane) {
    return {plane.Width(), plane.Height(), test::Samples(plane)};
}

class ProcessorTest : public ::testing::TestWithParam<Processor> {
  protected:
    ProcessorTest()
        : driver(std::string("Qorv_") + GetParam().name + ".so",
                 {256, QORV_SOURCE_DIR "/examples/definitions", {}}),
          colour(test::RandomPlane(PlaneKind::Colour, 16, 12, 1)),
          alpha(test::RandomPlane(PlaneKind::Mono, 16, 12, 2)),
          dstColour(std::make_unique<Plane>(PlaneKind::Colour)),
          dstAlpha(std::make_unique<Plane>(PlaneKind::Mono)) {}

    // dllImageProcess, with the alpha plane for the processors that change
    // the size; the destination starts empty, as a host may hand it over.
    test::ProcessResult Run(bool keep, const Action& act) {
        return driver.Process(keep, true, GetParam().changesSize, *colour, *alpha, *dstColour, *dstAlpha,
                              act);
    }

    void Apply(QDialog& dialog) { Click(dialog, GetParam().applyId); }

    // The destination holds the source planes, in size and samples.
    void ExpectSourceInDestination() {
        EXPECT_EQ(StateOf(*dstColour), StateOf(*colour));
        if (GetParam().changesSize) {
            EXPECT_EQ(StateOf(*dstAlpha), StateOf(*alpha));
        }
    }

    // The last notice names no plane, in the processor's own mode.
    bool LastNoticeWithdraws() {
        const std::vector<test::ChangeNotice>& notices = driver.ui().notices;
        if (notices.empty() || !notices.back().Withdrawal()) return false;
        return notices.back().mode == (GetParam().changesSize ? kSizeMayChange : kSameSize);
    }

    QImage Graph(QDialog& dialog) {
        QWidget* graph = ById(dialog, GetParam().graphId);
        EXPECT_NE(graph, nullptr);
        return graph != nullptr ? graph->grab().toImage() : QImage();
    }

    test::ProcessorDriver driver;
    std::unique_ptr<Plane> colour, alpha, dstColour, dstAlpha;
};

using WithdrawnPreviewTest = ProcessorTest;

// Apply, then a changed setting: the preview goes, and with it the result
// from the destination, which holds the source again.  A histogram
// processor then has nothing to commit; a dialog that changes the size
// keeps Commit, which gives the image as it was, and as a kept dialog it
// leaves every further image as it is.
TEST_P(WithdrawnPreviewTest, LeavesTheSourceToCommitAndNothingToRepeat) {
    const Processor& processor = GetParam();
    const test::ProcessResult result = Run(true, [&](QDialog& dialog) {
        processor.prepare(dialog);
        Apply(dialog);
        ASSERT_NE(StateOf(*dstColour), StateOf(*colour)) << "the Apply changed nothing";
        ASSERT_TRUE(Enabled(dialog, kCommitId));
        processor.withdraw(dialog);
        EXPECT_TRUE(LastNoticeWithdraws());
        ExpectSourceInDestination();
        if (!processor.changesSize) {
            EXPECT_FALSE(Enabled(dialog, kCommitId)) << "no result stands";
            Click(dialog, kCancelId);
            return;
        }
        Click(dialog, kCommitId);
    });
    if (!processor.changesSize) {
        EXPECT_EQ(result.result, 0);
        return;
    }
    ASSERT_EQ(result.result, 1);
    ExpectSourceInDestination();
    ASSERT_NE(result.kept, nullptr);
    const auto further = test::RandomPlane(PlaneKind::Colour, 9, 7, 3);
    const auto furtherAlpha = test::RandomPlane(PlaneKind::Mono, 9, 7, 4);
    Plane out(PlaneKind::Colour, 30, 30), outAlpha(PlaneKind::Mono, 30, 30);
    EXPECT_EQ(driver.Next(false, result.kept, true, true, further.get(), furtherAlpha.get(), &out, &outAlpha),
              1);
    EXPECT_EQ(StateOf(out), StateOf(*further)) << "the repeat changed the image";
    EXPECT_EQ(StateOf(outAlpha), StateOf(*furtherAlpha));
    EXPECT_EQ(driver.Next(true, result.kept, false, false, nullptr, nullptr, nullptr, nullptr), 1);
}

// Cumulative Applies stand while the mode is on; once it is off, a changed
// setting withdraws them all and the source stands again.
TEST_P(WithdrawnPreviewTest, CumulativeResultsGoOnceTheModeIsOff) {
    const Processor& processor = GetParam();
    // A cumulative Apply reads the destination: here, as a host hands it
    // over for that, a copy of the source.
    dstColour = test::RandomPlane(PlaneKind::Colour, 16, 12, 1);
    dstAlpha = test::RandomPlane(PlaneKind::Mono, 16, 12, 2);
    Run(false, [&](QDialog& dialog) {
        Click(dialog, processor.cumulativeId);
        processor.prepare(dialog);
        Apply(dialog);
        if (Enabled(dialog, processor.applyId)) Apply(dialog);
        const PlaneState applied = StateOf(*dstColour);
        ASSERT_NE(applied, StateOf(*colour));
        processor.withdraw(dialog);
        EXPECT_EQ(StateOf(*dstColour), applied) << "a cumulative result stays";
        EXPECT_TRUE(Enabled(dialog, kCommitId));
        Click(dialog, processor.cumulativeId);
        processor.withdraw(dialog);
        EXPECT_TRUE(LastNoticeWithdraws());
        ExpectSourceInDestination();
    });
}

INSTANTIATE_TEST_SUITE_P(Processors, WithdrawnPreviewTest,
                         ::testing::Values(kKernel, kPixelMap, kToneCurve, kResample, kRedimension),
                         ParamName);

using HistogramAfterApplyTest = ProcessorTest;

// The graph shows the histograms of what the destination holds: after an
// Apply the result's, and once no result stands (withdrawn, cancelled,
// failed) the source's again, with the change still pending previewed from
// it; Commit is enabled exactly while a result stands.
TEST_P(HistogramAfterApplyTest, TheGraphAndCommitFollowWhatStands) {
    const Processor& processor = GetParam();
    Run(false, [&](QDialog& dialog) {
        processor.prepare(dialog);
        const QImage source = Graph(dialog);
        Apply(dialog);
        ASSERT_NE(StateOf(*dstColour), StateOf(*colour)) << "the Apply changed nothing";
        EXPECT_TRUE(Enabled(dialog, kCommitId));
        if (processor.withdraw) {
            processor.withdraw(dialog);
            EXPECT_EQ(Graph(dialog), source) << "withdrawn";
            EXPECT_FALSE(Enabled(dialog, kCommitId)) << "withdrawn";
            Apply(dialog);
        }
        // A cancel, and a refusal before anything was written.
        const std::pair<const char*, std::function<void()>> faults[] = {
            {"cancelled", [&] { driver.host().faults().CancelNthStep(1); }},
            {"size refused", [&] { driver.host().faults().FailNthCallOf(kHostGetImageSize, 1); }},
        };
        for (const auto& [fault, arm] : faults) {
            SCOPED_TRACE(fault);
            if (processor.again) processor.again(dialog);
            arm();
            Apply(dialog);
            driver.host().faults().Clear();
            EXPECT_EQ(Graph(dialog), source);
            EXPECT_FALSE(Enabled(dialog, kCommitId));
            EXPECT_TRUE(LastNoticeWithdraws());
            ExpectSourceInDestination();
            Apply(dialog);
            EXPECT_TRUE(Enabled(dialog, kCommitId)) << "applied again";
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Processors, HistogramAfterApplyTest,
                         ::testing::Values(kKernel, kPixelMap, kToneCurve, kLevels), ParamName);

}  // namespace
}  // namespace qorv
