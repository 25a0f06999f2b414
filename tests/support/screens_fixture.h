// Test rig for the screens: the sample models of the screen tests (described
// with the shared builder), a fake console and ports, host file services on a
// fresh temporary directory, and a Program on the rules a test's layer gives
// (the console-level stand-ins unless told otherwise).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "console/program.h"
#include "model/gb2312.h"
#include "model/model_file.h"
#include "platform/fake/fake_console.h"
#include "platform/fake/fake_ports.h"
#include "platform/host/files/host_files.h"
#include "tests/support/model_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_rules.h"

namespace qbtest {

// An item as the screen tests describe one: keyword KEY and the help "Help".
inline ImageItem ScreenItem(uint16_t id, std::string name, std::vector<ImageValue> values) {
  return {.id = id,
          .name = std::move(name),
          .keyword = "KEY",
          .help = "Help",
          .values = std::move(values)};
}

// A model of printer P1 in mode CODEX with the items.
inline ImageModel ScreenModel(std::vector<ImageItem> items = {}) {
  ImageModel m;
  m.printer = "P1";
  m.mode = "CODEX";
  m.items = std::move(items);
  return m;
}

// n items chained in storage order: id 100 + i, name "Item<i>", values "On"
// (on to the next item) and "Off" (ends the chain), help "Help of item <i>".
inline ImageModel Chain(int n) {
  ImageModel m = ScreenModel();
  for (int i = 0; i < n; ++i) {
    m.items.push_back(ScreenItem(static_cast<uint16_t>(100 + i), "Item" + std::to_string(i),
                                 {{1, "On"}, {2, "Off", kLinkEnd}}));
    m.items.back().help = "Help of item " + std::to_string(i);
  }
  return m;
}

// The GB2312 bytes of a UTF-8 text.
inline std::string G(const char* utf8) {
  return qb::Gb(utf8);
}

// The fake platform with a Program on it.
struct Rig {
  qbtest::TempDir dir;
  qb::FakeConsole con;
  qb::HostFiles files;
  qb::FakePorts ports;
  qb::Platform platform;
  qb::Program p;

  // A Program on the rules given.
  explicit Rig(const qb::ProgramRules& rules)
      : files(dir.path()), platform{con, files, ports}, p(platform, rules) {}
  // A Program on the console-level stand-in of the program of this kind.
  explicit Rig(qb::ProgramKind kind = qb::ProgramKind::Bootdesk) : Rig(TestRules(kind)) {}

  // Puts a model image in place as if it had been loaded.
  void Load(const ImageModel& m) {
    p.model.image = ImageOf(m);
    p.model.loaded = true;
    std::strncpy(p.model.CurrentPrinterName, m.printer.c_str(), 15);
    std::strncpy(p.model.CurrentModeName, m.mode.c_str(), 15);
  }
  // Screen row r as UTF-8, trailing blanks removed.
  std::string Row(int r) const {
    std::string s = qb::Gb2312ToUtf8(con.Screen().RowBytes(r));
    return s.erase(s.find_last_not_of(' ') + 1);
  }
  // Bytes of row r from column c, n cells (GB2312 bytes as they are).
  std::string Cells(int r, int c, int n) const { return con.Screen().RowBytes(r).substr(c - 1, n); }
  uint8_t Attr(int c, int r) const { return con.Screen().AttrAt(c, r); }
};

// The attribute that text gets after an ANSI colour sequence on a fresh screen.
inline uint8_t AttrOf(const char* sgr) {
  qb::FakeConsole c;
  std::string s = std::string(sgr) + "X";
  c.WriteStdout(reinterpret_cast<const uint8_t*>(s.data()), s.size());
  return c.Screen().AttrAt(1, 1);
}

}  // namespace qbtest
