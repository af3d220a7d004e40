// The shared settings window of the spectrum viewer, driven as a user drives
// it, with two instances.
#include "tests/platform/qt_app.h"
#include "tests/viewers/viewer_fixture.h"

#include <qorv/sample.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QSlider>
#include <QTest>

#include <cmath>
#include <complex>
#include <numbers>

namespace qorv::test {
namespace {

constexpr int kFirst = 7;
constexpr int kSecond = 9;
constexpr int kWidth = 32;
constexpr int kHeight = 16;
// Rounding leaves the imaginary part of a real spectrum a little above 0.
constexpr Sample kBlackEnough = kSampleMax / 1000000;

class SpectrumWindowTest : public ::testing::Test {
  protected:
    SpectrumWindowTest() {
        host.SetUi(&ui);
        hostWindow.resize(200, 100);
    }
    ~SpectrumWindowTest() override { host.Unload(plugin); }

    QDialog* Window() const {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->windowTitle() == "FFT Viewer Settings") return qobject_cast<QDialog*>(widget);
        return nullptr;
    }
    QAbstractButton* Button(int id) const {
        return Window()->findChild<QAbstractButton*>(QString("id%1").arg(id));
    }
    QSlider* Slider() const { return Window()->findChild<QSlider*>("id11208"); }
    void Click(int id) { QTest::mouseClick(Button(id), Qt::LeftButton); }

    // The brightest sample of the instance's spectrum of a plane wave whose
    // spectrum is real: bright in the modulus and real views, black in the
    // imaginary one.
    Sample Brightest(int instance) {
        output.Resize(0, 0);
        EXPECT_EQ(viewer.update(instance, 0, nullptr, wave->handle(), 0, output.handle()), 1);
        Sample brightest = 0;
        for (int y = 0; y < output.Height(); ++y)
            for (int x = 0; x < 3 * output.Width(); ++x)
                brightest = std::max(brightest, output.Row<Sample>(y)[x]);
        return brightest;
    }

    struct Application {
        Application() { EnsureApplication(); }
    } application;  // before any widget
    host::Host host;
    RecordingUi ui;
    host::PluginLibrary& plugin = host.Load(PluginPath("Qorv_Spectrum"));
    ViewerExports viewer{plugin};
    QWidget hostWindow;
    PlanePtr wave =
        MonoImage(kWidth, kHeight, [](int x, int y) { return Wave(x, y, kWidth, kHeight, 3, 2); });
    host::Plane output{host::PlaneKind::Colour};
};

TEST_F(SpectrumWindowTest, TwoInstancesKeepTheirOwnSettings) {
    ASSERT_EQ(viewer.create(&hostWindow, kFirst), 1);
    ASSERT_EQ(viewer.create(&hostWindow, kSecond), 1);
    ASSERT_NE(Window(), nullptr) << "one window for both";
    EXPECT_FALSE(Window()->isVisible()) << "created hidden";

    ASSERT_EQ(viewer.focus(kFirst, 1), 1);
    ASSERT_TRUE(Window()->isVisible());
    EXPECT_TRUE(Button(11205)->isChecked()) << "modulus";
    EXPECT_FALSE(Button(11206)->isChecked());
    EXPECT_TRUE(Button(11200)->isChecked()) << "logarithmic";
    EXPECT_EQ(Slider()->value(), 6);
    EXPECT_EQ(Button(11205)->accessibleName(), "View modulus image");
    EXPECT_EQ(Button(11200)->accessibleName(), "Toggle Linear or Logarithmic Scaling");

    Click(11207);
    EXPECT_EQ(ui.updateRequests, std::vector<int>{kFirst});
    EXPECT_TRUE(Button(11207)->isChecked());
    EXPECT_FALSE(Button(11205)->isChecked());
    Click(11207);
    EXPECT_TRUE(Button(11207)->isChecked()) << "a pressed view stays pressed";
    EXPECT_LT(Brightest(kFirst), kBlackEnough) << "the imaginary part of a real spectrum";
    EXPECT_EQ(Brightest(kSecond), kSampleMax);

    ASSERT_EQ(viewer.focus(kSecond, 1), 1);
    EXPECT_TRUE(Button(11205)->isChecked()) << "the second instance's own record";
    EXPECT_FALSE(Button(11207)->isChecked());
    Click(11200);
    EXPECT_EQ(ui.updateRequests, (std::vector<int>{kFirst, kFirst, kSecond}));
    EXPECT_FALSE(Button(11200)->isChecked()) << "linear now";

    ASSERT_EQ(viewer.focus(kFirst, 1), 1);
    EXPECT_TRUE(Button(11207)->isChecked());
    EXPECT_TRUE(Button(11200)->isChecked());
}

TEST_F(SpectrumWindowTest, TheGainChangesWhenAScrollEndsOnANewPosition) {
    ASSERT_EQ(viewer.create(&hostWindow, kFirst), 1);
    ASSERT_EQ(viewer.focus(kFirst, 1), 1);
    QSlider* slider = Slider();
    // A host that updates at once: the slider is disabled meanwhile.
    std::vector<bool> enabledDuringUpdate;
    ui.onUpdateRequest = [&](int) { enabledDuringUpdate.push_back(slider->isEnabled()); };

    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(slider->value(), 7);
    EXPECT_EQ(ui.updateRequests, std::vector<int>{kFirst});
    EXPECT_EQ(enabledDuringUpdate, std::vector<bool>{false});
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_EQ(Window()->focusWidget(), slider) << "the keyboard user keeps the slider";

    // A drag: its intermediate positions change nothing, letting go does.
    slider->setSliderDown(true);
    slider->setSliderPosition(10);
    slider->setSliderPosition(12);
    EXPECT_EQ(ui.updateRequests.size(), 1u);
    slider->setSliderDown(false);
    EXPECT_EQ(ui.updateRequests, (std::vector<int>{kFirst, kFirst}));

    // A drag that ends where it started asks for nothing.
    slider->setSliderDown(true);
    slider->setSliderPosition(15);
    slider->setSliderPosition(12);
    slider->setSliderDown(false);
    EXPECT_EQ(ui.updateRequests.size(), 2u);

    // The gain reaches the update.  In the linear view a wave 1024 times
    // weaker than the strongest shows at 1/1024 with gain 1 and saturates
    // with gain 2^20.
    Click(11200);
    PlanePtr waves = MonoImage(kWidth, kHeight, [](int x, int y) {
        const double strong =
            std::cos(2 * std::numbers::pi * (3 * x / double(kWidth) + 2 * y / double(kHeight)));
        const double weak = std::cos(2 * std::numbers::pi * (5 * x / double(kWidth) + y / double(kHeight)));
        return UnitToSample(0.5 + 0.4 * strong + 0.4 / 1024 * weak);
    });
    auto weakPeak = [&] {
        EXPECT_EQ(viewer.update(kFirst, 0, nullptr, waves->handle(), 0, output.handle()), 1);
        return SampleToUnit(output.Row<Sample>(kHeight / 2 + 1)[3 * (kWidth / 2 + 5)]);
    };
    QTest::keyClick(slider, Qt::Key_Home);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_NEAR(weakPeak(), 1.0 / 1024, 1e-5);
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_EQ(slider->value(), 20);
    EXPECT_EQ(weakPeak(), SampleToUnit(kSampleMax));
}

// Every view on either scale, pixel by pixel, against a direct transform of
// the samples with their mean removed: the shown quantity against the
// largest modulus, gain times log10(q / max + 1) or gain times q / max, with
// the zero frequency moved to the centre.
TEST_F(SpectrumWindowTest, EveryViewAndScaleShowsTheDirectTransform) {
    constexpr int kSmallWidth = 6, kSmallHeight = 4;
    constexpr double kTolerance = 4.0;  // samples; the transform's rounding is far below
    std::vector<Sample> samples;
    std::uint32_t state = 12345;
    PlanePtr image = MonoImage(kSmallWidth, kSmallHeight, [&](int, int) {
        state = state * 1664525u + 1013904223u;
        samples.push_back(state);
        return state;
    });
    double mean = 0;
    for (Sample sample : samples)
        mean += SampleToUnit(sample);
    mean /= static_cast<double>(samples.size());
    std::vector<std::complex<double>> spectrum;
    double largest = 0;
    for (int v = 0; v < kSmallHeight; ++v) {
        for (int u = 0; u < kSmallWidth; ++u) {
            std::complex<double> sum;
            for (int y = 0; y < kSmallHeight; ++y)
                for (int x = 0; x < kSmallWidth; ++x)
                    sum += (SampleToUnit(samples[static_cast<std::size_t>(y) * kSmallWidth + x]) - mean) *
                           std::polar(1.0, 2 * std::numbers::pi *
                                               (double(u * x) / kSmallWidth + double(v * y) / kSmallHeight));
            spectrum.push_back(sum);
            largest = std::max(largest, std::abs(sum));
        }
    }

    ASSERT_EQ(viewer.create(&hostWindow, kFirst), 1);
    ASSERT_EQ(viewer.focus(kFirst, 1), 1);
    Slider()->setFocus();
    QTest::keyClick(Slider(), Qt::Key_Home);  // gain 1: nothing saturates
    struct Case {
        int button;
        bool logarithmic;
        double (*quantity)(std::complex<double>);
    };
    const Case cases[] = {
        {11205, true, [](std::complex<double> value) { return std::abs(value); }},
        {11206, true, [](std::complex<double> value) { return std::fabs(value.real()); }},
        {11207, true, [](std::complex<double> value) { return std::fabs(value.imag()); }},
        {11200, false, [](std::complex<double> value) { return std::fabs(value.imag()); }},
        {11205, false, [](std::complex<double> value) { return std::abs(value); }},
        {11206, false, [](std::complex<double> value) { return std::fabs(value.real()); }},
    };
    for (const Case& shown : cases) {
        Click(shown.button);
        ASSERT_EQ(viewer.update(kFirst, 0, nullptr, image->handle(), 0, output.handle()), 1);
        ASSERT_EQ(output.Width(), kSmallWidth);
        ASSERT_EQ(output.Height(), kSmallHeight);
        for (int y = 0; y < kSmallHeight; ++y) {
            for (int x = 0; x < kSmallWidth; ++x) {
                const int u = (x + kSmallWidth / 2) % kSmallWidth;
                const int v = (y + kSmallHeight / 2) % kSmallHeight;
                const double ratio =
                    shown.quantity(spectrum[static_cast<std::size_t>(v) * kSmallWidth + u]) / largest;
                const double expected = (shown.logarithmic ? std::log10(ratio + 1) : ratio) * kSampleScale;
                const Sample* pixel = output.Row<Sample>(y) + 3 * x;
                EXPECT_NEAR(static_cast<double>(pixel[0]), expected, kTolerance)
                    << "button " << shown.button << " at " << x << ", " << y;
                EXPECT_EQ(pixel[1], pixel[0]);
                EXPECT_EQ(pixel[2], pixel[0]);
            }
        }
    }
}

TEST_F(SpectrumWindowTest, DestroyingOneInstanceKeepsTheOthersAndTheWindow) {
    ASSERT_EQ(viewer.create(&hostWindow, kFirst), 1);
    ASSERT_EQ(viewer.create(&hostWindow, kSecond), 1);
    ASSERT_EQ(viewer.focus(kSecond, 1), 1);
    Click(11207);
    ASSERT_EQ(viewer.focus(kFirst, 1), 1);

    ASSERT_EQ(viewer.destroy(kFirst), 1);
    ASSERT_NE(Window(), nullptr);
    EXPECT_LT(Brightest(kSecond), kBlackEnough) << "the second instance still views the imaginary part";
    EXPECT_FALSE(Button(11205)->isEnabled()) << "the destroyed instance's record is no longer shown";
    ASSERT_EQ(viewer.focus(kSecond, 1), 1);
    EXPECT_TRUE(Button(11207)->isChecked());

    ASSERT_EQ(viewer.destroy(kSecond), 1);
    EXPECT_EQ(Window(), nullptr) << "the window goes with the last instance";
    EXPECT_EQ(viewer.focus(kSecond, 1), 1);
    EXPECT_EQ(Window(), nullptr);
    EXPECT_EQ(Brightest(kSecond), kSampleMax) << "default settings";

    ASSERT_EQ(viewer.create(nullptr, kFirst), 1);
    ASSERT_NE(Window(), nullptr) << "a new window, without a parent";
    ASSERT_EQ(viewer.focus(kFirst, 1), 1);
    EXPECT_TRUE(Button(11205)->isChecked());
}

TEST_F(SpectrumWindowTest, FocusShowsAndHidesAndKeysDoNotClose) {
    ASSERT_EQ(viewer.create(&hostWindow, kFirst), 1);
    ASSERT_EQ(viewer.focus(kFirst, 1), 1);
    QTest::keyClick(Window(), Qt::Key_Escape);
    QTest::keyClick(Window(), Qt::Key_Return);
    EXPECT_TRUE(Window()->isVisible());
    ASSERT_EQ(viewer.focus(kFirst, 0), 1);
    EXPECT_FALSE(Window()->isVisible());

    // An identifier without a record shows the window with nothing to edit.
    ASSERT_EQ(viewer.focus(42, 1), 1);
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_FALSE(Button(11205)->isChecked());
    EXPECT_FALSE(Slider()->isEnabled());
    Click(11205);
    EXPECT_TRUE(ui.updateRequests.empty());
}

TEST_F(SpectrumWindowTest, UnloadingTakesTheWindowWithIt) {
    ASSERT_EQ(viewer.create(&hostWindow, kFirst), 1);
    ASSERT_EQ(viewer.focus(kFirst, 1), 1);
    ASSERT_EQ(plugin.Export<DllDeinitFn>("dllDeinit")(), 1);
    EXPECT_EQ(Window(), nullptr);
}

}  // namespace
}  // namespace qorv::test
