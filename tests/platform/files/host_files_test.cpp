// DOS file services on a Linux directory: names without regard to case, the
// 8.3 listing in byte order, DOS devices, atomic replacement, contained paths.
#include "platform/host/files/host_files.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

using namespace qb;
using namespace qbtest;

// The iterators copy s.size() bytes and no terminating NUL, so the result compares equal to the
// raw contents dir.Read returns. Calls that pass Bytes(...).data() are good only because the
// temporary vector lives to the end of the full expression; the pointer must not be kept. The
// length argument beside it is typed by hand and must match the literal.
std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// Everything FindFirst/FindNext lists for a pattern.
std::vector<std::string> Listing(HostFiles& files, const char* pattern) {
  std::vector<std::string> out;
  // Room for the longest 8.3 name: 8 + 1 for the dot + 3 + 1 for the NUL = 13. The calls are given
  // no size, so this must not shrink.
  char name[13];
  // Each call overwrites the same buffer, so the name is copied into a string before FindNext
  // runs.
  for (bool ok = files.FindFirst(pattern, name); ok; ok = files.FindNext(name)) out.push_back(name);
  return out;
}

// The whole contents of a DOS name read through OpenRead.
std::string ReadAll(HostFiles& files, const char* name) {
  int h = files.OpenRead(name);
  // A marker instead of an empty string, so that a refused open and an empty file give different
  // results.
  if (h < 0) return "<none>";
  std::string out(static_cast<size_t>(files.FileSize(h)), '\0');
  size_t n = files.Read(h, reinterpret_cast<uint8_t*>(out.data()), out.size());
  files.Close(h);
  // Cut to what Read delivered: a short read then shows as shorter text, not as text padded with
  // NULs.
  out.resize(n);
  return out;
}

TEST(HostFiles, NamesMatchWithoutRegardToCase) {
  TempDir dir;
  dir.Write("model.sta", "lower");
  // Mixed case here makes OUT\ABC._PR match without regard to case in both the folder and the file
  // part.
  std::filesystem::create_directory(dir / "Out");
  dir.Write("Out/abc._pr", "sub");
  HostFiles files(dir.path());
  EXPECT_EQ(ReadAll(files, "MODEL.STA"), "lower");
  EXPECT_EQ(ReadAll(files, "OUT\\ABC._PR"), "sub");
  EXPECT_TRUE(files.Exists("Model.Sta"));
  EXPECT_FALSE(files.Exists("OUT"));         // a directory is not a file
  EXPECT_FALSE(files.MakeDirectory("OUT"));  // exists as "Out"
  // Replacing a name that exists in another case writes the real file.
  ASSERT_TRUE(files.ReplaceFile("MODEL.STA", Bytes("new").data(), 3));
  // Two entries prove that no second file named MODEL.STA appeared beside the old one and that no
  // temporary was left.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"Out", "model.sta"}));
  EXPECT_EQ(dir.Read("model.sta"), Bytes("new"));
  EXPECT_EQ(ReadAll(files, "NOPE.STA"), "<none>");
}

TEST(HostFiles, ListingKeepsRegularFilesOfDosFormInByteOrder) {
  TempDir dir;
  // Three of these are listed. LONGNAME1 has nine characters before the dot, x.y.sta two dots,
  // .sta nothing before the dot, C.STAX a four-letter extension, CON.STA a device name and "a
  // b.sta" a space. NOTSTA and D.ST are proper 8.3 names that the pattern does not match.
  for (const char* name : {"b.sta", "Z.STA", "A.STA", "LONGNAME1.STA", "x.y.sta", ".sta", "C.STAX",
                           "CON.STA", "a b.sta", "NOTSTA", "D.ST"})
    dir.Write(name, "x");
  std::filesystem::create_directory(dir / "DIR.STA");
  HostFiles files(dir.path());
  // Byte order puts Z (0x5A) before b (0x62); a sort without regard to case would put b.sta
  // second. Names come back spelled as on disk.
  EXPECT_EQ(Listing(files, "*.STA"), (std::vector<std::string>{"A.STA", "Z.STA", "b.sta"}));
  EXPECT_EQ(Listing(files, "*.GAP"), std::vector<std::string>{});
}

TEST(HostFiles, DosNameRules) {
  // A "?" at the end of a part also matches nothing, so "A?.STA" takes A.STA and AB.STA but not
  // ABC.STA. Letters match in either case, and a name without an extension fails "*.STA".
  struct Match {
    const char* pattern;
    const char* name;
    bool match;
  } matches[] = {
      {"*.STA", "a.sta", true},  {"*.STA", "A.ST", false},   {"*.STA", "A", false},
      {"A?.STA", "A.STA", true}, {"A?.STA", "AB.STA", true}, {"A?.STA", "ABC.STA", false},
      {"*", "ABC", true},        {"*.*", "ABC.D", true},     {"*.ST?", "X.STE", true}};
  for (const Match& m : matches)
    EXPECT_EQ(DosPatternMatches(m.pattern, m.name), m.match) << m.pattern << " " << m.name;

  // One to eight characters, then optionally a dot and one to three more. A dot with nothing on
  // either side of it fails, and so do a second dot, a space and a plus sign.
  struct Fit {
    const char* name;
    bool fits;
  } fits[] = {{"ABCDEFGH.STA", true}, {"ABCDEFGHI.STA", false}, {"A.STAX", false},
              {"A.", false},          {".STA", false},          {"A.B.C", false},
              {"$~!#-_.{}", true},    {"A B.STA", false},       {"A+B.STA", false},
              {"README", true}};
  for (const Fit& f : fits) EXPECT_EQ(FitsDos83(f.name), f.fits) << f.name;

  // The part before the dot decides, in either case and whatever the extension: NUL.STA is a
  // device, NULL.STA is not. COM and LPT need a single digit other than 0, so COM0 and LPT10 are
  // ordinary names.
  struct Device {
    const char* name;
    bool device;
  } devices[] = {{"CON", true},    {"prn", true},    {"Aux.txt", true},  {"NUL.STA", true},
                 {"CLOCK$", true}, {"COM1", true},   {"com9.x", true},   {"LPT3", true},
                 {"COM0", false},  {"LPT10", false}, {"CONSOLE", false}, {"NULL.STA", false}};
  for (const Device& d : devices) EXPECT_EQ(IsDosDeviceName(d.name), d.device) << d.name;
}

TEST(HostFiles, DevicesExistAndAreNeverCreated) {
  TempDir dir;
  HostFiles files(dir.path());
  for (const char* name : {"NUL", "PRN", "com1.txt", "LPT9", "CLOCK$"}) {
    EXPECT_TRUE(files.Exists(name)) << name;
    EXPECT_FALSE(files.ReplaceFile(name, Bytes("x").data(), 1)) << name;
    EXPECT_FALSE(files.MakeDirectory(name)) << name;
    // Existing and being readable are separate answers for a device: Exists says true, yet there
    // is no handle to be had.
    EXPECT_EQ(files.OpenRead(name), -1) << name;
  }
  EXPECT_FALSE(files.ReplaceFile("AUX\\X._PR", Bytes("x").data(), 1));
  EXPECT_TRUE(dir.Names().empty());
  EXPECT_FALSE(files.Exists("COM0"));
}

TEST(HostFiles, NamesCannotLeaveTheDirectory) {
  TempDir outer;
  // The root handed to HostFiles lies one level down, so "..\secret" names a file that really
  // exists. Without it a refusal could be a plain "not found".
  std::filesystem::create_directory(outer / "in");
  outer.Write("secret", "outside");
  std::filesystem::create_directory(outer / "in/SUB");
  HostFiles files(outer / "in");
  // Both separators, absolute paths, a climb through a real subdirectory, two levels of folders, a
  // drive letter, an empty name and empty parts before or after the separator are all refused by
  // all four calls.
  for (const char* name : {"..\\secret", "../secret", "/etc/passwd", "SUB\\..\\..\\secret",
                           "SUB\\X\\Y", "C:SECRET", "", "SUB\\", "\\SECRET", "."}) {
    EXPECT_EQ(files.OpenRead(name), -1) << name;
    EXPECT_FALSE(files.Exists(name)) << name;
    EXPECT_FALSE(files.ReplaceFile(name, Bytes("x").data(), 1)) << name;
    EXPECT_FALSE(files.MakeDirectory(name)) << name;
  }
  EXPECT_EQ(outer.Read("secret"), Bytes("outside"));
  // One subdirectory level is allowed.
  EXPECT_TRUE(files.MakeDirectory("NEW"));
  EXPECT_TRUE(files.ReplaceFile("NEW\\A._PR", Bytes("ok").data(), 2));
  EXPECT_EQ(outer.Read("in/NEW/A._PR"), Bytes("ok"));
}

// A subdirectory that is a link out of the directory is refused like "..";
// one that stays inside is used, and a link to another folder stands where
// the subdirectory should be.
TEST(HostFiles, SubdirectoryLinkedOutOfTheDirectoryIsRefused) {
  TempDir outer;
  std::filesystem::create_directory(outer / "in");
  std::filesystem::create_directory(outer / "elsewhere");
  std::filesystem::create_directory(outer / "in/REAL");
  outer.Write("elsewhere/A._PR", "outside");
  std::filesystem::create_directory_symlink(outer / "elsewhere", outer / "in/OUT");
  std::filesystem::create_directory_symlink("REAL", outer / "in/SAME");
  std::filesystem::create_directory_symlink(outer / "gone", outer / "in/GONE");
  HostFiles files(outer / "in");
  for (const char* sub : {"OUT", "GONE"}) {
    std::string name = std::string(sub) + "\\A._PR";
    // The bare link counts as a taken name, since it does not lead to a folder inside; SAME below
    // does, and is no file, just like a real directory.
    EXPECT_TRUE(files.Exists(sub)) << sub;
    EXPECT_EQ(files.OpenRead(name.c_str()), -1) << sub;
    EXPECT_FALSE(files.Exists(name.c_str())) << sub;
    EXPECT_FALSE(files.ReplaceFile(name.c_str(), Bytes("x").data(), 1)) << sub;
  }
  EXPECT_EQ(outer.ReadText("elsewhere/A._PR"), "outside");
  EXPECT_FALSE(files.Exists("SAME"));
  EXPECT_TRUE(files.ReplaceFile("SAME\\A._PR", Bytes("in").data(), 2));
  EXPECT_EQ(outer.ReadText("in/REAL/A._PR"), "in");
}

// A model file is written through its link only while the link leads to the
// file that was loaded; a selection file's link gives way to a file of its own.
TEST(HostFiles, LinksAreFollowedOnlyToTheLoadedFile) {
  TempDir dir;
  dir.Write("shared.sta", "model");
  dir.Write("victim", "precious");
  std::filesystem::create_symlink("shared.sta", dir / "MINE.STA");
  std::filesystem::create_symlink("victim", dir / "SWAP.STA");
  dir.Write("PLAIN.STA", "plain");
  std::filesystem::create_symlink("victim", dir / "BOOTDESK.DEF");
  HostFiles files(dir.path());
  // These reads are part of the set-up: opening a name settles which file counts as loaded for
  // LoadedFileOnly. SWAP.STA is deliberately not read, so it has no loaded file to match.
  ASSERT_EQ(ReadAll(files, "MINE.STA"), "model");
  ASSERT_EQ(ReadAll(files, "PLAIN.STA"), "plain");
  ASSERT_EQ(ReadAll(files, "BOOTDESK.DEF"), "precious");
  // After the load, PLAIN.STA is swapped for a link to another file.
  std::filesystem::remove(dir / "PLAIN.STA");
  std::filesystem::create_symlink("victim", dir / "PLAIN.STA");
  std::string why;
  EXPECT_TRUE(files.ReplaceFile("MINE.STA", Bytes("saved").data(), 5, LinkUse::LoadedFileOnly));
  EXPECT_EQ(dir.ReadText("shared.sta"), "saved");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "MINE.STA"));
  for (const char* name : {"PLAIN.STA", "SWAP.STA"}) {
    EXPECT_FALSE(files.ReplaceFile(name, Bytes("saved").data(), 5, LinkUse::LoadedFileOnly, &why))
        << name;
    EXPECT_EQ(why, "the link no longer leads to the file that was loaded");
  }
  EXPECT_TRUE(files.ReplaceFile("BOOTDESK.DEF", Bytes("choice").data(), 6, LinkUse::ReplaceLink));
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "BOOTDESK.DEF"));
  EXPECT_EQ(dir.ReadText("BOOTDESK.DEF"), "choice");
  EXPECT_EQ(dir.ReadText("victim"), "precious");
}

TEST(HostFiles, ReplaceIsAtomicAndKeepsPermissions) {
  TempDir dir;
  HostFiles files(dir.path());
  // A fixed mask makes the mode of a new file predictable: 0666 without 022 is 0644. The caller's
  // mask is put back right after.
  mode_t mask = umask(022);
  ASSERT_TRUE(files.ReplaceFile("NEW.DEF", Bytes("fresh").data(), 5));
  umask(mask);
  struct stat st;
  ASSERT_EQ(stat((dir / "NEW.DEF").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);

  dir.Write("OLD.DEF", "old contents");
  // 0600 differs from the 0644 a new file gets, so the check below can tell a kept mode from a
  // default one.
  chmod((dir / "OLD.DEF").c_str(), 0600);
  ASSERT_TRUE(files.ReplaceFile("OLD.DEF", Bytes("new").data(), 3));
  ASSERT_EQ(stat((dir / "OLD.DEF").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(dir.Read("OLD.DEF"), Bytes("new"));
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"NEW.DEF", "OLD.DEF"}));

  // The signal mask is as it was after the replacement.
  sigset_t before, after;
  // With a null new set the call changes nothing and only reports the current mask.
  pthread_sigmask(SIG_SETMASK, nullptr, &before);
  files.ReplaceFile("OLD.DEF", Bytes("again").data(), 5);
  pthread_sigmask(SIG_SETMASK, nullptr, &after);
  EXPECT_EQ(sigismember(&after, SIGTERM), sigismember(&before, SIGTERM));
  EXPECT_EQ(sigismember(&after, SIGINT), sigismember(&before, SIGINT));
}

TEST(HostFiles, FailedReplaceLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  HostFiles files(dir.path());
  dir.Write("KEEP.STA", std::string(50, 'k'));
  std::filesystem::create_directory(dir / "DIR.STA");
  std::string big(4096, 'n');

  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default SIGXFSZ would kill the test process; ignored, it lets the write past the limit fail
  // with an error.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit low = old;
  // Only the soft limit drops, because an unprivileged process could not raise a lowered hard
  // limit again. At 1000 bytes the 4096-byte replacement breaks off partway.
  low.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
  bool replaced =
      files.ReplaceFile("KEEP.STA", reinterpret_cast<const uint8_t*>(big.data()), big.size());
  // The limit goes back before any expectation, as it holds for every file the process writes,
  // test output included.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(replaced);
  EXPECT_EQ(dir.Read("KEEP.STA"), Bytes(std::string(50, 'k')));

  EXPECT_FALSE(files.ReplaceFile("DIR.STA", Bytes("x").data(), 1));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "DIR.STA"));
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"DIR.STA", "KEEP.STA"}));
}

}  // namespace
