#include "host/app/command_line.h"

#include <cstdlib>
#include <string_view>

namespace qorv::studio {

namespace {

constexpr std::string_view kPluginsOption = "--plugins";

// Qt's own options that take a value, which must not be read as files.
bool IsQtOptionWithValue(std::string_view argument) {
    for (std::string_view option :
         {"-platform", "-platformpluginpath", "-platformtheme", "-style", "-stylesheet", "-display",
          "-geometry", "-qwindowgeometry", "-qwindowtitle", "-qwindowicon", "-plugin"})
        if (argument == option) return true;
    return false;
}

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    bool onlyFiles = false;
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (onlyFiles || argument.empty() || argument[0] != '-' || argument == "-") {
            line.files.emplace_back(argument);
        } else if (argument == "--") {
            onlyFiles = true;
        } else if (argument == "--help" || argument == "-h") {
            line.help = true;
        } else if (argument == kPluginsOption) {
            if (index + 1 == argc) {
                line.error = "--plugins needs a folder";
                return line;
            }
            line.pluginFolder = argv[++index];
        } else if (argument.starts_with(std::string(kPluginsOption) + "=")) {
            line.pluginFolder = argument.substr(kPluginsOption.size() + 1);
        } else if (IsQtOptionWithValue(argument)) {
            ++index;
        } else if (argument.starts_with("--")) {
            line.error = "unknown option " + std::string(argument);
            return line;
        }
        // Any other single-dash option is one of Qt's switches (-reverse ...).
    }
    return line;
}

std::string UsageText(const std::string& program) {
    return "Usage: " + program +
           " [--plugins FOLDER] [FILE...]\n"
           "Opens the image files with the format plug-ins that recognise them.\n"
           "\n"
           "  --plugins FOLDER  load the plug-ins from FOLDER instead of the\n"
           "                    plugins folder beside the program\n"
           "  -h, --help        show this text\n"
           "\n"
           "Settings are kept in $XDG_CONFIG_HOME/qorvstudio, definition files in\n"
           "$XDG_DATA_HOME/qorvstudio/definitions.\n";
}

std::string MissingDisplayReason() {
    if (IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY")) return {};
    return "no display found: DISPLAY and WAYLAND_DISPLAY are not set.\n"
           "Start it on a desktop, under xvfb-run, or with QT_QPA_PLATFORM=offscreen.";
}

}  // namespace qorv::studio
