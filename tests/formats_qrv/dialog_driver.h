// Drives the modal dialogs that an export runs: a QApplication for the test
// program, and actions that run on the dialog once it is shown.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace qorv::host {

// The test program's application, ended once all tests have run, while Qt's
// own statics are still there.
inline std::unique_ptr<QApplication>& ApplicationSlot() {
    static std::unique_ptr<QApplication> application;
    return application;
}

class ApplicationEnvironment : public ::testing::Environment {
  public:
    void TearDown() override { ApplicationSlot().reset(); }
};

inline QApplication& TestApplication() {
    static int count = 1;
    static char name[] = "format_dialog_tests";
    static char* arguments[] = {name, nullptr};
    if (!ApplicationSlot()) {
        ApplicationSlot() = std::make_unique<QApplication>(count, arguments);
        ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);  // Google Test owns it
    }
    return *ApplicationSlot();
}

// The control of a dialog by its id.
template <class Control = QWidget>
Control* ById(QWidget* dialog, int id) {
    auto* control = dialog->findChild<Control*>(QStringLiteral("id%1").arg(id));
    EXPECT_NE(control, nullptr) << "no control id" << id;
    return control;
}

// Runs act on the next modal dialog once it is shown.
inline void WhenShown(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer(&TestApplication());
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr || !dialog->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        act(dialog);
    });
    timer->start();
}

// Closes the message box that the dialog shows, and tells whether there was one.
inline bool DismissMessageBox() {
    QApplication::processEvents();
    for (int tries = 0; tries < 200; ++tries) {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) {
                box->done(QMessageBox::Ok);
                return true;
            }
        QTest::qWait(5);
    }
    return false;
}

// Replaces the text of an edit as typing would.
inline void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);  // typed over the selection
}

// Picks a combo item as the user would, so that the dialog hears of it.
inline void Choose(QComboBox* combo, int item) {
    combo->setCurrentIndex(item);
    emit combo->activated(item);
}

inline void Click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

// With QORV_DIALOG_SHOTS set, saves a picture of the dialog there.
inline void Shoot(QWidget* dialog, const QString& name) {
    const QByteArray folder = qgetenv("QORV_DIALOG_SHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(QString::fromUtf8(folder));
    dialog->grab().save(QString::fromUtf8(folder) + QStringLiteral("/") + name + QStringLiteral(".png"));
}

// A parent window for the dialogs.
inline std::unique_ptr<QWidget> ParentWindow() {
    TestApplication();
    auto window = std::make_unique<QWidget>();
    window->resize(300, 200);
    window->show();
    return window;
}

}  // namespace qorv::host
