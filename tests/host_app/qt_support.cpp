#include "qt_support.h"

#include <QApplication>
#include <QDialog>

namespace qorv::studio::testing {

namespace {
constexpr int kPollMilliseconds = 10;
}

DialogAccepter::DialogAccepter() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            titles_.push_back(dialog->windowTitle().toStdString());
            dialog->accept();
        }
    });
    timer_.start(kPollMilliseconds);
}

}  // namespace qorv::studio::testing
