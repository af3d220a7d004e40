// Moves a dialog's values into its controls and back: DoDataExchange lists
// its controls and values once, and UpdateData runs the list in the direction
// asked for.  Setting a control from a value reports what the platform
// reports for it: an edit's text change always, a click or selection change
// never.
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QString>
#include <QWidget>

namespace qorv {

class DataExchange {
  public:
    explicit DataExchange(bool saving) : saving_(saving) {}

    // True when values are read from the controls, false when the controls
    // are set from the values.
    bool Saving() const { return saving_; }

    // Binds a control to its id (its objectName becomes "id<number>").
    void Control(QWidget* control, int id) const;

    void Text(QLineEdit* edit, QString& value) const;
    void Check(QAbstractButton* button, bool& checked) const;
    // The selected line, -1 for none.
    void ComboIndex(QComboBox* combo, int& index) const;

  private:
    bool saving_;
};

}  // namespace qorv
