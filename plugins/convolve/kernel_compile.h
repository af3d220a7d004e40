// Compiling a whole kernel, as the processing dialog does whenever it takes
// a kernel from the editor or from a file.
#pragma once

#include "plugins/convolve/kernel_definition.h"

#include <string>

namespace qorv {

// Compiles every program in order, stopping at the first that fails; false
// with the message to show ("Per-row Function parse error:\n..." and the
// language's words).
bool CompileKernelPrograms(KernelDefinition& kernel, std::string& message);

}  // namespace qorv
