// Time building the catalogue of a folder of 1,000 and 5,000 model files on
// the Linux file services, beside how many times the directory was read and
// how many files were opened, and beside the floor of opening and reading
// each file by its real name. Printed only, never asserted.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "bootdesk/bootdesk_rules.h"
#include "model/catalogue.h"
#include "platform/host/files/host_files.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace qb;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;

// The name of model file i: mixed case, as in a folder copied from DOS and
// added to on Linux.
std::string ModelFileName(int i) {
  char name[16];
  snprintf(name, sizeof name, i % 2 ? "M%05d.STA" : "m%05d.sta", i);
  return name;
}

// Milliseconds since t0.
double MsSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The floor: opening each file by its real name, reading its two name fields
// and closing it, with no listing and no name look-up; the best of kRounds.
double DirectOpens(const qbtest::TempDir& dir, int count) {
  double best = 1e9;
  for (int r = 0; r < kRounds; ++r) {
    auto t0 = Clock::now();
    for (int i = 0; i < count; ++i) {
      int fd = open((dir / ModelFileName(i)).c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      char fields[32];
      if (read(fd, fields, sizeof fields) < 0) std::perror("read");
      close(fd);
    }
    best = std::min(best, MsSince(t0));
  }
  return best;
}

// Builds the catalogue kRounds times on fresh file services; prints the best
// time and the counts of one build.
void Measure(int count) {
  qbtest::TempDir dir;
  std::string body(64, 'P');
  for (int i = 0; i < count; ++i) dir.Write(ModelFileName(i), body);
  double best = 1e9;
  FileCounters counters;
  size_t entries = 0;
  for (int r = 0; r < kRounds; ++r) {
    HostFiles files(dir.path());
    Catalogue cat;
    auto t0 = Clock::now();
    BuildCatalogue(cat, files, kBootdeskRules.files.modelPatterns);
    best = std::min(best, MsSince(t0));
    counters = files.Counters();
    entries = cat.entries.size();
  }
  std::printf(
      "%5d model files: catalogue %7.2f ms, %zu entries, %llu directory reads, %llu opens"
      " (open+read+close alone %.2f ms)\n",
      count, best, entries, static_cast<unsigned long long>(counters.directoryReads),
      static_cast<unsigned long long>(counters.opens), DirectOpens(dir, count));
}

}  // namespace

int main() {
  for (int count : {1000, 5000}) Measure(count);
  return 0;
}
