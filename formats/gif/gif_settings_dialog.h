// The one dialog of the GIF plug-in: it edits a settings record with its image
// records, in four modes that differ in the caption and in whose record is
// edited.  The record types are windowless; this entry point is all that the
// document and the plug-in see of the dialog.
#pragma once

#include "gif_settings.h"

#include "formats/common/quantizer_list.h"

#include <vector>

namespace qorv::gif {

enum class DialogMode : int { Defaults = 0, CreateNew = 1, Properties = 2, Save = 3 };

// Runs the dialog modally on settings, owned by parent (none when null),
// showing image firstImage first; true when the user pressed OK.  The colours
// chosen with the colour buttons stay in settings even on Cancel.
bool RunSettingsDialog(HWND parent, DialogMode mode, GifSettings& settings, int firstImage,
                       const std::vector<QuantizerEntry>& quantizers);

}  // namespace qorv::gif
