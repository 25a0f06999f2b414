// Reading never blocks on an odd file: the platform's opener and the
// programs' file services open regular files and links to them, and refuse
// FIFOs, directories and the like at once with the reason (qbmodel's reader,
// which stands on the opener, is tested with qbmodel).
#include "platform/host/files/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/host/files/host_files.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace qb;
using qbtest::TempDir;

// Everything an open descriptor reads, to its end.
std::string ReadToEnd(int fd) {
  std::string bytes;
  char buf[256];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<size_t>(n));
  return bytes;
}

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
    if (fd >= 0) {
      EXPECT_EQ(ReadToEnd(fd), c.contents) << c.name;
      close(fd);
    } else {
      EXPECT_EQ(reason, c.reason) << c.name;
    }

    int h = files.OpenRead(c.name);
    EXPECT_EQ(h >= 0, c.contents != nullptr) << c.name;
    if (h >= 0) {
      EXPECT_EQ(files.FileSize(h), static_cast<long>(strlen(c.contents))) << c.name;
      files.Close(h);
    }
  }
  alarm(0);
}

}  // namespace
