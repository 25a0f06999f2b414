// The in-memory file services follow the host's DOS rules: names without
// regard to case, devices that exist and are never made, directories, the
// 8.3 listing in byte order or as scripted, and a replacement that fails.
#include "platform/fake/fake_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qb;

std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// Everything FindFirst/FindNext lists for a pattern.
std::vector<std::string> Listing(FakeFiles& files, const char* pattern) {
  std::vector<std::string> out;
  char name[13];
  for (bool ok = files.FindFirst(pattern, name); ok; ok = files.FindNext(name)) out.push_back(name);
  return out;
}

// The contents read through a handle, or "<none>".
std::string ReadAll(FakeFiles& files, const char* name) {
  int h = files.OpenRead(name);
  if (h < 0) return "<none>";
  std::string out(static_cast<size_t>(files.FileSize(h)), '\0');
  out.resize(files.Read(h, reinterpret_cast<uint8_t*>(out.data()), out.size()));
  files.Close(h);
  EXPECT_EQ(files.Read(h, nullptr, 1), 0u);  // a closed handle reads nothing
  EXPECT_EQ(files.FileSize(h), -1);
  return out;
}

TEST(FakeFiles, NamesMatchWithoutCaseAndReplaceKeepsTheRealName) {
  FakeFiles files;
  files.files["model.sta"] = Bytes("one");
  EXPECT_EQ(ReadAll(files, "MODEL.STA"), "one");
  EXPECT_TRUE(files.Exists("Model.Sta"));
  ASSERT_TRUE(files.ReplaceFile("MODEL.STA", Bytes("two").data(), 3));
  EXPECT_EQ(files.files.size(), 1u);
  EXPECT_EQ(files.files["model.sta"], Bytes("two"));

  files.failReplace = true;
  EXPECT_FALSE(files.ReplaceFile("MODEL.STA", Bytes("three").data(), 5));
  EXPECT_FALSE(files.ReplaceFile("NEW.STA", Bytes("x").data(), 1));
  EXPECT_EQ(files.files["model.sta"], Bytes("two"));
  EXPECT_EQ(files.files.size(), 1u);
  EXPECT_EQ(ReadAll(files, "NONE.STA"), "<none>");
}

TEST(FakeFiles, DevicesExistAndDirectoriesAreNotFiles) {
  FakeFiles files;
  for (const char* device : {"NUL", "prn", "COM1.TXT", "LPT9", "CLOCK$"}) {
    EXPECT_TRUE(files.Exists(device)) << device;
    EXPECT_FALSE(files.ReplaceFile(device, Bytes("x").data(), 1)) << device;
    EXPECT_FALSE(files.MakeDirectory(device)) << device;
    EXPECT_EQ(files.OpenRead(device), -1) << device;
  }
  EXPECT_TRUE(files.files.empty());

  EXPECT_FALSE(files.ReplaceFile("OUT\\A._PR", Bytes("x").data(), 1));  // no such folder
  EXPECT_TRUE(files.MakeDirectory("Out"));
  EXPECT_FALSE(files.MakeDirectory("OUT"));  // exists as "Out"
  EXPECT_FALSE(files.Exists("OUT"));
  EXPECT_FALSE(files.ReplaceFile("OUT", Bytes("x").data(), 1));
  ASSERT_TRUE(files.ReplaceFile("OUT/A._PR", Bytes("x").data(), 1));
  EXPECT_EQ(ReadAll(files, "out\\a._pr"), "x");
  EXPECT_FALSE(files.ReplaceFile("AUX\\A._PR", Bytes("x").data(), 1));
}

TEST(FakeFiles, ListingIsOfDosFormInByteOrderUnlessScripted) {
  FakeFiles files;
  for (const char* name :
       {"b.sta", "Z.STA", "A.STA", "LONGNAME1.STA", "CON.STA", "C.STAX", "D.GAP"})
    files.files[name] = Bytes("x");
  EXPECT_EQ(Listing(files, "*.STA"), (std::vector<std::string>{"A.STA", "Z.STA", "b.sta"}));
  files.listed = {"GONE.STA", "D.GAP", "A.STA"};
  EXPECT_EQ(Listing(files, "*.STA"), (std::vector<std::string>{"GONE.STA", "A.STA"}));
  EXPECT_EQ(ReadAll(files, "GONE.STA"), "<none>");
}

}  // namespace
