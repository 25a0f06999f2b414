// Fuzz target: arbitrary bytes as the SelectionFile of both programs, read by
// the selection file reader on the fake files and then followed the way the
// main program follows it, into the settings screen or back to the printer list.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/run.h"
#include "bootdesk/bootdesk_rules.h"
#include "console/terminal.h"
#include "livedsk/livedsk_rules.h"
#include "model/catalogue.h"
#include "platform/fake/fake_console.h"
#include "platform/fake/fake_files.h"
#include "platform/fake/fake_ports.h"
#include "tests/model/fixture.h"

namespace {

using namespace qb;

// Stops the run when the reader or the program breaks a promise.
void Require(bool ok) {
  if (!ok) __builtin_trap();
}

// A folder of the program's model files: two in the current directory, one in
// a subdirectory, and a file too short to be a model.
FakeFiles Folder(const char* ext, const std::vector<uint8_t>& image, const uint8_t* def,
                 size_t size, const char* selectionFile) {
  FakeFiles files;
  files.files[std::string("A.") + ext] = image;
  files.files[std::string("B.") + ext] = image;
  files.files[std::string("SUB\\C.") + ext] = image;
  files.files[std::string("SHORT.") + ext] = {1, 2, 3};
  files.directories.insert("SUB");
  files.files[selectionFile] = std::vector<uint8_t>(def, def + size);
  return files;
}

// Reads the SelectionFile, checks what the reader promises, then runs the
// program on it with keys that leave every screen it can reach.
void RunOn(const ProgramRules& rules, const char* ext, const std::vector<uint8_t>& image,
           const uint8_t* data, size_t size) {
  FakeFiles files = Folder(ext, image, data, size, rules.files.selectionFile);
  ModelState model;
  uint8_t level = ReadSelectionFile(model, files, rules.files.selectionFile);
  Require(level == (size >= 16 ? 2 : 0));
  if (level == 2) Require(std::memcmp(model.ModelFileName, data, 16) == 0);

  FakeConsole con;
  FakePorts ports;
  Platform platform{con, files, ports};
  Program p(platform, rules);
  StartProgram(p);
  // Esc leaves the selection screen (and passes message 2, or beeps on a
  // settings screen), F2 y quits a settings screen.
  con.PushKeys({key::Esc, key::F2, 0x1579, key::Esc, key::Esc});
  uint8_t code = 0xFF;
  try {
    code = RunNavigation(p);
  } catch (const KeysExhausted&) {
    __builtin_trap();  // some screen did not end on those keys
  }
  if (code == CatalogueOk)
    QuitExit(p);
  else
    ErrorExit(p, code);
  Require(!con.InFullScreen());
  Require(ports.OpenTargets() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> image = qbtest::ImageOf(qbtest::ChainModel(3));
  if (size > 4096) return 0;
  RunOn(kBootdeskRules, "STA", image, data, size);
  RunOn(kLivedskRules, "STE", image, data, size);
  return 0;
}
