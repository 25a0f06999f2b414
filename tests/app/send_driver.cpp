// End-to-end send driver: loads a model file, sets up the Linux ports from a
// port table file, and runs SendSettings with a scripted console (on the
// stand-in rules of the program whose files it reads), printing the result.
// Also writes the fixture model files the end-to-end script sends.
//
//   send_driver --fixtures DIR
//   send_driver --ports TABLE [--program bootdesk|livedsk] [--target LPT1..|COM1..|FILE:PATH]
//               [--stall-ms N] [--connect-ms N] [--stream-out PATH] MODEL
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/send_settings.h"
#include "console/program.h"
#include "model/validate.h"
#include "output/command_stream.h"
#include "platform/fake/fake_console.h"
#include "platform/host/files/host_files.h"
#include "platform/host/ports/host_ports.h"
#include "tests/output/model_image.h"
#include "tests/support/app_rules.h"

namespace {

using namespace qb;

// A job-language model of 40 items over two groups (several "@QMX" lines).
qbtest::ImageModel JobFixture() {
  // The job text is plain ASCII without a NUL, so ordinary literals are enough here, unlike in
  // EscapeFixture.
  qbtest::ImageModel s = qbtest::OutputModel();
  s.prologue = qbtest::Bytes("@PJL ENTER\n");
  s.epilogue = qbtest::Bytes("@PJL EOJ\n");
  s.groups = {"PAPER", "QUALITY"};
  // The integer division puts items 0 to 19 in group 0 (PAPER) and 20 to 39 in group 1 (QUALITY).
  // Items 0, 3, 6 and so on get kListKind, so both kinds of value entry occur in each group.
  for (int i = 0; i < 40; ++i)
    s.items.push_back({.group = static_cast<uint8_t>(i / 20),
                       .flags = i % 3 == 0 ? kListKind : uint8_t{0},
                       .keyword = "SETTING" + std::to_string(i),
                       .values = {qbtest::Cmd("VALUE" + std::to_string(i)), qbtest::Cmd("OTHER")}});
  return s;
}

// An escape-code model whose commands hold NUL, ESC and bytes of every value.
qbtest::ImageModel EscapeFixture() {
  qbtest::ImageModel s = qbtest::OutputModel();
  s.mode = "CODEX";
  // The length 3 is needed because the literal holds a NUL: built from the pointer alone, the
  // string would end after "@".
  s.prologue = qbtest::Bytes(std::string("\x1B@\x00", 3));
  s.epilogue = qbtest::Bytes("\x1B\x0C");
  for (int i = 0; i < 30; ++i) {
    std::string cmd = "\x1B(";
    // The cast keeps the low byte only: i = 7 gives 259, stored as 0x03. The last byte of the
    // command runs down from 0xFF to 0xE2, so high bytes are sent too.
    cmd.push_back(static_cast<char>(i * 37));
    // The NUL is pushed as a character because appending it as a string literal would add nothing.
    cmd.push_back('\0');
    cmd.push_back(static_cast<char>(0xFF - i));
    s.items.push_back({.flags = i % 2 == 1 ? kListKind : uint8_t{0},
                       .keyword = "K",
                       .values = {qbtest::Cmd(cmd)}});
  }
  return s;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Binary mode keeps bytes equal to line ends unchanged. If the open fails, the write does
  // nothing and the stream tests false at the return.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Returns the exit status of the process: 0 when both files were written, else 1. ESC.STE is not
// attempted if JOB.STE fails. The flag given to BuildImage is true for the escape-code model and
// must agree with the model's mode.
int WriteFixtures(const std::string& dir) {
  bool ok = WriteFile(dir + "/JOB.STE", qbtest::BuildImage(JobFixture(), false)) &&
            WriteFile(dir + "/ESC.STE", qbtest::BuildImage(EscapeFixture(), true));
  return ok ? 0 : 1;
}

// Points the OutputTarget at LPTn, COMn or a data file.
bool SelectTarget(OutputTarget& out, const std::string& target) {
  if (target.rfind("FILE:", 0) == 0) {
    out.InterfaceKind = InterfaceDataFile;
    // The + 5 skips "FILE:". A path longer than the buffer is cut to fit and still ends in a NUL.
    std::snprintf(out.DataFilePath, sizeof out.DataFilePath, "%s", target.c_str() + 5);
    return true;
  }
  // Only three letters and one digit from 1 to 9 pass, so "LPT0" and "LPT10" are both refused. The
  // size is tested first, which makes reading target[3] valid.
  if (target.size() != 4 || target[3] < '1' || target[3] > '9') return false;
  bool lpt = target.rfind("LPT", 0) == 0, com = target.rfind("COM", 0) == 0;
  if (!lpt && !com) return false;
  // The stored index counts from 0 while the name counts from 1: "COM2" sets ComIndex to 1 and
  // keeps "COM2" as InterfaceName.
  out.InterfaceKind = lpt ? InterfaceLpt : InterfaceCom;
  (lpt ? out.LptIndex : out.ComIndex) = static_cast<uint8_t>(target[3] - '1');
  std::snprintf(out.InterfaceName, sizeof out.InterfaceName, "%s", target.c_str());
  return true;
}

// Status 2 marks a bad command line, apart from the 1 used when fixtures, the port table or the
// model fail.
int Usage() {
  std::fprintf(stderr,
               "usage: send_driver --fixtures DIR\n"
               "       send_driver --ports TABLE [--program bootdesk|livedsk] [--target NAME]\n"
               "                   [--stall-ms N] [--connect-ms N] [--stream-out PATH] MODEL\n");
  return 2;
}

}  // namespace

// Exit status 0 means only that SendSettings was run; whether the data was sent stands in the
// printed result, so a calling script has to read that line.
int main(int argc, char** argv) {
  std::string table, program = "livedsk", target = "LPT1", streamOut, model;
  PortLimits limits;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool more = i + 1 < argc;
    // This returns at once, so other options on the same line have no effect. An option in last
    // place has no value, fails its "more" test and ends in Usage, as does a second model name.
    if (a == "--fixtures" && more) return WriteFixtures(argv[++i]);
    if (a == "--ports" && more)
      table = argv[++i];
    else if (a == "--program" && more)
      program = argv[++i];
    else if (a == "--target" && more)
      target = argv[++i];
    else if (a == "--stall-ms" && more)
      limits.stallMs = std::atoi(argv[++i]);
    else if (a == "--connect-ms" && more)
      limits.connectMs = std::atoi(argv[++i]);
    else if (a == "--stream-out" && more)
      streamOut = argv[++i];
    else if (a[0] != '-' && model.empty())
      model = a;
    else
      return Usage();
  }
  if (table.empty() || model.empty()) return Usage();

  PortTable ports;
  std::string error;
  if (!LoadPortTableFrom(table, ports, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // The table is moved into hostPorts, so ports must not be used after this.
  HostPorts hostPorts(std::move(ports), limits);
  HostFiles files;
  FakeConsole console;
  console.PushKey(0x1C0D);  // answers message 6 if it comes
  Platform platform{console, files, hostPorts};
  // Any program name but "bootdesk" selects Livedsk, which is also the default.
  Program p(platform,
            qbtest::AppRules(program == "bootdesk" ? ProgramKind::Bootdesk : ProgramKind::Livedsk));

  std::ifstream in(model, std::ios::binary);
  p.model.image.assign(std::istreambuf_iterator<char>(in), {});
  ImageView v = p.image();
  std::vector<ModelProblem> problems;
  // The image is checked before the mode name and the item count are read from it. Each problem is
  // printed with its offset in the image.
  if (!ValidateModelImage(v, p.rules.files.formatKind, &problems)) {
    for (const ModelProblem& m : problems)
      std::fprintf(stderr, "%s: 0x%X: %s\n", model.c_str(), m.offset, m.what.c_str());
    return 1;
  }
  // The mode name is given by pointer and size, so the precision bounds the copy instead of a
  // terminating NUL.
  std::snprintf(p.model.CurrentModeName, sizeof p.model.CurrentModeName, "%.*s",
                static_cast<int>(ModeNameOf(v).size()), ModeNameOf(v).data());
  p.model.loaded = true;
  // BuildCommandStream takes this index as an argument, so it must be set before the stream is
  // built.
  p.screen.LastItemIndex = CountLastItemIndex(v);
  if (!SelectTarget(p.output, target)) return Usage();

  // The reference stream is built apart from the send, so it is written even if the send fails and
  // can be compared with what arrived. The block's end closes the file before sending starts.
  if (!streamOut.empty()) {
    std::ofstream s(streamOut, std::ios::binary | std::ios::trunc);
    BuildCommandStream(v, p.model.CurrentModeName, p.rules.files.formatKind, p.screen.LastItemIndex,
                       [&](std::span<const uint8_t> b) {
                         s.write(reinterpret_cast<const char*>(b.data()),
                                 static_cast<std::streamsize>(b.size()));
                       });
  }
  auto start = std::chrono::steady_clock::now();
  int result = static_cast<int>(SendSettings(p));  // 0 sent, 1 not sent
  long ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now() - start)
                                  .count());
  // Exactly one key was queued, so an empty queue means that SendSettings waited for a key, which
  // is taken as message 6.
  bool message6 = console.KeysLeft() == 0;
  std::printf("result=%d message6=%s elapsed_ms=%ld\n", result, message6 ? "yes" : "no", ms);
  return 0;
}
