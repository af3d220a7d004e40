// The viewer export frame: what a viewer plug-in tells the frame about itself
// and the instance hooks that the five viewer exports call.  Each viewer
// library defines the hooks declared here, and LifecycleHook of the common
// frame; the frame defines DescriptorHook and EditDefaultProps for them.
#pragma once

#include "framework/core/host_guards.h"
#include "framework/core/host_services.h"
#include "framework/core/plugin_identity.h"

namespace qorv {

struct ViewerDescriptors {
    PluginIdentity identity;
    int iconGroupId1;
    int iconGroupId2;
    ViewerOutputKind outputKind;
};

// Supplied by the viewer.
const ViewerDescriptors& ViewerDescriptorHook();

// The instance hooks.  The host names each instance by an identifier of its
// own choosing; results are those of the exports: 1 done, 0 failed.
int CreateViewerInstance(HWND hostWindow, int instanceId);
int DestroyViewerInstance(int instanceId);
int FocusViewerInstance(int instanceId, bool show);
// Renders the instance's view of the colour image (or, when there is none,
// of the mono image) into output; 0 when the user cancelled, an image could
// not be read or the output could not be written.
int UpdateViewerInstance(int instanceId, ImageHandle colourImage, ImageHandle monoImage, int monoComponentId,
                         ImageHandle output);

// How the stages of an update ended, and the export's result for it: a
// cancelled update returns at once, leaving the progress without its end
// notice (the host ended it); a failed one ends the progress.
enum class UpdateOutcome { Done, Failed, Cancelled };

inline int UpdateResult(UpdateOutcome outcome, ProgressScope& progress) {
    if (outcome == UpdateOutcome::Cancelled) progress.Abandon();
    return outcome == UpdateOutcome::Done ? 1 : 0;
}

// The end notice that an update with no image sends in place of a progress.
inline void EndProgressWithoutBegin() {
    const HostServices& host = Host();
    if (host.progress != nullptr) host.progress(HostCookieValue(), kProgressEnd, 0, nullptr, nullptr);
}

}  // namespace qorv
