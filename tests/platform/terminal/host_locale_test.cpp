// The locale at start: the C locale taken as C.UTF-8, Chinese-capable
// codesets kept, others refused with the fix named; output in a GBK locale.
#include "platform/host/terminal/host_locale.h"

#include <gtest/gtest.h>
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/host/display/host_display.h"
#include "platform/host/terminal/host_plain.h"
#include "platform/textmode/ansi_parser.h"
#include "tests/support/made_locales.h"
#include "tests/support/pipe_capture.h"
#include "tests/support/pty_terminal.h"

namespace qbtest {
using namespace qb;
namespace {

// Sets the locale variables for one case (an empty value unsets it).
void SetLocaleEnvironment(const char* lang, const char* all) {
  unsetenv("LC_CTYPE");
  unsetenv("LC_MESSAGES");
  if (*lang)
    setenv("LANG", lang, 1);
  else
    unsetenv("LANG");
  if (*all)
    setenv("LC_ALL", all, 1);
  else
    unsetenv("LC_ALL");
}

TEST(Locale, TheCLocaleBecomesUtf8AndOtherCodesetsAreRefused) {
  ASSERT_TRUE(qbtest::MakeTestLocales()) << "localedef could not make the test locales";
  struct Case {
    const char* lang;
    const char* all;
    bool ok;
    const char* codeset;  // after the call, when ok
    const char* fix;      // named in the error, when refused
  } cases[] = {
      {"", "", true, "UTF-8", ""},
      {"C", "", true, "UTF-8", ""},
      {"POSIX", "", true, "UTF-8", ""},
      {"en_US.ISO-8859-1", "C", true, "UTF-8", ""},
      {"no_SUCH.locale", "", true, "UTF-8", ""},
      {"C.UTF-8", "", true, "UTF-8", ""},
      {"zh_CN.GBK", "", true, "GBK", ""},
      {"en_US.ISO-8859-1", "", false, "", "LANG=C.UTF-8"},
      {"C.UTF-8", "en_US.ISO-8859-1", false, "", "LC_ALL=C.UTF-8"},
  };
  for (const Case& c : cases) {
    SetLocaleEnvironment(c.lang, c.all);
    std::string error;
    bool ok = PrepareLocale(error);
    EXPECT_EQ(ok, c.ok) << c.lang << " / " << c.all;
    if (ok) {
      EXPECT_STREQ(nl_langinfo(CODESET), c.codeset) << c.lang;
      EXPECT_EQ(error, "");
    } else {
      EXPECT_NE(error.find("ISO-8859-1"), std::string::npos) << error;
      EXPECT_NE(error.find(c.fix), std::string::npos) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    }
  }
  SetLocaleEnvironment("", "");
  std::setlocale(LC_ALL, "C");
}

// Everything a PlainOutput writes to a pipe.
std::string PlainText(const std::string& gb) {
  return qbtest::CapturedFromPipe([&](int fd) {
    PlainOutput plain(fd);
    plain.Write(reinterpret_cast<const uint8_t*>(gb.data()), gb.size());
  });
}

TEST(Locale, AGbkLocaleGetsTheGb2312BytesAsTheyAreAndLinesOneColumnWide) {
  ASSERT_TRUE(qbtest::MakeTestLocales()) << "localedef could not make the test locales";
  ASSERT_NE(std::setlocale(LC_ALL, "zh_CN.GBK"), nullptr);
  const std::string gb = "OK \xD6\xD0\xCE\xC4\n";  // 中文
  EXPECT_EQ(PlainText(gb), gb);

  setenv("TERM", "xterm-256color", 1);
  qbtest::PtyTerminal pty(80, 25);
  ASSERT_TRUE(pty.Ok());
  HostDisplay display;
  ASSERT_TRUE(display.Start(pty.Out(), pty.In()));
  TextScreen screen;
  AnsiParser parser(screen);
  // A separator (one cell per byte) and Chinese text after it on the same row.
  const std::string text = "\x1b[3;1H" + std::string(10, '\xCD') + "\xD6\xD0\xCE\xC4!";
  parser.Write(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  display.Paint(screen);
  std::string bytes = pty.Drain();
  EXPECT_NE(bytes.find("\xD6\xD0\xCE\xC4!"), std::string::npos) << testing::PrintToString(bytes);
  EXPECT_EQ(bytes.find("\xE4\xB8\xAD"), std::string::npos) << "no UTF-8 in a GBK locale";
  // GBK's own double line is two columns wide: the separator is the
  // terminal's line drawing, one column per cell, so the text stays at column 11.
  EXPECT_NE(bytes.find("\x1b(0"), std::string::npos) << testing::PrintToString(bytes);
  EXPECT_EQ(bytes.find("\xA8\x54"), std::string::npos) << "GBK's two-column double line";
  display.Stop();
  std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace qbtest
