// Qorv_PixelFn, "Pixel Processing": what the processor exports report, and
// its dialog: the pixel-map dialog.
#include "framework/core/host_services.h"
#include "framework/core/processor_plugin.h"
#include "framework/widgets/histogram_processor_hooks.h"
#include "plugins/pixelfn/pixel_map_dialog.h"
#include "plugins/pixelfn/resource.h"

namespace qorv {

const ProcessorDescriptors& ProcessorDescriptorHook() {
    static const ProcessorDescriptors descriptors{
        {"Pixel Processing", PluginKind::Processor, 1, pixelfn_ids::kAboutPage, 0, kProcessorServiceList},
        pixelfn_ids::kIconGroup,
        {1, 1, 1, 1, 1, 1, 0}};
    return descriptors;
}

std::unique_ptr<CProcessorDialog> MakeProcessorDialog(QWidget* parent, bool keepDialog, ImageHandle source,
                                                      ImageHandle working) {
    return std::make_unique<pixelfn::CPixelMapDialog>(parent, keepDialog, source, working);
}

}  // namespace qorv
