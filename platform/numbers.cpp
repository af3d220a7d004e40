#include "platform/numbers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace qorv {
namespace {

// Room for "%f" of the largest double (309 digits) with any sensible precision.
constexpr std::size_t kNumberBufferSize = 512;
constexpr int kMaxPrecision = 100;

std::chars_format FormatOf(char conversion) {
    switch (conversion) {
        case 'f':
            return std::chars_format::fixed;
        case 'e':
            return std::chars_format::scientific;
        case 'g':
            return std::chars_format::general;
        default:
            throw std::invalid_argument("FormatNumber: conversion must be f, e or g");
    }
}

bool IsBlank(char character) {
    return character == ' ' || character == '\t' || character == '\n' || character == '\v' ||
           character == '\f' || character == '\r';
}

}  // namespace

std::string FormatNumber(double value, char conversion, int precision) {
    if (precision < 0 || precision > kMaxPrecision)
        throw std::invalid_argument("FormatNumber: bad precision");
    std::array<char, kNumberBufferSize> buffer{};
    // to_chars with a precision is defined as printf in the C locale.
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, FormatOf(conversion), precision);
    if (result.ec != std::errc()) throw std::length_error("FormatNumber: number too long");
    return std::string(buffer.data(), result.ptr);
}

double ParseNumber(std::string_view text, std::size_t* consumed) {
    std::size_t start = 0;
    while (start < text.size() && IsBlank(text[start]))
        ++start;
    bool negative = false;
    std::size_t digits = start;
    // from_chars takes a minus sign but not a plus sign; strtod takes both.
    if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) {
        negative = text[digits] == '-';
        ++digits;
    }
    double value = 0.0;
    const char* first = text.data() + digits;
    const char* last = text.data() + text.size();
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    // A sign after the sign ("+-1") is no number for strtod either.
    const bool signAfterSign = first != last && (*first == '+' || *first == '-');
    if (result.ptr == first || signAfterSign) {
        if (consumed != nullptr) *consumed = 0;
        return 0.0;
    }
    if (consumed != nullptr) *consumed = static_cast<std::size_t>(result.ptr - text.data());
    // Out of range: from_chars leaves value alone, strtod gives HUGE_VAL or 0
    // keeping the sign; the digits tell which.
    if (result.ec == std::errc::result_out_of_range) {
        const std::string_view number(first, static_cast<std::size_t>(result.ptr - first));
        const auto exponent = number.find_first_of("eE");
        const bool tiny =
            exponent != std::string_view::npos && number.size() > exponent + 1 && number[exponent + 1] == '-';
        value = tiny ? 0.0 : HUGE_VAL;
    }
    return negative ? -value : value;
}

int ParseInteger(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    // Past int's range the digits no longer matter: the result saturates.
    constexpr long long kBeyondInt = 1LL << 32;
    long long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = std::min(value * 10 + (text[at] - '0'), kBeyondInt);
    return static_cast<int>(std::clamp<long long>(negative ? -value : value, INT_MIN, INT_MAX));
}

}  // namespace qorv
