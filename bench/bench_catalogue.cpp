// Time building the catalogue of a folder of 1,000 and 5,000 model files on
// the Linux file services, beside how many times the directory was read and
// how many files were opened. Printed only, never asserted.
#include <chrono>
#include <cstdio>
#include <string>

#include "model/catalogue.h"
#include "platform/host/host_files.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace qb;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;

// Fills dir with count model files of 64 bytes (names in mixed case, as a
// folder copied from DOS and edited on Linux would have).
void MakeModelFiles(const qbtest::TempDir& dir, int count) {
  std::string body(64, 'P');
  for (int i = 0; i < count; ++i) {
    char name[16];
    snprintf(name, sizeof name, i % 2 ? "M%05d.STA" : "m%05d.sta", i);
    dir.Write(name, body);
  }
}

// Builds the catalogue kRounds times on fresh file services; prints the best
// time and the counts of one build.
void Measure(int count) {
  qbtest::TempDir dir;
  MakeModelFiles(dir, count);
  double best = 1e9;
  FileCounters counters;
  size_t entries = 0;
  for (int r = 0; r < kRounds; ++r) {
    HostFiles files(dir.path());
    Catalogue cat;
    auto t0 = Clock::now();
    BuildCatalogue(cat, files, ProgramKind::Bootdesk);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    best = std::min(best, ms);
    counters = files.Counters();
    entries = cat.entries.size();
  }
  std::printf(
      "%5d model files: catalogue %8.2f ms  entries %5zu  directory reads %3llu  opens %5llu\n",
      count, best, entries, static_cast<unsigned long long>(counters.directoryReads),
      static_cast<unsigned long long>(counters.opens));
}

}  // namespace

int main() {
  for (int count : {1000, 5000}) Measure(count);
  return 0;
}
