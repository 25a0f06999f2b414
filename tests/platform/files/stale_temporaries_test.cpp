// The sweep of stale temporary files: only regular files of our own pattern
// go, never one a running replacement holds; the programs' start reaches one
// level of subdirectories (qbmodel's sweep of the folder it writes into is
// tested with qbmodel).
#include "platform/host/files/stale_temporaries.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

using namespace qb;
using qbtest::TempDir;

TEST(StaleTemporaries, RemovesOnlyUnheldRegularFilesOfThePattern) {
  TempDir dir;
  dir.Write(".qb-save-aB3xY9", "left by a killed save");
  dir.Write(".qb-save-held00", "being written now");
  dir.Write("target.sta", "a link's target");
  for (const char* kept : {".qb-save-abc", ".qb-save-abcdefg", "qb-save-abcdef", "MODEL.STA"})
    dir.Write(kept, "not ours");
  std::filesystem::create_directory(dir / ".qb-save-dir000");
  std::filesystem::create_symlink("target.sta", dir / ".qb-save-link00");
  ASSERT_EQ(mkfifo((dir / ".qb-save-fifo00").c_str(), 0600), 0);
  int held = open((dir / ".qb-save-held00").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);  // as a replacement in another process holds it

  RemoveStaleTemporaries(dir.path());
  close(held);

  EXPECT_EQ(dir.Names(),
            (std::vector<std::string>{".qb-save-abc", ".qb-save-abcdefg", ".qb-save-dir000",
                                      ".qb-save-fifo00", ".qb-save-held00", ".qb-save-link00",
                                      "MODEL.STA", "qb-save-abcdef", "target.sta"}));
  EXPECT_EQ(dir.ReadText("target.sta"), "a link's target");
  RemoveStaleTemporaries(dir / "missing");  // a folder that is not there is no error
}

// At start the programs sweep the current directory and its immediate
// subdirectories (where data files go), never deeper and never through a link.
TEST(StaleTemporaries, SweepBelowReachesSubdirectoriesButNoLinks) {
  TempDir outer;
  for (const char* d : {"cwd", "cwd/OUT", "cwd/OUT/DEEP", "elsewhere"})
    std::filesystem::create_directory(outer / d);
  for (const char* f : {"cwd/.qb-save-top000", "cwd/OUT/.qb-save-sub000",
                        "cwd/OUT/DEEP/.qb-save-deep00", "elsewhere/.qb-save-out000"})
    outer.Write(f, "stale");
  std::filesystem::create_directory_symlink(outer / "elsewhere", outer / "cwd/LINK");

  RemoveStaleTemporariesBelow(outer / "cwd");

  for (const char* gone : {"cwd/.qb-save-top000", "cwd/OUT/.qb-save-sub000"})
    EXPECT_FALSE(outer.Has(gone)) << gone;
  for (const char* kept : {"cwd/OUT/DEEP/.qb-save-deep00", "elsewhere/.qb-save-out000"})
    EXPECT_TRUE(outer.Has(kept)) << kept;
}

}  // namespace
