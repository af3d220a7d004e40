// The small modal dialog in which the definition dialogs ask for one line of
// text, such as the name under which a definition is saved.
#pragma once

#include "platform/dialog.h"

#include <QString>

#include <memory>

namespace Ui {
class TextEntryDialog;
}

namespace qorv {

// Ids of the dialog and its controls.
namespace text_entry_ids {
constexpr int kDialog = 10171;
constexpr int kPrompt = 10169;
constexpr int kEntry = 10170;
}  // namespace text_entry_ids

class CTextEntryDialog : public CDialog {
    Q_OBJECT

  public:
    CTextEntryDialog(const QString& caption, const QString& prompt, int maxLength, QWidget* parent = nullptr);
    ~CTextEntryDialog() override;

    // Shown in the field when the dialog opens; after OK, what was entered.
    QString text;

  protected:
    void OnInitDialog() override;
    void DoDataExchange(DataExchange& exchange) override;

  private:
    std::unique_ptr<Ui::TextEntryDialog> ui_;
    QString caption_;
    QString prompt_;
    int maxLength_;
};

}  // namespace qorv
