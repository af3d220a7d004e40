#include "host/app/plugin_presentation.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace qorv::studio {

namespace {
constexpr int kIconSizes[] = {16, 24, 32, 48, 64};
constexpr QSize kAboutSize(560, 440);

int IconResourceId(const host::PluginLibrary& plugin) {
    switch (plugin.kind()) {
        case PluginKind::Processor:
            return plugin.processorInfo().iconGroupId;
        case PluginKind::FileFormat:
            return plugin.formatInfo().iconGroupId;
        case PluginKind::Viewer:
            return plugin.viewerInfo().iconGroupId1;
        case PluginKind::ColourSpace:
        case PluginKind::Quantizer:
            break;
    }
    return 0;
}
}  // namespace

QIcon PluginIcon(const host::PluginLibrary& plugin) {
    const int id = IconResourceId(plugin);
    if (id == 0) return {};
    const std::string svg = plugin.Resource(kResourceIcon, id);
    if (svg.empty()) return {};
    QSvgRenderer renderer(QByteArray::fromStdString(svg));
    if (!renderer.isValid()) return {};
    QIcon icon;
    for (int size : kIconSizes) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QString AboutPage(const host::PluginLibrary& plugin) {
    if (plugin.aboutPageId() == 0) return {};
    return QString::fromStdString(plugin.Resource(kResourceHtml, plugin.aboutPageId()));
}

void ShowAboutPage(QWidget* parent, const host::PluginLibrary& plugin) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("About %1").arg(QString::fromStdString(plugin.displayName())));
    auto* layout = new QVBoxLayout(&dialog);
    auto* page = new QTextBrowser(&dialog);
    page->setObjectName(QStringLiteral("aboutPage"));
    page->setOpenExternalLinks(true);
    page->setHtml(AboutPage(plugin));
    layout->addWidget(page);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(kAboutSize);
    dialog.exec();
}

QStringList FormatExtensions(const host::PluginLibrary& format) {
    const host::FormatInfo& info = format.formatInfo();
    QStringList extensions;
    const QString preferred = QString::fromStdString(info.defaultExtension).toLower();
    if (!preferred.isEmpty()) extensions << preferred;
    for (const QString& extension : QString::fromStdString(info.extensionList).split(';', Qt::SkipEmptyParts))
        if (!extensions.contains(extension.trimmed().toLower())) extensions << extension.trimmed().toLower();
    return extensions;
}

}  // namespace qorv::studio
