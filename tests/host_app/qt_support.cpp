#include "qt_support.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

namespace qorv::studio::testing {

namespace {
constexpr int kPollMilliseconds = 10;
}

DialogAccepter::DialogAccepter() {
    Next();
}

void DialogAccepter::Next() {
    QTimer::singleShot(kPollMilliseconds, &context_, [this] { Answer(); });
}

void DialogAccepter::Answer() {
    // The next poll first: the message that OK may raise runs an event loop
    // of its own before OK returns.
    Next();
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    if (auto* message = qobject_cast<QMessageBox*>(dialog)) {
        refusals_.push_back(message->text().toStdString());
        message->accept();
        return;
    }
    titles_.push_back(dialog->windowTitle().toStdString());
    if (refusals_.empty())
        dialog->accept();
    else
        dialog->reject();
}

}  // namespace qorv::studio::testing
