// The resampling processor: its identity, and the run hooks of the
// processor exports over its dialog.
#include "resample_dialog.h"
#include "resource.h"

#include "framework/core/host_services.h"

namespace qorv {

const ProcessorDescriptors& ProcessorDescriptorHook() {
    static const ProcessorDescriptors descriptors{
        {"Resample", PluginKind::Processor, 1, rescale::kAboutPage, 0, kProcessorServiceList},
        rescale::kIconGroup,
        {0, 0, 1, 1, 1, 0, 1}};
    return descriptors;
}

// Binds no histogram services: the dialog keeps no histograms.
void LifecycleHook(bool) {}

int RunProcessorDialog(const ProcessRequest& request) {
    return RunSizeDialog<rescale::CResampleDialog>(request);
}

int RunProcessorNext(const NextRequest& request) {
    return RunSizeNext(request);
}

}  // namespace qorv
