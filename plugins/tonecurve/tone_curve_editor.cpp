#include "plugins/tonecurve/tone_curve_editor.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace qorv::tonecurve {
namespace {

constexpr int kPointRadius = 2;
constexpr int kSelectionRadius = 4;
// Farther than any point of the unit square.
constexpr double kNoDistance = 10000.0;
// How far outside the unit square a point is drawn where it lies: a file
// may hold points anywhere, and beyond this their pixel position would
// leave the range of the conversion.  Lines towards them keep about their
// slope; a coordinate that is not a number is drawn at 0.
constexpr double kDrawnReach = 64.0;

double Drawn(double unit) {
    if (std::isnan(unit)) return 0.0;
    return std::clamp(unit, -kDrawnReach, 1.0 + kDrawnReach);
}

}  // namespace

CToneCurveEditor::CToneCurveEditor(int levels, QWidget* parent) : CHistogramGraph(levels, parent) {
    dragCursor = Qt::SizeAllCursor;
}

QPoint CToneCurveEditor::PointPosition(const CurvePoint& point) const {
    return {xOrigin + static_cast<int>(plotRect.width() * Drawn(point.x)),
            yOrigin + plotRect.height() - static_cast<int>(plotRect.height() * Drawn(point.y))};
}

int CToneCurveEditor::FindNearestPoint(int x, int y) const {
    const double width = plotRect.width();
    const double height = plotRect.height();
    if (!(width > 0) || !(height > 0)) return -1;
    const double cx = (x - xOrigin) / width;
    const double cy = (height + yOrigin - y) / height;
    int nearest = -1;
    double best = kNoDistance;
    for (std::size_t i = 0; i < curve_.points.size(); ++i) {
        const double distance = std::hypot(curve_.points[i].x - cx, curve_.points[i].y - cy);
        if (distance < best) {
            best = distance;
            nearest = static_cast<int>(i);
        }
    }
    return nearest;
}

void CToneCurveEditor::DrawSeries(QPainter& painter) {
    CHistogramGraph::DrawSeries(painter);
    painter.save();
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::white);
    const std::vector<CurvePoint>& points = curve_.points;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const QPoint at = PointPosition(points[i]);
        if (i > 0) painter.drawLine(PointPosition(points[i - 1]), at);
        painter.drawEllipse(at, kPointRadius, kPointRadius);
    }
    if (curve_.selection < points.size()) {
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(PointPosition(points[curve_.selection]), kSelectionRadius, kSelectionRadius);
    }
    painter.restore();
}

}  // namespace qorv::tonecurve
