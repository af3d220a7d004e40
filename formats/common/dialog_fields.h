// Number fields of the format dialogs: an edit with its spin button, and the
// check that a field holds a number in range before a dialog takes it.
#pragma once

#include "platform/spin_button.h"

#include <QLineEdit>
#include <QString>
#include <QWidget>

namespace qorv {

class CImageButton;

// An edit of digits with its spin button at its right edge, as the format
// dialogs' forms name it.  The button and the arrow keys step the number
// within the range that AttachSpin gives; a typed number stays as it was
// typed, so that the dialog can check it.
using SpinField = CSpinButton;

// The spin field answers to spinId and its edit to editId.
QLineEdit* AttachSpin(SpinField* spin, int spinId, int editId, int minimum, int maximum);

// The field's text as a decimal number in [minimum, maximum].  Otherwise
// shows the dialog's validation message, puts the focus on the field and
// returns false.
bool ReadNumberField(QLineEdit* field, long long minimum, long long maximum, long long& value);

// Dialogs need the application's widgets: throws when the process has no
// QApplication, so that the export reports the failure instead of aborting.
void RequireApplication();

// Names the OK and Cancel image buttons by their ids (1 and 2), gives them
// their icons and a raised look; cancel may be null.
void SetUpDialogButtons(CImageButton* ok, int okIcon, CImageButton* cancel, int cancelIcon);

}  // namespace qorv
