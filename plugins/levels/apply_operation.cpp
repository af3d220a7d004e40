// One Apply of a histogram operation, as the dialog's Apply command and the
// repeat on a further image run it: under the host's progress, restoring the
// working plane when the operation fails.
#include "framework/core/host_guards.h"
#include "framework/core/processor_plugin.h"
#include "plugins/levels/histogram_operations.h"

namespace qorv::levels {
namespace {

constexpr const char* kProgressText = "Applying histogram function";

bool RunOperation(AppliedSettings& settings, ComponentBuffer& component, ImageHandle source,
                  ImageHandle working) {
    const ValueWindow window = WindowOfBins(settings.low, settings.high, settings.levels);
    const double shift = static_cast<double>(settings.amount) / settings.levels;
    const int id = settings.componentId;
    switch (settings.mode) {
        case HistogramOperation::Shift:
            return ShiftComponent(component, source, working, id, shift, window);
        case HistogramOperation::Rotate:
            return RotateComponent(component, source, working, id, shift, window);
        case HistogramOperation::Scale: {
            const double factor = HistogramScaleFactor(static_cast<unsigned>(settings.levels),
                                                       settings.amount, settings.high, settings.low);
            return ScaleComponent(component, source, working, id, factor, window);
        }
        case HistogramOperation::Reverse:
            return ReverseComponent(component, source, working, id, window);
        case HistogramOperation::Equalize:
            return EqualizeComponent(component, settings.equalizeMap, source, working, id, window);
    }
    return true;  // no operation of ours: nothing to do
}

}  // namespace

bool ApplyHistogramOperation(AppliedSettings& settings, ComponentBuffer& component, ImageHandle original,
                             ImageHandle source, ImageHandle working) {
    const HostServices& host = Host();
    ImageSize size;
    if (!GetImageSize(host, working, size)) {
        RestoreSource(original, working);
        return false;
    }
    ProgressScope progress(host, HostCookieValue());
    progress.Begin(size.height, nullptr, kProgressText);
    if (!RunOperation(settings, component, source, working)) {
        RestoreSource(original, working);
        return false;
    }
    progress.End();
    if (host.imageChanged != nullptr) host.imageChanged(kSameSize, 1, 0, working, nullptr);
    return true;
}

}  // namespace qorv::levels
