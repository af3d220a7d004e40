#include "plugins/common/boundary_buttons.h"

#include "platform/numbers.h"

#include <cmath>

namespace qorv {
namespace {

constexpr const char* kTips[kBoundaryModeCount] = {
    "Mirror Boundary Handling",
    "Periodic Boundary Handling",
    "Extended Edge Boundary Handling",
    "Constant Boundary Handling",
};
constexpr int kConstantMode = static_cast<int>(BoundaryMode::Constant);

}  // namespace

void BoundaryButtons::Attach(const std::array<CImageButton*, kBoundaryModeCount>& buttons,
                             QLineEdit* constantEdit,
                             const std::array<BoundaryButtonIcons, kBoundaryModeCount>& icons, int mode,
                             double constant) {
    buttons_ = buttons;
    constantEdit_ = constantEdit;
    mode_ = mode;
    for (int index = 0; index < kBoundaryModeCount; ++index) {
        buttons_[index]->setCheckable(true);
        buttons_[index]->SetIcon(icons[index].pressed, icons[index].released);
        buttons_[index]->SetTooltipText(QString::fromUtf8(kTips[index]));
        buttons_[index]->SetCheck(index == mode);
    }
    ShowConstant(constant);
}

void BoundaryButtons::ShowConstant(double constant) {
    const bool constantMode = mode_ == kConstantMode;
    constantEdit_->setText(constantMode ? QString::fromStdString(FormatNumber(constant, 'f')) : QString());
    constantEdit_->setEnabled(constantMode);
}

bool BoundaryButtons::Clicked(int mode, double constant) {
    if (!buttons_[mode]->GetCheck()) {
        buttons_[mode]->SetCheck(true);
        return false;
    }
    if (mode != mode_) buttons_[mode_]->SetCheck(false);
    mode_ = mode;
    ShowConstant(constant);
    return true;
}

double BoundaryButtons::ConstantEntered() {
    double value = ParseNumber(constantEdit_->text().toStdString());
    if (value >= 1.0) {
        value = 1.0;
    } else if (!(value >= 0.0)) {
        value = 0.0;
    }
    constantEdit_->setText(QString::fromStdString(FormatNumber(value, 'f')));
    return value;
}

}  // namespace qorv
