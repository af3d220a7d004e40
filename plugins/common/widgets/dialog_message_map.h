// A dialog's message map as the shared dialog pieces see it: the pieces own
// some of a dialog's controls and hand their notifications to the dialog's
// own mapping, so that they arrive as the platform reports them (user
// clicks only, every text change, focus lost before the click) and run
// guarded.  A dialog builds it with QORV_DIALOG_MESSAGE_MAP inside a member.
#pragma once

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include <functional>

namespace qorv {

struct DialogMessageMap {
    std::function<void(QAbstractButton*, std::function<void()>)> click;
    std::function<void(QLineEdit*, std::function<void()>)> textChange;
    std::function<void(QWidget*, std::function<void()>)> focusLost;
    std::function<void(QComboBox*, std::function<void()>)> selChange;
};

// Inside a member function of a CDialog: the map onto its Map functions.
#define QORV_DIALOG_MESSAGE_MAP()                                                                            \
    (::qorv::DialogMessageMap{                                                                               \
        [this](QAbstractButton* button, std::function<void()> handler) {                                     \
            MapClick(button, std::move(handler));                                                            \
        },                                                                                                   \
        [this](QLineEdit* edit, std::function<void()> handler) { MapTextChange(edit, std::move(handler)); }, \
        [this](QWidget* control, std::function<void()> handler) {                                            \
            MapFocusLost(control, std::move(handler));                                                       \
        },                                                                                                   \
        [this](QComboBox* combo, std::function<void()> handler) {                                            \
            MapSelChange(combo, std::move(handler));                                                         \
        }})

}  // namespace qorv
