// The model-file validator: well-formed images pass, and each broken rule is
// reported at the byte offset where it shows.
#include "model/validate.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "model/model_file.h"
#include "tests/model/fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace qb;
using namespace qbtest;

// Problems as "offset: text" lines, for failure messages.
std::string Describe(const std::vector<ModelProblem>& problems) {
  std::string out;
  for (const ModelProblem& p : problems) out += std::to_string(p.offset) + ": " + p.what + "\n";
  return out;
}

TEST(Validate, WellFormedImagesPass) {
  struct Case {
    const char* mode;
    ProgramKind kind;
  } cases[] = {{"Gap setting", ProgramKind::Bootdesk},
               {"CODEX-K", ProgramKind::Livedsk},
               {"PJL mode", ProgramKind::Livedsk}};
  // RichModel picks the stored command form from the mode alone, while the validator also gets the
  // kind, so each pair here must agree. "Gap setting" is stored counted, which fits Bootdesk; with
  // Livedsk it would be read as text.
  for (const Case& c : cases) {
    Built b = BuildModelImage(RichModel(c.mode));
    std::vector<ModelProblem> problems;
    EXPECT_TRUE(ValidateModelImage(b.View(), c.kind, &problems)) << c.mode << Describe(problems);
  }
  // A loop among items that the first item can never reach does not matter.
  ImageModel m = ChainModel(3);
  // Both values of item 0 now end the chain, so items 1 and 2, whose "On" values link to each
  // other, form a loop that nothing enters.
  m.items[0].values[0].link = -1;
  m.items[2].values[0].link = 1;
  Built b = BuildModelImage(m);
  EXPECT_TRUE(ValidateModelImage(b.View(), ProgramKind::Livedsk));
}

// The out member holds standard output only, and status is -1 when there was no normal exit.
struct CheckResult {
  int status;
  std::string out;
};

// Runs "qbmodel check" on the image written to a temporary file.
CheckResult QbmodelCheck(const std::vector<uint8_t>& image) {
  TempDir dir;
  std::string file = dir / "HOSTILE.STA", out = dir / "out.txt";
  std::FILE* f = std::fopen(file.c_str(), "wb");
  std::fwrite(image.data(), 1, image.size(), f);
  // Closing flushes the buffered bytes, so the program started next finds the whole image on disk.
  std::fclose(f);
  int raw = std::system((std::string(QBMODEL_BIN) + " check " + file + " >" + out).c_str());
  std::string text;
  if (std::FILE* in = std::fopen(out.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) text.append(buf, n);
    std::fclose(in);
  }
  // std::system returns a wait status, not an exit code: on Linux an exit of 1 arrives as 256, and
  // WEXITSTATUS turns it back into 1. The -1 for other endings cannot match the 1 the test
  // expects.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text};
}

// The offset returned is where the problem must be reported, which need not be the byte that was
// changed: raising itemCount at 0x22 shows at the end of the items.
struct Hostile {
  const char* rule;
  const char* mode;                       // decides the command form (BOOTDESK)
  std::function<uint32_t(Built&)> spoil;  // breaks the rule, returns the offset expected
};

// One small image per rule, each spoiled after building.
const std::vector<Hostile>& HostileCases() {
  // The indices below follow RichModel: item 0 has two ValueEntries, item 1 is the ListKind item
  // with three ListValues, and item 2 has two ValueEntries. A change to that fixture can move or
  // invalidate the expected offsets.
  static const std::vector<Hostile> cases = {
      {"printerName without NUL", "CODEX",
       [](Built& b) {
         b.Fill(0x00, 16);
         return 0x00u;
       }},
      {"modeName without NUL", "CODEX",
       [](Built& b) {
         b.Fill(0x10, 16);
         return 0x10u;
       }},
      {"group name without NUL", "CODEX",
       [](Built& b) {
         // Group names are 16 bytes each from 0xA4, so 48 bytes in is the fourth, GROUP3.
         b.Fill(0xA4 + 48, 16);
         return 0xA4u + 48;
       }},
      {"counted prologue too long", "CODEX",
       [](Built& b) {
         // The length byte is part of the 64-byte field, which leaves room for 63 command bytes;
         // 64 is the first length that does not fit.
         b.image[0x24] = 64;
         return 0x24u;
       }},
      {"text epilogue without NUL", "PJL",
       [](Built& b) {
         b.Fill(0x64, 64);
         return 0x64u;
       }},
      {"itemCount 0", "CODEX",
       [](Built& b) {
         b.Put16(0x22, 0);
         return 0x22u;
       }},
      {"more items than stored", "CODEX",
       [](Built& b) {
         // Three items are stored, so the fourth head would have to start where the items, and
         // here the file, end.
         b.Put16(0x22, 4);
         return b.itemsEnd;
       }},
      {"itemId 0xFFFF", "CODEX",
       [](Built& b) {
         b.Put16(b.item[1], 0xFFFF);
         return b.item[1];
       }},
      {"itemId repeated", "CODEX",
       [](Built& b) {
         // Item 0 already has id 1; the later of the two items is the one reported.
         b.Put16(b.item[2], 1);
         return b.item[2];
       }},
      {"item displayName without NUL", "CODEX",
       [](Built& b) {
         b.Fill(b.item[0] + 2, 16);
         return b.item[0] + 2;
       }},
      {"group 10", "CODEX",
       [](Built& b) {
         b.image[b.item[2] + 0x12] = 10;
         return b.item[2] + 0x12;
       }},
      {"keyword without NUL", "CODEX",
       [](Built& b) {
         b.Fill(b.item[1] + 0x14, 32);
         return b.item[1] + 0x14;
       }},
      {"helpText without NUL", "CODEX",
       [](Built& b) {
         b.Fill(b.item[1] + 0x34, 160);
         return b.item[1] + 0x34;
       }},
      {"valueCount 0", "CODEX",
       [](Built& b) {
         b.Put16(b.item[2] + 0xD4, 0);
         return b.item[2] + 0xD4;
       }},
      {"currentIndex at valueCount", "CODEX",
       [](Built& b) {
         // Indices count from 0, so with two values the highest good one is 1 and 2 is the first
         // bad one.
         b.Put16(b.item[0] + 0xD6, 2);
         return b.item[0] + 0xD6;
       }},
      {"defaultIndex at valueCount", "CODEX",
       [](Built& b) {
         b.Put16(b.item[1] + 0xD8, 3);
         return b.item[1] + 0xD8;
       }},
      {"valueId 0xFFFF", "CODEX",
       [](Built& b) {
         b.Put16(b.value[0][1], 0xFFFF);
         return b.value[0][1];
       }},
      {"valueId repeated", "CODEX",
       [](Built& b) {
         b.Put16(b.value[1][2], 20);
         return b.value[1][2];
       }},
      {"value displayName without NUL", "CODEX",
       [](Built& b) {
         b.Fill(b.value[2][0] + 2, 16);
         return b.value[2][0] + 2;
       }},
      {"ValueEntry counted length 16", "CODEX",
       [](Built& b) {
         // The 16-byte command field spends one byte on the length, so 15 is the longest command a
         // ValueEntry can hold.
         b.image[b.value[0][0] + 0x14] = 16;
         return b.value[0][0] + 0x14;
       }},
      {"ValueEntry text without NUL", "PJL",
       [](Built& b) {
         b.Fill(b.value[0][0] + 0x14, 16);
         return b.value[0][0] + 0x14;
       }},
      {"ListValue counted length past its area", "CODEX",
       [](Built& b) {
         // Counted "AB" fills an area of 3 bytes, the length 2 and two characters. A length of 3
         // would need a fourth byte.
         b.image[b.value[1][0] + 0x15] = 3;
         return b.value[1][0] + 0x15;
       }},
      {"ListValue text without NUL", "PJL",
       [](Built& b) {
         b.Fill(b.value[1][0] + 0x15, 3);
         return b.value[1][0] + 0x15;
       }},
      {"ListValue of commandSize 0", "CODEX",
       [](Built& b) {
         // Shrink the area of "B" (1 byte) to none and give the byte to the next head.
         b.image[b.value[1][2] + 0x14] = 0;
         // Everything behind the erased byte moves down by one, so item 2 now starts at b.item[2]
         // - 1 and the links of item 1 are rewritten to match. Item 1 itself lies before the gap
         // and keeps its offset. Without this the image would also have links that miss a head.
         // The positions stored in b are not updated.
         b.image.erase(b.image.begin() + b.value[1][2] + 0x15);
         for (auto& v : b.value[0]) b.Put16(v + 0x12, static_cast<uint16_t>(b.item[1]));
         for (auto& v : b.value[1]) b.Put16(v + 0x12, static_cast<uint16_t>(b.item[2] - 1));
         return b.value[1][2] + 0x15;
       }},
      {"ListValue area past the end of the file", "CODEX",
       [](Built& b) {
         // Five bytes of the long command's area remain, fewer than its commandSize asks for; the
         // report names the start of the value, not the cut.
         b.image.resize(b.value[1][1] + 0x15 + 5);
         return b.value[1][1];
       }},
      {"ValueEntry past the end of the file", "CODEX",
       [](Built& b) {
         b.image.resize(b.itemsEnd - 1);
         return b.value[2][1];
       }},
      {"file shorter than one head", "CODEX",
       [](Built& b) {
         // The first head starts at 0x144 and its last field, defaultIndex, takes bytes 0xD8 and
         // 0xD9, so this cut leaves it one byte short. The expected offset, 0x21D, is the end of
         // the file.
         b.image.resize(0x144 + 0xD9);
         return 0x144u + 0xD9;
       }},
      {"nextLink into the middle of an item", "CODEX",
       [](Built& b) {
         // A nextLink holds the file offset of an item's head; two bytes further on is that item's
         // displayName.
         b.Put16(b.value[0][1] + 0x12, b.item[1] + 2);
         return b.value[0][1] + 0x12;
       }},
      {"nextLink past the end of the file", "CODEX",
       [](Built& b) {
         // 0xFFFF would end the chain, so a different value is needed to get a link that points
         // past the file.
         b.Put16(b.value[2][0] + 0x12, 0xFFF0);
         return b.value[2][0] + 0x12;
       }},
      {"nextLink back to the first item", "CODEX",
       [](Built& b) {
         // This closes the loop 0, 1, 2, 0 through a value that is not current; the link that
         // leads back is the one reported.
         b.Put16(b.value[2][1] + 0x12, b.item[0]);
         return b.value[2][1] + 0x12;
       }},
      {"nextLink to its own item", "CODEX",
       [](Built& b) {
         b.Put16(b.value[1][2] + 0x12, b.item[1]);
         return b.value[1][2] + 0x12;
       }},
  };
  return cases;
}

TEST(Validate, EachBrokenRuleIsReportedAtItsOffset) {
  for (const Hostile& c : HostileCases()) {
    ImageModel m = RichModel(c.mode);
    Built b = BuildModelImage(m);
    b.image.resize(b.itemsEnd);  // no pattern records: the items end the file
    // The view is taken after this call, because a case may resize the image or erase from it.
    uint32_t expected = c.spoil(b);
    std::vector<ModelProblem> problems;
    EXPECT_FALSE(ValidateModelImage(b.View(), ProgramKind::Bootdesk, &problems)) << c.rule;
    bool found = false;
    // One match is enough, since a single spoiled field may give rise to further problems.
    for (const ModelProblem& p : problems) found |= p.offset == expected;
    EXPECT_TRUE(found) << c.rule << ": expected a problem at " << expected << ", got\n"
                       << Describe(problems);
    // The model compiler's check reports the same offset and exits 1.
    CheckResult r = QbmodelCheck(b.image);
    EXPECT_EQ(r.status, 1) << c.rule;
    char want[32];
    // The colon after the number makes the match exact: 0xD4 is not found inside 0xD40.
    std::snprintf(want, sizeof want, ": offset 0x%X: ", expected);
    EXPECT_NE(r.out.find(want), std::string::npos) << c.rule << ": wanted" << want << "in\n"
                                                   << r.out;
  }
}

TEST(Validate, LoopThroughAValueThatIsNotCurrent) {
  // The current values give a chain that ends, but the other value of the
  // last item links back: choosing it would make the chain loop. Back to the
  // middle item or to the first, the loop is the one problem (the first item
  // is a stored item like any other).
  for (int back : {1, 0}) {
    ImageModel m = ChainModel(3);
    m.items[2].values[1].link = back;
    Built b = BuildModelImage(m);
    std::vector<ModelProblem> problems;
    EXPECT_FALSE(ValidateModelImage(b.View(), ProgramKind::Livedsk, &problems));
    // ASSERT stops the test here if the list is empty, before problems[0] is read.
    ASSERT_EQ(problems.size(), 1u) << "back to item " << back << "\n" << Describe(problems);
    EXPECT_EQ(problems[0].offset, b.value[2][1] + kNextLinkOff);
  }
}

TEST(Validate, ImageOf64KiBIsRefused) {
  ImageModel m = ChainModel(1);
  Built b = BuildModelImage(m);
  // The added bytes are zeros behind the items, so only the size differs between the two checks:
  // 0x10000 bytes is refused, and 0xFFFF, one less, is the largest size accepted.
  b.image.resize(0x10000);
  EXPECT_FALSE(ValidateModelImage(b.View(), ProgramKind::Livedsk));
  b.image.resize(0xFFFF);
  EXPECT_TRUE(ValidateModelImage(b.View(), ProgramKind::Livedsk));
}

}  // namespace
