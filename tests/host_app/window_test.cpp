// The window driven as a user drives it: shortcuts and menus on files of the
// test formats, with the window's own questions answered by a script.
#include "host/app/main_window.h"
#include "host/app/plugin_presentation.h"
#include "qt_support.h"
#include "test_files.h"
#include "tests/platform/qt_app.h"

#include <qorv/sample.h>

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>

namespace qorv::studio {
namespace {

using namespace host::testing;

// Answers the window's questions from a script and notes what was asked.
class ScriptedConversation : public Conversation {
  public:
    std::optional<SaveTarget> saveTarget;
    std::deque<UnsavedAnswer> unsavedAnswers;
    bool acceptLosses = false;
    std::vector<std::string> asked;

    std::optional<SaveTarget> AskSaveTarget(QWidget*, const std::vector<FormatChoice>&, const QString&,
                                            host::PluginLibrary*) override {
        asked.push_back("save target");
        return saveTarget;
    }
    UnsavedAnswer AskUnsaved(QWidget*, const QString& name) override {
        asked.push_back("unsaved " + name.toStdString());
        if (unsavedAnswers.empty()) return UnsavedAnswer::Cancel;
        const UnsavedAnswer answer = unsavedAnswers.front();
        unsavedAnswers.pop_front();
        return answer;
    }
    bool AcceptLosses(QWidget*, const QString& format, const host::SaveLosses& losses) override {
        asked.push_back("losses " + LossesText(format, losses).toStdString());
        return acceptLosses;
    }
    void ShowFailure(QWidget*, const QString&, const host::DocumentFailure& failure) override {
        asked.push_back("failure " + failure.action() + " / " + failure.pluginMessage());
    }
    void ShowMessage(QWidget*, const QString&, const QString& text) override {
        asked.push_back("message " + text.toStdString());
    }
};

class WindowTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::EnsureApplication(); }

    WindowTest() : formats(host), window(host) {
        auto script = std::make_unique<ScriptedConversation>();
        conversation = script.get();
        window.SetConversation(std::move(script));
    }

    void SetUp() override { ASSERT_TRUE(test::ShowActive(window)); }

    // Two images: grey with alpha, then colour.
    QString RichFile(const std::string& name) {
        const auto path = folder / name;
        WriteTestFile(
            path,
            {kRichMagic, "note", {PatternImage(5, 3, true, true, 1), PatternImage(4, 2, false, false, 2)}});
        return QString::fromStdString(path.string());
    }

    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&window, static_cast<Qt::Key>(key), modifiers);
    }

    QAction* FindAction(const QString& text) {
        for (QAction* action : window.findChildren<QAction*>())
            if (QString(action->text()).remove('&') == text) return action;
        return nullptr;
    }

    bool Asked(const std::string& start) const {
        for (const std::string& question : conversation->asked)
            if (question.starts_with(start)) return true;
        return false;
    }

    host::Host host;
    TestFormats formats;
    TemporaryFolder folder;
    MainWindow window;
    ScriptedConversation* conversation = nullptr;
};

TEST_F(WindowTest, OpenSwitchImagesAndShowAComponent) {
    const QString path = RichFile("open.tsr");
    ASSERT_TRUE(window.OpenFile(path));
    ASSERT_EQ(window.documentCount(), 1);
    DocumentView* view = window.currentView();
    EXPECT_EQ(window.imageSwitcher()->count(), 2);
    EXPECT_TRUE(window.imageSwitcher()->isEnabled());
    EXPECT_EQ(view->picture().image().size(), QSize(5, 3));
    EXPECT_TRUE(view->picture().image().hasAlphaChannel()) << "alpha is shown over the checkerboard";

    Press(Qt::Key_PageDown);
    EXPECT_EQ(view->imageIndex(), 1);
    EXPECT_EQ(window.imageSwitcher()->currentIndex(), 1);
    const QImage shown = view->picture().image();
    ASSERT_EQ(shown.size(), QSize(4, 2));
    EXPECT_FALSE(shown.hasAlphaChannel());
    const TestImage colour = ReadTestFile(path.toStdString()).images[1];
    const auto byte = [&](int pixel, int channel) {
        return SampleToByte(colour.picture[3 * pixel + channel]);
    };
    EXPECT_EQ(shown.pixel(1, 0), qRgb(byte(1, 0), byte(1, 1), byte(1, 2)));

    window.SelectComponent(kComponentGreen);
    window.SetLook({true, false});
    const QImage green = view->picture().image();
    EXPECT_EQ(green.pixel(1, 0), qRgb(0, byte(1, 1), 0));
    EXPECT_EQ(window.componentSwitcher()->currentText(), "Green");
    Press(Qt::Key_PageUp);
    EXPECT_EQ(view->imageIndex(), 0);
    EXPECT_FALSE(view->picture().image().hasAlphaChannel()) << "a component is shown opaque";
    window.SelectComponent(std::nullopt);
    EXPECT_TRUE(view->picture().image().hasAlphaChannel());
}

TEST_F(WindowTest, FitAndActualSize) {
    ASSERT_TRUE(window.OpenFile(RichFile("zoom.tsr")));
    PictureView& picture = window.currentView()->picture();
    EXPECT_GT(picture.shownScale(), 10.0) << "a tiny image fills the window";
    Press(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(picture.zoom(), Zoom::Actual);
    EXPECT_DOUBLE_EQ(picture.shownScale(), 1.0);
    Press(Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(picture.zoom(), Zoom::Fit);
}

TEST_F(WindowTest, UnsavedWorkIsAskedAboutBeforeItGoes) {
    const QString path = RichFile("unsaved.tsr");
    // An unmodified document goes without a question.
    ASSERT_TRUE(window.OpenFile(path));
    Press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(window.documentCount(), 0);
    EXPECT_FALSE(Asked("unsaved"));

    ASSERT_TRUE(window.OpenFile(path));
    Press(Qt::Key_Return, Qt::AltModifier);  // Image Properties, accepted by the test format
    ASSERT_TRUE(window.currentView()->document().modified());
    EXPECT_TRUE(window.isWindowModified());

    conversation->unsavedAnswers = {UnsavedAnswer::Cancel};
    Press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(Asked("unsaved unsaved.tsr"));
    EXPECT_EQ(window.documentCount(), 1) << "cancel keeps the document";

    ClearJournal(host, formats.rich);
    conversation->unsavedAnswers = {UnsavedAnswer::Save};
    Press(Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(window.documentCount(), 0);
    EXPECT_NE(Journal(host, formats.rich).find("PreSave(0);Save;"), std::string::npos);

    // Quitting asks too; Cancel keeps the window, Discard lets it close.
    ASSERT_TRUE(window.OpenFile(path));
    Press(Qt::Key_Return, Qt::AltModifier);
    ClearJournal(host, formats.rich);
    conversation->unsavedAnswers = {UnsavedAnswer::Cancel, UnsavedAnswer::Discard};
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.close());
    EXPECT_EQ(Journal(host, formats.rich).find("Save"), std::string::npos);
}

TEST_F(WindowTest, SaveAndSaveAsThroughShortcuts) {
    const QString path = RichFile("save.tsr");
    ASSERT_TRUE(window.OpenFile(path));
    ClearJournal(host, formats.rich);
    Press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(Journal(host, formats.rich),
              "SetNumImages(2);PutImage(0,1,1);PutImage(1,0,0);PreSave(0);Save;");
    EXPECT_FALSE(Asked("save target")) << "a document with a file saves to it";

    // Save As a format that holds less: asked first, declined, nothing written.
    const QString plainPath = QString::fromStdString((folder / "save.tsp").string());
    conversation->saveTarget = SaveTarget{plainPath, &formats.plain};
    Press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(Asked("losses Test Plain Format cannot hold the transparency (alpha) or the second image"));
    EXPECT_FALSE(QFileInfo::exists(plainPath));

    conversation->acceptLosses = true;
    Press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(QFileInfo::exists(plainPath));
    EXPECT_EQ(&window.currentView()->document().format(), &formats.plain);
    EXPECT_EQ(window.windowTitle().toStdString().find("save.tsp"), 0u);
}

TEST_F(WindowTest, FailuresTellTheFileWhatFailedAndThePluginsWords) {
    const auto broken = folder / "broken.tsr";
    WriteTestFile(broken, {kRichMagic, "", {PatternImage(3, 3, false, false, 5)}});
    std::filesystem::resize_file(broken, std::filesystem::file_size(broken) - 1);
    EXPECT_FALSE(window.OpenFile(QString::fromStdString(broken.string())));
    EXPECT_TRUE(Asked("failure Test Rich Format could not read broken.tsr / Truncated test file"));
    EXPECT_FALSE(window.OpenFile(QString::fromStdString((folder / "absent.tsr").string())));
    EXPECT_TRUE(Asked("failure The file does not exist"));
    EXPECT_EQ(window.documentCount(), 0);
}

TEST_F(WindowTest, NewComesFromTheFormatsDialog) {
    Press(Qt::Key_N, Qt::ControlModifier);  // the first format's entry
    ASSERT_EQ(window.documentCount(), 1);
    EXPECT_EQ(window.currentView()->DisplayName(), "Untitled 1");
    conversation->saveTarget = std::nullopt;
    EXPECT_FALSE(window.SaveCurrent());
    EXPECT_TRUE(Asked("save target")) << "a new document asks where to go";
    SetAnswer(host, formats.plain, "NewAnswer", "0");
    EXPECT_FALSE(window.NewDocument(formats.plain));
    EXPECT_EQ(window.documentCount(), 1);
}

TEST_F(WindowTest, PluginsMenuOffersEachPluginsPropertiesAndAboutPage) {
    QMenu* plugins = nullptr;
    for (QAction* action : window.menuBar()->actions())
        if (QString(action->text()).remove('&') == "Plug-ins") plugins = action->menu();
    ASSERT_NE(plugins, nullptr);
    QMenu* rich = nullptr;
    for (QAction* action : plugins->actions())
        if (QString(action->text()).remove('&') == "Test Rich Format") rich = action->menu();
    ASSERT_NE(rich, nullptr);
    EXPECT_FALSE(rich->menuAction()->icon().isNull()) << "the plug-in's own icon";
    EXPECT_NE(AboutPage(formats.rich).indexOf("Test Format"), -1);
    ClearJournal(host, formats.rich);
    rich->actions().at(0)->trigger();
    EXPECT_EQ(Journal(host, formats.rich), "EditDefaultProps;");
    QAction* newRich = FindAction("Test Rich Format...");
    ASSERT_NE(newRich, nullptr);
    EXPECT_FALSE(newRich->icon().isNull());
}

TEST_F(WindowTest, TheProgressDialogsCancelIsTheAnswer) {
    WindowUi& ui = window.windowUi();
    ui.SetProgressDelay(0);
    ASSERT_TRUE(ui.Progress(formats.rich, kProgressBegin, 10, nullptr, "Reading"));
    QProgressDialog* progress = ui.progressDialog();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(ui.Progress(formats.rich, kProgressStep, 1, nullptr, nullptr));
    EXPECT_EQ(progress->windowTitle(), "Test Rich Format");
    EXPECT_EQ(progress->value(), 1);
    QPushButton* cancel = progress->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(ui.Progress(formats.rich, kProgressStep, 1, nullptr, nullptr));
    EXPECT_FALSE(ui.Progress(formats.rich, kProgressStep, 1, nullptr, nullptr))
        << "cancelled stays cancelled";
    EXPECT_TRUE(ui.Progress(formats.rich, kProgressEnd, 0, nullptr, nullptr));
    EXPECT_EQ(ui.progressDialog(), nullptr);

    // A load cancelled in its progress opens nothing.
    host.faults().CancelNthStep(1);
    EXPECT_FALSE(window.OpenFile(RichFile("cancelled.tsr")));
    EXPECT_EQ(window.documentCount(), 0);
    EXPECT_TRUE(conversation->asked.empty());
}

// A window manager cuts a title that its window is too narrow for, as it
// did "Kernel Processing" and "Pixel Processing" with their buttons beside.
TEST_F(WindowTest, AProgressWindowIsWideEnoughForItsTitleAndText) {
    WindowUi& ui = window.windowUi();
    ui.SetProgressDelay(0);
    struct Case {
        const char* caption;  // null: the plug-in's name
        const char* text;
    };
    const Case cases[] = {
        {nullptr, "Reading"},
        {"Applying the programmable kernel to the picture", "Rows"},
        {"Kernel", "Applying the programmable kernel to every row of the picture"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.text);
        ASSERT_TRUE(ui.Progress(formats.rich, kProgressBegin, 10, test.caption, test.text));
        QProgressDialog* progress = ui.progressDialog();
        ASSERT_NE(progress, nullptr);
        EXPECT_TRUE(ui.Progress(formats.rich, kProgressStep, 1, nullptr, nullptr));  // it shows
        ASSERT_TRUE(QTest::qWaitForWindowExposed(progress));
        QFont titleFont = progress->font();
        titleFont.setBold(true);
        const int title = QFontMetrics(titleFont).horizontalAdvance(progress->windowTitle());
        const int titleBar = progress->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, progress);
        EXPECT_GE(progress->width(), title + 3 * titleBar) << "room for the title and the frame's buttons";
        EXPECT_GT(progress->width(), progress->fontMetrics().horizontalAdvance(progress->labelText()));
        EXPECT_TRUE(ui.Progress(formats.rich, kProgressEnd, 0, nullptr, nullptr));
    }
}

// At 200 % a 1600 x 1000 screen holds 800 x 500: the window opened larger
// than the screen.  The offscreen screen is smaller than the start size.
TEST_F(WindowTest, TheWindowOpensWithinTheScreen) {
    const QRect available = window.screen()->availableGeometry();
    ASSERT_TRUE(available.width() < 1100 || available.height() < 760)
        << "a screen smaller than the start size";
    EXPECT_TRUE(available.contains(window.frameGeometry()))
        << window.frameGeometry().width() << " x " << window.frameGeometry().height() << " at "
        << window.frameGeometry().x() << "," << window.frameGeometry().y() << " on " << available.width()
        << " x " << available.height();
}

TEST_F(WindowTest, TheColourChooserAnswersHostChooseColor) {
    auto choose = reinterpret_cast<HostChooseColorFn>(host::Host::GetProc()(kHostChooseColor));
    Sample rgb[3] = {0x12345678u, 0x9ABCDEF0u, 0x0F0F0F0Fu};
    {
        // Accepted as offered: the samples keep their own precision.
        testing::DialogAccepter user;
        ASSERT_EQ(choose(&window, rgb), 1);
        EXPECT_EQ(user.titles().size(), 1u);
    }
    EXPECT_EQ(rgb[0], 0x12345678u);
    EXPECT_EQ(rgb[2], 0x0F0F0F0Fu);

    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->setCurrentColor(QColor(255, 0, 128));
        dialog->accept();
    });
    ASSERT_EQ(choose(&window, rgb), 1);
    EXPECT_EQ(rgb[0], 0xFFFFFFFFu);
    EXPECT_EQ(rgb[1], 0u);
    EXPECT_EQ(rgb[2], ByteToSample(128));

    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(choose(&window, rgb), 0) << "closed without a choice";
}

TEST_F(WindowTest, ProcessorNoticesAboutTheShownImageRedrawIt) {
    ASSERT_TRUE(window.OpenFile(RichFile("notice.tsr")));
    DocumentView* view = window.currentView();
    host::DocumentImage& image = view->document().image(0);
    image.picture->Row<Sample>(0)[0] = 0;  // as a processor would change it
    const auto services = host::Host::GetProc();
    auto changed = reinterpret_cast<HostImageChangedFn>(services(kHostImageChanged));
    ASSERT_EQ(changed(kSameSize, 1, 0, image.picture->handle(), nullptr), 1);
    EXPECT_EQ(qRed(view->picture().image().pixel(0, 0)), 0);
}

// A plug-in's window that stays up and refuses to close, as the spectrum's
// settings window ignores a close, does not keep the program going once the
// window has closed.
TEST_F(WindowTest, TheProgramEndsWithTheWindowWhateverAPluginKeepsUp) {
    class KeptUp : public QDialog {
      public:
        void reject() override {}
    } keptUp;
    keptUp.show();
    constexpr int kStillRunning = 99;
    constexpr int kPatienceMilliseconds = 5000;
    QTimer::singleShot(0, &window, [this] { window.close(); });
    QTimer patience;
    patience.setSingleShot(true);
    QObject::connect(&patience, &QTimer::timeout, [] { QCoreApplication::exit(kStillRunning); });
    patience.start(kPatienceMilliseconds);
    EXPECT_EQ(RunUntilClosed(window), 0);
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
}  // namespace qorv::studio
