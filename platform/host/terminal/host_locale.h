// The locale the programs run in, settled before the terminal is touched:
// one whose codeset can show Chinese, with the legacy C locale taken as C.UTF-8.
#pragma once

#include <string>

namespace qb {

// Takes the user's character type (LC_CTYPE, as LC_ALL, LC_CTYPE or LANG
// name it); every other part of the locale stays C. The C or POSIX locale
// becomes C.UTF-8 where that exists. False, with a one-line reason
// naming the fix in `error`, when the codeset cannot show Chinese.
bool PrepareLocale(std::string& error);

}  // namespace qb
