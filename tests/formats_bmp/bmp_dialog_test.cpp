// The BMP properties dialog in its four modes, driven through the exports by
// control id.
#include "bmp_fixture.h"
#include "host/core/document.h"
#include "tests/formats_qrv/dialog_driver.h"
#include "tests/support/plane_samples.h"

#include <QCheckBox>
#include <QPushButton>

#include <sys/resource.h>

namespace qorv::host {
namespace {

constexpr int kOk = 1, kCancel = 2;
constexpr int kWidth = 10100, kHeight = 10101, kType = 10105, kDepth = 10108, kBottomUp = 10110,
              kRedX = 10111, kBlueGamma = 10124, kCompressed = 10125, kQuantizer = 10126;
constexpr int kColourFields[] = {10111, 10113, 10115, 10116, 10117, 10118,
                                 10119, 10120, 10121, 10122, 10123, 10124};

class BmpDialogTest : public BmpFixture {
  protected:
    std::unique_ptr<QWidget> parent = ParentWindow();
    DllEditDefaultPropsFn editDefaults = plugin.Export<DllEditDefaultPropsFn>("dllEditDefaultProps");

    static QStringList Items(QComboBox* combo) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }
    std::optional<std::string> Setting(const char* key) {
        return host.settings().Read(plugin.fileName(), key);
    }
};

TEST_F(BmpDialogTest, TheDefaultsOpenAsStoredAndAreWrittenOnOk) {
    WhenShown([&](QWidget* dialog) {
        Shoot(dialog, "bmp_defaults");
        EXPECT_EQ(dialog->windowTitle(), "BMP Default Properties");
        EXPECT_EQ(ById<QComboBox>(dialog, kType)->currentText(), "Windows 3.1");
        EXPECT_EQ(ById<QComboBox>(dialog, kDepth)->currentText(), "24 Bit True Color");
        EXPECT_FALSE(ById<QCheckBox>(dialog, kCompressed)->isChecked());
        EXPECT_TRUE(ById<QCheckBox>(dialog, kBottomUp)->isChecked());
        EXPECT_EQ(ById<QLineEdit>(dialog, kWidth)->text(), "640");
        EXPECT_EQ(ById<QLineEdit>(dialog, kHeight)->text(), "480");
        EXPECT_EQ(Items(ById<QComboBox>(dialog, kQuantizer)),
                  (QStringList{"Exact Colours", "Reversed Colours"}));
        EXPECT_EQ(ById<QComboBox>(dialog, kQuantizer)->currentIndex(), -1) << "\"Median Cut\" is not listed";
        for (int id : kColourFields) {
            EXPECT_EQ(ById<QLineEdit>(dialog, id)->text(), "");
            EXPECT_FALSE(ById<QLineEdit>(dialog, id)->isEnabled());
        }
        Choose(ById<QComboBox>(dialog, kDepth), 2);
        Click(ById<QCheckBox>(dialog, kCompressed));
        Click(ById<QPushButton>(dialog, kOk));
    });
    EXPECT_EQ(editDefaults(parent.get()), 1);
    EXPECT_EQ(Setting("DefQuant"), "");
    EXPECT_EQ(Setting("DefType"), "1");
    EXPECT_EQ(Setting("DefBPP"), "8");
    EXPECT_EQ(Setting("DefCompress"), "1");
    EXPECT_EQ(Setting("DefBottomUp"), "1");
    EXPECT_EQ(Setting("DefWid"), "640");
    EXPECT_EQ(Setting("DefBluGamma"), "0");

    host.settings().Write(plugin.fileName(), "DefCompress", "7");
    host.settings().Write(plugin.fileName(), "DefBPP", "24");
    WhenShown([&](QWidget* dialog) {
        EXPECT_FALSE(ById<QCheckBox>(dialog, kCompressed)->isChecked()) << "24 bits are never compressed";
        Click(ById<QPushButton>(dialog, kCancel));
    });
    EXPECT_EQ(editDefaults(parent.get()), 0);
    EXPECT_EQ(Setting("DefCompress"), "7") << "cancel writes nothing";
    WhenShown([&](QWidget* dialog) { Click(ById<QPushButton>(dialog, kOk)); });
    EXPECT_EQ(editDefaults(parent.get()), 1);
    EXPECT_EQ(Setting("DefCompress"), "0");
}

// The defaults and the new file refuse a size that no image may have, the
// save options a header that cannot hold the image's size: each with a
// message, the dialog staying open.
TEST_F(BmpDialogTest, ASizeThatNoImageMayHaveIsRefusedWithAMessage) {
    struct Typed {
        int type;
        const char *width, *height;
    };
    const Typed refused[] = {
        {1, "20000", "20000"}, {1, "0", "40"}, {1, "4000000000", "1"}, {0, "70000", "1"}};
    for (const Typed& typed : refused) {
        const std::string what = std::string(typed.width) + " x " + typed.height;
        bool messaged = false;
        WhenShown([&](QWidget* dialog) {
            Choose(ById<QComboBox>(dialog, kType), typed.type);
            Type(ById<QLineEdit>(dialog, kWidth), typed.width);
            Type(ById<QLineEdit>(dialog, kHeight), typed.height);
            QTimer::singleShot(0, [&] { messaged = DismissMessageBox(); });
            Click(ById<QPushButton>(dialog, kOk));
            EXPECT_TRUE(dialog->isVisible()) << what;
            Click(ById<QPushButton>(dialog, kCancel));
        });
        EXPECT_EQ(editDefaults(parent.get()), 0) << what;
        EXPECT_TRUE(messaged) << what;
    }
    EXPECT_EQ(Setting("DefWid"), std::nullopt) << "nothing was written";

    const int doc = NewDocument();
    ASSERT_EQ(setCount(doc, 1), 1);
    ASSERT_EQ(Put(doc, Pattern(70000, 1, 2)), 1);
    bool messaged = false;
    WhenShown([&](QWidget* dialog) {
        Choose(ById<QComboBox>(dialog, kType), 0);
        QTimer::singleShot(0, [&] { messaged = DismissMessageBox(); });
        Click(ById<QPushButton>(dialog, kOk));
        EXPECT_TRUE(dialog->isVisible()) << "OS/2 1.X holds no width of 70000";
        Choose(ById<QComboBox>(dialog, kType), 3);
        Click(ById<QPushButton>(dialog, kOk));
    });
    ASSERT_EQ(preSave(parent.get(), doc, 0), 1);
    EXPECT_TRUE(messaged);
    EXPECT_EQ(save(doc, PathOf("wide.bmp").c_str()), 1);
    destroy(doc);
}

// QorvStudio saves a document of another format as BMP through a new
// document, which takes the defaults first: whatever they are, the save
// works and builds no image of their size.
TEST_F(BmpDialogTest, QorvStudioSavesWhateverTheStoredDefaults) {
    constexpr long kMostGrowthKilobytes = 64 * 1024;
    PluginLibrary& qrv = host.Load(QORV_PLUGIN_DIR "/Qorv_QRV.so");
    int source = 0;
    ASSERT_EQ(qrv.Export<DllCreateImageDocFn>("dllCreateImageDoc")(nullptr, 0, &source), 1);
    const std::string path = PathOf("black.qrv");
    ASSERT_EQ(qrv.Export<DllSaveImageFileFn>("dllSaveImageFile")(source, path.c_str()), 1);
    const auto document = Document::Load(qrv, path);
    ASSERT_NE(document, nullptr);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const long before = usage.ru_maxrss;
    for (const auto& [width, height] :
         {std::pair{"20000", "20000"}, {"0", "4000000000"}, {"16384", "16384"}}) {
        host.settings().Write(plugin.fileName(), "DefWid", width);
        host.settings().Write(plugin.fileName(), "DefHt", height);
        WhenShown([&](QWidget* dialog) { Click(ById<QPushButton>(dialog, kOk)); });
        EXPECT_EQ(document->Save(plugin, PathOf("saved.bmp"), parent.get()), Outcome::Done)
            << width << " x " << height;
        RgbImage saved;
        ASSERT_EQ(Load(PathOf("saved.bmp"), saved), 1);
        EXPECT_EQ(saved, (RgbImage{100, 100, Bytes(100 * 100 * 3, 0)}));
    }
    ::getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss - before, kMostGrowthKilobytes);
}

TEST_F(BmpDialogTest, HeaderTypeDepthAndCompressionStayConsistent) {
    host.settings().Write(plugin.fileName(), "DefBPP", "32");
    host.settings().Write(plugin.fileName(), "DefRedX", "-12");
    host.settings().Write(plugin.fileName(), "DefQuant", "reversed colours");
    WhenShown([&](QWidget* dialog) {
        auto* type = ById<QComboBox>(dialog, kType);
        auto* depth = ById<QComboBox>(dialog, kDepth);
        auto* compressed = ById<QCheckBox>(dialog, kCompressed);
        auto* bottomUp = ById<QCheckBox>(dialog, kBottomUp);
        EXPECT_EQ(ById<QComboBox>(dialog, kQuantizer)->currentText(), "Reversed Colours");
        Choose(type, 0);
        EXPECT_EQ(Items(depth), (QStringList{"Monochrome", "16 Colors", "256 Colors", "24 Bit True Color"}));
        EXPECT_EQ(depth->currentText(), "24 Bit True Color");
        EXPECT_FALSE(compressed->isChecked() || compressed->isEnabled());
        EXPECT_TRUE(bottomUp->isChecked() && !bottomUp->isEnabled());

        Choose(type, 1);
        Choose(depth, 2);
        EXPECT_TRUE(compressed->isEnabled());
        Click(bottomUp);
        EXPECT_FALSE(bottomUp->isChecked());
        Click(compressed);
        EXPECT_TRUE(bottomUp->isChecked() && !bottomUp->isEnabled()) << "run-length data is bottom-up";
        Click(compressed);
        EXPECT_TRUE(bottomUp->isChecked() && bottomUp->isEnabled());
        Choose(depth, 3);
        EXPECT_FALSE(compressed->isChecked() || compressed->isEnabled());
        EXPECT_TRUE(bottomUp->isEnabled());

        Choose(type, 3);
        Shoot(dialog, "bmp_new_file_windows95");
        EXPECT_EQ(ById<QLineEdit>(dialog, kRedX)->text(), "-12");
        EXPECT_TRUE(ById<QLineEdit>(dialog, kBlueGamma)->isEnabled());
        Type(ById<QLineEdit>(dialog, kBlueGamma), "77x");
        Choose(type, 2);
        EXPECT_EQ(ById<QLineEdit>(dialog, kRedX)->text(), "");
        EXPECT_FALSE(ById<QLineEdit>(dialog, kRedX)->isEnabled());
        Choose(type, 3);
        EXPECT_EQ(ById<QLineEdit>(dialog, kBlueGamma)->text(), "77") << "typing set the number at once";
        Type(ById<QLineEdit>(dialog, kBlueGamma), "5q");
        bool refused = false;
        QTimer::singleShot(0, [&] { refused = DismissMessageBox(); });
        Click(ById<QPushButton>(dialog, kOk));
        EXPECT_TRUE(refused && dialog->isVisible()) << "OK checks the number";
        Type(ById<QLineEdit>(dialog, kBlueGamma), "5");
        Type(ById<QLineEdit>(dialog, kWidth), "7");
        Type(ById<QLineEdit>(dialog, kHeight), "3");
        Choose(depth, 1);
        Click(ById<QPushButton>(dialog, kOk));
    });
    int doc = 0;
    ASSERT_EQ(create(parent.get(), 0, &doc), 1);
    RgbImage image;
    ASSERT_TRUE(Fetch(doc, image)) << "a new palette image is readable";
    EXPECT_EQ(image, (RgbImage{7, 3, Bytes(63, 0)}));
    ASSERT_EQ(save(doc, PathOf("new.bmp").c_str()), 1);
    const Bytes file = ReadBytes(PathOf("new.bmp"));
    EXPECT_EQ(file[14], 108) << "Windows 95";
    EXPECT_EQ(file[28], 4);
    EXPECT_EQ(file[118], 5) << "the blue gamma";
}

TEST_F(BmpDialogTest, TheSaveAnswersReduceThePixelsThatWerePut) {
    const RgbImage picture = Pattern(9, 4, 12);
    Store({1, 24});
    int doc = NewDocument();
    ASSERT_EQ(setCount(doc, 1), 1);
    ASSERT_EQ(Put(doc, picture), 1);
    EXPECT_EQ(preSave(parent.get(), doc, 1), -1) << "no answers to repeat yet";
    WhenShown([&](QWidget* dialog) {
        Shoot(dialog, "bmp_save");
        EXPECT_EQ(dialog->windowTitle(), "Save BMP File");
        EXPECT_FALSE(ById<QLineEdit>(dialog, kWidth)->isEnabled());
        EXPECT_EQ(ById<QLineEdit>(dialog, kWidth)->text(), "9");
        Choose(ById<QComboBox>(dialog, kType), 2);
        Choose(ById<QComboBox>(dialog, kDepth), 1);
        Click(ById<QCheckBox>(dialog, kCompressed));
        Choose(ById<QComboBox>(dialog, kQuantizer), 1);
        Click(ById<QPushButton>(dialog, kOk));
    });
    ASSERT_EQ(preSave(parent.get(), doc, 0), 1);
    ASSERT_EQ(save(doc, PathOf("four.bmp").c_str()), 1) << "the 24-bit colours reduced to 16 at the save";
    destroy(doc);
    Bytes file = ReadBytes(PathOf("four.bmp"));
    EXPECT_EQ(file[14], 64);
    EXPECT_EQ(file[28], 4);
    EXPECT_EQ(file[30], 2) << "4-bit run-length data";
    EXPECT_EQ(file[46], 16) << "colours used";
    RgbImage back;
    ASSERT_EQ(Load(PathOf("four.bmp"), back), 1);
    EXPECT_EQ(back, picture);

    // A repeated save of another document takes the same answers.
    Store({1, 8, false, true, "Exact Colours"});
    doc = NewDocument();
    ASSERT_EQ(setCount(doc, 1), 1);
    ASSERT_EQ(Put(doc, Pattern(5, 5, 2)), 1);
    ASSERT_EQ(preSave(parent.get(), doc, 1), 1);
    ASSERT_EQ(save(doc, PathOf("again.bmp").c_str()), 1);
    file = ReadBytes(PathOf("again.bmp"));
    EXPECT_EQ(file[14], 64);
    EXPECT_EQ(file[28], 4);
    EXPECT_EQ(file[46], 16);
    ASSERT_EQ(Load(PathOf("again.bmp"), back), 1);
    EXPECT_EQ(back, Pattern(5, 5, 2));
    destroy(doc);
}

// The same picture with the same answers gives the same file, whether the
// save reduces the colours or PutImage already did: the median-cut
// quantizer reads the top byte of each sample, which for most samples is
// not the byte that narrowing keeps.
TEST_F(BmpDialogTest, TheSamePictureSavedAgainGivesTheSameFile) {
    host.Load(QORV_PLUGIN_DIR "/Qorv_MedianCut.so");
    constexpr int kSide = 32;
    Plane colour(PlaneKind::Colour, kSide, kSide), mono(PlaneKind::Mono, kSide, kSide);
    test_support::FillWithTopByteColours(colour);
    Store({1, 24, false, true, "Median Cut"});
    const int doc = NewDocument();
    ASSERT_EQ(setCount(doc, 1), 1);
    std::vector<Bytes> files;
    for (int save = 0; save < 3; ++save) {
        ASSERT_EQ(put(doc, 0, kSide, kSide, 0, 0, mono.handle(), colour.handle(), mono.handle()), 1);
        if (save == 0) {
            WhenShown([&](QWidget* dialog) {
                EXPECT_EQ(ById<QComboBox>(dialog, kQuantizer)->currentText(), "Median Cut");
                Choose(ById<QComboBox>(dialog, kDepth), 2);
                Click(ById<QPushButton>(dialog, kOk));
            });
        }
        ASSERT_EQ(preSave(parent.get(), doc, save == 0 ? 0 : 1), 1);
        const std::string path = PathOf("save" + std::to_string(save) + ".bmp");
        ASSERT_EQ(this->save(doc, path.c_str()), 1);
        files.push_back(ReadBytes(path));
    }
    destroy(doc);
    ASSERT_EQ(files[0][28], 8);
    EXPECT_TRUE(files[0] == files[1]) << "the first save differs from the second";
    EXPECT_TRUE(files[1] == files[2]);
}

// A Windows 95 header carries the document's masks: a 5-6-5 file, with
// plain or bit-field pixels, saved again with the same header and depth
// keeps every bit, whether saved as loaded, put again through the exports
// with the save dialog, or saved on QorvStudio's road.
TEST_F(BmpDialogTest, AWindows95FileSavedAgainKeepsItsMasks) {
    auto little = [](Bytes& bytes, std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    const Bytes pixels = {0xFF, 0xFF, 0x20, 0x00};  // white, then green 1 of 63
    const RgbImage colours{2, 1, {248, 252, 248, 0, 4, 0}};
    auto pixelData = [](const Bytes& file) {
        const std::size_t offset = file[10] | file[11] << 8;
        return Bytes(file.begin() + static_cast<long>(offset), file.end());
    };
    for (std::uint32_t compression : {0u, 3u}) {
        Bytes file = {'B', 'M'};
        little(file, 122 + 4, 4);
        little(file, 0, 4);
        little(file, 122, 4);
        for (std::uint32_t field : {108u, 2u, 1u})
            little(file, field, 4);
        little(file, 1, 2);
        little(file, 16, 2);
        little(file, compression, 4);
        for (int i = 0; i < 5; ++i)
            little(file, 0, 4);
        for (std::uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu})
            little(file, mask, 4);
        file.resize(122, 0);
        file.insert(file.end(), pixels.begin(), pixels.end());
        const std::string source = PathOf("565.bmp");
        WriteBytes(source, file);
        const std::string what = "compression " + std::to_string(compression);

        int doc = NewDocument();
        ASSERT_EQ(load(doc, source.c_str()), 1) << what;
        ASSERT_EQ(save(doc, PathOf("as-loaded.bmp").c_str()), 1) << what;
        RgbImage image;
        ASSERT_TRUE(Fetch(doc, image));
        EXPECT_EQ(image, colours) << what;
        ASSERT_EQ(Put(doc, image), 1) << what;
        WhenShown([&](QWidget* dialog) { Click(ById<QPushButton>(dialog, kOk)); });
        ASSERT_EQ(preSave(parent.get(), doc, 0), 1) << what;
        ASSERT_EQ(save(doc, PathOf("put.bmp").c_str()), 1) << what;
        destroy(doc);

        const auto document = Document::Load(plugin, source);
        ASSERT_NE(document, nullptr);
        WhenShown([&](QWidget* dialog) { Click(ById<QPushButton>(dialog, kOk)); });
        ASSERT_EQ(document->Save(plugin, PathOf("studio.bmp"), parent.get()), Outcome::Done) << what;

        for (const char* name : {"as-loaded.bmp", "put.bmp", "studio.bmp"}) {
            const Bytes saved = ReadBytes(PathOf(name));
            EXPECT_EQ(pixelData(saved), pixels) << what << ", " << name;
            EXPECT_EQ(Bytes(saved.begin() + 54, saved.begin() + 66),
                      Bytes(file.begin() + 54, file.begin() + 66))
                << what << ", " << name << ": the masks";
            ASSERT_EQ(Load(PathOf(name), image), 1) << what << ", " << name;
            EXPECT_EQ(image, colours) << what << ", " << name;
        }
    }
}

TEST_F(BmpDialogTest, TheImagePropertiesAreReadOnly) {
    ASSERT_EQ(Save(PathOf("shown.bmp"), Pattern(4, 3, 2), {3, 1}), 1);
    const int doc = NewDocument();
    ASSERT_EQ(load(doc, PathOf("shown.bmp").c_str()), 1);
    auto editImage = plugin.Export<DllEditImagePropsFn>("dllEditImageProps");
    WhenShown([&](QWidget* dialog) {
        Shoot(dialog, "bmp_image_props");
        EXPECT_EQ(dialog->windowTitle(), "BMP Image Properties");
        EXPECT_EQ(ById<QComboBox>(dialog, kType)->currentText(), "Windows 95");
        EXPECT_EQ(ById<QComboBox>(dialog, kDepth)->currentText(), "Monochrome");
        for (int id : {kType, kDepth, kCompressed, kBottomUp, kQuantizer, kWidth, kRedX})
            EXPECT_FALSE(ById<QWidget>(dialog, id)->isEnabled()) << id;
        auto* ok = ById<QPushButton>(dialog, kOk);
        auto* cancel = ById<QPushButton>(dialog, kCancel);
        EXPECT_FALSE(cancel->isVisible());
        EXPECT_GT(ok->geometry().right(), dialog->width() * 3 / 4) << "OK stands where Cancel was";
        Click(ok);
    });
    EXPECT_EQ(editImage(parent.get(), doc, 5), 1);
    WhenShown([&](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_EQ(editImage(parent.get(), doc, 0), 0);
    RgbImage image;
    ASSERT_TRUE(Fetch(doc, image));
    EXPECT_EQ(image, Pattern(4, 3, 2)) << "the document is unchanged";
}

}  // namespace
}  // namespace qorv::host
