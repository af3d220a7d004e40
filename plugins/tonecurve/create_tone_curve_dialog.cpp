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
      rows_(definition.variables, 'g') {
    ui_->setupUi(this);
    ui_->sourceEdit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    ui_->pointsEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ui_->pointsEdit));
    std::array<VariableRowControls, kUserVariableCount> rows = {{
        {ui_->variableCheckA, ui_->variableNameA, ui_->variableFromA, ui_->variableToA},
        {ui_->variableCheckB, ui_->variableNameB, ui_->variableFromB, ui_->variableToB},
        {ui_->variableCheckC, ui_->variableNameC, ui_->variableFromC, ui_->variableToC},
        {ui_->variableCheckD, ui_->variableNameD, ui_->variableFromD, ui_->variableToD},
        {ui_->variableCheckE, ui_->variableNameE, ui_->variableFromE, ui_->variableToE},
    }};
    std::array<VariableRowIds, kUserVariableCount> rowIds{};
    for (int row = 0; row < kUserVariableCount; ++row)
        rowIds[row] = {kVariableChecks[row], kVariableNames[row], kVariableFroms[row], kVariableTos[row]};
    rows_.Attach(rows, rowIds);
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
    exchange.Control(ui_->okButton, kIdOk);
    exchange.Control(ui_->cancelButton, kIdCancel);
    rows_.DoDataExchange(exchange);
}

void CCreateToneCurveDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    rows_.OnInitDialog();
    ui_->okButton->SetIcon(kIconCommit);
    ui_->cancelButton->SetIcon(kIconCancel);
    ui_->okButton->SetFlat(false);
    ui_->cancelButton->SetFlat(false);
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
