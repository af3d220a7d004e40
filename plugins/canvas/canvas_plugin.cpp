// The canvas processor: its identity, and the run hooks of the processor
// exports over its dialog.
#include "redimension_dialog.h"
#include "resource.h"

#include "framework/core/host_services.h"

namespace qorv {

const ProcessorDescriptors& ProcessorDescriptorHook() {
    static const ProcessorDescriptors descriptors{
        {"Redimension", PluginKind::Processor, 1, canvas::kAboutPage, 0, kProcessorServiceList},
        canvas::kIconGroup,
        {0, 0, 1, 1, 1, 0, 1}};
    return descriptors;
}

// Binds no histogram services: the dialog keeps no histograms.
void LifecycleHook(bool) {}

int RunProcessorDialog(const ProcessRequest& request) {
    return RunSizeDialog<canvas::CRedimensionDialog>(request);
}

int RunProcessorNext(const NextRequest& request) {
    return RunSizeNext(request);
}

}  // namespace qorv
