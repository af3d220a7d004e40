// What the qorvstudio command line asks for: help, a plug-in folder other
// than the one beside the program, and the files to open.
#pragma once

#include <string>
#include <vector>

namespace qorv::studio {

struct CommandLine {
    bool help = false;
    std::string pluginFolder;  // empty: <program folder>/plugins
    std::vector<std::string> files;
    std::string error;  // what was wrong with the arguments, when anything was
};

// Reads the arguments after the program name.  Arguments that Qt itself
// takes (-platform, -style ...) are left for it and not counted as files.
CommandLine ParseCommandLine(int argc, const char* const* argv);

// The text that --help prints.
std::string UsageText(const std::string& program);

// Why a window cannot be shown in this environment, or an empty text.
std::string MissingDisplayReason();

}  // namespace qorv::studio
