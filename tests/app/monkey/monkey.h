// Monkey test of a program on the fake platform: runs of random key words
// over its sample models, one run after another, with every send captured.
// After every key it checks the highlight of the settings screen; after every
// completed send it checks the capture against the stream of the model file as
// saved; at every end it checks that the program left the console as found.
// QB_MONKEY_SEED and QB_MONKEY_KEYS choose the seed and the number of keys.
// Each program's monkey test includes this once and instantiates Monkey with
// its own rules and sample models.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/run.h"
#include "app/settings_screen.h"
#include "console/dialogs.h"
#include "console/grid_geometry.h"
#include "console/terminal.h"
#include "model/catalogue.h"
#include "model/name_field.h"
#include "output/command_stream.h"
#include "platform/fake/fake_console.h"
#include "platform/fake/fake_ports.h"
#include "platform/host/files/host_files.h"
#include "tests/support/temp_dir.h"

using namespace qb;

namespace {

namespace fs = std::filesystem;

// An environment variable as a number, or the fallback.
uint64_t EnvNumber(const char* name, uint64_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

// The key words the monkey presses, with how often each kind comes up.
class KeySource {
 public:
  explicit KeySource(uint64_t seed) : rng_(seed) {}

  // The next random key word.
  uint16_t Next() {
    static const uint16_t kMoves[] = {key::Up,    key::Down, key::Left,
                                      key::Right, key::PgUp, key::PgDn};
    static const char kLetters[] = "qwertyuiopasdfghjklzxcvbnm";
    static const uint8_t kLetterScan[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,
                                          0x19, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25,
                                          0x26, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32};
    int pick = Uniform(100);
    if (pick < 30) return kMoves[Uniform(6)];
    if (pick < 45) return key::Enter;
    if (pick < 48) return key::Esc;
    if (pick < 64) return static_cast<uint16_t>(0x3B00 + (Uniform(10) << 8));  // F1..F10
    if (pick < 76) return Uniform(2) ? 0x1579 : 0x3146;                        // y, n
    if (pick < 78) return Uniform(2) ? 0x1559 : 0x314E;                        // Y, N
    if (pick < 88) {
      int i = Uniform(26);
      return static_cast<uint16_t>((kLetterScan[i] << 8) | kLetters[i]);
    }
    if (pick < 93) {
      int d = Uniform(10);  // '1'..'9' have scan codes 2..10, '0' has 11
      return static_cast<uint16_t>(((d == 0 ? 11 : d + 1) << 8) | ('0' + d));
    }
    if (pick < 95) return 0x2E03;                                              // Ctrl-C
    if (pick < 97) return static_cast<uint16_t>(0x7800 + (Uniform(10) << 8));  // Alt+1..Alt+0
    return Uniform(2) ? 0x0E08 : 0x0F09;                                       // Backspace, Tab
  }

 private:
  int Uniform(int n) { return static_cast<int>(rng_() % static_cast<uint64_t>(n)); }
  std::mt19937_64 rng_;
};

// Reads a whole file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One output job: what was opened, the bytes it took, and the key that led to it.
struct Job {
  std::string target;
  std::string bytes;
  uint16_t key = 0;
  std::string modelFile;  // ModelFileName when the job ended
  std::string before;     // the model file's bytes when the job began
  bool failed = false;    // some byte did not arrive, or the close reported a loss
};

// Port services that pass every call to the scripted ports and cut the traffic
// into jobs (an open or first byte up to the close or finish).
class CapturePorts : public PortServices {
 public:
  FakePorts fake;
  const Program* program = nullptr;
  std::string dir;  // the folder of the model files
  uint16_t lastKey = 0;
  std::vector<Job> done;

  uint8_t PrinterStatus(uint8_t lpt) override { return fake.PrinterStatus(lpt); }
  uint8_t PrinterPrint(uint8_t lpt, uint8_t byte) override {
    Job& job = Current("LPT" + std::to_string(lpt + 1));
    uint8_t status = fake.PrinterPrint(lpt, byte);
    if (status & 0x29)  // time-out, I/O error or out of paper: the byte is lost
      job.failed = true;
    else
      job.bytes.push_back(static_cast<char>(byte));
    return status;
  }
  bool PrinterFinish(uint8_t lpt) override {
    Current("LPT" + std::to_string(lpt + 1));
    bool ok = fake.PrinterFinish(lpt);
    if (!ok) job_.failed = true;
    End();
    return ok;
  }
  uint16_t OpenDevice(const char* deviceName) override {
    uint16_t h = fake.OpenDevice(deviceName);
    if (h != 0) Current(deviceName);
    return h;
  }
  uint16_t CreateFile(const char* path) override {
    uint16_t h = fake.CreateFile(path);
    if (h != 0) Current(std::string("file:") + path);
    return h;
  }
  uint8_t OutputStatus(uint16_t handle) override { return fake.OutputStatus(handle); }
  long Write(uint16_t handle, const uint8_t* bytes, size_t count) override {
    long taken = fake.Write(handle, bytes, count);
    if (open_ && taken > 0) job_.bytes.append(reinterpret_cast<const char*>(bytes), taken);
    if (taken != static_cast<long>(count)) job_.failed = true;
    return taken;
  }
  bool Close(uint16_t handle) override {
    bool ok = fake.Close(handle);
    if (!ok) job_.failed = true;
    End();
    return ok;
  }
  void RemoveFile(const char* path) override { fake.RemoveFile(path); }
  uint16_t Multiplex(uint16_t ax, uint8_t bl, uint8_t* blOut) override {
    return fake.Multiplex(ax, bl, blOut);
  }

 private:
  // The job in progress, begun on the named target when none is.
  Job& Current(const std::string& target) {
    if (!open_) {
      job_ = Job{target, "", lastKey, "", "", false};
      if (program)
        job_.before = ReadFile(dir + "/" + std::string(NameOf(program->model.ModelFileName)));
      open_ = true;
    }
    return job_;
  }
  // Ends the job in progress.
  void End() {
    if (!open_) return;
    job_.modelFile = program ? std::string(NameOf(program->model.ModelFileName)) : "";
    done.push_back(job_);
    open_ = false;
  }
  Job job_;
  bool open_ = false;
};

// A console whose key reads run the checks first and count progress for the watchdog.
class MonkeyConsole : public FakeConsole {
 public:
  std::function<void()> beforeKey;
  std::function<void(uint16_t)> afterKey;
  std::atomic<uint64_t> reads{0};
  std::deque<uint16_t> recent;  // the last keys handed out

  uint16_t ReadKeyWord() override {
    ++reads;
    if (beforeKey) beforeKey();
    uint16_t k = FakeConsole::ReadKeyWord();
    if (afterKey) afterKey(k);
    recent.push_back(k);
    if (recent.size() > 24) recent.pop_front();
    return k;
  }
};

// Aborts the process when no key has been read for a while: a loop that no
// longer reads keys is a hang.
class Watchdog {
 public:
  Watchdog(const std::atomic<uint64_t>& reads, std::string what)
      : thread_([this, &reads, what] {
          std::unique_lock<std::mutex> lock(m_);
          uint64_t last = reads.load();
          while (!stop_) {
            if (cv_.wait_for(lock, std::chrono::seconds(20)) == std::cv_status::timeout) {
              if (reads.load() == last) {
                std::fprintf(stderr, "monkey: no key read for 20 s (hang) in %s\n", what.c_str());
                std::abort();
              }
              last = reads.load();
            }
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool stop_ = false;
  std::thread thread_;
};

// The keys of a trace as hex words.
std::string Trace(const std::deque<uint16_t>& keys) {
  std::ostringstream out;
  for (uint16_t k : keys) out << std::hex << k << ' ';
  return out.str();
}

// Describes the highlight of the screen when it is not the one expected:
// 15 cells on the grid at the cursor, plus one list entry of 15 while a list is open.
std::string HighlightFault(const TextScreen& s, const Program& p) {
  struct Run {
    int row, column, length;
  };
  std::vector<Run> runs;
  for (int r = 1; r <= kScreenRows; ++r)
    for (int c = 1; c <= kScreenColumns; ++c) {
      if ((s.AttrAt(c, r) & 0xF0) == 0) continue;
      if (!runs.empty() && runs.back().row == r && runs.back().column + runs.back().length == c)
        ++runs.back().length;
      else
        runs.push_back({r, c, 1});
    }
  bool listOpen = (p.screen.cursor.column & 1) != 0;
  size_t want = listOpen ? 2 : 1;
  bool ok = runs.size() == want;
  for (const Run& r : runs) ok = ok && r.length == 15;
  if (ok && !listOpen) ok = runs[0].row == kFirstGridRow + p.screen.cursor.row;
  if (ok) return "";
  std::ostringstream out;
  out << "highlight: " << runs.size() << " run(s), list " << (listOpen ? "open" : "closed")
      << ", cursor column " << int(p.screen.cursor.column) << " row " << int(p.screen.cursor.row)
      << ":";
  for (const Run& r : runs) out << " row " << r.row << " col " << r.column << " len " << r.length;
  return out.str();
}

// The stream the model file as saved on disk sends: loaded and drawn by a
// program of its own, so that the chain length is the one its grid counts.
std::string StreamOfSavedModel(const std::string& dir, const std::string& file,
                               const ProgramRules& rules) {
  FakeConsole con;
  HostFiles files(dir);
  FakePorts ports;
  Platform platform{con, files, ports};
  Program p(platform, rules);
  SetName(p.model.ModelFileName, file);
  p.main.NavLevel = 2;
  if (EnterSettingsScreen(p) != CatalogueOk) return "<saved model does not load>";
  std::string s;
  BuildCommandStream(p.image(), NameOf(p.model.CurrentModeName), rules.files.formatKind,
                     p.screen.LastItemIndex,
                     [&](std::span<const uint8_t> b) { s.append(b.begin(), b.end()); });
  return s;
}

struct MonkeyCase {
  ProgramKind kind;
  const ProgramRules* rules;
  std::vector<std::string> models;
};

// Names the case by its program in test output.
void PrintTo(const MonkeyCase& c, std::ostream* os) {
  *os << c.rules->texts.commandName;
}

class Monkey : public ::testing::TestWithParam<MonkeyCase> {};

// Random keys over every sample model of the program, run after run.
TEST_P(Monkey, RandomKeys) {
  const MonkeyCase& mc = GetParam();
  const ProgramRules& rules = *mc.rules;
  uint64_t seed = EnvNumber("QB_MONKEY_SEED", 20261223);
  uint64_t total = EnvNumber("QB_MONKEY_KEYS", 6000);
  bool boot = mc.kind == ProgramKind::Bootdesk;
  std::cout << "seed " << seed << ", " << total << " keys" << std::endl;

  qbtest::TempDir dir;
  for (const std::string& m : mc.models) {
    fs::path src = fs::path(QB_EXAMPLES_DIR) / m;
    ASSERT_TRUE(fs::exists(src)) << src;
    fs::copy_file(src, dir / m);
  }
  KeySource keys(seed + (boot ? 0 : 1));
  std::mt19937_64 starts(seed);
  uint64_t used = 0, runs = 0, sends = 0, checkedKeys = 0, failedJobs = 0;
  std::map<std::string, int> jobsBy;  // completed jobs with bytes, by kind and target
  std::string fault;

  while (used < total && fault.empty()) {
    ++runs;
    // Every other run starts on a remembered model, in turn, so each one is reached.
    if (starts() % 2 == 0) {
      std::string name = mc.models[(runs / 2) % mc.models.size()];
      dir.Write(rules.files.selectionFile, name + std::string(16 - name.size(), '\0'));
    }
    MonkeyConsole con;
    HostFiles files(dir.path());
    CapturePorts ports;
    Platform platform{con, files, ports};
    Program p(platform, rules);
    ports.program = &p;
    ports.dir = dir.path();
    // Some runs get a target that fails: busy, taking only part of the stream,
    // failing every write, or losing the bytes at the close.
    switch (starts() % 8) {
      case 0:
        ports.fake.Printer(0).status = 0x10;
        break;
      case 1:
        ports.fake.Printer(0).acceptLimit = static_cast<long>(starts() % 160);
        break;
      case 2:
        ports.fake.Printer(0).finishFails = true;
        break;
      case 3:
        ports.fake.Target("COM1").acceptLimit = static_cast<long>(starts() % 120);
        break;
      case 4:
        ports.fake.Target("COM1").writeError = true;
        break;
      default:
        break;
    }
    uint32_t vector = con.BreakVector();

    // Checks the jobs completed so far against what they must hold.
    auto checkJobs = [&] {
      for (const Job& j : ports.done) {
        if (!fault.empty()) break;
        if (!j.bytes.empty())
          ++jobsBy[(j.key == key::F5 ? "F5 " : "send ") + j.target.substr(0, j.target.find(':'))];
        std::string where = "job on " + j.target + " after key " + Trace({j.key}) + ": ";
        if (j.failed) {
          ++failedJobs;
          if (j.key != key::F4 && j.key != key::F5 && ReadFile(dir / j.modelFile) != j.before)
            fault = where + "a failed send saved the model file";
        } else if (j.key == key::F4) {
          if (!j.bytes.empty()) fault = where + "the interface probe wrote bytes";
        } else if (j.key == key::F5 && !boot) {
          if (j.bytes != "\x0C") fault = where + "the paper eject is not one form feed";
        } else if (j.key == key::F5) {
          if (ReadFile(dir / j.modelFile).find(j.bytes) == std::string::npos)
            fault = where + "the pattern is not bytes of " + j.modelFile;
        } else {
          ++sends;
          std::string want = StreamOfSavedModel(dir.path(), j.modelFile, rules);
          if (j.bytes != want)
            fault = where + "capture of " + std::to_string(j.bytes.size()) +
                    " bytes differs from the stream of the saved " + j.modelFile + " (" +
                    std::to_string(want.size()) + " bytes)";
        }
      }
      ports.done.clear();
    };
    con.beforeKey = [&] {
      checkJobs();
      if (fault.empty() && p.main.NavLevel == 2 && p.model.loaded) {
        ++checkedKeys;
        std::string h = HighlightFault(con.Screen(), p);
        if (!h.empty()) fault = h;
      }
      if (!fault.empty()) throw KeysExhausted();  // stops the run where the fault shows
    };
    // The key handed out is the one that leads to the jobs until the next read.
    con.afterKey = [&ports](uint16_t k) { ports.lastKey = k; };
    uint64_t n = std::min<uint64_t>(total - used, 400);
    for (uint64_t i = 0; i < n; ++i) con.PushKey(keys.Next());

    Watchdog dog(con.reads, "run " + std::to_string(runs));
    bool ended = false;
    uint8_t code = 0;
    try {
      if (!AnsiDriverPresent(p)) FAIL() << "the fake console reports no driver";
      StartProgram(p);
      code = RunNavigation(p);
      ended = true;
    } catch (const KeysExhausted&) {
    }
    used += n - con.KeysLeft();
    if (!fault.empty()) break;
    if (!ended) continue;  // the keys ran out in the middle of the run
    if (code == CatalogueOk)
      QuitExit(p);
    else
      ErrorExit(p, code);
    checkJobs();
    if (!fault.empty()) break;
    if (code != CatalogueOk && code != SelectionCancelled)
      fault = "run ended on result code " + std::to_string(code);
    else if (con.InFullScreen() || con.BreakVector() != vector || !con.Screen().CursorVisible())
      fault = "the end left the console in full-screen mode, hooked or with the cursor hidden";
    else if (ports.fake.OpenTargets() != 0)
      fault = "the end left an output target open";
    if (!fault.empty()) {
      fault += " (keys before: " + Trace(con.recent) + ")";
      break;
    }
  }
  std::cout << runs << " runs, " << used << " keys, " << checkedKeys
            << " keys on the settings screen, " << sends << " sends checked, " << failedJobs
            << " failed jobs;";
  for (const auto& [what, count] : jobsBy) std::cout << ' ' << what << ' ' << count;
  std::cout << std::endl;
  EXPECT_EQ(fault, "") << "seed " << seed;
}

}  // namespace
