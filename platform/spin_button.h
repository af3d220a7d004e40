// The spin control of the dialogs: an edit, its buddy, with arrows beside
// it.  As on the platform the dialogs were written for, the spin sets the
// buddy's number only when the user spins it (an arrow, the Up and Down
// keys, the wheel), and that change reaches the buddy's text-change
// handlers as typing does.  Otherwise the text is the user's or the
// program's: nothing corrects it when the focus leaves or Enter is pressed,
// so a number outside the spin's range, or no number at all, stays until
// the field is spun or edited.  A step from outside the range lands on the
// nearer end of it.  Numbers show no thousands separators.
#pragma once

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QSize>
#include <QString>

namespace qorv {

class CSpinButton : public QAbstractSpinBox {
    Q_OBJECT
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)

  public:
    explicit CSpinButton(QWidget* parent = nullptr);

    // The buddy edit, whose text-change handlers hear every change.
    QLineEdit* Buddy() const { return lineEdit(); }

    // The range that spinning keeps to; typing and the program may go past it.
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    void setMinimum(int minimum);
    void setMaximum(int maximum);
    void setRange(int minimum, int maximum);

    void stepBy(int steps) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    // A direction is enabled while a step in it would change the number.
    StepEnabled stepEnabled() const override;

  private:
    // The number that steps from the buddy's text lead to.
    int SteppedNumber(int steps) const;

    int minimum_ = 0;
    int maximum_ = 99;
};

}  // namespace qorv
