#include "plugins/common/widgets/boundary_buttons.h"

#include "framework/widgets/button_looks.h"
#include "platform/edit_text.h"
#include "platform/numbers.h"

#include <cmath>

namespace qorv {
namespace {

constexpr const char* kTips[kBoundaryModeCount] = {"Mirror Boundary Handling", "Periodic Boundary Handling",
                                                   "Extended Edge Boundary Handling",
                                                   "Constant Boundary Handling"};

}  // namespace

void BoundaryButtons::Attach(const std::array<CImageButton*, kBoundaryModeCount>& buttons,
                             QLineEdit* constantEdit, const BoundaryButtonIds& ids) {
    buttons_ = buttons;
    constantEdit_ = constantEdit;
    ids_ = ids;
}

void BoundaryButtons::DoDataExchange(DataExchange& exchange) const {
    for (int mode = 0; mode < kBoundaryModeCount; ++mode)
        exchange.Control(buttons_[mode], ids_.buttons[mode]);
    if (constantEdit_ != nullptr) exchange.Control(constantEdit_, ids_.constantEdit);
}

void BoundaryButtons::Connect(const DialogMessageMap& map, const std::function<void()>& changed) {
    for (int mode = 0; mode < kBoundaryModeCount; ++mode)
        map.click(buttons_[mode], [this, mode, changed] { OnButton(mode, changed); });
    if (constantEdit_ != nullptr) map.focusLost(constantEdit_, [this, changed] { OnConstant(changed); });
}

void BoundaryButtons::OnInitDialog() {
    for (int mode = 0; mode < kBoundaryModeCount; ++mode) {
        buttons_[mode]->setCheckable(true);
        SetButtonLooks({{buttons_[mode], kTips[mode], ids_.pressedIcons[mode], ids_.releasedIcons[mode]}});
        buttons_[mode]->SetCheck(mode == static_cast<int>(mode_));
    }
    ShowConstant();
}

void BoundaryButtons::ShowConstant() {
    if (constantEdit_ == nullptr) return;
    const bool constant = mode_ == BoundaryMode::Constant;
    SetEditText(constantEdit_,
                constant ? QString::fromStdString(FormatNumber(constant_, constantFormat_)) : QString());
    constantEdit_->setEnabled(constant);
}

void BoundaryButtons::OnButton(int mode, const std::function<void()>& changed) {
    // The click released the current mode's button: it cannot be switched
    // off, only replaced.
    if (!buttons_[mode]->GetCheck()) {
        buttons_[mode]->SetCheck(true);
        return;
    }
    buttons_[static_cast<int>(mode_)]->SetCheck(false);
    mode_ = static_cast<BoundaryMode>(mode);
    ShowConstant();
    changed();
}

void BoundaryButtons::OnConstant(const std::function<void()>& changed) {
    const double typed = ParseNumber(constantEdit_->text().toStdString());
    constant_ = typed >= 1.0 ? 1.0 : (typed >= 0.0 ? typed : 0.0);
    SetEditText(constantEdit_, QString::fromStdString(FormatNumber(constant_, constantFormat_)));
    changed();
}

}  // namespace qorv
