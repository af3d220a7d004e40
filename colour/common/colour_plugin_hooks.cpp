// Lifecycle and default-settings hooks of the colour plug-ins: they hold
// nothing between calls and have no defaults to edit.
#include "framework/core/plugin_identity.h"

namespace qorv {

void LifecycleHook(bool) {}

int EditDefaultProps(HWND) {
    return 1;
}

}  // namespace qorv
