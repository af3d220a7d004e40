// The viewer exports: each runs in the export frame and calls one instance
// hook of the viewer.
#include "viewers/common/viewer_frame.h"

namespace qorv {

namespace {
constexpr ExceptionText kStyle = ExceptionText::Own;
}

const PluginIdentity& DescriptorHook() {
    return ViewerDescriptorHook().identity;
}

// A viewer has no defaults to edit.
int EditDefaultProps(HWND) {
    return 1;
}

}  // namespace qorv

using namespace qorv;

QORV_EXPORT int dllViewerInfo(int* iconGroupId1, int* iconGroupId2, int* outputKind) {
    return RunExport(kStyle, 0, [&] {
        const ViewerDescriptors& descriptors = ViewerDescriptorHook();
        WriteOutput(iconGroupId1, descriptors.iconGroupId1);
        WriteOutput(iconGroupId2, descriptors.iconGroupId2);
        WriteOutput(outputKind, static_cast<int>(descriptors.outputKind));
        return 1;
    });
}

QORV_EXPORT int dllCreateViewerInstance(HWND hostWindow, int instanceId) {
    return RunExport(kStyle, 0, [&] { return CreateViewerInstance(hostWindow, instanceId); });
}

QORV_EXPORT int dllDestroyViewerInstance(int instanceId) {
    return RunExport(kStyle, 0, [&] { return DestroyViewerInstance(instanceId); });
}

QORV_EXPORT int dllFocusViewerInstance(int instanceId, int show) {
    return RunExport(kStyle, 0, [&] { return FocusViewerInstance(instanceId, show != 0); });
}

QORV_EXPORT int dllUpdateViewerInstance(int instanceId, int /*reserved*/, ImageHandle colourImage,
                                        ImageHandle monoImage, int monoComponentId, ImageHandle output) {
    return RunExport(kStyle, 0, [&] {
        return UpdateViewerInstance(instanceId, colourImage, monoImage, monoComponentId, output);
    });
}
