// Golden bytes of the settings stream in both forms, the line breaking of the
// job-language form, and the grid count of the items that are sent.
#include "output/command_stream.h"

#include <gtest/gtest.h>

#include "tests/output/model_image.h"

namespace qbtest {
using namespace qb;
namespace {

using qbtest::BuildImage;
using qbtest::Cmd;
using qbtest::ImageModel;
using qbtest::OutputModel;

// The stream as one string, and the number of pieces it came in.
struct Stream {
  std::string bytes;
  int pieces = 0;
};

Stream Build(std::vector<uint8_t>& img, std::string_view mode, ProgramKind kind, uint8_t last) {
  Stream s;
  ImageView v(img.data(), img.size());
  BuildCommandStream(v, mode, kind, last, [&](std::span<const uint8_t> piece) {
    EXPECT_LE(piece.size(), 256u);
    s.bytes.append(reinterpret_cast<const char*>(piece.data()), piece.size());
    ++s.pieces;
  });
  return s;
}

// The two bytes that open every job-language stream.
std::string Intro() {
  return std::string("\x1B\x01", 2);
}

TEST(EscapeCodeForm, ConcatenatesCountedBytesOnly) {
  ImageModel s = OutputModel();
  s.mode = "CODEX";
  s.prologue = Bytes(std::string("\x1B@\x00", 3));
  s.epilogue = Bytes(
      "\x1B"
      "E");
  s.items = {
      {.keyword = "K1", .values = {Cmd("\x1B(s1Q"), Cmd("unused")}},
      {.flags = kListKind,
       .keyword = "K2",
       .current = 1,
       .values = {Cmd("x"), Cmd(std::string(40, 'L') + std::string("\x00\x1B", 2))}},
      {.keyword = "K3", .values = {Cmd("")}},
      {.keyword = "K4", .values = {Cmd(std::string("\x00", 1))}},
  };
  auto img = BuildImage(s, true);
  Stream out = Build(img, "CODEX", ProgramKind::Livedsk, 3);
  std::string want = std::string("\x1B@\x00", 3) + "\x1B(s1Q" + std::string(40, 'L') +
                     std::string("\x00\x1B", 2) + std::string("\x00", 1) +
                     "\x1B"
                     "E";
  EXPECT_EQ(out.bytes, want);
}

TEST(EscapeCodeForm, AllEmptyGivesNoBytes) {
  ImageModel s = OutputModel();
  s.mode = "CODEX2";
  s.items = {{.keyword = "K1", .values = {Cmd("")}},
             {.flags = kListKind, .keyword = "K2", .values = {Cmd("")}}};
  auto img = BuildImage(s, true);
  Stream out = Build(img, "CODEX2", ProgramKind::Bootdesk, 1);
  EXPECT_EQ(out.bytes, "");
  EXPECT_EQ(out.pieces, 0);
}

TEST(JobLanguageForm, MatchesTheTwoItemExample) {
  ImageModel s = OutputModel();
  s.prologue = Bytes("P");
  s.epilogue = Bytes("E");
  s.groups = {"G"};
  s.items = {{.keyword = "K1", .values = {Cmd("V1")}}, {.keyword = "K2", .values = {Cmd("V2")}}};
  auto img = BuildImage(s, false);
  Stream out = Build(img, "PJL", ProgramKind::Livedsk, 1);
  EXPECT_EQ(out.bytes, Intro() + "P@QMX G K1 = V1 K2 = V2 \nE");
}

TEST(JobLanguageForm, EmptyFrameStillHasIntroducerAndALine) {
  ImageModel s = OutputModel();
  s.groups = {"PAPER"};
  s.items = {{.keyword = "SIZE", .current = 1, .values = {Cmd("A4"), Cmd("LETTER")}}};
  auto img = BuildImage(s, false);
  Stream out = Build(img, "PJL", ProgramKind::Bootdesk, 0);
  EXPECT_EQ(out.bytes, Intro() + "@QMX PAPER SIZE = LETTER \n");
}

TEST(JobLanguageForm, GroupChangeContinuesTheLine) {
  ImageModel s = OutputModel();
  s.groups = {"A", "BB"};
  s.items = {{.keyword = "K1", .values = {Cmd("1")}},
             {.group = 1, .keyword = "K2", .values = {Cmd("2")}},
             {.keyword = "K3", .values = {Cmd("3")}}};
  auto img = BuildImage(s, false);
  EXPECT_EQ(Build(img, "PJL", ProgramKind::Livedsk, 2).bytes,
            Intro() + "@QMX A K1 = 1 K2 = 2 K3 = 3 \n");
}

// Head "@QMX G " is 7 bytes; items of keyword "K" and a 15-byte value take 20.
// Twelve of them make 247; a piece of 8 brings the line to exactly 255.
TEST(JobLanguageForm, ExactlyFullLineIsKeptAndNextItemOpensALineOfItsOwnGroup) {
  ImageModel s = OutputModel();
  s.groups = {"G", "HH"};
  std::string v15(15, 'v');
  for (int i = 0; i < 12; ++i) s.items.push_back({.keyword = "K", .values = {Cmd(v15)}});
  s.items.push_back({.keyword = "KEY", .values = {Cmd("V")}});  // 3 + 3 + 1 + 1 = 8
  s.items.push_back({.group = 1, .keyword = "X", .values = {Cmd("Y")}});
  auto img = BuildImage(s, false);
  std::string line1 = "@QMX G ";
  for (int i = 0; i < 12; ++i) line1 += "K = " + v15 + " ";
  line1 += "KEY = V ";
  ASSERT_EQ(line1.size(), 255u);
  EXPECT_EQ(Build(img, "PJL", ProgramKind::Livedsk, 13).bytes,
            Intro() + line1 + "\n@QMX HH X = Y \n");
}

TEST(JobLanguageForm, ListValueIsCountedByItsCommandSize) {
  ImageModel s = OutputModel();
  s.groups = {"G"};
  // Counted as 1 + 3 + 243 + 1 = 248, so the line is full at 255 though only "A = X " is written.
  s.items = {{.flags = kListKind, .keyword = "A", .values = {Cmd("X", kLinkNextStored, 243)}},
             {.flags = kListKind, .keyword = "B", .values = {Cmd("Y", kLinkNextStored, 2)}}};
  auto img = BuildImage(s, false);
  EXPECT_EQ(Build(img, "PJL", ProgramKind::Livedsk, 1).bytes,
            Intro() + "@QMX G A = X \n@QMX G B = Y \n");
}

// "@QMX G A = X " is 13 bytes; a ListValue of command size 238 counts
// 1 + 3 + 238 + 1 = 243 and brings the line to exactly 256, one too many.
TEST(JobLanguageForm, ListValueReachingExactly256StartsANewLine) {
  ImageModel s = OutputModel();
  s.groups = {"G"};
  s.items = {{.keyword = "A", .values = {Cmd("X")}},
             {.flags = kListKind, .keyword = "B", .values = {Cmd("Y", kLinkNextStored, 238)}}};
  auto img = BuildImage(s, false);
  EXPECT_EQ(Build(img, "PJL", ProgramKind::Livedsk, 1).bytes,
            Intro() + "@QMX G A = X \n@QMX G B = Y \n");
}

TEST(JobLanguageForm, OverLongItemGoesOutAloneOnItsOwnLine) {
  ImageModel s = OutputModel();
  s.groups = {"G"};
  std::string keyword(31, 'k');
  std::string value(240, 'v');  // 31 + 3 + 240 + 1 = 275 > 255 even on a fresh line
  s.items = {{.keyword = "A", .values = {Cmd("1")}},
             {.flags = kListKind, .keyword = keyword, .values = {Cmd(value, kLinkNextStored, 241)}},
             {.keyword = "B", .values = {Cmd("2")}}};
  auto img = BuildImage(s, false);
  Stream out = Build(img, "PJL", ProgramKind::Livedsk, 2);
  EXPECT_EQ(out.bytes,
            Intro() + "@QMX G A = 1 \n@QMX G " + keyword + " = " + value + " \n@QMX G B = 2 \n");
}

TEST(BothForms, OnlyChainItemsUpToLastItemIndexInChainOrder) {
  // Stored A, B, C, D, E; chain A -> C -> B -> D -> E; E is never reached with last = 2.
  ImageModel s = OutputModel();
  s.groups = {"G"};
  s.items = {{.keyword = "A", .current = 1, .values = {Cmd("a"), Cmd("a2", 2)}},
             {.keyword = "B", .values = {Cmd("b", 3)}},
             {.keyword = "C", .values = {Cmd("c", 1)}},
             {.keyword = "D", .values = {Cmd("d")}},
             {.keyword = "E", .values = {Cmd("e", kLinkEnd)}}};
  auto job = BuildImage(s, false);
  EXPECT_EQ(Build(job, "PJL", ProgramKind::Livedsk, 2).bytes,
            Intro() + "@QMX G A = a2 C = c B = b \n");
  auto esc = BuildImage(s, true);
  EXPECT_EQ(Build(esc, "CODEX", ProgramKind::Livedsk, 2).bytes, "a2cb");
  // A count past the chain's end stops at its last item.
  EXPECT_EQ(Build(esc, "CODEX", ProgramKind::Livedsk, 200).bytes, "a2cbde");
}

TEST(BothForms, ModeNameChoosesTheForm) {
  struct Case {
    const char* mode;
    ProgramKind kind;
    bool escape;
  } cases[] = {
      {"CODEX", ProgramKind::Bootdesk, true},       {"CODEX2", ProgramKind::Livedsk, true},
      {"CODEX-K", ProgramKind::Livedsk, true},      {"codex2", ProgramKind::Livedsk, false},
      {"codex2", ProgramKind::Bootdesk, false},     {"Gap setting", ProgramKind::Bootdesk, true},
      {"Gap setting", ProgramKind::Livedsk, false}, {"GAP SETTING", ProgramKind::Bootdesk, false},
  };
  for (const Case& c : cases) {
    ImageModel s = OutputModel();
    s.mode = c.mode;
    s.groups = {"G"};
    s.items = {{.keyword = "K", .values = {Cmd("v")}}};
    auto img = BuildImage(s, c.escape);
    std::string want = c.escape ? "v" : Intro() + "@QMX G K = v \n";
    EXPECT_EQ(Build(img, c.mode, c.kind, 0).bytes, want) << c.mode;
  }
}

// Builds a straight chain of n items.
std::vector<uint8_t> ChainOf(int n) {
  ImageModel s = OutputModel();
  for (int i = 0; i < n; ++i) s.items.push_back({.keyword = "K", .values = {Cmd("v")}});
  return BuildImage(s, false);
}

TEST(CountLastItemIndex, CountsTheChainUpToTheSecondPage) {
  struct Case {
    int items;
    int last;
  } cases[] = {{1, 0}, {28, 27}, {29, 28}, {56, 55}, {57, 56}, {60, 56}};
  for (const Case& c : cases) {
    auto img = ChainOf(c.items);
    EXPECT_EQ(CountLastItemIndex(ImageView(img.data(), img.size())), c.last) << c.items;
  }
}

}  // namespace
}  // namespace qbtest
