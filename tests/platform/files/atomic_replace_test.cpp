// Atomic replacement: the order of the file-system calls (file synced before
// the rename, folder after it, signals held), a rename that fails after a
// complete write, and what a replacement keeps of the old file.
#include "platform/host/files/atomic_replace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

using namespace qb;
using qbtest::TempDir;

// What the traced calls saw.
struct Trace {
  std::vector<std::string> calls;
  int fileFd = -1;
  int dirFd = -1;
  std::string temp;
  bool signalsHeld = true;
  bool failRename = false;  // rename fails with EXDEV after checking the temporary file
  size_t tempSizeAtRename = 0;
};
Trace trace;

// True when every signal that ends the program is blocked right now.
bool EndingSignalsBlocked() {
  sigset_t now;
  pthread_sigmask(SIG_SETMASK, nullptr, &now);
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT})
    if (!sigismember(&now, sig)) return false;
  return true;
}

// Records a call and whether the signals were held at that moment.
void Note(const std::string& call) {
  trace.calls.push_back(call);
  trace.signalsHeld = trace.signalsHeld && EndingSignalsBlocked();
}

// "file" or "folder" for a descriptor the replacement opened.
std::string Which(int fd) {
  return fd == trace.fileFd ? "file" : fd == trace.dirFd ? "folder" : "?";
}

// The real calls, each traced first.
const ReplaceCalls kTraced = {
    [](char* t) {
      int fd = SystemReplaceCalls().makeTemporary(t);
      trace.fileFd = fd;
      trace.temp = t;
      Note("create");
      return fd;
    },
    [](int fd, mode_t m) { return Note("chmod"), fchmod(fd, m); },
    [](int fd, uid_t u, gid_t g) { return Note("chown"), fchown(fd, u, g); },
    [](int fd, const void* b, size_t n) { return Note("write " + Which(fd)), write(fd, b, n); },
    [](int fd) { return Note("sync " + Which(fd)), fsync(fd); },
    [](int fd) {
      Note("close " + Which(fd));
      if (fd == trace.fileFd) trace.fileFd = -1;  // the folder may get the same number
      return close(fd);
    },
    [](const char* from, const char* to) {
      Note("rename");
      struct stat st;
      trace.tempSizeAtRename = stat(from, &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
      if (trace.failRename) {
        errno = EXDEV;
        return -1;
      }
      return rename(from, to);
    },
    [](const char* p) { return Note("unlink"), unlink(p); },
    [](const char* p) {
      int fd = SystemReplaceCalls().openDirectory(p);
      trace.dirFd = fd;
      Note("open folder");
      return fd;
    },
};

std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// Replaces a file through the traced calls.
bool TracedReplace(const std::string& path, const std::string& text, std::string& error) {
  bool failRename = trace.failRename;
  trace = Trace();
  trace.failRename = failRename;
  std::vector<uint8_t> bytes = Bytes(text);
  return AtomicReplaceFile(path, bytes.data(), bytes.size(), error, LinkRule{}, kTraced);
}

TEST(AtomicReplace, SyncsTheFileBeforeTheRenameAndTheFolderAfterIt) {
  TempDir dir;
  dir.Write("A.STA", "old");
  std::string error;
  ASSERT_TRUE(TracedReplace(dir / "A.STA", "new contents", error)) << error;
  EXPECT_EQ(trace.calls, (std::vector<std::string>{"create", "chmod", "chown", "write file",
                                                   "sync file", "close file", "rename",
                                                   "open folder", "sync folder", "close folder"}));
  EXPECT_TRUE(trace.signalsHeld);
  EXPECT_EQ(std::filesystem::path(trace.temp).filename().string().substr(0, 9), ".qb-save-");
  EXPECT_EQ(dir.ReadText("A.STA"), "new contents");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"A.STA"});
  EXPECT_FALSE(EndingSignalsBlocked());  // the hold ends with the replacement
}

TEST(AtomicReplace, RenameFailingAfterACompleteWriteLeavesTheOldFile) {
  TempDir dir;
  dir.Write("A.STA", "old");
  trace.failRename = true;
  std::string error;
  bool replaced = TracedReplace(dir / "A.STA", "complete new contents", error);
  trace.failRename = false;
  EXPECT_FALSE(replaced);
  EXPECT_EQ(trace.tempSizeAtRename, 21u);  // the whole new file was written first
  EXPECT_EQ(error, "cannot replace: Invalid cross-device link");
  EXPECT_EQ(trace.calls.back(), "unlink");
  EXPECT_EQ(dir.ReadText("A.STA"), "old");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"A.STA"});
}

// The same on the real file system: an immutable old file cannot be renamed over.
TEST(AtomicReplace, ImmutableTargetIsReportedAndKept) {
  TempDir dir;
  dir.Write("A.STA", "old");
  std::string chattr = "chattr +i " + (dir / "A.STA") + " 2>/dev/null";
  if (geteuid() != 0 || std::system(chattr.c_str()) != 0)
    GTEST_SKIP() << "needs root and a file system with the immutable attribute";
  std::string error;
  std::vector<uint8_t> bytes = Bytes("new");
  bool replaced = AtomicReplaceFile(dir / "A.STA", bytes.data(), bytes.size(), error);
  std::system(("chattr -i " + (dir / "A.STA")).c_str());
  EXPECT_FALSE(replaced);
  EXPECT_EQ(error.rfind("cannot replace: ", 0), 0u) << error;
  EXPECT_EQ(dir.ReadText("A.STA"), "old");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"A.STA"});
}

TEST(AtomicReplace, KeepsTheModeAndRefusesWhatIsNotAFile) {
  TempDir dir;
  std::string error;
  std::vector<uint8_t> bytes = Bytes("new");
  mode_t mask = umask(027);
  bool made = AtomicReplaceFile(dir / "NEW.DEF", bytes.data(), bytes.size(), error);
  umask(mask);
  ASSERT_TRUE(made) << error;
  struct stat st;
  ASSERT_EQ(stat((dir / "NEW.DEF").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);  // 0666 less the umask

  std::filesystem::create_directory(dir / "D.STA");
  ASSERT_EQ(mkfifo((dir / "F.STA").c_str(), 0644), 0);
  struct Refused {
    const char* name;
    const char* error;
  } refused[] = {{"D.STA", "cannot replace: Is a directory"},
                 {"F.STA", "cannot replace: Not a regular file"}};
  for (const Refused& r : refused) {
    EXPECT_FALSE(AtomicReplaceFile(dir / r.name, bytes.data(), bytes.size(), error)) << r.name;
    EXPECT_EQ(error, r.error);
  }
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"D.STA", "F.STA", "NEW.DEF"}));
}

// A symbolic link under the name, by rule: refused, replaced itself (its
// target untouched), or followed only to the file that was loaded (its mode
// kept); a link that leads elsewhere or nowhere leaves everything as it was.
TEST(AtomicReplace, SymbolicLinksAreNeverWrittenThroughToAnotherFile) {
  struct Case {
    const char* what;
    LinkRule::Kind kind;
    const char* linkTo;      // relative to the folder
    bool loadedIsTarget;     // FollowToLoaded: the inode given is the target's
    bool otherDevice;        // ... but on another device
    const char* error;       // "" when the replacement succeeds
    bool linkStays;          // the name is still a link afterwards
    const char* targetText;  // the target file's contents afterwards
  } cases[] = {
      {"refused", LinkRule::Refuse, "real.sta", false, false, "cannot replace: Is a symbolic link",
       true, "old"},
      {"link replaced", LinkRule::ReplaceLink, "real.sta", false, false, "", false, "old"},
      {"dangling link replaced", LinkRule::ReplaceLink, "gone.sta", false, false, "", false, "old"},
      {"followed to the loaded file", LinkRule::FollowToLoaded, "real.sta", true, false, "", true,
       "new"},
      {"leads to another file", LinkRule::FollowToLoaded, "real.sta", false, false,
       "cannot replace: the link no longer leads to the file that was loaded", true, "old"},
      {"the loaded inode on another device", LinkRule::FollowToLoaded, "real.sta", true, true,
       "cannot replace: the link no longer leads to the file that was loaded", true, "old"},
      {"leads nowhere", LinkRule::FollowToLoaded, "gone.sta", false, false,
       "cannot replace: No such file or directory", true, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("real.sta", "old");
    dir.Write("other.sta", "other");
    ASSERT_EQ(chmod((dir / "real.sta").c_str(), 0604), 0);
    std::filesystem::create_symlink(c.linkTo, dir / "link.sta");
    struct stat st;
    ASSERT_EQ(stat((dir / (c.loadedIsTarget ? "real.sta" : "other.sta")).c_str(), &st), 0);
    LinkRule links{c.kind, st.st_dev + (c.otherDevice ? 1 : 0), st.st_ino};
    std::string error;
    std::vector<uint8_t> bytes = Bytes("new");
    bool replaced = AtomicReplaceFile(dir / "link.sta", bytes.data(), bytes.size(), error, links);
    EXPECT_EQ(replaced, *c.error == '\0');
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(std::filesystem::is_symlink(dir / "link.sta"), c.linkStays);
    EXPECT_EQ(dir.ReadText("real.sta"), c.targetText);
    EXPECT_EQ(dir.ReadText("other.sta"), "other");
    if (!c.linkStays) {
      EXPECT_EQ(dir.ReadText("link.sta"), "new");
    }
    ASSERT_EQ(stat((dir / "real.sta").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"link.sta", "other.sta", "real.sta"}));
  }
}

}  // namespace
