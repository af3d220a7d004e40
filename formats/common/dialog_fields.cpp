#include "formats/common/dialog_fields.h"

#include "framework/widgets/button_looks.h"
#include "framework/widgets/image_button.h"
#include "platform/control_id.h"
#include "platform/dialog.h"
#include "platform/message_box.h"

#include <QApplication>

#include <stdexcept>

namespace qorv {

QLineEdit* AttachSpin(SpinField* spin, int spinId, int editId, int minimum, int maximum) {
    SetControlId(spin, spinId);
    spin->setRange(minimum, maximum);
    QLineEdit* edit = spin->Buddy();
    SetControlId(edit, editId);
    return edit;
}

bool ReadNumberField(QLineEdit* field, long long minimum, long long maximum, long long& value) {
    const QString text = field->text().trimmed();
    bool number = false;
    const long long read = text.toLongLong(&number);
    if (number && read >= minimum && read <= maximum) {
        value = read;
        return true;
    }
    ShowMessage(field,
                number || minimum > 0 || maximum < 0
                    ? QStringLiteral("Please enter an integer between %1 and %2.").arg(minimum).arg(maximum)
                    : QStringLiteral("Please enter an integer."));
    field->setFocus();
    field->selectAll();
    return false;
}

void RequireApplication() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        throw std::runtime_error("No window system to show the dialog on");
}

void SetUpDialogButtons(CImageButton* ok, int okIcon, CImageButton* cancel, int cancelIcon) {
    SetControlId(ok, kIdOk);
    if (cancel != nullptr) SetControlId(cancel, kIdCancel);
    RaiseDialogButtons(ok, okIcon, cancel, cancelIcon);
}

}  // namespace qorv
