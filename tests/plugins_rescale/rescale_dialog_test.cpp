// The resampling plug-in driven through dllImageProcess in its real dialog,
// by control id with mouse and key events, and repeated on further images
// through dllImageProcessNext.
#include "resample_engine.h"
#include "resource.h"
#include "tests/plugins_rescale/processor_driver.h"
#include "tests/support/spin_input.h"

#include <qorv/sample.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTextBrowser>

namespace qorv::rescale {
namespace {

using host::Plane;
using host::PlaneKind;
using test::Click;
using test::ControlAs;
using test::MessageFrom;
using test::Pick;
using test::Type;
using test_support::ClickSpinArrow;
using test_support::SpinArrow;
using test_support::TurnWheel;

constexpr int kLinear = 1;
constexpr int kHalfPreset = 7;  // "1/2"
constexpr int kThirdPreset = 6;

class RescaleDialogTest : public ::testing::Test {
  protected:
    RescaleDialogTest()
        : driver("Qorv_Rescale.so"),
          colour(test::RandomPlane(PlaneKind::Colour, 64, 48, 1)),
          alpha(test::RandomPlane(PlaneKind::Mono, 64, 48, 2)),
          dstColour(test::RandomPlane(PlaneKind::Colour, 64, 48, 1)),
          dstAlpha(test::RandomPlane(PlaneKind::Mono, 64, 48, 2)) {
        // The engine in this program reaches the same host, for the
        // expected results.
        for (int index = 0; index < kServiceCount; ++index)
            if (index != kHostProgress) Host().Store(index, host::Host::GetProc()(index));
    }

    test::ProcessResult Run(const std::function<void(QDialog&)>& act, bool keep = false, bool doColour = true,
                            bool doAlpha = true) {
        return driver.Process(keep, doColour, doAlpha, *colour, *alpha, *dstColour, *dstAlpha, act);
    }

    // What the engine makes of a plane with the dialog's settings.
    static std::vector<Sample> Expected(Plane& source, unsigned width, unsigned height,
                                        const ResampleSettings& settings, const Sample* constant,
                                        Sample alphaConstant = 0xFFFFFFFFu) {
        Plane result(source.kind());
        const bool done =
            source.kind() == PlaneKind::Colour
                ? ResampleColorImage(source.handle(), result.handle(), width, height, settings, constant)
                : ResampleSingleImage(source.handle(), result.handle(), width, height, settings,
                                      alphaConstant);
        EXPECT_TRUE(done);
        return test::Samples(result);
    }

    std::size_t Withdrawals() {
        return static_cast<std::size_t>(
            std::count_if(driver.ui().notices.begin(), driver.ui().notices.end(),
                          [](const test::ChangeNotice& notice) { return notice.Withdrawal(); }));
    }

    static bool Enabled(QDialog& dialog, int id) { return test::Control(dialog, id)->isEnabled(); }

    test::ProcessorDriver driver;
    std::unique_ptr<Plane> colour, alpha, dstColour, dstAlpha;
    const ResampleSettings lanczos{14, 14, BoundaryMode::Mirror};
};

TEST_F(RescaleDialogTest, OpensWithTheDescribedState) {
    Run([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Resample");
        EXPECT_EQ(ControlAs<QLineEdit>(dialog, kWidthEdit)->text(), "64");
        EXPECT_EQ(ControlAs<QLineEdit>(dialog, kHeightEdit)->text(), "48");
        EXPECT_EQ(ControlAs<QLineEdit>(dialog, kFactorEdit)->text(), "1");
        EXPECT_EQ(ControlAs<QComboBox>(dialog, kFactorCombo)->count(), 10);
        EXPECT_EQ(ControlAs<QComboBox>(dialog, kUpscaleCombo)->currentText(), "Lanczos");
        EXPECT_EQ(ControlAs<QComboBox>(dialog, kDownscaleCombo)->count(), 15);
        EXPECT_TRUE(ControlAs<QAbstractButton>(dialog, kSizeRadio)->isChecked());
        EXPECT_TRUE(ControlAs<QAbstractButton>(dialog, kLockButton)->isChecked());
        EXPECT_TRUE(ControlAs<QAbstractButton>(dialog, kMirrorButton)->isChecked());
        EXPECT_FALSE(ControlAs<QAbstractButton>(dialog, kAspectButton)->isChecked());
        EXPECT_FALSE(Enabled(dialog, kApplyButton));
        EXPECT_FALSE(Enabled(dialog, kCommitButton));
        EXPECT_FALSE(Enabled(dialog, kColourButton));
        EXPECT_FALSE(Enabled(dialog, kUpscaleCombo)) << "same size: no filter list";
        EXPECT_FALSE(Enabled(dialog, kDownscaleCombo));
        EXPECT_EQ(test::Control(dialog, kApplyButton)->accessibleName(), "Apply to Image and Preview");
        EXPECT_TRUE(test::Control(dialog, kCumulativeButton)->isVisible());
    });
}

// Apply resamples both planes and shows the preview; Commit hands it over.
TEST_F(RescaleDialogTest, ApplyShowsThePreviewAndCommitKeepsIt) {
    const test::ProcessResult result = Run([&](QDialog& dialog) {
        Click(dialog, kAspectButton);
        Type(dialog, kWidthEdit, "32");
        EXPECT_EQ(ControlAs<QLineEdit>(dialog, kHeightEdit)->text(), "24") << "aspect ratio kept";
        EXPECT_TRUE(Enabled(dialog, kDownscaleCombo));
        EXPECT_FALSE(Enabled(dialog, kUpscaleCombo));
        Click(dialog, kApplyButton);
        EXPECT_EQ(dstColour->Width(), 32);
        EXPECT_EQ(dstAlpha->Height(), 24);
        ASSERT_EQ(driver.ui().notices.size(), 1u);
        const test::ChangeNotice& notice = driver.ui().notices[0];
        EXPECT_EQ(notice.mode, kSizeMayChange);
        EXPECT_TRUE(notice.colour && notice.alpha);
        EXPECT_EQ(notice.colourImage, dstColour.get());
        EXPECT_EQ(driver.ui().progressTexts, std::vector<std::string>{"Resampling image"});
        EXPECT_EQ(driver.ui().progressCounts, std::vector<int>{2 * (32 + 48 + 2 * 24)});
        EXPECT_EQ(driver.ui().progressEnds, 1);
        EXPECT_FALSE(Enabled(dialog, kApplyButton));
        EXPECT_TRUE(Enabled(dialog, kCommitButton));
        Click(dialog, kCommitButton);
    });
    EXPECT_EQ(result.result, 1);
    EXPECT_EQ(result.colourModified, 1);
    EXPECT_EQ(result.alphaModified, 1);
    EXPECT_EQ(result.kept, nullptr);
    EXPECT_EQ(test::Samples(*dstColour), Expected(*colour, 32, 24, lanczos, nullptr));
    EXPECT_EQ(test::Samples(*dstAlpha), Expected(*alpha, 32, 24, lanczos, nullptr));
}

// A change after a non-cumulative Apply withdraws the preview; the next
// Apply starts again from the source.  Cancel leaves the flags alone.
TEST_F(RescaleDialogTest, ChangesWithdrawThePreviewAndCancelReports0) {
    const test::ProcessResult result = Run([&](QDialog& dialog) {
        Type(dialog, kWidthEdit, "74");
        EXPECT_EQ(ControlAs<QLineEdit>(dialog, kHeightEdit)->text(), "58") << "locked: both grow alike";
        Click(dialog, kApplyButton);
        EXPECT_EQ(Withdrawals(), 0u);
        Pick(dialog, kUpscaleCombo, kLinear);
        EXPECT_EQ(Withdrawals(), 1u);
        EXPECT_TRUE(Enabled(dialog, kApplyButton));
        Click(dialog, kApplyButton);
        EXPECT_EQ(test::Samples(*dstColour),
                  Expected(*colour, 74, 58, {kLinear, 14, BoundaryMode::Mirror}, nullptr));
        Click(dialog, kPeriodicButton);
        EXPECT_EQ(Withdrawals(), 2u);
        EXPECT_FALSE(ControlAs<QAbstractButton>(dialog, kMirrorButton)->isChecked());
        Click(dialog, kPeriodicButton);
        EXPECT_TRUE(ControlAs<QAbstractButton>(dialog, kPeriodicButton)->isChecked())
            << "one mode stays chosen";
        Click(dialog, test::kCancelId);
    });
    EXPECT_EQ(result.result, 0);
    EXPECT_EQ(result.colourModified, -1);
    EXPECT_EQ(result.alphaModified, -1);
}

// Cumulative Applies build on each other; the factor reads the current
// result's size.
TEST_F(RescaleDialogTest, CumulativeAppliesBuildOnTheLastResult) {
    const test::ProcessResult result = Run([&](QDialog& dialog) {
        Click(dialog, kCumulativeButton);
        Click(dialog, kFactorRadio);
        EXPECT_FALSE(Enabled(dialog, kWidthSpin));
        Pick(dialog, kFactorCombo, kHalfPreset);
        EXPECT_FALSE(Enabled(dialog, kFactorEdit));
        Click(dialog, kApplyButton);
        ASSERT_EQ(dstColour->Width(), 32);
        const std::vector<Sample> first = test::Samples(*dstColour);
        Pick(dialog, kDownscaleCombo, kLinear);
        EXPECT_EQ(Withdrawals(), 0u) << "a cumulative preview stays";
        Click(dialog, kApplyButton);
        EXPECT_EQ(dstColour->Width(), 16);
        EXPECT_EQ(dstColour->Height(), 12);
        Plane firstPlane(PlaneKind::Colour, 32, 24);
        std::copy(first.begin(), first.end(), firstPlane.Row<Sample>(0));
        EXPECT_EQ(test::Samples(*dstColour),
                  Expected(firstPlane, 16, 12, {14, kLinear, BoundaryMode::Mirror}, nullptr));
        Click(dialog, kCommitButton);
    });
    EXPECT_EQ(result.result, 1);
}

// The constant colour comes from the host's chooser, widened from the
// swatch's bytes; the alpha plane reads full opacity past its edge.
TEST_F(RescaleDialogTest, ConstantModeReadsTheChosenColour) {
    driver.ui().choose = true;
    driver.ui().chosen = {0xFFFFFFFFu, 0, 0};
    Run([&](QDialog& dialog) {
        Click(dialog, kConstantButton);
        EXPECT_TRUE(Enabled(dialog, kColourButton));
        EXPECT_TRUE(Enabled(dialog, kColourArrow));
        Click(dialog, kColourButton);
        EXPECT_EQ(driver.ui().offered, (std::array<Sample, 3>{0x7F7F7F7Fu, 0x7F7F7F7Fu, 0x7F7F7F7Fu}));
        Type(dialog, kWidthEdit, "100");
        Click(dialog, kApplyButton);
        const Sample red[] = {0xFFFFFFFFu, 0, 0};
        const ResampleSettings constant{14, 14, BoundaryMode::Constant};
        EXPECT_EQ(test::Samples(*dstColour), Expected(*colour, 100, 84, constant, red));
        EXPECT_EQ(test::Samples(*dstAlpha), Expected(*alpha, 100, 84, constant, nullptr, 0xFFFFFFFFu));
        Click(dialog, kCommitButton);
    });
}

// A cancelled progress changes nothing the host can commit: the half
// written destination holds the source again, in size and samples, and the
// host hears that no result stands; the first time Commit stays off, after
// a good Apply a cancelled one takes it back.
TEST_F(RescaleDialogTest, ACancelledApplyIsNeverCommitted) {
    const test::ProcessResult result = Run([&](QDialog& dialog) {
        Type(dialog, kWidthEdit, "70");
        driver.host().faults().CancelNthStep(5);
        Click(dialog, kApplyButton);
        ASSERT_EQ(driver.ui().notices.size(), 1u);
        EXPECT_TRUE(driver.ui().notices[0].Withdrawal());
        EXPECT_EQ(driver.ui().notices[0].mode, kSizeMayChange);
        EXPECT_EQ(test::Samples(*dstColour), test::Samples(*colour));
        EXPECT_EQ(test::Samples(*dstAlpha), test::Samples(*alpha));
        EXPECT_EQ(driver.ui().progressEnds, 1) << "the progress is ended";
        EXPECT_FALSE(Enabled(dialog, kCommitButton));
        EXPECT_TRUE(Enabled(dialog, kApplyButton)) << "the change is still pending";
        driver.host().faults().Clear();
        Click(dialog, kApplyButton);
        EXPECT_TRUE(Enabled(dialog, kCommitButton));
        Pick(dialog, kUpscaleCombo, kLinear);
        driver.host().faults().CancelNthStep(100);
        Click(dialog, kApplyButton);
        EXPECT_FALSE(Enabled(dialog, kCommitButton));
        EXPECT_EQ(dstColour->Width(), 64);
        EXPECT_EQ(test::Samples(*dstColour), test::Samples(*colour));
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible()) << "no way round the disabled Commit";
        driver.host().faults().Clear();
        Click(dialog, test::kCancelId);
    });
    EXPECT_EQ(result.result, 0);
}

// The arrows, the Up key and the wheel change a size as typing does: the
// lock couples the other size, Apply comes on and applies the sizes shown.
TEST_F(RescaleDialogTest, SpinArrowsKeysAndWheelCoupleAndApplyTheSizesShown) {
    const auto shown = [](QDialog& dialog) {
        return ControlAs<QLineEdit>(dialog, kWidthEdit)->text() + " x " +
               ControlAs<QLineEdit>(dialog, kHeightEdit)->text();
    };
    const test::ProcessResult result = Run([&](QDialog& dialog) {
        auto* widthSpin = ControlAs<QAbstractSpinBox>(dialog, kWidthSpin);
        auto* heightSpin = ControlAs<QAbstractSpinBox>(dialog, kHeightSpin);
        ASSERT_TRUE(widthSpin != nullptr && heightSpin != nullptr);
        for (int click = 0; click < 3; ++click)
            ClickSpinArrow(*widthSpin, SpinArrow::Up);
        EXPECT_EQ(shown(dialog), "67 x 51");
        Click(dialog, kApplyButton);
        EXPECT_EQ(dstColour->Width(), 67);
        EXPECT_EQ(dstColour->Height(), 51);

        heightSpin->setFocus();
        QTest::keyClick(heightSpin, Qt::Key_Up);
        QTest::keyClick(heightSpin, Qt::Key_Up);
        EXPECT_EQ(shown(dialog), "69 x 53");
        EXPECT_TRUE(Enabled(dialog, kApplyButton));
        EXPECT_TRUE(driver.ui().notices.back().Withdrawal()) << "the preview goes at the change";
        TurnWheel(*widthSpin, -1);
        EXPECT_EQ(shown(dialog), "68 x 52");
        Click(dialog, kApplyButton);
        Click(dialog, kCommitButton);
    });
    EXPECT_EQ(result.result, 1);
    EXPECT_EQ(dstColour->Width(), 68);
    EXPECT_EQ(dstColour->Height(), 52);
}

// Sides past the spins' range, typed and coupled, are applied and committed
// as shown: neither leaving a field nor closing the dialog puts the spin's
// range into it, and no change after Commit withdraws the result.
TEST_F(RescaleDialogTest, SidesPastTheSpinRangeAreCommittedAsShown) {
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
             ClickSpinArrow(*ControlAs<QAbstractSpinBox>(dialog, kHeightSpin), SpinArrow::Down);
             leaveWidth(dialog);
         },
         40000, 3},
        {"an arrow on a width past the range starts at its end", 40000, 4,
         [&](QDialog& dialog) {
             Click(dialog, kLockButton);
             ClickSpinArrow(*ControlAs<QAbstractSpinBox>(dialog, kWidthSpin), SpinArrow::Down);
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

TEST_F(RescaleDialogTest, InvalidSizesAreRefusedWithAMessage) {
    Run([&](QDialog& dialog) {
        // What was typed stays in the field as the focus moves to Apply,
        // and Apply refuses it.
        Click(dialog, kLockButton);
        for (const int field : {kWidthEdit, kHeightEdit})
            for (const char* text : {"", "0", "-2"}) {
                Type(dialog, field, text);
                EXPECT_EQ(MessageFrom([&] { Click(dialog, kApplyButton); }),
                          field == kWidthEdit ? "Width must be positive!" : "Height must be positive!")
                    << text;
                EXPECT_EQ(ControlAs<QLineEdit>(dialog, field)->text(), text);
                Type(dialog, field, field == kWidthEdit ? "64" : "48");
            }
        EXPECT_EQ(driver.ui().notices.size(), 0u) << "nothing applied";
        Click(dialog, kLockButton);
        Type(dialog, kWidthEdit, "30000");
        Type(dialog, kHeightEdit, "30000");
        EXPECT_EQ(MessageFrom([&] { Click(dialog, kApplyButton); }),
                  "The new size must not exceed 268435456 pixels!");
        Click(dialog, kFactorRadio);
        for (const char* text : {"abc", "0", "-2"}) {
            Type(dialog, kFactorEdit, text);
            EXPECT_EQ(MessageFrom([&] { Click(dialog, kApplyButton); }), "Factor must be positive!") << text;
        }
        Type(dialog, kFactorEdit, "0.001");
        EXPECT_EQ(MessageFrom([&] { Click(dialog, kApplyButton); }),
                  "The new size must be at least 1 x 1 pixels!");
        EXPECT_TRUE(driver.ui().notices.empty() || Withdrawals() == driver.ui().notices.size());
        EXPECT_EQ(dstColour->Width(), 64) << "nothing was written";
        Type(dialog, kFactorEdit, "2.5");
        Click(dialog, kApplyButton);
        EXPECT_EQ(dstColour->Width(), 160);
        EXPECT_EQ(dstColour->Height(), 120);
    });
}

// Only the alpha plane asked for: the colour plane stays, and Commit says so.
TEST_F(RescaleDialogTest, AlphaOnly) {
    const std::vector<Sample> before = test::Samples(*dstColour);
    const test::ProcessResult result = Run(
        [&](QDialog& dialog) {
            Click(dialog, kFactorRadio);
            Pick(dialog, kFactorCombo, kThirdPreset);
            Click(dialog, kApplyButton);
            // The count doubles with the alpha plane, as when both planes run.
            EXPECT_EQ(driver.ui().progressCounts, std::vector<int>{2 * (21 + 48 + 2 * 16)});
            Click(dialog, kCommitButton);
        },
        false, false, true);
    EXPECT_EQ(result.result, 1);
    EXPECT_EQ(result.colourModified, 0);
    EXPECT_EQ(result.alphaModified, 1);
    EXPECT_EQ(test::Samples(*dstColour), before);
    EXPECT_EQ(dstAlpha->Width(), 21);
    EXPECT_EQ(dstAlpha->Height(), 16);
}

// A kept dialog repeats the applied size on further images, whatever their
// size, until it is finished.
TEST_F(RescaleDialogTest, AKeptDialogRepeatsOnFurtherImages) {
    const test::ProcessResult result = Run(
        [&](QDialog& dialog) {
            EXPECT_FALSE(test::Control(dialog, kCumulativeButton)->isVisible());
            Click(dialog, kFactorRadio);
            Pick(dialog, kFactorCombo, kThirdPreset);
            Click(dialog, kApplyButton);
            Click(dialog, kCommitButton);
        },
        true);
    ASSERT_EQ(result.result, 1);
    ASSERT_NE(result.kept, nullptr);
    auto nextColour = test::RandomPlane(PlaneKind::Colour, 100, 100, 7);
    auto nextAlpha = test::RandomPlane(PlaneKind::Mono, 100, 100, 8);
    Plane outColour(PlaneKind::Colour), outAlpha(PlaneKind::Mono);
    EXPECT_EQ(
        driver.Next(false, result.kept, true, true, nextColour.get(), nextAlpha.get(), &outColour, &outAlpha),
        1);
    EXPECT_EQ(outColour.Width(), 21);
    EXPECT_EQ(outColour.Height(), 16);
    EXPECT_EQ(test::Samples(outColour), Expected(*nextColour, 21, 16, lanczos, nullptr));
    EXPECT_EQ(test::Samples(outAlpha), Expected(*nextAlpha, 21, 16, lanczos, nullptr));
    driver.host().faults().FailNthCallOf(kHostLockMonoRow, 3);
    EXPECT_EQ(
        driver.Next(false, result.kept, true, true, nextColour.get(), nextAlpha.get(), &outColour, &outAlpha),
        -1);
    driver.host().faults().Clear();
    EXPECT_EQ(driver.Next(true, result.kept, false, false, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(driver.Next(true, nullptr, false, false, nullptr, nullptr, nullptr, nullptr), 1);
}

TEST_F(RescaleDialogTest, F1OpensTheHelpBesideTheLibrary) {
    Run([&](QDialog& dialog) {
        QTest::keyClick(&dialog, Qt::Key_F1);
        QTextBrowser* browser = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window != &dialog)
                if (auto* found = window->findChild<QTextBrowser*>()) browser = found;
        ASSERT_NE(browser, nullptr);
        EXPECT_TRUE(browser->toPlainText().contains("Choosing the filters"));
        EXPECT_EQ(browser->window()->windowTitle(), QStringLiteral("Resample \u2014 Help"))
            << "the help page's own title";
    });
}

TEST(RescaleExports, IdentityAndCapabilities) {
    test::ProcessorDriver driver("Qorv_Rescale.so");
    EXPECT_EQ(driver.plugin().displayName(), "Resample");
    EXPECT_EQ(driver.plugin().aboutPageId(), kAboutPage);
    EXPECT_EQ(driver.plugin().processorInfo().iconGroupId, kIconGroup);
    EXPECT_EQ(driver.plugin().processorInfo().flags, (std::array<int, 7>{0, 0, 1, 1, 1, 0, 1}));
    for (int icon : {kIconGroup, kCommitIcon, kApplyIcon, kMirrorOffIcon, kLockOffIcon})
        EXPECT_NE(driver.plugin().Resource(kResourceIcon, icon).find("<svg"), std::string::npos) << icon;
    EXPECT_NE(driver.plugin().Resource(kResourceHtml, kAboutPage).find("Resample"), std::string::npos);
}

}  // namespace
}  // namespace qorv::rescale
