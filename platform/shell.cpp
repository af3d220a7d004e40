#include "platform/shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace qorv {

bool OpenWebAddress(const QString& address) {
    const QUrl url = QUrl::fromUserInput(address);
    return url.isValid() && QDesktopServices::openUrl(url);
}

}  // namespace qorv
