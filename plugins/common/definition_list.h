// The list of definition files in a processing dialog (kernels, pixel maps,
// tone curves): the folder's files of one extension and the new
// definition's line in a sorted combo box, and the steps of asking to save a
// modified definition, saving under a name, and deleting a file.  Each
// dialog gives its own texts.  The line of the definition that the dialog
// holds is remembered by its text, so that a line added by a save never
// makes it name another file.
#pragma once

#include <QComboBox>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

namespace qorv {

struct DefinitionTexts {
    const char* extension;         // "pmf"
    const char* newName;           // the line of a new definition
    const char* modifiedQuestion;  // asked before a modified definition is left
    const char* saveCaption;       // the name dialog
    const char* savePrompt;
    const char* overwriteQuestion;  // a file of the name exists
    const char* saveFailed;
    const char* deleteQuestion;
    const char* deleteFailed;
};

// A definition name is at most this long.
inline constexpr int kMaxDefinitionNameLength = 40;

// Yes or No, titled like the parent's window; true for Yes.
bool AskYesNo(QWidget* parent, const QString& question);

class DefinitionList {
  public:
    DefinitionList(const DefinitionTexts& texts, QComboBox* combo, std::string folder);

    const DefinitionTexts& texts() const { return texts_; }
    std::string Path(const std::string& name) const;

    // The folder's files and the current definition's line, which is
    // selected and remembered.
    void Fill(const std::string& currentName);
    // The selected line's text; none when no line is selected.
    std::optional<std::string> Selected() const;
    bool NewSelected() const;
    // Remembers the selected line as the held definition's.
    void RememberSelected();
    // Selects the new definition's line and remembers it.
    void SelectNew();

    // When modified: asks whether to save, with the held definition's line
    // selected during the question; save runs on Yes.  The selection is
    // then put back.
    void QuerySaveModified(QWidget* parent, bool modified, const std::function<void()>& save);
    // Asks for the name to save under (prefilled unless it is the new
    // definition's) and, when the file exists, whether to overwrite it.
    std::optional<std::string> AskSaveName(QWidget* parent, const std::string& currentName) const;
    // After a save: the name's line, added in order when missing, is
    // selected and remembered.
    void Saved(const std::string& name);
    // Asks, then deletes the file of the name; on success the selected line
    // goes.  False when nothing was deleted (after a message on failure).
    bool Delete(QWidget* parent, const std::string& name);

  private:
    int AddLine(const QString& text);
    void Select(const QString& text);

    DefinitionTexts texts_;
    QComboBox* combo_;
    std::string folder_;
    QString remembered_;
};

}  // namespace qorv
