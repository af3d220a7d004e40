// The histogram graph drawn off screen, and its zone edges and drags by
// mouse.
#include "framework/widgets/histogram_graph.h"
#include "tests/platform/qt_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <vector>

namespace qorv {
namespace {

constexpr int kLevels = 256;
constexpr int kWidth = 12 + 2 * kLevels + 1;  // two pixels per bin
constexpr int kHeight = 108;

ImageHistogram Histogram(std::vector<std::uint32_t> bins) {
    ImageHistogram histogram;
    histogram.Resize(static_cast<int>(bins.size()));
    histogram.bins = std::move(bins);
    for (std::uint32_t count : histogram.bins)
        histogram.sampleCount += count;
    histogram.ComputeBinStatistics();
    return histogram;
}

struct Graph {
    // The application comes before the first widget.
    bool applicationReady = (test::EnsureApplication(), true);
    CHistogramGraph graph{kLevels};
    Graph() { graph.resize(kWidth, kHeight); }
    QImage Picture() { return graph.grab().toImage(); }
    void Mouse(QEvent::Type type, Qt::MouseButton button, QPoint at) {
        QMouseEvent event(type, QPointF(at), graph.mapToGlobal(QPointF(at)), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                          Qt::NoModifier);
        QApplication::sendEvent(&graph, &event);
    }
};

TEST(HistogramGraph, WithoutSeriesTheGridAndHueStripAreDrawn) {
    Graph view;
    const QImage picture = view.Picture();
    // The bottom-left cell is the darkest (16), the top-right the lightest.
    EXPECT_EQ(picture.pixelColor(30, kHeight - 10), QColor(16, 16, 16));
    EXPECT_EQ(picture.pixelColor(kWidth - 30, 10), QColor(92, 92, 92));
    EXPECT_EQ(picture.pixelColor(6 + (kWidth - 12) / 3 - 1, kHeight / 2), QColor(0, 92, 0));
    EXPECT_EQ(picture.pixelColor(2, 2), QColor(Qt::black));
    view.graph.gridOn = false;
    EXPECT_EQ(view.Picture().pixelColor(30, kHeight - 10), QColor(Qt::black));
}

TEST(HistogramGraph, SeriesAreKeptOnceAndZeroCountsLieOnTheBaselineInLogScale) {
    Graph view;
    std::vector<std::uint32_t> bins(kLevels, 0);
    bins[100] = 1000;
    bins[101] = 1;
    const ImageHistogram histogram = Histogram(bins);
    view.graph.gridOn = false;
    view.graph.AddSeries(&histogram, Qt::white);
    view.graph.AddSeries(&histogram, Qt::white);
    EXPECT_EQ(view.graph.SeriesCount(), 1);
    view.graph.SetLogScale(true);
    const QImage picture = view.Picture();
    const int baseline = kHeight - 4;
    EXPECT_EQ(picture.pixelColor(6 + 2 * 50, baseline), QColor(Qt::white));   // count 0
    EXPECT_EQ(picture.pixelColor(6 + 2 * 101, baseline), QColor(Qt::white));  // ln 1 = 0
    EXPECT_EQ(picture.pixelColor(6 + 2 * 100, view.graph.ValueY(view.graph.ScaleCount(1000))),
              QColor(Qt::white));  // the largest count, at the top
    view.graph.RemoveSeries(&histogram);
    view.graph.RemoveSeries(&histogram);
    EXPECT_EQ(view.graph.SeriesCount(), 0);
}

TEST(HistogramGraph, ExclusionZonesAreTintedRed) {
    Graph view;
    const QImage plain = view.Picture();
    view.graph.SetZones(40, 200);
    const QImage zoned = view.Picture();
    const QColor outside = zoned.pixelColor(30, kHeight - 10);
    const QColor before = plain.pixelColor(30, kHeight - 10);
    EXPECT_EQ(outside, QColor(2 * before.red(), before.green() / 2, before.blue() / 2));
    EXPECT_EQ(zoned.pixelColor(6 + 2 * 120, kHeight - 10), plain.pixelColor(6 + 2 * 120, kHeight - 10));
    EXPECT_NE(zoned.pixelColor(6 + 2 * 230, 10), plain.pixelColor(6 + 2 * 230, 10));
}

TEST(HistogramGraph, DoubleClicksAskForZoneEdgesAndDragsReportMovement) {
    Graph view;
    std::vector<std::pair<int, int>> zones;
    view.graph.zoneCallback = [&](int low, int high) { zones.emplace_back(low, high); };
    view.graph.SetZones(10, 100);
    view.Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, {6 + 2 * 30 + 1, 50});
    view.Mouse(QEvent::MouseButtonDblClick, Qt::RightButton, {6 + 2 * 60 + 1, 50});
    view.Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, {3, 50});               // left of the plot
    view.Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, {6 + 2 * 99 + 1, 50});  // would leave 1 bin
    view.Mouse(QEvent::MouseButtonDblClick, Qt::RightButton, {6 + 2 * 11 + 1, 50});
    EXPECT_EQ(zones, (std::vector<std::pair<int, int>>{{30, 100}, {10, 60}}));

    // The last two columns of the plot lie past bin 255's place; the edge
    // they give is the last bin.
    zones.clear();
    view.graph.SetZones(10, 100);
    for (int x : {6 + 2 * kLevels - 1, 6 + 2 * kLevels, 6 + 2 * kLevels + 1})
        view.Mouse(QEvent::MouseButtonDblClick, Qt::RightButton, {x, 50});
    EXPECT_EQ(zones, (std::vector<std::pair<int, int>>(3, {10, kLevels - 1})));

    std::vector<std::pair<int, int>> moves;
    view.graph.dragCallback = [&](int dx, int dy) { moves.emplace_back(dx, dy); };
    view.Mouse(QEvent::MouseButtonPress, Qt::LeftButton, {100, 50});
    view.Mouse(QEvent::MouseMove, Qt::NoButton, {125, 47});
    view.Mouse(QEvent::MouseMove, Qt::NoButton, {120, 47});
    view.Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {120, 47});
    view.Mouse(QEvent::MouseMove, Qt::NoButton, {140, 40});  // the button is up
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{25, -3}, {-5, 0}}));
}

}  // namespace
}  // namespace qorv
