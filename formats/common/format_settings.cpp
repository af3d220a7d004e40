#include "formats/common/format_settings.h"

#include "framework/core/host_services.h"

#include <cstdint>
#include <string>

namespace qorv {

long long ParseDecimal(const char* text) {
    if (text == nullptr) return 0;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\f' || *text == '\v')
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    std::uint32_t value = 0;  // wraps like a 32-bit field
    for (; *text >= '0' && *text <= '9'; ++text)
        value = value * 10u + static_cast<std::uint32_t>(*text - '0');
    if (negative) value = 0u - value;
    return static_cast<std::int32_t>(value);
}

std::string ReadSettingText(const char* key, const char* fallback) {
    HostReadSettingFn read = Host().readSetting;
    char value[kSettingSize] = {};
    if (read == nullptr || read(HostCookieValue(), key, fallback, value) == 0) return fallback;
    value[kSettingSize - 1] = '\0';
    return value;
}

long long ReadSettingNumber(const char* key, long long builtIn) {
    const std::string fallback = std::to_string(builtIn);
    HostReadSettingFn read = Host().readSetting;
    char value[kSettingSize] = {};
    if (read == nullptr || read(HostCookieValue(), key, fallback.c_str(), value) == 0) return builtIn;
    value[kSettingSize - 1] = '\0';
    return ParseDecimal(value);
}

void WriteSettingText(const char* key, const std::string& value) {
    if (Host().writeSetting != nullptr) Host().writeSetting(HostCookieValue(), key, value.c_str());
}

void WriteSettingNumber(const char* key, long long value) {
    WriteSettingText(key, std::to_string(value));
}

}  // namespace qorv
