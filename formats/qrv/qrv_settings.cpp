#include "qrv_settings.h"

#include "formats/common/format_settings.h"

namespace qorv {

namespace {
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;
}  // namespace

QrvImageSpec ReadQrvDefaults() {
    QrvImageSpec defaults;
    defaults.width = static_cast<int>(ReadSettingNumber("DefWid", kDefaultWidth));
    defaults.height = static_cast<int>(ReadSettingNumber("DefHt", kDefaultHeight));
    defaults.gray = ReadSettingNumber("DefGray", 0) != 0;
    defaults.alpha = ReadSettingNumber("DefAlpha", 0) != 0;
    return defaults;
}

void WriteQrvDefaults(const QrvImageSpec& defaults) {
    WriteSettingNumber("DefWid", defaults.width);
    WriteSettingNumber("DefHt", defaults.height);
    WriteSettingNumber("DefGray", defaults.gray ? 1 : 0);
    WriteSettingNumber("DefAlpha", defaults.alpha ? 1 : 0);
}

}  // namespace qorv
