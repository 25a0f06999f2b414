// What the tests of the main program and its commands share: the screens rig
// on the app-level stand-in, and on whichever rules a test's layer gives it,
// model files written into the rig's folder, the SelectionFile's bytes, and a
// run of the program until its keys run out.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "app/run.h"
#include "console/terminal.h"
#include "model/catalogue.h"
#include "platform/fake/fake_console.h"
#include "tests/support/app_rules.h"
#include "tests/support/screens_fixture.h"

namespace qbtest {

// The screens rig on the app-level stand-in.
struct AppRig : Rig {
  explicit AppRig(qb::ProgramKind kind = qb::ProgramKind::Bootdesk) : Rig(AppRules(kind)) {}
};

// The key word of a printable character.
inline uint16_t Ch(char c) {
  return static_cast<uint16_t>(0x1500 | static_cast<uint8_t>(c));
}

// Writes a model file of the printer and mode with `items` chained items.
inline void AddModel(const Rig& r, const std::string& file, const std::string& printer,
                     const std::string& mode, int items = 3) {
  ImageModel m = Chain(items);
  m.printer = printer;
  m.mode = mode;
  r.dir.Write(file, ImageOf(m));
}

// A SelectionFile naming file, NUL-padded to 16 bytes.
inline std::string Selection(const std::string& file) {
  return file + std::string(16 - file.size(), '\0');
}

// Runs the start-up and the outer loop until the program ends or the keys run out.
inline uint8_t RunUntilKeysOut(Rig& r, bool* keysOut = nullptr) {
  qb::StartProgram(r.p);
  try {
    uint8_t code = qb::RunNavigation(r.p);
    if (keysOut) *keysOut = false;
    return code;
  } catch (const qb::KeysExhausted&) {
    if (keysOut) *keysOut = true;
    return 0xFF;
  }
}

// The start-up tool's test folder: printer PA with modes CODEX and PJL, printer PB.
inline void BootFolder(const Rig& r) {
  AddModel(r, "A1.STA", "PA", "CODEX");
  AddModel(r, "A2.STA", "PA", "PJL");
  AddModel(r, "B1.STA", "PB", "CODEX");
}

// A step of a program's navigation by key script: the remembered model the
// run starts on, the keys, the NavLevel they lead to and, at level 2, the
// model loaded.
struct NavCase {
  const char* start;
  std::initializer_list<uint16_t> keys;
  uint8_t level;
  const char* loaded;  // ModelFileName at the end (for level 2)
};

// Runs the case on the rules in a folder of the start-up tool's models,
// printer PL with modes CODEX2 and PJL, and printer PM with mode codex2 (not
// an escape-code name: case counts); the lists show their titles.
inline void ExpectNavLevel(const qb::ProgramRules& rules, const NavCase& c) {
  Rig r(rules);
  BootFolder(r);
  AddModel(r, "L1.STE", "PL", "CODEX2");
  AddModel(r, "L2.STE", "PL", "PJL");
  AddModel(r, "M1.STE", "PM", "codex2");
  r.dir.Write(rules.files.selectionFile, Selection(c.start));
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

}  // namespace qbtest
