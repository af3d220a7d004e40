// The GIF settings dialog, driven through the plug-in's exports by control
// id while it runs modally.
#include "gif_test_support.h"
#include "host/core/document.h"
#include "tests/support/plane_samples.h"

#include <qorv/sample.h>
#include <sys/resource.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace qorv::gif_test {
namespace {

// The answers a user gives the host's colour chooser.
class ChoosingUi : public host::HostUi {
  public:
    std::array<Sample, 3> answer{};
    bool ChooseColour(HWND, std::array<Sample, 3>& rgb) override {
        rgb = answer;
        return true;
    }
};

// The most memory the program has held, as the limit tests measure it.
long PeakKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class GifDialogTest : public GifPluginTest {
  protected:
    // The application lives for the suite and ends while Qt's own statics
    // are still there.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "gif_dialog_tests";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QApplication>(argc, argv);
    }
    static void TearDownTestSuite() { application.reset(); }
    static inline std::unique_ptr<QApplication> application;

    GifDialogTest() {
        host.Load(std::string(QORV_PLUGIN_DIR) + "/Qorv_MedianCut.so");
        host.SetUi(&ui);
    }
    ~GifDialogTest() override { host.SetUi(nullptr); }

    // Runs call, which opens the dialog; actions drive the dialog once it
    // runs and end by closing it.
    int WithDialog(const std::function<int()>& call, const std::function<void(QWidget&)>& actions) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            QApplication::setActiveWindow(dialog);
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            ran = true;
            actions(*dialog);
            // A failed expectation may leave the dialog running.
            if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                open->done(QDialog::Rejected);
        });
        const int result = call();
        EXPECT_TRUE(ran);
        return result;
    }

    template <class Control = QWidget>
    static Control& Find(QWidget& dialog, int id) {
        auto* control = dialog.findChild<Control*>(QStringLiteral("id%1").arg(id));
        if (control == nullptr) throw std::runtime_error("no control " + std::to_string(id));
        return *control;
    }
    static QString Text(QWidget& dialog, int id) { return Find<QLineEdit>(dialog, id).text(); }
    static void Type(QWidget& dialog, int id, const QString& text) {
        QLineEdit& edit = Find<QLineEdit>(dialog, id);
        edit.setFocus(Qt::TabFocusReason);
        edit.selectAll();
        QTest::keyClicks(&edit, text);
    }
    // Moves the focus away from the field that has it, as Tab does.
    static void Leave(QWidget& dialog) { Find(dialog, 10617).setFocus(Qt::TabFocusReason); }
    // Key presses of any characters, as a keyboard layout that has them
    // sends them (QTest's key clicks know ASCII only).
    static void TypeCharacters(QWidget& control, const QString& text) {
        for (const QChar character : text)
            QTest::sendKeyEvent(QTest::Click, &control, static_cast<Qt::Key>(character.toUpper().unicode()),
                                QString(character), Qt::NoModifier);
    }
    static void Click(QWidget& dialog, int id) {
        QTest::mouseClick(&Find<QAbstractButton>(dialog, id), Qt::LeftButton);
    }
    // Clicks a check box on its box: a box laid out wider than its text does
    // not take a click on the empty space beside it.
    static void Tick(QWidget& dialog, int id) {
        QCheckBox& box = Find<QCheckBox>(dialog, id);
        QStyleOptionButton option;
        option.initFrom(&box);
        const QRect indicator = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
        QTest::mouseClick(&box, Qt::LeftButton, {}, indicator.center());
    }
    static void Choose(QWidget& dialog, int id, int item) {
        QComboBox& combo = Find<QComboBox>(dialog, id);
        combo.setCurrentIndex(item);
        emit combo.activated(item);
    }
    // The window system gives a dialog back its activation when a message
    // that it raised closes; the offscreen platform does not.
    static void Reactivate(QWidget& dialog) {
        QApplication::setActiveWindow(&dialog);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    // Accepts the validation message that the next click raises; notes none
    // when the click closes the dialog without one.
    static void AcceptNextMessage(QWidget& dialog, bool& seen) {
        QTimer::singleShot(0, &dialog, [&seen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            seen = box != nullptr;
            if (box != nullptr) box->accept();
        });
    }

    int EditDefaults(const std::function<void(QWidget&)>& actions) {
        return WithDialog(
            [&] { return plugin.Export<DllEditDefaultPropsFn>("dllEditDefaultProps")(nullptr); }, actions);
    }
    std::string Stored(const std::string& key) {
        return host.settings().Read(plugin.fileName(), key).value_or("-");
    }

    static constexpr int kIdDelayEdit = 10635;
    static constexpr int kIdImageCount = 10602, kIdImageList = 10615, kIdDisposal = 10634, kIdLoop = 10622;
    ChoosingUi ui;
};

TEST_F(GifDialogTest, ShowsTheDefaultsOfAnEmptyStore) {
    host.settings().Write(plugin.fileName(), "DefQuant", "median cut");
    const int result = EditDefaults([](QWidget& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Default GIF Settings");
        EXPECT_EQ(Find<QComboBox>(dialog, 10606).currentText(), "GIF89a Type");
        EXPECT_EQ(Text(dialog, 10617), "640");
        EXPECT_EQ(Text(dialog, 10618), "480");
        EXPECT_EQ(Text(dialog, kIdImageCount), "1");
        EXPECT_EQ(Text(dialog, kIdLoop), "32760");
        EXPECT_EQ(Find<QComboBox>(dialog, 10643).currentText(), "8 Bits");
        EXPECT_FALSE(Find<QCheckBox>(dialog, 10644).isChecked());
        EXPECT_EQ(Find<QComboBox>(dialog, 10646).currentText(), "256");
        EXPECT_FALSE(Find(dialog, 10646).isEnabled());
        EXPECT_FALSE(Find(dialog, 10505).isEnabled());
        EXPECT_EQ(Find<QComboBox>(dialog, kIdImageList).count(), 1);
        EXPECT_EQ(Text(dialog, 10624), "640");
        EXPECT_EQ(Text(dialog, 10628), "0");
        EXPECT_TRUE(Find<QCheckBox>(dialog, 10645).isChecked());
        EXPECT_EQ(Find<QComboBox>(dialog, 10647).currentText(), "256");
        EXPECT_EQ(Text(dialog, kIdDelayEdit), "100");
        EXPECT_EQ(Find<QComboBox>(dialog, kIdDisposal).currentText(), "Unspecified");
        EXPECT_EQ(Find<QComboBox>(dialog, 10607).currentText(), "Median Cut") << "found ignoring case";
        EXPECT_FALSE(Find(dialog, 10506).isEnabled()) << "no transparency";
        EXPECT_TRUE(Find(dialog, 10505).inherits("qorv::CColorButton"));
        Click(dialog, 2);
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Stored("DefImages"), "-") << "Cancel writes nothing";
}

TEST_F(GifDialogTest, StoredDefaultsAreReadIntoTheirRangesAndWrittenBackAsRead) {
    using Key = std::pair<const char*, const char*>;
    const Key stored[] = {{"DefType", "5"},
                          {"DefCycles", "0"},
                          {"DefColorResBits", "9"},
                          {"DefGlobalPal", "7"},
                          {"DefBGClrR", "-1"},
                          {"DefBGClrG", "4294967295"},
                          {"DefBGClrB", "12abc"},
                          {"DefImages", "3"},
                          {"DefXOffs-Image-1", "40000"},
                          {"DefLocalPalSize-Image-1", "12"},
                          {"DefLocalPalSize-Image-2", "0"},
                          {"DefLocalPalSize-Image-3", "abc"},
                          {"DefDispMeth-Image-1", "7"},
                          {"DefDispMeth-Image-2", "-2"}};
    for (const auto& [key, value] : stored)
        host.settings().Write(plugin.fileName(), key, value);
    EXPECT_EQ(EditDefaults([](QWidget& dialog) { Click(dialog, 1); }), 1);
    // Colour samples are not clamped: white is stored as -1 and stays white.
    const Key written[] = {{"DefType", "1"},
                           {"DefCycles", "1"},
                           {"DefColorResBits", "8"},
                           {"DefGlobalPal", "1"},
                           {"DefBGClrR", "-1"},
                           {"DefBGClrG", "-1"},
                           {"DefBGClrB", "12"},
                           {"DefImages", "3"},
                           {"DefXOffs-Image-1", "32767"},
                           {"DefLocalPalSize-Image-1", "8"},
                           {"DefLocalPalSize-Image-2", "1"},
                           {"DefLocalPalSize-Image-3", "1"},
                           {"DefDispMeth-Image-1", "3"},
                           {"DefDispMeth-Image-2", "0"},
                           {"DefWidth-Image-3", "640"},
                           {"DefDelay-Image-3", "100"}};
    for (const auto& [key, value] : written)
        EXPECT_EQ(Stored(key), value) << key;
}

TEST_F(GifDialogTest, TheImageCountAddsImagesFromTheirDefaultsAndOkStoresThem) {
    host.settings().Write(plugin.fileName(), "DefDelay-Image-3", "33");
    const int result = EditDefaults([](QWidget& dialog) {
        Type(dialog, kIdImageCount, "3");
        Leave(dialog);
        QComboBox& images = Find<QComboBox>(dialog, kIdImageList);
        ASSERT_EQ(images.count(), 3);
        EXPECT_EQ(images.itemText(2), "Image #3");
        Choose(dialog, kIdDisposal, 2);  // image 1: restore to background
        Choose(dialog, kIdImageList, 2);
        EXPECT_EQ(Text(dialog, kIdDelayEdit), "33");
        Choose(dialog, kIdImageList, 0);
        EXPECT_EQ(Find<QComboBox>(dialog, kIdDisposal).currentIndex(), 2) << "image 1 kept its disposal";
        Click(dialog, 1);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Stored("DefImages"), "3");
    EXPECT_EQ(Stored("DefDispMeth-Image-1"), "2");
    EXPECT_EQ(Stored("DefDelay-Image-3"), "33");
    EXPECT_EQ(Stored("DefWidth-Image-2"), "640");

    EditDefaults([](QWidget& dialog) {
        Type(dialog, kIdImageCount, "1");
        Leave(dialog);
        EXPECT_EQ(Find<QComboBox>(dialog, kIdImageList).count(), 1);
        EXPECT_FALSE(Find(dialog, kIdLoop).isEnabled()) << "one image has no loop";
        Click(dialog, 2);
    });
}

TEST_F(GifDialogTest, ALoopCountOfZeroIsRefusedOnlyForAnAnimation) {
    host.settings().Write(plugin.fileName(), "DefImages", "3");
    bool refused = false;
    EditDefaults([&](QWidget& dialog) {
        Type(dialog, kIdLoop, "0");
        AcceptNextMessage(dialog, refused);
        Click(dialog, 1);
        EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
        Choose(dialog, 10606, 0);  // GIF87a
        Click(dialog, 1);
    });
    EXPECT_TRUE(refused);
    EXPECT_EQ(Stored("DefCycles"), "0");
    EXPECT_EQ(Stored("DefType"), "0");
}

TEST_F(GifDialogTest, ApplyToAllCopiesTheImageAsLastStored) {
    host.settings().Write(plugin.fileName(), "DefImages", "2");
    EditDefaults([](QWidget& dialog) {
        Type(dialog, kIdDelayEdit, "7");
        Click(dialog, 10016);
        Click(dialog, 1);
    });
    EXPECT_EQ(Stored("DefDelay-Image-2"), "100") << "the typed delay was not stored yet";
    EXPECT_EQ(Stored("DefDelay-Image-1"), "7") << "it is stored on OK";
}

TEST_F(GifDialogTest, AColourChosenStaysInTheDocumentAfterCancel) {
    Fixture fixture;
    fixture.width = fixture.height = 4;
    fixture.globalPalette = PatternPalette(8);
    FixtureImage image;
    image.width = image.height = 4;
    image.indices.assign(16, 1);
    fixture.images = {image};
    WriteFixture(File("in.gif"), fixture);
    const int doc = Load(File("in.gif"));
    ASSERT_GT(doc, 0);
    const Rgb wanted = PatternPalette(8)[6];
    ui.answer = {ByteToSample(wanted[0]), ByteToSample(wanted[1]), ByteToSample(wanted[2])};
    const int result =
        WithDialog([&] { return plugin.Export<DllEditImagePropsFn>("dllEditImageProps")(nullptr, doc, 0); },
                   [&](QWidget& dialog) {
                       EXPECT_EQ(dialog.windowTitle(), "GIF Settings");
                       Click(dialog, 10505);
                       // The swatch shows the chosen colour.
                       const QImage face = Find(dialog, 10505).grab().toImage();
                       EXPECT_EQ(face.pixelColor(face.width() / 2, face.height() / 2),
                                 QColor(wanted[0], wanted[1], wanted[2]));
                       Click(dialog, 2);
                   });
    EXPECT_EQ(result, 0);
    ASSERT_EQ(Save(doc, File("out.gif")), 1) << Message();
    EXPECT_EQ(Slurp(File("out.gif")).background, 6) << "the chosen background, nearest entry";
}

TEST_F(GifDialogTest, SaveAnswersKeepTheDocumentsOwnImagesAndRepeat) {
    const int doc = NewDocument();
    ASSERT_EQ(Export<DllSetNumImagesFn>("dllSetNumImages")(doc, 2), 1);
    ASSERT_EQ(Put(doc, 0, Pattern(12, 8, 20, 1)), 1);
    ASSERT_EQ(Put(doc, 1, Pattern(6, 5, 20, 2)), 1);
    auto preSave = Export<DllPreSaveImageFileFn>("dllPreSaveImageFile");
    const int result = WithDialog([&] { return preSave(nullptr, doc, 0); },
                                  [](QWidget& dialog) {
                                      EXPECT_EQ(dialog.windowTitle(), "Save GIF File");
                                      EXPECT_EQ(Text(dialog, 10624), "12");
                                      Type(dialog, 10624, "99");  // a size the pixels do not have
                                      Choose(dialog, 10647, 1);   // 4 colours for image 1
                                      Type(dialog, kIdLoop, "9");
                                      Click(dialog, 1);
                                  });
    ASSERT_EQ(result, 1);
    ASSERT_EQ(Save(doc, File("first.gif")), 1) << Message();
    SlurpedGif out = Slurp(File("first.gif"));
    ASSERT_EQ(out.images.size(), 2u);
    EXPECT_EQ(out.images[0].width, 12) << "the size of the pixels";
    EXPECT_EQ(out.images[0].localColours, 4) << "reduced again to the answer";
    EXPECT_EQ(out.loopCount, 9);

    // A repeated save of another document takes the answers, not their count.
    const int other = NewDocument();
    ASSERT_EQ(Export<DllSetNumImagesFn>("dllSetNumImages")(other, 3), 1);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(Put(other, i, Pattern(5 + i, 4, 10, i)), 1);
    ASSERT_EQ(preSave(nullptr, other, 1), 1);
    ASSERT_EQ(Save(other, File("second.gif")), 1) << Message();
    out = Slurp(File("second.gif"));
    ASSERT_EQ(out.images.size(), 3u);
    EXPECT_EQ(out.images[2].width, 7);
    EXPECT_EQ(out.loopCount, 9);
    EXPECT_EQ(out.images[0].localColours, 4);

    // A cancelled save dialog leaves nothing to repeat.
    WithDialog([&] { return preSave(nullptr, doc, 0); }, [](QWidget& dialog) { Click(dialog, 2); });
    EXPECT_EQ(preSave(nullptr, other, 1), -1);
    EXPECT_EQ(Message(), "Missing pre-save parameters");
}

TEST_F(GifDialogTest, TheSaveDialogsImageCountMayLowerTheImagesWritten) {
    const std::vector<Picture> pictures = {Pattern(12, 8, 20, 1), Pattern(6, 5, 20, 2), Pattern(7, 4, 20, 3)};
    auto filled = [&] {
        const int doc = NewDocument();
        EXPECT_EQ(Export<DllSetNumImagesFn>("dllSetNumImages")(doc, 3), 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Put(doc, i, pictures[static_cast<std::size_t>(i)]), 1) << Message();
        return doc;
    };
    auto preSave = Export<DllPreSaveImageFileFn>("dllPreSaveImageFile");
    const int doc = filled();
    bool refused = false;
    const int result = WithDialog([&] { return preSave(nullptr, doc, 0); },
                                  [&](QWidget& dialog) {
                                      // A fourth image would have no pixels.
                                      Type(dialog, kIdImageCount, "4");
                                      AcceptNextMessage(dialog, refused);
                                      Leave(dialog);
                                      Reactivate(dialog);
                                      EXPECT_EQ(QApplication::focusWidget(), &Find(dialog, kIdImageCount))
                                          << "the message leads back to the field";
                                      EXPECT_EQ(Text(dialog, kIdImageCount), "3");
                                      EXPECT_EQ(Find<QComboBox>(dialog, kIdImageList).count(), 3);
                                      Type(dialog, kIdImageCount, "1");
                                      Leave(dialog);
                                      EXPECT_EQ(Find<QComboBox>(dialog, kIdImageList).count(), 1);
                                      Click(dialog, 1);
                                  });
    EXPECT_TRUE(refused);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(ImageCount(doc), 1);
    ASSERT_EQ(Save(doc, File("one.gif")), 1) << Message();
    SlurpedGif out = Slurp(File("one.gif"));
    ASSERT_EQ(out.images.size(), 1u);
    EXPECT_EQ(out.images[0].colours, pictures[0].pixels) << "the first image";

    // A repeated save of the same three images writes the first one again.
    const int again = filled();
    ASSERT_EQ(preSave(nullptr, again, 1), 1);
    ASSERT_EQ(Save(again, File("again.gif")), 1) << Message();
    out = Slurp(File("again.gif"));
    ASSERT_EQ(out.images.size(), 1u);
    EXPECT_EQ(out.images[0].colours, pictures[0].pixels);
}

TEST_F(GifDialogTest, ACanvasTheUserAnswersIsTheCanvasWritten) {
    const int doc = NewDocument();
    ASSERT_EQ(Export<DllSetNumImagesFn>("dllSetNumImages")(doc, 1), 1);
    ASSERT_EQ(Put(doc, 0, Pattern(12, 8, 20, 1)), 1);
    const int result =
        WithDialog([&] { return Export<DllPreSaveImageFileFn>("dllPreSaveImageFile")(nullptr, doc, 0); },
                   [](QWidget& dialog) {
                       EXPECT_EQ(Text(dialog, 10617), "12") << "a filled document's canvas covers its images";
                       Type(dialog, 10617, "5");
                       Type(dialog, 10618, "30");
                       Click(dialog, 1);
                   });
    ASSERT_EQ(result, 1);
    ASSERT_EQ(Save(doc, File("out.gif")), 1) << Message();
    const SlurpedGif out = Slurp(File("out.gif"));
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.width, 5);
    EXPECT_EQ(out.height, 30);
    EXPECT_EQ(out.images[0].width, 12);
}

// The same picture with the same answers gives the same file, whether the
// save reduces the colours again (the dialog asked for fewer than PutImage
// was given) or PutImage already reduced them to the answer (a repeated
// save): the median-cut quantizer reads the top byte of each sample, which
// for most samples is not the byte that narrowing keeps.
TEST_F(GifDialogTest, TheSamePictureSavedAgainGivesTheSameFile) {
    constexpr int kSide = 32;
    host::Plane colour(host::PlaneKind::Colour, kSide, kSide);
    test_support::FillWithTopByteColours(colour);
    struct Road {
        const char* name;
        std::function<void(QWidget&)> answers;  // 16 colours, one way or another
        bool global;
    };
    const Road roads[] = {
        {"a palette of its own, lowered to 16", [](QWidget& dialog) { Choose(dialog, 10647, 3); }, false},
        {"one global table of 16",
         [](QWidget& dialog) {
             Choose(dialog, 10647, 3);
             Tick(dialog, 10645);
             Tick(dialog, 10644);
             Choose(dialog, 10646, 3);
         },
         true},
    };
    SetDefault("DefQuant", "Median Cut");
    auto put = Export<DllPutImageFn>("dllPutImage");
    auto preSave = Export<DllPreSaveImageFileFn>("dllPreSaveImageFile");
    for (const Road& road : roads) {
        const int doc = NewDocument();
        ASSERT_EQ(Export<DllSetNumImagesFn>("dllSetNumImages")(doc, 1), 1);
        std::vector<std::vector<std::uint8_t>> files;
        for (int save = 0; save < 3; ++save) {
            // The host hands the picture over again before every save.
            ASSERT_EQ(put(doc, 0, kSide, kSide, 0, 0, nullptr, colour.handle(), nullptr), 1) << Message();
            const int asked =
                save == 0
                    ? WithDialog([&] { return preSave(nullptr, doc, 0); },
                                 [&](QWidget& dialog) {
                                     EXPECT_EQ(Find<QComboBox>(dialog, 10607).currentText().toStdString(),
                                               "Median Cut");
                                     road.answers(dialog);
                                     Click(dialog, 1);
                                 })
                    : preSave(nullptr, doc, 1);
            ASSERT_EQ(asked, 1) << road.name;
            const std::filesystem::path path = File("save" + std::to_string(save) + ".gif");
            ASSERT_EQ(Save(doc, path), 1) << Message();
            files.push_back(ReadBytes(path));
        }
        const SlurpedGif first = Slurp(File("save0.gif"));
        ASSERT_EQ(first.images.size(), 1u) << road.name;
        EXPECT_EQ(first.globalColours, road.global ? 16 : 0) << road.name;
        EXPECT_EQ(first.images[0].localColours, road.global ? 0 : 16) << road.name;
        EXPECT_TRUE(files[0] == files[1]) << road.name << ": the first save differs from the second";
        EXPECT_TRUE(files[1] == files[2]) << road.name;
        Export<DllDestroyImageDocFn>("dllDestroyImageDoc")(doc);
    }
}

// Comments are bytes: Latin-1 ones, common in GIF files, show as Latin-1,
// and what the user leaves as it is goes back byte for byte.
TEST_F(GifDialogTest, CommentBytesSurviveTheDialog) {
    const std::string latin1 = "caf\xe9 \xa9 2024";
    const std::string utf8 = "na\xc3\xafve";
    struct Case {
        const char* name;
        bool save;  // the save dialog, else the properties
        std::string comment;
        QString shown;
        QString typed;  // at the end of the comments
        std::string written;
    };
    const Case cases[] = {
        {"properties, Latin-1", false, latin1, QStringLiteral("caf\u00e9 \u00a9 2024"), {}, latin1},
        {"save, Latin-1", true, latin1, QStringLiteral("caf\u00e9 \u00a9 2024"), {}, latin1},
        {"Latin-1 edited", false, latin1, QStringLiteral("caf\u00e9 \u00a9 2024"), QStringLiteral("!\u00e8"),
         latin1 + "!\xe8"},
        {"Latin-1 edited past Latin-1", false, latin1, QStringLiteral("caf\u00e9 \u00a9 2024"),
         QStringLiteral("\u20ac"), "caf\xc3\xa9 \xc2\xa9 2024\xe2\x82\xac"},
        // A stateful decoder holds a last byte of 0xE9 back as the start of
        // a sequence to come.
        {"Latin-1 letter last", false, "caf\xe9", QStringLiteral("caf\u00e9"), {}, "caf\xe9"},
        {"Latin-1 letter last, edited", true, "caf\xe9", QStringLiteral("caf\u00e9"), QStringLiteral("!"),
         "caf\xe9!"},
        {"UTF-8", false, utf8, QStringLiteral("na\u00efve"), {}, utf8},
        {"UTF-8 edited", false, utf8, QStringLiteral("na\u00efve"), QStringLiteral("\u00e9"),
         utf8 + "\xc3\xa9"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Fixture fixture;
        fixture.width = fixture.height = 2;
        fixture.comments = {test.comment};
        FixtureImage image;
        image.width = image.height = 2;
        image.palette = PatternPalette(2);
        image.indices = {0, 1, 1, 0};
        fixture.images = {image};
        WriteFixture(File("in.gif"), fixture);
        const int doc = Load(File("in.gif"));
        ASSERT_GT(doc, 0) << Message();
        const int result = WithDialog(
            [&] {
                return test.save ? Export<DllPreSaveImageFileFn>("dllPreSaveImageFile")(nullptr, doc, 0)
                                 : Export<DllEditImagePropsFn>("dllEditImageProps")(nullptr, doc, 0);
            },
            [&](QWidget& dialog) {
                auto& comments = Find<QPlainTextEdit>(dialog, 10616);
                EXPECT_EQ(comments.toPlainText().toStdString(), test.shown.toStdString());
                if (&test == &cases[0]) {
                    EXPECT_TRUE(dialog.grab().save(
                        QStringLiteral(GIF_DIALOG_PICTURE_DIR "/gif_settings_latin1_comment.png")));
                }
                if (!test.typed.isEmpty()) {
                    comments.setFocus(Qt::TabFocusReason);
                    QTest::keyClick(&comments, Qt::Key_End, Qt::ControlModifier);
                    TypeCharacters(comments, test.typed);
                }
                Click(dialog, 1);
            });
        ASSERT_EQ(result, 1);
        ASSERT_EQ(Save(doc, File("out.gif")), 1) << Message();
        const SlurpedGif out = Slurp(File("out.gif"));
        ASSERT_EQ(out.comments.size(), 1u);
        EXPECT_EQ(out.comments[0], std::vector<std::string>{test.written});
    }
}

// A reserved disposal method read from a file shows as the last item and
// goes back as read through the save dialog, on the plug-in's road and on
// QorvStudio's, unless another item is chosen.
TEST_F(GifDialogTest, AReservedDisposalMethodStaysThroughTheSaveDialog) {
    Fixture fixture;
    fixture.width = fixture.height = 2;
    FixtureImage image;
    image.width = image.height = 2;
    image.palette = PatternPalette(2);
    image.indices = {0, 1, 1, 0};
    fixture.images = {image, image, image};
    fixture.images[0].control = {5 << 2, 0, 0, 0};
    fixture.images[1].control = {6 << 2, 0, 0, 0};
    fixture.images[2].control = {7 << 2, 0, 0, 0};
    WriteFixture(File("in.gif"), fixture);
    // The first image is shown and stored twice, the second chosen anew.
    auto answers = [](QWidget& dialog) {
        EXPECT_EQ(Find<QComboBox>(dialog, kIdDisposal).currentText(), "Restore to Previous");
        Choose(dialog, kIdImageList, 1);
        Choose(dialog, kIdDisposal, 1);
        Choose(dialog, kIdImageList, 0);
        Click(dialog, 1);
    };
    for (const bool studio : {false, true}) {
        SCOPED_TRACE(studio ? "QorvStudio's road" : "the plug-in's road");
        const auto out = File(studio ? "studio.gif" : "direct.gif");
        if (studio) {
            const auto document = host::Document::Load(plugin, File("in.gif").string());
            ASSERT_NE(document, nullptr);
            WithDialog(
                [&] { return document->Save(plugin, out.string(), nullptr) == host::Outcome::Done ? 1 : 0; },
                answers);
        } else {
            const int doc = Load(File("in.gif"));
            ASSERT_EQ(
                WithDialog(
                    [&] { return Export<DllPreSaveImageFileFn>("dllPreSaveImageFile")(nullptr, doc, 0); },
                    answers),
                1);
            ASSERT_EQ(Save(doc, out), 1) << Message();
        }
        const SlurpedGif saved = Slurp(out);
        ASSERT_EQ(saved.images.size(), 3u);
        EXPECT_EQ(saved.images[0].disposal, 5);
        EXPECT_EQ(saved.images[1].disposal, 1) << "the item chosen";
        EXPECT_EQ(saved.images[2].disposal, 7) << "never shown";
    }
}

// On QorvStudio's road the pixels that a file shows transparent stay
// transparent, in the first frame and a later one, whatever the save
// dialog answers: here another quantizer and a table of four entries, which
// the transparent entry shares with three opaque colours, one of them the
// black that the transparent entry has too.
TEST_F(GifDialogTest, TransparentPixelsStayWhateverTheSaveAnswers) {
    constexpr std::uint8_t kClear = 3;
    FixtureImage image;
    image.width = 6;
    image.height = 5;
    image.palette = {{200, 0, 0}, {0, 0, 0}, {0, 200, 0}, {0, 0, 0}};
    for (int pixel = 0; pixel < 30; ++pixel)
        image.indices.push_back(static_cast<std::uint8_t>(pixel % 5 == 0 ? kClear : pixel % 3));
    image.control = {1, 0, 0, kClear};
    Fixture fixture;
    fixture.width = 6;
    fixture.height = 5;
    fixture.images = {image, image};
    WriteFixture(File("in.gif"), fixture);
    const auto document = host::Document::Load(plugin, File("in.gif").string());
    ASSERT_NE(document, nullptr);
    const int saved = WithDialog(
        [&] {
            return document->Save(plugin, File("out.gif").string(), nullptr) == host::Outcome::Done ? 1 : 0;
        },
        [](QWidget& dialog) {
            QComboBox& quantizers = Find<QComboBox>(dialog, 10607);
            Choose(dialog, 10607, quantizers.findText(QStringLiteral("Median Cut")));
            for (int shown = 0; shown < 2; ++shown) {
                Choose(dialog, kIdImageList, shown);
                Choose(dialog, 10647, 1);  // 4 entries
            }
            Click(dialog, 1);
        });
    ASSERT_EQ(saved, 1) << Message();
    const SlurpedGif out = Slurp(File("out.gif"));
    ASSERT_EQ(out.images.size(), 2u);
    for (const SlurpedGif::Image& frame : out.images) {
        EXPECT_EQ(frame.localColours, 4);
        ASSERT_GE(frame.transparentIndex, 0);
        for (std::size_t pixel = 0; pixel < image.indices.size(); ++pixel)
            EXPECT_EQ(frame.indices[pixel] == frame.transparentIndex, image.indices[pixel] == kClear)
                << pixel;
    }
}

// A loaded animation without a loop count, or one that loops for ever,
// shows 0 in the save dialog, which takes it as it is.
TEST_F(GifDialogTest, AnAnimationsLoopCountOfZeroPassesTheSaveDialog) {
    for (const int loop : {-1, 0}) {
        SCOPED_TRACE(loop);
        Fixture fixture;
        fixture.width = fixture.height = 2;
        fixture.loopCount = loop;
        FixtureImage image;
        image.width = image.height = 2;
        image.palette = PatternPalette(2);
        image.indices = {0, 1, 1, 0};
        fixture.images = {image, image};
        WriteFixture(File("in.gif"), fixture);
        const int doc = Load(File("in.gif"));
        bool refused = false;
        const int result =
            WithDialog([&] { return Export<DllPreSaveImageFileFn>("dllPreSaveImageFile")(nullptr, doc, 0); },
                       [&](QWidget& dialog) {
                           EXPECT_EQ(Text(dialog, kIdLoop), "0");
                           AcceptNextMessage(dialog, refused);
                           Click(dialog, 1);
                       });
        EXPECT_FALSE(refused);
        ASSERT_EQ(result, 1);
        ASSERT_EQ(Save(doc, File("out.gif")), 1) << Message();
        EXPECT_EQ(Slurp(File("out.gif")).loopCount, loop);
    }
}

// The images that the properties dialog sizes or adds count together
// against the pixel limit, as when a document is made: answers past it,
// given or cancelled, leave the document as it was.
TEST_F(GifDialogTest, ThePropertiesKeepTheImagesTogetherWithinThePixelLimit) {
    const int doc = NewDocument();
    ASSERT_EQ(Export<DllSetNumImagesFn>("dllSetNumImages")(doc, 1), 1);
    auto properties = [&] { return Export<DllEditImagePropsFn>("dllEditImageProps")(nullptr, doc, 0); };
    // Three images of 2^28 pixels each: each one alone is within the limit.
    int result = WithDialog(properties, [](QWidget& dialog) {
        Type(dialog, kIdImageCount, "3");
        Leave(dialog);
        for (int image = 0; image < 3; ++image) {
            Choose(dialog, kIdImageList, image);
            Type(dialog, 10624, "16384");
            Type(dialog, 10626, "16384");
        }
        Click(dialog, 1);
    });
    EXPECT_EQ(result, -1);
    EXPECT_NE(Message().find("pixels"), std::string::npos) << Message();
    // The pixels that the document holds take memory when they are asked
    // for, whatever plane the host hands over (here one it refuses).
    const long before = PeakKilobytes();
    for (int image = 0; image < ImageCount(doc); ++image) {
        host::Plane none(host::PlaneKind::Colour, 0, 0);
        Export<DllGetImageDataFn>("dllGetImageData")(doc, image, nullptr, none.handle(), nullptr);
    }
    constexpr long kMostGrowthKilobytes = 64 * 1024;
    EXPECT_LT(PeakKilobytes() - before, kMostGrowthKilobytes);
    // Images of the stored defaults, added and then cancelled.
    result = WithDialog(properties, [](QWidget& dialog) {
        Type(dialog, kIdImageCount, "2000");
        Leave(dialog);
        Click(dialog, 2);
    });
    EXPECT_EQ(result, 0);
    ASSERT_EQ(ImageCount(doc), 1);
    int width = 0, height = 0, grey = 0, alpha = 0;
    ASSERT_EQ(Export<DllGetImageInfoFn>("dllGetImageInfo")(doc, 0, &width, &height, &grey, &alpha), 1);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    // Within the limit together, the answers stand.
    result = WithDialog(properties, [](QWidget& dialog) {
        Type(dialog, kIdImageCount, "2");
        Leave(dialog);
        Click(dialog, 1);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ImageCount(doc), 2);
}

// A file may hold sizes past the dialog's fields (a GIF holds up to
// 65535): they pass the save dialog as they are.  Answers that would make
// an image end past what a file holds, in the properties or remembered
// from another document, are refused when they are given and change
// nothing.
TEST_F(GifDialogTest, SizesAFileHoldsPassAndAnswersPastItsEdgeAreRefused) {
    Fixture fixture;
    fixture.width = 40000;
    fixture.height = 1;
    FixtureImage image;
    image.width = 40000;
    image.height = 1;
    image.palette = PatternPalette(2);
    image.indices.assign(40000, 1);
    fixture.images = {image};
    WriteFixture(File("wide.gif"), fixture);
    auto preSave = Export<DllPreSaveImageFileFn>("dllPreSaveImageFile");
    const int wide = Load(File("wide.gif"));
    ASSERT_GT(wide, 0) << Message();
    bool refused = false;
    EXPECT_EQ(WithDialog([&] { return preSave(nullptr, wide, 0); },
                         [&](QWidget& dialog) {
                             AcceptNextMessage(dialog, refused);
                             Click(dialog, 1);
                         }),
              1);
    EXPECT_FALSE(refused);
    ASSERT_EQ(Save(wide, File("out.gif")), 1) << Message();
    EXPECT_EQ(Slurp(File("out.gif")).width, 40000);

    const int small = NewDocument();
    ASSERT_EQ(Export<DllSetNumImagesFn>("dllSetNumImages")(small, 1), 1);
    ASSERT_EQ(Put(small, 0, Pattern(4, 4, 4)), 1) << Message();
    EXPECT_EQ(WithDialog([&] { return preSave(nullptr, small, 0); },
                         [](QWidget& dialog) {
                             Type(dialog, 10628, "30000");
                             Click(dialog, 1);
                         }),
              1);
    EXPECT_EQ(preSave(nullptr, wide, 1), -1);
    EXPECT_EQ(Message(), "Image too large for a GIF file");
    EXPECT_EQ(WithDialog([&] { return Export<DllEditImagePropsFn>("dllEditImageProps")(nullptr, wide, 0); },
                         [](QWidget& dialog) {
                             Type(dialog, 10628, "30000");
                             Click(dialog, 1);
                         }),
              -1);
    EXPECT_EQ(Message(), "Image too large for a GIF file");
    ASSERT_EQ(Save(wide, File("out.gif")), 1) << Message();
    EXPECT_EQ(Slurp(File("out.gif")).images.at(0).left, 0);
}

TEST_F(GifDialogTest, ANewDocumentTakesTheDialogsAnswers) {
    int doc = 0;
    const int result =
        WithDialog([&] { return Export<DllCreateImageDocFn>("dllCreateImageDoc")(nullptr, 0, &doc); },
                   [](QWidget& dialog) {
                       EXPECT_EQ(dialog.windowTitle(), "Create New GIF");
                       Type(dialog, kIdImageCount, "2");
                       Leave(dialog);
                       Type(dialog, 10624, "33");
                       Click(dialog, 1);
                   });
    ASSERT_EQ(result, 1);
    ASSERT_EQ(ImageCount(doc), 2);
    EXPECT_EQ(Pixels(doc, 0).width, 33);
    EXPECT_EQ(Pixels(doc, 1).width, 640);
}

// The dialog as it is drawn, for a look at its layout: every control shows
// its whole text.
TEST_F(GifDialogTest, EveryControlHasRoomForItsText) {
    EditDefaults([](QWidget& dialog) {
        for (QWidget* control : dialog.findChildren<QWidget*>()) {
            if (!control->isVisible() || qobject_cast<QPlainTextEdit*>(control) != nullptr) continue;
            if (control->inherits("QLabel") || control->inherits("QAbstractButton") ||
                control->inherits("QComboBox")) {
                EXPECT_GE(control->width(), control->minimumSizeHint().width())
                    << control->objectName().toStdString();
            }
        }
        const QString name = QStringLiteral(GIF_DIALOG_PICTURE_DIR "/gif_settings_dialog@%1x.png")
                                 .arg(dialog.devicePixelRatioF());
        EXPECT_TRUE(dialog.grab().save(name));
        Click(dialog, 2);
    });
}

}  // namespace
}  // namespace qorv::gif_test
