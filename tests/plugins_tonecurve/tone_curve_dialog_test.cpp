// Qorv_ToneCurve in its real dialogs: a point added, selected and dragged
// by mouse, applied, saved, loaded again and repeated on a further image
// through dllImageProcessNext; a curve from a function in the editor.
#include "plugins/tonecurve/resource.h"
#include "tests/platform/qt_app.h"
#include "tests/plugins_pixelfn/dialog_driver.h"
#include "tests/plugins_pixelfn/mapping_test_support.h"

#include <exprlang/machine.h>
#include <QLabel>

#include <chrono>
#include <filesystem>

namespace qorv::mapping_test {
namespace {

using namespace tonecurve_ids;

struct Point {
    double x, y;
};

// Linear interpolation between the points, found by a plain walk.
double Interpolated(const std::vector<Point>& points, double v) {
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (v < points[i].x) {
            const double t = (v - points[i - 1].x) / (points[i].x - points[i - 1].x);
            return (1 - t) * points[i - 1].y + t * points[i].y;
        }
    }
    return 1.0;
}

std::unique_ptr<Plane> MapGreen(const Plane& source, const std::vector<Point>& points) {
    auto plane = std::make_unique<Plane>(PlaneKind::Colour, source.Width(), source.Height());
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x)
            for (int c = 0; c < 3; ++c) {
                const Sample s = At(source, x, y, c);
                plane->Row<Sample>(y)[3 * x + c] = c == 1 ? Written(Interpolated(points, ValueOf(s))) : s;
            }
    return plane;
}

// Where the graph draws a point of the curve: the plot is the graph inset
// by 6 pixels left and right and 4 at the top and bottom.
QPoint CurvePosition(QWidget& graph, Point point) {
    const int width = graph.width() - 12;
    const int height = graph.height() - 8;
    return {6 + static_cast<int>(width * point.x), 4 + height - static_cast<int>(height * point.y)};
}

class ToneCurveDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::EnsureApplication();
        host_ = std::make_unique<host::Host>(host::HostConfig{256, folder_.path(), {}});
        host_->SetUi(&ui_);
        host::PluginLibrary& plugin = host_->Load(PluginPath("Qorv_ToneCurve"));
        exports_ = {plugin.Export<DllImageProcessFn>("dllImageProcess"),
                    plugin.Export<DllImageProcessNextFn>("dllImageProcessNext")};
        ASSERT_NE(exports_.process, nullptr);
    }

    // Picks green, the component to process.
    static void PickGreen(QDialog& dialog) {
        auto* combo = ById<QComboBox>(dialog, kComponentCombo);
        ASSERT_NE(combo, nullptr);
        Pick(dialog, kComponentCombo, combo->itemText(1));
    }

    TemporaryFolder folder_;
    RecordingUi ui_;
    std::unique_ptr<host::Host> host_;
    ProcessorExports exports_{};
};

TEST_F(ToneCurveDialogTest, DragAPointApplySaveLoadAndRepeat) {
    auto source = ColourPlane(37, 29, TelltaleSamples(37 * 29 * 3, 31));
    Plane destination(PlaneKind::Colour);
    const double step = 1.0 / 256;
    const std::vector<Point> dragged = {{0, 0}, {0.5 + 2 * step, 0.5 + 3 * step}, {1, 1}};
    void* kept = nullptr;
    WhenDialogOpens([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Histogram Mapping");
        EXPECT_FALSE(Enabled(dialog, kApplyButton));
        EXPECT_FALSE(Enabled(dialog, kDeletePointButton));
        EXPECT_FALSE(Enabled(dialog, kAddPointButton));  // the first point is selected
        PickGreen(dialog);
        Click(dialog, kPreviousPointButton);  // from the first point round to the last
        EXPECT_TRUE(Enabled(dialog, kAddPointButton));
        Click(dialog, kAddPointButton);
        EXPECT_TRUE(Enabled(dialog, kDeletePointButton));
        EXPECT_TRUE(Enabled(dialog, kMoveLeftButton));
        Click(dialog, kNextPointButton);  // the last point: no moves in x
        EXPECT_FALSE(Enabled(dialog, kMoveLeftButton));
        EXPECT_TRUE(Enabled(dialog, kMoveUpButton));
        QWidget* graph = ById(dialog, kGraph);
        ASSERT_NE(graph, nullptr);
        graph->grab();  // lays the plot out
        // A press near the middle point selects it; the drag moves it two
        // pixels right and three up: two steps right and three up.
        const QPoint middle = CurvePosition(*graph, {0.5, 0.5}) + QPoint(1, 1);
        Drag(*graph, middle, middle + QPoint(2, -3));
        EXPECT_TRUE(Enabled(dialog, kMoveLeftButton));
        EXPECT_TRUE(Enabled(dialog, kApplyButton));
        Click(dialog, kApplyButton);
        EXPECT_FALSE(Enabled(dialog, kApplyButton));  // nothing pending until the next change
        WhenDialogOpens([](QDialog& entry) {
            EXPECT_EQ(entry.windowTitle(), "Save Histogram Map");
            Type(entry, 10170, "bent");
            Click(entry, kOkButton);
        });
        Click(dialog, kSaveButton);
        EXPECT_EQ(ById<QComboBox>(dialog, kFileCombo)->currentText(), "bent");
        Click(dialog, kCommitButton);
    });
    ASSERT_EQ(exports_.Process(*source, destination, true, &kept), 1);
    EXPECT_TRUE(destination == *MapGreen(*source, dragged));
    EXPECT_EQ(ui_.progressTexts, std::vector<std::string>{"Applying histogram mapping function"});
    auto further = ColourPlane(20, 11, TelltaleSamples(20 * 11 * 3, 32));
    Plane furtherDestination(PlaneKind::Colour);
    EXPECT_EQ(exports_.Next(kept, *further, furtherDestination), 1);
    EXPECT_TRUE(furtherDestination == *MapGreen(*further, dragged));
    EXPECT_EQ(exports_.Finish(kept), 1);

    // The file keeps six decimals: the loaded curve is the stored one.
    EXPECT_NE(ReadFile(folder_.path() + "bent.hmf").find("<point x=\"0.507812\" y=\"0.511719\" />"),
              std::string::npos);
    Plane again(PlaneKind::Colour);
    WhenDialogOpens([&](QDialog& dialog) {
        PickGreen(dialog);
        Pick(dialog, kFileCombo, "bent");
        EXPECT_TRUE(Enabled(dialog, kDeleteButton));
        Click(dialog, kApplyButton);
        Click(dialog, kCommitButton);
    });
    ASSERT_EQ(exports_.Process(*source, again, false, &kept), 1);
    EXPECT_TRUE(again == *MapGreen(*source, {{0, 0}, {0.507812, 0.511719}, {1, 1}}));
}

// The component buffer is lent to the host for one Apply at a time: a wrap
// that fails fails that Apply alone, and a kept dialog holds no wrapper
// between the calls of the host.
TEST_F(ToneCurveDialogTest, AFailedWrapFailsOnlyItsOwnApply) {
    auto source = ColourPlane(23, 17, TelltaleSamples(23 * 17 * 3, 33));
    Plane destination(PlaneKind::Colour);
    const std::vector<Point> lowered = {{0, 0}, {1, 1 - 1.0 / 256}};
    void* kept = nullptr;
    WhenDialogOpens([&](QDialog& dialog) {
        PickGreen(dialog);
        Click(dialog, kPreviousPointButton);  // the last point
        Click(dialog, kMoveDownButton);
        host_->faults().FailNthCallOf(kHostWrapBuffer, 1);
        Click(dialog, kApplyButton);
        EXPECT_TRUE(destination == *source) << "the failed Apply leaves the source";
        EXPECT_FALSE(Enabled(dialog, kCommitButton));
        Click(dialog, kApplyButton);
        EXPECT_TRUE(destination == *MapGreen(*source, lowered));
        AnswerMessage(QMessageBox::No);  // leaving the modified curve unsaved
        Click(dialog, kCommitButton);
    });
    const std::size_t images = host::HostImage::LiveCount();
    ASSERT_EQ(exports_.Process(*source, destination, true, &kept), 1);
    EXPECT_EQ(host::HostImage::LiveCount(), images) << "a wrapper outlived the call";
    auto further = ColourPlane(9, 5, TelltaleSamples(9 * 5 * 3, 34));
    Plane furtherDestination(PlaneKind::Colour);
    const std::size_t withFurther = host::HostImage::LiveCount();
    host_->faults().FailNthCallOf(kHostWrapBuffer, 1);
    EXPECT_EQ(exports_.Next(kept, *further, furtherDestination), -1);
    EXPECT_EQ(exports_.Next(kept, *further, furtherDestination), 1);
    EXPECT_TRUE(furtherDestination == *MapGreen(*further, lowered));
    EXPECT_EQ(host::HostImage::LiveCount(), withFurther);
    EXPECT_EQ(exports_.Finish(kept), 1);
}

TEST_F(ToneCurveDialogTest, ButtonsCarryTheirTipsAndTheEditorStandsRaised) {
    ExpectButtonLooks(exports_,
                      {{kAddPointButton, "Add Point"},
                       {kDeletePointButton, "Delete Point"},
                       {kNextPointButton, "Move to Next Point"},
                       {kPreviousPointButton, "Move to Previous Point"},
                       {kMoveLeftButton, "Move Point Left"},
                       {kMoveRightButton, "Move Point Right"},
                       {kMoveDownButton, "Move Point Down"},
                       {kMoveUpButton, "Move Point Up"},
                       {kEditButton, "Edit Mapping Function"},
                       {kSaveButton, "Save Mapping Function"},
                       {kDeleteButton, "Delete Mapping Function"}},
                      kEditButton);
}

TEST_F(ToneCurveDialogTest, CurveFromAFunctionInTheEditor) {
    auto source = ColourPlane(23, 19, TelltaleSamples(23 * 19 * 3, 33));
    Plane destination(PlaneKind::Colour);
    void* kept = nullptr;
    QString refusal;
    WhenDialogOpens([&](QDialog& dialog) {
        PickGreen(dialog);
        WhenDialogOpens([&](QDialog& editor) {
            EXPECT_EQ(editor.windowTitle(), "Create Histogram Mapping");
            EXPECT_EQ(ById<QLineEdit>(editor, kPointsEdit)->text(), "2");
            EXPECT_TRUE(ById<QAbstractButton>(editor, kScaleButton)->isChecked());
            Type(editor, kSourceEdit, "(mul Val Val)");
            Click(editor, kClipButton);
            Type(editor, kPointsEdit, "1");
            AnswerMessage(QMessageBox::Ok, &refusal);
            Click(editor, kOkButton);
            EXPECT_TRUE(editor.isVisible());
            Type(editor, kPointsEdit, "17");
            Click(editor, kOkButton);
        });
        Click(dialog, kEditButton);
        EXPECT_TRUE(Enabled(dialog, kSaveButton));
        Click(dialog, kApplyButton);
        AnswerMessage(QMessageBox::No);  // leaving the modified curve unsaved
        Click(dialog, kCommitButton);
    });
    ASSERT_EQ(exports_.Process(*source, destination, false, &kept), 1);
    EXPECT_EQ(refusal, "The number of points must lie between 2 and 65536!");
    std::vector<Point> squares;
    for (int i = 0; i <= 16; ++i)
        squares.push_back({i / 16.0, (i / 16.0) * (i / 16.0)});
    EXPECT_TRUE(destination == *MapGreen(*source, squares));
}

// A stored curve keeps its points as the file holds them, in any order and
// range; a load whose function does not compile returns to the new
// mapping whole: its line, the variable rows, Apply and Delete.
TEST_F(ToneCurveDialogTest, LoadedCurvesKeepTheirPointsOrReturnToTheNewMapping) {
    const std::vector<Point> wild = {{0, 0}, {0.7, 0.2}, {0.4, 1.4}, {1, 1}};
    WriteFile(folder_.path() + "a wild curve.hmf",
              "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
              "<qorv_tonecurve-hist-map-function version=\"1\"><variables/><function/><points>"
              "<point x=\"0\" y=\"0\"/><point x=\"0.7\" y=\"0.2\"/><point x=\"0.4\" y=\"1.4\"/>"
              "<point x=\"1\" y=\"1\"/></points></qorv_tonecurve-hist-map-function>\n");
    const std::string sCurve = ReadFile(std::string(QORV_SOURCE_DIR) + "/examples/definitions/S curve.hmf");
    WriteFile(folder_.path() + "S curve.hmf", sCurve);
    std::string broken = sCurve;
    broken.replace(broken.find("0.5)))))"), 8, "0.5))))");
    WriteFile(folder_.path() + "unbalanced.hmf", broken);  // listed after S curve
    auto source = ColourPlane(19, 13, TelltaleSamples(19 * 13 * 3, 35));
    Plane destination(PlaneKind::Colour);
    QString message;
    WhenDialogOpens([&](QDialog& dialog) {
        PickGreen(dialog);
        auto* files = ById<QComboBox>(dialog, kFileCombo);
        Pick(dialog, kFileCombo, "a wild curve");
        ASSERT_EQ(files->currentText(), "a wild curve");
        Click(dialog, kApplyButton);
        EXPECT_TRUE(destination == *MapGreen(*source, wild));

        Pick(dialog, kFileCombo, "S curve");
        EXPECT_EQ(ById<QLabel>(dialog, kVariableLabels[0])->text(), "steepness:");
        // One press down to the next line, whose function does not compile.
        AnswerMessage(QMessageBox::Ok, &message);
        QTest::keyClick(files, Qt::Key_Down);
        EXPECT_EQ(files->currentText(), "<NEW MAPPING>");
        EXPECT_EQ(ById<QLabel>(dialog, kVariableLabels[0])->text(), "(unused):");
        EXPECT_FALSE(Enabled(dialog, kVariableSliders[0]));
        EXPECT_FALSE(Enabled(dialog, kApplyButton));
        EXPECT_FALSE(Enabled(dialog, kDeleteButton));
        EXPECT_FALSE(Enabled(dialog, kSaveButton));
        Click(dialog, kCancelButtonId);
    });
    EXPECT_EQ(exports_.Process(*source, destination, false, nullptr), 0);
    EXPECT_EQ(message, "Unbalanced parens!");
}

// A curve file whose function is given; its stored points are two.
std::string CurveFile(const std::string& variables, const std::string& function) {
    return "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<qorv_tonecurve-hist-map-function version=\"1\">"
           "<variables>" +
           variables + "</variables><function clipOrScale=\"clip\"><![CDATA[" + function +
           "]]></function><points><point x=\"0.000000\" y=\"0.000000\" />"
           "<point x=\"1.000000\" y=\"1.000000\" /></points></qorv_tonecurve-hist-map-function>";
}

// A function that does not finish is given up after about a second, from a
// load, from the editor's OK and from a slider that takes it into its loop:
// the message says so and the dialog holds the new curve, as after a
// function that does not compile.  The image is left as it was.
TEST_F(ToneCurveDialogTest, EndlessFunctionsAreGivenUp) {
    const std::string endless = "(set n 0) (while (ge n 0) (inc n)) Val";
    WriteFile(folder_.path() + "endless.hmf", CurveFile("", endless));
    // Ends at the midpoint of k, which it takes at first; loops above it.
    // It lies above the endless one in the list, so that the arrows reach it
    // without loading that.
    WriteFile(folder_.path() + "bend.hmf",
              CurveFile("<variable name=\"k\" min=\"0.000000\" max=\"1.000000\" />",
                        "(when (gt k 0.5) (block (while 1 1))) Val"));
    const QString expected = "Evaluation stopped: the program did not finish within 1 second!";
    const auto within = exprlang::kPreviewTimeLimit + std::chrono::seconds(1);
    auto source = ColourPlane(9, 7, TelltaleSamples(9 * 7 * 3, 34));
    Plane destination(PlaneKind::Colour);
    QString loadMessage, editMessage, slideMessage, reopened;
    WhenDialogOpens([&](QDialog& dialog) {
        auto* files = ById<QComboBox>(dialog, kFileCombo);
        ASSERT_NE(files, nullptr);
        const auto expectNewCurve = [&](const char* after) {
            EXPECT_EQ(files->currentText(), "<NEW MAPPING>") << after;
            EXPECT_FALSE(Enabled(dialog, kApplyButton)) << after;
            EXPECT_FALSE(Enabled(dialog, kSaveButton)) << after;
            EXPECT_FALSE(Enabled(dialog, kVariableSliders[0])) << after;
        };
        AnswerMessage(QMessageBox::Ok, &loadMessage);
        auto start = std::chrono::steady_clock::now();
        Pick(dialog, kFileCombo, "endless");
        EXPECT_LT(std::chrono::steady_clock::now() - start, within);
        expectNewCurve("the load");

        // The editor opens again on the function after the message.
        WhenDialogOpens([&](QDialog& editor) {
            Type(editor, kSourceEdit, QString::fromStdString(endless));
            AnswerMessage(QMessageBox::Ok, &editMessage, [&] {
                WhenDialogOpens([&](QDialog& again) {
                    reopened = ById<QPlainTextEdit>(again, kSourceEdit)->toPlainText();
                });
            });
            start = std::chrono::steady_clock::now();
            Click(editor, kOkButton);
        });
        Click(dialog, kEditButton);
        EXPECT_LT(std::chrono::steady_clock::now() - start, within);
        expectNewCurve("the editor");

        Pick(dialog, kFileCombo, "bend");
        ASSERT_EQ(files->currentText(), "bend");
        EXPECT_TRUE(Enabled(dialog, kApplyButton));
        auto* slider = ById<QAbstractSlider>(dialog, kVariableSliders[0]);
        ASSERT_TRUE(slider->isEnabled());
        AnswerMessage(QMessageBox::Ok, &slideMessage);
        slider->setFocus();
        start = std::chrono::steady_clock::now();
        QTest::keyClick(slider, Qt::Key_End);
        EXPECT_LT(std::chrono::steady_clock::now() - start, within);
        expectNewCurve("the slider");
    });
    void* kept = nullptr;
    EXPECT_EQ(exports_.Process(*source, destination, false, &kept), 0);
    EXPECT_EQ(loadMessage, expected);
    EXPECT_EQ(editMessage, expected);
    EXPECT_EQ(reopened, QString::fromStdString(endless));
    EXPECT_EQ(slideMessage, expected);
    EXPECT_TRUE(destination == *source);
}

// A function of some hundredths of a second at each point: every point
// ends well within the preview's second, all of them would take several.
// The points together keep to the second, from a load of a file with many
// points, from the editor's OK with 65536 of them and from a slider, and the
// function is then given up as an endless one is.
TEST_F(ToneCurveDialogTest, ManyPointsKeepToThePreviewsSecond) {
    const std::string slow = "(set n 0) (while (lt n 3000000) (inc n)) Val";
    // Files of 400 points: the function is sampled at as many.
    std::string points;
    constexpr int kStoredPoints = 400;
    for (int i = 0; i < kStoredPoints; ++i)
        points += "<point x=\"" + std::to_string(i / (kStoredPoints - 1.0)) + "\" y=\"0.5\" />";
    const auto withPoints = [&](const std::string& twoPoints) {
        const std::string stored = "<points>";
        const std::size_t from = twoPoints.find(stored) + stored.size();
        return twoPoints.substr(0, from) + points + twoPoints.substr(twoPoints.find("</points>"));
    };
    WriteFile(folder_.path() + "slow.hmf", withPoints(CurveFile("", slow)));
    // No time at the middle of k; about 40 ms a point at the slider's end.
    WriteFile(folder_.path() + "ramp.hmf",
              withPoints(CurveFile("<variable name=\"k\" min=\"0.000000\" max=\"1.000000\" />",
                                   "(set n 0) (while (lt n (mul (sub k 0.5) 8000000)) (inc n)) Val")));
    const QString expected = "Evaluation stopped: the program did not finish within 1 second!";
    const auto within = exprlang::kPreviewTimeLimit + std::chrono::seconds(1);
    auto source = ColourPlane(9, 7, TelltaleSamples(9 * 7 * 3, 35));
    Plane destination(PlaneKind::Colour);
    std::vector<std::pair<std::string, QString>> messages;
    WhenDialogOpens([&](QDialog& dialog) {
        auto* files = ById<QComboBox>(dialog, kFileCombo);
        ASSERT_NE(files, nullptr);
        const auto expectGivenUp = [&](const std::string& road, const std::function<void()>& action) {
            const auto start = std::chrono::steady_clock::now();
            action();
            EXPECT_LT(std::chrono::steady_clock::now() - start, within) << road;
            EXPECT_EQ(files->currentText(), "<NEW MAPPING>") << road;
            EXPECT_FALSE(Enabled(dialog, kDeleteButton)) << road;
            EXPECT_FALSE(Enabled(dialog, kApplyButton)) << road;
            EXPECT_FALSE(Enabled(dialog, kVariableSliders[0])) << road;
        };
        QString loadMessage, editMessage, slideMessage;
        AnswerMessage(QMessageBox::Ok, &loadMessage);
        expectGivenUp("the load", [&] { Pick(dialog, kFileCombo, "slow"); });

        // The editor opens again on the function after the message.
        WhenDialogOpens([&](QDialog& editor) {
            Type(editor, kPointsEdit, "65536");
            Type(editor, kSourceEdit, QString::fromStdString(slow));
            AnswerMessage(QMessageBox::Ok, &editMessage, [] { WhenDialogOpens([](QDialog&) {}); });
            Click(editor, kOkButton);
        });
        expectGivenUp("the editor", [&] { Click(dialog, kEditButton); });

        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        Pick(dialog, kFileCombo, "ramp");
        ASSERT_EQ(files->currentText(), "ramp");
        auto* slider = ById<QAbstractSlider>(dialog, kVariableSliders[0]);
        ASSERT_TRUE(slider->isEnabled());
        slider->setFocus();
        AnswerMessage(QMessageBox::Ok, &slideMessage);
        expectGivenUp("the slider", [&] { QTest::keyClick(slider, Qt::Key_End); });
        messages = {{"the load", loadMessage}, {"the editor", editMessage}, {"the slider", slideMessage}};
    });
    EXPECT_EQ(exports_.Process(*source, destination, false, nullptr), 0);
    ASSERT_EQ(messages.size(), 3u);
    for (const auto& [road, message] : messages)
        EXPECT_EQ(message, expected) << road;
    EXPECT_TRUE(destination == *source);
}

}  // namespace
}  // namespace qorv::mapping_test
