// The dialog of the levels processor: the processor dialog with the choice
// of one of the five histogram operations, an amount for Shift, Rotate and
// Scale (two buttons, or a drag in the graph), a preview of the transformed
// histogram in the graph, and Apply.
#pragma once

#include "framework/widgets/processor_dialog.h"
#include "plugins/levels/histogram_operations.h"

#include <memory>

namespace Ui {
class LevelsDialog;
}

namespace qorv::levels {

class CHistogramProcessingDialog : public CProcessorDialog {
    Q_OBJECT

  public:
    CHistogramProcessingDialog(QWidget* parent, bool keepDialog, ImageHandle sourceImage,
                               ImageHandle workingImage);
    ~CHistogramProcessingDialog() override;

    bool ReapplyToImage(bool doColour, bool doAlpha, ImageHandle srcColour, ImageHandle srcAlpha,
                        ImageHandle dstColour, ImageHandle dstAlpha) override;

    HistogramOperation mode() const { return mode_; }
    int amount() const { return amount_; }
    const AppliedSettings& applied() const { return applied_; }

  protected:
    void OnInitDialog() override;
    void DoDataExchange(DataExchange& exchange) override;
    void SetChangesPending(bool pending, bool allComponents) override;
    void OnChannelChanged(int previousId) override;

  private:
    void SetAmount(int requested);
    // The current operation's preview at an amount, computed from
    // savedHistogram_ into the component's histogram that the graph shows.
    void ShowPreview(ChannelInfo& channel, int amount);
    void UpdateStepButtons();
    void OnModeToggle(HistogramOperation operation);
    // Leaves the current operation for another; the graph's drag moves the
    // amount of the operations that take one.
    void SwitchToMode(HistogramOperation operation);
    void OnReverse();
    void OnEqualize();
    void OnApply();
    void SetDragFollowsAmount(bool follows);
    void CopyToSaved(int id);
    bool ApplyOperation(AppliedSettings& settings, bool doColour, ImageHandle srcColour,
                        ImageHandle dstColour);
    CImageButton* ModeButton(HistogramOperation operation) const;

    std::unique_ptr<Ui::LevelsDialog> ui_;
    bool keepDialog_;
    HistogramOperation mode_ = HistogramOperation::Shift;
    int amount_ = 0;
    // The histogram of the current component from which previews start.
    ImageHistogram savedHistogram_;
    AppliedSettings applied_;
    // Sized at the first Apply and kept for the repeats; each operation
    // lends it to the host anew.
    ComponentBuffer component_;
};

}  // namespace qorv::levels
