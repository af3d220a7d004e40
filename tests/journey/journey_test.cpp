// A new user's first run, in the real window with every plug-in of the
// build loaded into the one host, under a German locale: open the harbour
// photograph from the Open dialog, run each of the six processors from the
// Process menu with an Apply and a Commit, open both viewers, save the
// result in each format through Save As and open each file again; and quit
// on every road with either viewer open, which ends the program.  Menus
// are clicked, dialogs answered with mouse and keys.  With QORV_SHOT_DIR
// set, every window and dialog on the way is photographed there.
#include "host/app/app_folders.h"
#include "host/app/main_window.h"
#include "plugins/canvas/resource.h"
#include "plugins/convolve/resource.h"
#include "plugins/levels/resource.h"
#include "plugins/pixelfn/resource.h"
#include "plugins/rescale/resource.h"
#include "plugins/tonecurve/resource.h"
#include "tests/journey/german_locale.h"
#include "tests/journey/user_actions.h"
#include "tests/platform/qt_app.h"
#include "tests/plugins_levels/levels_test_support.h"

#include <qorv/sample.h>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

namespace qorv::journey {
namespace {

constexpr int kOkButton = 1;
// The photograph is made small first, so that the journey runs quickly
// under the sanitizers too.
constexpr int kSmallWidth = 48;
constexpr int kPhotoWidth = 640;
constexpr int kPhotoHeight = 426;
constexpr int kLevelsShift = 5;
constexpr int kCanvasMargin = 2;
constexpr int kGifColours = 256;
// A palette of 256 colours for a small photograph: each sample stays within
// this many levels of 255 of the original, and on average within the mean.
constexpr int kGifWorstError = 48;
constexpr double kGifMeanError = 6.0;
constexpr int kByteTolerance = 1;
// How long the journey looks at the quit question before it answers.
constexpr int kQuestionLookMilliseconds = 300;
constexpr int kPollMilliseconds = 20;

const std::set<std::string> kAllPlugins = {
    "Qorv_BMP",     "Qorv_CMY",       "Qorv_Canvas",     "Qorv_Convolve",  "Qorv_GIF",        "Qorv_HSV",
    "Qorv_Levels",  "Qorv_MedianCut", "Qorv_Octree",     "Qorv_PixelFn",   "Qorv_Popularity", "Qorv_QRV",
    "Qorv_Rescale", "Qorv_Spectrum",  "Qorv_Statistics", "Qorv_ToneCurve", "Qorv_Variance"};

// The window's own reports, noted instead of shown: none is expected.  The
// name to save under is answered here: Qt's own file dialog does not take a
// typed new name on the offscreen platform.
class NotingConversation : public studio::Conversation {
  public:
    std::optional<studio::SaveTarget> AskSaveTarget(QWidget*,
                                                    const std::vector<studio::FormatChoice>& formats,
                                                    const QString&, host::PluginLibrary*) override {
        for (const studio::FormatChoice& choice : formats)
            if (choice.format != nullptr && choice.format->fileName() == saveFormat)
                return studio::SaveTarget{savePath, choice.format};
        failures.push_back("no format " + saveFormat + " to save as");
        return std::nullopt;
    }
    std::string saveFormat;
    QString savePath;
    void ShowFailure(QWidget*, const QString& title, const host::DocumentFailure& failure) override {
        failures.push_back(title.toStdString() + ": " + failure.action() + " / " + failure.pluginMessage());
    }
    void ShowMessage(QWidget*, const QString& title, const QString& text) override {
        failures.push_back(title.toStdString() + ": " + text.toStdString());
    }
    std::vector<std::string> failures;
};

// Commit of a new, unsaved definition first asks whether to save it; the
// journey answers No while this lives.
class AnswerNo {
  public:
    AnswerNo() {
        QObject::connect(&timer_, &QTimer::timeout, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box != nullptr && box->button(QMessageBox::No) != nullptr)
                box->button(QMessageBox::No)->click();
        });
        timer_.start(20);
    }

  private:
    QTimer timer_;
};

// The samples of a plane, three to a pixel for colour.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<Sample> samples;
    Sample At(int x, int y, int channel) const {
        return samples[(static_cast<std::size_t>(y) * width + x) * 3 + channel];
    }
    int Byte(int x, int y, int channel) const { return SampleToByte(At(x, y, channel)); }
};

Pixels PixelsOf(const host::Plane& plane) {
    EXPECT_EQ(plane.kind(), host::PlaneKind::Colour);
    Pixels pixels{plane.Width(), plane.Height(), {}};
    for (int y = 0; y < plane.Height(); ++y) {
        const Sample* row = plane.Row<Sample>(y);
        pixels.samples.insert(pixels.samples.end(), row, row + 3 * plane.Width());
    }
    return pixels;
}

// How far apart neighbouring samples are: less after a blur.
double Roughness(const Pixels& pixels) {
    double total = 0;
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 1; x < pixels.width; ++x)
            for (int channel = 0; channel < 3; ++channel)
                total += std::abs(pixels.Byte(x, y, channel) - pixels.Byte(x - 1, y, channel));
    return total;
}

// A 2 x 2 bitmap of 24-bit pixels behind a header of the given size: 124
// is the one that ImageMagick writes unless told BMP3:, which the Bitmap
// Format refuses.
void WriteBitmap(const QString& path, std::uint32_t headerSize) {
    constexpr std::uint32_t kFileHeader = 14;
    constexpr std::uint32_t kSide = 2;
    constexpr std::uint32_t kRowBytes = 8;  // two pixels of three bytes, padded to four
    std::vector<std::uint8_t> bytes;
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int index = 0; index < size; ++index)
            bytes.push_back(static_cast<std::uint8_t>(value >> (8 * index)));
    };
    const std::uint32_t offset = kFileHeader + headerSize;
    bytes.push_back('B');
    bytes.push_back('M');
    put(offset + kSide * kRowBytes, 4);
    put(0, 4);
    put(offset, 4);
    put(headerSize, 4);
    put(kSide, 4);
    put(kSide, 4);
    put(1, 2);   // planes
    put(24, 2);  // bits a pixel
    put(0, 4);   // no compression
    put(kSide * kRowBytes, 4);
    bytes.resize(offset, 0);  // resolution, colours and the rest of the header
    for (std::uint32_t index = 0; index < kSide * kRowBytes; ++index)
        bytes.push_back(static_cast<std::uint8_t>(index * 29));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

// True when only the red channel differs and it is 255 - red to a level.
::testing::AssertionResult RedInverted(const Pixels& before, const Pixels& after) {
    if (before.width != after.width || before.height != after.height)
        return ::testing::AssertionFailure() << "the size changed";
    for (int y = 0; y < before.height; ++y)
        for (int x = 0; x < before.width; ++x) {
            if (std::abs(after.Byte(x, y, 0) - (255 - before.Byte(x, y, 0))) > kByteTolerance)
                return ::testing::AssertionFailure()
                       << "red at " << x << "," << y << ": " << before.Byte(x, y, 0) << " became "
                       << after.Byte(x, y, 0);
            for (int channel = 1; channel < 3; ++channel)
                if (after.At(x, y, channel) != before.At(x, y, channel))
                    return ::testing::AssertionFailure()
                           << "channel " << channel << " changed at " << x << "," << y;
        }
    return ::testing::AssertionSuccess();
}

class JourneyTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The user's folders are fresh ones: the settings, definitions and
        // saved files of this run only.
        home_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(home_->isValid());
        for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            ::setenv(variable, home_->path().toLocal8Bit().constData(), 1);
        localeProblem_ = UseGermanLocale();
        test::EnsureApplication();
    }
    static void TearDownTestSuite() { home_.reset(); }

    void SetUp() override {
        ASSERT_EQ(localeProblem_, "") << "the journey runs under a decimal-comma locale";
    }

    // A file in a folder of the user's pictures.
    QString PictureFile(const QString& name) const {
        const QDir pictures(QDir(home_->path()).filePath(QStringLiteral("Pictures")));
        pictures.mkpath(QStringLiteral("."));
        return pictures.filePath(name);
    }

    // The picture of the shown image as it is now.
    Pixels Shown(studio::MainWindow& window) {
        return PixelsOf(*window.currentView()->document().image(window.currentView()->imageIndex()).picture);
    }

    static inline std::unique_ptr<QTemporaryDir> home_;
    static inline std::string localeProblem_;
};

TEST_F(JourneyTest, FromAPhotographThroughEveryProcessorToEachFormatAndBack) {
    host::Host host(studio::StudioConfig());
    const std::vector<std::string> loadFailures = host.LoadFolder(QORV_PLUGIN_DIR);
    EXPECT_TRUE(loadFailures.empty()) << loadFailures.front();
    std::set<std::string> loaded;
    for (const auto& plugin : host.plugins())
        loaded.insert(std::filesystem::path(plugin->fileName()).stem().string());
    EXPECT_EQ(loaded, kAllPlugins) << "all seventeen libraries in the one host";
    const auto hasPlugin = [&](const char* name) { return loaded.count(name) != 0; };

    studio::MainWindow window(host);
    auto noting = std::make_unique<NotingConversation>();
    NotingConversation& conversation = *noting;
    window.SetConversation(std::move(noting));
    ASSERT_TRUE(test::ShowActive(window));
    StrayMessageGuard strays;
    Shot(window, QStringLiteral("window-empty"));

    // Open, from the keyboard, with the file typed into the Open dialog.
    const QString photograph = QStringLiteral(QORV_SOURCE_DIR "/examples/images/harbour.bmp");
    {
        WhenWindowOpens open(QStringLiteral("Open"),
                             [&](QWidget& dialog) { AnswerFileDialog(dialog, photograph); });
        QTest::keyClick(&window, Qt::Key_O, Qt::ControlModifier);
    }
    ASSERT_EQ(window.documentCount(), 1)
        << (conversation.failures.empty() ? "" : conversation.failures.front());
    Pixels pixels = Shown(window);
    ASSERT_EQ(pixels.width, kPhotoWidth);
    ASSERT_EQ(pixels.height, kPhotoHeight);
    Shot(window, QStringLiteral("window-photograph"));

    // Every menu of the menu bar opens with Alt and a key of its own; Alt+P
    // is the Process menu.
    std::set<QChar> menuKeys;
    for (const auto& [menu, key] : MenuBarKeys(window)) {
        SCOPED_TRACE(menu.toStdString());
        ASSERT_FALSE(key.isNull()) << "no access key";
        EXPECT_TRUE(menuKeys.insert(key).second) << "the key " << QString(key).toStdString() << " twice";
        EXPECT_EQ(MenuOpenedByAltKey(window, key, QStringLiteral("menu-alt-") + key), menu);
    }
    EXPECT_EQ(MenuOpenedByAltKey(window, 'p', QStringLiteral("menu-alt-p")), QStringLiteral("Process"));

    // A bitmap as ImageMagick writes it without BMP3: is refused, and the
    // message names the file and the plug-in that tried it.
    const QString newHeader = PictureFile(QStringLiteral("photo.bmp"));
    WriteBitmap(newHeader, 124);
    {
        WhenWindowOpens open(QStringLiteral("Open"),
                             [&](QWidget& dialog) { AnswerFileDialog(dialog, newHeader); });
        EXPECT_TRUE(ChooseFromMenu(window, QStringLiteral("File"), QStringLiteral("Open..."),
                                   QStringLiteral("menu-file")));
    }
    EXPECT_EQ(window.documentCount(), 1);
    ASSERT_EQ(conversation.failures.size(), 1u);
    EXPECT_EQ(conversation.failures[0], "Open: Bitmap Format could not read photo.bmp / ");
    conversation.failures.clear();
    // With the 40-byte header that BMP3: gives, it opens.
    const QString oldHeader = PictureFile(QStringLiteral("photo3.bmp"));
    WriteBitmap(oldHeader, 40);
    {
        WhenWindowOpens open(QStringLiteral("Open"),
                             [&](QWidget& dialog) { AnswerFileDialog(dialog, oldHeader); });
        EXPECT_TRUE(ChooseFromMenu(window, QStringLiteral("File"), QStringLiteral("Open..."),
                                   QStringLiteral("menu-file")));
    }
    ASSERT_EQ(window.documentCount(), 2)
        << (conversation.failures.empty() ? "" : conversation.failures.front());
    EXPECT_TRUE(window.CloseCurrent());

    // The Process menu lists each processor by the name it gives itself.
    std::map<std::string, QString> entries;
    for (const auto& plugin : host.plugins())
        entries[std::filesystem::path(plugin->fileName()).stem().string()] =
            QString::fromStdString(plugin->displayName()) + QStringLiteral("...");
    const auto process = [&](const char* plugin, const QString& title, std::function<void(QWidget&)> body) {
        if (!hasPlugin(plugin)) return false;
        WhenWindowOpens dialog(title, std::move(body));
        return ChooseFromMenu(window, QStringLiteral("Process"), entries[plugin],
                              QStringLiteral("menu-process"));
    };

    // Resample: a quarter of the width, the height kept in proportion.
    QString resampledHeight;
    ASSERT_TRUE(process("Qorv_Rescale", QStringLiteral("Resample"), [&](QWidget& dialog) {
        Click(dialog, rescale::kAspectButton);
        Type(dialog, rescale::kWidthEdit, QString::number(kSmallWidth));
        resampledHeight = qobject_cast<QLineEdit*>(Control(dialog, rescale::kHeightEdit))->text();
        Shot(dialog, QStringLiteral("resample-typed"));
        Click(dialog, rescale::kApplyButton);
        EXPECT_TRUE(window.currentView()->previewShown());
        Click(dialog, rescale::kCommitButton);
    }));
    pixels = Shown(window);
    EXPECT_EQ(pixels.width, kSmallWidth);
    EXPECT_EQ(QString::number(pixels.height), resampledHeight);
    EXPECT_EQ(pixels.height, static_cast<int>(std::lround(double(kPhotoHeight) * kSmallWidth / kPhotoWidth)));

    // Histogram Processing: the red component shifted up five levels.
    ASSERT_TRUE(process("Qorv_Levels", QStringLiteral("Histogram Processing"), [&](QWidget& dialog) {
        for (int step = 0; step < kLevelsShift; ++step)
            Click(dialog, levels_ids::kIncrementButton);
        Click(dialog, levels_ids::kApplyButton);
        Shot(dialog, QStringLiteral("histogram-processing-applied"));
        Click(dialog, levels_ids::kCommitButton);
    }));
    {
        Pixels expected = pixels;
        for (std::size_t index = 0; index < expected.samples.size(); index += 3)
            expected.samples[index] =
                levels_test::Shifted(expected.samples[index], kLevelsShift,
                                     levels_test::Window::OfBins(0, levels_test::kLevels - 1));
        const Pixels shifted = Shown(window);
        EXPECT_EQ(shifted.samples, expected.samples);
        pixels = shifted;
    }

    // Redimension: a margin of two pixels all round, the picture centred.
    int canvasWidth = 0;
    int canvasHeight = 0;
    ASSERT_TRUE(process("Qorv_Canvas", QStringLiteral("Redimension"), [&](QWidget& dialog) {
        Type(dialog, canvas::kWidthEdit, QString::number(pixels.width + 2 * kCanvasMargin));
        Type(dialog, canvas::kHeightEdit, QString::number(pixels.height + 2 * kCanvasMargin));
        canvasWidth = qobject_cast<QLineEdit*>(Control(dialog, canvas::kWidthEdit))->text().toInt();
        canvasHeight = qobject_cast<QLineEdit*>(Control(dialog, canvas::kHeightEdit))->text().toInt();
        Click(dialog, canvas::kApplyButton);
        Click(dialog, canvas::kCommitButton);
    }));
    {
        const Pixels framed = Shown(window);
        EXPECT_EQ(canvasWidth, pixels.width + 2 * kCanvasMargin) << "the fields are not coupled by default";
        EXPECT_EQ(canvasHeight, pixels.height + 2 * kCanvasMargin);
        ASSERT_EQ(framed.width, canvasWidth);
        ASSERT_EQ(framed.height, canvasHeight);
        bool placed = true;
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                for (int channel = 0; channel < 3; ++channel)
                    placed = placed && framed.At(x + kCanvasMargin, y + kCanvasMargin, channel) ==
                                           pixels.At(x, y, channel);
        EXPECT_TRUE(placed) << "the picture sits unchanged in the middle";
        pixels = framed;
    }

    // Kernel Processing: an example kernel, its variable shown with a full
    // stop whatever the locale.
    ASSERT_TRUE(process("Qorv_Convolve", QStringLiteral("Kernel Processing"), [&](QWidget& dialog) {
        ChooseLine(dialog, convolve_ids::kKernelCombo, QStringLiteral("Gaussian blur"));
        const QString sigma =
            qobject_cast<QLineEdit*>(Control(dialog, convolve_ids::kVariableEdits[0]))->text();
        EXPECT_TRUE(sigma.contains('.') && !sigma.contains(',')) << sigma.toStdString();
        Shot(dialog, QStringLiteral("kernel-processing-chosen"));
        Click(dialog, convolve_ids::kApplyButton);
        Click(dialog, convolve_ids::kCommitButton);
    }));
    {
        const Pixels blurred = Shown(window);
        ASSERT_EQ(blurred.width, pixels.width);
        ASSERT_EQ(blurred.height, pixels.height);
        EXPECT_LT(Roughness(blurred), Roughness(pixels)) << "a blur smooths the picture";
        pixels = blurred;
    }

    // Pixel Mapping: a function written in its editor, with a variable
    // whose range is typed with a full stop under the German locale.
    ASSERT_TRUE(process("Qorv_PixelFn", QStringLiteral("Pixel Mapping"), [&](QWidget& dialog) {
        {
            WhenWindowOpens editor(QStringLiteral("Create Pixel Mapping Function"), [](QWidget& editor) {
                Click(editor, pixelfn_ids::kVariableChecks[0]);
                Type(editor, pixelfn_ids::kVariableNames[0], QStringLiteral("gain"));
                Type(editor, pixelfn_ids::kVariableFroms[0], QStringLiteral("0.5"));
                Type(editor, pixelfn_ids::kVariableTos[0], QStringLiteral("1.5"));
                Type(editor, pixelfn_ids::kSourceEdit, QStringLiteral("(min 1 (mul gain (sub 1 val)))"));
                Shot(editor, QStringLiteral("create-pixel-mapping-function-typed"));
                Click(editor, kOkButton);
            });
            Click(dialog, pixelfn_ids::kEditButton);
        }
        EXPECT_EQ(qobject_cast<QLineEdit*>(Control(dialog, pixelfn_ids::kVariableEdits[0]))->text(),
                  QStringLiteral("1.000000"));
        Shot(dialog, QStringLiteral("pixel-mapping-defined"));
        Click(dialog, pixelfn_ids::kApplyButton);
        // Commit first offers to save the new mapping; the journey says No.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box != nullptr && box->button(QMessageBox::No) != nullptr)
                box->button(QMessageBox::No)->click();
        });
        answer.start(20);
        Click(dialog, pixelfn_ids::kCommitButton);
    }));
    if (hasPlugin("Qorv_PixelFn")) {
        const Pixels mapped = Shown(window);
        EXPECT_TRUE(RedInverted(pixels, mapped));
        pixels = mapped;
    }

    // Histogram Mapping: a curve made from a function in its editor.
    ASSERT_TRUE(process("Qorv_ToneCurve", QStringLiteral("Histogram Mapping"), [&](QWidget& dialog) {
        {
            WhenWindowOpens editor(QStringLiteral("Create Histogram Mapping"), [](QWidget& editor) {
                Type(editor, tonecurve_ids::kSourceEdit, QStringLiteral("(sub 1 Val)"));
                Shot(editor, QStringLiteral("create-histogram-mapping-typed"));
                Click(editor, kOkButton);
            });
            Click(dialog, tonecurve_ids::kEditButton);
        }
        Shot(dialog, QStringLiteral("histogram-mapping-defined"));
        Click(dialog, tonecurve_ids::kApplyButton);
        const AnswerNo notSaved;
        Click(dialog, tonecurve_ids::kCommitButton);
    }));
    if (hasPlugin("Qorv_ToneCurve")) {
        const Pixels mapped = Shown(window);
        EXPECT_TRUE(RedInverted(pixels, mapped));
        pixels = mapped;
    }
    EXPECT_TRUE(window.currentView()->document().modified());

    // Both viewers, from the View menu, beside the picture.
    for (const char* viewer : {"Qorv_Spectrum", "Qorv_Statistics"}) {
        if (!hasPlugin(viewer)) continue;
        EXPECT_TRUE(ChooseFromMenu(window, QStringLiteral("View"), entries[viewer].chopped(3),
                                   QStringLiteral("menu-view")));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.viewers().updatesPending(); }));
    ASSERT_EQ(window.viewers().docks().size(), 2u);
    for (studio::ViewerDock* dock : window.viewers().docks()) {
        if (dock->page() != nullptr) {
            const QString report = dock->page()->toPlainText();
            EXPECT_TRUE(report.contains(QStringLiteral("%1 PIXELS (%2x%3)")
                                            .arg(pixels.width * pixels.height)
                                            .arg(pixels.width)
                                            .arg(pixels.height)))
                << report.toStdString();
        } else {
            ASSERT_NE(dock->picture(), nullptr);
            EXPECT_EQ(dock->picture()->image().size(), QSize(pixels.width, pixels.height));
        }
    }
    Shot(window, QStringLiteral("window-viewers"));
    // A click on the spectrum's dock shows its settings window.
    for (studio::ViewerDock* dock : window.viewers().docks())
        if (dock->picture() != nullptr) QTest::mouseClick(dock->widget(), Qt::LeftButton);
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle() == QStringLiteral("FFT Viewer Settings"))
            Shot(*widget, QStringLiteral("fft-viewer-settings"));
    // Back to the picture, which gives the main window the keys again.
    QTest::mouseClick(&window.currentView()->picture(), Qt::LeftButton);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Save As each format, and open each file again.
    auto* tabs = window.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    struct Format {
        const char* plugin;
        QString extension;
        QString settingsTitle;  // the format's own dialog before it writes
    };
    const Format formats[] = {
        {"Qorv_QRV", QStringLiteral("qrv"), {}},
        {"Qorv_BMP", QStringLiteral("bmp"), QStringLiteral("Save BMP File")},
        {"Qorv_GIF", QStringLiteral("gif"), QStringLiteral("Save GIF File")},
    };
    const Pixels worked = pixels;
    for (const Format& format : formats) {
        SCOPED_TRACE(format.plugin);
        // Back to the document that was worked on.
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
        ASSERT_EQ(tabs->currentIndex(), 0);
        const QString path = PictureFile(QStringLiteral("harbour.") + format.extension);
        {
            conversation.saveFormat = format.plugin;
            conversation.savePath = path;
            std::optional<WhenWindowOpens> settings;
            if (!format.settingsTitle.isEmpty())
                settings.emplace(format.settingsTitle, [](QWidget& dialog) { Click(dialog, kOkButton); });
            EXPECT_TRUE(ChooseFromMenu(window, QStringLiteral("File"), QStringLiteral("Save As..."),
                                       QStringLiteral("menu-file")));
        }
        ASSERT_TRUE(QFileInfo::exists(path));
        EXPECT_EQ(window.currentView()->document().format().fileName(), format.plugin)
            << "the document now belongs to the format it was saved as";
        EXPECT_FALSE(window.currentView()->document().modified());
        {
            WhenWindowOpens open(QStringLiteral("Open"),
                                 [&](QWidget& dialog) { AnswerFileDialog(dialog, path); });
            EXPECT_TRUE(ChooseFromMenu(window, QStringLiteral("File"), QStringLiteral("Open..."),
                                       QStringLiteral("menu-file")));
        }
        ASSERT_EQ(tabs->currentIndex(), tabs->count() - 1);
        const Pixels back = Shown(window);
        ASSERT_EQ(back.width, worked.width);
        ASSERT_EQ(back.height, worked.height);
        if (format.extension == QStringLiteral("qrv")) {
            EXPECT_EQ(back.samples, worked.samples) << "QRV keeps every bit of every sample";
        } else if (format.extension == QStringLiteral("bmp")) {
            bool same = true;
            for (std::size_t index = 0; index < back.samples.size(); ++index)
                same = same && SampleToByte(back.samples[index]) == SampleToByte(worked.samples[index]);
            EXPECT_TRUE(same) << "a 24-bit bitmap keeps each sample to the byte";
        } else {
            std::set<std::array<int, 3>> colours;
            int worst = 0;
            double total = 0;
            for (int y = 0; y < back.height; ++y)
                for (int x = 0; x < back.width; ++x) {
                    colours.insert({back.Byte(x, y, 0), back.Byte(x, y, 1), back.Byte(x, y, 2)});
                    for (int channel = 0; channel < 3; ++channel) {
                        const int error = std::abs(back.Byte(x, y, channel) - worked.Byte(x, y, channel));
                        worst = std::max(worst, error);
                        total += error;
                    }
                }
            EXPECT_LE(colours.size(), static_cast<std::size_t>(kGifColours));
            EXPECT_LE(worst, kGifWorstError);
            EXPECT_LE(total / static_cast<double>(back.samples.size()), kGifMeanError);
        }
        Shot(window, QStringLiteral("window-reopened-") + format.extension);
    }
    EXPECT_EQ(tabs->count(), 4);

    // Quitting with unsaved work: the question shows the document, which
    // the viewers would bring up to date, but no update (and no progress of
    // one) runs while the question is open; they run once it is answered.
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(0).center());
    ASSERT_TRUE(process("Qorv_Levels", QStringLiteral("Histogram Processing"), [&](QWidget& dialog) {
        Click(dialog, levels_ids::kIncrementButton);
        Click(dialog, levels_ids::kApplyButton);
        Click(dialog, levels_ids::kCommitButton);
    }));
    ASSERT_TRUE(window.currentView()->document().modified());
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                      tabs->tabBar()->tabRect(tabs->count() - 1).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.viewers().updatesPending(); }));
    std::map<studio::ViewerDock*, int> updates;
    for (studio::ViewerDock* dock : window.viewers().docks())
        updates[dock] = dock->updateCount();
    {
        WhenWindowOpens question(QStringLiteral("Unsaved changes"), [&](QWidget& box) {
            EXPECT_EQ(tabs->currentIndex(), 0) << "the question shows its document";
            QTest::qWait(kQuestionLookMilliseconds);
            EXPECT_FALSE(window.windowUi().progressRunning());
            for (studio::ViewerDock* dock : window.viewers().docks())
                EXPECT_EQ(dock->updateCount(), updates[dock]) << dock->windowTitle().toStdString();
            auto* message = qobject_cast<QMessageBox*>(&box);
            ASSERT_NE(message, nullptr);
            QTest::mouseClick(message->button(QMessageBox::Cancel), Qt::LeftButton);
        });
        QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    }
    EXPECT_TRUE(window.isVisible()) << "Cancel keeps the window";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.viewers().updatesPending(); }));
    for (studio::ViewerDock* dock : window.viewers().docks())
        EXPECT_EQ(dock->updateCount(), updates[dock] + 1) << dock->windowTitle().toStdString();

    // Quitting again with the reopened GIF changed too, and Save at each
    // question: the first document keeps its answers from Save As, the GIF
    // asks them in its dialog, and while it is open no update runs either;
    // the viewers wait until the save has ended.
    const int reopenedGif = tabs->count() - 1;
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(reopenedGif).center());
    ASSERT_TRUE(process("Qorv_Levels", QStringLiteral("Histogram Processing"), [&](QWidget& dialog) {
        Click(dialog, levels_ids::kIncrementButton);
        Click(dialog, levels_ids::kApplyButton);
        Click(dialog, levels_ids::kCommitButton);
    }));
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.viewers().updatesPending(); }));
    for (studio::ViewerDock* dock : window.viewers().docks())
        updates[dock] = dock->updateCount();
    int questions = 0;
    QTimer answerSave;
    QObject::connect(&answerSave, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || box->windowTitle() != QStringLiteral("Unsaved changes")) return;
        ++questions;
        QTest::mouseClick(box->button(QMessageBox::Save), Qt::LeftButton);
    });
    answerSave.start(kPollMilliseconds);
    {
        WhenWindowOpens settings(QStringLiteral("Save GIF File"), [&](QWidget& dialog) {
            EXPECT_EQ(tabs->currentIndex(), reopenedGif);
            QTest::qWait(kQuestionLookMilliseconds);
            EXPECT_FALSE(window.windowUi().progressRunning());
            for (studio::ViewerDock* dock : window.viewers().docks())
                EXPECT_EQ(dock->updateCount(), updates[dock]) << dock->windowTitle().toStdString();
            Click(dialog, kOkButton);
        });
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &window; }));
        QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    }
    EXPECT_EQ(questions, 2);
    EXPECT_FALSE(window.isVisible()) << "both saved, the window closes";
    EXPECT_TRUE(conversation.failures.empty()) << conversation.failures.front();
    EXPECT_TRUE(strays.messages().empty()) << strays.messages().front();
}

// The ways a person ends QorvStudio.
enum class QuitRoad {
    KeysInWindow,     // Ctrl+Q with the focus in the window, in the viewer's dock
    KeysInViewer,     // Ctrl+Q with the focus in the viewer's own window, where it has one
    CloseButton,      // the main window's close button (or Alt+F4): the window manager's close
    QuitThenDiscard,  // Ctrl+Q on unsaved work, answered Discard
};

// Runs the application's loop as the program's main does, after starting the
// road: the loop's exit status, or kStillRunning when it has not ended in the
// time a person would wait for it.
constexpr int kStillRunning = 99;
constexpr int kQuitWaitMilliseconds = 10000;

int ExitStatusAfter(studio::MainWindow& window, std::function<void()> road) {
    QTimer::singleShot(0, std::move(road));
    QTimer patience;
    patience.setSingleShot(true);
    QObject::connect(&patience, &QTimer::timeout, [] { QCoreApplication::exit(kStillRunning); });
    patience.start(kQuitWaitMilliseconds);
    return studio::RunUntilClosed(window);
}

// The focus goes into the viewer's dock, as it does when the viewer opens,
// which shows the spectrum's settings window: that window, made active as
// by a click, or else the dock's own widget.
QWidget* ViewerWindow(studio::ViewerDock& dock) {
    dock.widget()->setFocus();
    if (dock.page() != nullptr) return dock.widget();
    QWidget* settings = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible() && widget->windowTitle() == QStringLiteral("FFT Viewer Settings"))
                settings = widget;
        return settings != nullptr;
    })) << "the settings window shows with the focus in the dock";
    return settings;
}

TEST_F(JourneyTest, QuitEndsTheProgramOnEveryRoadWithEitherViewerOpen) {
    host::Host host(studio::StudioConfig());
    host.LoadFolder(QORV_PLUGIN_DIR);
    const QString picture = PictureFile(QStringLiteral("quit.bmp"));
    WriteBitmap(picture, 40);
    struct Road {
        QuitRoad road;
        const char* name;
    };
    const Road roads[] = {{QuitRoad::KeysInWindow, "Ctrl+Q in the window"},
                          {QuitRoad::KeysInViewer, "Ctrl+Q in the viewer"},
                          {QuitRoad::CloseButton, "the close button"},
                          {QuitRoad::QuitThenDiscard, "Quit, then Discard"}};
    for (const char* viewer : {"FFT Viewer", "Image Stats"}) {
        for (const Road& road : roads) {
            SCOPED_TRACE(std::string(viewer) + ", " + road.name);
            auto window = std::make_unique<studio::MainWindow>(host);
            auto noting = std::make_unique<NotingConversation>();
            NotingConversation& conversation = *noting;
            window->SetConversation(std::move(noting));
            ASSERT_TRUE(test::ShowActive(*window));
            ASSERT_TRUE(window->OpenFile(picture));
            ASSERT_TRUE(ChooseFromMenu(*window, QStringLiteral("View"), viewer, QStringLiteral("menu-view")));
            ASSERT_TRUE(QTest::qWaitFor([&] { return !window->viewers().updatesPending(); }));
            ASSERT_EQ(window->viewers().docks().size(), 1u);
            studio::ViewerDock& dock = *window->viewers().docks().front();

            std::optional<WhenWindowOpens> question;
            if (road.road == QuitRoad::QuitThenDiscard) {
                // A change to the picture, as the Process menu makes one.
                WhenWindowOpens dialog(QStringLiteral("Histogram Processing"), [&](QWidget& levels) {
                    Click(levels, levels_ids::kIncrementButton);
                    Click(levels, levels_ids::kApplyButton);
                    Click(levels, levels_ids::kCommitButton);
                });
                ASSERT_TRUE(ChooseFromMenu(*window, QStringLiteral("Process"),
                                           QStringLiteral("Histogram Processing..."),
                                           QStringLiteral("menu-process")));
                ASSERT_TRUE(window->currentView()->document().modified());
                question.emplace(QStringLiteral("Unsaved changes"), [](QWidget& box) {
                    auto* message = qobject_cast<QMessageBox*>(&box);
                    ASSERT_NE(message, nullptr);
                    QTest::mouseClick(message->button(QMessageBox::Discard), Qt::LeftButton);
                });
            }
            // Without a window manager a closed menu may keep the activation;
            // a person's click gives it back to the window.
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window.get(); }));
            QWidget* viewerWindow = ViewerWindow(dock);
            ASSERT_NE(viewerWindow, nullptr);
            QWidget* keys = dock.widget();
            if (road.road == QuitRoad::KeysInViewer && viewerWindow->isWindow()) {
                Shot(*viewerWindow, QStringLiteral("quit-from-fft-viewer-settings"));
                viewerWindow->activateWindow();
                ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == viewerWindow; }))
                    << "the settings window takes the keys";
                keys = viewerWindow->focusWidget() != nullptr ? viewerWindow->focusWidget() : viewerWindow;
            }
            const int status = ExitStatusAfter(*window, [&] {
                if (road.road == QuitRoad::CloseButton) {
                    // What the window manager sends when the button is clicked.
                    QCloseEvent close;
                    QCoreApplication::sendEvent(window->windowHandle(), &close);
                } else {
                    QTest::keyClick(keys, Qt::Key_Q, Qt::ControlModifier);
                }
            });
            EXPECT_EQ(status, 0) << "the program goes on after the window closed";
            EXPECT_FALSE(window->isVisible());
            for (QWidget* widget : QApplication::topLevelWidgets())
                EXPECT_FALSE(widget->isVisible()) << widget->windowTitle().toStdString() << " stays up";
            question.reset();
            EXPECT_TRUE(conversation.failures.empty()) << conversation.failures.front();
        }
    }
}

}  // namespace
}  // namespace qorv::journey
