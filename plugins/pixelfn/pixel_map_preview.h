// The graph of the pixel-map dialog: the component histograms with the curve
// of the per-pixel program drawn over them, and the mapping that the dialog
// shows, compiles, applies, loads and saves.
#pragma once

#include "framework/widgets/histogram_graph.h"
#include "plugins/pixelfn/compiled_pixel_map.h"

namespace qorv::pixelfn {

class CPixelMapPreview : public CHistogramGraph {
    Q_OBJECT

  public:
    explicit CPixelMapPreview(int levels, QWidget* parent = nullptr);

    CompiledPixelMap& mapping() { return mapping_; }

    // Evaluates the curve that the graph draws: the value at val = i / 256
    // for i = 0 to 256, all within the job's time.  False, with no curve,
    // when a run was abandoned or the time was spent (the mapping's
    // evaluation error says why).  The curve is kept until the next update,
    // so that a repaint runs no program.
    bool UpdateCurve(JobTimeBudget& job);
    const std::vector<double>& CurveValues() const { return curve_; }

  protected:
    void DrawSeries(QPainter& painter) override;

  private:
    CompiledPixelMap mapping_;
    std::vector<double> curve_;
};

}  // namespace qorv::pixelfn
