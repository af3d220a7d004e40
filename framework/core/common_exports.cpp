// The four exports that every plug-in library has.
#include "framework/core/host_services.h"
#include "framework/core/plugin_identity.h"

namespace qorv {
namespace {
const PluginIdentity*& IdentitySlot() {
    static const PluginIdentity* identity = nullptr;
    return identity;
}
ExceptionText Style() {
    const PluginIdentity* identity = IdentitySlot();
    return identity != nullptr ? identity->exceptionText : ExceptionText::Own;
}
}  // namespace

const PluginIdentity* CurrentIdentity() {
    return IdentitySlot();
}

}  // namespace qorv

using namespace qorv;

QORV_EXPORT int dllInit(HostCookie cookie, GetProcFn getProc, char* displayName, int* initOut1, int* initOut2,
                        int* kind, int* aboutPageId, int* initOut5, int* initOut6) {
    return RunExport(Style(), 0, [&] {
        const PluginIdentity& identity = DescriptorHook();
        IdentitySlot() = &identity;
        SetHostCookie(cookie);
        for (int index : identity.services)
            Host().Store(index, getProc != nullptr ? getProc(index) : nullptr);
        CopyHostText(displayName, identity.displayName);
        WriteOutput(initOut1, 1);
        WriteOutput(initOut2, identity.initOut2);
        WriteOutput(kind, static_cast<int>(identity.kind));
        WriteOutput(aboutPageId, identity.aboutPageId);
        WriteOutput(initOut6, identity.initOut6);
        WriteOutput(initOut5, 0);
        LifecycleHook(true);
        return 1;
    });
}

QORV_EXPORT int dllDeinit() {
    return RunExport(Style(), 0, [] {
        LifecycleHook(false);
        return 1;
    });
}

QORV_EXPORT int dllGetLastMessage(int* severity, char* text) {
    return RunExport(
        Style(), 0,
        [&] {
            const LastMessage& message = PluginLastMessage();
            WriteOutput(severity, message.severity);
            CopyHostText(text, message.text);
            return 1;
        },
        false);
}

QORV_EXPORT int dllEditDefaultProps(HWND parent) {
    return RunExport(Style(), -1, [&] { return EditDefaultProps(parent); });
}
