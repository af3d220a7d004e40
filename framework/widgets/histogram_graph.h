// The window in which the processor dialogs draw the histograms of the
// ticked components: coloured polylines over a shaded grid with a hue strip,
// on a linear or logarithmic count scale, with the exclusion zones outside
// the domain window tinted red.  A double click sets a zone edge (left: the
// low edge, right: the high edge); the owner may follow drags and clicks.
// Derived graphs draw more over the series by overriding DrawSeries.
#pragma once

#include "framework/core/image_histogram.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

namespace qorv {

class CHistogramGraph : public QWidget {
    Q_OBJECT

  public:
    // (first, second): the zone edges (low, high), a movement (dx, dy) or a
    // position (x, y), in the graph's own coordinates.
    using Callback = std::function<void(int, int)>;

    explicit CHistogramGraph(int levels, QWidget* parent = nullptr);

    void SetLogScale(bool logarithmic);
    // Series are drawn in the order they were added; a histogram that is
    // already shown is not added twice.  The graph does not own them.
    void AddSeries(const ImageHistogram* histogram, const QColor& colour);
    void RemoveSeries(const ImageHistogram* histogram);
    bool ShowsSeries(const ImageHistogram* histogram) const;
    int SeriesCount() const { return static_cast<int>(series_.size()); }
    void SetZones(int low, int high);
    int Levels() const { return levels_; }

    // Set by the owner, which repaints after changing gridOn.
    bool gridOn = true;
    // Asks the owner to set the domain window to (low, high).
    Callback zoneCallback;
    // The mouse moved by (dx, dy) while the left button is held.
    Callback dragCallback;
    // The left button went down at (x, y).
    Callback clickCallback;
    // Shown while dragging.
    Qt::CursorShape dragCursor = Qt::SizeHorCursor;

    // Where bin i and the scaled count w lie, as of the last layout.
    int BinX(double bin) const;
    int ValueY(double value) const;
    // The scaled count: the count itself, or its natural logarithm; a
    // logarithm that is not finite lies on the baseline.
    double ScaleCount(std::uint32_t count) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    // Computes the scale of both axes from the series; false when there is
    // nothing to show, in which case levels bins and 10000 counts are assumed.
    virtual bool ComputeScale();
    virtual void DrawBackground(QPainter& painter);
    virtual void DrawSeries(QPainter& painter);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

    // The client area inset by the margins: plotRect.x() is the left edge,
    // plotRect.x() + plotRect.width() the right one (MFC-style exclusive).
    QRect plotRect;
    std::uint32_t maxBins = 0;
    std::uint32_t maxCount = 0;
    double xScale = 0.0;
    double yScale = 0.0;
    int xOrigin = 0;
    int yOrigin = 0;

    struct Series {
        const ImageHistogram* histogram;
        QColor colour;
    };
    const std::vector<Series>& series() const { return series_; }

  private:
    static constexpr int kLinearScale = 0;
    static constexpr int kLogScale = 1;

    void LayOut();
    void TintZones(QImage& image) const;
    void RememberPosition(const QPoint& position);
    void UpdateCursor();
    bool AnyCallback() const { return zoneCallback || dragCallback || clickCallback; }

    int levels_;
    int scaleIndex_ = kLinearScale;
    std::vector<Series> series_;
    int zoneLow_ = 0;
    int zoneHigh_;
    bool dragging_ = false;
    int lastX_ = 0;
    int lastY_ = 0;
};

// Scales the colour channels of every pixel of an area of an image, each
// result cut at 255; pixels whose value (with the unused byte as 0) equals
// key are left alone.
void TintArea(QImage& image, const QRect& area, double redFactor, double greenFactor, double blueFactor,
              std::uint32_t key);

}  // namespace qorv
