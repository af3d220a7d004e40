// Reading and writing the numbers of program texts, independent of the
// process locale.
#pragma once

#include <string>
#include <string_view>

namespace exprlang {

// The longest prefix of the text that forms a decimal number, with an
// optional sign; 0.0 when there is none.
double ParseDecimalPrefix(std::string_view text);

// Appends plain decimal text (sign, digits, at most one point, no exponent)
// that ParseDecimalPrefix reads back as the same double.
void AppendDecimal(double value, std::string& output);

}  // namespace exprlang
