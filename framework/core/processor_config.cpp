#include "framework/core/host_services.h"
#include "framework/core/processor_plugin.h"

namespace qorv {

ProcessorConfig& CurrentProcessorConfig() {
    static ProcessorConfig config;
    return config;
}

bool ReadProcessorConfig() {
    const HostServices& host = Host();
    if (host.getConfig == nullptr) return false;
    int levels = 0;
    char text1[kTextSize] = {};
    char folder[kTextSize] = {};
    if (host.getConfig(&levels, text1, folder) == 0) return false;
    text1[kTextSize - 1] = folder[kTextSize - 1] = '\0';
    ProcessorConfig& config = CurrentProcessorConfig();
    config.levels = levels;
    config.text1 = text1;
    config.folder = folder;
    return true;
}

}  // namespace qorv
