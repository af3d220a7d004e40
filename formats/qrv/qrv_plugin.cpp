// Qorv_QRV: the native file format, several grey or RGB images with optional
// alpha at full sample depth.  Its identity, its documents and its defaults.
#include "formats/common/image_document.h"
#include "framework/core/host_services.h"
#include "qrv_dialogs.h"
#include "qrv_document.h"
#include "qrv_file_layout.h"
#include "resource.h"

#include <cstring>

namespace qorv {

const FormatDescriptors& FormatDescriptorHook() {
    static const FormatDescriptors descriptors{
        {"QRV Format", PluginKind::FileFormat, 0, IDR_QRV_ABOUT, 1, kFormatServiceList},
        {0xbc, 0x38, 0x04, 0x7d, 0x00, 0x38, 0xbf, 0x46, 0x86, 0x23, 0x04, 0x1a, 0xbe, 0xa5, 0xa2, 0xaa},
        "QRV",
        "QRV",
        IDI_QRV_FORMAT,
        {1, 1, 1, 1, 1, 1, 0, 1}};
    return descriptors;
}

std::unique_ptr<ImageDocument> NewDocument() {
    return std::make_unique<QrvDocument>();
}

bool IdentifyFile(std::FILE* file) {
    std::uint8_t start[sizeof(kQrvMagic) + 1];
    return std::fread(start, 1, sizeof(start), file) == sizeof(start) &&
           std::memcmp(start, kQrvMagic, sizeof(kQrvMagic)) == 0 && start[sizeof(kQrvMagic)] == kQrvVersion;
}

int EditDefaultProps(HWND parent) {
    QrvImageSpec defaults = ReadQrvDefaults();
    if (!RunQrvDefaultPropsDialog(parent, defaults)) return 0;
    WriteQrvDefaults(defaults);
    return 1;
}

}  // namespace qorv
