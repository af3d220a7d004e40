// Putting the source back into the destination once no result stands: one
// piece for every processor, whether a preview was withdrawn or an Apply
// failed.
#include "framework/core/host_services.h"
#include "framework/core/processor_plugin.h"

namespace qorv {

bool CopySourcePlanes(const PlaneSet& planes) {
    const HostServices& host = Host();
    const bool colour = !planes.doColour || (host.copyColorImage != nullptr &&
                                             host.copyColorImage(planes.srcColour, 0, planes.dstColour) != 0);
    const bool alpha = !planes.doAlpha || (host.copyMonoImage != nullptr &&
                                           host.copyMonoImage(planes.srcAlpha, 0, planes.dstAlpha) != 0);
    return colour && alpha;
}

void RestoreSource(const PlaneSet& planes, ImageChangeMode mode) {
    // Told also when a copy was refused: the result is gone either way.
    CopySourcePlanes(planes);
    const HostServices& host = Host();
    if (host.imageChanged != nullptr) host.imageChanged(mode, 0, 0, nullptr, nullptr);
}

void RestoreSource(ImageHandle source, ImageHandle destination) {
    RestoreSource({true, false, source, nullptr, destination, nullptr}, kSameSize);
}

}  // namespace qorv
