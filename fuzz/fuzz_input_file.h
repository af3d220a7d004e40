// The readers take files, not bytes: each input goes to one file of a folder
// of this process's own, overwritten for the next input and removed with the
// folder when the process ends.
#pragma once

#include "fuzz_entries.h"

#include <string>

namespace qorv::fuzz {

// The folder, created on first use.
const std::string& InputFolder();
// Writes the input to InputFolder()/name.extension and returns its path.
std::string WriteInputFile(FuzzInput input, const std::string& name, const std::string& extension);

}  // namespace qorv::fuzz
