// Locales made for a test in a folder of its own (LOCPATH): a GBK one and an
// ISO-8859-1 one, which a build machine seldom has installed.
#pragma once

#include <cstdlib>
#include <string>

namespace qbtest {

// Makes the locales once per process; false when localedef cannot.
inline bool MakeTestLocales() {
  static int made = -1;
  if (made >= 0) return made == 1;
  char dir[] = "/tmp/qb-locales-XXXXXX";
  made = 0;
  if (mkdtemp(dir) == nullptr) return false;
  std::string d = dir;
  std::string make = "localedef -i zh_CN -f GBK " + d + "/zh_CN.GBK >/dev/null 2>&1 && " +
                     "localedef -i en_US -f ISO-8859-1 " + d + "/en_US.ISO-8859-1 >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) return false;
  setenv("LOCPATH", dir, 1);
  made = 1;
  return true;
}

}  // namespace qbtest
