#include "platform/spin_button.h"

#include "platform/numbers.h"

#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>

namespace qorv {
namespace {

// Room for the cursor beside the widest number, as Qt's spin boxes leave.
constexpr int kCursorRoom = 2;

}  // namespace

CSpinButton::CSpinButton(QWidget* parent) : QAbstractSpinBox(parent) {
    // The base has no number of its own: it never rewrites the edit when the
    // focus leaves, on Enter or when the style changes, and its validation
    // accepts any text.  Only stepBy below writes into the edit.
}

void CSpinButton::setMinimum(int minimum) {
    setRange(minimum, std::max(minimum, maximum_));
}

void CSpinButton::setMaximum(int maximum) {
    setRange(std::min(minimum_, maximum), maximum);
}

void CSpinButton::setRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = std::max(minimum, maximum);
    updateGeometry();
    update();  // the arrows' enabled look
}

int CSpinButton::SteppedNumber(int steps) const {
    const int shown = ParseInteger(lineEdit()->text().toStdString());
    if (shown < minimum_) return minimum_;
    if (shown > maximum_) return maximum_;
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(shown) + steps, minimum_, maximum_));
}

void CSpinButton::stepBy(int steps) {
    const QString next = QString::number(SteppedNumber(steps));
    // setText reports the change to the edit's handlers, as typing would.
    if (next != lineEdit()->text()) lineEdit()->setText(next);
    if (style()->styleHint(QStyle::SH_SpinBox_SelectOnStep, nullptr, this, nullptr)) selectAll();
}

QAbstractSpinBox::StepEnabled CSpinButton::stepEnabled() const {
    if (isReadOnly()) return StepNone;
    const QString text = lineEdit()->text();
    StepEnabled enabled = StepNone;
    if (QString::number(SteppedNumber(1)) != text) enabled |= StepUpEnabled;
    if (QString::number(SteppedNumber(-1)) != text) enabled |= StepDownEnabled;
    return enabled;
}

QSize CSpinButton::sizeHint() const {
    ensurePolished();
    const QFontMetrics metrics = fontMetrics();
    const int textWidth = std::max(metrics.horizontalAdvance(QString::number(minimum_)),
                                   metrics.horizontalAdvance(QString::number(maximum_))) +
                          kCursorRoom;
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option,
                                     QSize(textWidth, lineEdit()->sizeHint().height()), this);
}

QSize CSpinButton::minimumSizeHint() const {
    return sizeHint();
}

}  // namespace qorv
