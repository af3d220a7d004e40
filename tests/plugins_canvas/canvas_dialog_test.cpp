// The canvas plug-in driven through dllImageProcess in its real dialog, by
// control id with mouse and key events, and repeated on further images
// through dllImageProcessNext.
#include "redimension_engine.h"
#include "resource.h"
#include "tests/plugins_rescale/processor_driver.h"
#include "tests/support/spin_input.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QTest>

namespace qorv::canvas {
namespace {

using host::Plane;
using host::PlaneKind;
using test::Click;
using test::ControlAs;
using test::MessageFrom;
using test::Pick;
using test::Type;

constexpr int k640x480 = 7;
constexpr int k16x16 = 0;
constexpr Sample kGrey = 0x80808080u;
constexpr Sample kOpaque = 0xFFFFFFFFu;

int AnchorButton(CanvasAnchor anchor) {
    return kFirstAnchorButton + anchor;
}

class CanvasDialogTest : public ::testing::Test {
  protected:
    CanvasDialogTest()
        : driver("Qorv_Canvas.so"),
          colour(test::RandomPlane(PlaneKind::Colour, 320, 200, 1)),
          alpha(test::RandomPlane(PlaneKind::Mono, 320, 200, 2)),
          dstColour(test::RandomPlane(PlaneKind::Colour, 320, 200, 1)),
          dstAlpha(test::RandomPlane(PlaneKind::Mono, 320, 200, 2)) {}

    test::ProcessResult Run(const std::function<void(QDialog&)>& act, bool keep = false, bool doColour = true,
                            bool doAlpha = true) {
        return driver.Process(keep, doColour, doAlpha, *colour, *alpha, *dstColour, *dstAlpha, act);
    }

    static bool Enabled(QDialog& dialog, int id) { return test::Control(dialog, id)->isEnabled(); }

    // Whether result shows source at (left, top) and fill everywhere else.
    static void ExpectPlaced(const Plane& result, const Plane& source, int left, int top,
                             const Sample* fill) {
        const int channels = result.kind() == PlaneKind::Colour ? 3 : 1;
        for (int y = 0; y < result.Height(); ++y)
            for (int x = 0; x < result.Width(); ++x) {
                const bool inside =
                    x >= left && x < left + source.Width() && y >= top && y < top + source.Height();
                for (int channel = 0; channel < channels; ++channel)
                    ASSERT_EQ(
                        result.Row<Sample>(y)[x * channels + channel],
                        inside ? source.Row<Sample>(y - top)[(x - left) * channels + channel] : fill[channel])
                        << x << "," << y;
            }
    }

    test::ProcessorDriver driver;
    std::unique_ptr<Plane> colour, alpha, dstColour, dstAlpha;
};

TEST_F(CanvasDialogTest, OpensWithTheDescribedState) {
    Run([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Redimension");
        auto* presets = ControlAs<QComboBox>(dialog, kPresetCombo);
        EXPECT_EQ(presets->count(), 12);
        EXPECT_EQ(presets->itemText(k640x480), "640 x 480");
        EXPECT_FALSE(presets->isEnabled());
        EXPECT_TRUE(ControlAs<QAbstractButton>(dialog, kCustomRadio)->isChecked());
        EXPECT_EQ(ControlAs<QLineEdit>(dialog, kWidthEdit)->text(), "320");
        EXPECT_EQ(ControlAs<QLineEdit>(dialog, kHeightEdit)->text(), "200");
        for (int anchor = 0; anchor < kAnchorCount; ++anchor)
            EXPECT_EQ(ControlAs<QAbstractButton>(dialog, AnchorButton(static_cast<CanvasAnchor>(anchor)))
                          ->isChecked(),
                      anchor == kCenter);
        EXPECT_EQ(test::Control(dialog, AnchorButton(kTopRight))->accessibleName(), "Top-Right Affinity");
        EXPECT_TRUE(Enabled(dialog, kColourButton));
        EXPECT_FALSE(Enabled(dialog, kApplyButton));
        EXPECT_FALSE(Enabled(dialog, kCommitButton));
    });
}

// A preset around the centre: the old picture in the middle, grey around
// it, opaque alpha there; Commit reports both planes.
TEST_F(CanvasDialogTest, PresetAtTheCentreThenCommit) {
    const test::ProcessResult result = Run([&](QDialog& dialog) {
        Click(dialog, kPresetRadio);
        EXPECT_FALSE(Enabled(dialog, kWidthSpin));
        Pick(dialog, kPresetCombo, k640x480);
        Click(dialog, kApplyButton);
        ASSERT_EQ(driver.ui().notices.size(), 1u);
        EXPECT_EQ(driver.ui().notices[0].mode, kSizeMayChange);
        EXPECT_TRUE(driver.ui().notices[0].colour && driver.ui().notices[0].alpha);
        EXPECT_EQ(driver.ui().progressTexts, std::vector<std::string>{"Redimensioning image"});
        EXPECT_EQ(driver.ui().progressCounts, std::vector<int>{2 * 480});
        Click(dialog, kCommitButton);
    });
    EXPECT_EQ(result.result, 1);
    EXPECT_EQ(result.colourModified, 1);
    EXPECT_EQ(result.alphaModified, 1);
    ASSERT_EQ(dstColour->Width(), 640);
    ASSERT_EQ(dstColour->Height(), 480);
    const Sample grey[] = {kGrey, kGrey, kGrey};
    ExpectPlaced(*dstColour, *colour, 160, 140, grey);
    ExpectPlaced(*dstAlpha, *alpha, 160, 140, &kOpaque);
}

// Anchor, fill colour and the aspect ratio of the typed fields; every
// change withdraws the preview; reselecting the preset changes nothing.
TEST_F(CanvasDialogTest, AnchorColourAndCoupledFields) {
    driver.ui().choose = true;
    driver.ui().chosen = {0xFFFFFFFFu, 0x80808080u, 0};
    const test::ProcessResult result = Run([&](QDialog& dialog) {
        Click(dialog, kLockButton);
        EXPECT_FALSE(Enabled(dialog, kAspectButton));
        Type(dialog, kWidthEdit, "300");
        EXPECT_EQ(ControlAs<QLineEdit>(dialog, kHeightEdit)->text(), "200") << "not locked";
        Click(dialog, kLockButton);
        Click(dialog, kAspectButton);
        Type(dialog, kHeightEdit, "100");
        EXPECT_EQ(ControlAs<QLineEdit>(dialog, kWidthEdit)->text(), "150") << "the fields' ratio 1.5";
        Click(dialog, AnchorButton(kBottomRight));
        EXPECT_FALSE(ControlAs<QAbstractButton>(dialog, AnchorButton(kCenter))->isChecked());
        Click(dialog, AnchorButton(kBottomRight));
        EXPECT_TRUE(ControlAs<QAbstractButton>(dialog, AnchorButton(kBottomRight))->isChecked());
        Click(dialog, kColourButton);
        EXPECT_EQ(driver.ui().offered, (std::array<Sample, 3>{kGrey, kGrey, kGrey}));
        Click(dialog, kApplyButton);
        EXPECT_EQ(dstColour->Width(), 150);
        Click(dialog, AnchorButton(kTopLeft));
        ASSERT_EQ(driver.ui().notices.size(), 2u);
        EXPECT_TRUE(driver.ui().notices[1].Withdrawal());
        Click(dialog, kAspectButton);
        Click(dialog, kLockButton);
        Type(dialog, kWidthEdit, "330");
        Type(dialog, kHeightEdit, "210");
        Click(dialog, kApplyButton);
        Click(dialog, kPresetRadio);
        Click(dialog, kApplyButton);
        EXPECT_EQ(dstColour->Width(), 16);
        Pick(dialog, kPresetCombo, k16x16 + 1);
        Pick(dialog, kPresetCombo, k16x16);
        Click(dialog, kApplyButton);
        const std::size_t notices = driver.ui().notices.size();
        ControlAs<QComboBox>(dialog, kPresetCombo)->setFocus();
        Pick(dialog, kPresetCombo, k16x16);
        EXPECT_FALSE(Enabled(dialog, kApplyButton)) << "the same preset again is no change";
        EXPECT_EQ(driver.ui().notices.size(), notices);
        Click(dialog, kCustomRadio);
        Click(dialog, kApplyButton);
        Click(dialog, kCommitButton);
    });
    EXPECT_EQ(result.result, 1);
    // The last Apply: 330 x 210 at the top left, one extra column and row
    // of the chosen colour.
    const Sample orange[] = {0xFFFFFFFFu, 0x80808080u, 0};
    ASSERT_EQ(dstColour->Width(), 330);
    ExpectPlaced(*dstColour, *colour, 0, 0, orange);
}

// The arrows, the Up key and the wheel change a size as typing does: the
// lock couples the other size, and Apply applies the sizes shown.
TEST_F(CanvasDialogTest, SpinArrowsKeysAndWheelCoupleAndApplyTheSizesShown) {
    using test_support::SpinArrow;
    const test::ProcessResult result = Run([&](QDialog& dialog) {
        auto* widthSpin = ControlAs<QAbstractSpinBox>(dialog, kWidthSpin);
        auto* heightSpin = ControlAs<QAbstractSpinBox>(dialog, kHeightSpin);
        ASSERT_TRUE(widthSpin != nullptr && heightSpin != nullptr);
        test_support::ClickSpinArrow(*widthSpin, SpinArrow::Up);
        widthSpin->setFocus();
        QTest::keyClick(widthSpin, Qt::Key_Up);
        test_support::TurnWheel(*heightSpin, 2);
        EXPECT_EQ(ControlAs<QLineEdit>(dialog, kWidthEdit)->text(), "324");
        EXPECT_EQ(ControlAs<QLineEdit>(dialog, kHeightEdit)->text(), "204");
        Click(dialog, kApplyButton);
        Click(dialog, kCommitButton);
    });
    EXPECT_EQ(result.result, 1);
    EXPECT_EQ(dstColour->Width(), 324);
    EXPECT_EQ(dstColour->Height(), 204);
}

// Space on Apply greys Apply out and hands the focus to Commit, so that
// the next Enter commits the preview rather than cancelling it.
TEST_F(CanvasDialogTest, ApplyByKeyHandsTheFocusToCommit) {
    const test::ProcessResult result = Run([&](QDialog& dialog) {
        Type(dialog, kWidthEdit, "330");
        QWidget* apply = test::Control(dialog, kApplyButton);
        apply->setFocus();
        QTest::keyClick(apply, Qt::Key_Space);
        EXPECT_FALSE(apply->isEnabled());
        EXPECT_TRUE(test::Control(dialog, kCommitButton)->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(result.result, 1);
    EXPECT_EQ(dstColour->Width(), 330);
}

// Sides past the spins' range, typed and coupled, are applied and committed
// as shown: neither leaving a field nor closing the dialog puts the spin's
// range into it, and no change after Commit withdraws the result.
TEST_F(CanvasDialogTest, SidesPastTheSpinRangeAreCommittedAsShown) {
    struct Case {
        const char* name;
        int width, height;  // of the source
        std::function<void(QDialog&)> set;
        int newWidth, newHeight;
    };
    const auto leaveWidth = [](QDialog& dialog) {
        QWidget* width = test::Control(dialog, kWidthEdit);
        width->setFocus();
        QTest::keyClick(width, Qt::Key_Tab);
    };
    const std::vector<Case> cases = {
        {"typed height, Tab through the width", 40000, 4,
         [&](QDialog& dialog) {
             Click(dialog, kLockButton);
             Type(dialog, kHeightEdit, "2");
             leaveWidth(dialog);
         },
         40000, 2},
        {"an arrow on the height", 40000, 4,
         [&](QDialog& dialog) {
             Click(dialog, kLockButton);
             test_support::ClickSpinArrow(*ControlAs<QAbstractSpinBox>(dialog, kHeightSpin),
                                          test_support::SpinArrow::Up);
             leaveWidth(dialog);
         },
         40000, 5},
        {"an arrow on a width past the range starts at its end", 40000, 4,
         [&](QDialog& dialog) {
             Click(dialog, kLockButton);
             test_support::ClickSpinArrow(*ControlAs<QAbstractSpinBox>(dialog, kWidthSpin),
                                          test_support::SpinArrow::Down);
         },
         32767, 4},
        {"the kept aspect couples the width past the range", 20000, 2,
         [](QDialog& dialog) {
             Click(dialog, kAspectButton);
             Type(dialog, kHeightEdit, "4");
             EXPECT_EQ(ControlAs<QLineEdit>(dialog, kWidthEdit)->text(), "40000");
         },
         40000, 4},
        {"the lock couples the width past 65535", 65535, 2,
         [](QDialog& dialog) { Type(dialog, kHeightEdit, "3"); }, 65536, 3},
        {"a typed width of 2^20", 16, 2,
         [](QDialog& dialog) {
             Click(dialog, kLockButton);
             Type(dialog, kWidthEdit, "1048576");
         },
         1048576, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        colour = test::RandomPlane(PlaneKind::Colour, c.width, c.height, 1);
        alpha = test::RandomPlane(PlaneKind::Mono, c.width, c.height, 2);
        driver.ui().notices.clear();
        const test::ProcessResult result = Run([&](QDialog& dialog) {
            c.set(dialog);
            Click(dialog, kApplyButton);
            Click(dialog, kCommitButton);
        });
        EXPECT_EQ(result.result, 1);
        EXPECT_EQ(dstColour->Width(), c.newWidth);
        EXPECT_EQ(dstColour->Height(), c.newHeight);
        EXPECT_EQ(dstAlpha->Width(), c.newWidth);
        ASSERT_FALSE(driver.ui().notices.empty());
        EXPECT_FALSE(driver.ui().notices.back().Withdrawal()) << "the Apply's notice is the last";
    }
}

TEST_F(CanvasDialogTest, CumulativeCancelAndMessages) {
    const test::ProcessResult result = Run([&](QDialog& dialog) {
        Click(dialog, kLockButton);
        // What was typed stays in the field as the focus moves to Apply,
        // and Apply refuses it.
        for (const int field : {kWidthEdit, kHeightEdit})
            for (const char* text : {"", "0", "-2"}) {
                Type(dialog, field, text);
                EXPECT_EQ(MessageFrom([&] { Click(dialog, kApplyButton); }),
                          field == kWidthEdit ? "Width must be positive!" : "Height must be positive!")
                    << text;
                EXPECT_EQ(ControlAs<QLineEdit>(dialog, field)->text(), text);
                Type(dialog, field, field == kWidthEdit ? "320" : "200");
            }
        EXPECT_TRUE(driver.ui().notices.empty()) << "nothing applied";
        Type(dialog, kWidthEdit, "20000");
        Type(dialog, kHeightEdit, "20000");
        EXPECT_EQ(MessageFrom([&] { Click(dialog, kApplyButton); }),
                  "The new size must not exceed 268435456 pixels!");
        EXPECT_EQ(dstColour->Width(), 320) << "nothing written";

        Click(dialog, kCumulativeButton);
        Type(dialog, kWidthEdit, "330");
        Type(dialog, kHeightEdit, "210");
        Click(dialog, kLockButton);
        Click(dialog, kApplyButton);
        Type(dialog, kWidthEdit, "340");
        driver.host().faults().CancelNthStep(3);
        Click(dialog, kApplyButton);
        EXPECT_EQ(dstColour->Width(), 330) << "a cancelled cumulative Apply leaves the last result";
        EXPECT_TRUE(Enabled(dialog, kCommitButton)) << "which stays complete";
        driver.host().faults().Clear();
        Click(dialog, kApplyButton);
        EXPECT_EQ(dstColour->Width(), 340);
        EXPECT_EQ(dstColour->Height(), 220);
        Click(dialog, kCumulativeButton);
        Type(dialog, kWidthEdit, "350");
        driver.host().faults().CancelNthStep(3);
        Click(dialog, kApplyButton);
        EXPECT_FALSE(Enabled(dialog, kCommitButton)) << "a half-written destination cannot be committed";
        driver.host().faults().Clear();
        Click(dialog, test::kCancelId);
    });
    EXPECT_EQ(result.result, 0);
}

TEST_F(CanvasDialogTest, AlphaOnlyAndAKeptDialog) {
    const std::vector<Sample> before = test::Samples(*dstColour);
    const test::ProcessResult result = Run(
        [&](QDialog& dialog) {
            EXPECT_FALSE(test::Control(dialog, kCumulativeButton)->isVisible());
            Type(dialog, kHeightEdit, "220");  // locked: 340 x 220
            Click(dialog, AnchorButton(kBottomLeft));
            Click(dialog, kApplyButton);
            Click(dialog, kCommitButton);
        },
        true, false, true);
    ASSERT_EQ(result.result, 1);
    EXPECT_EQ(result.colourModified, 0);
    EXPECT_EQ(result.alphaModified, 1);
    EXPECT_EQ(test::Samples(*dstColour), before);
    ExpectPlaced(*dstAlpha, *alpha, 0, 20, &kOpaque);

    auto nextColour = test::RandomPlane(PlaneKind::Colour, 50, 30, 5);
    auto nextAlpha = test::RandomPlane(PlaneKind::Mono, 50, 30, 6);
    Plane outColour(PlaneKind::Colour), outAlpha(PlaneKind::Mono);
    ASSERT_EQ(
        driver.Next(false, result.kept, true, true, nextColour.get(), nextAlpha.get(), &outColour, &outAlpha),
        1);
    const Sample grey[] = {kGrey, kGrey, kGrey};
    ASSERT_EQ(outColour.Width(), 340);
    ExpectPlaced(outColour, *nextColour, 0, 190, grey);
    ExpectPlaced(outAlpha, *nextAlpha, 0, 190, &kOpaque);
    driver.host().faults().FailNthCallOf(kHostLockColorRow, 2);
    EXPECT_EQ(
        driver.Next(false, result.kept, true, true, nextColour.get(), nextAlpha.get(), &outColour, &outAlpha),
        -1)
        << "a row that cannot be locked fails";
    driver.host().faults().Clear();
    EXPECT_EQ(driver.Next(true, result.kept, false, false, nullptr, nullptr, nullptr, nullptr), 1);
}

TEST(CanvasExports, IdentityAndCapabilities) {
    test::ProcessorDriver driver("Qorv_Canvas.so");
    EXPECT_EQ(driver.plugin().displayName(), "Redimension");
    EXPECT_EQ(driver.plugin().aboutPageId(), kAboutPage);
    EXPECT_EQ(driver.plugin().processorInfo().iconGroupId, kIconGroup);
    EXPECT_EQ(driver.plugin().processorInfo().flags, (std::array<int, 7>{0, 0, 1, 1, 1, 0, 1}));
    for (int icon : kAnchorIcons)
        EXPECT_NE(driver.plugin().Resource(kResourceIcon, icon).find("<svg"), std::string::npos) << icon;
}

}  // namespace
}  // namespace qorv::canvas
