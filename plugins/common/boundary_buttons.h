// The four boundary-mode buttons of a processing dialog (Mirror, Periodic,
// Extended Edge, Constant) with the field of the constant: one of the four
// is always pressed, and the constant can be typed only in Constant mode.
#pragma once

#include "framework/widgets/image_button.h"

#include <qorv/abi.h>

#include <QLineEdit>

#include <array>

namespace qorv {

inline constexpr int kBoundaryModeCount = 4;

struct BoundaryButtonIcons {
    int pressed;
    int released;
};

class BoundaryButtons {
  public:
    // Buttons and icons in mode order; sets icons, tips and the pressed mode.
    void Attach(const std::array<CImageButton*, kBoundaryModeCount>& buttons, QLineEdit* constantEdit,
                const std::array<BoundaryButtonIcons, kBoundaryModeCount>& icons, int mode, double constant);

    // After a click on the button of mode: false when the click released the
    // current mode's button, which is pressed again.  Otherwise the previous
    // button is released and the constant field follows the mode.
    bool Clicked(int mode, double constant);
    // The constant typed into the field, kept inside [0,1] (0 for no
    // number) and shown again.
    double ConstantEntered();

    int mode() const { return mode_; }

  private:
    void ShowConstant(double constant);

    std::array<CImageButton*, kBoundaryModeCount> buttons_{};
    QLineEdit* constantEdit_ = nullptr;
    int mode_ = static_cast<int>(BoundaryMode::Mirror);
};

}  // namespace qorv
