// Driving the real modal dialogs of the mapping plug-ins: controls by id,
// typing, picking list lines, answering the message boxes and nested
// dialogs that a click opens, and mouse drags in a graph.
#pragma once

#include "host/core/host.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <initializer_list>
#include <utility>

namespace qorv::mapping_test {

// The ids of the OK and Cancel buttons of every dialog.
constexpr int kOkButton = 1;
constexpr int kCancelButtonId = 2;

template <class Control = QWidget>
Control* ById(QWidget& dialog, int id) {
    return dialog.findChild<Control*>(QStringLiteral("id%1").arg(id));
}

inline bool Enabled(QWidget& dialog, int id) {
    QWidget* control = ById(dialog, id);
    return control != nullptr && control->isEnabled();
}

inline void Click(QWidget& dialog, int id) {
    auto* button = ById<QAbstractButton>(dialog, id);
    ASSERT_NE(button, nullptr) << "no control " << id;
    ASSERT_TRUE(button->isEnabled()) << "control " << id << " is disabled";
    QTest::mouseClick(button, Qt::LeftButton);
}

// Replaces a field's text by typing, then leaves the field with Tab.
inline void Type(QWidget& dialog, int id, const QString& text) {
    QWidget* control = ById(dialog, id);
    ASSERT_NE(control, nullptr) << "no control " << id;
    // A nested dialog that closed leaves no window active here.
    QWidget* window = control->window();
    if (!window->isActiveWindow()) {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    control->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    } else if (auto* program = qobject_cast<QPlainTextEdit*>(control)) {
        program->selectAll();
        QTest::keyClick(program, Qt::Key_Delete);
        QTest::keyClicks(program, text);
    }
}

// Picks a line of a combo box with the keyboard, as a user does: one arrow
// at a time toward it.  A dialog that answers a line by selecting another
// (a load that fails goes back to the new definition) ends the walk there,
// as it stops a person, rather than sending it round again.
inline void Pick(QWidget& dialog, int id, const QString& line) {
    auto* combo = ById<QComboBox>(dialog, id);
    ASSERT_NE(combo, nullptr) << "no control " << id;
    const int index = combo->findText(line);
    ASSERT_GE(index, 0) << "no line " << line.toStdString();
    combo->setFocus();
    const int direction = combo->currentIndex() < index ? 1 : -1;
    while (combo->currentIndex() != index) {
        const int before = combo->currentIndex();
        QTest::keyClick(combo, direction > 0 ? Qt::Key_Down : Qt::Key_Up);
        if (combo->currentIndex() != before + direction) return;
    }
}

// Runs body on the modal dialog that opens next; closes it with Cancel if
// the body left it open, so that a failed check never hangs the run.
inline void WhenDialogOpens(std::function<void(QDialog&)> body) {
    QTimer::singleShot(0, [body = std::move(body)] {
        QDialog* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            ADD_FAILURE() << "no modal dialog";
            return;
        }
        // Focus and focus-lost notices need the window to be the active one.
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog)) << "the dialog is not the active window";
        body(*dialog);
        if (dialog->isVisible()) dialog->reject();
    });
}

// Answers the message box that opens next with the button, and keeps its text.
// then runs after the answer, to schedule what the answer opens next.
inline void AnswerMessage(QMessageBox::StandardButton answer, QString* text = nullptr,
                          std::function<void()> then = {}) {
    WhenDialogOpens([answer, text, then](QDialog& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        if (box == nullptr) {
            ADD_FAILURE() << "no message box";
            return;
        }
        if (text != nullptr) *text = box->text();
        QAbstractButton* button = box->button(answer);
        if (button == nullptr) button = box->button(QMessageBox::Ok);
        if (then) then();
        button->click();
    });
}

inline void SendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, QPoint at,
                      Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

inline void Drag(QWidget& graph, QPoint from, QPoint to) {
    SendMouse(&graph, QEvent::MouseButtonPress, Qt::LeftButton, from, Qt::LeftButton);
    SendMouse(&graph, QEvent::MouseMove, Qt::NoButton, to, Qt::LeftButton);
    SendMouse(&graph, QEvent::MouseButtonRelease, Qt::LeftButton, to, Qt::NoButton);
}

// The processor exports of a loaded plug-in.
struct ProcessorExports {
    DllImageProcessFn process;
    DllImageProcessNextFn next;

    int Process(host::Plane& source, host::Plane& destination, bool keep, void** kept) {
        int colourModified = 0, alphaModified = 0;
        return process(nullptr, keep ? 1 : 0, 1, 0, source.handle(), nullptr, 0, &colourModified,
                       &alphaModified, destination.handle(), nullptr, kept);
    }
    int Next(void* kept, host::Plane& source, host::Plane& destination) {
        return next(0, kept, 1, 0, source.handle(), nullptr, 0, 0, destination.handle(), nullptr);
    }
    int Finish(void* kept) { return next(1, kept, 0, 0, nullptr, nullptr, 0, 0, nullptr, nullptr); }
};

using ButtonTips = std::initializer_list<std::pair<int, const char*>>;

// Opens the processing dialog and checks each button's tooltip, by id;
// then the editor that editButton opens, whose OK and Cancel stand raised,
// not flat.  Both are cancelled.
inline void ExpectButtonLooks(ProcessorExports& exports, ButtonTips tips, int editButton) {
    host::Plane source(host::PlaneKind::Colour, 8, 6);
    host::Plane destination(host::PlaneKind::Colour);
    WhenDialogOpens([&](QDialog& dialog) {
        for (const auto& [id, tip] : tips) {
            auto* button = ById<QAbstractButton>(dialog, id);
            ASSERT_NE(button, nullptr) << "no control " << id;
            EXPECT_EQ(button->toolTip(), QString::fromUtf8(tip)) << "control " << id;
        }
        WhenDialogOpens([](QDialog& editor) {
            for (int id : {kOkButton, kCancelButtonId}) {
                auto* button = ById<QPushButton>(editor, id);
                ASSERT_NE(button, nullptr) << "no control " << id;
                EXPECT_FALSE(button->isFlat()) << "control " << id;
            }
        });
        Click(dialog, editButton);
        Click(dialog, kCancelButtonId);
    });
    EXPECT_EQ(exports.Process(source, destination, false, nullptr), 0);
}

}  // namespace qorv::mapping_test
