// A plug-in that exists only for the tests of the export frame: its display
// name is too long for the host's buffer, and its default-properties export
// throws what the host setting "Throw" asks for.
#include "framework/core/host_services.h"
#include "framework/core/plugin_identity.h"

#include <stdexcept>
#include <string>

namespace qorv {

namespace {
const std::string kLongName(300, 'N');
}

const PluginIdentity& DescriptorHook() {
    static const PluginIdentity identity{kLongName.c_str(),    PluginKind::Processor, 1, 4242, 0,
                                         kProcessorServiceList};
    return identity;
}

void LifecycleHook(bool starting) {
    BindHistogramServices(starting);
}

int EditDefaultProps(HWND) {
    char value[kSettingSize] = {};
    Host().readSetting(HostCookieValue(), "Throw", "", value);
    const std::string what = value;
    if (what == "standard") throw std::runtime_error(std::string(400, 'x'));
    if (what == "length") throw std::length_error("vector too long");
    if (what == "other") throw 42;
    return 1;
}

}  // namespace qorv
