// The sample models of the model-layer tests, described with the shared
// builder: an escape-code model of chained items and a model that uses every
// feature of the file (ValueEntries, ListValues, a branch, pattern records).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/model_file.h"
#include "tests/support/model_builder.h"

namespace qbtest {

// What every sample starts from: printer PRINTER-A in mode CODEX, the frame
// ESC @ ... ESC E in counted form, and the ten group names GROUP0..GROUP9.
inline ImageModel SampleModel() {
  ImageModel m;
  m.printer = "PRINTER-A";
  m.mode = "CODEX";
  m.prologue = Counted("\x1b@");
  m.epilogue = Counted(
      "\x1b"
      "E");
  for (int g = 0; g < 10; ++g) m.groups.push_back("GROUP" + std::to_string(g));
  return m;
}

// An item of the samples: keyword KEY and the help "Help text".
inline ImageItem SampleItem(uint16_t id, std::string name, std::vector<ImageValue> values) {
  return {.id = id,
          .name = std::move(name),
          .keyword = "KEY",
          .help = "Help text",
          .values = std::move(values)};
}

// Item i of n with two values: "On" links to item i + 1, "Off" ends the chain.
inline ImageItem ChainItem(int i, int n) {
  int next = i + 1 < n ? i + 1 : kLinkEnd;
  return SampleItem(static_cast<uint16_t>(100 + i), "Item" + std::to_string(i),
                    {{1, "On", next,
                      Counted("\x1b"
                              "1")},
                     {2, "Off", kLinkEnd,
                      Counted("\x1b"
                              "0")}});
}

// An escape-code model of n items chained in storage order.
inline ImageModel ChainModel(int n) {
  ImageModel m = SampleModel();
  for (int i = 0; i < n; ++i) m.items.push_back(ChainItem(i, n));
  return m;
}

// A model using every feature: ValueEntries, a ListKind item with differing
// command sizes, a branch that skips an item, and two pattern records.
inline ImageModel RichModel(const std::string& mode = "Gap setting") {
  bool counted = mode == "CODEX" || mode == "CODEX2" || mode == "CODEX-K" || mode == "Gap setting";
  auto cmd = [counted](std::string_view s) { return InForm(s, counted); };
  ImageModel m = SampleModel();
  m.mode = mode;
  m.prologue = cmd("\x1b@");
  m.epilogue =
      cmd("\x1b"
          "E");
  ImageItem a = SampleItem(1, "Mode", {{10, "Long", 1, cmd("L")}, {11, "Short", 2, cmd("S")}});
  a.flags = qb::kPatternAllowed;
  ImageItem b = SampleItem(2, "Length",
                           {{20, "A", 2, cmd("AB")},
                            {21, "Longer", 2, cmd("a command longer than fifteen")},
                            {22, "B", 2, cmd("")}});
  b.flags = qb::kListKind | qb::kEmphasised;
  b.group = 3;
  b.current = 1;
  ImageItem c =
      SampleItem(3, "Gap", {{30, "1mm", kLinkEnd, cmd("1")}, {31, "2mm", kLinkEnd, cmd("2")}});
  c.flags = qb::kPatternAllowed;
  c.group = 9;
  c.def = 1;
  m.items = {a, b, c};
  m.patterns = {{"Mode", "PATTERN-MODE"}, {"Gap", "PATTERN-GAP"}};
  return m;
}

}  // namespace qbtest
