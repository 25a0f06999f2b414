// The main program on the stand-in rules: the start paths, the exits and
// their messages, the prompts and the unbound keys of the settings screen
// (each program's own NavLevel transitions and keys are tested with it).
#include <gtest/gtest.h>

#include <string>

#include "app/run.h"
#include "app/settings_screen.h"
#include "app/shared_keys.h"
#include "console/dialogs.h"
#include "console/terminal.h"
#include "model/catalogue.h"
#include "tests/app/run_fixture.h"
#include "tests/support/app_rules.h"
#include "tests/support/mem_files.h"

using namespace qb;
using qbtest::G;
using Rig = qbtest::AppRig;

namespace {

using qbtest::AddModel;
using qbtest::BootFolder;
using qbtest::Ch;
using qbtest::RunUntilKeysOut;
using qbtest::Selection;

const std::string kEnd = "\x1b[2J";

}  // namespace

// Without the ANSI driver: message 15 alone, and nothing else is touched.
TEST(MainProgram, NoAnsiDriver) {
  Rig r;
  BootFolder(r);
  r.con.SetAnsiPresent(false);
  uint32_t vector = r.con.BreakVector();
  std::string report;
  EXPECT_EQ(RunMainProgram(r.platform, qbtest::AppRules(qb::ProgramKind::Bootdesk), report), 1);
  EXPECT_EQ(report, "the terminal cannot be driven");
  EXPECT_EQ(r.con.Output(),
            MessageText(qbtest::AppRules(qb::ProgramKind::Bootdesk), MsgNoAnsiDriver) +
                std::string("\n"));
  EXPECT_EQ(r.con.FullScreenBegins(), 0);
  EXPECT_EQ(r.con.BreakVector(), vector);
}

// The start paths: what the SelectionFile leads to and what is printed at the end.
TEST(MainProgram, StartPathsAndExitMessages) {
  struct Case {
    const char* what;
    bool models;
    const char* selection;  // nullptr: no SelectionFile
    std::initializer_list<uint16_t> keys;
    bool selectionShown;
    std::string printed;  // after the screen was ended
    int status;
    const char* report;
  } cases[] = {
      {"no SelectionFile, Esc", true, nullptr, {key::Esc}, true, "", 0, ""},
      {"SelectionFile names a model, F2 Y", true, "A2.STA", {key::F2, Ch('y')}, false, "", 0, ""},
      {"short SelectionFile", true, "A2.STA\0\0", {key::Esc}, true, "", 0, ""},
      // A remembered model that is gone: message 2, a key, then the printer list.
      {"SelectionFile names a missing file",
       true,
       "GONE.STA",
       {key::Enter, key::Esc},
       true,
       "",
       0,
       "GONE.STA: cannot be opened"},
      {"no model files",
       false,
       nullptr,
       {},
       false,
       MessageText(qbtest::AppRules(qb::ProgramKind::Bootdesk), MsgNoModelFiles) +
           std::string("\n"),
       1,
       "no model files (*.STA, *.GAP) in the current directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    if (c.models) BootFolder(r);
    if (c.selection) {
      std::string sel = c.selection;
      r.dir.Write("BOOTDESK.DEF", std::string(c.what).find("short") != std::string::npos
                                      ? std::string(c.selection, 8)
                                      : Selection(sel));
    }
    r.con.PushKeys(c.keys);
    uint32_t vector = r.con.BreakVector();
    std::string report;
    EXPECT_EQ(RunMainProgram(r.platform, qbtest::AppRules(qb::ProgramKind::Bootdesk), report),
              c.status);
    EXPECT_EQ(report, c.report);
    std::string out = r.con.Output();
    EXPECT_EQ(out.find(G("选择您需要设置的打印机")) != std::string::npos, c.selectionShown);
    size_t end = out.rfind(kEnd);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(out.substr(end + kEnd.size()), c.printed);
    EXPECT_FALSE(r.con.InFullScreen());
    EXPECT_EQ(r.con.BreakVector(), vector);
    EXPECT_TRUE(r.con.Screen().CursorVisible());
  }
}

// A model chosen from the lists is remembered; when the SelectionFile cannot
// be replaced (a folder holds its name) the run says so on standard error.
TEST(MainProgram, ChoiceThatCannotBeRememberedIsReported) {
  for (bool blocked : {false, true}) {
    SCOPED_TRACE(blocked);
    Rig r;
    BootFolder(r);
    if (blocked) std::filesystem::create_directory(r.dir / "BOOTDESK.DEF");
    r.con.PushKeys({key::Enter, key::Enter, key::F2, Ch('y')});
    std::string report;
    EXPECT_EQ(RunMainProgram(r.platform, qbtest::AppRules(qb::ProgramKind::Bootdesk), report), 0);
    EXPECT_EQ(report, blocked ? "BOOTDESK.DEF: could not be written; the last choice is kept" : "");
    if (!blocked) {
      EXPECT_EQ(r.dir.ReadText("BOOTDESK.DEF"), Selection("A1.STA"));
    }
  }
}

// Starting on a remembered model draws its settings screen directly.
TEST(MainProgram, StartsOnRememberedModel) {
  Rig r;
  BootFolder(r);
  r.dir.Write("BOOTDESK.DEF", Selection("A2.STA"));
  bool keysOut = false;
  RunUntilKeysOut(r, &keysOut);
  ASSERT_TRUE(keysOut);
  EXPECT_EQ(r.p.main.NavLevel, 2);
  EXPECT_FALSE(r.p.catalogue.CatalogueBuilt);
  EXPECT_EQ(r.Cells(2, 38, 2), "PA");
  EXPECT_EQ(r.Cells(2, 58, 3), "PJL");
  EXPECT_EQ(r.Cells(4, 3, 5), "Item0");
  EXPECT_EQ(r.Row(20), "Help of item 0");
  EXPECT_EQ(r.Attr(3, 4), 0x70);  // the grid cursor on the first item
}

// Esc on the selection screen ends the run with code 3.
TEST(MainProgram, EscOnSelectionEndsWithCode3) {
  Rig r;
  BootFolder(r);
  r.dir.Write("BOOTDESK.DEF", Selection("A1.STA"));
  r.con.PushKeys({key::F10, key::Esc});
  EXPECT_EQ(RunUntilKeysOut(r), SelectionCancelled);
}

// F2 and F10 prompts: only Yes acts; without changes F10 does not ask.
TEST(MainProgram, QuitAndBackPrompts) {
  struct Case {
    uint16_t command;
    bool changed;
    uint16_t answer;  // 0: no prompt expected
    bool leaves, quits;
    uint8_t level;
  } cases[] = {
      {key::F2, false, Ch('n'), false, false, 2},  {key::F2, false, key::Esc, false, false, 2},
      {key::F2, false, Ch('Y'), true, true, 2},    {key::F10, true, Ch('N'), false, false, 2},
      {key::F10, true, key::Esc, false, false, 2}, {key::F10, true, Ch('y'), true, false, 1},
      {key::F10, false, 0, true, false, 1},
  };
  for (const Case& c : cases) {
    Rig r;
    BootFolder(r);
    r.dir.Write("BOOTDESK.DEF", Selection("A1.STA"));
    RunUntilKeysOut(r);
    r.p.main.SettingsChanged = c.changed ? 1 : 0;
    if (c.answer != 0) r.con.PushKey(c.answer);
    r.con.TakeOutput();
    int beeps = r.con.BeepCount();
    HandleSettingsKey(r.p, c.command);
    EXPECT_EQ(r.p.main.leave, c.leaves);
    EXPECT_EQ(r.p.main.quit, c.quits);
    EXPECT_EQ(r.p.main.NavLevel, c.level);
    EXPECT_EQ(r.p.model.loaded, !(c.leaves && !c.quits));
    MessageNumber message = c.command == key::F2 ? MsgQuitQuestion : MsgBackQuestion;
    bool asked = r.con.Output().find(MessageText(qbtest::AppRules(qb::ProgramKind::Bootdesk),
                                                 message)) != std::string::npos;
    EXPECT_EQ(asked, c.answer != 0);
    EXPECT_EQ(r.con.BeepCount() - beeps, c.answer != 0 ? 1 : 0);
    if (!c.leaves) {
      EXPECT_EQ(r.Row(20), "Help of item 0");
    }
  }
}

// Keys nobody binds beep and change nothing (BOOTDESK's silent F5 is tested with it).
TEST(MainProgram, UnboundKeysBeep) {
  struct Case {
    ProgramKind kind;
    uint16_t keyCode;
    int beeps;
  } cases[] = {
      {ProgramKind::Livedsk, 0x4300, 1},   {ProgramKind::Bootdesk, 0x4100, 1},
      {ProgramKind::Livedsk, 0x4200, 1},   {ProgramKind::Bootdesk, 0x4000, 1},
      {ProgramKind::Bootdesk, Ch('a'), 1}, {ProgramKind::Livedsk, key::Esc, 1},
      {ProgramKind::Bootdesk, 0x2E03, 1},  {ProgramKind::Bootdesk, uint16_t{0}, 1},
  };
  for (const Case& c : cases) {
    Rig r(c.kind);
    AddModel(r, "A1.STA", "PA", "CODEX");
    AddModel(r, "A1.STE", "PA", "PJL");
    r.dir.Write(qbtest::AppRules(c.kind).files.selectionFile,
                Selection(c.kind == ProgramKind::Bootdesk ? "A1.STA" : "A1.STE"));
    RunUntilKeysOut(r);
    r.con.TakeOutput();
    int beeps = r.con.BeepCount();
    HandleSettingsKey(r.p, c.keyCode);
    EXPECT_EQ(r.con.BeepCount() - beeps, c.beeps) << std::hex << c.keyCode;
    EXPECT_EQ(r.con.Output(), c.beeps ? "\x07" : "") << std::hex << c.keyCode;
    EXPECT_FALSE(r.p.main.leave);
  }
}

// The quit exit prints ExitMessage after the screen is ended; every entry selects LPT1.
TEST(MainProgram, QuitExitAndFreshEntry) {
  Rig r;
  BootFolder(r);
  r.dir.Write("BOOTDESK.DEF", Selection("A1.STA"));
  RunUntilKeysOut(r);
  r.p.output.InterfaceKind = InterfaceCom;
  std::strcpy(r.p.output.InterfaceName, "COM1");
  ASSERT_EQ(EnterSettingsScreen(r.p), CatalogueOk);
  EXPECT_EQ(r.Cells(2, 74, 4), "LPT1");
  EXPECT_EQ(r.p.output.InterfaceKind, InterfaceLpt);
  r.p.main.ExitMessage = MsgSettingsChanged;
  r.con.TakeOutput();
  QuitExit(r.p);
  EXPECT_EQ(r.con.Output().substr(0, 4), kEnd);
  std::string out = r.con.Output();
  EXPECT_EQ(out.substr(out.size() - 21),
            MessageText(qbtest::AppRules(qb::ProgramKind::Bootdesk), MsgSettingsChanged) +
                std::string("\n"));
  EXPECT_FALSE(r.p.model.loaded);
  EXPECT_EQ(r.con.BreakVector(), 0xF000FF53u);
}

// A model that cannot be loaded never locks the user out: the remembered one
// deleted or refused, or a refused first choice, each shows message 2 and
// ends on the printer list; only a model that loads is recorded.
TEST(MainProgram, ModelThatCannotLoadLeadsToThePrinterList) {
  struct Case {
    const char* what;
    const char* remembered;  // nullptr: no SelectionFile
    std::initializer_list<uint16_t> keys;
    const char* recorded;  // the SelectionFile's name at the end
  } cases[] = {
      {"remembered model deleted", "GONE.STA", {key::Enter}, "GONE.STA"},
      {"remembered model refused", "BAD.STA", {key::Enter}, "BAD.STA"},
      // PZ (the refused model) is the last printer; choosing it changes nothing.
      {"refused first choice",
       nullptr,
       {key::Right, key::Right, key::Enter, key::Enter, key::Enter},
       ""},
      // After the refusal a good choice is recorded.
      {"refused, then a good choice",
       nullptr,
       {key::Right, key::Right, key::Enter, key::Enter, key::Enter, key::Left, key::Left,
        key::Enter, key::Enter},
       "A1.STA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    BootFolder(r);
    qbtest::ImageModel bad = qbtest::Chain(3);
    bad.printer = "PZ";
    std::vector<uint8_t> image = qbtest::ImageOf(bad);
    image.resize(image.size() - 8);  // the last item's values are cut off
    r.dir.Write("BAD.STA", image);
    if (c.remembered) r.dir.Write("BOOTDESK.DEF", Selection(c.remembered));
    r.con.PushKeys(c.keys);
    bool keysOut = false;
    RunUntilKeysOut(r, &keysOut);
    EXPECT_TRUE(keysOut);
    EXPECT_NE(r.con.Output().find(MessageText(r.p.rules, MsgModelFileError)), std::string::npos);
    if (std::string(c.recorded) != "A1.STA") {
      EXPECT_LT(r.p.main.NavLevel, 2);
      EXPECT_EQ(r.Row(4), " 选择您需要设置的打印机");
    }
    std::string def = r.dir.ReadText("BOOTDESK.DEF");
    EXPECT_EQ(def.substr(0, std::strlen(c.recorded)), c.recorded);
    if (*c.recorded == 0) {
      EXPECT_EQ(def, "");
    }
  }
}

// Message 2 after a model that cannot load stands on a screen of its own: the
// header as it stands, the help frame and the message, and nothing left of
// the screen before it (the selection frame, its rule and legend).
TEST(MainProgram, ModelThatCannotLoadShowsMessage2OnAClearScreen) {
  struct Case {
    const char* what;
    bool remembered;
    std::initializer_list<uint16_t> keys;
    const char* printer;  // the header's names, at columns 38 and 58
    const char* mode;
  } cases[] = {
      {"remembered model refused", true, {}, "  ", "     "},
      {"refused choice at the selection screen",
       false,
       {key::Right, key::Right, key::Enter, key::Enter},
       "PZ",
       "CODEX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig r;
    BootFolder(r);
    qbtest::ImageModel bad = qbtest::Chain(3);
    bad.printer = "PZ";
    std::vector<uint8_t> image = qbtest::ImageOf(bad);
    image.resize(image.size() - 8);  // the last item's values are cut off
    r.dir.Write("BAD.STA", image);
    if (c.remembered) r.dir.Write("BOOTDESK.DEF", Selection("BAD.STA"));
    r.con.PushKeys(c.keys);
    RunUntilKeysOut(r);  // ends waiting for the key after message 2
    auto padded = [](const std::string& row) { return row + std::string(80 - row.size(), ' '); };
    for (int row = 4; row <= 25; ++row) {
      std::string expected(80, ' ');
      if (row == 18 || row == 22) expected = std::string(80, '\xCD');
      if (row == 19) expected = padded(G("帮助") + " :");
      if (row == 20) expected = padded(MessageText(r.p.rules, MsgModelFileError));
      EXPECT_EQ(r.con.Screen().RowBytes(row), expected) << "row " << row;
    }
    EXPECT_EQ(r.Row(1), std::string(33, ' ') + "打印机启动工具");
    EXPECT_EQ(r.Cells(2, 38, 2), c.printer);
    EXPECT_EQ(r.Cells(2, 58, 5), c.mode);
    EXPECT_EQ(r.con.Screen().RowBytes(3), std::string(80, '\xCD'));
  }
}

// The model files of both patterns are listed with one look at the directory
// per start, whichever way the start comes to the printer list: no selection
// file, a remembered model that cannot load, or back from a remembered one.
TEST(MainProgram, OneListingOfTheDirectoryPerStart) {
  struct Case {
    const char* what;
    ProgramKind kind;
    const char* remembered;  // nullptr: no SelectionFile
    std::initializer_list<uint16_t> keys;
    int printers;  // offered on the printer list
  } cases[] = {
      {"no selection file", ProgramKind::Bootdesk, nullptr, {key::Esc}, 3},
      {"remembered model gone", ProgramKind::Bootdesk, "GONE.STA", {key::Enter, key::Esc}, 3},
      {"back from the remembered model",
       ProgramKind::Bootdesk,
       "A1.STA",
       {key::F10, key::F10, key::Esc},
       3},
      {"the live tool", ProgramKind::Livedsk, nullptr, {key::Esc}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeConsole con;
    qbtest::MemFiles files;
    FakePorts ports;
    Platform platform{con, files, ports};
    auto add = [&files](const char* name, const char* printer) {
      qbtest::ImageModel m = qbtest::Chain(3);
      m.printer = printer;
      files.files[name] = qbtest::ImageOf(m);
    };
    add("A1.STA", "PA");
    add("B1.STA", "PB");
    add("G1.GAP", "PG");
    add("L1.STE", "PL");
    files.files["README.TXT"] = {'x'};
    if (c.remembered) {
      std::string selection = Selection(c.remembered);
      files.files["BOOTDESK.DEF"] = std::vector<uint8_t>(selection.begin(), selection.end());
    }
    con.PushKeys(c.keys);
    Program p(platform, qbtest::AppRules(c.kind));
    ASSERT_TRUE(AnsiDriverPresent(p));
    StartProgram(p);
    EXPECT_EQ(RunNavigation(p), SelectionCancelled);
    EXPECT_EQ(p.selection.ListCount, c.printers);
    EXPECT_EQ(files.listings, 1);
  }
}
