// A colour space that exists only for the viewer tests: it gives the host
// three components whose names need escaping in HTML, one of them as long as
// the host's name buffer allows.
#include "framework/core/host_services.h"
#include "framework/core/plugin_identity.h"

#include <qorv/sample.h>

#include <cstring>
#include <string>

namespace qorv {

const PluginIdentity& DescriptorHook() {
    static const PluginIdentity identity{"Naming Space",          PluginKind::ColourSpace, 0, 0, 0,
                                         kColourSpaceServiceList, ExceptionText::Generic};
    return identity;
}
void LifecycleHook(bool) {}
int EditDefaultProps(HWND) {
    return 1;
}

}  // namespace qorv

using namespace qorv;

QORV_EXPORT int dllColorSpaceInfo(char* name1, char* name2, char* name3, Sample* tint1, Sample* tint2,
                                  Sample* tint3) {
    CopyHostText(name1, "<Luma & \"Key\">");
    CopyHostText(name2, "Gr\xC3\xBCn's");
    CopyHostText(name3, std::string(kTextSize - 1, 'L'));
    const Sample tints[3][3] = {{kSampleMax, kSampleMax, kSampleMax}, {0, kSampleMax / 2, 0}, {0, 0, 0}};
    std::memcpy(tint1, tints[0], sizeof(tints[0]));
    std::memcpy(tint2, tints[1], sizeof(tints[1]));
    std::memcpy(tint3, tints[2], sizeof(tints[2]));
    return 1;
}
