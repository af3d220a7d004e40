// CColorButton as it is drawn: the swatch, the bevel of each depth and
// state, the caption and the focus rectangle, read back pixel by pixel.
#include "framework/widgets/color_button.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace qorv {
namespace {

class ColorButtonTest : public ::testing::Test {
  protected:
    // The application lives for the suite and ends while Qt's own statics
    // are still there.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "color_button_tests";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QApplication>(argc, argv);
    }
    static void TearDownTestSuite() { application.reset(); }
    static inline std::unique_ptr<QApplication> application;

    ColorButtonTest() {
        dialog.setLayout(new QVBoxLayout);
        auto* placeholder = new QPushButton(QStringLiteral("Swatch"));
        placeholder->setObjectName(QStringLiteral("id10505"));
        placeholder->setFixedSize(40, 24);
        dialog.layout()->addWidget(placeholder);
    }

    QImage Draw() {
        QImage image(button.size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        button.render(&image);
        return image;
    }

    QDialog dialog;
    CColorButton button;
};

constexpr COLORREF kFace = MakeColorRef(30, 160, 90);

TEST_F(ColorButtonTest, AttachTakesThePlaceOfTheFormsButton) {
    EXPECT_EQ(button.Attach(10999, &dialog, kFace, 0, 0, 2), 0);
    EXPECT_EQ(button.faceColor, 0u) << "nothing stored on failure";
    ASSERT_EQ(button.Attach(10505, &dialog, kFace, CColorButton::kCaptionColor,
                            CColorButton::kDisabledCaptionColor, CColorButton::kBorderDepth),
              1);
    EXPECT_EQ(dialog.findChildren<QPushButton*>().size(), 1) << "the form's button is gone";
    EXPECT_EQ(dialog.findChild<QWidget*>(QStringLiteral("id10505")), &button);
    EXPECT_EQ(button.text(), "Swatch");
    EXPECT_EQ(button.size(), QSize(40, 24));
}

TEST_F(ColorButtonTest, DrawsTheSwatchAndItsBevel) {
    auto* placeholder = dialog.findChild<QPushButton*>();
    placeholder->setText(QString());
    ASSERT_EQ(button.Attach(10505, &dialog, kFace, 0, 0, 2), 1);
    const QImage image = Draw();
    const int right = image.width() - 1, bottom = image.height() - 1;
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255)) << "level 0 light";
    EXPECT_EQ(image.pixel(1, 1), qRgb(223, 223, 223)) << "level 1 light";
    EXPECT_EQ(image.pixel(right, bottom), qRgb(127, 127, 127)) << "level 0 dark";
    EXPECT_EQ(image.pixel(right - 1, bottom - 1), qRgb(85, 85, 85)) << "level 1 dark";
    EXPECT_EQ(image.pixel(right, 0), qRgb(255, 255, 255)) << "the top line runs to the corner";
    EXPECT_EQ(image.pixel(image.width() / 2, image.height() / 2), qRgb(30, 160, 90));

    button.faceColor = MakeColorRef(200, 10, 10);
    EXPECT_EQ(Draw().pixel(image.width() / 2, image.height() / 2), qRgb(200, 10, 10))
        << "drawn at the next paint";
}

TEST_F(ColorButtonTest, SunkenBevelsAndThePressedLook) {
    QImage image(20, 20, QImage::Format_RGB32);
    for (int depth : {-1, -2}) {
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            DrawBevel(painter, image.rect(), depth);
        }
        if (depth == -1) {
            EXPECT_EQ(image.pixel(0, 5), qRgb(128, 128, 128));
            EXPECT_EQ(image.pixel(19, 5), qRgb(255, 255, 255));
        } else {
            EXPECT_EQ(image.pixel(0, 5), qRgb(127, 127, 127));
            EXPECT_EQ(image.pixel(1, 5), qRgb(85, 85, 85));
            EXPECT_EQ(image.pixel(18, 5), qRgb(1, 1, 1)) << "innermost bottom-right line";
            EXPECT_EQ(image.pixel(19, 5), qRgb(255, 255, 255));
        }
    }
}

// Tabbed to, the swatch shows its dotted focus rectangle 4 pixels inside
// its edge on any face, the mid-greys that the size dialogs start with
// among them.
TEST_F(ColorButtonTest, TheFocusRectangleShowsOnEveryFace) {
    auto* before = new QLineEdit;
    dialog.layout()->addWidget(before);
    dialog.layout()->addWidget(dialog.findChild<QPushButton*>());  // after the edit in the tab order
    ASSERT_EQ(button.Attach(10505, &dialog, kFace, 0, 0, 2), 1);
    button.setText(QString());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    constexpr int kInset = 4;
    constexpr int kVisible = 96;  // the least step in lightness that counts as seen
    for (const COLORREF face : {MakeColorRef(127, 127, 127), MakeColorRef(128, 128, 128), kFace,
                                MakeColorRef(0, 0, 0), MakeColorRef(255, 255, 255)}) {
        SCOPED_TRACE(face);
        button.faceColor = face;
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_TRUE(button.hasFocus());
        const int faceGrey = qGray(RedOf(face), GreenOf(face), BlueOf(face));
        const auto seen = [&](QRgb pixel) { return std::abs(qGray(pixel) - faceGrey) >= kVisible; };
        const auto dotsOnTheTopLine = [&](const QImage& image) {
            int dots = 0;
            for (int x = kInset; x < image.width() - kInset; ++x)
                dots += seen(image.pixel(x, kInset)) ? 1 : 0;
            return dots;
        };
        const QImage focused = Draw();
        const int line = focused.width() - 2 * kInset;
        EXPECT_GE(dotsOnTheTopLine(focused), line / 2 - 1) << "every other pixel";
        EXPECT_LT(dotsOnTheTopLine(focused), line);
        const int middle = focused.height() / 2;
        EXPECT_TRUE(seen(focused.pixel(kInset, middle)) || seen(focused.pixel(kInset, middle + 1)))
            << "the left line";
        before->setFocus();
        EXPECT_EQ(dotsOnTheTopLine(Draw()), 0) << "no rectangle without the focus";
    }
}

}  // namespace
}  // namespace qorv
