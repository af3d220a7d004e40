#include "framework/widgets/histogram_processor_run.h"

#include "framework/core/host_services.h"

namespace qorv {
namespace {

// A domain window needs two bins at least.
constexpr int kMinimumLevels = 2;

bool CopyColour(ImageHandle source, ImageHandle destination) {
    const HostServices& host = Host();
    return host.copyColorImage != nullptr && host.copyColorImage(source, 0, destination) != 0;
}

}  // namespace

int RunHistogramProcessorDialog(const ProcessRequest& request, const ProcessorDialogFactory& makeDialog) {
    // The colour plane is the only one these processors work on.
    if (!request.doColour) return -1;
    if (!ReadProcessorConfig() || CurrentProcessorConfig().levels < kMinimumLevels) return -1;
    if (!CopyColour(request.srcColour, request.dstColour)) return -1;
    std::unique_ptr<CProcessorDialog> dialog =
        makeDialog(request.parent, request.keepDialog, request.srcColour, request.dstColour);
    if (dialog->DoModal() != kIdOk) return 0;
    WriteOutput(request.colourModified, 1);
    // A host that gives no place for the dialog does not keep it.
    if (request.keepDialog && request.dialogOut != nullptr) {
        // From now on the host's handle alone decides when the dialog goes,
        // not the window that it was opened over.
        dialog->setParent(nullptr);
        *request.dialogOut = dialog.release();
    }
    return 1;
}

int RunHistogramProcessorNext(const NextRequest& request) {
    if (request.finish) {
        std::unique_ptr<CProcessorDialog> kept(static_cast<CProcessorDialog*>(request.keptDialog));
        return 1;
    }
    if (request.keptDialog == nullptr) return -1;
    auto* dialog = static_cast<CProcessorDialog*>(request.keptDialog);
    if (!CopyColour(request.srcColour, request.dstColour)) return -1;
    return dialog->ReapplyToImage(request.doColour, request.doAlpha, request.srcColour, request.srcAlpha,
                                  request.dstColour, request.dstAlpha)
               ? 1
               : -1;
}

}  // namespace qorv
