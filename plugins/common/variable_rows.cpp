#include "plugins/common/variable_rows.h"

#include "platform/message_box.h"
#include "platform/numbers.h"

#include <QSlider>

namespace qorv {
namespace {

QString Formatted(double value, char conversion) {
    return QString::fromStdString(FormatNumber(value, conversion, 6));
}

}  // namespace

void VariableSliderRows::Attach(const std::array<VariableSliderRow, kUserVariableCount>& rows) {
    rows_ = rows;
    for (const VariableSliderRow& row : rows_) {
        row.slider->setRange(0, kSliderMaximum);
        row.slider->setSingleStep(1);
        row.slider->setPageStep(10);
        if (auto* slider = qobject_cast<QSlider*>(row.slider)) {
            slider->setTickInterval(1);
            slider->setTickPosition(QSlider::TicksBelow);
        }
    }
}

void VariableSliderRows::Update(const UserVariables& variables, bool show) {
    for (int index = 0; index < kUserVariableCount; ++index) {
        const VariableSliderRow& row = rows_[index];
        const UserVariable& variable = variables[index];
        const bool active = show && variable.used;
        row.label->setText(QString::fromStdString((active ? variable.name : std::string("(unused)")) + ":"));
        row.slider->setValue(active ? kSliderMiddle : 0);
        row.edit->setText(active ? Formatted(variable.value, 'f') : QString());
        row.label->setEnabled(active);
        row.slider->setEnabled(active);
        row.edit->setEnabled(active);
    }
}

int VariableSliderRows::RowOf(const QAbstractSlider* slider) const {
    for (int index = 0; index < kUserVariableCount; ++index)
        if (rows_[index].slider == slider) return index;
    return -1;
}

double VariableSliderRows::SliderMoved(int row, const UserVariable& variable, int position) {
    const double value = SliderValue(variable, position);
    rows_[row].edit->setText(Formatted(value, 'f'));
    return value;
}

double VariableSliderRows::ValueEntered(int row, const UserVariable& variable) {
    const double value = ClampToRange(variable, ParseNumber(rows_[row].edit->text().toStdString()));
    rows_[row].slider->setValue(SliderPosition(variable, value));
    return value;
}

void VariableEditorRows::Attach(CDialog& dialog,
                                const std::array<VariableEditorRow, kUserVariableCount>& rows,
                                UserVariables& variables, std::function<void()> changed) {
    rows_ = rows;
    variables_ = &variables;
    for (int index = 0; index < kUserVariableCount; ++index) {
        const VariableEditorRow& row = rows[index];
        row.name->setMaxLength(kMaxVariableNameLength);
        UserVariable* variable = &variables[index];
        QObject::connect(row.used, &QAbstractButton::clicked, &dialog, [&dialog, row, variable, changed] {
            dialog.Guard([&] {
                variable->used = row.used->isChecked();
                changed();
            });
        });
        QObject::connect(row.name, &QLineEdit::textChanged, &dialog, [&dialog, row, variable] {
            dialog.Guard([&] { variable->name = row.name->text().toStdString(); });
        });
        QObject::connect(row.minimum, &QLineEdit::textChanged, &dialog, [&dialog, row, variable] {
            dialog.Guard(
                [&] { variable->minimum = UserVariable::ParseNumber(row.minimum->text().toStdString()); });
        });
        QObject::connect(row.maximum, &QLineEdit::textChanged, &dialog, [&dialog, row, variable] {
            dialog.Guard(
                [&] { variable->maximum = UserVariable::ParseNumber(row.maximum->text().toStdString()); });
        });
    }
}

void VariableEditorRows::Update() {
    for (int index = 0; index < kUserVariableCount; ++index) {
        const VariableEditorRow& row = rows_[index];
        const UserVariable variable = (*variables_)[index];  // the fields store what they are set to
        row.used->setChecked(variable.used);
        row.name->setText(variable.used ? QString::fromStdString(variable.name) : QString());
        row.minimum->setText(variable.used ? Formatted(variable.minimum, conversion_) : QString());
        row.maximum->setText(variable.used ? Formatted(variable.maximum, conversion_) : QString());
        row.name->setEnabled(variable.used);
        row.minimum->setEnabled(variable.used);
        row.maximum->setEnabled(variable.used);
    }
}

bool VariableEditorRows::Validate(QWidget* parent) const {
    const int unnamed = FirstUnnamedVariable(*variables_);
    if (unnamed < 0) return true;
    ShowMessage(parent, QStringLiteral("Variable %1 requires a name!").arg(QChar(VariableLetter(unnamed))));
    rows_[unnamed].name->setFocus();
    return false;
}

}  // namespace qorv
