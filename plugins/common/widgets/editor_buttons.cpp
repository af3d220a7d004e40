#include "plugins/common/widgets/editor_buttons.h"

#include "platform/dialog.h"

namespace qorv {

void EditorButtons::DoDataExchange(DataExchange& exchange) const {
    exchange.Control(ok_, kIdOk);
    exchange.Control(cancel_, kIdCancel);
}

void EditorButtons::OnInitDialog() const {
    ok_->SetIcon(okIcon_);
    cancel_->SetIcon(cancelIcon_);
    ok_->SetFlat(false);
    cancel_->SetFlat(false);
}

}  // namespace qorv
