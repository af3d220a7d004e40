#include "platform/spin_button.h"

namespace qorv {

CSpinButton::CSpinButton(QWidget* parent) : QSpinBox(parent) {
    setGroupSeparatorShown(false);
    // A fresh edit, so that what it reports is noted before the spin box
    // reads it: the spin box's own reaction to typing then finds the text
    // already reported and reports nothing twice.
    auto* buddy = new QLineEdit(this);
    connect(buddy, &QLineEdit::textChanged, this, [this](const QString& text) { reported_ = text; });
    setLineEdit(buddy);
    reported_ = buddy->text();
    // The arrows, keys, wheel and programs change the number through the
    // value; Qt then rewrites the edit with its signals blocked.
    connect(this, &QSpinBox::valueChanged, this, &CSpinButton::ReportChangedText);
}

bool CSpinButton::event(QEvent* event) {
    const bool handled = QSpinBox::event(event);
    // Leaving the field or Enter can put the last valid number back without
    // changing the value.
    ReportChangedText();
    return handled;
}

void CSpinButton::ReportChangedText() {
    QLineEdit* buddy = lineEdit();
    if (buddy == nullptr || buddy->text() == reported_) return;
    emit buddy->textChanged(buddy->text());
}

}  // namespace qorv
