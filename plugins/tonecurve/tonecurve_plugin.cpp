// Qorv_ToneCurve, "Histogram Mapping": what the processor exports report, and
// its dialog: the tone-curve dialog.
#include "framework/core/host_services.h"
#include "framework/core/processor_plugin.h"
#include "framework/widgets/histogram_processor_hooks.h"
#include "plugins/tonecurve/resource.h"
#include "plugins/tonecurve/tone_curve_dialog.h"

namespace qorv {

const ProcessorDescriptors& ProcessorDescriptorHook() {
    static const ProcessorDescriptors descriptors{
        {"Histogram Mapping", PluginKind::Processor, 1, tonecurve_ids::kAboutPage, 0, kProcessorServiceList},
        tonecurve_ids::kIconGroup,
        {1, 1, 1, 1, 1, 1, 0}};
    return descriptors;
}

std::unique_ptr<CProcessorDialog> MakeProcessorDialog(QWidget* parent, bool keepDialog, ImageHandle source,
                                                      ImageHandle working) {
    return std::make_unique<tonecurve::CToneCurveDialog>(parent, keepDialog, source, working);
}

}  // namespace qorv
