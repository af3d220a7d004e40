// The one way in which dialogs set the text of an edit field, and the length
// limit of a field.  Qt reports a text change only when the text differs; the
// dialogs are written for a platform that reports every setting of the text,
// even to the same text, and some of them store the field's text on each
// report.  Qt's own length limit also cuts the text that the program sets;
// the platform's holds for the user's typing, pasting and dropping only.
#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>

namespace qorv {

void SetEditText(QLineEdit* edit, const QString& text);
void SetEditText(QPlainTextEdit* edit, const QString& text);

// The user can make the field's text no longer than maxLength characters:
// typing past it is refused, and a paste or drop keeps what fits.  Text that
// the program sets stays whole, and a longer text can still be shortened.
// The limit takes the place of the edit's validator.
void LimitTyping(QLineEdit* edit, int maxLength);

}  // namespace qorv
