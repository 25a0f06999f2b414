// Choosing the locale at start, as modern command-line tools do.
#include "platform/host/terminal/host_locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/host/terminal/host_plain.h"

namespace qb {

namespace {

// True for the legacy locale that names no codeset of its own.
bool IsLegacyLocale(const char* name) {
  return name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0;
}

// Moves the character type of the C locale to C.UTF-8 (under either spelling).
void CoerceLegacyLocale() {
  if (!IsLegacyLocale(std::setlocale(LC_CTYPE, nullptr))) return;
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "C.utf8");
}

}  // namespace

// The environment's character type, the one part of the locale the programs
// use (it decides the encoding and the width of characters); a name that
// does not exist leaves the C locale. The others stay C: numbers keep their C
// form and the reasons in the English lines on standard error stay English.
bool PrepareLocale(std::string& error) {
  std::setlocale(LC_CTYPE, "");
  CoerceLegacyLocale();
  const char* codeset = nl_langinfo(CODESET);
  std::string name = codeset ? codeset : "";
  if (name == "UTF-8" || IsGbEncoding(name)) return true;
  // LC_ALL overrides LANG, so the fix names the variable that decides.
  const char* all = std::getenv("LC_ALL");
  std::string fix = all && *all ? "LC_ALL=C.UTF-8" : "LANG=C.UTF-8";
  error = "the locale's character set " + name +
          " cannot show Chinese; use a UTF-8 locale, for example " + fix;
  return false;
}

}  // namespace qb
