// The three dialogs of the QRV format as the document calls them; their
// widgets stay behind this header.
#pragma once

#include "qrv_settings.h"

#include <qorv/abi.h>

#include <vector>

namespace qorv {

// The new-file dialog: true on OK, with one spec per image of the new file.
bool RunQrvNewFileDialog(HWND parent, const QrvImageSpec& defaults, std::vector<QrvImageSpec>& specs);

// The default-properties dialog: true on OK, with the edited defaults.
bool RunQrvDefaultPropsDialog(HWND parent, QrvImageSpec& defaults);

// What the read-only image-properties dialog shows.
struct QrvImageFacts {
    int formatVersion = 0;  // shown from 1
    int imageNumber = 0;    // shown from 1
    int imageCount = 0;
    int width = 0;
    int height = 0;
    int type = 0;
};
// True when closed with OK.
bool RunQrvImagePropsDialog(HWND parent, const QrvImageFacts& facts);

}  // namespace qorv
