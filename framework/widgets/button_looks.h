// The looks that a dialog gives its image buttons as it opens: each
// button's icons (the one shown pressed and, for a toggle, the one shown
// released) and its tooltip, from one table per dialog; and the raised OK
// and Cancel buttons.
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

// The OK and Cancel image buttons of a dialog: their icons, and raised
// rather than flat like the dialog's other image buttons; cancel may be null.
inline void RaiseDialogButtons(CImageButton* ok, int okIcon, CImageButton* cancel, int cancelIcon) {
    ok->SetIcon(okIcon);
    ok->SetFlat(false);
    if (cancel == nullptr) return;
    cancel->SetIcon(cancelIcon);
    cancel->SetFlat(false);
}

}  // namespace qorv
