// Reading never blocks on an odd file: every reader (the programs' file
// services, qbmodel's inputs) opens regular files and links to them, and
// refuses FIFOs, directories and the like at once with the reason.
#include "platform/host/files/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/files/host_files.h"
#include "tests/support/temp_dir.h"
#include "tools/qbmodel/file_io.h"

namespace {

using namespace qb;
using qbtest::TempDir;

TEST(RegularFile, EveryReaderOpensFilesAndRefusesTheRestWithoutBlocking) {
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
  HostFiles files(dir.path());
  for (const Case& c : cases) {
    std::string reason;
    int fd = OpenRegularFile(dir / c.name, reason);
    EXPECT_EQ(fd >= 0, c.contents != nullptr) << c.name;
    if (fd >= 0) close(fd);
    if (!c.contents) {
      EXPECT_EQ(reason, c.reason) << c.name;
    }

    int h = files.OpenRead(c.name);
    EXPECT_EQ(h >= 0, c.contents != nullptr) << c.name;
    if (h >= 0) {
      EXPECT_EQ(files.FileSize(h), static_cast<long>(strlen(c.contents))) << c.name;
      files.Close(h);
    }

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

}  // namespace
