// The OK and Cancel buttons of the definition editors (kernel, pixel map,
// tone curve): image buttons under the platform's OK and Cancel ids, raised
// rather than flat, with the plug-in's commit and cancel icons.
#pragma once

#include "framework/widgets/image_button.h"
#include "platform/data_exchange.h"

namespace qorv {

class EditorButtons {
  public:
    EditorButtons(int okIcon, int cancelIcon) : okIcon_(okIcon), cancelIcon_(cancelIcon) {}

    void Attach(CImageButton* ok, CImageButton* cancel) {
        ok_ = ok;
        cancel_ = cancel;
    }
    void DoDataExchange(DataExchange& exchange) const;
    // Icons, and the raised look.
    void OnInitDialog() const;

  private:
    int okIcon_;
    int cancelIcon_;
    CImageButton* ok_ = nullptr;
    CImageButton* cancel_ = nullptr;
};

}  // namespace qorv
