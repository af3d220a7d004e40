// Message boxes of the dialogs: a notice that the user acknowledges with OK
// ("Width must be positive!") and an error met while a dialog was running.
#pragma once

#include <QString>
#include <QWidget>

namespace qorv {

// A warning with an OK button, titled like the window it belongs to.
void ShowMessage(QWidget* parent, const QString& text);

// An error with an OK button, titled like the window it belongs to.
void ShowError(QWidget* parent, const QString& text);

}  // namespace qorv
