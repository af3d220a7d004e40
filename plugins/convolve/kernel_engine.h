// Applying a compiled kernel to one component of an image: the settings of a
// run and the frame of an Apply (which planes are read and written, the
// progress display, the restore after a failure).  KernelDefinition::Process
// does the component work.
#pragma once

#include "plugins/convolve/kernel_definition.h"

#include <qorv/abi.h>

#include <string>

namespace qorv {

// What the processing dialog fixes at an Apply, and every repeat uses.
struct KernelApplySettings {
    unsigned levels = 256;
    unsigned zoneLow = 0;
    unsigned zoneHigh = 255;
    int componentId = kComponentRed;
    BoundaryMode boundaryMode = BoundaryMode::Mirror;
    double boundaryConstant = 0.0;  // in [0, 1]
    int kernelSize = 3;             // of a computed mask
};

// One run of KernelDefinition::Process.
struct KernelRunSettings {
    int componentId = kComponentRed;
    double low = 0.0;  // the domain window [low, high) of processed values
    double high = 1.0;
    BoundaryMode boundaryMode = BoundaryMode::Mirror;
    Sample constantSample = 0;
    int kernelSize = 3;
    unsigned levels = 256;
    // The row-wise paths give the same samples as the sample-wise one; off
    // only to compare the two.
    bool rowPaths = true;
};

enum class ApplyResult {
    Applied,
    // Failed or cancelled; the destination shows the source again.
    Failed,
};

// The frame of an Apply of a compiled kernel: from the destination in
// cumulative mode (through a private copy), else from the source; the
// destination holds the result, or the source again after a failure or a
// cancel.  evaluationError receives the words of a program run that the
// language abandoned, which fails the Apply as well.
ApplyResult ApplyKernelToImage(KernelDefinition& kernel, const KernelApplySettings& settings, bool cumulative,
                               ImageHandle srcColour, ImageHandle dstColour, std::string& evaluationError);

}  // namespace qorv
