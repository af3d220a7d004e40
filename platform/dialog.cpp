#include "platform/dialog.h"

#include "platform/control_id.h"
#include "platform/message_box.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>

#include <algorithm>

namespace qorv {
namespace {

bool IsEnterKey(const QKeyEvent& key) {
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

QString FailureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& caught) {
        return QString::fromUtf8(caught.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

}  // namespace

CDialog::CDialog(QWidget* parent) : QDialog(parent) {
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [this] { Guard([this] { OnHelp(); }); });
}

int CDialog::DoModal() {
    pendingFailure_ = nullptr;
    ending_ = false;
    running_ = true;
    Guard([this] { OnInitDialog(); });
    ConnectStandardButtons();
    int result = kIdCancel;
    if (!pendingFailure_) result = exec();
    running_ = false;
    if (pendingFailure_) std::rethrow_exception(std::exchange(pendingFailure_, nullptr));
    return result;
}

void CDialog::UpdateData(bool save) {
    DataExchange exchange(save);
    DoDataExchange(exchange);
}

void CDialog::EndDialog(int result) {
    ending_ = true;
    QDialog::done(result);
}

void CDialog::accept() {
    Guard([this] { OnOK(); });
}

void CDialog::reject() {
    Guard([this] { OnCancel(); });
}

void CDialog::OnInitDialog() {
    UpdateData(false);
}

void CDialog::DoDataExchange(DataExchange& /*exchange*/) {}

void CDialog::OnOK() {
    UpdateData(true);
    EndDialog(kIdOk);
}

void CDialog::OnCancel() {
    EndDialog(kIdCancel);
}

void CDialog::OnHelp() {}

void CDialog::MapClick(QAbstractButton* button, std::function<void()> handler) {
    connect(button, &QAbstractButton::clicked, this, [this, button, handler = std::move(handler)] {
        const bool hadFocus = button->hasFocus();
        Guard(handler);
        // Qt hands the focus of a button that its click disabled to the next
        // control of the tab chain, where Enter would press whatever that
        // is (Cancel, as often as not); the default button takes it instead.
        if (hadFocus && !button->isEnabled()) FocusDefaultButton();
    });
}

void CDialog::FocusDefaultButton() {
    if (defaultButton_ == nullptr || !defaultButton_->isEnabled() || !defaultButton_->isVisible()) return;
    // The control that Qt passed the focus to never had it for the user.
    const QScopedValueRollback<bool> handing(handingFocus_, true);
    defaultButton_->setFocus(Qt::OtherFocusReason);
}

void CDialog::MapSelChange(QComboBox* combo, std::function<void()> handler) {
    connect(combo, &QComboBox::activated, this, [this, handler = std::move(handler)] { Guard(handler); });
}

void CDialog::MapScroll(QAbstractSlider* slider, std::function<void(int, int)> handler) {
    // Emitted before the value follows: the slider position is where it goes.
    connect(slider, &QAbstractSlider::actionTriggered, this,
            [this, slider, handler = std::move(handler)](int action) {
                Guard([&] { handler(action, slider->sliderPosition()); });
            });
}

void CDialog::MapTextChange(QLineEdit* edit, std::function<void()> handler) {
    connect(edit, &QLineEdit::textChanged, this, [this, handler = std::move(handler)] { Guard(handler); });
}

void CDialog::MapTextChange(QPlainTextEdit* edit, std::function<void()> handler) {
    connect(edit, &QPlainTextEdit::textChanged, this,
            [this, handler = std::move(handler)] { Guard(handler); });
}

void CDialog::MapFocusLost(QWidget* control, std::function<void()> handler) {
    focusLostHandlers_[control] = std::move(handler);
    control->installEventFilter(this);
}

bool CDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && IsEnterKey(*static_cast<QKeyEvent*>(event))) {
        // Enter in a field whose value is taken when it is left takes the
        // value the same way, and presses no button: the dialog goes on with
        // the value the field shows.
        const auto found = focusLostHandlers_.find(watched);
        if (found != focusLostHandlers_.end()) {
            event->accept();
            // A message box of the handler takes the focus from the field;
            // that is the same taking of the value, not a second one.
            const QScopedValueRollback<const QObject*> taking(takingOnEnter_, watched);
            Guard(found->second);
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut && watched != takingOnEnter_) {
        const auto found = focusLostHandlers_.find(watched);
        if (found != focusLostHandlers_.end() &&
            ReportsFocusLost(static_cast<QFocusEvent*>(event)->reason())) {
            Guard(found->second);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CDialog::keyPressEvent(QKeyEvent* event) {
    // A push button that is not an auto-default one leaves Enter to the
    // dialog, which Qt gives to the default button; the user pressed the
    // focused one.
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    if (IsEnterKey(*event) && focused != nullptr && focused->isEnabled() && focused->isVisible()) {
        event->accept();
        focused->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CDialog::ReportsFocusLost(Qt::FocusReason reason) const {
    // A closing dialog tells its controls' handlers nothing more.
    if (ending_ || handingFocus_) return false;
    // The window losing activation takes the focus from the control.
    if (reason == Qt::ActiveWindowFocusReason) return true;
    // A pop-up of the control's own (a context menu) leaves the focus where
    // it is; otherwise the focus must go to another control.  Focus that goes
    // nowhere is a control being destroyed (or its focus cleared), and while
    // a dialog's members are destroyed its handlers must not run.
    return reason != Qt::PopupFocusReason && QApplication::focusWidget() != nullptr;
}

void CDialog::HandlerFailed(std::exception_ptr failure) {
    if (!running_) {
        ShowError(this, FailureText(failure));
        return;
    }
    if (!pendingFailure_) pendingFailure_ = std::move(failure);
    EndDialog(kIdCancel);
}

void CDialog::ConnectStandardButtons() {
    if (standardButtonsConnected_) return;
    standardButtonsConnected_ = true;
    // Enter presses OK unless the form names another default button.  Kept
    // here: while a button of Qt's auto-default kind has the focus, Qt makes
    // that one the default for the time.
    const QList<QPushButton*> pushButtons = findChildren<QPushButton*>();
    const auto formDefault = std::find_if(pushButtons.begin(), pushButtons.end(),
                                          [](const QPushButton* button) { return button->isDefault(); });
    if (formDefault != pushButtons.end()) {
        defaultButton_ = *formDefault;
    } else if (auto* ok = FindControl<QPushButton>(this, kIdOk); ok != nullptr) {
        ok->setDefault(true);
        defaultButton_ = ok;
    }
    if (auto* ok = FindControl<QAbstractButton>(this, kIdOk)) MapClick(ok, [this] { OnOK(); });
    if (auto* cancel = FindControl<QAbstractButton>(this, kIdCancel))
        MapClick(cancel, [this] { OnCancel(); });
}

}  // namespace qorv
