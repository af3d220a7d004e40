// The modal dialog base of the plug-ins: a QDialog run by DoModal, with the
// initialisation, data exchange and OK and Cancel operations that dialogs
// override, and the short list of connections through which a dialog maps
// its controls' notifications to handlers.  Every handler runs guarded: an
// exception thrown in one ends the modal run and comes out of DoModal; it
// never unwinds through Qt's event loop.
#pragma once

#include "platform/data_exchange.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <exception>
#include <functional>
#include <unordered_map>
#include <utility>

namespace qorv {

// The results of a modal run; also the ids of the OK and Cancel buttons.
enum DialogResult : int { kIdOk = 1, kIdCancel = 2 };

class CDialog : public QDialog {
    Q_OBJECT

  public:
    explicit CDialog(QWidget* parent = nullptr);

    // Initialises the dialog, runs it modally and returns kIdOk or kIdCancel.
    // The OK (id 1) and Cancel (id 2) buttons run OnOK and OnCancel, as do
    // Enter on the default button, Escape and closing the window.  An
    // exception of a handler is rethrown here after the run has ended.
    int DoModal();

    // Runs the data exchange: save reads the controls into the values.
    void UpdateData(bool save);

    // Ends the modal run with the result.
    void EndDialog(int result);

    // Runs handler as the dialog's handlers run: an exception ends the
    // modal run (outside one it is shown in an error box).  For callbacks
    // that reach the dialog other than through the Map functions below.
    template <class Handler>
    void Guard(Handler&& handler) {
        try {
            std::forward<Handler>(handler)();
        } catch (...) {
            HandlerFailed(std::current_exception());
        }
    }

    void accept() override;
    void reject() override;

  protected:
    // Default: the data exchange into the controls.
    virtual void OnInitDialog();
    virtual void DoDataExchange(DataExchange& exchange);
    // Default: the data exchange out of the controls, then the end with kIdOk.
    virtual void OnOK();
    // Default: the end with kIdCancel.
    virtual void OnCancel();
    // F1; default: nothing.
    virtual void OnHelp();

    // The message map.  Clicks, selection changes and scrolling are reported
    // when the user causes them, never when the program sets a state; a text
    // change also when the program sets the text (through SetEditText), even
    // to the same text; focus lost when the focus goes to another control or
    // the window is deactivated, before the click that took the focus away,
    // and Enter in such a control, which then presses no button (once: the
    // focus that a message box of the handler takes is no second report).
    // Enter on a focused push button presses that button, elsewhere the
    // default button.  A button that its own click disables hands the focus
    // to the default button.
    void MapClick(QAbstractButton* button, std::function<void()> handler);
    void MapSelChange(QComboBox* combo, std::function<void()> handler);
    // handler(action, position): the slider's QAbstractSlider::SliderAction
    // and the position it moves to.  Programs set a slider by setValue;
    // Qt's setSliderPosition acts as the user dragging it and is reported.
    void MapScroll(QAbstractSlider* slider, std::function<void(int, int)> handler);
    void MapTextChange(QLineEdit* edit, std::function<void()> handler);
    void MapTextChange(QPlainTextEdit* edit, std::function<void()> handler);
    void MapFocusLost(QWidget* control, std::function<void()> handler);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    bool ReportsFocusLost(Qt::FocusReason reason) const;
    // Gives the focus to the default button when it can take it.
    void FocusDefaultButton();
    void HandlerFailed(std::exception_ptr failure);
    void ConnectStandardButtons();

    std::exception_ptr pendingFailure_;
    bool running_ = false;  // inside DoModal
    bool ending_ = false;   // EndDialog has been called in this run
    bool standardButtonsConnected_ = false;
    bool handingFocus_ = false;               // FocusDefaultButton is moving the focus
    const QObject* takingOnEnter_ = nullptr;  // the field whose handler Enter runs
    QPointer<QPushButton> defaultButton_;     // the one Enter presses from any other control
    std::unordered_map<const QObject*, std::function<void()>> focusLostHandlers_;
};

}  // namespace qorv
