// The editor in which the user defines a pixel mapping: the five user
// variables and the six program texts, one shown at a time.  It edits the
// caller's copy and neither compiles nor checks the programs.
#pragma once

#include "platform/dialog.h"
#include "plugins/common/widgets/editor_buttons.h"
#include "plugins/common/widgets/variable_editor_rows.h"
#include "plugins/pixelfn/pixel_map_function.h"

#include <memory>

namespace Ui {
class CreatePixelMapDialog;
}

namespace qorv::pixelfn {

class CCreatePixelMapDialog : public CDialog {
    Q_OBJECT

  public:
    CCreatePixelMapDialog(PixelMapFunction& function, QWidget* parent = nullptr);
    ~CCreatePixelMapDialog() override;

  protected:
    void OnInitDialog() override;
    void DoDataExchange(DataExchange& exchange) override;
    void OnOK() override;

  private:
    void UpdateControls();

    std::unique_ptr<Ui::CreatePixelMapDialog> ui_;
    PixelMapFunction& function_;
    VariableEditorRows rows_;
    EditorButtons commands_;
    int currentKind_ = kPerPixel;
    bool showing_ = false;  // the program sets the source text
};

}  // namespace qorv::pixelfn
