// The one way in which dialogs set the text of an edit field.  Qt reports a
// text change only when the text differs; the dialogs are written for a
// platform that reports every setting of the text, even to the same text, and
// some of them store the field's text on each report.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>

namespace qorv {

void SetEditText(QLineEdit* edit, const QString& text);
void SetEditText(QPlainTextEdit* edit, const QString& text);

}  // namespace qorv
