#include "platform/data_exchange.h"

#include "platform/control_id.h"
#include "platform/edit_text.h"

namespace qorv {

void DataExchange::Control(QWidget* control, int id) const {
    SetControlId(control, id);
}

void DataExchange::Text(QLineEdit* edit, QString& value) const {
    if (saving_) {
        value = edit->text();
    } else {
        SetEditText(edit, value);
    }
}

void DataExchange::Check(QAbstractButton* button, bool& checked) const {
    if (saving_) {
        checked = button->isChecked();
    } else {
        button->setChecked(checked);
    }
}

void DataExchange::ComboIndex(QComboBox* combo, int& index) const {
    if (saving_) {
        index = combo->currentIndex();
    } else {
        combo->setCurrentIndex(index);
    }
}

}  // namespace qorv
