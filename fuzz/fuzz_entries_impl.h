// The readers behind the entries of fuzz_entries.h, one file each.
#pragma once

#include "fuzz_entries.h"

#include <exprlang/program.h>

#include <string>

namespace qorv::fuzz {

// Reads the input as a file of the format plug-in Qorv_<formatName>.
bool ReadImageFile(const std::string& formatName, const std::string& extension, FuzzInput input);
// Labels and gotos make loops, which the language lets run for ever, and dim
// takes up to 512 MiB an array: a compiled program is run only when it has no
// backward jump and few arrays.
bool SureToEnd(const ExprFunction& program);
// Compiles the input as a program and runs it when it is sure to end.
bool RunExpression(FuzzInput input);
bool ReadKernelFile(FuzzInput input);
bool ReadPixelMapFile(FuzzInput input);
bool ReadToneCurveFile(FuzzInput input);

}  // namespace qorv::fuzz
