// The image-processor family: what dllImageProcessorInfo reports, the two
// requests that the processor exports hand to the plug-in, and the host
// configuration that the histogram processors read.
#pragma once

#include "framework/core/plugin_identity.h"

#include <array>
#include <string>

namespace qorv {

struct ProcessorDescriptors {
    PluginIdentity identity;
    int iconGroupId;
    std::array<int, 7> flags;
};

// The arguments of dllImageProcess.
struct ProcessRequest {
    HWND parent;
    bool keepDialog;
    bool doColour;
    bool doAlpha;
    ImageHandle srcColour;
    ImageHandle srcAlpha;
    ImageHandle dstColour;
    ImageHandle dstAlpha;
    int* colourModified;
    int* alphaModified;
    void** dialogOut;
};

// The arguments of dllImageProcessNext.
struct NextRequest {
    bool finish;
    void* keptDialog;
    bool doColour;
    bool doAlpha;
    ImageHandle srcColour;
    ImageHandle srcAlpha;
    ImageHandle dstColour;
    ImageHandle dstAlpha;
};

// Supplied by each processor plug-in.  The results are those of the exports:
// 1 committed, 0 cancelled, -1 error; RunProcessorNext gives 1 or -1.
const ProcessorDescriptors& ProcessorDescriptorHook();
int RunProcessorDialog(const ProcessRequest& request);
int RunProcessorNext(const NextRequest& request);

// The host configuration as the last dllImageProcess read it.
struct ProcessorConfig {
    int levels = 256;
    std::string text1;
    std::string folder;  // definition files
};
ProcessorConfig& CurrentProcessorConfig();
// Reads the configuration through HostGetConfig; false when the host fails.
bool ReadProcessorConfig();

// After an Apply that failed or was cancelled: the destination holds the
// source again, and the host hears that no result stands in it, so that the
// window shows what a Commit would give (an earlier preview would otherwise
// stay on screen over a destination that no longer holds it).
void RestoreSourceAfterFailedApply(ImageHandle source, ImageHandle destination);

}  // namespace qorv
