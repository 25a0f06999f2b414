// qbmodel show and set on the sample models: what show prints sets back to
// the same bytes, assignments run in order along the chain as it changes,
// and a wrong name leaves the file as it was.
#include <set>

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

// "ITEM=CURRENT" for every line show printed, shell-quoted.
std::string AssignmentsOf(const std::string& shown) {
  std::string args;
  size_t start = 0;
  while (start < shown.size()) {
    size_t end = shown.find('\n', start);
    std::string line = shown.substr(start, end - start);
    start = end + 1;
    // The item name ends at the first ':' outside quotes.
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
        std::string(" --defaults 99=1"), std::string(" 1=0"), std::string(" 蜂鸣器")}) {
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
