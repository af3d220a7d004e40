// CResampleDialog: the resampling processor's dialog, in which the user sets
// the new size (by a factor or in pixels), the filters for a growing and a
// shrinking axis, and the boundary mode with its constant colour.
#pragma once

#include "plugins/common/size_dialog.h"
#include "plugins/common/widgets/boundary_buttons.h"
#include "resample_engine.h"

#include <array>
#include <memory>

namespace Ui {
class ResampleDialog;
}

namespace qorv::rescale {

class CResampleDialog final : public CSizeDialog {
    Q_OBJECT

  public:
    CResampleDialog(QWidget* parent, bool keepDialog, const PlaneSet& planes);
    ~CResampleDialog() override;

    bool ApplyAgain(const PlaneSet& planes) override;

  protected:
    void OnInitDialog() override;
    void DoDataExchange(DataExchange& exchange) override;

  private:
    // The settings of the last Apply, which a kept dialog repeats.
    struct AppliedSettings {
        unsigned width = 0;
        unsigned height = 0;
        ResampleSettings filters;
        COLORREF colour = 0;
        Sample alphaConstant = 0;
    };

    void MapMessages();
    void UpdateControls() override;
    void ComputeAspectRatio() override;
    // The size of the image the next Apply reads: the destination when
    // cumulative, else the source.
    ImageSize CurrentSourceSize(const PlaneSet& planes) const;
    bool ComputeTargetSize(bool showMessages, unsigned& newWidth, unsigned& newHeight);
    // The fill colour is the constant, offered only in Constant mode.
    void ShowBoundaryColour();
    void OnApply();
    ApplyOutcome ApplyResample(const PlaneSet& planes);

    std::unique_ptr<Ui::ResampleDialog> ui_;
    BoundaryButtons boundary_{'g'};
    AppliedSettings applied_;
};

}  // namespace qorv::rescale
