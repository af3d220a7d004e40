// The one QApplication of the platform tests, made on first use.
#pragma once

#include <QWidget>

namespace qorv::test {

void EnsureApplication();

// Shows the window and waits until it is active, so that focus and hover
// events reach it as they do on a desktop.
bool ShowActive(QWidget& window);

}  // namespace qorv::test
