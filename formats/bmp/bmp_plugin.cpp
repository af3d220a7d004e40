// Qorv_BMP: Windows and OS/2 bitmap files.  Its identity, its documents and
// its default settings.
#include "bmp_document.h"
#include "bmp_properties.h"
#include "formats/common/image_document.h"
#include "formats/common/quantizer_list.h"
#include "framework/core/host_services.h"
#include "resource.h"

namespace qorv {

const FormatDescriptors& FormatDescriptorHook() {
    static const FormatDescriptors descriptors{
        {"Bitmap Format", PluginKind::FileFormat, 1, IDR_BMP_ABOUT, 1, kFormatServiceList},
        {0xec, 0x54, 0xad, 0xac, 0x7b, 0x3f, 0x96, 0x45, 0x8c, 0xae, 0x8c, 0xae, 0x3b, 0x8f, 0x1c, 0x4d},
        "BMP",
        "BMP;DIB",
        IDI_BMP_FORMAT,
        {1, 1, 0, 0, 0, 1, 1, 1}};
    return descriptors;
}

std::unique_ptr<ImageDocument> NewDocument() {
    return std::make_unique<BmpDocument>();
}

bool IdentifyFile(std::FILE* file) {
    return HasBmpSignature(file);
}

int EditDefaultProps(HWND parent) {
    BmpProperties defaults;
    ListQuantizers(HostCookieValue(), Host().enumQuantizers, defaults.quantizers);
    ReadBmpDefaults(defaults);
    if (!RunBmpPropertiesDialog(parent, BmpDialogMode::Defaults, defaults)) return 0;
    WriteBmpDefaults(defaults);
    return 1;
}

}  // namespace qorv
