// The Catalogue, loading and saving model files and the SelectionFile, on
// real files in a fresh directory.
#include "model/catalogue.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "model/model_file.h"
#include "platform/host/files/host_files.h"
#include "tests/model/fixture.h"
#include "tests/support/mem_files.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace qb;
using namespace qbtest;

// The model-file patterns and the SelectionFile of each program.
std::span<const char* const> PatternsFor(ProgramKind kind) {
  return ModelFilePatterns(kind);
}
const char* SelectionFor(ProgramKind kind) {
  // These must match the names the tests write to disk by hand, such as LIVEDSK.DEF in
  // SelectionFileReadRules, or the reader would find no file there.
  return kind == ProgramKind::Bootdesk ? "BOOTDESK.DEF" : "LIVEDSK.DEF";
}

// A valid model image whose header names the printer and mode.
std::vector<uint8_t> ModelBytes(const std::string& printer, const std::string& mode = "CODEX") {
  ImageModel m = RichModel(mode);
  m.printer = printer;
  return BuildModelImage(m).image;
}

// Fills a name field the way the model code holds it: padded with NULs to 16 bytes. A text of
// exactly 16 characters leaves no NUL at the end, and a longer one is cut. Taking the array by
// reference keeps sizeof at 16; a pointer parameter would clear only its own size.
void SetName(char (&field)[16], const std::string& text) {
  memset(field, 0, sizeof field);
  memcpy(field, text.data(), std::min<size_t>(text.size(), 16));
}

// Stops at the first NUL or after 16 characters, because a full field has no terminator and a
// plain string read would run on into the next member.
std::string Name(const char (&field)[16]) {
  return std::string(field, strnlen(field, 16));
}

// Each test gets its own instance, so files and loaded models do not carry over from one test to
// the next.
class CatalogueTest : public ::testing::Test {
 protected:
  TempDir dir;
  // Must stay declared after dir: members are built in declaration order, and this one needs the
  // directory's path.
  HostFiles files{dir.path()};
  Catalogue cat;
  ModelState model;
};

// Entries come pattern by pattern, then by name within a pattern. Extensions match in either case,
// but names sort by byte value: "Z.STA" comes before "b.sta" because 'Z' is 0x5A and 'b' is 0x62.
// C.STE matches neither of BOOTDESK's patterns and is left out.
TEST_F(CatalogueTest, BootdeskListsStaBeforeGapInNameOrder) {
  dir.Write("A.GAP", ModelBytes("GAP-A", "Gap setting"));
  dir.Write("0.gap", ModelBytes("GAP-0", "Gap setting"));
  dir.Write("Z.STA", ModelBytes("STA-Z"));
  dir.Write("b.sta", ModelBytes("STA-b"));
  dir.Write("C.STE", ModelBytes("STE-C"));
  ASSERT_EQ(BuildCatalogue(cat, files, PatternsFor(ProgramKind::Bootdesk)), CatalogueOk);
  EXPECT_TRUE(cat.CatalogueBuilt);
  std::vector<std::string> names, printers;
  for (const CatalogueEntry& e : cat.entries) {
    names.push_back(Name(e.fileName));
    printers.push_back(Name(e.printerName));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Z.STA", "b.sta", "0.gap", "A.GAP"}));
  EXPECT_EQ(printers, (std::vector<std::string>{"STA-Z", "STA-b", "GAP-0", "GAP-A"}));
  EXPECT_EQ(Name(cat.entries[2].modeName), "Gap setting");
  FreeCatalogue(cat);
  EXPECT_FALSE(cat.CatalogueBuilt);
  EXPECT_TRUE(cat.entries.empty());
}

// A match of the second pattern alone does not count: ONLY.GAP gives NoModelFiles and no entry at
// all, although A.GAP is listed above when .STA files stand beside it. CatalogueBuilt is set only
// when the result is CatalogueOk.
TEST(CatalogueCodes, NoModelFilesUnlessTheFirstPatternMatches) {
  struct Case {
    std::vector<std::string> files;
    ProgramKind kind;
    uint8_t code;
    size_t count;
  } cases[] = {
      {{}, ProgramKind::Bootdesk, NoModelFiles, 0},
      {{"ONLY.GAP"}, ProgramKind::Bootdesk, NoModelFiles, 0},
      {{"A.STA", "B.GAP"}, ProgramKind::Livedsk, NoModelFiles, 0},
      {{"A.STE", "B.STA"}, ProgramKind::Livedsk, CatalogueOk, 1},
      {{"A.STA"}, ProgramKind::Bootdesk, CatalogueOk, 1},
  };
  for (const Case& c : cases) {
    // A fresh directory for each case, since a file left by an earlier one could supply the match
    // that the case says is absent.
    TempDir dir;
    for (const std::string& f : c.files) dir.Write(f, ModelBytes("P"));
    HostFiles files(dir.path());
    Catalogue cat;
    EXPECT_EQ(BuildCatalogue(cat, files, PatternsFor(c.kind)), c.code) << c.files.size();
    EXPECT_EQ(cat.entries.size(), c.count);
    EXPECT_EQ(cat.CatalogueBuilt, c.code == CatalogueOk);
  }
}

TEST_F(CatalogueTest, ShortFilesKeepOnlyTheFieldsReadWhole) {
  std::vector<uint8_t> full = ModelBytes("FULL");
  dir.Write("FULL.STE", full);
  dir.Write("HALF.STE", std::vector<uint8_t>(full.begin(), full.begin() + 20));
  dir.Write("TINY.STE", std::vector<uint8_t>(full.begin(), full.begin() + 5));
  dir.Write("LONG.STE", std::string(40, 'N'));  // names without NUL: 16 characters each
  ASSERT_EQ(BuildCatalogue(cat, files, PatternsFor(ProgramKind::Livedsk)), CatalogueOk);
  // Stops the test on a wrong count, because the loop below indexes four entries.
  ASSERT_EQ(cat.entries.size(), 4u);
  struct Want {
    const char* file;
    std::string printer, mode;
  } want[] = {{"FULL.STE", "FULL", "CODEX"},
              {"HALF.STE", "FULL", ""},
              {"LONG.STE", std::string(16, 'N'), std::string(16, 'N')},
              {"TINY.STE", "", ""}};
  // The wanted rows are in name order, which puts LONG.STE before TINY.STE although it was written
  // last.
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Name(cat.entries[i].fileName), want[i].file);
    EXPECT_EQ(Name(cat.entries[i].printerName), want[i].printer) << want[i].file;
    EXPECT_EQ(Name(cat.entries[i].modeName), want[i].mode) << want[i].file;
  }
}

TEST(CatalogueEntries, FileThatDoesNotOpenKeepsEmptyNames) {
  MemFiles files;
  // The listing names GONE.STE but no contents are given for it, as when a file vanishes between
  // being listed and being opened. The entry is kept with its file name, so one unreadable file
  // does not stop the catalogue.
  files.listed = {"GONE.STE", "OK.STE"};
  files.files["OK.STE"] = ModelBytes("OK");
  Catalogue cat;
  ASSERT_EQ(BuildCatalogue(cat, files, PatternsFor(ProgramKind::Livedsk)), CatalogueOk);
  ASSERT_EQ(cat.entries.size(), 2u);
  EXPECT_EQ(Name(cat.entries[0].fileName), "GONE.STE");
  EXPECT_EQ(Name(cat.entries[0].printerName), "");
  EXPECT_EQ(Name(cat.entries[0].modeName), "");
  EXPECT_EQ(Name(cat.entries[1].printerName), "OK");
}

// B.STA and C.STA both fit P1 with CODEX2, and the earlier entry wins. The second lookup finds no
// CODEX-K and leaves B.STA in place, so the name alone does not tell a caller whether the lookup
// succeeded.
TEST_F(CatalogueTest, LookUpTakesTheFirstMatchOrLeavesTheName) {
  dir.Write("A.STA", ModelBytes("P1", "CODEX"));
  dir.Write("B.STA", ModelBytes("P1", "CODEX2"));
  dir.Write("C.STA", ModelBytes("P1", "CODEX2"));
  ASSERT_EQ(BuildCatalogue(cat, files, PatternsFor(ProgramKind::Bootdesk)), CatalogueOk);
  SetName(model.CurrentPrinterName, "P1");
  SetName(model.CurrentModeName, "CODEX2");
  LookUpModelFile(cat, model);
  EXPECT_EQ(Name(model.ModelFileName), "B.STA");
  SetName(model.CurrentModeName, "CODEX-K");
  LookUpModelFile(cat, model);
  EXPECT_EQ(Name(model.ModelFileName), "B.STA");
}

TEST_F(CatalogueTest, LoadModelFileResults) {
  std::vector<uint8_t> good = ModelBytes("P");
  std::vector<uint8_t> big = good;
  // One byte over the limit: 0x10000 is 65536, while the 0xFFFF of the next image is 65535 and
  // still loads, zero padding included.
  big.resize(0x10000);
  std::vector<uint8_t> largest = good;
  largest.resize(0xFFFF);
  std::vector<uint8_t> malformed = good;
  malformed[0x144 + 0xD4] = 0;  // valueCount 0
  malformed[0x144 + 0xD5] = 0;
  struct Case {
    const char* onDisk;
    std::vector<uint8_t> bytes;
    const char* asked;
    uint8_t code;
  } cases[] = {
      {"GOOD.STA", good, "GOOD.STA", CatalogueOk},
      {"lower.sta", good, "LOWER.STA", CatalogueOk},
      {"MAX.STA", largest, "MAX.STA", CatalogueOk},
      {"EMPTY.STA", {}, "EMPTY.STA", ModelFileError},
      {"BIG.STA", big, "BIG.STA", ModelFileError},
      {"BAD.STA", malformed, "BAD.STA", ModelFileError},
      {"SHORT.STA", std::vector<uint8_t>(good.begin(), good.begin() + 0x150), "SHORT.STA",
       ModelFileError},
      {"THERE.STA", good, "MISSING.STA", ModelFileError},
  };
  // One model serves all the cases, so a failure has to clear what an earlier case loaded:
  // EMPTY.STA comes right after MAX.STA and must leave no trace of its 65535 bytes. SHORT.STA ends
  // at 0x150, before the valueCount at 0x218 that BAD.STA sets to zero.
  for (const Case& c : cases) {
    dir.Write(c.onDisk, c.bytes);
    SetName(model.ModelFileName, c.asked);
    EXPECT_EQ(LoadModelFile(model, files, ProgramKind::Bootdesk), c.code) << c.onDisk;
    EXPECT_EQ(model.loaded, c.code == CatalogueOk) << c.onDisk;
    if (c.code == CatalogueOk) {
      EXPECT_EQ(model.image, c.bytes) << c.onDisk;
    } else {
      EXPECT_TRUE(model.image.empty()) << c.onDisk;
    }
  }
  // The last case failed to load, so this releases a model that holds nothing.
  ReleaseModelFile(model);
  EXPECT_FALSE(model.loaded);
}

// The reader needs 16 bytes and ignores what follows them; with 15 it returns 0 and leaves the
// name alone. The byte strings carry explicit lengths because the NULs inside them would otherwise
// end them early.
TEST_F(CatalogueTest, SelectionFileReadRules) {
  struct Case {
    const char* what;
    bool present;
    std::string bytes;
    uint8_t result;
    std::string name;  // ModelFileName afterwards (it starts as "KEEP.STA")
  } cases[] = {
      {"absent", false, "", 0, "KEEP.STA"},
      {"short", true, std::string("NEW.STA\0\0\0\0\0\0\0\0", 15), 0, "KEEP.STA"},
      {"exact", true, std::string("NEW.STA\0\0\0\0\0\0\0\0\0", 16), 2, "NEW.STA"},
      {"longer", true, std::string("NEW.STA\0\0\0\0\0\0\0\0\0XYZ", 19), 2, "NEW.STA"},
      {"no NUL", true, "ABCDEFGHIJKLMNOP", 2, "ABCDEFGHIJKLMNOP"},
  };
  for (const Case& c : cases) {
    // Clears the file of the case before, and the name is set back below, so that KEEP.STA
    // afterwards proves the reader did not touch it.
    std::filesystem::remove(dir / "LIVEDSK.DEF");
    if (c.present) dir.Write("LIVEDSK.DEF", c.bytes);
    SetName(model.ModelFileName, "KEEP.STA");
    EXPECT_EQ(ReadSelectionFile(model, files, SelectionFor(ProgramKind::Livedsk)), c.result)
        << c.what;
    EXPECT_EQ(Name(model.ModelFileName), c.name) << c.what;
  }
  // A name of 16 characters names no file: the load fails cleanly.
  EXPECT_EQ(LoadModelFile(model, files, ProgramKind::Livedsk), ModelFileError);
  // BOOTDESK has its own SelectionFile.
  EXPECT_EQ(ReadSelectionFile(model, files, SelectionFor(ProgramKind::Bootdesk)), 0);
}

// Reading the SelectionFile does not check that the model exists: it returns 2, and only the load
// fails. Neither step alters the file, so the second start meets the same error.
TEST_F(CatalogueTest, SelectionFileNamingAMissingModelGivesError2EveryStart) {
  dir.Write("BOOTDESK.DEF", std::string("GONE.STA\0\0\0\0\0\0\0\0", 16));
  std::vector<uint8_t> before = dir.Read("BOOTDESK.DEF");
  for (int start = 0; start < 2; ++start) {
    ModelState fresh;
    ASSERT_EQ(ReadSelectionFile(fresh, files, SelectionFor(ProgramKind::Bootdesk)), 2);
    EXPECT_EQ(LoadModelFile(fresh, files, ProgramKind::Bootdesk), ModelFileError);
  }
  EXPECT_EQ(dir.Read("BOOTDESK.DEF"), before);
}

TEST_F(CatalogueTest, WriteSelectionFileRoundTrip) {
  SetName(model.ModelFileName, "MODEL.STE");
  ASSERT_TRUE(WriteSelectionFile(model, files, SelectionFor(ProgramKind::Livedsk)));
  std::vector<uint8_t> bytes = dir.Read("LIVEDSK.DEF");
  // The whole field is written with its padding, not just the nine characters of the name, as the
  // reader refuses anything under 16 bytes.
  ASSERT_EQ(bytes.size(), 16u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 10), std::string("MODEL.STE\0", 10));
  ModelState other;
  EXPECT_EQ(ReadSelectionFile(other, files, SelectionFor(ProgramKind::Livedsk)), 2);
  EXPECT_EQ(Name(other.ModelFileName), "MODEL.STE");
  // A directory standing where the SelectionFile goes: not written, nothing lost.
  std::filesystem::create_directory(dir / "BOOTDESK.DEF");
  EXPECT_FALSE(WriteSelectionFile(model, files, SelectionFor(ProgramKind::Bootdesk)));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "BOOTDESK.DEF"));
}

// The file is on disk as m.sta and asked for as M.STA. Saving has to replace that very file,
// keeping its spelling and its permissions, and not create a second one beside it.
TEST_F(CatalogueTest, SaveKeepsSizeAndChangesOnlyCurrentIndex) {
  Built b = BuildModelImage(RichModel("CODEX"));
  dir.Write("m.sta", b.image);
  chmod((dir / "m.sta").c_str(), 0640);
  SetName(model.ModelFileName, "M.STA");
  ASSERT_EQ(LoadModelFile(model, files, ProgramKind::Bootdesk), CatalogueOk);
  // The view edits the loaded image in place, and that image is what SaveModelFile writes out.
  ImageView v = model.View();
  SetCurrentIndex(v, b.item[0], 1);
  SetCurrentIndex(v, b.item[1], 2);
  ASSERT_TRUE(SaveModelFile(model, files));

  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"m.sta"}));  // no stray or second file
  std::vector<uint8_t> after = dir.Read("m.sta");
  // Equal sizes are required before the loop below, which indexes both images by the same offset.
  ASSERT_EQ(after.size(), b.image.size());
  std::vector<size_t> changed;
  for (size_t i = 0; i < after.size(); ++i)
    if (after[i] != b.image[i]) changed.push_back(i);
  // Exactly one byte differs for each item that was set, at that item's offset plus
  // kCurrentIndexOff.
  EXPECT_EQ(changed,
            (std::vector<size_t>{b.item[0] + kCurrentIndexOff, b.item[1] + kCurrentIndexOff}));
  struct stat st;
  ASSERT_EQ(stat((dir / "m.sta").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(CatalogueTest, FailedSaveLeavesTheOldFileByteForByte) {
  std::vector<uint8_t> original = ModelBytes("P");
  dir.Write("M.STA", original);
  SetName(model.ModelFileName, "M.STA");
  ASSERT_EQ(LoadModelFile(model, files, ProgramKind::Bootdesk), CatalogueOk);
  ImageView v = model.View();
  SetCurrentIndex(v, FirstItem(v), 1);

  // A file-size limit makes the write fail part way, for root as well.
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Going over the limit raises SIGXFSZ, which by default kills the process. Ignored, it lets the
  // write return an error that the save can report.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit low = old;
  // Only the soft limit is lowered, so it can be raised again without privileges. The image is
  // longer than 100 bytes, so the write cannot finish.
  low.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
  bool saved = SaveModelFile(model, files);
  // The limit and the handler are put back before any check, so a failing check cannot leave the
  // rest of the test program under them.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(saved);
  EXPECT_EQ(dir.Read("M.STA"), original);
  // A failed save must not leave a partly written file behind under another name either.
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"M.STA"}));

  // Nothing loaded: nothing is written.
  ModelState empty;
  // The name is that of a real file, so the refusal can only come from nothing being loaded.
  SetName(empty.ModelFileName, "M.STA");
  std::string why;
  EXPECT_FALSE(SaveModelFile(empty, files, &why));
  EXPECT_EQ(why, "no model is loaded");
  EXPECT_EQ(dir.Read("M.STA"), original);

  // The largest image a model file can hold is written; one byte more is not.
  ModelState big;
  SetName(big.ModelFileName, "M.STA");
  // Set by hand to get past the "no model is loaded" refusal and reach the size check.
  big.loaded = true;
  big.image.assign(kMaxModelFileSize + 1, 0x20);
  EXPECT_FALSE(SaveModelFile(big, files, &why));
  EXPECT_EQ(why, "too large for a model file");
  EXPECT_EQ(dir.Read("M.STA"), original);
  // This save replaces M.STA, so it has to come after the last comparison with the original. The
  // filler bytes are written as they are: saving checks the size, not the contents.
  big.image.pop_back();
  EXPECT_TRUE(SaveModelFile(big, files));
  EXPECT_EQ(dir.Read("M.STA").size(), kMaxModelFileSize);
}

}  // namespace
