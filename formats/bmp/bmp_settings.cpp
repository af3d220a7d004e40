#include "bmp_properties.h"

#include "formats/common/format_settings.h"

namespace qorv {

namespace {

constexpr int kDefaultDepth = 24;

constexpr const char* kEndpointKeys[9] = {"DefRedX", "DefRedY", "DefRedZ", "DefGrnX", "DefGrnY",
                                          "DefGrnZ", "DefBluX", "DefBluY", "DefBluZ"};
constexpr const char* kGammaKeys[3] = {"DefRedGamma", "DefGrnGamma", "DefBluGamma"};

}  // namespace

void ReadBmpDefaults(BmpProperties& properties) {
    properties.quantizerName = ReadSettingText("DefQuant", kDefaultQuantizer).substr(0, kTextSize - 1);
    properties.headerType = static_cast<int>(ReadSettingNumber("DefType", kWindows31));
    properties.bitsPerPixel = static_cast<int>(ReadSettingNumber("DefBPP", kDefaultDepth));
    properties.compressed = ReadSettingNumber("DefCompress", 0) != 0;
    properties.bottomUp = ReadSettingNumber("DefBottomUp", 1) != 0;
    properties.width = static_cast<std::uint32_t>(ReadSettingNumber("DefWid", kBuiltInWidth));
    properties.height = static_cast<std::uint32_t>(ReadSettingNumber("DefHt", kBuiltInHeight));
    for (int i = 0; i < 9; ++i)
        properties.endpoints[i] = static_cast<std::int32_t>(ReadSettingNumber(kEndpointKeys[i], 0));
    for (int i = 0; i < 3; ++i)
        properties.gammas[i] = static_cast<std::uint32_t>(ReadSettingNumber(kGammaKeys[i], 0));
}

void WriteBmpDefaults(const BmpProperties& properties) {
    WriteSettingText("DefQuant", properties.quantizerName);
    WriteSettingNumber("DefType", properties.headerType);
    WriteSettingNumber("DefBPP", properties.bitsPerPixel);
    WriteSettingNumber("DefCompress", properties.compressed ? 1 : 0);
    WriteSettingNumber("DefBottomUp", properties.bottomUp ? 1 : 0);
    WriteSettingNumber("DefWid", properties.width);
    WriteSettingNumber("DefHt", properties.height);
    for (int i = 0; i < 9; ++i)
        WriteSettingNumber(kEndpointKeys[i], properties.endpoints[i]);
    for (int i = 0; i < 3; ++i)
        WriteSettingNumber(kGammaKeys[i], properties.gammas[i]);
}

}  // namespace qorv
