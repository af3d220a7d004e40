#include "platform/control_id.h"

namespace qorv {

QString ControlName(int id) {
    return QStringLiteral("id%1").arg(id);
}

void SetControlId(QWidget* control, int id) {
    control->setObjectName(ControlName(id));
}

}  // namespace qorv
