// CRedimensionDialog: the canvas processor's dialog, in which the user picks
// the new canvas size from presets or types it, places the old picture by
// one of nine anchors and chooses the fill colour.
#pragma once

#include "plugins/common/size_dialog.h"
#include "redimension_engine.h"

#include <array>
#include <memory>

namespace Ui {
class RedimensionDialog;
}

namespace qorv::canvas {

class CRedimensionDialog final : public CSizeDialog {
    Q_OBJECT

  public:
    CRedimensionDialog(QWidget* parent, bool keepDialog, const PlaneSet& planes);
    ~CRedimensionDialog() override;

    bool ApplyAgain(const PlaneSet& planes) override;

  protected:
    void OnInitDialog() override;
    void DoDataExchange(DataExchange& exchange) override;

  private:
    // The settings of the last Apply, which a kept dialog repeats.
    struct AppliedSettings {
        unsigned width = 0;
        unsigned height = 0;
        COLORREF colour = 0;
        CanvasAnchor anchor = kCenter;
    };

    void MapMessages();
    void UpdateControls() override;
    // From the two size fields, not the image.
    void ComputeAspectRatio() override;
    void SelectAnchor(int anchor);
    void OnApply();
    ApplyOutcome ApplyRedimension(const PlaneSet& planes);

    std::unique_ptr<Ui::RedimensionDialog> ui_;
    std::array<CImageButton*, kAnchorCount> anchorButtons_{};
    CanvasAnchor anchor_ = kCenter;
    int presetIndex_ = 0;
    AppliedSettings applied_;
};

}  // namespace qorv::canvas
