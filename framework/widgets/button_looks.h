// The looks that a dialog gives its image buttons as it opens: each
// button's icons (the one shown pressed and, for a toggle, the one shown
// released) and its tooltip, from one table per dialog.
#pragma once

#include "framework/widgets/image_button.h"

#include <QString>

#include <initializer_list>

namespace qorv {

struct ButtonLook {
    CImageButton* button;
    const char* tip;
    int activeIcon;
    int inactiveIcon = 0;  // none
};

inline void SetButtonLooks(std::initializer_list<ButtonLook> looks) {
    for (const ButtonLook& look : looks) {
        look.button->SetIcon(look.activeIcon, look.inactiveIcon);
        look.button->SetTooltipText(QString::fromUtf8(look.tip));
    }
}

}  // namespace qorv
