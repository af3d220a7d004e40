// The editor in which the user defines a tone curve by a function: the five
// user variables, f(Val), the number of points at which it is sampled and
// the policy for values outside [0,1].  It edits the caller's copy and does
// not compile.
#pragma once

#include "platform/dialog.h"
#include "plugins/common/mapping_function.h"
#include "plugins/common/widgets/editor_buttons.h"
#include "plugins/common/widgets/variable_editor_rows.h"

#include <memory>

namespace Ui {
class CreateToneCurveDialog;
}

namespace qorv::tonecurve {

class CCreateToneCurveDialog : public CDialog {
    Q_OBJECT

  public:
    CCreateToneCurveDialog(MappingFunction& definition, QWidget* parent = nullptr);
    ~CCreateToneCurveDialog() override;

  protected:
    void OnInitDialog() override;
    void DoDataExchange(DataExchange& exchange) override;
    void OnOK() override;

  private:
    void UpdateControls();

    std::unique_ptr<Ui::CreateToneCurveDialog> ui_;
    MappingFunction& definition_;
    VariableEditorRows rows_;
    EditorButtons commands_;
    bool showing_ = false;  // the program sets the function text
};

}  // namespace qorv::tonecurve
