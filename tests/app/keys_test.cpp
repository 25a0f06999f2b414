// A program key that appears in the legend, --help and the overlay from its
// own binding alone (each program's own key lines, manual page and overlay
// are tested with that program).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/help_text.h"
#include "console/key_overlay.h"
#include "console/legend.h"
#include "console/terminal.h"
#include "model/gb2312.h"
#include "platform/fake/fake_console.h"
#include "platform/fake/fake_ports.h"
#include "platform/host/files/host_files.h"
#include "tests/app/keys_fixture.h"
#include "tests/support/app_rules.h"
#include "tests/support/temp_dir.h"

using namespace qb;

namespace {

// A program key of a test program.
void NoAction(Program&) {}

const KeyBinding kExtraKeys[] = {
    {key::F1 + 0x0500,  // F6
     NoAction,
     {.label = "测试",
      .place = {23, 66, 68, 69},
      .help = {"F6", "a key of its own"},
      .overlay = {nullptr, "测试键"}}},
};

}  // namespace

// A key that only a program's own table describes shows in the legend at its
// place, in --help among the program's keys and in the overlay.
TEST(KeyHelp, AProgramKeyFromItsOwnBindingAlone) {
  ProgramRules rules = qbtest::AppRules(ProgramKind::Bootdesk);
  rules.keys.own = kExtraKeys;
  EXPECT_NE(qbtest::KeySection(HelpText(rules)).find("  F6             a key of its own\n"),
            std::string::npos);
  FakeConsole con;
  qbtest::TempDir dir;
  HostFiles files(dir.path());
  FakePorts ports;
  Platform platform{con, files, ports};
  Program p(platform, rules);
  DrawLegend(p);
  EXPECT_EQ(Gb2312ToUtf8(con.Screen().RowBytes(23).substr(65, 7)), "F6:测试");
  std::vector<OverlayLine> lines = OverlayLines(p);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().keys, "F6");
  EXPECT_EQ(lines.front().text, Gb("测试键"));
}
