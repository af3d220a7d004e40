#include "framework/core/host_services.h"

#include <cstring>

namespace qorv {

void HostServices::Store(int index, void* service) {
    static_assert(sizeof(HostServices) == kServiceCount * sizeof(void*), "one pointer per service index");
    if (index < 0 || index >= kServiceCount) return;
    // The members are laid out in index order, one pointer each.
    std::memcpy(reinterpret_cast<char*>(this) + index * sizeof(void*), &service, sizeof(void*));
}

namespace {
HostServices& HistogramTable() {
    static HostServices table;
    return table;
}
HostCookie& CookieSlot() {
    static HostCookie cookie = nullptr;
    return cookie;
}
}  // namespace

HostServices& Host() {
    static HostServices table;
    return table;
}

HostCookie HostCookieValue() {
    return CookieSlot();
}
void SetHostCookie(HostCookie cookie) {
    CookieSlot() = cookie;
}

const HostServices& HistogramServices() {
    return HistogramTable();
}

void BindHistogramServices(bool bind) {
    if (!bind) return;
    HostServices& own = HistogramTable();
    const HostServices& host = Host();
    own.wrapBuffer = host.wrapBuffer;
    own.releaseWrapper = host.releaseWrapper;
    own.getImageSize = host.getImageSize;
    own.lockMonoRow = host.lockMonoRow;
    own.unlockRow = host.unlockRow;
    own.extractComponent = host.extractComponent;
}

}  // namespace qorv
