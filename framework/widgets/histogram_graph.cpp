#include "framework/widgets/histogram_graph.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace qorv {
namespace {

constexpr int kPlotInsetX = 6;
constexpr int kPlotInsetY = 4;
// The scale assumed when no series has data.
constexpr std::uint32_t kFallbackCount = 10000;

constexpr int kGridRows = 5;
constexpr int kGridColumns = 6;
// The grid's cells shade from 16 at the bottom left to 92 at the top right.
constexpr int kGridShade = 92;
const QColor kGridPen(64, 64, 64);

// Red exclusion zones: red doubled, green and blue halved.
constexpr double kZoneRed = 2.0;
constexpr double kZoneGreenBlue = 0.5;
constexpr std::uint32_t kZoneTintKey = 0xFFFFFFFFu;
constexpr int kMaxChannel = 255;

constexpr int kHintWidth = 360;
constexpr int kHintHeight = 200;
constexpr int kMinimumWidth = 160;
constexpr int kMinimumHeight = 100;

// An MFC-style rectangle from (left, top) to (right, bottom), both
// exclusive, outlined with the pen and filled with the brush.
void DrawRectangle(QPainter& painter, int left, int top, int right, int bottom) {
    painter.drawRect(left, top, right - left - 1, bottom - top - 1);
}

}  // namespace

CHistogramGraph::CHistogramGraph(int levels, QWidget* parent)
    : QWidget(parent), levels_(std::max(levels, 1)), zoneHigh_(levels_ - 1) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setAccessibleName(tr("Histogram"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize CHistogramGraph::sizeHint() const {
    return {kHintWidth, kHintHeight};
}

QSize CHistogramGraph::minimumSizeHint() const {
    return {kMinimumWidth, kMinimumHeight};
}

void CHistogramGraph::SetLogScale(bool logarithmic) {
    scaleIndex_ = logarithmic ? kLogScale : kLinearScale;
    update();
}

void CHistogramGraph::AddSeries(const ImageHistogram* histogram, const QColor& colour) {
    if (ShowsSeries(histogram)) return;
    series_.push_back({histogram, colour});
    update();
}

void CHistogramGraph::RemoveSeries(const ImageHistogram* histogram) {
    const auto found = std::find_if(series_.begin(), series_.end(),
                                    [&](const Series& entry) { return entry.histogram == histogram; });
    if (found == series_.end()) return;
    series_.erase(found);
    update();
}

bool CHistogramGraph::ShowsSeries(const ImageHistogram* histogram) const {
    return std::any_of(series_.begin(), series_.end(),
                       [&](const Series& entry) { return entry.histogram == histogram; });
}

void CHistogramGraph::SetZones(int low, int high) {
    zoneLow_ = low;
    zoneHigh_ = high;
    update();
}

double CHistogramGraph::ScaleCount(std::uint32_t count) const {
    // Counts are taken as signed, as the drawing always has.
    const double value = static_cast<std::int32_t>(count);
    if (scaleIndex_ == kLinearScale) return value;
    const double logarithm = std::log(value);
    return std::isfinite(logarithm) ? logarithm : 0.0;
}

int CHistogramGraph::BinX(double bin) const {
    return xOrigin + static_cast<int>(bin * xScale);
}

int CHistogramGraph::ValueY(double value) const {
    return plotRect.y() + plotRect.height() - static_cast<int>(value * yScale);
}

void CHistogramGraph::LayOut() {
    plotRect = rect().adjusted(kPlotInsetX, kPlotInsetY, -kPlotInsetX, -kPlotInsetY);
}

bool CHistogramGraph::ComputeScale() {
    maxBins = maxCount = 0;
    double binsMax = 0.0;
    double valueMax = 0.0;
    for (const Series& entry : series_) {
        const auto bins = static_cast<std::uint32_t>(entry.histogram->bins.size());
        binsMax = std::max(binsMax, static_cast<double>(bins));
        valueMax = std::max(valueMax, ScaleCount(entry.histogram->largestBin));
        maxBins = std::max(maxBins, bins);
        maxCount = std::max(maxCount, entry.histogram->largestBin);
    }
    bool hasData = true;
    if (!(binsMax > 0.0) || !(valueMax > 0.0)) {
        binsMax = maxBins = static_cast<std::uint32_t>(levels_);
        valueMax = ScaleCount(kFallbackCount);
        maxCount = kFallbackCount;
        hasData = false;
    }
    xScale = (plotRect.width() - 1) / binsMax;
    xOrigin = plotRect.x();
    yScale = (plotRect.height() - 1) / valueMax;
    yOrigin = plotRect.y();
    return hasData;
}

void CHistogramGraph::DrawBackground(QPainter& painter) {
    painter.setPen(QPen(kGridPen, 1));
    const int left = plotRect.x();
    const int top = plotRect.y();
    const int right = left + plotRect.width();
    const int bottom = top + plotRect.height();
    if (!gridOn) {
        painter.setBrush(Qt::black);
        DrawRectangle(painter, left, top + 1, right - 1, bottom + 1);
        return;
    }
    for (int row = 1; row <= kGridRows; ++row) {
        for (int column = 1; column <= kGridColumns; ++column) {
            const int grey = ((kGridShade * column) / kGridColumns + (kGridShade * row) / kGridRows) / 2;
            painter.setBrush(QColor(grey, grey, grey));
            // Unsigned products, as the grid always divided them.
            const std::uint32_t binFrom = ((column - 1) * maxBins) / kGridColumns;
            const std::uint32_t binTo = (column * maxBins) / kGridColumns;
            const std::uint32_t countTop = (row * maxCount) / kGridRows;
            const std::uint32_t countBottom = ((row - 1) * maxCount) / kGridRows;
            DrawRectangle(painter, BinX(binFrom), ValueY(ScaleCount(countTop)), BinX(binTo) + 1,
                          ValueY(ScaleCount(countBottom)) + 1);
        }
    }
    // The hue strip: where each primary and secondary hue lies along the
    // value axis of a hue component.
    struct HueLine {
        int x;
        QColor colour;
    };
    const int width = plotRect.width();
    const HueLine lines[] = {
        {xOrigin, QColor(92, 0, 0)},
        {xOrigin + width - 1, QColor(92, 0, 0)},
        {xOrigin + width / 6 - 1, QColor(92, 92, 0)},
        {xOrigin + width / 3 - 1, QColor(0, 92, 0)},
        {xOrigin + width / 2 - 1, QColor(0, 92, 92)},
        {xOrigin + 2 * width / 3 - 1, QColor(0, 0, 92)},
        {xOrigin + 5 * width / 6 - 1, QColor(92, 0, 92)},
    };
    for (const HueLine& line : lines) {
        painter.setPen(QPen(line.colour, 1));
        painter.drawLine(line.x, top + 1, line.x, bottom);
    }
}

void CHistogramGraph::DrawSeries(QPainter& painter) {
    painter.setBrush(Qt::NoBrush);
    for (const Series& entry : series_) {
        const std::vector<std::uint32_t>& bins = entry.histogram->bins;
        if (bins.empty()) continue;
        QPolygon line(static_cast<int>(bins.size()));
        for (std::size_t i = 0; i < bins.size(); ++i)
            line.setPoint(static_cast<int>(i), BinX(static_cast<double>(i)), ValueY(ScaleCount(bins[i])));
        painter.setPen(QPen(entry.colour, 1));
        painter.drawPolyline(line);
    }
}

void CHistogramGraph::paintEvent(QPaintEvent* /*event*/) {
    LayOut();
    // Drawn off screen first: the zones are tinted on the finished picture.
    const qreal ratio = devicePixelRatioF();
    QImage picture((QSizeF(size()) * ratio).toSize(), QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    {
        QPainter painter(&picture);
        painter.fillRect(rect(), Qt::black);
        ComputeScale();
        DrawBackground(painter);
        DrawSeries(painter);
    }
    TintZones(picture);
    QPainter screen(this);
    screen.drawImage(QPoint(0, 0), picture);
}

void CHistogramGraph::TintZones(QImage& image) const {
    const qreal ratio = image.devicePixelRatio();
    auto physical = [ratio](const QRect& area) {
        return QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio).toRect();
    };
    if (zoneLow_ > 0) {
        const QRect low(0, 0, xOrigin + static_cast<int>(zoneLow_ * xScale) - 1, height());
        TintArea(image, physical(low), kZoneRed, kZoneGreenBlue, kZoneGreenBlue, kZoneTintKey);
    }
    if (zoneHigh_ < levels_ - 1) {
        const int from = xOrigin + static_cast<int>(zoneHigh_ * xScale) + 1;
        const QRect high(from, 0, width() - from, height());
        TintArea(image, physical(high), kZoneRed, kZoneGreenBlue, kZoneGreenBlue, kZoneTintKey);
    }
}

void TintArea(QImage& image, const QRect& area, double redFactor, double greenFactor, double blueFactor,
              std::uint32_t key) {
    const QRect inside = area.intersected(image.rect());
    auto scale = [](int channel, double factor) {
        return std::min(kMaxChannel, static_cast<int>(channel * factor));
    };
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = pixels[x];
            if ((pixel & RGB_MASK) == key) continue;
            pixels[x] = qRgb(scale(qRed(pixel), redFactor), scale(qGreen(pixel), greenFactor),
                             scale(qBlue(pixel), blueFactor));
        }
    }
}

void CHistogramGraph::RememberPosition(const QPoint& position) {
    lastX_ = position.x();
    lastY_ = position.y();
}

void CHistogramGraph::UpdateCursor() {
    if (dragging_) {
        setCursor(dragCursor);
    } else if (AnyCallback()) {
        setCursor(Qt::CrossCursor);
    } else {
        unsetCursor();
    }
}

void CHistogramGraph::enterEvent(QEnterEvent* event) {
    UpdateCursor();
    QWidget::enterEvent(event);
}

void CHistogramGraph::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    RememberPosition(event->position().toPoint());
    // Qt keeps the mouse with this window while the button is held.
    if (dragCallback) dragging_ = true;
    UpdateCursor();
    if (clickCallback) clickCallback(lastX_, lastY_);
}

void CHistogramGraph::mouseMoveEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    if (dragCallback && dragging_) dragCallback(position.x() - lastX_, position.y() - lastY_);
    RememberPosition(position);
    UpdateCursor();
}

void CHistogramGraph::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    RememberPosition(event->position().toPoint());
    dragging_ = false;
    UpdateCursor();
}

void CHistogramGraph::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    RememberPosition(position);
    const bool left = event->button() == Qt::LeftButton;
    if (!left && event->button() != Qt::RightButton) return;
    if (!zoneCallback) return;
    LayOut();
    ComputeScale();
    const int right = plotRect.x() + plotRect.width();
    const int bottom = plotRect.y() + plotRect.height();
    if (position.x() < plotRect.x() || position.x() > right || position.y() < plotRect.y() ||
        position.y() > bottom || !(xScale > 0.0))
        return;
    // The last pixel columns lie past the last bin's place: a zone edge
    // stays within the levels.
    const int bin = std::min(static_cast<int>((position.x() - xOrigin) / xScale), levels_ - 1);
    // The window keeps at least three bins.
    if (left && bin + 1 < zoneHigh_) {
        zoneCallback(bin, zoneHigh_);
    } else if (!left && bin - 1 > zoneLow_) {
        zoneCallback(zoneLow_, bin);
    }
}

}  // namespace qorv
