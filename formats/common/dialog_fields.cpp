#include "formats/common/dialog_fields.h"

#include "framework/widgets/button_looks.h"
#include "framework/widgets/image_button.h"
#include "platform/control_id.h"
#include "platform/dialog.h"
#include "platform/message_box.h"

#include <QApplication>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace qorv {

SpinField::SpinField(QWidget* parent) : CSpinButton(parent) {
    // Any number of digits may be typed; only stepping keeps to the range.
    setRange(0, std::numeric_limits<int>::max());
    setKeyboardTracking(true);
}

void SpinField::SetStepRange(int minimum, int maximum) {
    stepMinimum_ = minimum;
    stepMaximum_ = maximum;
}

void SpinField::stepBy(int steps) {
    const long long next = static_cast<long long>(value()) + steps;
    setValue(static_cast<int>(std::clamp<long long>(next, stepMinimum_, stepMaximum_)));
    selectAll();
}

QAbstractSpinBox::StepEnabled SpinField::stepEnabled() const {
    StepEnabled enabled = StepNone;
    if (value() < stepMaximum_) enabled |= StepUpEnabled;
    if (value() > stepMinimum_) enabled |= StepDownEnabled;
    return enabled;
}

QLineEdit* AttachSpin(SpinField* spin, int spinId, int editId, int minimum, int maximum) {
    SetControlId(spin, spinId);
    spin->SetStepRange(minimum, maximum);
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
