// The list of a processing dialog's definition files (kernels, pixel maps,
// tone curves) and the flows around it: fill it from the definition folder,
// ask to save a modified definition before it is left, save under a name
// (asking before an overwrite), delete.  The list is kept sorted; the line
// of the definition the dialog holds is remembered by its name, so that a
// line added by a save never makes it name another file.  Each file's line
// keeps the file's name as the folder gives it, byte for byte, so that a
// name that is no UTF-8 (an old Latin-1 one) still opens and deletes its
// file; it is shown as Latin-1.
#pragma once

#include "framework/widgets/image_button.h"
#include "platform/data_exchange.h"
#include "plugins/common/widgets/dialog_message_map.h"

#include <QComboBox>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

namespace qorv {

// The words and names of one kind of definition.
struct DefinitionFileTexts {
    QString newName;            // "<NEW KERNEL>"
    std::string extension;      // "krn"
    QString saveCaption;        // "Save Kernel"
    QString savePrompt;         // "Enter a name for this kernel:"
    QString overwriteQuestion;  // "A kernel with the same name currently exists.\n..."
    QString saveFailed;         // "Unable to save kernel file"
    QString deleteQuestion;     // "Are you sure you want to delete\nthis kernel file?"
    QString deleteFailed;       // "Unable to delete the kernel file"
    QString modifiedQuestion;   // "The current kernel has been modified.\nDo you wish to save it?"
};

inline constexpr int kMaxDefinitionNameLength = 40;

// One of the buttons beside the list: the control, its id, its icon and its
// tooltip.
struct DefinitionButton {
    CImageButton* button;
    int id;
    int icon;
    const char* tip;
};
struct DefinitionButtons {
    DefinitionButton edit;
    DefinitionButton save;
    DefinitionButton remove;
};
// What the dialog does when the list's selection changes and when each
// button is clicked.
struct DefinitionHandlers {
    std::function<void()> load;
    std::function<void()> edit;
    std::function<void()> save;
    std::function<void()> remove;
};

class DefinitionFileList {
  public:
    explicit DefinitionFileList(DefinitionFileTexts texts);

    void Attach(QComboBox* combo, QWidget* parent) {
        combo_ = combo;
        parent_ = parent;
    }
    // The list's id and the edit, save and delete buttons beside it.
    void AttachButtons(int comboId, const DefinitionButtons& buttons) {
        comboId_ = comboId;
        buttons_ = buttons;
    }
    void DoDataExchange(DataExchange& exchange) const;
    void Connect(const DialogMessageMap& map, const DefinitionHandlers& handlers) const;
    // The buttons' icons and tooltips, then Fill.
    void OnInitDialog(const std::string& folder);
    // Save is enabled when the definition is modified, Delete unless the
    // new name's line is selected (also when none is).
    void EnableButtons(bool modified) const;

    // The folder's files of the kind, sorted, and the new name, which is
    // selected and becomes the loaded line.
    void Fill(const std::string& folder);

    // The name of the selected line's file, as the folder gives it; empty
    // when none is selected, for the new name's line, and for the line of a
    // file named by its extension alone.
    std::string SelectedName() const;
    // The new name's line is selected (not a file of the same name).
    bool IsNewSelected() const;
    bool HasSelection() const { return combo_->currentIndex() >= 0; }
    // Selects the new name's line and makes it the loaded one.
    void SelectNew();
    // The selected line becomes the loaded one.
    void MarkSelectedLoaded() { loaded_ = LineFile(combo_->currentIndex()); }
    // The loaded line's text.
    QString LoadedName() const;

    // When modified: shows the loaded line while asking whether to save,
    // runs save on Yes, then selects again the line that was selected.
    void QuerySaveModified(bool modified, const std::function<void()>& save);

    // Asks for a name (pre-filled with currentName unless it is the new
    // name) and, before an overwrite of that very file, whether to go on;
    // save(name) writes the file.  A pre-filled name taken as it stands is
    // the current file's name, byte for byte.  On success the name's line
    // is selected (added when missing) and loaded; true.
    bool Save(const std::string& folder, const std::string& currentName,
              const std::function<bool(const std::string& name)>& save);

    // Asks, then deletes folder/name.extension; on success the name's line
    // is removed and true returned (the dialog then starts a new
    // definition).  Nothing when no line is selected.
    bool Delete(const std::string& folder, const std::string& name);

  private:
    // A line's file name, or none for the new name's line (and for no line).
    using LineName = std::optional<std::string>;
    LineName LineFile(int line) const;
    int FindLine(const LineName& name) const;
    int InsertSorted(const LineName& name);

    DefinitionFileTexts texts_;
    QComboBox* combo_ = nullptr;
    int comboId_ = 0;
    DefinitionButtons buttons_{};
    QWidget* parent_ = nullptr;
    LineName loaded_;
};

}  // namespace qorv
