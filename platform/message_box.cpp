#include "platform/message_box.h"

#include <QMessageBox>

namespace qorv {
namespace {

QString TitleFor(const QWidget* parent) {
    return parent != nullptr ? parent->window()->windowTitle() : QString();
}

}  // namespace

void ShowMessage(QWidget* parent, const QString& text) {
    QMessageBox::warning(parent, TitleFor(parent), text);
}

void ShowError(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, TitleFor(parent), text);
}

}  // namespace qorv
