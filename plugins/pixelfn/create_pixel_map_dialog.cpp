#include "plugins/pixelfn/create_pixel_map_dialog.h"

#include "plugins/pixelfn/resource.h"
#include "ui_create_pixel_map_dialog.h"

#include <QFontDatabase>

namespace qorv::pixelfn {

using namespace pixelfn_ids;

namespace {

// The kind list, in kind order.
constexpr const char* kKindEntries[kPassCount] = {
    "PRESCAN image: proc(Width,Height,Channel)=",
    "PRESCAN row: proc(Y,Width,Height,Channel)=",
    "PRESCAN pixel: proc(Val,X,Y,Width,Height,Channel)=",
    "Per-image: proc(Width,Height,Channel)=",
    "Per-row: proc(Y,Width,Height,Channel)=",
    "Per-pixel: f(Val,X,Y,Width,Height,Channel)=",
};

}  // namespace

CCreatePixelMapDialog::CCreatePixelMapDialog(PixelMapFunction& function, QWidget* parent)
    : CDialog(parent),
      ui_(std::make_unique<Ui::CreatePixelMapDialog>()),
      function_(function),
      rows_(function.variables, 'f'),
      commands_(kIconCommit, kIconCancel) {
    ui_->setupUi(this);
    ui_->sourceEdit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    rows_.AttachForm(*ui_, kVariableChecks, kVariableNames, kVariableFroms, kVariableTos);
    commands_.Attach(ui_->okButton, ui_->cancelButton);
    rows_.Connect(QORV_DIALOG_MESSAGE_MAP(), [this] { UpdateControls(); });
    MapSelChange(ui_->kindCombo, [this] {
        currentKind_ = ui_->kindCombo->currentIndex();
        UpdateControls();
    });
    MapTextChange(ui_->sourceEdit, [this] {
        if (!showing_ && currentKind_ >= 0)
            function_.Source(currentKind_) = ui_->sourceEdit->toPlainText().toStdString();
    });
}

CCreatePixelMapDialog::~CCreatePixelMapDialog() = default;

void CCreatePixelMapDialog::DoDataExchange(DataExchange& exchange) {
    CDialog::DoDataExchange(exchange);
    exchange.Control(ui_->kindCombo, kKindCombo);
    exchange.Control(ui_->sourceEdit, kSourceEdit);
    commands_.DoDataExchange(exchange);
    rows_.DoDataExchange(exchange);
}

void CCreatePixelMapDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    rows_.OnInitDialog();
    for (const char* entry : kKindEntries)
        ui_->kindCombo->addItem(QString::fromUtf8(entry));
    currentKind_ = kPerPixel;
    ui_->kindCombo->setCurrentIndex(currentKind_);
    commands_.OnInitDialog();
    UpdateControls();
    ui_->sourceEdit->setFocus();
}

void CCreatePixelMapDialog::UpdateControls() {
    rows_.Show();
    showing_ = true;
    ui_->sourceEdit->setPlainText(QString::fromStdString(function_.Source(currentKind_)));
    showing_ = false;
}

void CCreatePixelMapDialog::OnOK() {
    if (!rows_.Validate(this)) return;
    CDialog::OnOK();
}

}  // namespace qorv::pixelfn
