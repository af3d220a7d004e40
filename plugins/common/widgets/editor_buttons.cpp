#include "plugins/common/widgets/editor_buttons.h"

#include "framework/widgets/button_looks.h"
#include "platform/dialog.h"

namespace qorv {

void EditorButtons::DoDataExchange(DataExchange& exchange) const {
    exchange.Control(ok_, kIdOk);
    exchange.Control(cancel_, kIdCancel);
}

void EditorButtons::OnInitDialog() const {
    RaiseDialogButtons(ok_, okIcon_, cancel_, cancelIcon_);
}

}  // namespace qorv
