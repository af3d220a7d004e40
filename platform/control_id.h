// Names controls after the numeric ids of a plug-in's resource.h, so that a
// dialog, its tests and accessibility tools all find a control as "id10126".
#pragma once

#include <QString>
#include <QWidget>

namespace qorv {

QString ControlName(int id);

// Gives the control the objectName of its id.
void SetControlId(QWidget* control, int id);

// The control of that id below the dialog, or null.
template <class Control = QWidget>
Control* FindControl(const QWidget* dialog, int id) {
    return dialog->findChild<Control*>(ControlName(id));
}

}  // namespace qorv
