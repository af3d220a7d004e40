#include "platform/button.h"

namespace qorv {

CButton::CButton(QWidget* parent) : QPushButton(parent) {
    // Some styles leave buttons out of the click focus; the notification
    // order of the dialogs needs it.
    setFocusPolicy(Qt::StrongFocus);
}

}  // namespace qorv
