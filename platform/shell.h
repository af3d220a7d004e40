// Opening a web address in the desktop's browser.
#pragma once

#include <QString>

namespace qorv {

// Hands the address to the desktop; false when it could not be opened.  No
// message is shown either way.
bool OpenWebAddress(const QString& address);

}  // namespace qorv
