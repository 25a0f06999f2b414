// A program on the fake platform for the tests of SendSettings and the
// interface key: scripted console and ports, in-memory files, a loaded model
// image, on the app-level stand-in rules.
#pragma once

#include <cstring>
#include <string>

#include "console/dialogs.h"
#include "console/program.h"
#include "output/command_stream.h"
#include "platform/fake/fake_console.h"
#include "platform/fake/fake_ports.h"
#include "tests/output/model_image.h"
#include "tests/support/app_rules.h"
#include "tests/support/mem_files.h"

namespace qbtest {
using namespace qb;

// A console that notes how many port targets were open when a key was read.
class WatchingConsole : public FakeConsole {
 public:
  explicit WatchingConsole(const FakePorts& ports) : ports_(ports) {}
  uint16_t ReadKeyWord() override {
    openAtKey.push_back(ports_.OpenTargets());
    return FakeConsole::ReadKeyWord();
  }
  std::vector<int> openAtKey;

 private:
  const FakePorts& ports_;
};

struct SendRig {
  FakePorts ports;
  WatchingConsole console{ports};
  qbtest::MemFiles files;
  Platform platform{console, files, ports};
  Program p;

  explicit SendRig(ProgramKind kind = ProgramKind::Bootdesk)
      : p(platform, qbtest::AppRules(kind)) {}

  // Loads the model's image, as the main program would, with the grid counted.
  void Load(const ImageModel& m) {
    p.model.image = BuildImage(m, IsEscapeCodeMode(m.mode, p.rules.files.formatKind));
    std::strncpy(p.model.CurrentModeName, m.mode.c_str(), sizeof p.model.CurrentModeName - 1);
    p.model.loaded = true;
    p.screen.LastItemIndex = CountLastItemIndex(p.image());
  }
  // The stream SendSettings should deliver for the loaded model.
  std::string Expected() {
    std::string s;
    BuildCommandStream(p.image(), p.model.CurrentModeName, p.rules.files.formatKind,
                       p.screen.LastItemIndex,
                       [&](std::span<const uint8_t> b) { s.append(b.begin(), b.end()); });
    return s;
  }
  // True when message 6 was shown (its text reached the console).
  bool ShowedMessage6() const {
    std::string head =
        std::string(MessageText(p.rules, MsgPrinterNotReady)).substr(0, 8);  // "打印机未"
    return console.Output().find(head) != std::string::npos;
  }
};

// A small job-language model with two items.
inline ImageModel TwoItemJobModel() {
  ImageModel s = OutputModel();
  s.prologue = Bytes("P");
  s.epilogue = Bytes("E");
  s.groups = {"G"};
  s.items = {{.keyword = "K1", .values = {Cmd("V1")}}, {.keyword = "K2", .values = {Cmd("V2")}}};
  return s;
}

}  // namespace qbtest
