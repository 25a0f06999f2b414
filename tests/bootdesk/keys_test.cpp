// BOOTDESK's keys as its tables describe them: its --help key lines and files,
// its manual page's KEYS section against the tables, texts its screens can
// show, and the key overlay in the normal mode and in gap mode.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/help_text.h"
#include "bootdesk/bootdesk_rules.h"
#include "console/key_overlay.h"
#include "console/terminal.h"
#include "model/gb2312.h"
#include "tests/app/keys_fixture.h"

using namespace qb;

// --help's key lines, laid out from the tables: the common keys, then the
// program's own and its gap mode's keys.
TEST(KeyHelp, KeyLinesOfTheProgram) {
  EXPECT_EQ(qbtest::KeySection(HelpText(kBootdeskRules)),
            qbtest::kCommonKeyLines +
                "  F5             print the adjustment pattern of a setting (gap-setting models;\n"
                "                 F1 then sends and goes back to the mode list)\n"
                "  Alt+1 ... Alt+0 stand for F1 ... F10 on terminals that keep those keys.\n");
}

// The files section of --help names the model-file patterns and the
// SelectionFile, and no data files.
TEST(KeyHelp, FilesSectionOfTheProgram) {
  std::string boot = HelpText(kBootdeskRules);
  EXPECT_NE(boot.find("\n  *.STA and *.GAP   the model files"), std::string::npos);
  EXPECT_NE(boot.find("\n  BOOTDESK.DEF      the last model chosen"), std::string::npos);
  EXPECT_EQ(boot.find("._PR"), std::string::npos);
}

// Every key that a table binds to an action or describes in --help has its
// line in --help and a tag in the manual page, "?" among them.
TEST(KeyHelp, EveryKeyIsInHelpAndInTheManualPage) {
  qbtest::ExpectEveryKeyInHelpAndInTheManualPage(kBootdeskRules);
}

// Every label and overlay text fits where it is shown, in every mode.
TEST(KeyHelp, TextsFitTheScreens) {
  qbtest::ExpectTextsFitTheScreens(kBootdeskRules);
}

// The lines follow the lookup: the mode's keys, the program's, the shared
// ones; a silent key (gap mode's F3, F5 outside gap mode) and an unavailable
// one (F2 and F10 after a pattern) are left out; a mode key without a text of
// its own shows the shared text.
TEST(KeyOverlay, LinesOfEachMode) {
  struct Case {
    const char* name;
    const char* mode;
    int items;
    bool patternPrinted;
    std::vector<std::string> keys;
  } cases[] = {
      {"bootdesk two pages",
       "Standard",
       30,
       false,
       {"↑↓←→", "PgUp PgDn", "回车", "F1", "F2", "F3", "F4", "F10", "?"}},
      {"gap", "Gap setting", 5, false, {"回车", "F1", "F2", "F5", "F10", "↑↓←→", "F4", "?"}},
      {"gap after a pattern", "Gap setting", 5, true, {"回车", "F1", "F5", "↑↓←→", "F4", "?"}},
  };
  for (const Case& c : cases) {
    qbtest::OverlayRig r(kBootdeskRules);
    r.Enter(c.items, c.mode);
    r.p.main.PatternPrinted = c.patternPrinted ? 1 : 0;
    qbtest::ExpectOverlayKeys(r, c.keys, c.name);
    for (const OverlayLine& l : OverlayLines(r.p)) {
      if (l.keys == "F1") {
        EXPECT_EQ(l.text,
                  Gb(std::strcmp(c.mode, "Gap setting") == 0 ? "执行：发送设置，然后回到模式列表"
                                                             : "执行：把设置发送到打印机"))
            << c.name;
      }
    }
  }
}

// Any key closes the overlay, leaves the screen as it was and does nothing
// else, in the normal mode and in gap mode before and after a pattern.
TEST(KeyOverlay, AnyKeyClosesItAndTheScreenIsAsBefore) {
  qbtest::ExpectAnyKeyClosesTheOverlay(kBootdeskRules, "Standard", false);
  qbtest::ExpectAnyKeyClosesTheOverlay(kBootdeskRules, "Gap setting", false);
  qbtest::ExpectAnyKeyClosesTheOverlay(kBootdeskRules, "Gap setting", true);
}
