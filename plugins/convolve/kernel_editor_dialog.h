// "Create Kernel", the modal editor of a kernel: the five user variables,
// the kernel type (one computed mask with its normalization, or explicit
// masks), the number of masks, each mask's size and weights in a grid, and
// for each program kind the choice between its built-in behaviour and a
// program text.  It edits a copy of the processing dialog's kernel and
// compiles nothing.
#pragma once

#include "platform/dialog.h"
#include "plugins/common/widgets/editor_buttons.h"
#include "plugins/common/widgets/variable_editor_rows.h"
#include "plugins/convolve/kernel_definition.h"

#include <memory>

namespace Ui {
class KernelEditorDialog;
}

namespace qorv {

class CCreateKernelDialog : public CDialog {
    Q_OBJECT

  public:
    CCreateKernelDialog(KernelDefinition& kernel, QWidget* parent);
    ~CCreateKernelDialog() override;

  protected:
    void OnInitDialog() override;
    void DoDataExchange(DataExchange& exchange) override;
    void OnOK() override;

  private:
    void UpdateControls(bool refillGrid);
    void FillGrid();
    // The weights as the grid holds them, the cell being edited included,
    // into the mask that the grid shows; nothing when it shows "N/A".
    void StoreGridWeights();
    // Before the current mask or its size changes, and on OK: a mask whose
    // operation uses no weights gets zeros, any other the grid's weights.
    void ReadGrid();
    void SetCurrentMask(int mask);
    void OnComputed();
    void OnExplicit();
    void OnMaskCount();
    void OnMaskSelect();
    void OnMaskSize();
    void OnKindSelect();
    void OnChoiceSelect();
    void OnProgramText();
    void RefillMaskCombo();
    KernelMask& CurrentMask() { return kernel_.masks[static_cast<std::size_t>(currentMask_)]; }
    bool GridReadOnly();
    std::string* KindText(int kind);
    bool* KindFlag(int kind);

    std::unique_ptr<Ui::KernelEditorDialog> ui_;
    KernelDefinition& kernel_;
    VariableEditorRows rows_;
    EditorButtons commands_;
    int currentMask_ = 0;
    int currentKind_ = kCellKind;
    bool perImageCustom_ = false;
    bool perRowCustom_ = false;
    bool perPixelCustom_ = false;
    bool reduceCustom_ = false;
    bool biasCustom_ = false;
    bool combineCustom_ = false;
    // What the grid shows: the weights of this mask at this size, or "N/A".
    int gridMask_ = -1;
    int gridSize_ = 0;
    bool gridShowsWeights_ = false;
};

}  // namespace qorv
