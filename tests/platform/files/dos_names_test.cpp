// The one resolver of DOS names: the same spelling for reading a file and for
// creating a data file, the choice among spellings, and a catalogue's opens
// that need no further read of the directory.
#include "platform/host/files/dos_names.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/files/host_files.h"
#include "platform/host/ports/host_ports.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace qb;
using qbtest::TempDir;

// The whole contents of a DOS name read through OpenRead, or "<none>".
std::string ReadAll(HostFiles& files, const std::string& name) {
  int h = files.OpenRead(name.c_str());
  if (h < 0) return "<none>";
  std::string out(static_cast<size_t>(files.FileSize(h)), '\0');
  out.resize(files.Read(h, reinterpret_cast<uint8_t*>(out.data()), out.size()));
  files.Close(h);
  return out;
}

// Runs in dir as the current directory and goes back at the end of the scope.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InDirectory() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

// Two spellings of one DOS name: reading it and creating it as a data file
// both reach the spelling lowest in byte order, in a folder and beneath it.
TEST(DosNames, ReadingAndCreatingReachTheSameFile) {
  TempDir dir;
  std::filesystem::create_directory(dir / "Out");
  for (const char* prefix : {"", "Out/"}) {
    dir.Write(std::string(prefix) + "abc._pr", "lower");
    dir.Write(std::string(prefix) + "Abc._PR", "mixed");
  }
  HostFiles files(dir.path());
  InDirectory here(dir.path());
  EXPECT_EQ(ReadAll(files, "ABC._PR"), "mixed");
  EXPECT_EQ(ResolveDataPath("ABC._PR"), "./Abc._PR");
  EXPECT_EQ(ReadAll(files, "OUT\\ABC._PR"), "mixed");
  EXPECT_EQ(ResolveDataPath("OUT\\ABC._PR"), "./Out/Abc._PR");
  // An exact spelling always wins.
  EXPECT_EQ(ReadAll(files, "abc._pr"), "lower");
  EXPECT_EQ(ResolveDataPath("abc._pr"), "./abc._pr");
  // A name found nowhere keeps its own spelling for creating.
  EXPECT_EQ(ResolveDataPath("NEW._PR"), "./NEW._PR");
}

// A data file's subdirectory that is a link out of the folder climbs out as
// ".." would, for the reader and for the data file alike; a link to a folder
// inside it is used.
TEST(DosNames, SubdirectoryLinkedOutIsRefusedForReadingAndCreating) {
  TempDir outer;
  std::filesystem::create_directory(outer / "cwd");
  std::filesystem::create_directory(outer / "cwd/REAL");
  std::filesystem::create_directory(outer / "away");
  outer.Write("away/A._PR", "outside");
  outer.Write("cwd/REAL/A._PR", "inside");
  std::filesystem::create_directory_symlink(outer / "away", outer / "cwd/OUT");
  std::filesystem::create_directory_symlink("REAL", outer / "cwd/SAME");
  HostFiles files(outer / "cwd");
  InDirectory here(outer / "cwd");
  EXPECT_EQ(ResolveDataPath("OUT\\A._PR"), "");
  EXPECT_EQ(ReadAll(files, "OUT\\A._PR"), "<none>");
  EXPECT_EQ(ResolveDataPath("SAME\\A._PR"), "./SAME/A._PR");
  EXPECT_EQ(ReadAll(files, "SAME\\A._PR"), "inside");
  EXPECT_TRUE(LinksOutOf(".", "OUT"));
  // A folder beside whose name begins with the folder's own is still outside.
  std::filesystem::create_directory(outer / "cwd2");
  std::filesystem::create_directory_symlink(outer / "cwd2", outer / "cwd/BESIDE");
  EXPECT_TRUE(LinksOutOf(".", "BESIDE"));
  EXPECT_FALSE(LinksOutOf(".", "SAME"));
  EXPECT_FALSE(LinksOutOf(".", "REAL"));
}

TEST(DosNames, PickRealNamePrefersTheExactThenTheLowestInByteOrder) {
  struct Case {
    std::vector<std::string> names;
    const char* name;
    const char* real;
  } cases[] = {
      {{"abc._pr", "Abc._PR", "ABC._pr"}, "ABC._PR", "ABC._pr"},
      {{"abc._pr", "Abc._PR"}, "abc._pr", "abc._pr"},
      {{"x.sta", "X.STA"}, "x.Sta", "X.STA"},
      {{"x.sta"}, "Y.STA", ""},
      {{"x.sta"}, "X.ST", ""},
      {{}, "X", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PickRealName(c.names, c.name), c.real) << c.name;
}

// Opening every file a listing found, under its own name or in another case,
// reads the directory no more than the listing did.
TEST(DosNames, OpensOfListedNamesDoNotReadTheDirectoryAgain) {
  TempDir dir;
  for (int i = 0; i < 20; ++i) dir.Write((i % 2 ? "F" : "f") + std::to_string(i) + ".sta", "x");
  HostFiles files(dir.path());
  std::vector<std::string> found;
  char name[13];
  for (bool ok = files.FindFirst("*.STA", name); ok; ok = files.FindNext(name))
    found.push_back(name);
  ASSERT_EQ(found.size(), 20u);
  for (std::string n : found) {
    EXPECT_EQ(ReadAll(files, n), "x") << n;
    for (char& c : n) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(ReadAll(files, n), "x") << n;
  }
  EXPECT_EQ(files.Counters().directoryReads, 1u);
  EXPECT_EQ(files.Counters().opens, 40u);
}

// The kept listing never hides a change made after it: a spelling that is
// gone, or a file that is new, is found by reading the directory again.
TEST(DosNames, ChangesAfterTheListingAreFound) {
  TempDir dir;
  dir.Write("m.sta", "old");
  HostFiles files(dir.path());
  char name[13];
  ASSERT_TRUE(files.FindFirst("*.STA", name));
  std::filesystem::remove(dir / "m.sta");
  dir.Write("M.sta", "respelt");
  dir.Write("new.sta", "new");
  EXPECT_EQ(ReadAll(files, "M.STA"), "respelt");
  EXPECT_EQ(ReadAll(files, "NEW.STA"), "new");
  EXPECT_EQ(ReadAll(files, "NONE.STA"), "<none>");
}

}  // namespace
