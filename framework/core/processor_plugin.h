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

// The planes of one processing request, as the host hands them over.
struct PlaneSet {
    bool doColour = false;
    bool doAlpha = false;
    ImageHandle srcColour = nullptr;
    ImageHandle srcAlpha = nullptr;
    ImageHandle dstColour = nullptr;
    ImageHandle dstAlpha = nullptr;
};

// Copies each source plane asked for into its destination, which takes the
// source's size and samples; false when the host refused a copy.
bool CopySourcePlanes(const PlaneSet& planes);

// Whenever no result stands any more (a changed setting withdrew the
// preview, or an Apply failed or was cancelled): the destination holds the
// source again and the host hears, by the notice that names no plane, that
// nothing stands in it.  So a host that takes the destination at Commit gets
// what the window shows, and an earlier preview does not stay on screen over
// a destination that no longer holds it.  The mode is the processor's own
// notice mode: whether a result may have changed the size.
void RestoreSource(const PlaneSet& planes, ImageChangeMode mode);
// The histogram processors' form: the colour plane, whose size they keep.
void RestoreSource(ImageHandle source, ImageHandle destination);

}  // namespace qorv
