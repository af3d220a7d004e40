#include "plugins/common/widgets/definition_file_list.h"

#include "framework/core/file_utilities.h"
#include "framework/widgets/button_looks.h"
#include "framework/widgets/text_entry_dialog.h"
#include "platform/message_box.h"

#include <QMessageBox>

#include <vector>

namespace qorv {
namespace {

// The attributes of the files that a save would overwrite: read-only,
// archive, normal and compressed ones.
constexpr unsigned kOverwrittenFileAttributes = 0x8A1;

bool AskYesNo(QWidget* parent, const QString& question) {
    return QMessageBox::question(parent, parent != nullptr ? parent->windowTitle() : QString(), question,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

// The order of a sorted list box: letters alike in either case.
bool SortsBefore(const QString& left, const QString& right) {
    const int folded = left.compare(right, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : left < right;
}

}  // namespace

DefinitionFileList::DefinitionFileList(DefinitionFileTexts texts) : texts_(std::move(texts)) {}

void DefinitionFileList::DoDataExchange(DataExchange& exchange) const {
    exchange.Control(combo_, comboId_);
    for (const DefinitionButton* button : {&buttons_.edit, &buttons_.save, &buttons_.remove})
        exchange.Control(button->button, button->id);
}

void DefinitionFileList::Connect(const DialogMessageMap& map, const DefinitionHandlers& handlers) const {
    map.selChange(combo_, handlers.load);
    map.click(buttons_.edit.button, handlers.edit);
    map.click(buttons_.save.button, handlers.save);
    map.click(buttons_.remove.button, handlers.remove);
}

void DefinitionFileList::OnInitDialog(const std::string& folder) {
    SetButtonLooks({{buttons_.edit.button, buttons_.edit.tip, buttons_.edit.icon},
                    {buttons_.save.button, buttons_.save.tip, buttons_.save.icon},
                    {buttons_.remove.button, buttons_.remove.tip, buttons_.remove.icon}});
    Fill(folder);
}

void DefinitionFileList::EnableButtons(bool modified) const {
    buttons_.save.button->setEnabled(modified);
    buttons_.remove.button->setEnabled(!IsNewSelected());
}

void DefinitionFileList::Fill(const std::string& folder) {
    std::vector<std::string> names;
    vtsys::ListFilesByExtension(folder.c_str(), texts_.extension.c_str(), names);
    combo_->clear();
    for (const std::string& name : names)
        InsertSorted(QString::fromStdString(name));
    InsertSorted(texts_.newName);
    SelectNew();
}

QString DefinitionFileList::SelectedName() const {
    return combo_->currentIndex() >= 0 ? combo_->currentText() : QString();
}

int DefinitionFileList::FindLine(const QString& name) const {
    for (int line = 0; line < combo_->count(); ++line) {
        if (combo_->itemText(line) == name) return line;
    }
    return -1;
}

int DefinitionFileList::InsertSorted(const QString& name) {
    int line = 0;
    while (line < combo_->count() && SortsBefore(combo_->itemText(line), name))
        ++line;
    combo_->insertItem(line, name);
    return line;
}

void DefinitionFileList::SelectNew() {
    int line = FindLine(texts_.newName);
    if (line < 0) line = InsertSorted(texts_.newName);
    combo_->setCurrentIndex(line);
    loaded_ = texts_.newName;
}

void DefinitionFileList::QuerySaveModified(bool modified, const std::function<void()>& save) {
    if (!modified) return;
    // By name: a save may add a line above the remembered one.
    const QString remembered = SelectedName();
    combo_->setCurrentIndex(FindLine(loaded_));
    if (AskYesNo(parent_, texts_.modifiedQuestion)) save();
    combo_->setCurrentIndex(remembered.isNull() ? -1 : FindLine(remembered));
}

bool DefinitionFileList::Save(const std::string& folder, const QString& currentName,
                              const std::function<bool(const std::string& name)>& save) {
    CTextEntryDialog entry(texts_.saveCaption, texts_.savePrompt, kMaxDefinitionNameLength, parent_);
    if (currentName != texts_.newName) entry.text = currentName;
    if (entry.DoModal() != kIdOk) return false;
    const std::string name = entry.text.toStdString();
    // A name that would leave the folder, or no name, cannot be saved.
    if (!vtsys::IsValidDefinitionName(name)) {
        ShowMessage(parent_, texts_.saveFailed);
        return false;
    }
    const std::string path = vtsys::DefinitionPath(folder, name, texts_.extension);
    vtsys::FileFind find(path, kOverwrittenFileAttributes);
    if (find.FindFirst() && !AskYesNo(parent_, texts_.overwriteQuestion)) return false;
    if (!save(name)) {
        ShowMessage(parent_, texts_.saveFailed);
        return false;
    }
    const QString saved = QString::fromStdString(name);
    int line = FindLine(saved);
    if (line < 0) line = InsertSorted(saved);
    combo_->setCurrentIndex(line);
    loaded_ = saved;
    return true;
}

bool DefinitionFileList::Delete(const std::string& folder, const QString& name) {
    if (!HasSelection()) return false;
    if (!AskYesNo(parent_, texts_.deleteQuestion)) return false;
    vtsys::FileSpec path(vtsys::DefinitionPath(folder, name.toStdString(), texts_.extension));
    if (!path.DeleteFile()) {
        ShowMessage(parent_, texts_.deleteFailed);
        return false;
    }
    // The line of the deleted file, wherever the selection stands.
    const int line = FindLine(name);
    if (line >= 0) combo_->removeItem(line);
    return true;
}

}  // namespace qorv
