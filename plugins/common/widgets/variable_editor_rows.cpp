#include "plugins/common/widgets/variable_editor_rows.h"

#include "platform/edit_text.h"
#include "platform/message_box.h"
#include "platform/numbers.h"

namespace qorv {

VariableEditorRows::VariableEditorRows(UserVariables& variables, char boundsFormat)
    : variables_(&variables), boundsFormat_(boundsFormat) {}

void VariableEditorRows::Attach(const std::array<VariableRowControls, kUserVariableCount>& controls,
                                const std::array<VariableRowIds, kUserVariableCount>& ids) {
    controls_ = controls;
    ids_ = ids;
}

void VariableEditorRows::DoDataExchange(DataExchange& exchange) const {
    for (int row = 0; row < kUserVariableCount; ++row) {
        exchange.Control(controls_[row].check, ids_[row].check);
        exchange.Control(controls_[row].name, ids_[row].name);
        exchange.Control(controls_[row].from, ids_[row].from);
        exchange.Control(controls_[row].to, ids_[row].to);
    }
}

void VariableEditorRows::Connect(const DialogMessageMap& map, const std::function<void()>& refresh) {
    for (int row = 0; row < kUserVariableCount; ++row) {
        const VariableRowControls& control = controls_[row];
        map.click(control.check, [this, row, refresh] {
            (*variables_)[row].used = controls_[row].check->isChecked();
            refresh();
        });
        map.textChange(control.name,
                       [this, row] { (*variables_)[row].name = controls_[row].name->text().toStdString(); });
        map.textChange(control.from, [this, row] {
            (*variables_)[row].minimum = UserVariable::ParseNumber(controls_[row].from->text().toStdString());
        });
        map.textChange(control.to, [this, row] {
            (*variables_)[row].maximum = UserVariable::ParseNumber(controls_[row].to->text().toStdString());
        });
    }
}

void VariableEditorRows::OnInitDialog() {
    for (const VariableRowControls& control : controls_)
        LimitTyping(control.name, kMaxVariableNameLength);
}

void VariableEditorRows::Show() {
    for (int row = 0; row < kUserVariableCount; ++row) {
        const VariableRowControls& control = controls_[row];
        // Copied first: each text setting below stores into the variable.
        const UserVariable variable = (*variables_)[row];
        control.check->setChecked(variable.used);
        SetEditText(control.name, variable.used ? QString::fromStdString(variable.name) : QString());
        SetEditText(control.from, variable.used
                                      ? QString::fromStdString(FormatNumber(variable.minimum, boundsFormat_))
                                      : QString());
        SetEditText(control.to, variable.used
                                    ? QString::fromStdString(FormatNumber(variable.maximum, boundsFormat_))
                                    : QString());
        for (QWidget* field : {static_cast<QWidget*>(control.name), static_cast<QWidget*>(control.from),
                               static_cast<QWidget*>(control.to)})
            field->setEnabled(variable.used);
    }
}

bool VariableEditorRows::Validate(QWidget* parent) {
    const int row = FirstUnnamedVariable(*variables_);
    if (row < 0) return true;
    ShowMessage(parent, QStringLiteral("Variable %1 requires a name!").arg(QChar(VariableLetter(row))));
    controls_[row].name->setFocus();
    return false;
}

}  // namespace qorv
