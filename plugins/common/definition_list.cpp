#include "plugins/common/definition_list.h"

#include "framework/core/file_utilities.h"
#include "framework/widgets/text_entry_dialog.h"
#include "platform/message_box.h"

#include <QMessageBox>

#include <algorithm>
#include <filesystem>

namespace qorv {

bool AskYesNo(QWidget* parent, const QString& question) {
    const QString title = parent != nullptr ? parent->window()->windowTitle() : QString();
    return QMessageBox::question(parent, title, question, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

DefinitionList::DefinitionList(const DefinitionTexts& texts, QComboBox* combo, std::string folder)
    : texts_(texts), combo_(combo), folder_(std::move(folder)) {}

std::string DefinitionList::Path(const std::string& name) const {
    return vtsys::DefinitionPath(folder_, name, texts_.extension);
}

int DefinitionList::AddLine(const QString& text) {
    // In the order of a sorted list box: letters compared without case.
    int position = 0;
    while (position < combo_->count() &&
           QString::compare(combo_->itemText(position), text, Qt::CaseInsensitive) <= 0)
        ++position;
    combo_->insertItem(position, text);
    return position;
}

void DefinitionList::Select(const QString& text) {
    combo_->setCurrentIndex(combo_->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void DefinitionList::Fill(const std::string& currentName) {
    combo_->clear();
    std::vector<std::string> names;
    vtsys::ListFilesByExtension(folder_.c_str(), texts_.extension, names);
    for (const std::string& name : names)
        AddLine(QString::fromStdString(name));
    const QString current = QString::fromStdString(currentName);
    if (combo_->findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) AddLine(current);
    Select(current);
    remembered_ = current;
}

std::optional<std::string> DefinitionList::Selected() const {
    if (combo_->currentIndex() < 0) return std::nullopt;
    return combo_->currentText().toStdString();
}

bool DefinitionList::NewSelected() const {
    return combo_->currentIndex() >= 0 && combo_->currentText() == QString::fromUtf8(texts_.newName);
}

void DefinitionList::RememberSelected() {
    remembered_ = combo_->currentText();
}

void DefinitionList::SelectNew() {
    const QString newName = QString::fromUtf8(texts_.newName);
    if (combo_->findText(newName, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) AddLine(newName);
    Select(newName);
    remembered_ = newName;
}

void DefinitionList::QuerySaveModified(QWidget* parent, bool modified, const std::function<void()>& save) {
    if (!modified) return;
    const int selected = combo_->currentIndex();
    const QString selectedText = combo_->currentText();
    Select(remembered_);
    if (AskYesNo(parent, QString::fromUtf8(texts_.modifiedQuestion))) save();
    // A save may have added a line: the selection is found again by its text.
    if (selected < 0) {
        combo_->setCurrentIndex(-1);
    } else {
        Select(selectedText);
    }
}

std::optional<std::string> DefinitionList::AskSaveName(QWidget* parent,
                                                       const std::string& currentName) const {
    CTextEntryDialog entry(QString::fromUtf8(texts_.saveCaption), QString::fromUtf8(texts_.savePrompt),
                           kMaxDefinitionNameLength, parent);
    if (currentName != texts_.newName) entry.text = QString::fromStdString(currentName);
    if (entry.DoModal() != kIdOk) return std::nullopt;
    const std::string name = entry.text.toStdString();
    // The new definition's line names no file, and a name names a file in
    // the folder, never elsewhere.
    if (!vtsys::IsValidDefinitionName(name) || name == texts_.newName) {
        ShowMessage(parent, QStringLiteral("\"%1\" cannot be used as a file name.").arg(entry.text));
        return std::nullopt;
    }
    std::error_code ignored;
    if (std::filesystem::exists(Path(name), ignored) &&
        !AskYesNo(parent, QString::fromUtf8(texts_.overwriteQuestion)))
        return std::nullopt;
    return name;
}

void DefinitionList::Saved(const std::string& name) {
    const QString text = QString::fromStdString(name);
    if (combo_->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) AddLine(text);
    Select(text);
    remembered_ = text;
}

bool DefinitionList::Delete(QWidget* parent, const std::string& name) {
    if (combo_->currentIndex() < 0) return false;
    if (!AskYesNo(parent, QString::fromUtf8(texts_.deleteQuestion))) return false;
    vtsys::FileSpec file(Path(name));
    if (!file.DeleteFile()) {
        ShowMessage(parent, QString::fromUtf8(texts_.deleteFailed));
        return false;
    }
    combo_->removeItem(combo_->currentIndex());
    return true;
}

}  // namespace qorv
