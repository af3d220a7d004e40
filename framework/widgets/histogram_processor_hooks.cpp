// The lifecycle and run hooks of every histogram processor, over the
// dialog the plug-in makes.
#include "framework/widgets/histogram_processor_hooks.h"

#include "framework/core/host_services.h"
#include "framework/core/processor_plugin.h"
#include "framework/widgets/histogram_processor_run.h"

namespace qorv {

void LifecycleHook(bool starting) {
    BindHistogramServices(starting);
}

int RunProcessorDialog(const ProcessRequest& request) {
    return RunHistogramProcessorDialog(request, MakeProcessorDialog);
}

int RunProcessorNext(const NextRequest& request) {
    return RunHistogramProcessorNext(request);
}

}  // namespace qorv
