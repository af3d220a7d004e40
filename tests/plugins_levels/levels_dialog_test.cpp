// Qorv_Levels run through dllImageProcess in its real dialog, driven by
// control id and mouse events, and repeated through dllImageProcessNext.
// Every result is checked against values computed here from the
// definitions of the operations.
#include "plugins/levels/resource.h"
#include "tests/platform/qt_app.h"
#include "tests/plugins_levels/levels_test_support.h"

#include <QComboBox>
#include <QImage>

namespace qorv::levels_test {
namespace {

using namespace levels_ids;

constexpr int kWidth = 41;
constexpr int kHeight = 29;
constexpr int kRed = 0;
int untouchedMarker = 0;
void* const kUntouched = &untouchedMarker;  // what dialogOut holds unless written

class LevelsDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::EnsureApplication();
        host_ = std::make_unique<host::Host>();
        host_->SetUi(&ui_);
    }

    void Load(bool withHsv = false) {
        if (withHsv) hsv_ = &host_->Load(PluginPath("Qorv_HSV"));
        levels_ = &host_->Load(PluginPath("Qorv_Levels"));
        process_ = levels_->Export<DllImageProcessFn>("dllImageProcess");
        next_ = levels_->Export<DllImageProcessNextFn>("dllImageProcessNext");
        ASSERT_NE(process_, nullptr);
        ASSERT_NE(next_, nullptr);
    }

    struct Outcome {
        int result;
        int colourModified;
        int alphaModified;
        void* kept;
    };

    Outcome Process(Plane& source, Plane& destination, bool keep = false, bool doColour = true) {
        Outcome outcome{0, -7, -7, kUntouched};
        outcome.result = process_(nullptr, keep ? 1 : 0, doColour ? 1 : 0, 0, source.handle(), nullptr, 0,
                                  &outcome.colourModified, &outcome.alphaModified, destination.handle(),
                                  nullptr, &outcome.kept);
        return outcome;
    }

    int Next(void* kept, Plane* source, Plane* destination, bool doColour = true) {
        return next_(kept == nullptr ? 1 : 0, kept, doColour ? 1 : 0, 0, source ? source->handle() : nullptr,
                     nullptr, 0, 0, destination ? destination->handle() : nullptr, nullptr);
    }
    int Finish(void* kept) { return next_(1, kept, 0, 0, nullptr, nullptr, 0, 0, nullptr, nullptr); }

    RecordingUi ui_;
    std::unique_ptr<host::Host> host_;
    host::PluginLibrary* hsv_ = nullptr;
    host::PluginLibrary* levels_ = nullptr;
    DllImageProcessFn process_ = nullptr;
    DllImageProcessNextFn next_ = nullptr;
};

bool Enabled(QDialog& dialog, int id) {
    return ById(dialog, id)->isEnabled();
}

void ClickTimes(QDialog& dialog, int id, int times) {
    for (int i = 0; i < times; ++i)
        Click(dialog, id);
}

// A point of the plot over a bin: the plot begins 6 pixels in and spreads
// the bins over its width less one pixel.
QPoint BinPoint(QWidget& graph, int bin) {
    const double xScale = (graph.width() - 12 - 1) / double(kLevels);
    EXPECT_GT(xScale, 1.0) << "every bin has a pixel of its own";
    return {6 + static_cast<int>(std::ceil(bin * xScale)), graph.height() / 2};
}

void DoubleClick(QWidget& graph, Qt::MouseButton button, QPoint at) {
    SendMouse(&graph, QEvent::MouseButtonPress, button, at, button);
    SendMouse(&graph, QEvent::MouseButtonRelease, button, at, Qt::NoButton);
    SendMouse(&graph, QEvent::MouseButtonDblClick, button, at, button);
    SendMouse(&graph, QEvent::MouseButtonRelease, button, at, Qt::NoButton);
}

void Drag(QWidget& graph, QPoint from, QPoint to) {
    SendMouse(&graph, QEvent::MouseButtonPress, Qt::LeftButton, from, Qt::LeftButton);
    SendMouse(&graph, QEvent::MouseMove, Qt::NoButton, to, Qt::LeftButton);
    SendMouse(&graph, QEvent::MouseButtonRelease, Qt::LeftButton, to, Qt::NoButton);
}

TEST_F(LevelsDialogTest, ShiftAppliedAndCommitted) {
    Load();
    PlanePtr source = RandomPlane(kWidth, kHeight, 1);
    Plane destination(PlaneKind::Colour);
    WhenDialogOpens([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Histogram Processing");
        EXPECT_FALSE(Enabled(dialog, kApplyButton));
        EXPECT_FALSE(Enabled(dialog, kCommitButton));
        // The window at its widest: only the inward zone moves are possible.
        EXPECT_FALSE(Enabled(dialog, kLowDownButton));
        EXPECT_TRUE(Enabled(dialog, kLowUpButton));
        EXPECT_TRUE(Enabled(dialog, kHighDownButton));
        EXPECT_FALSE(Enabled(dialog, kHighUpButton));
        EXPECT_FALSE(Enabled(dialog, kRemoveZonesButton));
        ClickTimes(dialog, kIncrementButton, 7);
        Click(dialog, kDecrementButton);
        EXPECT_TRUE(Enabled(dialog, kApplyButton));
        Click(dialog, kApplyButton);
        EXPECT_TRUE(Enabled(dialog, kCommitButton));
        EXPECT_FALSE(Enabled(dialog, kApplyButton));  // the amount is back to 0
        Click(dialog, kCommitButton);
    });
    const Outcome outcome = Process(*source, destination);
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.colourModified, 1);
    EXPECT_EQ(outcome.alphaModified, -7);
    EXPECT_EQ(outcome.kept, kUntouched);
    const PlanePtr expected =
        MapChannel(*source, kRed, [](Sample s) { return Shifted(s, 6, Window::OfBins(0, 255)); });
    EXPECT_TRUE(destination == *expected);
    ASSERT_EQ(ui_.changes.size(), 1u);
    EXPECT_EQ(ui_.changes[0].mode, 0);
    EXPECT_TRUE(ui_.changes[0].colour);
    EXPECT_FALSE(ui_.changes[0].alpha);
    EXPECT_EQ(ui_.changes[0].colourImage, &destination);
    EXPECT_EQ(ui_.progressTexts, std::vector<std::string>{"Applying histogram function"});
    EXPECT_EQ(ui_.progressEnds, 1);
}

// A host may give null for any output it does not want, the kept dialog
// included: Commit then hands out nothing and still counts as done.
TEST_F(LevelsDialogTest, NullOutputsAreOutputsNotWanted) {
    Load();
    PlanePtr source = RandomPlane(kWidth, kHeight, 1);
    for (int keep : {0, 1}) {
        SCOPED_TRACE(keep);
        Plane destination(PlaneKind::Colour);
        WhenDialogOpens([&](QDialog& dialog) {
            ClickTimes(dialog, kIncrementButton, 6);
            Click(dialog, kApplyButton);
            Click(dialog, kCommitButton);
        });
        EXPECT_EQ(process_(nullptr, keep, 1, 0, source->handle(), nullptr, 0, nullptr, nullptr,
                           destination.handle(), nullptr, nullptr),
                  1);
        const PlanePtr expected =
            MapChannel(*source, kRed, [](Sample s) { return Shifted(s, 6, Window::OfBins(0, 255)); });
        EXPECT_TRUE(destination == *expected);
    }
    for (const char* processor :
         {"Qorv_Convolve", "Qorv_PixelFn", "Qorv_ToneCurve", "Qorv_Levels", "Qorv_Rescale", "Qorv_Canvas"}) {
        SCOPED_TRACE(processor);
        host::PluginLibrary& plugin =
            processor == std::string("Qorv_Levels") ? *levels_ : host_->Load(PluginPath(processor));
        auto info = plugin.Export<DllImageProcessorInfoFn>("dllImageProcessorInfo");
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    }
}

// The component buffer is lent to the host for one operation at a time: a
// kept dialog holds no wrapper between the calls of the host, and a wrap
// that fails fails that repeat alone.
TEST_F(LevelsDialogTest, AKeptDialogHoldsNoWrapperBetweenCalls) {
    Load();
    PlanePtr source = RandomPlane(kWidth, kHeight, 8);
    Plane destination(PlaneKind::Colour);
    WhenDialogOpens([&](QDialog& dialog) {
        ClickTimes(dialog, kIncrementButton, 4);
        Click(dialog, kApplyButton);
        Click(dialog, kCommitButton);
    });
    const std::size_t images = host::HostImage::LiveCount();
    const Outcome outcome = Process(*source, destination, true);
    ASSERT_EQ(outcome.result, 1);
    EXPECT_EQ(host::HostImage::LiveCount(), images) << "a wrapper outlived the call";
    PlanePtr further = RandomPlane(7, 5, 9);
    Plane furtherDestination(PlaneKind::Colour);
    const std::size_t withFurther = host::HostImage::LiveCount();
    host_->faults().FailNthCallOf(kHostWrapBuffer, 1);
    EXPECT_EQ(Next(outcome.kept, further.get(), &furtherDestination), -1);
    EXPECT_EQ(Next(outcome.kept, further.get(), &furtherDestination), 1);
    EXPECT_TRUE(furtherDestination ==
                *MapChannel(*further, kRed, [](Sample s) { return Shifted(s, 4, Window::OfBins(0, 255)); }));
    EXPECT_EQ(host::HostImage::LiveCount(), withFurther);
    EXPECT_EQ(Finish(outcome.kept), 1);
}

TEST_F(LevelsDialogTest, DraggingInTheGraphSetsTheAmountOfRotate) {
    Load();
    PlanePtr source = RandomPlane(kWidth, kHeight, 2);
    Plane destination(PlaneKind::Colour);
    WhenDialogOpens([&](QDialog& dialog) {
        Click(dialog, kRotateButton);
        QWidget* graph = ById(dialog, kGraph);
        ASSERT_NE(graph, nullptr);
        Drag(*graph, {40, 60}, {65, 50});  // 25 pixels to the right; the height is not used
        Click(dialog, kApplyButton);
        Click(dialog, kCommitButton);
    });
    ASSERT_EQ(Process(*source, destination).result, 1);
    const PlanePtr expected =
        MapChannel(*source, kRed, [](Sample s) { return Rotated(s, 25, Window::OfBins(0, 255)); });
    EXPECT_TRUE(destination == *expected);
}

TEST_F(LevelsDialogTest, PreviewInTheGraphIsWithdrawnWhenTheOperationChanges) {
    Load();
    PlanePtr source = RandomPlane(kWidth, kHeight, 3);
    Plane destination(PlaneKind::Colour);
    WhenDialogOpens([&](QDialog& dialog) {
        QWidget* graph = ById(dialog, kGraph);
        const QImage unchanged = graph->grab().toImage();
        ClickTimes(dialog, kIncrementButton, 30);
        EXPECT_NE(graph->grab().toImage(), unchanged);  // the shifted histogram is shown
        Click(dialog, kScaleButton);
        EXPECT_EQ(graph->grab().toImage(), unchanged);
        EXPECT_FALSE(Enabled(dialog, kApplyButton));
        // The current operation cannot be switched off.
        Click(dialog, kScaleButton);
        EXPECT_TRUE(ById<QAbstractButton>(dialog, kScaleButton)->isChecked());
        EXPECT_FALSE(ById<QAbstractButton>(dialog, kShiftButton)->isChecked());
    });
    EXPECT_EQ(Process(*source, destination).result, 0);
    EXPECT_TRUE(ui_.changes.empty());
}

// Reverse releases the three toggles and stops the graph's drag; Shift
// takes both back.
TEST_F(LevelsDialogTest, ButtonsCarryTheirTipsAndFixedOperationsReleaseTheToggles) {
    Load();
    PlanePtr source = RandomPlane(kWidth, kHeight, 12);
    Plane destination(PlaneKind::Colour);
    WhenDialogOpens([&](QDialog& dialog) {
        const std::pair<int, const char*> tips[] = {
            {kShiftButton, "Shift Histogram"},         {kRotateButton, "Rotate Histogram"},
            {kScaleButton, "Scale Histogram"},         {kReverseButton, "Reverse Histogram"},
            {kEqualizeButton, "Equalize Histogram"},   {kIncrementButton, "Increment Operation"},
            {kDecrementButton, "Decrement Operation"},
        };
        for (const auto& [id, tip] : tips)
            EXPECT_EQ(ById<QAbstractButton>(dialog, id)->toolTip(), QString::fromUtf8(tip)) << id;
        QWidget* graph = ById(dialog, kGraph);
        ASSERT_NE(graph, nullptr);
        Click(dialog, kReverseButton);
        for (int toggle : {kShiftButton, kRotateButton, kScaleButton})
            EXPECT_FALSE(ById<QAbstractButton>(dialog, toggle)->isChecked()) << toggle;
        EXPECT_FALSE(Enabled(dialog, kIncrementButton));
        // A press shows the drag cursor only where a drag sets an amount.
        const auto pressedCursor = [graph] {
            SendMouse(graph, QEvent::MouseButtonPress, Qt::LeftButton, {40, 60}, Qt::LeftButton);
            const Qt::CursorShape shape = graph->cursor().shape();
            SendMouse(graph, QEvent::MouseButtonRelease, Qt::LeftButton, {40, 60}, Qt::NoButton);
            return shape;
        };
        const Qt::CursorShape reverseCursor = pressedCursor();
        const QImage reversed = graph->grab().toImage();
        Click(dialog, kShiftButton);
        EXPECT_TRUE(ById<QAbstractButton>(dialog, kShiftButton)->isChecked());
        EXPECT_TRUE(Enabled(dialog, kIncrementButton));
        EXPECT_NE(pressedCursor(), reverseCursor);
        const QImage plain = graph->grab().toImage();
        EXPECT_NE(plain, reversed);  // the reversed preview is withdrawn
        Drag(*graph, {40, 60}, {65, 60});
        EXPECT_NE(graph->grab().toImage(), plain);
        EXPECT_TRUE(Enabled(dialog, kApplyButton));
    });
    EXPECT_EQ(Process(*source, destination).result, 0);
}

TEST_F(LevelsDialogTest, ReverseInsideZonesSetByButtonsAndByMouse) {
    Load();
    PlanePtr source = RandomPlane(kWidth, kHeight, 4);
    Plane destination(PlaneKind::Colour);
    WhenDialogOpens([&](QDialog& dialog) {
        ClickTimes(dialog, kLowUpButton, 12);
        Click(dialog, kLowDownButton);
        EXPECT_TRUE(Enabled(dialog, kRemoveZonesButton));
        QWidget* graph = ById(dialog, kGraph);
        DoubleClick(*graph, Qt::RightButton, BinPoint(*graph, 200));
        // Left of the plot nothing happens.
        DoubleClick(*graph, Qt::LeftButton, {2, graph->height() / 2});
        EXPECT_TRUE(Enabled(dialog, kHighUpButton));
        Click(dialog, kReverseButton);
        EXPECT_FALSE(Enabled(dialog, kIncrementButton));
        Click(dialog, kApplyButton);
        Click(dialog, kCommitButton);
    });
    ASSERT_EQ(Process(*source, destination).result, 1);
    const PlanePtr expected =
        MapChannel(*source, kRed, [](Sample s) { return Reversed(s, Window::OfBins(11, 200)); });
    EXPECT_TRUE(destination == *expected);
}

// The plot's last column lies past the last bin's place: the high edge set
// there is the last bin, and Reverse mirrors within [0, 1).
TEST_F(LevelsDialogTest, HighEdgeSetAtThePlotsLastColumnIsTheLastBin) {
    Load();
    PlanePtr source = RandomPlane(kWidth, kHeight, 6);
    source->Row<Sample>(0)[0] = 0x80000000u;
    Plane destination(PlaneKind::Colour);
    WhenDialogOpens([&](QDialog& dialog) {
        Click(dialog, kHighDownButton);
        QWidget* graph = ById(dialog, kGraph);
        DoubleClick(*graph, Qt::RightButton, {graph->width() - 6, graph->height() / 2});
        EXPECT_FALSE(Enabled(dialog, kHighUpButton));
        EXPECT_FALSE(Enabled(dialog, kRemoveZonesButton));
        Click(dialog, kReverseButton);
        Click(dialog, kApplyButton);
        Click(dialog, kCommitButton);
    });
    ASSERT_EQ(Process(*source, destination).result, 1);
    EXPECT_EQ(destination.Row<Sample>(0)[0], 0x7FFFFFFFu);
    const PlanePtr expected =
        MapChannel(*source, kRed, [](Sample s) { return Reversed(s, Window::OfBins(0, 255)); });
    EXPECT_TRUE(destination == *expected);
}

TEST_F(LevelsDialogTest, LowEdgeSetByDoubleClickShiftsOnlyAboveIt) {
    Load();
    PlanePtr source = RandomPlane(kWidth, kHeight, 5);
    Plane destination(PlaneKind::Colour);
    WhenDialogOpens([&](QDialog& dialog) {
        QWidget* graph = ById(dialog, kGraph);
        DoubleClick(*graph, Qt::LeftButton, BinPoint(*graph, 64));
        EXPECT_TRUE(Enabled(dialog, kLowDownButton));
        ClickTimes(dialog, kDecrementButton, 9);
        Click(dialog, kApplyButton);
        Click(dialog, kCommitButton);
    });
    ASSERT_EQ(Process(*source, destination).result, 1);
    const PlanePtr expected =
        MapChannel(*source, kRed, [](Sample s) { return Shifted(s, -9, Window::OfBins(64, 255)); });
    EXPECT_TRUE(destination == *expected);
}

TEST_F(LevelsDialogTest, CumulativeApplyBuildsOnTheLastOneOtherwiseStartsAfresh) {
    for (const bool cumulative : {false, true}) {
        SCOPED_TRACE(cumulative ? "cumulative" : "afresh");
        host_.reset();
        SetUp();
        Load();
        PlanePtr source = RandomPlane(kWidth, kHeight, 6);
        Plane destination(PlaneKind::Colour);
        WhenDialogOpens([&](QDialog& dialog) {
            EXPECT_FALSE(ById<QAbstractButton>(dialog, kCumulativeToggle)->isChecked());
            if (cumulative) Click(dialog, kCumulativeToggle);
            for (int apply = 0; apply < 2; ++apply) {
                ClickTimes(dialog, kIncrementButton, 10);
                Click(dialog, kApplyButton);
            }
            Click(dialog, kCommitButton);
        });
        ASSERT_EQ(Process(*source, destination).result, 1);
        const Window all = Window::OfBins(0, 255);
        const PlanePtr expected = MapChannel(*source, kRed, [&](Sample s) {
            return cumulative ? Shifted(Shifted(s, 10, all), 10, all) : Shifted(s, 10, all);
        });
        EXPECT_TRUE(destination == *expected);
    }
}

TEST_F(LevelsDialogTest, CancelReportsNothingModified) {
    Load();
    PlanePtr source = RandomPlane(kWidth, kHeight, 7);
    Plane destination(PlaneKind::Colour);
    WhenDialogOpens([&](QDialog& dialog) {
        ClickTimes(dialog, kIncrementButton, 3);
        Click(dialog, kApplyButton);
        Click(dialog, kCancelButton);
    });
    const Outcome outcome = Process(*source, destination, true);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.colourModified, -7);
    EXPECT_EQ(outcome.kept, kUntouched);
}

TEST_F(LevelsDialogTest, CancelledProgressPutsTheSourceBack) {
    Load();
    PlanePtr source = RandomPlane(kWidth, kHeight, 8);
    Plane destination(PlaneKind::Colour);
    WhenDialogOpens([&](QDialog& dialog) {
        ClickTimes(dialog, kIncrementButton, 4);
        host_->faults().CancelNthStep(5);
        Click(dialog, kApplyButton);
        EXPECT_TRUE(destination == *source);
        EXPECT_FALSE(Enabled(dialog, kCommitButton));
        EXPECT_TRUE(Enabled(dialog, kApplyButton));  // the preview is still pending
        // A second try goes through.
        Click(dialog, kApplyButton);
        Click(dialog, kCommitButton);
    });
    ASSERT_EQ(Process(*source, destination).result, 1);
    EXPECT_EQ(ui_.progressEnds, 2);
    // The cancelled Apply tells the host that no result stands, the second
    // one that the destination holds its result.
    ASSERT_EQ(ui_.changes.size(), 2u);
    EXPECT_TRUE(!ui_.changes[0].colour && !ui_.changes[0].alpha && ui_.changes[0].colourImage == nullptr);
    EXPECT_TRUE(ui_.changes[1].colour && ui_.changes[1].colourImage != nullptr);
    const PlanePtr expected =
        MapChannel(*source, kRed, [](Sample s) { return Shifted(s, 4, Window::OfBins(0, 255)); });
    EXPECT_TRUE(destination == *expected);
}

// Equalize maps by the histogram of the plane that the Apply reads (here
// the source, though an earlier Apply changed the working plane), and a
// kept dialog repeats that very map on a further image of another size.
TEST_F(LevelsDialogTest, EqualizeMapsByTheReadPlaneAndRepeatsThatMap) {
    Load();
    PlanePtr source = RandomPlane(kWidth, kHeight, 9);
    Plane destination(PlaneKind::Colour);
    WhenDialogOpens([&](QDialog& dialog) {
        EXPECT_TRUE(ById(dialog, kCumulativeToggle)->isHidden());
        ClickTimes(dialog, kIncrementButton, 40);
        Click(dialog, kApplyButton);
        ClickTimes(dialog, kLowUpButton, 20);
        Click(dialog, kEqualizeButton);
        EXPECT_FALSE(Enabled(dialog, kDecrementButton));
        Click(dialog, kApplyButton);
        Click(dialog, kCommitButton);
    });
    const Outcome outcome = Process(*source, destination, true);
    ASSERT_EQ(outcome.result, 1);
    ASSERT_NE(outcome.kept, kUntouched);
    ASSERT_NE(outcome.kept, nullptr);
    const Window window = Window::OfBins(20, 255);
    const Bins map = EqualizationMap(CountBins(Component(*source, kRed)), 20, 255);
    const PlanePtr expected = MapChannel(*source, kRed, [&](Sample s) { return Equalized(s, map, window); });
    EXPECT_TRUE(destination == *expected);

    PlanePtr further = RandomPlane(13, 57, 10);
    Plane furtherDestination(PlaneKind::Colour);
    EXPECT_EQ(Next(outcome.kept, further.get(), &furtherDestination), 1);
    const PlanePtr furtherExpected =
        MapChannel(*further, kRed, [&](Sample s) { return Equalized(s, map, window); });
    EXPECT_TRUE(furtherDestination == *furtherExpected);
    EXPECT_EQ(Finish(outcome.kept), 1);
}

TEST_F(LevelsDialogTest, KeptDialogRepeatsOnFurtherImagesUntilFinished) {
    Load();
    PlanePtr source = RandomPlane(kWidth, kHeight, 11);
    Plane destination(PlaneKind::Colour);
    WhenDialogOpens([&](QDialog& dialog) {
        ClickTimes(dialog, kHighDownButton, 55);
        ClickTimes(dialog, kIncrementButton, 12);
        Click(dialog, kApplyButton);
        Click(dialog, kCommitButton);
    });
    const Outcome outcome = Process(*source, destination, true);
    ASSERT_EQ(outcome.result, 1);
    const Window window = Window::OfBins(0, 200);
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{64, 3}}) {
        PlanePtr further = RandomPlane(width, height, 12 + width);
        Plane furtherDestination(PlaneKind::Colour);
        EXPECT_EQ(Next(outcome.kept, further.get(), &furtherDestination), 1);
        const PlanePtr expected =
            MapChannel(*further, kRed, [&](Sample s) { return Shifted(s, 12, window); });
        EXPECT_TRUE(furtherDestination == *expected);
    }
    // Without colour processing the further image is only copied.
    PlanePtr plain = RandomPlane(5, 5, 20);
    Plane plainDestination(PlaneKind::Colour);
    EXPECT_EQ(Next(outcome.kept, plain.get(), &plainDestination, false), 1);
    EXPECT_TRUE(plainDestination == *plain);
    // A refused copy fails the repeat; the dialog stays valid.
    host_->faults().FailNthCallOf(kHostCopyColorImage, 1);
    EXPECT_EQ(Next(outcome.kept, plain.get(), &plainDestination), -1);
    EXPECT_EQ(Finish(outcome.kept), 1);
    EXPECT_EQ(Finish(nullptr), 1);
}

// On the value component of HSV, the host converts each pixel to HSV, the
// value is shifted and the pixel converted back.
TEST_F(LevelsDialogTest, ShiftOfAnHsvComponent) {
    Load(true);
    PlanePtr source = RandomPlane(kWidth, kHeight, 13);
    Plane destination(PlaneKind::Colour);
    WhenDialogOpens([&](QDialog& dialog) {
        auto* combo = ById<QComboBox>(dialog, kComponentCombo);
        ASSERT_NE(combo, nullptr);
        const int value = combo->findText("HSV-Value");
        ASSERT_GT(value, 0);
        combo->setFocus();
        for (int step = 0; step < value; ++step)
            QTest::keyClick(combo, Qt::Key_Down);
        EXPECT_EQ(combo->currentText(), "HSV-Value");
        ClickTimes(dialog, kIncrementButton, 20);
        Click(dialog, kApplyButton);
        Click(dialog, kCommitButton);
    });
    ASSERT_EQ(Process(*source, destination).result, 1);

    auto toHsv = hsv_->Export<DllRgbToSpaceFn>("dllRGB2XYZ");
    auto toRgb = hsv_->Export<DllSpaceToRgbFn>("dllXYZ2RGB");
    ASSERT_NE(toHsv, nullptr);
    ASSERT_NE(toRgb, nullptr);
    Plane expected(PlaneKind::Colour, kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        Sample* row = expected.Row<Sample>(y);
        toHsv(kWidth, source->Row<Sample>(y), row);
        for (int x = 0; x < kWidth; ++x)
            row[3 * x + 2] = Shifted(row[3 * x + 2], 20, Window::OfBins(0, 255));
        toRgb(kWidth, row, row);
    }
    EXPECT_TRUE(destination == expected);
}

// With no component chosen Apply has nothing to work on.
TEST_F(LevelsDialogTest, WithoutCurrentComponentApplyChangesNothing) {
    Load();
    PlanePtr source = RandomPlane(kWidth, kHeight, 14);
    Plane destination(PlaneKind::Colour);
    // The host reports no components at all.
    host_->faults().FailAllCallsOf(kHostEnumComponents);
    WhenDialogOpens([&](QDialog& dialog) {
        auto* combo = ById<QComboBox>(dialog, kComponentCombo);
        EXPECT_EQ(combo->count(), 0);
        ClickTimes(dialog, kIncrementButton, 3);
        Click(dialog, kReverseButton);
        Click(dialog, kEqualizeButton);
        EXPECT_FALSE(Enabled(dialog, kApplyButton));
        Click(dialog, kApplyButton);
        Click(dialog, kCancelButton);
    });
    EXPECT_EQ(Process(*source, destination).result, 0);
    EXPECT_TRUE(destination == *source);
    EXPECT_TRUE(ui_.changes.empty());
}

TEST_F(LevelsDialogTest, RefusedRequestsShowNoDialog) {
    Load();
    PlanePtr source = RandomPlane(4, 4, 15);
    Plane destination(PlaneKind::Colour, 2, 2);
    EXPECT_EQ(Process(*source, destination, false, false).result, -1);
    host_->faults().FailNthCallOf(kHostGetConfig, 1);
    EXPECT_EQ(Process(*source, destination).result, -1);
    EXPECT_TRUE(destination == Plane(PlaneKind::Colour, 2, 2));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // A definition folder too long for the configuration's buffer is no
    // folder the processor could use.
    host_.reset();
    host_ = std::make_unique<host::Host>(host::HostConfig{256, "/" + std::string(kTextSize, 'd'), {}});
    Load();
    bool opened = false;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = true;
            dialog->reject();
        }
    });
    EXPECT_EQ(Process(*source, destination).result, -1);
    QCoreApplication::processEvents();  // the check above, when no dialog ran it
    EXPECT_FALSE(opened);
    EXPECT_TRUE(destination == Plane(PlaneKind::Colour, 2, 2));
}

}  // namespace
}  // namespace qorv::levels_test
