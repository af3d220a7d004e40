// Text that comes from outside (file and component names) made safe to place
// in an HTML document: markup characters become entities and every character
// beyond ASCII a numeric reference, so that the document reads the same in
// any character set.
#pragma once

#include <string>
#include <string_view>

namespace qorv {

std::string EscapeHtml(std::string_view utf8);

}  // namespace qorv
