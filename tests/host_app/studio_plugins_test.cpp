// The window with the real processors and viewers of the build: processors
// run from the Process menu with their dialogs driven by control id, their
// previews shown and withdrawn, committed, cancelled and repeated on every
// image; viewers in docks, brought up to date, focused and closed.
#include "host/app/app_folders.h"
#include "host/app/main_window.h"
#include "plugins/levels/resource.h"
#include "plugins/pixelfn/resource.h"
#include "plugins/rescale/resource.h"
#include "test_files.h"
#include "tests/platform/qt_app.h"
#include "tests/plugins_levels/levels_test_support.h"
#include "viewers/spectrum/resource.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextLayout>

#include <map>

#include <gtest/gtest.h>

namespace qorv::studio {
namespace {

using namespace host::testing;
using levels_test::Shifted;
using levels_test::Window;

// Notes the failures that the window reports.
class NotingConversation : public Conversation {
  public:
    void ShowFailure(QWidget*, const QString&, const host::DocumentFailure& failure) override {
        failures.push_back(failure.action() + " / " + failure.pluginMessage());
    }
    void ShowMessage(QWidget*, const QString&, const QString& text) override {
        failures.push_back(text.toStdString());
    }
    // A document closed by a test goes without a question that would wait.
    UnsavedAnswer AskUnsaved(QWidget*, const QString&) override { return UnsavedAnswer::Discard; }
    std::optional<SaveTarget> AskSaveTarget(QWidget*, const std::vector<FormatChoice>&, const QString&,
                                            host::PluginLibrary*) override {
        return saveTarget;
    }
    std::vector<std::string> failures;
    std::optional<SaveTarget> saveTarget;
};

std::vector<Sample> SamplesOf(const host::Plane& plane) {
    std::vector<Sample> samples;
    for (int y = 0; y < plane.Height(); ++y) {
        const Sample* row = plane.Row<Sample>(y);
        samples.insert(samples.end(), row,
                       row + plane.Width() * (plane.kind() == host::PlaneKind::Colour ? 3 : 1));
    }
    return samples;
}

// The samples with the red channel (or a grey plane's one channel) shifted
// by amount levels over the whole range.
std::vector<Sample> RedShifted(const host::Plane& plane, int amount) {
    std::vector<Sample> samples = SamplesOf(plane);
    const std::size_t step = plane.kind() == host::PlaneKind::Colour ? 3 : 1;
    for (std::size_t index = 0; index < samples.size(); index += step)
        samples[index] = Shifted(samples[index], amount, Window::OfBins(0, levels_test::kLevels - 1));
    return samples;
}

QWidget* Control(QDialog& dialog, int id) {
    QWidget* control = dialog.findChild<QWidget*>(QStringLiteral("id%1").arg(id));
    EXPECT_NE(control, nullptr) << "no control " << id;
    return control;
}

void Click(QDialog& dialog, int id, int times = 1) {
    for (int time = 0; time < times; ++time)
        if (QWidget* button = Control(dialog, id)) QTest::mouseClick(button, Qt::LeftButton);
}

void Type(QDialog& dialog, int id, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(Control(dialog, id));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

QWidget* SpectrumSettingsWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowTitle() == "FFT Viewer Settings") return widget;
    return nullptr;
}

class StudioPluginsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { test::EnsureApplication(); }

    StudioPluginsTest()
        : host(host::HostConfig{levels_test::kLevels, QORV_SOURCE_DIR "/examples/definitions", {}}),
          formats(host),
          levels(LoadRealPlugin(host, "Qorv_Levels")),
          pixelMapping(LoadRealPlugin(host, "Qorv_PixelFn")),
          rescale(LoadRealPlugin(host, "Qorv_Rescale")),
          spectrum(LoadRealPlugin(host, "Qorv_Spectrum")),
          statistics(LoadRealPlugin(host, "Qorv_Statistics")),
          window(host) {
        auto noting = std::make_unique<NotingConversation>();
        conversation = noting.get();
        window.SetConversation(std::move(noting));
    }

    void SetUp() override {
        ASSERT_TRUE(levels && pixelMapping && rescale && spectrum && statistics)
            << "the real plug-ins are built first";
        ASSERT_TRUE(test::ShowActive(window));
    }

    void Open(std::vector<TestImage> images) {
        path = folder / "picture.tsr";
        WriteTestFile(path, {kRichMagic, "", std::move(images)});
        ASSERT_TRUE(window.OpenFile(QString::fromStdString(path.string())));
    }

    QAction* ProcessEntry(const QString& text) {
        for (QAction* menu : window.menuBar()->actions())
            if (QString(menu->text()).remove('&') == "Process")
                for (QAction* action : menu->menu()->actions())
                    if (QString(action->text()).remove('&') == text) return action;
        ADD_FAILURE() << "no Process entry " << text.toStdString();
        return nullptr;
    }

    // Runs the processor's entry with the dialog driven by body.
    void RunEntry(const QString& entry, std::function<void(QDialog&)> body) {
        levels_test::WhenDialogOpens(std::move(body));
        QAction* action = ProcessEntry(entry);
        ASSERT_NE(action, nullptr);
        action->trigger();
    }

    host::DocumentImage& Image(int index = 0) { return window.currentView()->document().image(index); }
    QImage Shown() { return window.currentView()->picture().image(); }
    bool Settled() {
        return QTest::qWaitFor([this] { return !window.viewers().updatesPending(); });
    }

    host::Host host;
    TestFormats formats;
    host::PluginLibrary* levels;
    host::PluginLibrary* pixelMapping;
    host::PluginLibrary* rescale;
    host::PluginLibrary* spectrum;
    host::PluginLibrary* statistics;
    TemporaryFolder folder;
    std::filesystem::path path;
    MainWindow window;
    NotingConversation* conversation = nullptr;
};

TEST_F(StudioPluginsTest, LevelsPreviewIsShownCommitReplacesCancelLeaves) {
    Open({PatternImage(8, 6, false, true, 3)});
    const std::vector<Sample> original = SamplesOf(*Image().picture);
    const std::vector<Sample> alpha = SamplesOf(*Image().alpha);
    const std::vector<Sample> expected = RedShifted(*Image().picture, 6);
    const QImage before = Shown();
    RunEntry("Histogram Processing...", [&](QDialog& dialog) {
        EXPECT_EQ(dialog.parentWidget(), &window);
        Click(dialog, levels_ids::kIncrementButton, 2);
        Click(dialog, levels_ids::kApplyButton);
        EXPECT_TRUE(window.currentView()->previewShown());
        EXPECT_NE(Shown(), before) << "the preview is on screen";
        EXPECT_EQ(SamplesOf(*Image().picture), original) << "the image itself waits for Commit";
        // Levels keeps its preview while the dialog runs; the next Apply
        // starts again from the source.
        Click(dialog, levels_ids::kIncrementButton, 6);
        Click(dialog, levels_ids::kApplyButton);
        Click(dialog, levels_ids::kCommitButton);
    });
    EXPECT_FALSE(window.currentView()->previewShown());
    EXPECT_EQ(SamplesOf(*Image().picture), expected);
    EXPECT_EQ(SamplesOf(*Image().alpha), alpha) << "a processor of components leaves alpha";
    EXPECT_TRUE(window.currentView()->document().modified());
    EXPECT_TRUE(window.isWindowModified());

    const std::vector<Sample> committed = SamplesOf(*Image().picture);
    const QImage shownCommitted = Shown();
    RunEntry("Histogram Processing...", [&](QDialog& dialog) {
        Click(dialog, levels_ids::kIncrementButton, 3);
        Click(dialog, levels_ids::kApplyButton);
        EXPECT_TRUE(window.currentView()->previewShown());
        Click(dialog, levels_ids::kCancelButton);
    });
    EXPECT_EQ(SamplesOf(*Image().picture), committed) << "Cancel leaves the image";
    EXPECT_FALSE(window.currentView()->previewShown());
    EXPECT_EQ(Shown(), shownCommitted);
    EXPECT_TRUE(conversation->failures.empty());
}

// After an Apply that was cancelled or failed, or whose result a changed
// setting withdrew, the window shows the picture that Commit then gives:
// here the image as it was, which stays unmodified.
TEST_F(StudioPluginsTest, WhatTheWindowShowsAtCommitIsWhatCommitGives) {
    constexpr int kCommitButton = 1;  // OK, in every processor
    struct Case {
        const char* name;
        const char* entry;
        std::function<void(QDialog&)> work;
    };
    const Case cases[] = {
        {"Levels: a shown result, then a cancelled Apply", "Histogram Processing...",
         [&](QDialog& dialog) {
             Click(dialog, levels_ids::kIncrementButton, 2);
             Click(dialog, levels_ids::kApplyButton);
             ASSERT_TRUE(window.currentView()->previewShown());
             Click(dialog, levels_ids::kIncrementButton, 3);
             host.faults().CancelNthStep(2);
             Click(dialog, levels_ids::kApplyButton);
         }},
        {"Levels: a shown result, then an Apply whose store fails", "Histogram Processing...",
         [&](QDialog& dialog) {
             Click(dialog, levels_ids::kIncrementButton, 2);
             Click(dialog, levels_ids::kApplyButton);
             Click(dialog, levels_ids::kIncrementButton);
             host.faults().FailNthCallOf(kHostStoreComponent, 1);
             Click(dialog, levels_ids::kApplyButton);
         }},
        {"Pixel Processing: a swirl, then another twist cancelled", "Pixel Processing...",
         [&](QDialog& dialog) {
             auto* mappings = qobject_cast<QComboBox*>(Control(dialog, pixelfn_ids::kFileCombo));
             ASSERT_NE(mappings, nullptr);
             mappings->setFocus();
             while (mappings->currentText() != "Swirl" && mappings->currentIndex() + 1 < mappings->count())
                 QTest::keyClick(mappings, Qt::Key_Down);
             ASSERT_EQ(mappings->currentText(), "Swirl");
             Click(dialog, pixelfn_ids::kApplyButton);
             ASSERT_TRUE(window.currentView()->previewShown());
             Type(dialog, pixelfn_ids::kVariableEdits[0], "1");
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
             host.faults().CancelNthStep(3);
             Click(dialog, pixelfn_ids::kApplyButton);
         }},
        {"Resample: a shown result withdrawn by a changed width", "Resample...",
         [&](QDialog& dialog) {
             Click(dialog, rescale::kAspectButton);
             Type(dialog, rescale::kWidthEdit, "4");
             Click(dialog, rescale::kApplyButton);
             ASSERT_TRUE(window.currentView()->previewShown());
             Type(dialog, rescale::kWidthEdit, "6");
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Open({PatternImage(16, 12, false, false, 7)});
        const std::vector<Sample> original = SamplesOf(*Image().picture);
        const QImage before = Shown();
        QImage shownAtCommit;
        RunEntry(test.entry, [&](QDialog& dialog) {
            test.work(dialog);
            host.faults().Clear();
            shownAtCommit = Shown();
            EXPECT_FALSE(window.currentView()->previewShown());
            Click(dialog, kCommitButton);
        });
        EXPECT_EQ(shownAtCommit, before) << "the window shows the image as it is";
        EXPECT_EQ(Shown(), shownAtCommit);
        EXPECT_EQ(SamplesOf(*Image().picture), original);
        EXPECT_FALSE(window.currentView()->document().modified());
        window.CloseCurrent();
    }
    EXPECT_TRUE(conversation->failures.empty()) << conversation->failures.front();
}

TEST_F(StudioPluginsTest, AllImagesAreProcessedByTheKeptDialogWhichIsFinished) {
    Open({PatternImage(5, 4, false, false, 1), PatternImage(7, 3, false, false, 2),
          PatternImage(4, 4, false, false, 3)});
    window.SelectImage(1);
    std::vector<std::vector<Sample>> expected;
    expected.reserve(3);
    for (int index = 0; index < 3; ++index)
        expected.push_back(RedShifted(*Image(index).picture, 5));
    QAction* allImages = ProcessEntry("All Images of the Document");
    ASSERT_NE(allImages, nullptr);
    EXPECT_TRUE(allImages->isEnabled());
    allImages->setChecked(true);
    RunEntry("Histogram Processing...", [&](QDialog& dialog) {
        Click(dialog, levels_ids::kIncrementButton, 5);
        Click(dialog, levels_ids::kApplyButton);
        Click(dialog, levels_ids::kCommitButton);
    });
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(SamplesOf(*Image(index).picture), expected[index]) << "image " << index;
    EXPECT_EQ(levels->keptDialogCount(), 0u) << "the kept dialog was finished";
    EXPECT_TRUE(conversation->failures.empty());

    // Cancelled, nothing is kept and no image changes.
    RunEntry("Histogram Processing...", [&](QDialog& dialog) { Click(dialog, levels_ids::kCancelButton); });
    EXPECT_EQ(SamplesOf(*Image(0).picture), expected[0]);
    EXPECT_EQ(levels->keptDialogCount(), 0u);
}

TEST_F(StudioPluginsTest, AGreyImageIsProcessedAsColourAndStaysGrey) {
    Open({PatternImage(6, 5, true, true, 7)});
    const std::vector<Sample> expected = RedShifted(*Image().picture, 9);
    const std::vector<Sample> alpha = SamplesOf(*Image().alpha);
    RunEntry("Histogram Processing...", [&](QDialog& dialog) {
        Click(dialog, levels_ids::kIncrementButton, 9);
        Click(dialog, levels_ids::kApplyButton);
        const ImagePlanes preview = window.currentView()->shownPlanes();
        EXPECT_TRUE(preview.grey()) << "the preview shows the processed component";
        EXPECT_EQ(SamplesOf(*preview.picture), expected);
        Click(dialog, levels_ids::kCommitButton);
    });
    ASSERT_TRUE(Image().grey());
    EXPECT_EQ(SamplesOf(*Image().picture), expected);
    EXPECT_EQ(SamplesOf(*Image().alpha), alpha);
    const QRgb pixel = Shown().pixel(2, 3);
    EXPECT_TRUE(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel));
}

TEST_F(StudioPluginsTest, ResampleChangesTheSizeOfPictureAndAlpha) {
    Open({PatternImage(8, 6, false, true, 4)});
    RunEntry("Resample...", [&](QDialog& dialog) {
        Click(dialog, rescale::kAspectButton);
        Type(dialog, rescale::kWidthEdit, "4");
        Click(dialog, rescale::kApplyButton);
        EXPECT_EQ(Shown().size(), QSize(4, 3)) << "the preview has the new size";
        EXPECT_TRUE(Shown().hasAlphaChannel());
        Type(dialog, rescale::kWidthEdit, "6");  // any change withdraws the preview
        EXPECT_EQ(Shown().size(), QSize(8, 6));
        Type(dialog, rescale::kWidthEdit, "4");
        Click(dialog, rescale::kApplyButton);
        Click(dialog, rescale::kCommitButton);
    });
    EXPECT_EQ(Image().width(), 4);
    EXPECT_EQ(Image().height(), 3);
    ASSERT_NE(Image().alpha, nullptr);
    EXPECT_EQ(Image().alpha->Width(), 4);
    EXPECT_EQ(Image().alpha->Height(), 3);
    EXPECT_TRUE(window.imageSwitcher()->currentText().contains(QStringLiteral("4 \u00d7 3")));
}

TEST_F(StudioPluginsTest, AFailedRunIsReportedAndChangesNothing) {
    Open({PatternImage(4, 4, false, false, 5)});
    const std::vector<Sample> original = SamplesOf(*Image().picture);
    host.faults().FailAllCallsOf(kHostGetConfig);  // the processor cannot start
    QAction* action = ProcessEntry("Histogram Processing...");
    ASSERT_NE(action, nullptr);
    action->trigger();
    host.faults().Clear();
    ASSERT_EQ(conversation->failures.size(), 1u);
    EXPECT_EQ(conversation->failures[0].find("Could not process image 1"), 0u);
    EXPECT_EQ(SamplesOf(*Image().picture), original);
    EXPECT_FALSE(window.currentView()->document().modified());
}

TEST_F(StudioPluginsTest, ViewersInDocksFollowTheImageAndThePreview) {
    Open({PatternImage(8, 6, false, false, 6)});
    ViewerDock* fft = window.OpenViewer(*spectrum);
    ViewerDock* stats = window.OpenViewer(*statistics);
    ASSERT_TRUE(fft && stats);
    EXPECT_NE(fft->instanceId(), 0);
    EXPECT_NE(fft->instanceId(), stats->instanceId());
    ASSERT_TRUE(Settled());
    EXPECT_EQ(window.dockWidgetArea(fft), Qt::RightDockWidgetArea);
    ASSERT_NE(fft->picture(), nullptr);
    EXPECT_EQ(fft->picture()->image().size(), QSize(8, 6)) << "the spectrum as a picture";
    ASSERT_NE(stats->page(), nullptr);
    const QString report = stats->page()->toPlainText();
    EXPECT_TRUE(report.contains("S T A T I S T I C S")) << report.toStdString();
    EXPECT_TRUE(report.contains("48 PIXELS (8x6)"));
    EXPECT_TRUE(report.contains(QString::fromStdString("FILE: " + path.string())));

    // HostGetDocumentInfo answers for the instance the window holds.
    auto info = reinterpret_cast<HostGetDocumentInfoFn>(host::Host::GetProc()(kHostGetDocumentInfo));
    char name[kTextSize] = {};
    int date = 0, time = 0, reserved = 0;
    long size = 0;
    ASSERT_EQ(info(stats->instanceId(), name, &date, &time, &size, &reserved), 1);
    EXPECT_EQ(std::string(name), path.string());
    EXPECT_EQ(size, static_cast<long>(std::filesystem::file_size(path)));
    EXPECT_GT(date, 20000101);
    EXPECT_EQ(info(stats->instanceId() + 100, name, &date, &time, &size, &reserved), 0);

    // A preview brings both up to date, and so does its withdrawal.
    const int fftUpdates = fft->updateCount();
    RunEntry("Resample...", [&](QDialog& dialog) {
        Click(dialog, rescale::kAspectButton);
        Type(dialog, rescale::kWidthEdit, "4");
        Click(dialog, rescale::kApplyButton);
        EXPECT_TRUE(Settled());
        EXPECT_EQ(fft->updateCount(), fftUpdates + 1);
        EXPECT_EQ(fft->picture()->image().size(), QSize(4, 3)) << "the spectrum of the preview";
        EXPECT_TRUE(stats->page()->toPlainText().contains("12 PIXELS (4x3)"));
        Type(dialog, rescale::kWidthEdit, "6");  // withdrawn
        EXPECT_TRUE(Settled());
        EXPECT_EQ(fft->picture()->image().size(), QSize(8, 6));
        EXPECT_EQ(stats->page()->toPlainText(), report) << "the report of the image again";
        Click(dialog, rescale::kCancelButton);
    });
    ASSERT_TRUE(Settled());
}

TEST_F(StudioPluginsTest, AfterSaveAsTheReportTellsTheNewFile) {
    // A note that the other format does not carry makes the files differ in size.
    path = folder / "noted.tsr";
    WriteTestFile(path, {kRichMagic, "a note of the rich format", {PatternImage(8, 6, false, false, 6)}});
    ASSERT_TRUE(window.OpenFile(QString::fromStdString(path.string())));
    ViewerDock* stats = window.OpenViewer(*statistics);
    ASSERT_NE(stats, nullptr);
    ASSERT_TRUE(Settled());
    ASSERT_TRUE(stats->page()->toPlainText().contains(QString::fromStdString("FILE: " + path.string())));
    const std::filesystem::path saved = folder / "saved.tsp";
    conversation->saveTarget = SaveTarget{QString::fromStdString(saved.string()), &formats.plain};
    ASSERT_TRUE(window.SaveCurrentAs());
    ASSERT_NE(std::filesystem::file_size(saved), std::filesystem::file_size(path));
    ASSERT_TRUE(Settled());
    const QString report = stats->page()->toPlainText();
    EXPECT_TRUE(report.contains(QString::fromStdString("FILE: " + saved.string()))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("SIZE: %1").arg(std::filesystem::file_size(saved))));
}

TEST_F(StudioPluginsTest, TheReportsFiguresAreNeverBrokenInANarrowColumn) {
    Open({PatternImage(8, 6, false, false, 6)});
    constexpr int kNarrow = 200;
    ViewerDock* stats = window.OpenViewer(*statistics);
    ASSERT_NE(stats, nullptr);
    ASSERT_TRUE(Settled());
    window.resizeDocks({stats}, {kNarrow}, Qt::Horizontal);
    QApplication::processEvents();
    QTextDocument* page = stats->page()->document();
    const QRegularExpression figure(QStringLiteral("^-?[0-9]+\\.[0-9]+$"));
    int figures = 0;
    for (QTextBlock block = page->begin(); block.isValid(); block = block.next()) {
        if (!figure.match(block.text()).hasMatch()) continue;
        ++figures;
        EXPECT_EQ(block.layout()->lineCount(), 1) << block.text().toStdString() << " is broken";
    }
    EXPECT_GT(figures, 0) << "the report's figures";
}

TEST_F(StudioPluginsTest, FocusShowsTheSettingsWindowWhoseRequestsAreQueued) {
    Open({PatternImage(8, 6, false, false, 8)});
    ViewerDock* fft = window.OpenViewer(*spectrum);
    ASSERT_NE(fft, nullptr);
    ASSERT_TRUE(Settled());
    fft->widget()->setFocus();
    QWidget* settings = SpectrumSettingsWindow();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return settings->isVisible(); }));
    EXPECT_TRUE(fft->focused());

    // The settings window asks for an update outside any call into the
    // viewer; it arrives through the event loop.
    const int updates = fft->updateCount();
    auto* real = settings->findChild<QAbstractButton*>(QStringLiteral("id%1").arg(spectrum_ids::kRealButton));
    ASSERT_NE(real, nullptr);
    QTest::mouseClick(real, Qt::LeftButton);
    EXPECT_TRUE(window.viewers().updatesPending());
    ASSERT_TRUE(Settled());
    EXPECT_EQ(fft->updateCount(), updates + 1);

    // Back in the window, the focus moves to the picture.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
    window.currentView()->picture().setFocus();
    EXPECT_FALSE(fft->focused());
    EXPECT_FALSE(settings->isVisible());

    // A cancelled update leaves its progress without an end: the window
    // closes it.  With no image the viewers send an end without a begin.
    host.faults().CancelNthStep(1);
    window.viewers().RequestUpdate(*spectrum, fft->instanceId());
    ASSERT_TRUE(Settled());
    EXPECT_EQ(window.windowUi().progressDialog(), nullptr);
    ViewerDock* stats = window.OpenViewer(*statistics);
    ASSERT_TRUE(window.CloseCurrent());
    ASSERT_TRUE(Settled());
    EXPECT_EQ(window.windowUi().progressDialog(), nullptr);
    EXPECT_TRUE(stats->page()->toPlainText().contains("S T A T I S T I C S"));

    fft->close();
    EXPECT_TRUE(spectrum->viewerInstances().empty()) << "closing the dock destroys the instance";
    EXPECT_EQ(statistics->viewerInstances().size(), 1u);
    EXPECT_TRUE(QTest::qWaitFor([] { return SpectrumSettingsWindow() == nullptr; }));
}

// The key of each entry of the menu and its submenus; a failure for an
// entry without one and for a key that two entries share.
void ExpectOwnKeys(const QList<QAction*>& actions, const QString& where) {
    std::map<QChar, QString> keys;
    for (QAction* action : actions) {
        if (action->isSeparator()) continue;
        const QString text = action->text();
        const qsizetype at = text.indexOf('&');
        if (at < 0 || at + 1 >= text.size()) {
            ADD_FAILURE() << "no key for " << text.toStdString() << " in " << where.toStdString();
            continue;
        }
        const QChar key = text[at + 1].toLower();
        EXPECT_EQ(keys.count(key), 0u) << text.toStdString() << " and " << keys[key].toStdString()
                                       << " share a key in " << where.toStdString();
        keys[key] = text;
        if (action->menu() != nullptr) ExpectOwnKeys(action->menu()->actions(), text);
    }
}

TEST_F(StudioPluginsTest, EveryMenuEntryHasAKeyOfItsOwn) {
    ExpectOwnKeys(window.menuBar()->actions(), QStringLiteral("the menu bar"));
}

TEST(ExampleDefinitions, CopiedOnceWithoutOverwritingTheUsersFiles) {
    TemporaryFolder examples;
    TemporaryFolder definitions;
    const auto write = [](const std::filesystem::path& file, const char* text) {
        QFile out(QString::fromStdString(file.string()));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
    };
    const auto read = [](const std::filesystem::path& file) {
        QFile in(QString::fromStdString(file.string()));
        return in.open(QIODevice::ReadOnly) ? in.readAll().toStdString() : std::string("<none>");
    };
    write(examples / "blur 1.5.krn", "example kernel");
    write(examples / "curve.hmf", "example curve");
    write(definitions / "curve.hmf", "the user's curve");
    const QString from = QString::fromStdString(examples.path().string());
    const QString to = QString::fromStdString(definitions.path().string());
    EXPECT_EQ(InstallExampleDefinitions(from, to), 1);
    EXPECT_EQ(read(definitions / "blur 1.5.krn"), "example kernel");
    EXPECT_EQ(read(definitions / "curve.hmf"), "the user's curve");

    std::filesystem::remove(definitions / "blur 1.5.krn");
    EXPECT_EQ(InstallExampleDefinitions(from, to), 0) << "a deleted example stays deleted";
    EXPECT_FALSE(std::filesystem::exists(definitions / "blur 1.5.krn"));
    EXPECT_EQ(ExampleDefinitionFolder().toStdString(),
              std::string(QORV_SOURCE_DIR) + "/examples/definitions");
}

}  // namespace
}  // namespace qorv::studio
