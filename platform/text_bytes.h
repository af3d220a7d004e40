// Text kept as bytes of no stated encoding (GIF comments, file names), as
// the dialogs show it.
#pragma once

#include <QString>

#include <string_view>

namespace qorv {

// The bytes as UTF-8 where they are valid UTF-8, else as Latin-1, which
// older files and file names commonly hold; latin1, when given, says which
// was taken.  A sequence cut off at the end (a Latin-1 letter last) is not
// valid, and a byte-order mark at the start is kept as a character, so that
// the text gives back the same bytes.
QString TextOfBytes(std::string_view bytes, bool* latin1 = nullptr);

}  // namespace qorv
