// The dialog rows of the five user variables, written once for the three
// programmable processors: the slider rows of a processing dialog (a label,
// a slider and a value field per variable) and the rows in which a
// definition editor defines the variables (a check box, the name and the
// two bounds).  Each dialog hands over its own controls.
#pragma once

#include "platform/dialog.h"
#include "plugins/common/user_variable.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include <array>
#include <functional>

namespace qorv {

struct VariableSliderRow {
    QLabel* label;
    QAbstractSlider* slider;
    QLineEdit* edit;
};

class VariableSliderRows {
  public:
    // Takes the rows A to E and gives each slider its range.
    void Attach(const std::array<VariableSliderRow, kUserVariableCount>& rows);

    // With show, each used variable's row shows its name, the slider in the
    // middle and the value; every other row "(unused):", empty and disabled.
    void Update(const UserVariables& variables, bool show);

    // The row whose slider this is, or -1.
    int RowOf(const QAbstractSlider* slider) const;
    // The value at the slider's new position, shown in the row's field.
    double SliderMoved(int row, const UserVariable& variable, int position);
    // The typed value of a row, kept inside the range; the slider follows
    // and the field keeps the typed text.
    double ValueEntered(int row, const UserVariable& variable);

  private:
    std::array<VariableSliderRow, kUserVariableCount> rows_{};
};

struct VariableEditorRow {
    QCheckBox* used;
    QLineEdit* name;
    QLineEdit* minimum;
    QLineEdit* maximum;
};

// The editor rows store every change of a field at once, also one that a
// refresh makes, so that what a refresh shows is what the definition holds.
class VariableEditorRows {
  public:
    // conversion: 'g' or 'f', the printf format in which the bounds are shown.
    explicit VariableEditorRows(char conversion) : conversion_(conversion) {}

    // Binds the rows to the variables; changed runs after a box was clicked,
    // so that the editor refreshes.  The handlers run guarded by the dialog.
    void Attach(CDialog& dialog, const std::array<VariableEditorRow, kUserVariableCount>& rows,
                UserVariables& variables, std::function<void()> changed);

    // Shows the variables; fields of unused variables are empty and disabled.
    void Update();
    // The OK check: false after telling the user which row needs a name and
    // putting the focus there.
    bool Validate(QWidget* parent) const;

  private:
    char conversion_;
    std::array<VariableEditorRow, kUserVariableCount> rows_{};
    UserVariables* variables_ = nullptr;
};

}  // namespace qorv
