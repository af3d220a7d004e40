#include "plugins/common/widgets/variable_slider_rows.h"

#include "platform/edit_text.h"
#include "platform/numbers.h"

namespace qorv {

void VariableSliderRows::Attach(const std::array<SliderRowControls, kUserVariableCount>& controls,
                                const std::array<SliderRowIds, kUserVariableCount>& ids) {
    controls_ = controls;
    ids_ = ids;
}

void VariableSliderRows::DoDataExchange(DataExchange& exchange) const {
    for (int row = 0; row < kUserVariableCount; ++row) {
        exchange.Control(controls_[row].label, ids_[row].label);
        exchange.Control(controls_[row].slider, ids_[row].slider);
        exchange.Control(controls_[row].edit, ids_[row].edit);
    }
}

void VariableSliderRows::Connect(const DialogMessageMap& map, const UserVariables& variables,
                                 const SetValue& setValue) {
    for (int row = 0; row < kUserVariableCount; ++row) {
        map.focusLost(controls_[row].edit,
                      [this, &variables, row, setValue] { OnEdit(variables, row, setValue); });
    }
}

void VariableSliderRows::OnInitDialog() {
    for (const SliderRowControls& control : controls_) {
        control.slider->setRange(0, kSliderMaximum);
        control.slider->setSingleStep(1);
        control.slider->setPageStep(1);
        if (auto* slider = qobject_cast<QSlider*>(control.slider)) slider->setTickInterval(1);
    }
}

void VariableSliderRows::Show(const UserVariables& variables, bool show) {
    for (int row = 0; row < kUserVariableCount; ++row) {
        const SliderRowControls& control = controls_[row];
        const UserVariable& variable = variables[row];
        const bool active = show && variable.used;
        control.label->setText(QStringLiteral("%1:").arg(active ? QString::fromStdString(variable.name)
                                                                : QStringLiteral("(unused)")));
        control.slider->setValue(active ? kSliderMiddle : 0);
        SetEditText(control.edit,
                    active ? QString::fromStdString(FormatNumber(variable.value, 'f')) : QString());
        control.label->setEnabled(active);
        control.slider->setEnabled(active);
        control.edit->setEnabled(active);
    }
}

int VariableSliderRows::RowOf(const QAbstractSlider* slider) const {
    for (int row = 0; row < kUserVariableCount; ++row) {
        if (controls_[row].slider == slider) return row;
    }
    return -1;
}

double VariableSliderRows::OnSlider(const UserVariables& variables, int row, int position) {
    const double value = SliderValue(variables[row], position);
    SetEditText(controls_[row].edit, QString::fromStdString(FormatNumber(value, 'f')));
    return value;
}

void VariableSliderRows::OnEdit(const UserVariables& variables, int row, const SetValue& setValue) {
    const UserVariable& variable = variables[row];
    const double value = ClampToRange(variable, ParseNumber(controls_[row].edit->text().toStdString()));
    // A position past the end (101) shows as the trackbar's end.
    controls_[row].slider->setValue(SliderPosition(variable, value));
    setValue(row, value);
}

}  // namespace qorv
