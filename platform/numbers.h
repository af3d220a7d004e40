// Numbers as the dialogs and definition files write and read them, with a
// full stop as the decimal point whatever the process locale says: Qt sets
// the C library's locale from the environment, so printf and strtod would
// write and read "0,500000" on a German desktop.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qorv {

// What printf gives for "%.<precision><conversion>" with conversion 'f', 'e'
// or 'g' in the C locale: FormatNumber(0.5, 'f') is "0.500000" and
// FormatNumber(1e-5) is "1e-05".
std::string FormatNumber(double value, char conversion = 'g', int precision = 6);

// What strtod gives in the C locale: leading blanks are skipped and the
// longest number at the start is read; 0 when there is none.  consumed, when
// given, receives the number of characters read (0 when there is no number).
double ParseNumber(std::string_view text, std::size_t* consumed = nullptr);

// The decimal integer at the start of a field's text, as the dialogs read a
// size or a count: leading blanks skipped, an optional sign, the digits up
// to the first other character; 0 when there are none.  Held to the range
// of int.
int ParseInteger(std::string_view text);

}  // namespace qorv
