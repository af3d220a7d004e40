#include "platform/help.h"

#include "platform/message_box.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <dlfcn.h>

namespace qorv {
namespace {

constexpr int kHelpWidth = 640;
constexpr int kHelpHeight = 520;

}  // namespace

QString LibraryFolder() {
    Dl_info info{};
    // Any function of this static library lies in the library it is linked into.
    if (dladdr(reinterpret_cast<const void*>(&LibraryFolder), &info) == 0 || info.dli_fname == nullptr)
        return {};
    return QFileInfo(QString::fromUtf8(info.dli_fname)).absolutePath();
}

QString HelpFilePath(const QString& pluginName) {
    const QString file = pluginName + QStringLiteral(".chm");
    const QString folder = LibraryFolder();
    return folder.isEmpty() ? file : folder + QLatin1Char('/') + file;
}

bool ShowCompiledHelp(QWidget* parent, const QString& pluginName) {
    const QString path = HelpFilePath(pluginName);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(parent, QStringLiteral("Cannot open the help file %1.").arg(path));
        return false;
    }
    const QString page = QString::fromUtf8(file.readAll());

    // Parented to the asking dialog, so that it stays usable while that
    // dialog runs modally, and closes with it.
    auto* window = new QDialog(parent);
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* browser = new QTextBrowser(window);
    browser->setOpenExternalLinks(true);
    browser->setSearchPaths({QFileInfo(path).absolutePath()});
    browser->setHtml(page);
    // The page's own title says what the help is about; the file's name
    // says less.
    const QString title = browser->documentTitle();
    window->setWindowTitle(title.isEmpty() ? pluginName + QStringLiteral(" Help") : title);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    window->resize(kHelpWidth, kHelpHeight);
    window->show();
    return true;
}

}  // namespace qorv
