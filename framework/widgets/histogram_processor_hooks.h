// The one hook a histogram processor supplies beside its descriptors: its
// dialog.  The lifecycle and run hooks of the processor exports are then
// written once for all of them (the qorv_histogram_processor_hooks objects).
#pragma once

#include "framework/widgets/processor_dialog.h"

#include <memory>

namespace qorv {

// The plug-in's dialog for a parent window, the host's keep flag, the
// source plane and the working plane.
std::unique_ptr<CProcessorDialog> MakeProcessorDialog(QWidget* parent, bool keepDialog, ImageHandle source,
                                                      ImageHandle working);

}  // namespace qorv
