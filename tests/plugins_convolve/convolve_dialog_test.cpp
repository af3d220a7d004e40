// Qorv_Convolve run through dllImageProcess in its real dialogs, driven by
// control id with keyboard and mouse events: create a kernel in the editor,
// fix a parse error, save, load, move a slider, Apply, Commit, and repeat on
// a further image through dllImageProcessNext.  Results are checked against
// values computed here.
#include "plugins/convolve/resource.h"
#include "tests/platform/qt_app.h"
#include "tests/plugins_convolve/convolve_test_support.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <exprlang/machine.h>

#include <unistd.h>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace qorv::convolve_test {
namespace {

using namespace convolve_ids;
namespace fs = std::filesystem;

constexpr double kUnit = 2.328306436538697e-10;
constexpr int kOkButton = 1;

template <class Control = QWidget>
Control* ById(QWidget& dialog, int id) {
    return dialog.findChild<Control*>(QStringLiteral("id%1").arg(id));
}

void Click(QWidget& dialog, int id) {
    auto* button = ById<QAbstractButton>(dialog, id);
    ASSERT_NE(button, nullptr) << "no control " << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

void TypeInto(QWidget& dialog, int id, const QString& text) {
    auto* edit = ById<QLineEdit>(dialog, id);
    ASSERT_NE(edit, nullptr) << "no edit " << id;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Types into an edit and leaves it with Tab.  Focus and its loss need the
// window to be the active one.
void TypeAndLeave(QWidget& dialog, int id, const QString& text) {
    if (!dialog.isActiveWindow()) {
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    TypeInto(dialog, id, text);
    QTest::keyClick(ById(dialog, id), Qt::Key_Tab);
}

// Types into a cell of the weight grid; the cell is left being edited
// unless commit.
void TypeIntoCell(QTableWidget& grid, int row, int column, const char* text, bool commit) {
    grid.setCurrentCell(row, column);
    grid.editItem(grid.currentItem());
    // The open editor; those of cells already left await deletion.
    QLineEdit* field = nullptr;
    for (QLineEdit* editor : grid.viewport()->findChildren<QLineEdit*>())
        if (editor->isVisible()) field = editor;
    ASSERT_NE(field, nullptr);
    field->selectAll();
    QTest::keyClicks(field, text);
    if (commit) QTest::keyClick(field, Qt::Key_Return);
}

// Picks a line of a combo box as the user does, with the arrow keys.
void ChooseLine(QWidget& dialog, int id, const QString& text) {
    auto* combo = ById<QComboBox>(dialog, id);
    ASSERT_NE(combo, nullptr) << "no combo " << id;
    const int line = combo->findText(text);
    ASSERT_GE(line, 0) << text.toStdString();
    combo->setFocus();
    while (combo->currentIndex() < line)
        QTest::keyClick(combo, Qt::Key_Down);
    while (combo->currentIndex() > line)
        QTest::keyClick(combo, Qt::Key_Up);
}

// Runs body once a modal window that matches shows up; polls, so that
// windows opened by a handler of a window that is still closing are found.
// A window the body leaves open is closed, so that a failed check never
// hangs the run.
void WhenWindowOpens(const std::function<bool(QWidget*)>& matches,
                     const std::function<void(QWidget&)>& body) {
    auto* timer = new QTimer;
    auto deadline = std::make_shared<int>(500);
    QObject::connect(timer, &QTimer::timeout, [timer, deadline, matches, body] {
        QWidget* window = QApplication::activeModalWidget();
        if (window == nullptr || !matches(window)) {
            if (--*deadline == 0) {
                ADD_FAILURE() << "the awaited window never opened";
                timer->deleteLater();
            }
            return;
        }
        timer->stop();
        timer->deleteLater();
        body(*window);
        if (window->isVisible())
            if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->reject();
    });
    timer->start(10);
}

std::function<bool(QWidget*)> Titled(const char* title) {
    return [title](QWidget* window) {
        return qobject_cast<QMessageBox*>(window) == nullptr && window->windowTitle() == title;
    };
}
std::function<bool(QWidget*)> MessageBox() {
    return [](QWidget* window) { return qobject_cast<QMessageBox*>(window) != nullptr; };
}

class RecordingUi : public host::HostUi {
  public:
    void ImageChanged(int mode, bool colour, bool, host::HostImage*, host::HostImage*) override {
        changes.push_back({mode, colour});
    }
    struct Change {
        int mode;
        bool colour;
    };
    std::vector<Change> changes;
};

class ConvolveDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::EnsureApplication();
        folder_ = fs::temp_directory_path() / ("qorv_convolve_dialog_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        host::HostConfig config;
        config.definitionFolder = folder_.string() + "/";
        host_ = std::make_unique<host::Host>(config);
        host_->SetUi(&ui_);
        plugin_ = &host_->Load(PluginPath());
        process_ = plugin_->Export<DllImageProcessFn>("dllImageProcess");
        next_ = plugin_->Export<DllImageProcessNextFn>("dllImageProcessNext");
        ASSERT_NE(process_, nullptr);
        ASSERT_NE(next_, nullptr);
    }
    void TearDown() override {
        host_.reset();
        fs::remove_all(folder_);
    }
    void CopyExamples() {
        for (const auto& entry :
             fs::directory_iterator(std::string(QORV_SOURCE_DIR) + "/examples/definitions"))
            fs::copy_file(entry.path(), folder_ / entry.path().filename());
    }

    int Process(Plane& source, Plane& destination, void** kept) {
        int colourModified = 0;
        int alphaModified = 0;
        return process_(nullptr, kept != nullptr ? 1 : 0, 1, 0, source.handle(), nullptr, 0, &colourModified,
                        &alphaModified, destination.handle(), nullptr, kept);
    }

    fs::path folder_;
    RecordingUi ui_;
    std::unique_ptr<host::Host> host_;
    host::PluginLibrary* plugin_ = nullptr;
    DllImageProcessFn process_ = nullptr;
    DllImageProcessNextFn next_ = nullptr;
};

const char* const kWeights[9] = {"0.0625", "0.125",  "0.0625", "0.125", "0.25",
                                 "0.125",  "0.0625", "0.125",  "0.0625"};

// The red component after the kernel of the test: a 3 x 3 weighted sum
// (Mirror boundary) times (0.5 + amount).
std::vector<Sample> Expected(const Plane& source, double amount) {
    const std::vector<Sample> red = Component(source, 0);
    const int width = source.Width();
    const int height = source.Height();
    const auto fold = [](int index, int size) {
        return index < 0 ? -index : (index >= size ? 2 * size - 2 - index : index);
    };
    std::vector<Sample> out;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double sum = 0.0;
            for (int i = 0; i < 9; ++i) {
                const Sample sample = red[static_cast<std::size_t>(fold(y + i / 3 - 1, height)) * width +
                                          fold(x + i % 3 - 1, width)];
                sum += std::atof(kWeights[i]) * (sample * kUnit);
            }
            out.push_back(UnitToSample(sum * (0.5 + amount)));
        }
    }
    return out;
}

// The editor's part: a used variable, a 3 x 3 mask with typed weights and a
// combination program, at first with a parse error.
void CreateKernel(QWidget& editor) {
    ChooseLine(editor, kSizeCombo, "3x3");
    auto* grid = ById<QTableWidget>(editor, kWeightGrid);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rowCount(), 3);
    // The last cell is left being edited.
    for (int cell = 0; cell < 9; ++cell)
        TypeIntoCell(*grid, cell / 3, cell % 3, kWeights[cell], cell < 8);
    // Ticking a variable refreshes the whole editor; the typed weights stay.
    Click(editor, kVariableChecks[0]);
    EXPECT_EQ(grid->item(1, 1)->text(), "0.25");
    EXPECT_EQ(grid->item(0, 0)->text(), "0.0625");
    TypeInto(editor, kVariableNames[0], "amount");
    TypeInto(editor, kVariableFroms[0], "0");
    TypeInto(editor, kVariableTos[0], "1");
    ChooseLine(editor, kKindCombo, "Combine masks: f(Width,Height,Val0)=");
    ChooseLine(editor, kChoiceCombo, "<CUSTOM>");
    auto* program = ById<QPlainTextEdit>(editor, kProgramEdit);
    ASSERT_NE(program, nullptr);
    ASSERT_TRUE(program->isEnabled());
    program->setFocus();
    QTest::keyClicks(program, "(mul (result 1) (add 0.5 amount)");
    Click(editor, kOkButton);
}

TEST_F(ConvolveDialogTest, CreateFixSaveLoadSlideApplyCommitAndRepeat) {
    auto source = RandomPlane(23, 17, 31);
    Plane destination(PlaneKind::Colour);
    double amount = 0.0;
    std::string parseError;

    WhenWindowOpens(Titled("Kernel Processing"), [&](QWidget& dialog) {
        auto* kernels = ById<QComboBox>(dialog, kKernelCombo);
        ASSERT_NE(kernels, nullptr);
        EXPECT_EQ(kernels->currentText(), "<NEW KERNEL>");
        EXPECT_FALSE(ById(dialog, kSaveButton)->isEnabled());
        EXPECT_FALSE(ById(dialog, kDeleteButton)->isEnabled());
        EXPECT_FALSE(ById(dialog, kApplyButton)->isEnabled());

        WhenWindowOpens(Titled("Create Kernel"), CreateKernel);
        WhenWindowOpens(MessageBox(), [&](QWidget& box) {
            parseError = static_cast<QMessageBox&>(box).text().toStdString();
            static_cast<QMessageBox&>(box).accept();
            // The editor opens again on the same copy: fix the program.
            WhenWindowOpens(Titled("Create Kernel"), [](QWidget& editor) {
                auto* name = ById<QLineEdit>(editor, kVariableNames[0]);
                EXPECT_EQ(name->text(), "amount");
                ChooseLine(editor, kKindCombo, "Combine masks: f(Width,Height,Val0)=");
                auto* program = ById<QPlainTextEdit>(editor, kProgramEdit);
                EXPECT_EQ(program->toPlainText(), "(mul (result 1) (add 0.5 amount)");
                program->setFocus();
                QTest::keyClick(program, Qt::Key_End, Qt::ControlModifier);
                QTest::keyClicks(program, ")");
                Click(editor, kOkButton);
            });
        });
        Click(dialog, kEditButton);
        EXPECT_EQ(parseError.rfind("Combine Function parse error:\n", 0), 0u) << parseError;
        EXPECT_TRUE(ById(dialog, kSaveButton)->isEnabled());
        EXPECT_EQ(ById<QLabel>(dialog, kVariableLabels[0])->text(), "amount:");
        EXPECT_EQ(ById<QLineEdit>(dialog, kVariableEdits[0])->text(), "0.500000");

        WhenWindowOpens(Titled("Save Kernel"), [](QWidget& entry) {
            TypeInto(entry, 10170, "soft gain");
            Click(entry, kOkButton);
        });
        Click(dialog, kSaveButton);
        EXPECT_TRUE(fs::exists(folder_ / "soft gain.krn"));
        EXPECT_EQ(kernels->currentText(), "soft gain");
        EXPECT_FALSE(ById(dialog, kSaveButton)->isEnabled());

        // Away to a new kernel and back: the file is loaded and compiled.
        ChooseLine(dialog, kKernelCombo, "<NEW KERNEL>");
        EXPECT_EQ(ById<QLabel>(dialog, kVariableLabels[0])->text(), "(unused):");
        ChooseLine(dialog, kKernelCombo, "soft gain");
        EXPECT_EQ(ById<QLabel>(dialog, kVariableLabels[0])->text(), "amount:");
        EXPECT_TRUE(ById(dialog, kDeleteButton)->isEnabled());

        auto* slider = ById<QAbstractSlider>(dialog, kVariableSliders[0]);
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->value(), 50);
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Right);
        EXPECT_EQ(slider->value(), 51);
        amount = std::fabs(1.0 - 0.0) * 51 / 101.0;
        EXPECT_EQ(ById<QLineEdit>(dialog, kVariableEdits[0])->text(), "0.504950");

        Click(dialog, kApplyButton);
        EXPECT_EQ(Component(destination, 0), Expected(*source, amount));
        EXPECT_TRUE(ById(dialog, kCommitButton)->isEnabled());
        Click(dialog, kCommitButton);
    });
    void* kept = nullptr;
    ASSERT_EQ(Process(*source, destination, &kept), 1);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(Component(destination, 0), Expected(*source, amount));
    EXPECT_EQ(Component(destination, 1), Component(*source, 1));

    // The kept dialog repeats the Apply on a further image.
    auto further = RandomPlane(12, 30, 77);
    Plane furtherResult(PlaneKind::Colour);
    ASSERT_EQ(next_(0, kept, 1, 0, further->handle(), nullptr, 0, 0, furtherResult.handle(), nullptr), 1);
    EXPECT_EQ(Component(furtherResult, 0), Expected(*further, amount));
    EXPECT_EQ(next_(1, kept, 0, 0, nullptr, nullptr, 0, 0, nullptr, nullptr), 1);
}

// Every caption fits its control; the pictures go to QORV_SHOT_DIR when it
// is set, for a person to look at.
void CheckLegible(QWidget& window, const char* shot) {
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (!child->isVisible()) continue;
        if (qobject_cast<QLabel*>(child) != nullptr || qobject_cast<QAbstractButton*>(child) != nullptr) {
            EXPECT_GE(child->width(), child->minimumSizeHint().width()) << child->objectName().toStdString();
            EXPECT_GE(child->height(), child->minimumSizeHint().height())
                << child->objectName().toStdString();
        }
    }
    if (const char* folder = std::getenv("QORV_SHOT_DIR")) {
        EXPECT_TRUE(window.grab().save(QString::fromUtf8(folder) + "/" + shot + ".png"));
    }
}

TEST_F(ConvolveDialogTest, DialogsShowEveryControlLegibly) {
    CopyExamples();
    auto source = RandomPlane(64, 48, 3);
    Plane destination(PlaneKind::Colour);
    WhenWindowOpens(Titled("Kernel Processing"), [&](QWidget& dialog) {
        ChooseLine(dialog, kKernelCombo, "Sharpen");
        EXPECT_EQ(ById<QLabel>(dialog, kVariableLabels[0])->text(), "strength:");
        Click(dialog, kConstantButton);
        EXPECT_TRUE(ById(dialog, kConstantEdit)->isEnabled());
        CheckLegible(dialog, "kernel_processing");
        WhenWindowOpens(Titled("Create Kernel"), [](QWidget& editor) {
            ChooseLine(editor, kKindCombo, "Mask bias: f(Width,Height,X,Y,Val0,ReducedVal)=");
            EXPECT_EQ(ById<QPlainTextEdit>(editor, kProgramEdit)->toPlainText(),
                      "(add Val0 (mul strength (sub ReducedVal Val0)))");
            CheckLegible(editor, "kernel_editor");
            Click(editor, 2);
        });
        Click(dialog, kEditButton);
        Click(dialog, kCancelButton);
    });
    EXPECT_EQ(Process(*source, destination, nullptr), 0);
}

TEST_F(ConvolveDialogTest, ButtonsCarryTheirTipsAndTheEditorStandsRaised) {
    auto source = RandomPlane(8, 6, 9);
    Plane destination(PlaneKind::Colour);
    WhenWindowOpens(Titled("Kernel Processing"), [&](QWidget& dialog) {
        const std::pair<int, const char*> tips[] = {{kEditButton, "Edit Kernel Function"},
                                                    {kSaveButton, "Save Kernel Function"},
                                                    {kDeleteButton, "Delete Kernel Function"},
                                                    {kPeriodicButton, "Periodic Boundary Handling"},
                                                    {kExtendedEdgeButton, "Extended Edge Boundary Handling"}};
        for (const auto& [id, tip] : tips)
            EXPECT_EQ(ById<QAbstractButton>(dialog, id)->toolTip(), QString::fromUtf8(tip)) << id;
        WhenWindowOpens(Titled("Create Kernel"), [](QWidget& editor) {
            for (int id : {1, 2})
                EXPECT_FALSE(ById<QPushButton>(editor, id)->isFlat()) << id;
            Click(editor, 2);
        });
        Click(dialog, kEditButton);
        Click(dialog, kCancelButton);
    });
    EXPECT_EQ(Process(*source, destination, nullptr), 0);
}

// The size, variable and boundary controls of the processing dialog, as
// the user works them, in a kept dialog.
TEST_F(ConvolveDialogTest, SizeVariableAndBoundaryControlsFollowTheirRules) {
    CopyExamples();
    auto source = RandomPlane(16, 12, 5);
    Plane destination(PlaneKind::Colour);
    WhenWindowOpens(Titled("Kernel Processing"), [&](QWidget& dialog) {
        // A kept dialog repeats from each new source: no cumulative mode.
        EXPECT_FALSE(ById(dialog, kCumulativeToggle)->isVisible());
        auto* kernels = ById<QComboBox>(dialog, kKernelCombo);
        QStringList lines;
        for (int line = 0; line < kernels->count(); ++line)
            lines << kernels->itemText(line);
        EXPECT_EQ(lines, (QStringList{"<NEW KERNEL>", "Gaussian blur", "Median", "Sharpen", "Sobel edges"}));

        // Loaded and compiled: the variable stands at the middle of its
        // range, its trackbar at 50.
        ChooseLine(dialog, kKernelCombo, "Gaussian blur");
        auto* variable = ById<QAbstractSlider>(dialog, kVariableSliders[0]);
        auto* variableEdit = ById<QLineEdit>(dialog, kVariableEdits[0]);
        EXPECT_EQ(variableEdit->text(), "2.250000");
        EXPECT_EQ(variable->value(), 50);

        auto* size = ById<QAbstractSlider>(dialog, kKernelSizeSlider);
        auto* sizeEdit = ById<QLineEdit>(dialog, kKernelSizeEdit);
        ASSERT_TRUE(sizeEdit->isEnabled());
        EXPECT_EQ(sizeEdit->text(), "3");
        // Dragged to an even position, the trackbar goes on to the odd one.
        size->setSliderDown(true);
        size->setSliderPosition(4);
        size->setSliderDown(false);
        EXPECT_EQ(size->value(), 5);
        EXPECT_EQ(sizeEdit->text(), "5");
        TypeAndLeave(dialog, kKernelSizeEdit, "7");
        EXPECT_EQ(size->value(), 7);
        // An even or too large size is not taken: the field shows the size.
        for (const char* refused : {"8", "101", ""}) {
            TypeAndLeave(dialog, kKernelSizeEdit, refused);
            EXPECT_EQ(sizeEdit->text(), "7") << refused;
            EXPECT_EQ(size->value(), 7) << refused;
        }

        // A typed value past the range is kept inside it and the trackbar
        // goes to its end; the field keeps what was typed.
        TypeAndLeave(dialog, kVariableEdits[0], "12");
        EXPECT_EQ(variable->value(), 100);
        EXPECT_EQ(variableEdit->text(), "12");
        variable->setFocus();
        QTest::keyClick(variable, Qt::Key_Left);
        EXPECT_EQ(variableEdit->text(), "3.930693");  // 0.5 + 3.5 x 99 / 101

        auto* constant = ById<QAbstractButton>(dialog, kConstantButton);
        auto* constantEdit = ById<QLineEdit>(dialog, kConstantEdit);
        EXPECT_FALSE(constantEdit->isEnabled());
        Click(dialog, kConstantButton);
        EXPECT_TRUE(constant->isChecked());
        EXPECT_FALSE(ById<QAbstractButton>(dialog, kMirrorButton)->isChecked());
        EXPECT_TRUE(constantEdit->isEnabled());
        EXPECT_EQ(constantEdit->text(), "0");
        const struct {
            const char* typed;
            const char* shown;
        } constants[] = {{"1.5", "1"}, {"-3", "0"}, {"abc", "0"}, {"0.25", "0.25"}};
        for (const auto& test : constants) {
            TypeAndLeave(dialog, kConstantEdit, test.typed);
            EXPECT_EQ(constantEdit->text(), test.shown) << test.typed;
        }
        // The pressed button cannot be released, only replaced.
        Click(dialog, kConstantButton);
        EXPECT_TRUE(constant->isChecked());
        Click(dialog, kMirrorButton);
        EXPECT_FALSE(constant->isChecked());
        EXPECT_FALSE(constantEdit->isEnabled());
        EXPECT_EQ(constantEdit->text(), "");
        Click(dialog, kCancelButton);
    });
    void* kept = nullptr;
    EXPECT_EQ(Process(*source, destination, &kept), 0);
}

// A file named by the extension alone is listed as the empty name, which
// loads it and, deleted, removes it.
TEST_F(ConvolveDialogTest, AFileNamedByItsExtensionAloneOpensFromItsLine) {
    fs::copy_file(std::string(QORV_SOURCE_DIR) + "/examples/definitions/Sharpen.krn", folder_ / ".krn");
    fs::copy_file(std::string(QORV_SOURCE_DIR) + "/examples/definitions/Median.krn", folder_ / ".krn.krn");
    auto source = RandomPlane(8, 6, 4);
    Plane destination(PlaneKind::Colour);
    WhenWindowOpens(Titled("Kernel Processing"), [&](QWidget& dialog) {
        auto* kernels = ById<QComboBox>(dialog, kKernelCombo);
        QStringList lines;
        for (int line = 0; line < kernels->count(); ++line)
            lines << kernels->itemText(line);
        EXPECT_EQ(lines, (QStringList{"", ".krn", "<NEW KERNEL>"}));
        ChooseLine(dialog, kKernelCombo, ".krn");
        EXPECT_EQ(ById<QLabel>(dialog, kVariableLabels[0])->text(), "(unused):");  // the median
        EXPECT_TRUE(ById(dialog, kApplyButton)->isEnabled());
        ChooseLine(dialog, kKernelCombo, "");
        EXPECT_EQ(kernels->currentIndex(), 0);
        EXPECT_EQ(ById<QLabel>(dialog, kVariableLabels[0])->text(), "strength:");
        ASSERT_TRUE(ById(dialog, kDeleteButton)->isEnabled());
        WhenWindowOpens(MessageBox(), [](QWidget& box) {
            static_cast<QMessageBox&>(box).button(QMessageBox::Yes)->click();
        });
        Click(dialog, kDeleteButton);
        EXPECT_FALSE(fs::exists(folder_ / ".krn"));
        EXPECT_TRUE(fs::exists(folder_ / ".krn.krn"));
        EXPECT_EQ(kernels->currentText(), "<NEW KERNEL>");
        EXPECT_EQ(kernels->count(), 2);
        Click(dialog, kCancelButton);
    });
    EXPECT_EQ(Process(*source, destination, nullptr), 0);
}

// A kernel file whose name is Latin-1, not UTF-8, as an older system wrote
// it: its line reads "caf\u00e9", loads the kernel and deletes the file.
TEST_F(ConvolveDialogTest, ALatin1NameListsLoadsAndDeletes) {
    const std::string latin1 = "caf\xE9.krn";
    fs::copy_file(std::string(QORV_SOURCE_DIR) + "/examples/definitions/Sharpen.krn", folder_ / latin1);
    auto source = RandomPlane(8, 6, 5);
    Plane destination(PlaneKind::Colour);
    WhenWindowOpens(Titled("Kernel Processing"), [&](QWidget& dialog) {
        auto* kernels = ById<QComboBox>(dialog, kKernelCombo);
        // A load that failed would wait for its message to be answered.
        ChooseLine(dialog, kKernelCombo, QStringLiteral("caf\u00E9"));
        EXPECT_EQ(kernels->currentText(), QStringLiteral("caf\u00E9"));
        EXPECT_EQ(ById<QLabel>(dialog, kVariableLabels[0])->text(), "strength:") << "Sharpen is loaded";
        ASSERT_TRUE(ById(dialog, kDeleteButton)->isEnabled());
        WhenWindowOpens(MessageBox(), [](QWidget& box) {
            static_cast<QMessageBox&>(box).button(QMessageBox::Yes)->click();
        });
        Click(dialog, kDeleteButton);
        EXPECT_FALSE(fs::exists(folder_ / latin1));
        EXPECT_EQ(kernels->currentText(), "<NEW KERNEL>");
        Click(dialog, kCancelButton);
    });
    EXPECT_EQ(Process(*source, destination, nullptr), 0);
}

// A computed kernel's grid shows "N/A", which reads as no weight: its file
// holds the weight 0, the same before and after an Apply.
TEST_F(ConvolveDialogTest, AComputedKernelKeepsNoHiddenWeight) {
    auto source = RandomPlane(8, 6, 6);
    Plane destination(PlaneKind::Colour);
    const auto editAndSave = [&](QWidget& dialog, const char* name, bool toComputed) {
        WhenWindowOpens(Titled("Create Kernel"), [toComputed](QWidget& editor) {
            if (toComputed) Click(editor, kComputedRadio);
            EXPECT_EQ(ById<QTableWidget>(editor, kWeightGrid)->item(0, 0)->text(), "N/A");
            Click(editor, kOkButton);
        });
        Click(dialog, kEditButton);
        WhenWindowOpens(Titled("Save Kernel"), [name](QWidget& entry) {
            TypeInto(entry, 10170, name);
            Click(entry, kOkButton);
        });
        Click(dialog, kSaveButton);
    };
    std::string before, after;
    WhenWindowOpens(Titled("Kernel Processing"), [&](QWidget& dialog) {
        editAndSave(dialog, "before", true);
        Click(dialog, kApplyButton);
        editAndSave(dialog, "after", false);
        Click(dialog, kCancelButton);
    });
    EXPECT_EQ(Process(*source, destination, nullptr), 0);
    for (auto [name, text] : {std::pair{"before", &before}, std::pair{"after", &after}}) {
        std::ifstream file(folder_ / (std::string(name) + ".krn"));
        text->assign(std::istreambuf_iterator<char>(file), {});
    }
    EXPECT_NE(before.find("is-computed-mask=\"1\""), std::string::npos) << before;
    EXPECT_NE(before.find("        <mask-constant val=\"0.000000\" />\n      </mask-constants>"),
              std::string::npos)
        << before;
    EXPECT_EQ(after, before);
}

// A load whose programs do not compile returns to the new kernel whole: its
// line, the variable rows, Apply and Delete.
TEST_F(ConvolveDialogTest, ALoadThatDoesNotCompileReturnsToTheNewKernel) {
    std::ifstream example(std::string(QORV_SOURCE_DIR) + "/examples/definitions/Sharpen.krn");
    const std::string sharpen{std::istreambuf_iterator<char>(example), {}};
    std::string broken = sharpen;
    broken.replace(broken.find("Val0)))"), 7, "Val0))");
    std::ofstream(folder_ / "Sharpen.krn") << sharpen;
    std::ofstream(folder_ / "unbalanced.krn") << broken;  // listed after Sharpen
    auto source = RandomPlane(8, 6, 5);
    Plane destination(PlaneKind::Colour);
    std::string message;
    WhenWindowOpens(Titled("Kernel Processing"), [&](QWidget& dialog) {
        auto* kernels = ById<QComboBox>(dialog, kKernelCombo);
        ChooseLine(dialog, kKernelCombo, "Sharpen");
        EXPECT_EQ(ById<QLabel>(dialog, kVariableLabels[0])->text(), "strength:");
        WhenWindowOpens(MessageBox(), [&](QWidget& box) {
            message = static_cast<QMessageBox&>(box).text().toStdString();
            static_cast<QMessageBox&>(box).accept();
        });
        // One press down to the next line, which does not compile.
        QTest::keyClick(kernels, Qt::Key_Down);
        EXPECT_EQ(kernels->currentText(), "<NEW KERNEL>");
        EXPECT_EQ(ById<QLabel>(dialog, kVariableLabels[0])->text(), "(unused):");
        EXPECT_FALSE(ById(dialog, kVariableSliders[0])->isEnabled());
        EXPECT_FALSE(ById(dialog, kApplyButton)->isEnabled());
        EXPECT_FALSE(ById(dialog, kDeleteButton)->isEnabled());
        EXPECT_FALSE(ById(dialog, kSaveButton)->isEnabled());
        Click(dialog, kCancelButton);
    });
    EXPECT_EQ(Process(*source, destination, nullptr), 0);
    EXPECT_EQ(message.rfind("Mask function #1 parse error:\n", 0), 0u) << message;
}

// The size trackbar is never disabled: a computed kernel enables the label
// and the edit and brings the trackbar to 3; any other kernel disables the
// two and leaves the trackbar where it stands.
TEST_F(ConvolveDialogTest, TheSizeTrackbarStaysEnabledAndMovesOnlyForAComputedKernel) {
    CopyExamples();
    auto source = RandomPlane(8, 6, 7);
    Plane destination(PlaneKind::Colour);
    WhenWindowOpens(Titled("Kernel Processing"), [&](QWidget& dialog) {
        auto* size = ById<QAbstractSlider>(dialog, kKernelSizeSlider);
        auto* sizeEdit = ById<QLineEdit>(dialog, kKernelSizeEdit);
        auto* sizeLabel = ById(dialog, kKernelSizeLabel);
        ASSERT_TRUE(size != nullptr && sizeEdit != nullptr && sizeLabel != nullptr);
        EXPECT_TRUE(size->isEnabled());
        EXPECT_FALSE(sizeLabel->isEnabled());
        EXPECT_FALSE(sizeEdit->isEnabled());
        // From line to line with one arrow press each, the trackbar taken to
        // 9 with the keyboard before every press.
        auto* kernels = ById<QComboBox>(dialog, kKernelCombo);
        const struct {
            const char* line;
            Qt::Key key;
            bool computed;
        } steps[] = {
            {"Gaussian blur", Qt::Key_Down, true}, {"Median", Qt::Key_Down, false},
            {"Sharpen", Qt::Key_Down, false},      {"Median", Qt::Key_Up, false},
            {"Gaussian blur", Qt::Key_Up, true},   {"<NEW KERNEL>", Qt::Key_Up, false},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.line);
            size->setFocus();
            for (int press = 0; press < 3 && size->value() < 9; ++press)
                QTest::keyClick(size, Qt::Key_Right);
            kernels->setFocus();
            QTest::keyClick(kernels, step.key);
            ASSERT_EQ(kernels->currentText(), step.line);
            EXPECT_TRUE(size->isEnabled());
            EXPECT_EQ(size->value(), step.computed ? 3 : 9);
            EXPECT_EQ(sizeLabel->isEnabled(), step.computed);
            EXPECT_EQ(sizeEdit->isEnabled(), step.computed);
            EXPECT_EQ(sizeEdit->text(), step.computed ? "3" : "");
        }
        Click(dialog, kCancelButton);
    });
    EXPECT_EQ(Process(*source, destination, nullptr), 0);
}

// The editor on a new kernel: the grid, the cell operations, the masks, the
// kernel type and the check before OK.
void WorkTheEditor(QWidget& editor) {
    auto* grid = ById<QTableWidget>(editor, kWeightGrid);
    auto* choice = ById<QComboBox>(editor, kChoiceCombo);
    auto* program = ById<QPlainTextEdit>(editor, kProgramEdit);
    auto* masks = ById<QComboBox>(editor, kMaskCombo);
    ASSERT_TRUE(grid != nullptr && choice != nullptr && program != nullptr && masks != nullptr);

    // The single weight 1.0 stays at the centre; the cells around the
    // centre are shaded, the centre and the outer ring are not.
    ChooseLine(editor, kSizeCombo, "5x5");
    ASSERT_EQ(grid->rowCount(), 5);
    ASSERT_EQ(grid->columnCount(), 5);
    EXPECT_EQ(grid->horizontalHeaderItem(4)->text(), "5");
    EXPECT_EQ(grid->verticalHeaderItem(0)->text(), "1");
    const QColor shaded(0xC0, 0xFF, 0xC0);
    const QColor plain(0xC0, 0xC0, 0xFF);
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 5; ++column) {
            const bool centre = row == 2 && column == 2;
            const bool ring = std::max(std::abs(row - 2), std::abs(column - 2)) == 1;
            EXPECT_EQ(grid->item(row, column)->text(), centre ? "1" : "0") << row << "," << column;
            EXPECT_EQ(grid->item(row, column)->background().color(), ring ? shaded : plain)
                << row << "," << column;
        }
    }

    // An operation without weights shows "N/A" in a disabled grid; the
    // weights come back with an operation that uses them.
    ChooseLine(editor, kChoiceCombo, "(mul Val0 ValN)");
    EXPECT_EQ(grid->item(0, 0)->text(), "N/A");
    EXPECT_FALSE(grid->isEnabled());
    ChooseLine(editor, kChoiceCombo, "(mul CellN ValN)");
    EXPECT_EQ(grid->item(2, 2)->text(), "1");
    EXPECT_TRUE(grid->isEnabled());

    // A custom cell program starts empty, also after a way back to an
    // operation.
    ChooseLine(editor, kChoiceCombo, "<CUSTOM>");
    EXPECT_TRUE(program->isEnabled());
    EXPECT_EQ(program->toPlainText(), "");
    program->setFocus();
    QTest::keyClicks(program, "(mul CellN ValN)");
    ChooseLine(editor, kChoiceCombo, "(add CellN ValN)");
    EXPECT_FALSE(program->isEnabled());
    EXPECT_EQ(program->toPlainText(), "");
    ChooseLine(editor, kChoiceCombo, "<CUSTOM>");
    EXPECT_EQ(program->toPlainText(), "");
    ChooseLine(editor, kChoiceCombo, "(mul CellN ValN)");

    // Added masks take the first one's size with a centre weight 1; each
    // mask shows its own reduction.
    TypeAndLeave(editor, kMaskCountEdit, "3");
    EXPECT_EQ(masks->count(), 3);
    ChooseLine(editor, kMaskCombo, "#3");
    ASSERT_EQ(grid->rowCount(), 5);
    EXPECT_EQ(grid->item(2, 2)->text(), "1");
    EXPECT_EQ(grid->item(1, 2)->text(), "0");
    ChooseLine(editor, kKindCombo, "Mask reduce: f(Width,Height,X,Y,Val0)=");
    ChooseLine(editor, kChoiceCombo, "<CUSTOM>");
    program->setFocus();
    QTest::keyClicks(program, "(rankcell 5)");
    ChooseLine(editor, kMaskCombo, "#1");
    EXPECT_EQ(choice->currentText(), "(addcells)");
    EXPECT_EQ(program->toPlainText(), "");
    ChooseLine(editor, kMaskCombo, "#3");
    EXPECT_EQ(choice->currentText(), "<CUSTOM>");
    EXPECT_EQ(program->toPlainText(), "(rankcell 5)");
    // Lowered to one mask while #3 is shown: mask 1 is shown.
    TypeAndLeave(editor, kMaskCountEdit, "1");
    EXPECT_EQ(masks->count(), 1);
    EXPECT_EQ(masks->currentText(), "#1");
    WhenWindowOpens(MessageBox(), [](QWidget& box) {
        EXPECT_EQ(static_cast<QMessageBox&>(box).text(),
                  "Invalid number of images!\nResetting to previous value...");
        static_cast<QMessageBox&>(box).accept();
    });
    TypeAndLeave(editor, kMaskCountEdit, "0");
    EXPECT_EQ(ById<QLineEdit>(editor, kMaskCountEdit)->text(), "1");

    // A computed kernel keeps one weight, the first, typed here while the
    // cell is still being edited.
    TypeIntoCell(*grid, 0, 0, "0.5", false);
    Click(editor, kComputedRadio);
    ASSERT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->item(0, 0)->text(), "N/A");
    EXPECT_FALSE(grid->isEnabled());
    EXPECT_FALSE(ById(editor, kSizeCombo)->isEnabled());
    EXPECT_TRUE(ById(editor, kNormalizationCombo)->isEnabled());
    Click(editor, kExplicitRadio);
    EXPECT_EQ(ById<QComboBox>(editor, kSizeCombo)->currentText(), "1x1");
    EXPECT_EQ(grid->item(0, 0)->text(), "0.5");

    // OK needs a name for every used variable: the first without one is
    // named and gets the focus.
    Click(editor, kVariableChecks[0]);
    TypeInto(editor, kVariableNames[0], "gain");
    Click(editor, kVariableChecks[2]);
    WhenWindowOpens(MessageBox(), [](QWidget& box) {
        EXPECT_EQ(static_cast<QMessageBox&>(box).text(), "Variable C requires a name!");
        static_cast<QMessageBox&>(box).accept();
    });
    Click(editor, kOkButton);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.focusWidget(), ById(editor, kVariableNames[2]));
    Click(editor, kCancelButton);
}

TEST_F(ConvolveDialogTest, TheEditorKeepsWeightsOperationsAndMasksApart) {
    auto source = RandomPlane(8, 8, 9);
    Plane destination(PlaneKind::Colour);
    WhenWindowOpens(Titled("Kernel Processing"), [&](QWidget& dialog) {
        WhenWindowOpens(Titled("Create Kernel"), WorkTheEditor);
        Click(dialog, kEditButton);
        // A cancelled edit leaves the new kernel.
        EXPECT_EQ(ById<QComboBox>(dialog, kKernelCombo)->currentText(), "<NEW KERNEL>");
        EXPECT_FALSE(ById(dialog, kSaveButton)->isEnabled());
        Click(dialog, kCancelButton);
    });
    EXPECT_EQ(Process(*source, destination, nullptr), 0);
}

// A kernel file of one 3 x 3 box mask with the given programs.
std::string KernelFile(bool computedMask, const std::string& maskProgram, const std::string& reduction,
                       const std::string& perPixel) {
    const auto element = [](const char* name, const std::string& program) {
        return std::string("<") + name + ">" + (program.empty() ? "" : "<![CDATA[" + program + "]]>") + "</" +
               name + ">";
    };
    std::string constants;
    for (int cell = 0; cell < 9; ++cell)
        constants += "<mask-constant val=\"0.111111\" />";
    return "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n"
           "<qorv_convolve-kern-proc-function version=\"1\"><variables></variables>"
           "<parameters is-computed-mask=\"" +
           std::string(computedMask ? "1" : "0") + "\" computed-normalization=\"0\" />" +
           element("per-image-function", "") + element("computed-mask-function", maskProgram) +
           element("per-row-function", "") + element("per-pixel-function", perPixel) +
           "<masks><mask size=\"3\" cell-op-flag=\"0\"><mask-constants>" + constants + "</mask-constants>" +
           element("cell-function", "") + element("reduce-function", reduction) +
           element("mask-function", "") + "</mask></masks>" + element("combine-function", "") +
           "</qorv_convolve-kern-proc-function>";
}

// A computed mask, a reduction and a per-pixel program that do not end:
// each Apply gives up after the Apply's time with the message, and the image
// stays as it was.
TEST_F(ConvolveDialogTest, ApplyGivesUpOnProgramsThatDoNotEnd) {
    const std::string endless = "(set n 0) (while (ge n 0) (inc n))";
    const struct {
        const char* name;
        std::string file;
    } kernels[] = {
        {"endless mask", KernelFile(true, endless, "", "")},
        {"endless reduction", KernelFile(false, "", endless, "")},
        {"endless pixel", KernelFile(false, "", "", endless)},
    };
    for (const auto& kernel : kernels) {
        std::ofstream(folder_ / (std::string(kernel.name) + ".krn")) << kernel.file;
    }
    auto source = RandomPlane(7, 5, 41);
    Plane destination(PlaneKind::Colour);
    std::vector<std::string> messages;
    WhenWindowOpens(Titled("Kernel Processing"), [&](QWidget& dialog) {
        for (const auto& kernel : kernels) {
            ChooseLine(dialog, kKernelCombo, kernel.name);
            ASSERT_EQ(ById<QComboBox>(dialog, kKernelCombo)->currentText(), kernel.name);
            ASSERT_TRUE(ById(dialog, kApplyButton)->isEnabled()) << kernel.name;
            WhenWindowOpens(MessageBox(), [&](QWidget& box) {
                messages.push_back(static_cast<QMessageBox&>(box).text().toStdString());
                static_cast<QMessageBox&>(box).accept();
            });
            const auto start = std::chrono::steady_clock::now();
            Click(dialog, kApplyButton);
            const auto waited = std::chrono::steady_clock::now() - start;
            EXPECT_GE(waited, exprlang::kApplyTimeLimit) << kernel.name;
            EXPECT_LT(waited, exprlang::kApplyTimeLimit + std::chrono::seconds(2)) << kernel.name;
            EXPECT_TRUE(destination == *source) << kernel.name;
            EXPECT_FALSE(ById(dialog, kCommitButton)->isEnabled()) << kernel.name;
        }
    });
    EXPECT_EQ(Process(*source, destination, nullptr), 0);
    EXPECT_EQ(messages, std::vector<std::string>(std::size(kernels),
                                                 "Evaluation stopped: the program did "
                                                 "not finish within 4 seconds!"));
    EXPECT_TRUE(destination == *source);
}

}  // namespace
}  // namespace qorv::convolve_test
