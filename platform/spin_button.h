// The spin control of the dialogs: a QSpinBox whose edit is its buddy.  The
// dialogs listen to the edit's text changes, and on the platform they were
// written for every change of the number reaches them so: typing, the
// arrows, the Up and Down keys, the wheel and the correction of an out-of-range
// text when the field is left.  Qt changes the edit's text silently in all
// but the first case; this control reports each of those changes as the
// edit's own text change.  Numbers show no thousands separators.
#pragma once

#include <QEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QString>

namespace qorv {

class CSpinButton : public QSpinBox {
    Q_OBJECT

  public:
    explicit CSpinButton(QWidget* parent = nullptr);

    // The buddy edit, whose text-change handlers hear every change.
    QLineEdit* Buddy() const { return lineEdit(); }

  protected:
    bool event(QEvent* event) override;

  private:
    // Reports the edit's text when it differs from what the edit last
    // reported itself.
    void ReportChangedText();

    QString reported_;
};

}  // namespace qorv
