// Qorv_Levels, "Histogram Processing": what the processor exports report, and
// its dialog: the levels dialog.
#include "framework/core/host_services.h"
#include "framework/core/processor_plugin.h"
#include "framework/widgets/histogram_processor_hooks.h"
#include "plugins/levels/levels_dialog.h"
#include "plugins/levels/resource.h"

namespace qorv {

const ProcessorDescriptors& ProcessorDescriptorHook() {
    static const ProcessorDescriptors descriptors{
        {"Histogram Processing", PluginKind::Processor, 1, levels_ids::kAboutPage, 0, kProcessorServiceList},
        levels_ids::kIconGroup,
        {1, 1, 1, 1, 1, 1, 0}};
    return descriptors;
}

std::unique_ptr<CProcessorDialog> MakeProcessorDialog(QWidget* parent, bool keepDialog, ImageHandle source,
                                                      ImageHandle working) {
    return std::make_unique<levels::CHistogramProcessingDialog>(parent, keepDialog, source, working);
}

}  // namespace qorv
