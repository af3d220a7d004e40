// Qorv_PixelFn in its real dialogs: a mapping defined in the editor, moved
// by a slider, applied, saved, loaded again and repeated on a further image
// through dllImageProcessNext; the boundary buttons reaching the programs at
// once; an abandoned program failing the Apply.
#include "plugins/pixelfn/resource.h"
#include "tests/platform/qt_app.h"
#include "tests/plugins_pixelfn/dialog_driver.h"
#include "tests/plugins_pixelfn/mapping_test_support.h"

#include <QLabel>

#include <exprlang/machine.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace qorv::mapping_test {
namespace {

using namespace pixelfn_ids;

class PixelMapDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::EnsureApplication();
        host_ = std::make_unique<host::Host>(host::HostConfig{256, folder_.path(), {}});
        host_->SetUi(&ui_);
        host::PluginLibrary& plugin = host_->Load(PluginPath("Qorv_PixelFn"));
        exports_ = {plugin.Export<DllImageProcessFn>("dllImageProcess"),
                    plugin.Export<DllImageProcessNextFn>("dllImageProcessNext")};
        lastMessage_ = plugin.Export<DllGetLastMessageFn>("dllGetLastMessage");
        ASSERT_NE(exports_.process, nullptr);
    }

    // The editor: variable A named gain from 0 to 2, and the per-pixel program.
    // beforeOk schedules what the OK opens.
    static void DefineInEditor(const QString& program, bool withGain,
                               const std::function<void()>& beforeOk = {}) {
        WhenDialogOpens([=](QDialog& editor) {
            EXPECT_EQ(editor.windowTitle(), "Create Pixel Mapping Function");
            EXPECT_EQ(ById<QComboBox>(editor, kKindCombo)->currentIndex(), 5);
            if (withGain) {
                Click(editor, kVariableChecks[0]);
                Type(editor, kVariableNames[0], "gain");
                Type(editor, kVariableFroms[0], "0");
                Type(editor, kVariableTos[0], "2");
            }
            Type(editor, kSourceEdit, program);
            if (beforeOk) beforeOk();
            Click(editor, kOkButton);
        });
    }

    TemporaryFolder folder_;
    RecordingUi ui_;
    std::unique_ptr<host::Host> host_;
    ProcessorExports exports_{};
    DllGetLastMessageFn lastMessage_ = nullptr;
};

std::unique_ptr<Plane> MapRed(const Plane& source, const std::function<Sample(int, int, Sample)>& map) {
    auto plane = std::make_unique<Plane>(PlaneKind::Colour, source.Width(), source.Height());
    for (int y = 0; y < source.Height(); ++y)
        for (int x = 0; x < source.Width(); ++x)
            for (int c = 0; c < 3; ++c)
                plane->Row<Sample>(y)[3 * x + c] =
                    c == 0 ? map(x, y, At(source, x, y, 0)) : At(source, x, y, c);
    return plane;
}

TEST_F(PixelMapDialogTest, EditSlideApplySaveLoadAndRepeat) {
    auto source = ColourPlane(31, 23, TelltaleSamples(31 * 23 * 3, 21));
    Plane destination(PlaneKind::Colour);
    const double gain = 0 + (2 - 0) * 75 / 101.0;
    void* kept = nullptr;
    WhenDialogOpens([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Pixel Mapping");
        EXPECT_FALSE(Enabled(dialog, kApplyButton));
        EXPECT_FALSE(Enabled(dialog, kSaveButton));
        EXPECT_FALSE(Enabled(dialog, kDeleteButton));
        EXPECT_EQ(ById<QComboBox>(dialog, kFileCombo)->currentText(), "<NEW FUNCTION>");
        DefineInEditor("(min 1 (mul gain val))", true);
        Click(dialog, kEditButton);
        EXPECT_TRUE(Enabled(dialog, kApplyButton));
        EXPECT_TRUE(Enabled(dialog, kSaveButton));
        EXPECT_EQ(ById<QLabel>(dialog, kVariableLabels[0])->text(), "gain:");
        EXPECT_EQ(ById<QLineEdit>(dialog, kVariableEdits[0])->text(), "1.000000");
        auto* slider = ById<QAbstractSlider>(dialog, kVariableSliders[0]);
        EXPECT_EQ(slider->value(), 50);
        slider->setSliderPosition(75);  // as a drag does
        EXPECT_EQ(ById<QLineEdit>(dialog, kVariableEdits[0])->text(), QString::number(gain, 'f', 6));
        Click(dialog, kApplyButton);
        EXPECT_TRUE(Enabled(dialog, kCommitButton));
        WhenDialogOpens([](QDialog& entry) {
            EXPECT_EQ(entry.windowTitle(), "Save Pixel Map");
            Type(entry, 10170, "gainy");
            Click(entry, kOkButton);
        });
        Click(dialog, kSaveButton);
        EXPECT_EQ(ById<QComboBox>(dialog, kFileCombo)->currentText(), "gainy");
        EXPECT_FALSE(Enabled(dialog, kSaveButton));
        EXPECT_TRUE(Enabled(dialog, kDeleteButton));
        Click(dialog, kCommitButton);
    });
    ASSERT_EQ(exports_.Process(*source, destination, true, &kept), 1);
    ASSERT_NE(kept, nullptr);
    auto mapped = [gain](int, int, Sample s) { return Written(std::min(1.0, gain * ValueOf(s))); };
    EXPECT_TRUE(destination == *MapRed(*source, mapped));
    EXPECT_TRUE(std::filesystem::exists(folder_.path() + "gainy.pmf"));
    EXPECT_EQ(ui_.progressTexts, std::vector<std::string>{"Applying pixel mapping"});
    EXPECT_EQ(ui_.progressCounts, std::vector<int>{23});

    // The kept dialog repeats the Apply on a further image of another size.
    auto further = ColourPlane(17, 40, TelltaleSamples(17 * 40 * 3, 22));
    Plane furtherDestination(PlaneKind::Colour);
    EXPECT_EQ(exports_.Next(kept, *further, furtherDestination), 1);
    EXPECT_TRUE(furtherDestination == *MapRed(*further, mapped));
    EXPECT_EQ(exports_.Finish(kept), 1);

    // Loaded again, the variable stands at the middle, gain 1: the identity.
    Plane again(PlaneKind::Colour);
    WhenDialogOpens([&](QDialog& dialog) {
        Pick(dialog, kFileCombo, "gainy");
        EXPECT_EQ(ById<QLineEdit>(dialog, kVariableEdits[0])->text(), "1.000000");
        Click(dialog, kApplyButton);
        Click(dialog, kCommitButton);
    });
    ASSERT_EQ(exports_.Process(*source, again, false, &kept), 1);
    EXPECT_TRUE(again == *source);
}

// Names longer than what may be typed, read from a file: the variable
// "brightnessgain" (typing stops at 10) and a file name of 51 characters
// (typing stops at 40).  Both stay whole through the editor's OK and the
// save, which asks before it overwrites the file it was loaded from.
TEST_F(PixelMapDialogTest, LongNamesReadFromAFileStayWhole) {
    const std::string name = "Brightness and gain for the evening light pictures";
    std::ofstream(folder_.path() + name + ".pmf") << R"(<?xml version="1.0" encoding="iso-8859-1"?>
<qorv_pixelfn-pix-map-function version="1">
  <variables>
    <variable name="brightnessgain" min="0.000000" max="2.000000" />
  </variables>
  <pre-image-function></pre-image-function>
  <pre-row-function></pre-row-function>
  <pre-pixel-function></pre-pixel-function>
  <per-image-function></per-image-function>
  <per-row-function></per-row-function>
  <per-pixel-function><![CDATA[(mul brightnessgain val)]]></per-pixel-function>
</qorv_pixelfn-pix-map-function>
)";
    auto source = ColourPlane(2, 2, TelltaleSamples(12, 3));
    Plane destination(PlaneKind::Colour);
    void* kept = nullptr;
    QString nameShown, entryShown, question;
    WhenDialogOpens([&](QDialog& dialog) {
        Pick(dialog, kFileCombo, QString::fromStdString(name));
        EXPECT_EQ(ById<QLabel>(dialog, kVariableLabels[0])->text(), "brightnessgain:");
        WhenDialogOpens([&](QDialog& editor) {
            auto* field = ById<QLineEdit>(editor, kVariableNames[0]);
            QTest::keyClick(field, Qt::Key_End);
            QTest::keyClicks(field, "x");  // refused: the name is past the limit
            nameShown = field->text();
            Click(editor, kOkButton);
        });
        Click(dialog, kEditButton);
        EXPECT_EQ(ById<QLabel>(dialog, kVariableLabels[0])->text(), "brightnessgain:");
        WhenDialogOpens([&](QDialog& entry) {
            entryShown = ById<QLineEdit>(entry, 10170)->text();
            AnswerMessage(QMessageBox::Yes, &question);
            Click(entry, kOkButton);
        });
        Click(dialog, kSaveButton);
        Click(dialog, kCancelButtonId);
    });
    EXPECT_EQ(exports_.Process(*source, destination, false, &kept), 0);
    EXPECT_EQ(nameShown, "brightnessgain");
    EXPECT_EQ(entryShown.toStdString(), name);
    EXPECT_EQ(question, "A mapping with the same name currently exists.\nDo you wish to overwrite it?");
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{name + ".pmf"}) << "no second file under a cut name";
    std::ifstream saved(folder_.path() + name + ".pmf");
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(R"(name="brightnessgain")"), std::string::npos) << text;
}

// After an Apply, a value typed into a variable's field and Enter: the
// value is taken, the dialog stays, and the next Apply uses it.
TEST_F(PixelMapDialogTest, EnterInAValueFieldTakesTheValue) {
    auto source = ColourPlane(6, 5, TelltaleSamples(6 * 5 * 3, 31));
    Plane destination(PlaneKind::Colour);
    void* kept = nullptr;
    WhenDialogOpens([&](QDialog& dialog) {
        DefineInEditor("(min 1 (mul gain val))", true);
        Click(dialog, kEditButton);
        Click(dialog, kApplyButton);
        auto* field = ById<QLineEdit>(dialog, kVariableEdits[0]);
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, "0.5");
        // Were Enter to press Commit, its save question would wait for an
        // answer: it gets one, and the check below ends the run.
        QTimer::singleShot(0, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->reject();
        });
        QTest::keyClick(field, Qt::Key_Return);
        QApplication::processEvents();  // the answer goes now, whether asked for or not
        ASSERT_TRUE(dialog.isVisible()) << "Enter in the field does not end the dialog";
        EXPECT_EQ(ById<QAbstractSlider>(dialog, kVariableSliders[0])->value(), 25);
        Click(dialog, kApplyButton);
        AnswerMessage(QMessageBox::No);  // leaving the new mapping unsaved
        Click(dialog, kCommitButton);
    });
    ASSERT_EQ(exports_.Process(*source, destination, false, &kept), 1);
    EXPECT_TRUE(destination ==
                *MapRed(*source, [](int, int, Sample s) { return Written(0.5 * ValueOf(s)); }));
}

TEST_F(PixelMapDialogTest, ButtonsCarryTheirTipsAndTheEditorStandsRaised) {
    ExpectButtonLooks(exports_,
                      {{kEditButton, "Edit Mapping Function"},
                       {kSaveButton, "Save Mapping Function"},
                       {kDeleteButton, "Delete Mapping Function"},
                       {kMirrorButton, "Mirror Boundary Handling"},
                       {kConstantButton, "Constant Boundary Handling"}},
                      kEditButton);
}

TEST_F(PixelMapDialogTest, BoundaryButtonsReachTheProgramsAtOnce) {
    auto source = ColourPlane(12, 7, TelltaleSamples(12 * 7 * 3, 23));
    Plane destination(PlaneKind::Colour);
    void* kept = nullptr;
    WhenDialogOpens([&](QDialog& dialog) {
        DefineInEditor("(pixel (sub x 1) y 0)", false);
        Click(dialog, kEditButton);
        EXPECT_TRUE(ById<QAbstractButton>(dialog, kMirrorButton)->isChecked());
        EXPECT_FALSE(Enabled(dialog, kConstantEdit));
        Click(dialog, kConstantButton);
        EXPECT_FALSE(ById<QAbstractButton>(dialog, kMirrorButton)->isChecked());
        Click(dialog, kConstantButton);  // the current mode stays pressed
        EXPECT_TRUE(ById<QAbstractButton>(dialog, kConstantButton)->isChecked());
        Type(dialog, kConstantEdit, "0.5");
        EXPECT_EQ(ById<QLineEdit>(dialog, kConstantEdit)->text(), "0.500000");
        Click(dialog, kApplyButton);
        QString question;
        AnswerMessage(QMessageBox::No, &question);
        Click(dialog, kCommitButton);
        EXPECT_EQ(question, "The current pixel map has been modified.\nDo you wish to save it?");
    });
    ASSERT_EQ(exports_.Process(*source, destination, false, &kept), 1);
    EXPECT_TRUE(destination == *MapRed(*source, [&](int x, int y, Sample) {
                    return x == 0 ? UnitToSample(0.5) : At(*source, x - 1, y, 0);
                }));
}

TEST_F(PixelMapDialogTest, CompileErrorsAndAbandonedRunsAreShown) {
    auto source = ColourPlane(5, 4, TelltaleSamples(60, 24));
    Plane destination(PlaneKind::Colour);
    void* kept = nullptr;
    QString compileMessage, runMessage;
    WhenDialogOpens([&](QDialog& dialog) {
        // The editor opens again on the faulty copy, which is then cancelled.
        DefineInEditor("(pixel x y)", false, [&] {
            AnswerMessage(QMessageBox::Ok, &compileMessage, [] {
                WhenDialogOpens([](QDialog& editor) {
                    EXPECT_EQ(editor.windowTitle(), "Create Pixel Mapping Function");
                    EXPECT_EQ(ById<QPlainTextEdit>(editor, kSourceEdit)->toPlainText(), "(pixel x y)");
                });
            });
        });
        Click(dialog, kEditButton);
        EXPECT_EQ(ById<QComboBox>(dialog, kFileCombo)->currentText(), "<NEW FUNCTION>");
        EXPECT_FALSE(Enabled(dialog, kApplyButton));
        // A program that does not end: the preview gives up, the editor
        // opens again on it, and the dialog holds the new mapping.
        DefineInEditor("(while 1 1)", false, [&] {
            AnswerMessage(QMessageBox::Ok, &runMessage, [] { WhenDialogOpens([](QDialog&) {}); });
        });
        Click(dialog, kEditButton);
        EXPECT_EQ(ById<QComboBox>(dialog, kFileCombo)->currentText(), "<NEW FUNCTION>");
        EXPECT_FALSE(Enabled(dialog, kApplyButton));
    });
    EXPECT_EQ(exports_.Process(*source, destination, false, &kept), 0);
    EXPECT_EQ(compileMessage,
              "Compile error in 'per-pixel-function':\nNot enough arguments for function 'pixel'!");
    EXPECT_EQ(runMessage, "Evaluation stopped: the program did not finish within 1 second!");
    EXPECT_TRUE(destination == *source);
}

// The preview runs the prescan programs and the curve: one that does not
// finish is given up after about a second, from the editor's OK and from a
// load alike, and the dialog holds the new mapping as after a compile error.
TEST_F(PixelMapDialogTest, EndlessProgramsInThePreviewAreGivenUp) {
    const struct {
        const char* element;
        int kind;
    } endless[] = {{"pre-image-function", 0}, {"per-image-function", 3}, {"pre-row-function", 1},
                   {"per-row-function", 4},   {"pre-pixel-function", 2}, {"per-pixel-function", 5}};
    const std::string loop = "(set n 0) (while (ge n 0) (inc n))";
    for (const auto& item : endless) {
        std::string file =
            "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<qorv_pixelfn-pix-map-function version=\"1\">"
            "<variables/>";
        for (const char* element : {"pre-image-function", "pre-row-function", "pre-pixel-function",
                                    "per-image-function", "per-row-function", "per-pixel-function"}) {
            const bool looping = std::string(element) == item.element;
            file += std::string("<") + element + ">" + (looping ? loop : std::string("val")) + "</" +
                    element + ">";
        }
        file += "</qorv_pixelfn-pix-map-function>";
        WriteFile(folder_.path() + "endless.pmf", file);
        auto source = ColourPlane(5, 4, TelltaleSamples(60, 24));
        Plane destination(PlaneKind::Colour);
        void* kept = nullptr;
        QString loadMessage, editMessage;
        WhenDialogOpens([&](QDialog& dialog) {
            AnswerMessage(QMessageBox::Ok, &loadMessage);
            auto start = std::chrono::steady_clock::now();
            Pick(dialog, kFileCombo, "endless");
            EXPECT_LT(std::chrono::steady_clock::now() - start,
                      exprlang::kPreviewTimeLimit + std::chrono::seconds(1));
            EXPECT_FALSE(Enabled(dialog, kApplyButton));
            EXPECT_FALSE(Enabled(dialog, kSaveButton));
            // The editor opens on the new mapping; the endless program typed
            // there comes back to the editor after the message.
            WhenDialogOpens([&](QDialog& editor) {
                auto* kinds = ById<QComboBox>(editor, kKindCombo);
                kinds->setFocus();
                while (kinds->currentIndex() > item.kind)
                    QTest::keyClick(kinds, Qt::Key_Up);
                Type(editor, kSourceEdit, QString::fromStdString(loop));
                if (item.kind != 5) {
                    while (kinds->currentIndex() < 5)
                        QTest::keyClick(kinds, Qt::Key_Down);
                    Type(editor, kSourceEdit, "val");
                }
                AnswerMessage(QMessageBox::Ok, &editMessage, [] {
                    WhenDialogOpens([](QDialog& again) {
                        EXPECT_EQ(again.windowTitle(), "Create Pixel Mapping Function");
                    });
                });
                start = std::chrono::steady_clock::now();
                Click(editor, kOkButton);
            });
            Click(dialog, kEditButton);
            EXPECT_LT(std::chrono::steady_clock::now() - start,
                      exprlang::kPreviewTimeLimit + std::chrono::seconds(1));
            EXPECT_EQ(ById<QComboBox>(dialog, kFileCombo)->currentText(), "<NEW FUNCTION>");
            EXPECT_FALSE(Enabled(dialog, kApplyButton));
        });
        EXPECT_EQ(exports_.Process(*source, destination, false, &kept), 0) << item.element;
        EXPECT_EQ(loadMessage, "Evaluation stopped: the program did not finish within 1 second!")
            << item.element;
        EXPECT_EQ(editMessage, "Evaluation stopped: the program did not finish within 1 second!")
            << item.element;
    }
}

// A mapping file with one program of each kind, given by element name;
// the others are empty.
std::string MappingFile(const std::string& variables,
                        std::initializer_list<std::pair<std::string, std::string>> programs) {
    std::string file =
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<qorv_pixelfn-pix-map-function version=\"1\">"
        "<variables>" +
        variables + "</variables>";
    for (const char* element : {"pre-image-function", "pre-row-function", "pre-pixel-function",
                                "per-image-function", "per-row-function", "per-pixel-function"}) {
        std::string program;
        for (const auto& [name, text] : programs)
            if (name == element) program = text;
        file += std::string("<") + element + "><![CDATA[" + program + "]]></" + element + ">";
    }
    return file + "</qorv_pixelfn-pix-map-function>";
}

// A program of some hundredths of a second, which the preview runs once a
// point of its curve (257 times) or once a sample of its prescan: each run
// ends well within the preview's second, all of them together would take
// several.  The preview as a whole keeps to the second, from a load, the
// editor's OK, a slider and the boundary constant alike, and then gives
// the mapping up: the new mapping's line is selected, and nothing (Delete
// among them) is left to act on the file that was given up.
TEST_F(PixelMapDialogTest, APreviewOfManyRunsKeepsToItsSecond) {
    const std::string slow = "(set n 0) (while (lt n 3000000) (inc n)) val";
    WriteFile(folder_.path() + "slow prescan.pmf",
              MappingFile("", {{"pre-pixel-function", slow}, {"per-pixel-function", "val"}}));
    WriteFile(folder_.path() + "slow row.pmf",
              MappingFile("", {{"per-row-function", slow}, {"per-pixel-function", "val"}}));
    WriteFile(folder_.path() + "slow pixel.pmf", MappingFile("", {{"per-pixel-function", slow}}));
    // Without time at the middle of a, its slider's end takes it to about
    // 40 ms a run.
    WriteFile(folder_.path() + "ramp.pmf",
              MappingFile("<variable name=\"a\" min=\"0\" max=\"1\" />",
                          {{"per-pixel-function",
                            "(set n 0) (while (lt n (mul (sub a 0.5) 8000000)) (inc n)) val"}}));
    // Without time while the boundary outside the image reads below 0.99.
    WriteFile(
        folder_.path() + "edge.pmf",
        MappingFile(
            "", {{"per-pixel-function",
                  "(when (ge (pixel -5 0 0) 0.99) (block (set n 0) (while (lt n 4000000) (inc n)))) val"}}));
    // Every sample a quarter: the mirror reads no 0.99 either.  Ten rows,
    // so that the prescan visits each of their 200 samples.
    auto source = ColourPlane(20, 10, std::vector<Sample>(20 * 10 * 3, 0x40000000u));
    Plane destination(PlaneKind::Colour);
    const QString expected = "Evaluation stopped: the program did not finish within 1 second!";
    const auto within = exprlang::kPreviewTimeLimit + std::chrono::seconds(1);
    std::vector<std::pair<std::string, QString>> messages;
    WhenDialogOpens([&](QDialog& dialog) {
        auto* files = ById<QComboBox>(dialog, kFileCombo);
        ASSERT_NE(files, nullptr);
        // Runs a person's action, which is to give the mapping up within the
        // preview's time, with the new mapping's line left selected.
        const auto expectGivenUp = [&](const std::string& road, const std::function<void()>& action,
                                       const std::function<void()>& beforeOk = {}) {
            // The message box that closed last leaves no window active here.
            dialog.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
            QString message;
            const auto answer = [&message] { AnswerMessage(QMessageBox::Ok, &message); };
            if (beforeOk) {
                DefineInEditor(QString::fromStdString(slow), false,
                               [&] { AnswerMessage(QMessageBox::Ok, &message, beforeOk); });
            } else {
                answer();
            }
            const auto start = std::chrono::steady_clock::now();
            action();
            EXPECT_LT(std::chrono::steady_clock::now() - start, within) << road;
            messages.emplace_back(road, message);
            EXPECT_EQ(files->currentText(), "<NEW FUNCTION>") << road;
            EXPECT_FALSE(Enabled(dialog, kDeleteButton)) << road;
            EXPECT_FALSE(Enabled(dialog, kApplyButton)) << road;
            EXPECT_FALSE(Enabled(dialog, kVariableSliders[0])) << road;
        };
        for (const char* name : {"slow pixel", "slow prescan", "slow row"})
            expectGivenUp(name, [&] { Pick(dialog, kFileCombo, name); });

        // The editor opens again on the program after the message.
        expectGivenUp(
            "the editor", [&] { Click(dialog, kEditButton); }, [] { WhenDialogOpens([](QDialog&) {}); });

        Pick(dialog, kFileCombo, "ramp");
        ASSERT_EQ(files->currentText(), "ramp");
        auto* slider = ById<QAbstractSlider>(dialog, kVariableSliders[0]);
        ASSERT_TRUE(slider->isEnabled());
        slider->setFocus();
        expectGivenUp("the slider", [&] { QTest::keyClick(slider, Qt::Key_End); });

        Pick(dialog, kFileCombo, "edge");
        ASSERT_EQ(files->currentText(), "edge");
        Click(dialog, kConstantButton);
        ASSERT_EQ(files->currentText(), "edge") << "a constant of 0 takes no time";
        expectGivenUp("the constant", [&] { Type(dialog, kConstantEdit, "1"); });
        Click(dialog, kCancelButtonId);
    });
    EXPECT_EQ(exports_.Process(*source, destination, false, nullptr), 0);
    ASSERT_EQ(messages.size(), 6u);
    for (const auto& [road, message] : messages)
        EXPECT_EQ(message, expected) << road;
    EXPECT_TRUE(std::filesystem::exists(folder_.path() + "slow pixel.pmf"));
    EXPECT_TRUE(destination == *source);
}

// A kept dialog whose program is given up in a repeat: the repeat fails
// with the language's words as its last message.
TEST_F(PixelMapDialogTest, ARepeatThatGivesUpLeavesTheWords) {
    auto source = ColourPlane(5, 4, TelltaleSamples(60, 27));
    Plane destination(PlaneKind::Colour);
    void* kept = nullptr;
    WhenDialogOpens([&](QDialog& dialog) {
        DefineInEditor("(when (gt x 256) (block (while 1 1))) (unisub val)", false);
        Click(dialog, kEditButton);
        Click(dialog, kApplyButton);
        AnswerMessage(QMessageBox::No);  // leaving the new mapping unsaved
        Click(dialog, kCommitButton);
    });
    ASSERT_EQ(exports_.Process(*source, destination, true, &kept), 1);
    ASSERT_NE(kept, nullptr);
    constexpr int kWidth = 300;  // columns past 256 loop
    auto further = ColourPlane(kWidth, 2, TelltaleSamples(kWidth * 2 * 3, 28));
    Plane furtherDestination(PlaneKind::Colour);
    EXPECT_EQ(exports_.Next(kept, *further, furtherDestination), -1);
    int severity = 0;
    char text[256] = {};
    ASSERT_EQ(lastMessage_(&severity, text), 1);
    EXPECT_EQ(severity, 2);
    EXPECT_STREQ(text, "Evaluation stopped: the program did not finish within 4 seconds!");
    EXPECT_TRUE(furtherDestination == *further) << "the destination shows the source again";
    EXPECT_EQ(exports_.Finish(kept), 1);
}

// A per-pixel program that ends at every point of the preview curve but
// loops at columns that the curve never reaches: the Apply ends at the first
// of them after the Apply's time, with the message, and leaves the image as
// it was.
TEST_F(PixelMapDialogTest, AnApplyEndsAtTheFirstRunThatDoesNotFinish) {
    constexpr int kWidth = 300;  // the curve's points have x from 0 to 256
    auto source = ColourPlane(kWidth, 3, TelltaleSamples(kWidth * 3 * 3, 26));
    Plane destination(PlaneKind::Colour);
    void* kept = nullptr;
    QString applyMessage;
    std::chrono::steady_clock::duration waited{};
    WhenDialogOpens([&](QDialog& dialog) {
        DefineInEditor("(when (gt x 256) (block (while 1 1))) (unisub val)", false);
        Click(dialog, kEditButton);
        ASSERT_TRUE(Enabled(dialog, kApplyButton));
        AnswerMessage(QMessageBox::Ok, &applyMessage);
        const auto start = std::chrono::steady_clock::now();
        Click(dialog, kApplyButton);
        waited = std::chrono::steady_clock::now() - start;
        EXPECT_TRUE(destination == *source) << "the image that the dialog shows";
        EXPECT_FALSE(Enabled(dialog, kCommitButton));
        EXPECT_TRUE(Enabled(dialog, kApplyButton));
        AnswerMessage(QMessageBox::No);  // leaving the modified mapping unsaved
        Click(dialog, kCancelButtonId);
    });
    EXPECT_EQ(exports_.Process(*source, destination, false, &kept), 0);
    EXPECT_EQ(applyMessage, "Evaluation stopped: the program did not finish within 4 seconds!");
    EXPECT_GE(waited, exprlang::kApplyTimeLimit);
    EXPECT_LT(waited, exprlang::kApplyTimeLimit + std::chrono::seconds(2));
    EXPECT_TRUE(destination == *source);
}

// A load whose programs do not compile returns to the new mapping whole:
// its line, the variable rows, Apply and Delete.
TEST_F(PixelMapDialogTest, ALoadThatDoesNotCompileReturnsToTheNewMapping) {
    const std::string gamma = ReadFile(std::string(QORV_SOURCE_DIR) + "/examples/definitions/Gamma.pmf");
    WriteFile(folder_.path() + "Gamma.pmf", gamma);
    std::string broken = gamma;
    broken.replace(broken.find("(div 1 gamma))"), 14, "(div 1 gamma)");
    WriteFile(folder_.path() + "unbalanced.pmf", broken);  // listed after Gamma
    auto source = ColourPlane(5, 4, TelltaleSamples(60, 25));
    Plane destination(PlaneKind::Colour);
    QString message;
    WhenDialogOpens([&](QDialog& dialog) {
        auto* files = ById<QComboBox>(dialog, kFileCombo);
        Pick(dialog, kFileCombo, "Gamma");
        EXPECT_EQ(ById<QLabel>(dialog, kVariableLabels[0])->text(), "gamma:");
        EXPECT_TRUE(Enabled(dialog, kApplyButton));
        // One press down to the next line, which does not compile.
        AnswerMessage(QMessageBox::Ok, &message);
        QTest::keyClick(files, Qt::Key_Down);
        EXPECT_EQ(files->currentText(), "<NEW FUNCTION>");
        EXPECT_EQ(ById<QLabel>(dialog, kVariableLabels[0])->text(), "(unused):");
        EXPECT_FALSE(Enabled(dialog, kVariableSliders[0]));
        EXPECT_FALSE(Enabled(dialog, kApplyButton));
        EXPECT_FALSE(Enabled(dialog, kDeleteButton));
        EXPECT_FALSE(Enabled(dialog, kSaveButton));
        Click(dialog, kCancelButtonId);
    });
    EXPECT_EQ(exports_.Process(*source, destination, false, nullptr), 0);
    EXPECT_EQ(message, "Compile error in 'per-pixel-function':\nUnbalanced parens!");
    EXPECT_TRUE(std::filesystem::exists(folder_.path() + "unbalanced.pmf"));
}

}  // namespace
}  // namespace qorv::mapping_test
