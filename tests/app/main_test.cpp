// The main program: the start paths, the exits and their messages, the
// NavLevel transitions of both programs and the keys of the settings screen.
#include <gtest/gtest.h>

#include <string>

#include "app/run.h"
#include "app/settings_screen.h"
#include "app/shared_keys.h"
#include "console/dialogs.h"
#include "console/terminal.h"
#include "model/catalogue.h"
#include "tests/support/mem_files.h"
#include "tests/support/rules_of.h"
#include "tests/support/screens_fixture.h"

using namespace qb;
using qbtest::G;
using qbtest::Rig;

namespace {

uint16_t Ch(char c) {
  return static_cast<uint16_t>(0x1500 | static_cast<uint8_t>(c));
}

// Writes a model file of the printer and mode with three chained items.
void AddModel(const Rig& r, const std::string& file, const std::string& printer,
              const std::string& mode) {
  qbtest::Model m = qbtest::Chain(3);
  m.printer = printer;
  m.mode = mode;
  r.dir.Write(file, m.Build());
}

// A SelectionFile naming file, NUL-padded to 16 bytes.
std::string Selection(const std::string& file) {
  return file + std::string(16 - file.size(), '\0');
}

// Runs the start-up and the outer loop until the program ends or the keys run out.
uint8_t RunUntilKeysOut(Rig& r, bool* keysOut = nullptr) {
  StartProgram(r.p);
  try {
    uint8_t code = RunNavigation(r.p);
    if (keysOut) *keysOut = false;
    return code;
  } catch (const KeysExhausted&) {
    if (keysOut) *keysOut = true;
    return 0xFF;
  }
}

// The start-up tool's test folder: printer PA with modes CODEX and PJL, printer PB.
void BootFolder(const Rig& r) {
  AddModel(r, "A1.STA", "PA", "CODEX");
  AddModel(r, "A2.STA", "PA", "PJL");
  AddModel(r, "B1.STA", "PB", "CODEX");
}

const std::string kEnd = "\x1b[2J";

}  // namespace

// Without the ANSI driver: message 15 alone, and nothing else is touched.
TEST(MainProgram, NoAnsiDriver) {
  Rig r;
  BootFolder(r);
  r.con.SetAnsiPresent(false);
  uint32_t vector = r.con.BreakVector();
  std::string report;
  EXPECT_EQ(RunMainProgram(r.platform, qbtest::RulesOf(qb::ProgramKind::Bootdesk), report), 1);
  EXPECT_EQ(report, "the terminal cannot be driven");
  EXPECT_EQ(
      r.con.Output(),
      MessageText(qbtest::RulesOf(qb::ProgramKind::Bootdesk), MsgNoAnsiDriver) + std::string("\n"));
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
       MessageText(qbtest::RulesOf(qb::ProgramKind::Bootdesk), MsgNoModelFiles) + std::string("\n"),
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
    EXPECT_EQ(RunMainProgram(r.platform, qbtest::RulesOf(qb::ProgramKind::Bootdesk), report),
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
    EXPECT_EQ(RunMainProgram(r.platform, qbtest::RulesOf(qb::ProgramKind::Bootdesk), report), 0);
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

// The NavLevel transitions of both programs, by key script.
TEST(MainProgram, NavLevelTable) {
  struct Case {
    ProgramKind kind;
    const char* start;  // the remembered model
    std::initializer_list<uint16_t> keys;
    uint8_t level;
    const char* loaded;  // ModelFileName at the end (for level 2)
  } cases[] = {
      {ProgramKind::Bootdesk, "A1.STA", {}, 2, "A1.STA"},
      {ProgramKind::Bootdesk, "A1.STA", {key::F10}, 1, nullptr},
      {ProgramKind::Bootdesk, "A1.STA", {key::F10, key::F10}, 0, nullptr},
      {ProgramKind::Bootdesk, "A1.STA", {key::F10, key::F10, key::Enter}, 1, nullptr},
      {ProgramKind::Bootdesk, "A1.STA", {key::F10, key::Right, key::Enter}, 2, "A2.STA"},
      {ProgramKind::Bootdesk, "A1.STA", {key::F10, key::Enter, key::F10}, 1, nullptr},
      {ProgramKind::Livedsk, "L1.STE", {key::F10}, 0, nullptr},
      {ProgramKind::Livedsk, "L1.STE", {key::F10, key::Enter}, 2, "L1.STE"},
      {ProgramKind::Livedsk, "L2.STE", {key::F10}, 1, nullptr},
      {ProgramKind::Livedsk, "M1.STE", {key::F10}, 1, nullptr},
      {ProgramKind::Livedsk, "M1.STE", {key::F10, key::F10, key::Right, key::Enter}, 1, nullptr},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("case " + std::to_string(i++));
    Rig r(c.kind);
    BootFolder(r);
    AddModel(r, "L1.STE", "PL", "CODEX2");
    AddModel(r, "L2.STE", "PL", "PJL");
    AddModel(r, "M1.STE", "PM", "codex2");  // not an escape-code name: case counts
    r.dir.Write(qbtest::RulesOf(c.kind).files.selectionFile, Selection(c.start));
    r.con.PushKeys(c.keys);
    bool keysOut = false;
    RunUntilKeysOut(r, &keysOut);
    EXPECT_TRUE(keysOut);
    EXPECT_EQ(r.p.main.NavLevel, c.level);
    if (c.loaded != nullptr) {
      EXPECT_STREQ(r.p.model.ModelFileName, c.loaded);
      EXPECT_TRUE(r.p.model.loaded);
    }
    const char* title = c.level == 1   ? " 选择打印机模式。"
                        : c.level == 0 ? " 选择您需要设置的打印机"
                                       : "";
    if (c.level < 2) {
      EXPECT_EQ(r.Row(4), title);
    }
  }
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
    bool asked = r.con.Output().find(MessageText(qbtest::RulesOf(qb::ProgramKind::Bootdesk),
                                                 message)) != std::string::npos;
    EXPECT_EQ(asked, c.answer != 0);
    EXPECT_EQ(r.con.BeepCount() - beeps, c.answer != 0 ? 1 : 0);
    if (!c.leaves) {
      EXPECT_EQ(r.Row(20), "Help of item 0");
    }
  }
}

// Keys nobody binds beep and change nothing; F5 is taken silently by the start-up tool.
TEST(MainProgram, UnboundKeysBeep) {
  struct Case {
    ProgramKind kind;
    uint16_t keyCode;
    int beeps;
  } cases[] = {
      {ProgramKind::Bootdesk, key::F5, 0},     {ProgramKind::Livedsk, 0x4300, 1},
      {ProgramKind::Bootdesk, 0x4100, 1},      {ProgramKind::Livedsk, 0x4200, 1},
      {ProgramKind::Bootdesk, 0x4000, 1},      {ProgramKind::Bootdesk, Ch('a'), 1},
      {ProgramKind::Livedsk, key::Esc, 1},     {ProgramKind::Bootdesk, 0x2E03, 1},
      {ProgramKind::Bootdesk, uint16_t{0}, 1},
  };
  for (const Case& c : cases) {
    Rig r(c.kind);
    AddModel(r, "A1.STA", "PA", "CODEX");
    AddModel(r, "A1.STE", "PA", "PJL");
    r.dir.Write(qbtest::RulesOf(c.kind).files.selectionFile,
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
            MessageText(qbtest::RulesOf(qb::ProgramKind::Bootdesk), MsgSettingsChanged) +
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
    qbtest::Model bad = qbtest::Chain(3);
    bad.printer = "PZ";
    std::vector<uint8_t> image = bad.Build();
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
    qbtest::Model bad = qbtest::Chain(3);
    bad.printer = "PZ";
    std::vector<uint8_t> image = bad.Build();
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
      qbtest::Model m = qbtest::Chain(3);
      m.printer = printer;
      files.files[name] = m.Build();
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
    Program p(platform, qbtest::RulesOf(c.kind));
    ASSERT_TRUE(AnsiDriverPresent(p));
    StartProgram(p);
    EXPECT_EQ(RunNavigation(p), SelectionCancelled);
    EXPECT_EQ(p.selection.ListCount, c.printers);
    EXPECT_EQ(files.listings, 1);
  }
}
