#include "framework/widgets/text_entry_dialog.h"

#include "platform/edit_text.h"
#include "ui_text_entry_dialog.h"

namespace qorv {

using namespace text_entry_ids;

CTextEntryDialog::CTextEntryDialog(const QString& caption, const QString& prompt, int maxLength,
                                   QWidget* parent)
    : CDialog(parent),
      ui_(std::make_unique<Ui::TextEntryDialog>()),
      caption_(caption),
      prompt_(prompt),
      maxLength_(maxLength) {
    ui_->setupUi(this);
}

CTextEntryDialog::~CTextEntryDialog() = default;

void CTextEntryDialog::DoDataExchange(DataExchange& exchange) {
    exchange.Control(ui_->promptLabel, kPrompt);
    exchange.Control(ui_->entryEdit, kEntry);
    exchange.Control(ui_->okButton, kIdOk);
    exchange.Control(ui_->cancelButton, kIdCancel);
    exchange.Text(ui_->entryEdit, text);
}

void CTextEntryDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    setWindowTitle(caption_);
    ui_->promptLabel->setText(prompt_);
    // The name that the caller offers stays whole; only typing is limited.
    LimitTyping(ui_->entryEdit, maxLength_);
    ui_->entryEdit->selectAll();
    ui_->entryEdit->setFocus(Qt::OtherFocusReason);
}

}  // namespace qorv
