// Walks over the ItemChain and the stored items, the two command forms and
// the CBPatternRecord scan.
#include "model/model_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/program_kind.h"
#include "tests/model/fixture.h"

namespace {

using namespace qb;
using namespace qbtest;

// The ItemChain as a list of head offsets, walked with ItemAt.
std::vector<Pos> ChainOf(const ImageView& v) {
  std::vector<Pos> out;
  for (uint32_t n = 0; n < 100; ++n) {
    Pos item = ItemAt(v, n);
    if (item == kNone) break;
    out.push_back(item);
  }
  return out;
}

std::string AsString(std::span<const uint8_t> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

TEST(ItemChain, SingleItemWhenFirstValueEndsTheChain) {
  ImageModel m = ChainModel(3);
  m.items[0].current = 1;  // "Off": nextLink 0xFFFF
  Built b = BuildModelImage(m);
  ImageView v = b.View();
  EXPECT_EQ(FirstItem(v), kFirstItemOff);
  EXPECT_EQ(ItemAt(v, 0), b.item[0]);
  EXPECT_EQ(ItemAt(v, 1), kNone);
  EXPECT_EQ(NextItem(v, b.item[0]), kNone);
  EXPECT_EQ(ChainOf(v).size(), 1u);
}

TEST(ItemChain, ValueChangeReroutesAndDroppedItemsKeepTheirIndex) {
  // A: "ToB" -> B, "ToC" -> C; B -> C; C ends the chain.
  ImageModel m = ChainModel(3);
  m.items[0].values = {{1, "ToB", 1, Counted("b")}, {2, "ToC", 2, Counted("c")}};
  m.items[1].current = 1;
  m.items[1].values[1].link = 2;
  Built b = BuildModelImage(m);
  ImageView v = b.View();
  EXPECT_EQ(ChainOf(v), (std::vector<Pos>{b.item[0], b.item[1], b.item[2]}));

  SetCurrentIndex(v, b.item[0], 1);
  EXPECT_EQ(ChainOf(v), (std::vector<Pos>{b.item[0], b.item[2]}));
  EXPECT_EQ(CurrentIndexOf(v, b.item[1]), 1);  // B left the chain with its value
  EXPECT_EQ(ItemAt(v, 2), kNone);

  SetCurrentIndex(v, b.item[0], 0);
  EXPECT_EQ(ChainOf(v).size(), 3u);
}

TEST(ItemChain, ResetToDefaultsCoversItemsOffTheChain) {
  ImageModel m = ChainModel(4);
  // Current values: item 0 ends the chain, so items 1..3 are off it.
  m.items[0].current = 1;
  m.items[0].def = 0;
  m.items[1].current = 1;  // default 0
  m.items[2].current = 0;
  m.items[2].def = 1;  // default ends the chain after item 2
  m.items[3].current = 1;
  m.items[3].def = 1;
  Built b = BuildModelImage(m);
  ImageView v = b.View();
  ASSERT_EQ(ChainOf(v).size(), 1u);
  std::vector<uint8_t> before = b.image;

  ResetToDefaults(v);
  for (Pos item : b.item) EXPECT_EQ(CurrentIndexOf(v, item), DefaultIndexOf(v, item));
  EXPECT_EQ(ChainOf(v), (std::vector<Pos>{b.item[0], b.item[1], b.item[2]}));
  // Nothing but currentIndex fields changed.
  for (size_t i = 0; i < before.size(); ++i) {
    bool isIndex = false;
    for (Pos item : b.item)
      isIndex |= (i == item + kCurrentIndexOff || i == item + kCurrentIndexOff + 1);
    if (!isIndex) {
      EXPECT_EQ(before[i], b.image[i]) << "byte " << i;
    }
  }
}

TEST(ItemChain, ListKindValuesOfDifferingSizes) {
  Built b = BuildModelImage(RichModel());
  ImageView v = b.View();
  Pos list = b.item[1];
  ASSERT_TRUE(IsListKind(v, list));
  for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(ValueAt(v, list, k), b.value[1][k]) << k;
  EXPECT_EQ(ListValueAt(v, b.value[1][0], 0), b.value[1][0]);
  EXPECT_EQ(ListValueAt(v, b.value[1][0], 2), b.value[1][2]);
  EXPECT_EQ(CurrentValueOf(v, list), b.value[1][1]);
  // NextStoredItem lands on every following head, for both kinds of item.
  EXPECT_EQ(NextStoredItem(v, b.item[0]), b.item[1]);
  EXPECT_EQ(NextStoredItem(v, b.item[1]), b.item[2]);
  EXPECT_EQ(NextStoredItem(v, b.item[2]), b.itemsEnd);
  EXPECT_EQ(AsString(CommandBytesOf(v, list, b.value[1][1], true)),
            "a command longer than fifteen");
  EXPECT_EQ(AsString(CommandBytesOf(v, list, b.value[1][2], true)), "");
}

TEST(CommandForms, ModeDecidesTheForm) {
  struct Case {
    const char* mode;
    ProgramKind kind;
    bool escape;
  } cases[] = {
      {"CODEX", ProgramKind::Livedsk, true},        {"CODEX2", ProgramKind::Bootdesk, true},
      {"CODEX-K", ProgramKind::Livedsk, true},      {"Gap setting", ProgramKind::Bootdesk, true},
      {"Gap setting", ProgramKind::Livedsk, false}, {"codex", ProgramKind::Bootdesk, false},
      {"PJL", ProgramKind::Livedsk, false},         {"CODEX ", ProgramKind::Livedsk, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsEscapeCodeMode(c.mode, c.kind), c.escape) << c.mode;
}

TEST(CommandForms, SameBytesReadAsTextOrCounted) {
  // Field bytes "\x03ABC\0": text "\x03ABC" in a job-language file, "ABC" in an
  // escape-code one; the same for a ValueEntry and for a ListValue.
  ImageModel m = ChainModel(2);
  m.items[0].values[0].command = {3, 'A', 'B', 'C', 0};
  m.items[1].flags = kListKind;
  m.items[1].values[0].command = {3, 'A', 'B', 'C', 0};
  Built b = BuildModelImage(m);
  ImageView v = b.View();
  for (int i = 0; i < 2; ++i) {
    Pos item = b.item[i];
    Pos value = b.value[i][0];
    EXPECT_EQ(AsString(CommandBytesOf(v, item, value, true)), "ABC") << i;
    EXPECT_EQ(AsString(CommandBytesOf(v, item, value, false)),
              "\x03"
              "ABC")
        << i;
  }
  EXPECT_EQ(AsString(CountedBytes(v, kPrologueOff)), "\x1b@");
}

TEST(PatternScan, PassesOverOtherItemsAndBrokenTags) {
  ImageModel m = RichModel();
  m.patterns = {{"Gap", "FIRST"}, {"Mode", "MODE"}, {"Gap", "SECOND"}};
  Built b = BuildModelImage(m);
  // Spoil the first "Gap" record's tag with a following character, then in case.
  b.image[b.pattern[0] + 9] = 'X';
  ImageView v = b.View();
  EXPECT_EQ(FindPatternRecord(v, b.item[0]), b.pattern[1]);
  EXPECT_EQ(FindPatternRecord(v, b.item[2]), b.pattern[2]);
  EXPECT_EQ(AsString(PatternBytesOf(v, b.pattern[2])), "SECOND");
  b.image[b.pattern[0] + 9] = 0;
  b.image[b.pattern[0]] = 'c';
  EXPECT_EQ(FindPatternRecord(v, b.item[2]), b.pattern[2]);
  b.image[b.pattern[0]] = 'C';
  EXPECT_EQ(FindPatternRecord(v, b.item[2]), b.pattern[0]);  // the nearest record wins
  EXPECT_EQ(FindPatternRecord(v, b.item[1]), kNone);         // "Length" has none
}

TEST(PatternScan, DataAndTagsAtTheEndOfTheImage) {
  ImageModel m = RichModel();
  m.patterns = {{"Gap", "AAAA"}, {"Gap", "LAST"}};
  Built b = BuildModelImage(m);
  Pos first = b.pattern[0];
  bool inside = false;

  // Only the low 16 bits of dataOffset and dataLength count.
  Put32(b.image, first + 32, 0x10000 + 40);
  Put32(b.image, first + 36, 0x70000 + 4);
  EXPECT_EQ(AsString(PatternBytesOf(b.View(), first, &inside)), "AAAA");
  EXPECT_TRUE(inside);

  // Data reaching past the image: no bytes, and the first record is still the item's.
  Put32(b.image, first + 36, 0xFFFF);
  EXPECT_TRUE(PatternBytesOf(b.View(), first, &inside).empty());
  EXPECT_FALSE(inside);
  EXPECT_EQ(FindPatternRecord(b.View(), b.item[2]), first);

  // A zero-length pattern is a record with no bytes.
  Put32(b.image, first + 36, 0);
  EXPECT_TRUE(PatternBytesOf(b.View(), first, &inside).empty());
  EXPECT_TRUE(inside);

  // A tag whose 40-byte record would pass the end of the image is no record.
  Built t = BuildModelImage(RichModel());
  std::vector<uint8_t> cut(t.image.begin(), t.image.begin() + t.pattern[1] + 39);
  ImageView cv(cut.data(), cut.size());
  EXPECT_EQ(FindPatternRecord(cv, t.item[2]), kNone);
  EXPECT_TRUE(PatternBytesOf(cv, t.pattern[1], &inside).empty());
  EXPECT_FALSE(inside);
}

TEST(Accessors, NoItemReadsNothingAndWritesNothing) {
  Built b = BuildModelImage(RichModel());
  ImageView v = b.View();
  std::vector<uint8_t> before = b.image;
  EXPECT_EQ(ValueCountOf(v, kNone), 0);
  EXPECT_EQ(ItemNameOf(v, kNone), "");
  EXPECT_EQ(CurrentValueOf(v, kNone), kNone);
  EXPECT_EQ(NextItem(v, kNone), kNone);
  EXPECT_EQ(FindPatternRecord(v, kNone), kNone);
  SetCurrentIndex(v, kNone, 0x4141);
  EXPECT_EQ(b.image, before);
}

}  // namespace
