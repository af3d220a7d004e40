// The rows of the fault sweep: the main operation of each plug-in of the
// build, run through its real exports on a small image.
#pragma once

#include "host/core/format_document.h"
#include "tests/fault_sweep/sweep_frame.h"

#include <string>
#include <vector>

namespace qorv::fault_sweep {

// One case for each plug-in operation that the build holds.
std::vector<Case> OperationRows();

// A whole file's bytes; empty when it cannot be read.
Bytes ReadFile(const std::string& path);
void WriteFile(const std::string& path, const Bytes& bytes);

// A new document of the format holding one colour image: the result of
// the first export that did not answer 1, or 1.
int PutColourImage(host::FormatDocument& document, host::Plane& colour);

}  // namespace qorv::fault_sweep
