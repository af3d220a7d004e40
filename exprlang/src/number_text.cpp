#include "number_text.h"

#include <array>
#include <charconv>

namespace exprlang {

namespace {

// Enough for the fixed notation of any double: 309 integer digits, a point,
// 767 fraction digits and a sign.
constexpr std::size_t kFixedBufferSize = 1100;
// The tokenizer keeps only this many characters of a number.
constexpr std::size_t kMaxNumberText = 80;

}  // namespace

double ParseDecimalPrefix(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0.0;
    const auto result =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    return result.ec == std::errc{} ? value : 0.0;
}

void AppendDecimal(double value, std::string& output) {
    std::array<char, kFixedBufferSize> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
    // A leading zero before the point costs a character that a long fraction
    // may not have to spare.
    if (text.size() > kMaxNumberText) {
        if (text.substr(0, 2) == "0.") {
            text.remove_prefix(1);
        } else if (text.substr(0, 3) == "-0.") {
            output += '-';
            text.remove_prefix(2);
        }
    }
    output += text;
}

}  // namespace exprlang
