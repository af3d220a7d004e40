// Qorv_Convolve, "Kernel Processing": what the processor exports report, and
// its dialog: the kernel processing dialog.
#include "framework/core/host_services.h"
#include "framework/core/processor_plugin.h"
#include "framework/widgets/histogram_processor_hooks.h"
#include "plugins/convolve/kernel_processing_dialog.h"
#include "plugins/convolve/resource.h"

namespace qorv {

const ProcessorDescriptors& ProcessorDescriptorHook() {
    static const ProcessorDescriptors descriptors{
        {"Kernel Processing", PluginKind::Processor, 1, convolve_ids::kAboutPage, 0, kProcessorServiceList},
        convolve_ids::kIconGroup,
        {1, 1, 1, 1, 1, 1, 0}};
    return descriptors;
}

std::unique_ptr<CProcessorDialog> MakeProcessorDialog(QWidget* parent, bool keepDialog, ImageHandle source,
                                                      ImageHandle working) {
    return std::make_unique<CKernelProcessingDialog>(parent, keepDialog, source, working);
}

}  // namespace qorv
