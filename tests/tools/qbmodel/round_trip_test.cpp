// dump -> build gives back every file byte for byte: the samples, files with
// odd layouts that need raw fields, and randomly damaged files.
#include <functional>

#include "model/model_file.h"
#include "qbmodel_fixture.h"
#include "tools/qbmodel/dump.h"

namespace {

using qbtest::Image;

// Dumps, builds the dump again, and expects the same bytes.
std::string ExpectRoundTrip(const Image& image, qb::ProgramKind kind, const std::string& what) {
  std::string source = qb::DumpModelSource(image, kind);
  Image back;
  std::vector<std::string> errors;
  bool ok = qb::CompileModelSource(source, "dump.toml", kind, back, errors);
  EXPECT_TRUE(ok) << what << ": " << (errors.empty() ? "" : errors[0]) << "\n" << source;
  EXPECT_TRUE(back == image) << what << ": dump does not build back to the same bytes\n" << source;
  // Whole-file hex is only for files too short to hold a header.
  if (image.size() >= qb::kFirstItemOff) {
    EXPECT_EQ(source.find("raw_hex"), std::string::npos) << what << "\n" << source;
  }
  return source;
}

TEST(RoundTrip, EverySampleReadsCleanlyAndBuildsBackExactly) {
  auto samples = qbtest::SampleModels();
  ASSERT_GE(samples.size(), 7u);
  for (const auto& path : samples) {
    Image image = qbtest::ReadAll(path);
    std::string source = ExpectRoundTrip(image, qbtest::KindOf(path), path.filename().string());
    // The samples need no raw spellings at all.
    EXPECT_EQ(source.find("raw_hex"), std::string::npos) << path;
    EXPECT_EQ(source.find("_raw ="), std::string::npos) << path;
  }
}

// Three items: a (value y links to c, skipping b), b (ListKind, a padded command
// area and an empty one), c; and a pattern record behind them.
const char kBase[] = R"(
printerName = "T1"
modeName = "CODEX"
prologue = '\e@'
groupNames = ["基本"]

[[item]]
label = "a"
displayName = "甲"
helpText = "第一项"
values = [
  { displayName = "x", command = '\eA' },
  { displayName = "y", command = '\eB', link = "c" },
]

[[item]]
label = "b"
displayName = "乙"
listKind = true
values = [
  { displayName = "p", command = '\e~LONG-COMMAND-17', commandSize = 24 },
  { displayName = "q", commandSize = 0 },
]

[[item]]
label = "c"
displayName = "丙"
values = [ { displayName = "z", command = '\eC' } ]

[[trailer]]
pattern = "甲"
data = '\e~PT'
)";

struct Odd {
  const char* what;
  std::function<void(Image&, const qb::ImageView&)> change;
  bool structured;  // the dump still gives items field by field
};

TEST(RoundTrip, OddFilesKeepTheirStructureWhereTheyCan) {
  using namespace qb;
  Image base = qbtest::Build(kBase);
  ImageView bv(base.data(), base.size());
  const Pos a = FirstItem(bv), b = NextStoredItem(bv, a), c = NextStoredItem(bv, b);
  const Pos trailer = NextStoredItem(bv, c);
  ASSERT_EQ(ValueAt(bv, b, 1) - ValueAt(bv, b, 0), kListValueHeadSize + 24);
  const Odd cases[] = {
      {"padding after the NUL of printerName", [](Image& m, auto&) { m[0x0A] = 0x55; }, true},
      {"modeName without NUL",
       [](Image& m, auto&) { std::fill(m.begin() + 0x10, m.begin() + 0x20, 'A'); }, true},
      {"prologue length beyond its field", [](Image& m, auto&) { m[kPrologueOff] = 200; }, true},
      {"reserved in use", [](Image& m, auto&) { m[kReservedOff] = 0x34; }, true},
      {"group names with garbage", [](Image& m, auto&) { m[kGroupNamesOff + 20] = 0xFF; }, true},
      {"itemCount larger than what is stored", [](Image& m, auto&) { m[kItemCountOff] = 9; }, true},
      {"link into the middle of an item",
       [&](Image& m, auto&) { m[ValueAt(bv, a, 0) + kNextLinkOff] = 0x50; }, true},
      {"help text that is not GB2312", [&](Image& m, auto&) { m[a + kItemHelpOff] = 0xFF; }, true},
      {"ignored flag bits and group 12",
       [&](Image& m, auto&) {
         m[a + kItemFlagsOff] |= 0xA0;
         m[a + kItemGroupOff] = 12;
       },
       true},
      {"indices out of range", [&](Image& m, auto&) { m[c + kCurrentIndexOff] = 7; }, true},
      {"byte in the padding of a ListValue command",
       [&](Image& m, auto&) { m[ValueAt(bv, b, 0) + kListCommandOff + 22] = 1; }, true},
      {"pattern record whose data lies elsewhere",
       [&](Image& m, auto&) { m[trailer + kPatternDataOffsetOff] = 0x30; }, true},
      {"trailing bytes after the pattern",
       [](Image& m, auto&) {
         m.insert(m.end(), {0, 1, 2, 'C', 'B'});
       },
       true},
      {"valueCount running past the end", [&](Image& m, auto&) { m[c + kValueCountOff] = 50; },
       true},
      {"shorter than a header", [](Image& m, auto&) { m.resize(100); }, false},
      {"empty file", [](Image& m, auto&) { m.clear(); }, false},
  };
  for (const Odd& odd : cases) {
    Image m = base;
    odd.change(m, bv);
    std::string source = ExpectRoundTrip(m, ProgramKind::Bootdesk, odd.what);
    EXPECT_EQ(source.find("[[item]]") != std::string::npos, odd.structured) << odd.what;
  }
}

TEST(RoundTrip, RandomlyDamagedSamplesStillBuildBackExactly) {
  uint32_t seed = 12345;
  auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (const auto& path : qbtest::SampleModels()) {
    Image image = qbtest::ReadAll(path);
    for (int round = 0; round < 40; ++round) {
      Image m = image;
      int changes = 1 + static_cast<int>(next() % 4);
      for (int i = 0; i < changes; ++i) m[next() % m.size()] = static_cast<uint8_t>(next());
      if (round % 10 == 9) m.resize(next() % m.size());
      ExpectRoundTrip(m, qbtest::KindOf(path),
                      path.filename().string() + " round " + std::to_string(round));
      if (HasFailure()) return;
    }
  }
}

TEST(RoundTrip, StorageOrderAndLinksAreKeptAsWritten) {
  // Items stored b, a; the chain runs a -> b through explicit links.
  Image image = qbtest::Build(R"(
printerName = "T"
modeName = "QML"
[[item]]
label = "first"
displayName = "一"
values = [ { displayName = "v", command = "ON", link = "third" } ]
[[item]]
label = "second"
displayName = "二"
values = [ { displayName = "v", command = "OFF", link = "end" } ]
[[item]]
label = "third"
displayName = "三"
values = [ { displayName = "v", command = "AUTO", link = "second" } ]
)");
  qb::ImageView v(image.data(), image.size());
  EXPECT_EQ(qb::ItemNameOf(v, qb::ItemAt(v, 1)),
            qb::ItemNameOf(v, qb::NextStoredItem(v, qb::NextStoredItem(v, qb::FirstItem(v)))));
  std::string source = ExpectRoundTrip(image, qb::ProgramKind::Bootdesk, "storage order");
  EXPECT_NE(source.find("link = \"end\""), std::string::npos) << source;
}

}  // namespace
