// Puts the process under a German locale, whose numbers have a decimal
// comma, before the application reads it from the environment.
#pragma once

#include <string>

namespace qorv::journey {

// Sets LC_ALL and the C library's locale to German, building the locale
// into a temporary folder when the system has none compiled; the Qt default
// locale becomes German too.  An empty string, or why it cannot be done.
std::string UseGermanLocale();

}  // namespace qorv::journey
