// The GIF plug-in: its descriptors, its documents, its identification rule
// and its default settings.
#include "gif_document.h"
#include "gif_settings_dialog.h"
#include "resource.h"

#include "framework/core/host_services.h"

#include <cstring>

namespace qorv {

namespace {
constexpr char kSignature[] = "GIF";
constexpr std::size_t kSignatureBytes = sizeof kSignature - 1;
}  // namespace

const FormatDescriptors& FormatDescriptorHook() {
    static const FormatDescriptors descriptors{
        .identity = {.displayName = "GIF Format",
                     .kind = PluginKind::FileFormat,
                     .initOut2 = 1,
                     .aboutPageId = gif::kAboutPage,
                     .initOut6 = 1,
                     .services = kFormatServiceList,
                     .exceptionText = ExceptionText::Own},
        .formatId = {0xa0, 0x67, 0xce, 0x04, 0xcc, 0xe9, 0x87, 0x43, 0x8b, 0xd3, 0xfb, 0xc5, 0x0d, 0x65, 0x55,
                     0x8a},
        .defaultExtension = "GIF",
        .extensionList = "GIF",
        .iconGroupId = gif::kIconFormat,
        .flags = {1, 1, 0, 0, 1, 1, 1, 1},
    };
    return descriptors;
}

std::unique_ptr<ImageDocument> NewDocument() {
    return std::make_unique<gif::GifDocument>();
}

bool IdentifyFile(std::FILE* file) {
    char signature[kSignatureBytes] = {};
    if (std::fread(signature, 1, kSignatureBytes, file) != kSignatureBytes) {
        PluginLastMessage().SetFailure("Unable to read file");
        return false;
    }
    return std::memcmp(signature, kSignature, kSignatureBytes) == 0;
}

int EditDefaultProps(HWND parent) {
    gif::GifSettings settings;
    settings.ReadDefaults(Host().readSetting, HostCookieValue());
    std::vector<QuantizerEntry> quantizers;
    ListQuantizers(HostCookieValue(), Host().enumQuantizers, quantizers);
    if (!gif::RunSettingsDialog(parent, gif::DialogMode::Defaults, settings, 0, quantizers)) return 0;
    settings.WriteDefaults(Host().writeSetting, HostCookieValue());
    return 1;
}

}  // namespace qorv
