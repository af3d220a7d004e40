// The convolution plug-in's modal dialog, "Kernel Processing": the
// processor dialog with a kernel.  It lists the kernel files of the
// definition folder, edits, saves and deletes kernels, sets the boundary
// mode with its constant, the size of a computed mask and one slider per
// used variable, and applies the kernel as a preview in the destination.
#pragma once

#include "framework/widgets/processor_dialog.h"
#include "plugins/common/widgets/boundary_buttons.h"
#include "plugins/common/widgets/definition_file_list.h"
#include "plugins/common/widgets/variable_slider_rows.h"
#include "plugins/convolve/kernel_definition.h"
#include "plugins/convolve/kernel_engine.h"

#include <memory>

namespace Ui {
class KernelProcessingDialog;
}

namespace qorv {

class CKernelProcessingDialog : public CProcessorDialog {
    Q_OBJECT

  public:
    CKernelProcessingDialog(QWidget* parent, bool keepDialog, ImageHandle sourceImage,
                            ImageHandle workingImage);
    ~CKernelProcessingDialog() override;

    // The repeat of a kept dialog: the last Apply on further planes.
    bool ReapplyToImage(bool doColour, bool doAlpha, ImageHandle srcColour, ImageHandle srcAlpha,
                        ImageHandle dstColour, ImageHandle dstAlpha) override;
    // 1 done, 0 failed or cancelled; the alpha arguments are not read.
    int ApplyKernel(bool doColour, bool doAlpha, ImageHandle srcColour, ImageHandle srcAlpha,
                    ImageHandle dstColour, ImageHandle dstAlpha);
    // Compiles every program of the kernel; a failure is shown and leaves a
    // new kernel.  On success the variables stand at their midpoints.
    bool CompileKernel(bool setModified);

    const KernelDefinition& kernel() const { return kernel_; }
    const KernelApplySettings& lastApply() const { return lastApply_; }
    bool previewShown() const { return previewShown_; }
    bool modified() const { return modified_; }
    int kernelSize() const { return kernelSize_; }

  protected:
    void OnInitDialog() override;
    void DoDataExchange(DataExchange& exchange) override;
    void OnOK() override;
    void OnCancel() override;
    bool OnHScrollHook(int action, int position, QAbstractSlider* slider) override;
    void OnChannelChanged(int previousId) override;
    void OnZonesChanged() override;

  private:
    void UpdateButtons();
    void UpdateVariableRows(bool show);
    void RefreshPreview();
    void NewKernel();
    void QuerySaveModified();
    void OnSelectKernel();
    void OnEditKernel();
    void OnSaveKernel();
    void OnDeleteKernel();
    void OnKernelSizeSlider(int position);
    void OnKernelSizeEdit();
    void SetVariableValue(int row, double value);
    void OnApply();
    // The Apply on the planes with the settings of the last one.
    bool RunApply(ImageHandle srcColour, ImageHandle dstColour, std::string& error);

    std::unique_ptr<Ui::KernelProcessingDialog> ui_;
    bool keepDialog_;
    KernelDefinition kernel_;
    bool previewShown_ = false;
    bool modified_ = false;
    int kernelSize_ = 3;
    bool inSizeSlider_ = false;
    KernelApplySettings lastApply_;
    DefinitionFileList files_;
    BoundaryButtons boundary_;
    VariableSliderRows variableRows_;
};

}  // namespace qorv
