// What the levels tests share: the real plug-in loaded by a host of its own,
// colour planes, the values the operations must give computed here from
// their definitions, and a driver for the modal dialog.
#pragma once

#include "host/core/host.h"
#include "tests/support/plane_samples.h"

#include <qorv/sample.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace qorv::levels_test {

using host::Plane;
using host::PlaneKind;
using PlanePtr = std::unique_ptr<Plane>;

inline std::string PluginPath(const std::string& name) {
    return std::string(QORV_PLUGIN_DIR) + "/" + name + ".so";
}

constexpr int kLevels = 256;
constexpr double kUnit = 2.328306436538697e-10;
constexpr double kScale = 4294967295.999999;
constexpr double kTopMargin = 0x1p-23;

inline double Unit(Sample sample) {
    return sample * kUnit;
}
inline Sample ToSample(double value) {
    if (!(value > 0.0)) return 0;
    if (value >= 1.0) return 0xFFFFFFFFu;
    return static_cast<Sample>(value * kScale);
}

// The domain window of bins [low, high] as values.
struct Window {
    double lo;
    double hi;
    static Window OfBins(int low, int high) { return {double(low) / kLevels, double(high + 1) / kLevels}; }
    bool Inside(double value) const { return value >= lo && value < hi; }
};

inline Sample Shifted(Sample sample, int amount, Window window) {
    const double value = Unit(sample);
    if (!window.Inside(value)) return sample;
    const double result = (value - window.lo) + double(amount) / kLevels + window.lo;
    return ToSample(std::min(std::max(result, window.lo), window.hi - kTopMargin));
}

inline Sample Rotated(Sample sample, int amount, Window window) {
    const double value = Unit(sample);
    if (!window.Inside(value)) return sample;
    double result = (value - window.lo) + double(amount) / kLevels + window.lo;
    while (result >= window.hi)
        result -= window.hi - window.lo;
    while (result < window.lo)
        result += window.hi - window.lo;
    return ToSample(result);
}

inline Sample Reversed(Sample sample, Window window) {
    const double value = Unit(sample);
    if (!window.Inside(value)) return sample;
    return ToSample(window.lo + (window.hi - value));
}

using Bins = std::vector<std::uint32_t>;

inline Bins CountBins(const std::vector<Sample>& samples) {
    Bins bins(kLevels);
    for (Sample sample : samples)
        ++bins[std::min<std::size_t>(static_cast<std::size_t>(kLevels * Unit(sample)), kLevels - 1)];
    return bins;
}

// Each bin of the window goes to the position of its cumulative share.
inline Bins EqualizationMap(const Bins& bins, int low, int high) {
    Bins map(bins.size());
    for (std::size_t i = 0; i < map.size(); ++i)
        map[i] = std::uint32_t(i);
    double inside = 0;
    for (int i = low; i <= high; ++i)
        inside += bins[i];
    double share = 0;
    for (int i = low; i <= high; ++i) {
        share += bins[i] / inside;
        const long long target = low + static_cast<long long>((high - low) * share + 0.5);
        map[i] = std::uint32_t(std::clamp<long long>(target, low, high));
    }
    return map;
}

inline Sample Equalized(Sample sample, const Bins& map, Window window) {
    const double value = Unit(sample);
    if (!window.Inside(value)) return sample;
    const auto bin = std::min<std::size_t>(static_cast<std::size_t>(kLevels * value), kLevels - 1);
    return ToSample(double(map[bin]) / kLevels);
}

// Every sample its own: random 32-bit values, denser at the low end, so
// that histograms are uneven and windows cut through them.
inline PlanePtr RandomPlane(int width, int height, unsigned seed) {
    auto plane = std::make_unique<Plane>(PlaneKind::Colour, width, height);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int y = 0; y < height; ++y) {
        Sample* row = plane->Row<Sample>(y);
        for (int x = 0; x < 3 * width; ++x) {
            const double value = unit(random);
            row[x] = ToSample(value * value);
        }
    }
    return plane;
}

using test_support::Component;

// A plane whose one channel went through a function and the others stayed.
inline PlanePtr MapChannel(const Plane& source, int channel, const std::function<Sample(Sample)>& map) {
    auto plane = std::make_unique<Plane>(PlaneKind::Colour, source.Width(), source.Height());
    for (int y = 0; y < source.Height(); ++y) {
        const Sample* from = source.Row<Sample>(y);
        Sample* to = plane->Row<Sample>(y);
        for (int x = 0; x < 3 * source.Width(); ++x)
            to[x] = x % 3 == channel ? map(from[x]) : from[x];
    }
    return plane;
}

// Records what the plug-in tells the host's window.
class RecordingUi : public host::HostUi {
  public:
    struct Change {
        int mode;
        bool colour;
        bool alpha;
        host::HostImage* colourImage;
    };
    void ImageChanged(int mode, bool colourChanged, bool alphaChanged, host::HostImage* colour,
                      host::HostImage* /*alpha*/) override {
        changes.push_back({mode, colourChanged, alphaChanged, colour});
    }
    bool Progress(host::PluginLibrary&, int mode, int, const char*, const char* text) override {
        if (mode == kProgressBegin) progressTexts.emplace_back(text != nullptr ? text : "");
        if (mode == kProgressEnd) ++progressEnds;
        return true;
    }
    std::vector<Change> changes;
    std::vector<std::string> progressTexts;
    int progressEnds = 0;
};

// The controls of the dialog, by id.
template <class Control = QWidget>
Control* ById(QWidget& dialog, int id) {
    return dialog.findChild<Control*>(QStringLiteral("id%1").arg(id));
}

inline void Click(QWidget& dialog, int id) {
    auto* button = ById<QAbstractButton>(dialog, id);
    ASSERT_NE(button, nullptr) << "no control " << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

inline void SendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, QPoint at,
                      Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Runs body on the modal dialog once it is up; closes it with Cancel if the
// body left it open, so that a failed check never hangs the run.
inline void WhenDialogOpens(std::function<void(QDialog&)> body) {
    QTimer::singleShot(0, [body = std::move(body)] {
        QDialog* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            ADD_FAILURE() << "no modal dialog";
            return;
        }
        body(*dialog);
        if (dialog->isVisible()) dialog->reject();
    });
}

}  // namespace qorv::levels_test
