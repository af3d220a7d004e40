// The host settings through which the formats keep their defaults: read back
// as text or as a decimal number, written as text.
#pragma once

#include <string>

namespace qorv {

// The leading decimal integer of a text (blanks, a sign, then digits), cut to
// 32 bits; 0 when the text does not start with a number.
long long ParseDecimal(const char* text);

// The stored text of a setting; fallback when the host has none.
std::string ReadSettingText(const char* key, const char* fallback);
// The stored number of a setting, or builtIn when the host has none.
long long ReadSettingNumber(const char* key, long long builtIn);

void WriteSettingText(const char* key, const std::string& value);
// Written as "%lld": a negative number with a leading minus sign.
void WriteSettingNumber(const char* key, long long value);

}  // namespace qorv
