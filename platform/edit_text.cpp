#include "platform/edit_text.h"

namespace qorv {

void SetEditText(QLineEdit* edit, const QString& text) {
    if (edit->text() == text) {
        // setText would stay silent; report the setting all the same.
        edit->setText(text);
        emit edit->textChanged(text);
        return;
    }
    edit->setText(text);
}

void SetEditText(QPlainTextEdit* edit, const QString& text) {
    // Replacing the document's content always reports a change.
    edit->setPlainText(text);
}

}  // namespace qorv
