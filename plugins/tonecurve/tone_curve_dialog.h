// The dialog of the tone-curve processor: the processor dialog whose graph
// edits the curve (points selected by a click and dragged with the mouse),
// with buttons that add, delete, select and move points, the list of
// tone-curve files (load, edit, save, delete) and the sliders of the user
// variables of the curve's function.  The preview is the histogram that the
// curve would give, shown in place of the current component's.
#pragma once

#include "framework/core/host_guards.h"
#include "framework/widgets/processor_dialog.h"
#include "plugins/common/widgets/apply_settings.h"
#include "plugins/common/widgets/definition_file_list.h"
#include "plugins/common/widgets/variable_slider_rows.h"
#include "plugins/tonecurve/tone_curve_editor.h"

#include <memory>

namespace Ui {
class ToneCurveDialog;
}

namespace qorv::tonecurve {

class CToneCurveDialog : public CProcessorDialog {
    Q_OBJECT

  public:
    CToneCurveDialog(QWidget* parent, bool keepDialog, ImageHandle sourceImage, ImageHandle workingImage);
    ~CToneCurveDialog() override;

    bool ReapplyToImage(bool doColour, bool doAlpha, ImageHandle srcColour, ImageHandle srcAlpha,
                        ImageHandle dstColour, ImageHandle dstAlpha) override;

    ToneCurve& curve() { return editor().curve(); }
    bool modified() const { return modified_; }

  protected:
    std::unique_ptr<CHistogramGraph> CreateGraph() override;
    void SetChangesPending(bool pending, bool allComponents) override;
    bool OnHScrollHook(int action, int position, QAbstractSlider* slider) override;
    void OnChannelChanged(int previousId) override;
    void OnZonesChanged() override;
    void OnInitDialog() override;
    void DoDataExchange(DataExchange& exchange) override;
    void OnOK() override;
    void OnCancel() override;

  private:
    CToneCurveEditor& editor() { return static_cast<CToneCurveEditor&>(*graph_); }
    void UpdateButtons();
    void UpdateVariableRows(bool show);
    void ShowMappedHistogram();
    void RefreshHistogramsPlain(bool allComponents);
    void WithdrawApplied();
    bool CompileFunction();
    // The points of the function; false, with the new mapping, when it was
    // given up.
    bool BuildPoints();
    bool AfterFunctionChange(bool flagModified);
    void SelectNewMapping();
    void QuerySaveModified();
    void MovePointBy(int dx, int dy);
    void AfterPointEdit();
    void OnAddPoint();
    void OnDeletePoint();
    void OnNextPoint(int direction);
    void OnGraphClick(int x, int y);
    void OnLoad();
    void OnEdit();
    void OnSave();
    void OnDelete();
    void SetVariableValue(int row, double value);
    void FollowComponent();
    void OnApply();
    void EnableApply(bool enable);
    bool ApplyToImage(bool doColour, ImageHandle source, ImageHandle destination);

    std::unique_ptr<Ui::ToneCurveDialog> ui_;
    bool keepDialog_;
    bool applied_ = false;
    bool modified_ = false;
    // The current component's histogram as computed from the image: what
    // the previews map.
    ImageHistogram savedHistogram_;
    ToneCurveProgram program_;
    VariableSliderRows sliders_;
    DefinitionFileList files_;
    ApplySettings applySettings_;
    PixelRowBuffer<Sample> work_;
};

}  // namespace qorv::tonecurve
