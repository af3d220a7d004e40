// The graph of the tone-curve dialog: the component histograms with the
// curve's points and the lines between them drawn over them, the selected
// point ringed; the dialog selects and drags points through the graph's
// click and drag callbacks.
#pragma once

#include "framework/widgets/histogram_graph.h"
#include "plugins/tonecurve/tone_curve.h"

namespace qorv::tonecurve {

class CToneCurveEditor : public CHistogramGraph {
    Q_OBJECT

  public:
    explicit CToneCurveEditor(int levels, QWidget* parent = nullptr);

    ToneCurve& curve() { return curve_; }
    const ToneCurve& curve() const { return curve_; }

    // The point nearest to a position of the graph, -1 when there is none.
    int FindNearestPoint(int x, int y) const;
    // Where a point of the curve is drawn, as of the last layout.
    QPoint PointPosition(const CurvePoint& point) const;

  protected:
    void DrawSeries(QPainter& painter) override;

  private:
    ToneCurve curve_;
};

}  // namespace qorv::tonecurve
