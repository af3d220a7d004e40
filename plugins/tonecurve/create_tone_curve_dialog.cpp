#include "plugins/tonecurve/create_tone_curve_dialog.h"

#include "platform/message_box.h"
#include "plugins/tonecurve/resource.h"
#include "plugins/tonecurve/tone_curve.h"
#include "ui_create_tone_curve_dialog.h"

#include <QFontDatabase>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <cstdlib>

namespace qorv::tonecurve {

using namespace tonecurve_ids;

namespace {

// The count as the C library reads a decimal integer: 0 when empty; cut to
// what the count can hold.
std::uint32_t ReadCount(const QString& text) {
    const unsigned long long count = std::strtoull(text.toStdString().c_str(), nullptr, 10);
    return static_cast<std::uint32_t>(std::min<unsigned long long>(count, UINT32_MAX));
}

}  // namespace

CCreateToneCurveDialog::CCreateToneCurveDialog(MappingFunction& definition, QWidget* parent)
    : CDialog(parent),
      ui_(std::make_unique<Ui::CreateToneCurveDialog>()),
      definition_(definition),
      rows_(definition.variables, 'g'),
      commands_(kIconCommit, kIconCancel) {
    ui_->setupUi(this);
    ui_->sourceEdit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ui_->pointsEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ui_->pointsEdit));
    rows_.AttachForm(*ui_, kVariableChecks, kVariableNames, kVariableFroms, kVariableTos);
    commands_.Attach(ui_->okButton, ui_->cancelButton);
    rows_.Connect(QORV_DIALOG_MESSAGE_MAP(), [this] { UpdateControls(); });
    MapTextChange(ui_->pointsEdit, [this] { definition_.pointCount = ReadCount(ui_->pointsEdit->text()); });
    MapClick(ui_->clipButton, [this] { definition_.scaleOutOfRange = false; });
    MapClick(ui_->scaleButton, [this] { definition_.scaleOutOfRange = true; });
    MapTextChange(ui_->sourceEdit, [this] {
        if (!showing_) definition_.text = ui_->sourceEdit->toPlainText().toStdString();
    });
}

CCreateToneCurveDialog::~CCreateToneCurveDialog() = default;

void CCreateToneCurveDialog::DoDataExchange(DataExchange& exchange) {
    CDialog::DoDataExchange(exchange);
    exchange.Control(ui_->sourceEdit, kSourceEdit);
    exchange.Control(ui_->pointsEdit, kPointsEdit);
    exchange.Control(ui_->clipButton, kClipButton);
    exchange.Control(ui_->scaleButton, kScaleButton);
    commands_.DoDataExchange(exchange);
    rows_.DoDataExchange(exchange);
}

void CCreateToneCurveDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    rows_.OnInitDialog();
    commands_.OnInitDialog();
    UpdateControls();
    ui_->sourceEdit->setFocus();
}

void CCreateToneCurveDialog::UpdateControls() {
    rows_.Show();
    ui_->pointsEdit->setText(QString::number(definition_.pointCount));
    ui_->clipButton->setChecked(!definition_.scaleOutOfRange);
    ui_->scaleButton->setChecked(definition_.scaleOutOfRange);
    showing_ = true;
    ui_->sourceEdit->setPlainText(QString::fromStdString(definition_.text));
    showing_ = false;
}

void CCreateToneCurveDialog::OnOK() {
    if (!rows_.Validate(this)) return;
    if (definition_.pointCount < kMinPointCount || definition_.pointCount > kMaxPointCount) {
        ShowMessage(this, QStringLiteral("The number of points must lie between %1 and %2!")
                              .arg(kMinPointCount)
                              .arg(kMaxPointCount));
        ui_->pointsEdit->setFocus();
        return;
    }
    CDialog::OnOK();
}

}  // namespace qorv::tonecurve
