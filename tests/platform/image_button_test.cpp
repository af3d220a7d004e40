// The image button: toggle and push behaviour under real mouse input, the
// hover border, focus handling, icons from the library's resources.
#include "framework/widgets/image_button.h"
#include "platform/dialog.h"
#include "tests/platform/qt_app.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QImage>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

#include <vector>

namespace qorv {
namespace {

// Icon ids of this test program's resources.
constexpr int kIconApply = 1;
constexpr int kIconLockClosed = 3;
constexpr int kIconLockOpen = 4;
constexpr int kMissingIcon = 99;
constexpr int kIconSide = 16;
constexpr double kDoubleScale = 2.0;

// Two image buttons in a dialog that records each click with the state the
// button shows when the dialog hears of it.
class ButtonDialog : public CDialog {
  public:
    ButtonDialog() {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(&first);
        layout->addWidget(&second);
        first.setText("First");
        second.setText("Second");
        MapClick(&first, [this] { checks.push_back(first.GetCheck()); });
    }

    CImageButton first;
    CImageButton second;
    std::vector<bool> checks;
};

class ImageButtonTest : public ::testing::Test {
  protected:
    void SetUp() override { test::EnsureApplication(); }
};

TEST_F(ImageButtonTest, ToggleClickedTwiceReturnsToReleasedAndTheDialogHearsBothClicks) {
    ButtonDialog dialog;
    dialog.first.setCheckable(true);
    ASSERT_TRUE(test::ShowActive(dialog));

    QTest::mouseClick(&dialog.first, Qt::LeftButton);
    EXPECT_TRUE(dialog.first.GetCheck());
    QTest::mouseClick(&dialog.first, Qt::LeftButton);
    EXPECT_FALSE(dialog.first.GetCheck());
    EXPECT_EQ(dialog.checks, (std::vector<bool>{true, false}));

    // A double click counts as two clicks (sent to the window, which makes
    // press, release, double click, release of it as a desktop does).
    QTest::mouseDClick(dialog.windowHandle(), Qt::LeftButton, {},
                       dialog.first.mapTo(&dialog, dialog.first.rect().center()));
    EXPECT_EQ(dialog.checks, (std::vector<bool>{true, false, true, false}));
}

TEST_F(ImageButtonTest, SetCheckActsOnlyInToggleModeAndIsNoClick) {
    for (const bool toggle : {false, true}) {
        SCOPED_TRACE(toggle ? "toggle" : "push");
        ButtonDialog dialog;
        dialog.first.setCheckable(toggle);
        dialog.first.SetCheck(true);
        EXPECT_EQ(dialog.first.GetCheck(), toggle);
        EXPECT_EQ(dialog.first.isChecked(), toggle);
        EXPECT_TRUE(dialog.checks.empty());

        // Then a click: the push button reports itself released, the set
        // toggle flips back.
        ASSERT_TRUE(test::ShowActive(dialog));
        QTest::mouseClick(&dialog.first, Qt::LeftButton);
        EXPECT_EQ(dialog.checks, (std::vector<bool>{false}));
    }
}

TEST_F(ImageButtonTest, FlatButtonRaisesItsBorderOnlyWhileHovered) {
    ButtonDialog dialog;
    ASSERT_TRUE(test::ShowActive(dialog));
    CImageButton& button = dialog.first;
    const QPoint outside = button.geometry().bottomRight() + QPoint(4, 4);
    QTest::mouseMove(&dialog, outside);
    const QImage plain = button.grab().toImage();

    QTest::mouseMove(&button, button.rect().center());
    ASSERT_TRUE(button.IsHovered());
    const QImage hovered = button.grab().toImage();
    // The raised border: light at the top left, dark at the bottom right.
    const QPoint topLeft(0, 0);
    const QPoint bottomRight(plain.width() - 1, plain.height() - 1);
    EXPECT_EQ(plain.pixel(topLeft), plain.pixel(plain.width() / 2, 1));
    EXPECT_EQ(hovered.pixel(topLeft), button.palette().color(QPalette::Light).rgb());
    EXPECT_EQ(hovered.pixel(bottomRight), button.palette().color(QPalette::Dark).rgb());

    QTest::mouseMove(&dialog, outside);
    EXPECT_FALSE(button.IsHovered());
    EXPECT_EQ(button.grab().toImage(), plain);

    // A button that is not flat has its border all the time, hover or not.
    button.SetFlat(false);
    EXPECT_NE(button.grab().toImage().pixel(topLeft), plain.pixel(topLeft));
}

// A flat button with the focus shows a focus frame, pushed or latched.
TEST_F(ImageButtonTest, AFlatButtonShowsTheFocus) {
    for (const bool latched : {false, true}) {
        SCOPED_TRACE(latched ? "latched toggle" : "push button");
        ButtonDialog dialog;
        dialog.second.setCheckable(latched);
        dialog.second.SetCheck(latched);
        ASSERT_TRUE(test::ShowActive(dialog));
        dialog.first.setFocus();
        const QImage unfocused = dialog.second.grab().toImage();
        QTest::keyClick(&dialog.first, Qt::Key_Tab);
        ASSERT_TRUE(dialog.second.hasFocus());
        EXPECT_NE(dialog.second.grab().toImage(), unfocused);
    }
}

TEST_F(ImageButtonTest, DisablingTheFocusedButtonHandsTheFocusOn) {
    ButtonDialog dialog;
    ASSERT_TRUE(test::ShowActive(dialog));
    dialog.first.setFocus();
    ASSERT_TRUE(dialog.first.hasFocus());
    dialog.first.setEnabled(false);
    EXPECT_TRUE(dialog.second.hasFocus());
}

TEST_F(ImageButtonTest, IconsComeFromTheLibrarysOwnResourcesAndStaySharp) {
    CImageButton button;
    EXPECT_TRUE(button.SetIcon(kIconLockClosed, kIconLockOpen));
    EXPECT_FALSE(button.SetIcon(kMissingIcon));
    EXPECT_TRUE(button.SetIcon(kIconApply));

    const QIcon icon = LoadSvgIcon(kIconApply);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(IconSize(icon), QSize(kIconSide, kIconSide));
    EXPECT_TRUE(LoadSvgIcon(kMissingIcon).isNull());

    // Drawn at the device resolution, not scaled up from the small size.
    const QPixmap doubled = icon.pixmap(QSize(kIconSide, kIconSide), kDoubleScale);
    EXPECT_EQ(doubled.size(), QSize(kIconSide, kIconSide) * kDoubleScale);
    const QImage sharp = doubled.toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage grey = icon.pixmap(QSize(kIconSide, kIconSide), QIcon::Disabled).toImage();
    int opaque = 0;
    int coloured = 0;
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb pixel = grey.pixel(x, y);
            if (qAlpha(pixel) == 0) continue;
            ++opaque;
            if (qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel)) ++coloured;
        }
    }
    EXPECT_GT(opaque, 0);
    EXPECT_EQ(coloured, 0);
    // Fully opaque pixels along the check mark's stroke at twice the size.
    int solid = 0;
    for (int y = 0; y < sharp.height(); ++y) {
        for (int x = 0; x < sharp.width(); ++x)
            solid += qAlpha(sharp.pixel(x, y)) == 255 ? 1 : 0;
    }
    EXPECT_GT(solid, 4 * kIconSide);
}

TEST_F(ImageButtonTest, TooltipIsTheAccessibleNameOfAnIconOnlyButton) {
    CImageButton button;
    button.SetIcon(kIconApply);
    button.SetTooltipText("Apply to Image and Preview");
    EXPECT_EQ(button.toolTip(), "Apply to Image and Preview");
    EXPECT_EQ(button.accessibleName(), "Apply to Image and Preview");
    button.SetTooltipText(QString());  // a null text changes nothing
    EXPECT_EQ(button.toolTip(), "Apply to Image and Preview");
    button.SetTooltipText("Off", false);
    EXPECT_TRUE(button.toolTip().isEmpty());
}

class UrlCatcher : public QObject {
    Q_OBJECT

  public:
    // Called by name, as the desktop services call a URL handler.
    Q_INVOKABLE void Open(const QUrl& url) { opened.push_back(url); }
    std::vector<QUrl> opened;
};

TEST_F(ImageButtonTest, PushButtonOpensItsAddressAndToggleDoesNot) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("https", &catcher, "Open");
    ButtonDialog dialog;
    ASSERT_TRUE(test::ShowActive(dialog));
    dialog.first.SetURL("https://example.org/help");
    dialog.second.SetURL("https://example.org/other");
    dialog.second.setCheckable(true);
    QTest::mouseClick(&dialog.first, Qt::LeftButton);
    QTest::mouseClick(&dialog.second, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler("https");
    EXPECT_EQ(catcher.opened, (std::vector<QUrl>{QUrl("https://example.org/help")}));
    EXPECT_EQ(dialog.checks.size(), 1u);  // the dialog still hears the click

    dialog.first.SetURL(QString(CImageButton::kMaxUrlLength + 10, QLatin1Char('a')));
    EXPECT_EQ(dialog.first.URL().size(), CImageButton::kMaxUrlLength);
}

}  // namespace
}  // namespace qorv

#include "image_button_test.moc"
