// What an Apply of the mapping processors (pixel map, tone curve) takes
// from the dialog: the histogram levels, the domain window and the
// component.  The dialog keeps it, so that the repeats of a kept dialog
// apply with the settings of the last Apply.
#pragma once

#include <qorv/abi.h>

namespace qorv {

struct ApplySettings {
    int levels = 256;
    int zoneLow = 0;
    int zoneHigh = 255;
    int component = kComponentRed;
};

}  // namespace qorv
