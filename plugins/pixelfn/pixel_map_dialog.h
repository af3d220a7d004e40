// The dialog of the pixel-mapping processor: the processor dialog with the
// list of pixel-map files (load, edit, save, delete), the boundary mode and
// its constant, the sliders of the user variables, and a graph that draws
// the per-pixel program's curve over the histograms.  Apply maps the
// current component of the image.
#pragma once

#include "framework/core/host_guards.h"
#include "framework/widgets/processor_dialog.h"
#include "plugins/common/widgets/apply_settings.h"
#include "plugins/common/widgets/boundary_buttons.h"
#include "plugins/common/widgets/definition_file_list.h"
#include "plugins/common/widgets/variable_slider_rows.h"
#include "plugins/pixelfn/pixel_map_preview.h"

#include <memory>

namespace Ui {
class PixelMapDialog;
}

namespace qorv::pixelfn {

class CPixelMapDialog : public CProcessorDialog {
    Q_OBJECT

  public:
    CPixelMapDialog(QWidget* parent, bool keepDialog, ImageHandle sourceImage, ImageHandle workingImage);
    ~CPixelMapDialog() override;

    bool ReapplyToImage(bool doColour, bool doAlpha, ImageHandle srcColour, ImageHandle srcAlpha,
                        ImageHandle dstColour, ImageHandle dstAlpha) override;

    CompiledPixelMap& mapping() { return preview().mapping(); }
    bool modified() const { return modified_; }

  protected:
    std::unique_ptr<CHistogramGraph> CreateGraph() override;
    bool OnHScrollHook(int action, int position, QAbstractSlider* slider) override;
    void OnChannelChanged(int previousId) override;
    void OnZonesChanged() override;
    void OnInitDialog() override;
    void DoDataExchange(DataExchange& exchange) override;
    void OnOK() override;
    void OnCancel() override;

  private:
    CPixelMapPreview& preview() { return static_cast<CPixelMapPreview&>(*graph_); }
    ValueWindow Window(int levels, int low, int high) const;
    void UpdateButtons();
    void UpdateVariableRows(bool show);
    // Runs the prescan and the curve and repaints; false when a program did
    // not finish, which gives the mapping up as a compile failure does.
    bool RefreshPreview(bool allComponents);
    void GiveUpMapping(const std::string& message);
    void WithdrawApplied();
    bool CompileAndRefresh(bool flagModified);
    void SelectNewFunction();
    void QuerySaveModified();
    void OnLoad();
    void OnEdit();
    void OnSave();
    void OnDelete();
    void OnBoundaryChanged();
    void SetVariableValue(int row, double value);
    void OnApply();
    bool ApplyToImage(bool doColour, ImageHandle source, ImageHandle destination);
    Sample BoundarySample() const;
    void ExtractComponent();

    std::unique_ptr<Ui::PixelMapDialog> ui_;
    bool keepDialog_;
    WrappedBuffer<Sample> component_;
    bool applied_ = false;
    bool modified_ = false;
    BoundaryButtons boundary_{'f'};
    VariableSliderRows sliders_;
    DefinitionFileList files_;
    ApplySettings applySettings_;
};

}  // namespace qorv::pixelfn
