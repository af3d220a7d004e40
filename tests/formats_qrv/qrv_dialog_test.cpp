// The three QRV dialogs, driven through the exports by control id.
#include "dialog_driver.h"
#include "qrv_fixture.h"
#include "tests/support/spin_input.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QPushButton>

#include <sys/resource.h>

namespace qorv::host {
namespace {

constexpr int kOk = 1, kCancel = 2;
constexpr int kCountSpin = 10017, kWidthSpin = 10012;
constexpr int kWidth = 10001, kHeight = 10003, kGray = 10004, kAlpha = 10006, kCount = 10008,
              kImageList = 10010, kApplyToAll = 10016, kVersion = 10020, kNumber = 10018, kType = 10019;

class QrvDialogTest : public QrvFixture {
  protected:
    std::unique_ptr<QWidget> parent = ParentWindow();

    QStringList Items(QWidget* dialog) {
        QStringList items;
        auto* list = ById<QComboBox>(dialog, kImageList);
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        return items;
    }
};

TEST_F(QrvDialogTest, TheNewFileDialogMakesOneSpecPerImage) {
    host.settings().Write(plugin.fileName(), "DefWid", "20");
    host.settings().Write(plugin.fileName(), "DefHt", "10");
    host.settings().Write(plugin.fileName(), "DefGray", "1");
    WhenShown([&](QWidget* dialog) {
        Shoot(dialog, "qrv_new_file");
        EXPECT_EQ(dialog->windowTitle(), "New QRV File");
        EXPECT_EQ(ById<QLineEdit>(dialog, kCount)->text(), "1");
        EXPECT_EQ(Items(dialog), QStringList{"1"});
        EXPECT_EQ(ById<QLineEdit>(dialog, kWidth)->text(), "20");
        EXPECT_EQ(ById<QLineEdit>(dialog, kHeight)->text(), "10");
        EXPECT_TRUE(ById<QCheckBox>(dialog, kGray)->isChecked());
        EXPECT_FALSE(ById<QCheckBox>(dialog, kAlpha)->isChecked());

        Type(ById<QLineEdit>(dialog, kWidth), "5");  // image 1 becomes 5 wide
        Click(ById<QCheckBox>(dialog, kAlpha));
        Type(ById<QLineEdit>(dialog, kCount), "3");
        EXPECT_EQ(Items(dialog), (QStringList{"1", "2", "3"}));
        Choose(ById<QComboBox>(dialog, kImageList), 2);
        EXPECT_EQ(ById<QLineEdit>(dialog, kWidth)->text(), "20") << "added images carry the defaults";
        EXPECT_FALSE(ById<QCheckBox>(dialog, kAlpha)->isChecked());
        Type(ById<QLineEdit>(dialog, kHeight), "4");
        Type(ById<QLineEdit>(dialog, kCount), "2");
        EXPECT_EQ(ById<QComboBox>(dialog, kImageList)->currentIndex(), 1) << "the last image is shown";
        EXPECT_EQ(ById<QLineEdit>(dialog, kHeight)->text(), "10");
        Choose(ById<QComboBox>(dialog, kImageList), 0);
        EXPECT_EQ(ById<QLineEdit>(dialog, kWidth)->text(), "5");
        EXPECT_TRUE(ById<QCheckBox>(dialog, kAlpha)->isChecked());
        Click(ById<QPushButton>(dialog, kOk));
    });
    int doc = 0;
    ASSERT_EQ(create(parent.get(), 0, &doc), 1);
    int count = 0, width = 0, height = 0, gray = 0, alpha = 0;
    ASSERT_EQ(getCount(doc, &count), 1);
    ASSERT_EQ(count, 2);
    ASSERT_EQ(info(doc, 0, &width, &height, &gray, &alpha), 1);
    EXPECT_EQ(std::tie(width, height, gray, alpha), std::make_tuple(5, 10, 1, 1));
    ASSERT_EQ(info(doc, 1, &width, &height, &gray, &alpha), 1);
    EXPECT_EQ(std::tie(width, height, gray, alpha), std::make_tuple(20, 10, 1, 0));

    WhenShown([&](QWidget* dialog) {
        Type(ById<QLineEdit>(dialog, kCount), "");
        EXPECT_EQ(ById<QLineEdit>(dialog, kCount)->text(), "1") << "an empty count is 1";
        Type(ById<QLineEdit>(dialog, kCount), "2");
        Type(ById<QLineEdit>(dialog, kWidth), "3");
        Click(ById<QPushButton>(dialog, kApplyToAll));
        Click(ById<QPushButton>(dialog, kOk));
    });
    ASSERT_EQ(create(parent.get(), 0, &doc), 1);
    ASSERT_EQ(info(doc, 1, &width, &height, &gray, &alpha), 1);
    EXPECT_EQ(width, 3) << "applied to all images";

    WhenShown([&](QWidget* dialog) { Click(ById<QPushButton>(dialog, kCancel)); });
    ASSERT_EQ(create(parent.get(), 0, &doc), 0);
    ASSERT_EQ(getCount(doc, &count), 1) << "a cancelled creation keeps its handle";
    EXPECT_EQ(count, 0);
}

// The spins change the count and the sizes as typing does, and a typed
// count is held to the spin's range at once: it sizes the document.
TEST_F(QrvDialogTest, TheNewFileSpinsReachTheDialogAndTheCountKeepsItsRange) {
    using test_support::SpinArrow;
    host.settings().Write(plugin.fileName(), "DefWid", "20");
    host.settings().Write(plugin.fileName(), "DefHt", "10");
    WhenShown([&](QWidget* dialog) {
        auto* countSpin = ById<QAbstractSpinBox>(dialog, kCountSpin);
        auto* widthSpin = ById<QAbstractSpinBox>(dialog, kWidthSpin);
        ASSERT_TRUE(countSpin != nullptr && widthSpin != nullptr);
        test_support::ClickSpinArrow(*countSpin, SpinArrow::Up);
        test_support::ClickSpinArrow(*countSpin, SpinArrow::Up);
        EXPECT_EQ(Items(dialog), (QStringList{"1", "2", "3"}));
        QTest::keyClick(countSpin, Qt::Key_Down);
        EXPECT_EQ(Items(dialog), (QStringList{"1", "2"}));
        widthSpin->setFocus();
        QTest::keyClick(widthSpin, Qt::Key_Up);
        test_support::TurnWheel(*widthSpin, 2);
        EXPECT_EQ(ById<QLineEdit>(dialog, kWidth)->text(), "23");
        Click(ById<QPushButton>(dialog, kOk));
    });
    int doc = 0;
    ASSERT_EQ(create(parent.get(), 0, &doc), 1);
    int count = 0, width = 0, height = 0, gray = 0, alpha = 0;
    ASSERT_EQ(getCount(doc, &count), 1);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(info(doc, 0, &width, &height, &gray, &alpha), 1);
    EXPECT_EQ(width, 23);

    WhenShown([&](QWidget* dialog) {
        Type(ById<QLineEdit>(dialog, kCount), "99999999");
        EXPECT_EQ(ById<QLineEdit>(dialog, kCount)->text(), "32767");
        EXPECT_EQ(ById<QComboBox>(dialog, kImageList)->count(), 32767);
        EXPECT_EQ(ById<QComboBox>(dialog, kImageList)->currentIndex(), 0) << "image 1 is still shown";
        Click(ById<QPushButton>(dialog, kCancel));
    });
    EXPECT_EQ(create(parent.get(), 0, &doc), 0);
}

// The new file holds what a QRV file can hold: a typed width past 65535 is
// refused at OK with a message that names the image, and images without
// pixels, however high, take no memory for their rows.
TEST_F(QrvDialogTest, TheNewFileDialogRefusesWhatAFileCannotHold) {
    constexpr long kMostGrowthKilobytes = 64 * 1024;
    bool refused = false;
    QString message;
    WhenShown([&](QWidget* dialog) {
        Type(ById<QLineEdit>(dialog, kCount), "2");
        Choose(ById<QComboBox>(dialog, kImageList), 1);
        Type(ById<QLineEdit>(dialog, kWidth), "70000");
        Choose(ById<QComboBox>(dialog, kImageList), 0);
        QTimer::singleShot(0, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible())
                    message = box->text();
            refused = DismissMessageBox();
        });
        Click(ById<QPushButton>(dialog, kOk));
        EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
        EXPECT_EQ(ById<QComboBox>(dialog, kImageList)->currentIndex(), 1) << "the image is shown";
        Type(ById<QLineEdit>(dialog, kWidth), "65535");
        Type(ById<QLineEdit>(dialog, kHeight), "1");
        Click(ById<QPushButton>(dialog, kOk));
    });
    int doc = 0;
    ASSERT_EQ(create(parent.get(), 0, &doc), 1);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(message.startsWith("Image 2:") && message.contains("65535")) << message.toStdString();
    int width = 0, height = 0, gray = 0, alpha = 0;
    ASSERT_EQ(info(doc, 1, &width, &height, &gray, &alpha), 1);
    EXPECT_EQ(width, 65535);
    EXPECT_EQ(save(doc, PathOf("wide.qrv").c_str()), 1);

    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const long before = usage.ru_maxrss;
    WhenShown([&](QWidget* dialog) {
        Type(ById<QLineEdit>(dialog, kWidth), "0");
        Type(ById<QLineEdit>(dialog, kHeight), "32767");
        Click(ById<QCheckBox>(dialog, kAlpha));
        Click(ById<QPushButton>(dialog, kApplyToAll));
        Type(ById<QLineEdit>(dialog, kCount), "200");
        Click(ById<QPushButton>(dialog, kApplyToAll));
        Click(ById<QPushButton>(dialog, kOk));
    });
    ASSERT_EQ(create(parent.get(), 0, &doc), 1);
    int count = 0;
    ASSERT_EQ(getCount(doc, &count), 1);
    EXPECT_EQ(count, 200);
    ::getrusage(RUSAGE_SELF, &usage);
    EXPECT_LT(usage.ru_maxrss - before, kMostGrowthKilobytes);
}

TEST_F(QrvDialogTest, TheDefaultsDialogChecksItsRange) {
    auto editDefaults = plugin.Export<DllEditDefaultPropsFn>("dllEditDefaultProps");
    bool refused = false;
    WhenShown([&](QWidget* dialog) {
        Shoot(dialog, "qrv_default_props");
        EXPECT_EQ(dialog->windowTitle(), "QRV Default Properties");
        EXPECT_EQ(ById<QLineEdit>(dialog, kWidth)->text(), "640");
        EXPECT_EQ(ById<QLineEdit>(dialog, kHeight)->text(), "480");
        Type(ById<QLineEdit>(dialog, kWidth), "0");
        QTimer::singleShot(0, [&] { refused = DismissMessageBox(); });
        Click(ById<QPushButton>(dialog, kOk));
        EXPECT_TRUE(dialog->isVisible()) << "a width of 0 keeps the dialog open";
        Type(ById<QLineEdit>(dialog, kWidth), "300");
        Click(ById<QCheckBox>(dialog, kAlpha));
        Click(ById<QPushButton>(dialog, kOk));
    });
    EXPECT_EQ(editDefaults(parent.get()), 1);
    EXPECT_TRUE(refused);
    EXPECT_EQ(host.settings().Read(plugin.fileName(), "DefWid"), "300");
    EXPECT_EQ(host.settings().Read(plugin.fileName(), "DefHt"), "480");
    EXPECT_EQ(host.settings().Read(plugin.fileName(), "DefAlpha"), "1");
    EXPECT_EQ(host.settings().Read(plugin.fileName(), "DefGray"), "0");

    WhenShown([&](QWidget* dialog) {
        Type(ById<QLineEdit>(dialog, kWidth), "9");
        Click(ById<QPushButton>(dialog, kCancel));
    });
    EXPECT_EQ(editDefaults(parent.get()), 0);
    EXPECT_EQ(host.settings().Read(plugin.fileName(), "DefWid"), "300");
}

TEST_F(QrvDialogTest, TheImagePropertiesShowOneImage) {
    const std::string path = PathOf("three.qrv");
    ASSERT_EQ(SaveImages(path, {MakeImage(0, 1, 1, 1), MakeImage(3, 6, 4, 2), MakeImage(1, 1, 1, 3)}), 1);
    const int doc = NewDocument();
    ASSERT_EQ(load(doc, path.c_str()), 1);
    auto editImage = plugin.Export<DllEditImagePropsFn>("dllEditImageProps");
    WhenShown([&](QWidget* dialog) {
        Shoot(dialog, "qrv_image_props");
        EXPECT_EQ(dialog->windowTitle(), "QRV Image Properties");
        EXPECT_EQ(ById<QLineEdit>(dialog, kVersion)->text(), "1");
        EXPECT_EQ(ById<QLineEdit>(dialog, kNumber)->text(), "2");
        EXPECT_EQ(ById<QLineEdit>(dialog, kCount)->text(), "3");
        EXPECT_EQ(ById<QLineEdit>(dialog, kType)->text(), "RGB with Alpha");
        EXPECT_EQ(ById<QLineEdit>(dialog, kWidth)->text(), "6");
        EXPECT_EQ(ById<QLineEdit>(dialog, kHeight)->text(), "4");
        EXPECT_TRUE(ById<QLineEdit>(dialog, kType)->isReadOnly());
        Click(ById<QPushButton>(dialog, kOk));
    });
    EXPECT_EQ(editImage(parent.get(), doc, 1), 1);
    WhenShown([&](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    EXPECT_EQ(editImage(parent.get(), doc, 2), 0);
}

}  // namespace
}  // namespace qorv::host
