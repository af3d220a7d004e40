#include "plugins/pixelfn/pixel_map_preview.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace qorv::pixelfn {
namespace {

// The curve is drawn through 257 points, val = 0, 1/256, ... 1.
constexpr int kCurveSteps = 256;

}  // namespace

CPixelMapPreview::CPixelMapPreview(int levels, QWidget* parent) : CHistogramGraph(levels, parent) {}

bool CPixelMapPreview::UpdateCurve(JobTimeBudget& job) {
    curve_.clear();
    if (mapping_.HasError()) return true;
    std::vector<double> values;
    values.reserve(kCurveSteps + 1);
    for (int i = 0; i <= kCurveSteps; ++i) {
        const std::optional<double> value =
            mapping_.EvaluateAt(i, i, static_cast<double>(i) / kCurveSteps, &job);
        if (!value) return false;
        values.push_back(std::clamp(*value, 0.0, 1.0));
    }
    curve_ = std::move(values);
    return true;
}

void CPixelMapPreview::DrawSeries(QPainter& painter) {
    CHistogramGraph::DrawSeries(painter);
    const std::vector<double>& values = curve_;
    if (values.empty()) return;
    const int width = plotRect.width();
    const int height = plotRect.height();
    QPainterPath curve;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double val = static_cast<double>(i) / kCurveSteps;
        const QPointF point(xOrigin + static_cast<int>(width * val),
                            yOrigin + height - static_cast<int>(height * values[i]));
        if (i == 0) {
            curve.moveTo(point);
        } else {
            curve.lineTo(point);
        }
    }
    painter.save();
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(curve);
    painter.restore();
}

}  // namespace qorv::pixelfn
