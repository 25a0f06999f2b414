// qbmodel's whole-file reading and atomic replacement: its reader opens
// regular files and links to them and refuses FIFOs, directories and the like
// at once with the reason; its replacement sweeps the folder it writes into.
#include "tools/qbmodel/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

using namespace qb;
using qbtest::TempDir;

TEST(FileIo, ReadWholeFileReadsFilesAndRefusesTheRestWithoutBlocking) {
  TempDir dir;
  dir.Write("MODEL.STA", "contents");
  dir.Write("EMPTY.STA", "");
  std::filesystem::create_symlink("MODEL.STA", dir / "LINK.STA");
  std::filesystem::create_directory(dir / "DIR.STA");
  ASSERT_EQ(mkfifo((dir / "FIFO.STA").c_str(), 0600), 0);
  std::filesystem::create_symlink("FIFO.STA", dir / "TOFIFO.STA");
  std::filesystem::create_symlink("GONE.STA", dir / "BROKEN.STA");
  struct Case {
    const char* name;
    const char* contents;  // nullptr when refused
    const char* reason;
  } cases[] = {
      {"MODEL.STA", "contents", ""},
      {"EMPTY.STA", "", ""},
      {"LINK.STA", "contents", ""},  // a link to a regular file is read as that file
      {"DIR.STA", nullptr, "Is a directory"},
      {"FIFO.STA", nullptr, "Not a regular file"},
      {"TOFIFO.STA", nullptr, "Not a regular file"},
      {"BROKEN.STA", nullptr, "No such file or directory"},
      {"NONE.STA", nullptr, "No such file or directory"},
  };
  alarm(10);  // a reader that blocks on the FIFO ends the test instead of hanging it
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes;
    std::string error;
    bool read = tool::ReadWholeFile(dir / c.name, bytes, error);
    EXPECT_EQ(read, c.contents != nullptr) << c.name;
    if (read) {
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.contents) << c.name;
    } else {
      EXPECT_EQ(error, c.reason) << c.name;
    }
  }
  alarm(0);
}

TEST(StaleTemporaries, QbmodelSweepsTheFolderOfItsOutput) {
  TempDir dir;
  dir.Write(".qb-save-Old123", "stale");
  std::filesystem::create_directory(dir / "SUB");
  dir.Write("SUB/.qb-save-Sub123", "another folder's");
  std::string error;
  ASSERT_TRUE(tool::ReplaceFileAtomically(dir / "OUT.STA", {1, 2, 3}, error)) << error;
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"OUT.STA", "SUB"}));
  EXPECT_TRUE(dir.Has("SUB/.qb-save-Sub123"));  // only the folder written into
  EXPECT_EQ(dir.Read("OUT.STA"), (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
