// The run hooks of the histogram processors, written once: the modal run of
// a processor dialog on the current image, and the repeat or release of a
// dialog that the host kept.
#pragma once

#include "framework/core/processor_plugin.h"
#include "framework/widgets/processor_dialog.h"

#include <functional>
#include <memory>

namespace qorv {

// Makes the plug-in's dialog for a parent window, the host's keep flag, the
// source plane and the working plane.
using ProcessorDialogFactory = std::function<std::unique_ptr<CProcessorDialog>(
    QWidget* parent, bool keepDialog, ImageHandle source, ImageHandle working)>;

// 1 committed, 0 cancelled, -1 when the request cannot be served.
int RunHistogramProcessorDialog(const ProcessRequest& request, const ProcessorDialogFactory& makeDialog);
// 1, or -1 when the copy or the repeat failed.
int RunHistogramProcessorNext(const NextRequest& request);

}  // namespace qorv
