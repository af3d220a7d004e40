#include "plugins/common/widgets/definition_file_list.h"

#include "framework/core/file_utilities.h"
#include "framework/widgets/button_looks.h"
#include "framework/widgets/text_entry_dialog.h"
#include "platform/message_box.h"
#include "platform/text_bytes.h"

#include <QByteArray>
#include <QMessageBox>
#include <QVariant>

#include <vector>

namespace qorv {
namespace {

// Where a file's line keeps the file's name.
constexpr int kFileNameRole = Qt::UserRole;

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
        InsertSorted(name);
    InsertSorted(std::nullopt);
    SelectNew();
}

DefinitionFileList::LineName DefinitionFileList::LineFile(int line) const {
    if (line < 0 || line >= combo_->count()) return std::nullopt;
    const QVariant file = combo_->itemData(line, kFileNameRole);
    if (!file.isValid()) return std::nullopt;
    return file.toByteArray().toStdString();
}

std::string DefinitionFileList::SelectedName() const {
    return LineFile(combo_->currentIndex()).value_or(std::string());
}

bool DefinitionFileList::IsNewSelected() const {
    return HasSelection() && !LineFile(combo_->currentIndex());
}

QString DefinitionFileList::LoadedName() const {
    return loaded_ ? TextOfBytes(*loaded_) : texts_.newName;
}

int DefinitionFileList::FindLine(const LineName& name) const {
    for (int line = 0; line < combo_->count(); ++line) {
        if (LineFile(line) == name) return line;
    }
    return -1;
}

int DefinitionFileList::InsertSorted(const LineName& name) {
    const QString shown = name ? TextOfBytes(*name) : texts_.newName;
    int line = 0;
    while (line < combo_->count() && SortsBefore(combo_->itemText(line), shown))
        ++line;
    combo_->insertItem(line, shown, name ? QVariant(QByteArray::fromStdString(*name)) : QVariant());
    return line;
}

void DefinitionFileList::SelectNew() {
    int line = FindLine(std::nullopt);
    if (line < 0) line = InsertSorted(std::nullopt);
    combo_->setCurrentIndex(line);
    loaded_.reset();
}

void DefinitionFileList::QuerySaveModified(bool modified, const std::function<void()>& save) {
    if (!modified) return;
    // By name: a save may add a line above the remembered one.
    const bool selected = HasSelection();
    const LineName remembered = LineFile(combo_->currentIndex());
    combo_->setCurrentIndex(FindLine(loaded_));
    if (AskYesNo(parent_, texts_.modifiedQuestion)) save();
    combo_->setCurrentIndex(selected ? FindLine(remembered) : -1);
}

bool DefinitionFileList::Save(const std::string& folder, const std::string& currentName,
                              const std::function<bool(const std::string& name)>& save) {
    CTextEntryDialog entry(texts_.saveCaption, texts_.savePrompt, kMaxDefinitionNameLength, parent_);
    const QString shown = TextOfBytes(currentName);
    const bool named = shown != texts_.newName;
    if (named) entry.text = shown;
    if (entry.DoModal() != kIdOk) return false;
    // The name as shown may not be the file's own (Latin-1 is shown, not
    // written): left as it stands, it keeps the current file.
    const std::string name = named && entry.text == shown ? currentName : entry.text.toStdString();
    // A name that would leave the folder, or no name, cannot be saved.
    if (!vtsys::IsValidDefinitionName(name)) {
        ShowMessage(parent_, texts_.saveFailed);
        return false;
    }
    // The very file: its name is no pattern.
    const std::string path = vtsys::DefinitionPath(folder, name, texts_.extension);
    if (vtsys::IsRegularFile(path) && !AskYesNo(parent_, texts_.overwriteQuestion)) return false;
    if (!save(name)) {
        ShowMessage(parent_, texts_.saveFailed);
        return false;
    }
    int line = FindLine(name);
    if (line < 0) line = InsertSorted(name);
    combo_->setCurrentIndex(line);
    loaded_ = name;
    return true;
}

bool DefinitionFileList::Delete(const std::string& folder, const std::string& name) {
    if (!HasSelection()) return false;
    if (!AskYesNo(parent_, texts_.deleteQuestion)) return false;
    vtsys::FileSpec path(vtsys::DefinitionPath(folder, name, texts_.extension));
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
