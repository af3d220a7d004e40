// A person's input on a spin box, for the tests of the dialogs that have
// one: a click on one of its arrows and a turn of the mouse wheel over it.
#pragma once

#include <QAbstractSpinBox>
#include <QApplication>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QWheelEvent>

namespace qorv::test_support {

enum class SpinArrow { Up, Down };

inline void ClickSpinArrow(QAbstractSpinBox& spin, SpinArrow arrow) {
    QStyleOptionSpinBox option;
    option.initFrom(&spin);
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    option.frame = spin.hasFrame();
    const QStyle::SubControl part = arrow == SpinArrow::Up ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown;
    const QPoint centre = spin.style()->subControlRect(QStyle::CC_SpinBox, &option, part, &spin).center();
    QTest::mouseClick(&spin, Qt::LeftButton, {}, centre);
}

// notches > 0 turns the wheel away from the user, which counts up.
inline void TurnWheel(QWidget& target, int notches) {
    constexpr int kNotch = 120;
    const QPoint at = target.rect().center();
    QWheelEvent wheel(at, target.mapToGlobal(at), QPoint(), QPoint(0, notches * kNotch), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&target, &wheel);
}

}  // namespace qorv::test_support
