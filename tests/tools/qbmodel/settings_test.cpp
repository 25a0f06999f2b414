// qbmodel show and set on the sample models: what show prints sets back to
// the same bytes, assignments run in order along the chain as it changes,
// and a wrong name leaves the file as it was.
#include <set>

#include "model/gb2312.h"
#include "model/model_file.h"
#include "qbmodel_fixture.h"
#include "tools/qbmodel/settings_edit.h"

namespace {

using qbtest::Image;
using qbtest::Qbmodel;
using qbtest::RunResult;
using qbtest::ShellQuoted;

// The words of a show line after "NAME:", quotes and escapes undone; the
// current value carries its '*'.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i == line.size()) break;
    std::string w;
    if (line[i] == '*') w += line[i++];
    if (i < line.size() && line[i] == '"') {
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && line[i + 1] == 'x') {
          w += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
          i += 3;
        } else {
          if (line[i] == '\\') ++i;
          w += line[i];
        }
      }
      ++i;
    } else {
      while (i < line.size() && line[i] != ' ') w += line[i++];
    }
    words.push_back(w);
  }
  return words;
}

// The lines of show's output, without their line ends.
std::vector<std::string> Lines(const std::string& shown) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < shown.size();) {
    size_t end = shown.find('\n', start);
    lines.push_back(shown.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Where the item name of a show line ends: at the first ':' outside quotes.
size_t NameEnd(const std::string& line) {
  bool quoted = false;
  size_t colon = 0;
  for (; colon < line.size(); ++colon) {
    if (line[colon] == '\\')
      ++colon;
    else if (line[colon] == '"')
      quoted = !quoted;
    else if (line[colon] == ':' && !quoted)
      break;
  }
  return colon;
}

// "ITEM=CURRENT" for every line show printed, shell-quoted.
std::string AssignmentsOf(const std::string& shown) {
  std::string args;
  for (const std::string& line : Lines(shown)) {
    size_t colon = NameEnd(line);
    std::vector<std::string> item = Words(line.substr(0, colon));
    std::string current;
    for (const std::string& w : Words(line.substr(colon + 1)))
      if (w[0] == '*') current = w.substr(1);
    args += " " + ShellQuoted(item.at(0) + "=" + current);
  }
  return args;
}

// Byte offsets of every stored item's currentIndex field.
std::set<size_t> CurrentIndexBytes(Image& image) {
  qb::ImageView v(image.data(), image.size());
  std::set<size_t> bytes;
  for (qb::Pos item : qb::tool::StoredItems(v)) {
    bytes.insert(item + qb::kCurrentIndexOff);
    bytes.insert(item + qb::kCurrentIndexOff + 1);
  }
  return bytes;
}

TEST(Settings, WhatShowPrintsSetsBackToTheSameBytesOnEverySample) {
  for (const auto& sample : qbtest::SampleModels()) {
    qbtest::TempDir dir;
    std::string file = dir / sample.filename().string();
    std::filesystem::copy_file(sample, file);
    RunResult shown = Qbmodel(dir, "show " + file);
    ASSERT_EQ(shown.status, 0) << sample << shown.err;
    ASSERT_FALSE(shown.out.empty()) << sample;
    RunResult set = Qbmodel(dir, "set " + file + AssignmentsOf(shown.out));
    EXPECT_EQ(set.status, 0) << sample << set.err;
    EXPECT_EQ(qbtest::ReadAll(file), qbtest::ReadAll(sample)) << sample;
  }
}

// A set that changes nothing writes nothing, but still sweeps away what a
// killed run left beside the model; a temporary file in use stays.
TEST(Settings, SetThatChangesNothingStillSweepsStaleTemporaries) {
  qbtest::TempDir dir;
  std::string file = dir / "QB2480Q.STA";
  std::filesystem::copy_file(std::string(QB_EXAMPLES_DIR) + "/QB2480Q.STA", file);
  qbtest::WriteText(dir / ".qb-save-Kill01", "left by a killed set");
  RunResult shown = Qbmodel(dir, "show " + file);
  std::filesystem::remove(dir / "stdout");
  qbtest::WriteText(dir / ".qb-save-Kill02", "left by a killed set");
  RunResult set = Qbmodel(dir, "set " + file + AssignmentsOf(shown.out));
  EXPECT_EQ(set.status, 0) << set.err;
  EXPECT_FALSE(std::filesystem::exists(dir / ".qb-save-Kill01"));
  EXPECT_FALSE(std::filesystem::exists(dir / ".qb-save-Kill02"));
}

TEST(Settings, SetChangesOnlyCurrentIndexFieldsAndDefaultsUndoIt) {
  for (const auto& sample : qbtest::SampleModels()) {
    qbtest::TempDir dir;
    std::string file = dir / sample.filename().string();
    std::filesystem::copy_file(sample, file);
    // Item 1 to its second value, then the (possibly new) item 2 to its first.
    RunResult r = Qbmodel(dir, "set " + file + " 1=2 2=1");
    ASSERT_EQ(r.status, 0) << sample << r.err;
    Image before = qbtest::ReadAll(sample), after = qbtest::ReadAll(file);
    ASSERT_EQ(before.size(), after.size());
    std::set<size_t> allowed = CurrentIndexBytes(before);
    size_t changed = 0;
    for (size_t i = 0; i < before.size(); ++i) {
      if (before[i] == after[i]) continue;
      ++changed;
      EXPECT_TRUE(allowed.count(i)) << sample << ": byte 0x" << std::hex << i;
    }
    EXPECT_GT(changed, 0u) << sample;
    // The samples start from their defaults, so --defaults gives them back.
    ASSERT_EQ(Qbmodel(dir, "set --defaults " + file).status, 0);
    EXPECT_EQ(qbtest::ReadAll(file), before) << sample;
  }
}

// The item names of show's lines, quotes undone.
std::vector<std::string> ShownItems(const std::string& shown) {
  std::vector<std::string> names;
  for (const std::string& line : Lines(shown))
    names.push_back(Words(line.substr(0, NameEnd(line))).at(0));
  return names;
}

// The items of the grid, as the settings screen finds them: item n of the
// chain for every n up to the last index the grid counts.
std::vector<std::string> GridItems(Image image) {
  qb::ImageView v(image.data(), image.size());
  std::vector<std::string> names;
  for (uint32_t n = 0; n <= qb::CountLastItemIndex(v); ++n)
    names.push_back(qb::Gb2312ToUtf8(qb::ItemNameOf(v, qb::ItemAt(v, n))));
  return names;
}

// show lists the grid's items to the last one on every sample, and that last
// item can be set by its name and by its position.
TEST(Settings, ShowListsTheGridsItemsToTheLastOne) {
  for (const auto& sample : qbtest::SampleModels()) {
    SCOPED_TRACE(sample.string());
    qbtest::TempDir dir;
    std::string file = dir / sample.filename().string();
    std::filesystem::copy_file(sample, file);
    RunResult shown = Qbmodel(dir, "show " + file);
    ASSERT_EQ(shown.status, 0) << shown.err;
    std::vector<std::string> grid = GridItems(qbtest::ReadAll(sample));
    EXPECT_EQ(ShownItems(shown.out), grid);
    // The last item to its second value by name, then back to its first by position.
    std::string last = ShellQuoted(grid.back() + "=2");
    RunResult byName = Qbmodel(dir, "set " + file + " " + last);
    EXPECT_EQ(byName.status, 0) << byName.err;
    std::string position = std::to_string(grid.size()) + "=1";
    RunResult byPosition = Qbmodel(dir, "set " + file + " " + position);
    EXPECT_EQ(byPosition.status, 0) << byPosition.err;
  }
  // A chain longer than the grid counts: show stops where the grid does.
  qbtest::TempDir dir60;
  std::string source = "printerName = \"T\"\nmodeName = \"CODEX\"\n";
  for (int i = 0; i < 60; ++i)
    source += "[[item]]\nlabel = \"i" + std::to_string(i) + "\"\ndisplayName = \"I" +
              std::to_string(i) + "\"\nvalues = [ { displayName = \"v\" } ]\n";
  Image long60 = qbtest::Build(source);
  qbtest::WriteAll(dir60 / "LONG.STA", long60);
  std::vector<std::string> shown60 = ShownItems(Qbmodel(dir60, "show " + (dir60 / "LONG.STA")).out);
  EXPECT_EQ(shown60, GridItems(long60));
  EXPECT_LT(shown60.size(), 60u);

  // A sample whose chain is known: 22 items, the last of them "十六进制打印".
  qbtest::TempDir dir;
  RunResult r = Qbmodel(dir, "show " + std::string(QB_EXAMPLES_DIR) + "/QB2480Q.STA");
  std::vector<std::string> names = ShownItems(r.out);
  ASSERT_EQ(names.size(), 22u) << r.out;
  EXPECT_EQ(names.back(), "十六进制打印");
}

// A model whose off-chain item and last stored item are away from their
// defaults, which are not their first values. "b" is off the chain now and
// by the defaults too ("a" at "x" skips it), so only a walk over the stored
// items reaches it.
const char kAwayFromDefaults[] = R"(
printerName = "T"
modeName = "CODEX"
[[item]]
label = "a"
displayName = "a"
default = "x"
current = 1
values = [ { displayName = "z" }, { displayName = "x", link = "c" } ]
[[item]]
label = "b"
displayName = "b"
default = "q"
current = 2
values = [ { displayName = "p" }, { displayName = "q" }, { displayName = "r" } ]
[[item]]
label = "c"
displayName = "c"
default = "n"
current = 2
values = [ { displayName = "m" }, { displayName = "n" }, { displayName = "o" } ]
)";

// --defaults puts every stored item back at its default, the one off the
// chain and the last one stored too.
TEST(Settings, DefaultsResetEveryStoredItem) {
  qbtest::TempDir dir;
  std::string file = dir / "AWAY.STA";
  qbtest::WriteAll(file, qbtest::Build(kAwayFromDefaults));
  ASSERT_EQ(Qbmodel(dir, "show --all " + file).out, "a: z *x\nc: m n *o\n# b: p q *r\n");
  RunResult r = Qbmodel(dir, "set --defaults " + file);
  ASSERT_EQ(r.status, 0) << r.err;
  Image after = qbtest::ReadAll(file);
  qb::ImageView v(after.data(), after.size());
  std::vector<qb::Pos> stored = qb::tool::StoredItems(v);
  ASSERT_EQ(stored.size(), 3u);
  for (qb::Pos item : stored)
    EXPECT_EQ(qb::CurrentIndexOf(v, item), qb::DefaultIndexOf(v, item)) << qb::ItemNameOf(v, item);
  EXPECT_EQ(Qbmodel(dir, "show --all " + file).out, "a: z *x\nc: m *n o\n# b: p *q r\n");
}

// Two items or two values of one name: the name is refused, the positions
// that tell them apart are named, and a position sets the one meant.
TEST(Settings, AnAmbiguousNameIsRefusedWithThePositionsToUse) {
  qbtest::TempDir dir;
  std::string file = dir / "TWICE.STA";
  qbtest::WriteAll(file, qbtest::Build(R"(
printerName = "T"
modeName = "CODEX"
[[item]]
label = "first"
displayName = "Speed"
values = [ { displayName = "Fast" }, { displayName = "Slow" } ]
[[item]]
label = "other"
displayName = "Tone"
values = [ { displayName = "Low" }, { displayName = "High" }, { displayName = "Low" } ]
[[item]]
label = "second"
displayName = "Speed"
values = [ { displayName = "Fast" }, { displayName = "Slow" } ]
)"));
  Image before = qbtest::ReadAll(file);
  RunResult item = Qbmodel(dir, "set " + file + " Speed=Slow");
  EXPECT_EQ(item.status, 1);
  EXPECT_NE(
      item.err.find("no item 'Speed': the name is ambiguous; give the item's position (1 or 3)"),
      std::string::npos)
      << item.err;
  RunResult value = Qbmodel(dir, "set " + file + " Tone=Low");
  EXPECT_EQ(value.status, 1);
  EXPECT_NE(value.err.find("item 'Tone' has no value 'Low': the name is ambiguous; give the "
                           "value's position (1 or 3)"),
            std::string::npos)
      << value.err;
  // The name of the item stored next is no value of the item before it.
  RunResult next = Qbmodel(dir, "set " + file + " Tone=Speed");
  EXPECT_EQ(next.status, 1);
  EXPECT_NE(next.err.find("item 'Tone' has no value 'Speed'\n"), std::string::npos) << next.err;
  EXPECT_EQ(qbtest::ReadAll(file), before);

  ASSERT_EQ(Qbmodel(dir, "set " + file + " 3=Slow Tone=3").status, 0);
  EXPECT_EQ(Qbmodel(dir, "show " + file).out,
            "Speed: *Fast Slow\nTone: Low High *Low\nSpeed: Fast *Slow\n");
}

TEST(Settings, AnItemBroughtInByAnEarlierAssignmentCanBeSet) {
  qbtest::TempDir dir;
  std::string file = dir / "QB2480Q.STA";
  std::filesystem::copy_file(std::string(QB_EXAMPLES_DIR) + "/QB2480Q.STA", file);
  // "节能等待" is off the chain until "节能方式" is "开".
  RunResult off = Qbmodel(dir, "set " + file + " " + ShellQuoted("节能等待=30 分钟"));
  EXPECT_EQ(off.status, 1);
  EXPECT_NE(off.err.find("no item '节能等待' on the current chain"), std::string::npos) << off.err;

  RunResult r =
      Qbmodel(dir, "set " + file + " 节能方式=开 " + ShellQuoted("节能等待=30 分钟") + " 3=2");
  ASSERT_EQ(r.status, 0) << r.err;
  RunResult shown = Qbmodel(dir, "show " + file);
  EXPECT_NE(shown.out.find("打印方向: 双向 *单向\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("节能方式: 关 *开\n节能等待: \"5 分钟\" \"15 分钟\" *\"30 分钟\""),
            std::string::npos)
      << shown.out;
  // Positions count along the chain as it stands: item 7 is now the waiting time.
  ASSERT_EQ(Qbmodel(dir, "set " + file + " 7=1").status, 0);
  EXPECT_NE(Qbmodel(dir, "show " + file).out.find("节能等待: *\"5 分钟\""), std::string::npos);
}

TEST(Settings, AWrongNameChangesNothing) {
  qbtest::TempDir dir;
  std::string file = dir / "QB2480Q.STA";
  std::filesystem::copy_file(std::string(QB_EXAMPLES_DIR) + "/QB2480Q.STA", file);
  Image before = qbtest::ReadAll(file);
  for (const std::string& args :
       {std::string(" 蜂鸣器=关 纸张=A4"), std::string(" 蜂鸣器=关 蜂鸣器=大声"),
        std::string(" --defaults 99=1"), std::string(" 1=0"), std::string(" 蜂鸣器"),
        std::string(" 18446744073709551617=1")}) {
    RunResult r = Qbmodel(dir, "set " + file + args);
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_NE(r.err.find("not changed"), std::string::npos) << args << r.err;
    EXPECT_EQ(qbtest::ReadAll(file), before) << args;
  }
  RunResult r = Qbmodel(dir, "set " + file + " 纸张=A4 蜂鸣器=大声");
  EXPECT_NE(r.err.find("no item '纸张'"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("item '蜂鸣器' has no value '大声'"), std::string::npos) << r.err;
}

TEST(Settings, ShowAllMarksTheItemsOffTheChain) {
  qbtest::TempDir dir;
  RunResult r = Qbmodel(dir, "show --all " + std::string(QB_EXAMPLES_DIR) + "/QB2480Q.STA");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\n# 节能等待: \"5 分钟\" *\"15 分钟\""), std::string::npos) << r.out;
  EXPECT_EQ(
      Qbmodel(dir, "show " + std::string(QB_EXAMPLES_DIR) + "/QB2480Q.STA").out.find("节能等待"),
      std::string::npos);
}

// Names that would not read back as one word are quoted, with escapes.
TEST(Settings, ShownNamesQuoteWhatAWordCannotHold) {
  const std::pair<std::string, std::string> cases[] = {
      {"A4", "A4"},
      {"QB \xB1\xEA", "\"QB 标\""},
      {"", "\"\""},
      {"*x", "\"*x\""},
      {"a:b", "\"a:b\""},
      {"a=b", "\"a=b\""},
      {"q\"\\", "\"q\\\"\\\\\""},
      {"\x07", "\"\\x07\""},
  };
  for (const auto& [gb, shown] : cases) EXPECT_EQ(qb::tool::ShownName(gb), shown) << shown;
}

}  // namespace
