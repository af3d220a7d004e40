#include "host/app/conversation.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace qorv::studio {

namespace {

QString Pattern(const QStringList& extensions) {
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns << "*." + extension;
    return patterns.join(' ');
}

QString FilterOf(const FormatChoice& choice) {
    return QStringLiteral("%1 (%2)").arg(choice.name, Pattern(choice.extensions));
}

}  // namespace

QStringList Conversation::AskOpenPaths(QWidget* parent, const std::vector<FormatChoice>& formats) {
    QStringList all;
    QStringList filters;
    for (const FormatChoice& choice : formats) {
        all << choice.extensions;
        filters << FilterOf(choice);
    }
    filters.prepend(QStringLiteral("All images (%1)").arg(Pattern(all)));
    filters << QStringLiteral("All files (*)");
    return QFileDialog::getOpenFileNames(parent, QStringLiteral("Open"), {}, filters.join(";;"));
}

std::optional<SaveTarget> Conversation::AskSaveTarget(QWidget* parent,
                                                      const std::vector<FormatChoice>& formats,
                                                      const QString& suggestedPath,
                                                      host::PluginLibrary* suggestedFormat) {
    QFileDialog dialog(parent, QStringLiteral("Save As"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList filters;
    QString selected;
    for (const FormatChoice& choice : formats) {
        filters << FilterOf(choice);
        if (choice.format == suggestedFormat) selected = filters.back();
    }
    dialog.setNameFilters(filters);
    if (!selected.isEmpty()) dialog.selectNameFilter(selected);
    if (!suggestedPath.isEmpty()) dialog.selectFile(suggestedPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    QString path = dialog.selectedFiles().front();
    const QString suffix = QFileInfo(path).suffix().toLower();
    const FormatChoice* chosen = nullptr;
    // A typed extension of a known format picks that format; else the filter.
    for (const FormatChoice& choice : formats)
        if (chosen == nullptr && choice.extensions.contains(suffix)) chosen = &choice;
    for (const FormatChoice& choice : formats)
        if (chosen == nullptr && FilterOf(choice) == dialog.selectedNameFilter()) chosen = &choice;
    if (chosen == nullptr) return std::nullopt;
    if (!chosen->extensions.contains(suffix)) path += "." + chosen->extensions.front();
    return SaveTarget{path, chosen->format};
}

UnsavedAnswer Conversation::AskUnsaved(QWidget* parent, const QString& documentName) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Unsaved changes"),
                    QStringLiteral("Save the changes to %1 before closing it?").arg(documentName),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setInformativeText(QStringLiteral("Without saving, the changes are lost."));
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
        case QMessageBox::Save:
            return UnsavedAnswer::Save;
        case QMessageBox::Discard:
            return UnsavedAnswer::Discard;
        default:
            return UnsavedAnswer::Cancel;
    }
}

QString LossesText(const QString& formatName, const host::SaveLosses& losses) {
    QStringList lost;
    if (losses.alpha) lost << QStringLiteral("the transparency (alpha)");
    if (losses.images == 1) lost << QStringLiteral("the second image");
    if (losses.images > 1) lost << QStringLiteral("images 2 to %1").arg(losses.images + 1);
    const bool several = lost.size() > 1 || losses.images > 1;
    return QStringLiteral("%1 cannot hold %2; %3 not be saved.")
        .arg(formatName, lost.join(QStringLiteral(" or ")),
             several ? QStringLiteral("they will") : QStringLiteral("it will"));
}

bool Conversation::AcceptLosses(QWidget* parent, const QString& formatName, const host::SaveLosses& losses) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Save As %1").arg(formatName),
                    LossesText(formatName, losses), QMessageBox::Cancel, parent);
    QPushButton* save = box.addButton(QStringLiteral("Save Anyway"), QMessageBox::AcceptRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == save;
}

void Conversation::ShowFailure(QWidget* parent, const QString& title, const host::DocumentFailure& failure) {
    QMessageBox box(QMessageBox::Critical, title, QString::fromStdString(failure.action()), QMessageBox::Ok,
                    parent);
    // A path is not broken at its slashes.
    QString details = QStringLiteral("<p style=\"white-space:pre\">File: %1</p>")
                          .arg(QString::fromStdString(failure.file()).toHtmlEscaped());
    if (!failure.pluginMessage().empty())
        details += QStringLiteral("<p>The plug-in says: %1</p>")
                       .arg(QString::fromStdString(failure.pluginMessage()).toHtmlEscaped());
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(details);
    box.exec();
}

void Conversation::ShowMessage(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox::warning(parent, title, text);
}

}  // namespace qorv::studio
