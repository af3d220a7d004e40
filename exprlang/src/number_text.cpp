#include "number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace exprlang {

namespace {

// Enough for the fixed notation of any double: 309 integer digits, a point,
// 767 fraction digits and a sign.
constexpr std::size_t kFixedBufferSize = 1100;
// 1 and this many zeros is past the largest double (about 1.8e308).
constexpr std::size_t kDigitsPastTheLargestDouble = 309;

}  // namespace

double ParseDecimalPrefix(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0.0;
    const auto result =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    if (result.ec != std::errc::result_out_of_range) return result.ec == std::errc{} ? value : 0.0;
    // Out of range as the C library's reading has it: too large is an
    // infinity, too small a zero, each with the number's sign.
    const bool negative = text.front() == '-';
    const std::string_view whole = text.substr(0, text.find('.'));
    const bool large = whole.find_first_of("123456789") != std::string_view::npos;
    const double magnitude = large ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}

void AppendDecimal(double value, std::string& output) {
    // A number too large for a double reads as an infinity, which has no
    // decimal text of its own: the smallest such number stands for it.
    if (std::isinf(value)) {
        if (value < 0) output += '-';
        output += '1';
        output.append(kDigitsPastTheLargestDouble, '0');
        return;
    }
    std::array<char, kFixedBufferSize> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    const std::string_view text(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
    output += text;
}

}  // namespace exprlang
