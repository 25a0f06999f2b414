// A data file through the calls of an atomic replacement: written whole and
// synced before it is renamed over its name, and a sync or rename that fails
// leaves no file at all (neither the name nor a temporary), an old file kept.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/files/atomic_replace.h"
#include "platform/host/ports/port_targets.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace qb;
using qbtest::TempDir;

// What the traced calls saw, and whether the sync or the rename fails.
struct Seen {
  std::vector<std::string> calls;
  bool failSync = false;
  bool failRename = false;
};
Seen seen;

const ReplaceCalls kTraced = {
    [](char* t) { return seen.calls.push_back("create"), SystemReplaceCalls().makeTemporary(t); },
    [](int fd, mode_t m) { return seen.calls.push_back("chmod"), fchmod(fd, m); },
    [](int fd, uid_t u, gid_t g) { return seen.calls.push_back("chown"), fchown(fd, u, g); },
    [](int fd, const void* b, size_t n) { return seen.calls.push_back("write"), write(fd, b, n); },
    [](int fd) {
      seen.calls.push_back("sync");
      if (!seen.failSync) return fsync(fd);
      errno = EIO;
      return -1;
    },
    [](int fd) { return seen.calls.push_back("close"), close(fd); },
    [](const char* from, const char* to) {
      seen.calls.push_back("rename");
      if (!seen.failRename) return rename(from, to);
      errno = EXDEV;
      return -1;
    },
    [](const char* p) { return seen.calls.push_back("unlink"), unlink(p); },
    [](const char* p) { return seen.calls.push_back("open folder"), open(p, O_RDONLY); },
};

// The names in a folder, sorted.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Writes text as a data file at path through the traced calls; the finish's result.
bool WriteDataFileAt(const std::string& path, const std::string& text, bool failSync,
                     bool failRename = false) {
  seen = Seen();
  seen.failSync = failSync;
  seen.failRename = failRename;
  PortLimits limits;
  PortCounters counters;
  auto target = CreateDataFile(path, limits, counters, kTraced);
  if (!target) return false;
  target->sink->Append(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return FinishTarget(*target);
}

TEST(DataFileTarget, SyncedBeforeTheRenameAndNothingLeftWhenTheSyncOrRenameFails) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "OUT").c_str(), 0755), 0);
  ASSERT_TRUE(WriteDataFileAt(dir / "OUT/NEW._PR", "stream", false));
  EXPECT_EQ(seen.calls, (std::vector<std::string>{"create", "chmod", "sync", "rename"}));
  EXPECT_EQ(dir.ReadText("OUT/NEW._PR"), "stream");

  EXPECT_FALSE(WriteDataFileAt(dir / "OUT/BAD._PR", "stream", true));
  EXPECT_EQ(seen.calls, (std::vector<std::string>{"create", "chmod", "sync", "unlink"}));
  dir.Write("OUT/OLD._PR", "old");
  EXPECT_FALSE(WriteDataFileAt(dir / "OUT/OLD._PR", "stream", true));
  EXPECT_EQ(dir.ReadText("OUT/OLD._PR"), "old");
  // A rename that fails after the whole file was written and synced.
  EXPECT_FALSE(WriteDataFileAt(dir / "OUT/OLD._PR", "stream", false, true));
  EXPECT_EQ(seen.calls, (std::vector<std::string>{"create", "chmod", "sync", "rename", "unlink"}));
  EXPECT_EQ(dir.ReadText("OUT/OLD._PR"), "old");
  EXPECT_EQ(NamesIn(dir / "OUT"), (std::vector<std::string>{"NEW._PR", "OLD._PR"}));
}

}  // namespace
