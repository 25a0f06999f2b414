// The model images of the model-layer tests: an FxModel (a header, SettingItems
// with ValueEntries or ListValues linked by item index, and trailing
// CBPatternRecords) mapped onto the shared image builder, and sample models.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/model_file.h"
#include "tests/support/model_builder.h"

namespace qbtest {

struct FxValue {
  uint16_t id = 0;
  std::string name;
  int next = -1;                 // index of the item that follows; -1 ends the chain
  std::vector<uint8_t> command;  // raw command bytes (a ListValue's N bytes; empty: {0})
};

struct FxItem {
  uint16_t id = 0;
  std::string name;
  std::vector<FxValue> values;
  uint16_t current = 0;
  uint16_t def = 0;
  uint8_t group = 0;
  uint8_t flags = 0;
  std::string keyword = "KEY";
  std::string help = "Help text";
};

using FxPattern = ImagePattern;

struct FxModel {
  std::string printer = "PRINTER-A";
  std::string mode = "CODEX";
  std::vector<uint8_t> prologue = Counted("\x1b@");
  std::vector<uint8_t> epilogue = Counted(
      "\x1b"
      "E");
  std::vector<FxItem> items;
  std::vector<FxPattern> patterns;

  // Writes a little-endian u32 into an image.
  static void Put32(std::vector<uint8_t>& img, uint32_t at, uint32_t v) {
    qbtest::Put32(img, at, v);
  }
  // The value as the builder stores it: a ListValue holds at least one byte.
  static ImageValue ValueOf(const FxItem& it, const FxValue& v) {
    bool fill = v.command.empty() && (it.flags & qb::kListKind);
    return {.id = v.id,
            .name = v.name,
            .link = v.next,
            .command = fill ? std::vector<uint8_t>{0} : v.command};
  }
  // The item as the builder takes it.
  static ImageItem ItemOf(const FxItem& it) {
    ImageItem out{.id = it.id,
                  .name = it.name,
                  .group = it.group,
                  .flags = it.flags,
                  .keyword = it.keyword,
                  .help = it.help,
                  .current = it.current,
                  .def = it.def};
    for (const FxValue& v : it.values) out.values.push_back(ValueOf(it, v));
    return out;
  }

  // The image with the offsets of its parts.
  Built Build() const {
    ImageModel m;
    m.printer = printer;
    m.mode = mode;
    m.prologue = prologue;
    m.epilogue = epilogue;
    for (int g = 0; g < 10; ++g) m.groups.push_back("GROUP" + std::to_string(g));
    for (const FxItem& it : items) m.items.push_back(ItemOf(it));
    m.patterns = patterns;
    return BuildModelImage(m);
  }
};

// Item i of n with two values: "On" links to item i + 1, "Off" ends the chain.
inline FxItem ChainItem(int i, int n) {
  FxItem it;
  it.id = static_cast<uint16_t>(100 + i);
  it.name = "Item" + std::to_string(i);
  int next = i + 1 < n ? i + 1 : -1;
  it.values = {{1, "On", next,
                Counted("\x1b"
                        "1")},
               {2, "Off", -1,
                Counted("\x1b"
                        "0")}};
  return it;
}

// An escape-code model of n items chained in storage order.
inline FxModel ChainModel(int n) {
  FxModel m;
  for (int i = 0; i < n; ++i) m.items.push_back(ChainItem(i, n));
  return m;
}

// A model using every feature: ValueEntries, a ListKind item with differing
// command sizes, a branch that skips an item, and two pattern records.
inline FxModel RichModel(const std::string& mode = "Gap setting") {
  bool counted = mode == "CODEX" || mode == "CODEX2" || mode == "CODEX-K" || mode == "Gap setting";
  auto cmd = [counted](std::string_view s) { return counted ? Counted(s) : Text(s); };
  FxModel m;
  m.mode = mode;
  m.prologue = cmd("\x1b@");
  m.epilogue =
      cmd("\x1b"
          "E");
  FxItem a;
  a.id = 1;
  a.name = "Mode";
  a.flags = qb::kPatternAllowed;
  a.values = {{10, "Long", 1, cmd("L")}, {11, "Short", 2, cmd("S")}};
  FxItem b;
  b.id = 2;
  b.name = "Length";
  b.flags = qb::kListKind | qb::kEmphasised;
  b.group = 3;
  b.values = {{20, "A", 2, cmd("AB")},
              {21, "Longer", 2, cmd("a command longer than fifteen")},
              {22, "B", 2, cmd("")}};
  b.current = 1;
  FxItem c;
  c.id = 3;
  c.name = "Gap";
  c.flags = qb::kPatternAllowed;
  c.group = 9;
  c.values = {{30, "1mm", -1, cmd("1")}, {31, "2mm", -1, cmd("2")}};
  c.def = 1;
  m.items = {a, b, c};
  m.patterns = {{"Mode", "PATTERN-MODE"}, {"Gap", "PATTERN-GAP"}};
  return m;
}

}  // namespace qbtest
