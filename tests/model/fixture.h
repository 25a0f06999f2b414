// Builds model-file images in code for the tests: a header, SettingItems with
// ValueEntries or ListValues linked by item index, and trailing CBPatternRecords.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "model/image_view.h"
#include "model/model_file.h"

namespace qbtest {

// A counted-form field: length byte, then the bytes.
inline std::vector<uint8_t> Counted(std::string_view bytes) {
  std::vector<uint8_t> out{static_cast<uint8_t>(bytes.size())};
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

// A text-form field: the text and its NUL.
inline std::vector<uint8_t> Text(std::string_view text) {
  std::vector<uint8_t> out(text.begin(), text.end());
  out.push_back(0);
  return out;
}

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

struct FxPattern {
  std::string itemName;
  std::string data;
};

// A built image with the offsets of its parts.
struct Built {
  std::vector<uint8_t> image;
  std::vector<uint32_t> item;                // head offsets
  std::vector<std::vector<uint32_t>> value;  // value offsets per item
  std::vector<uint32_t> pattern;             // record offsets
  uint32_t itemsEnd = 0;                     // first byte after the last stored item

  qb::ImageView View() { return qb::ImageView(image.data(), image.size()); }
  // Writes a little-endian u16 at offset.
  void Put16(uint32_t at, uint16_t v) {
    image.at(at) = static_cast<uint8_t>(v);
    image.at(at + 1) = static_cast<uint8_t>(v >> 8);
  }
  // Fills n bytes from offset with a non-NUL byte.
  void Fill(uint32_t at, uint32_t n, uint8_t b = 'X') {
    for (uint32_t i = 0; i < n; ++i) image.at(at + i) = b;
  }
};

struct FxModel {
  std::string printer = "PRINTER-A";
  std::string mode = "CODEX";
  std::vector<uint8_t> prologue = Counted("\x1b@");
  std::vector<uint8_t> epilogue = Counted(
      "\x1b"
      "E");
  std::vector<FxItem> items;
  std::vector<FxPattern> patterns;

  // Size of an item's values as stored.
  static uint32_t ValuesSize(const FxItem& it) {
    uint32_t n = 0;
    for (const FxValue& v : it.values)
      n += (it.flags & qb::kListKind) ? 0x15 + static_cast<uint32_t>(CommandOf(it, v).size()) : 36;
    return n;
  }
  static std::vector<uint8_t> CommandOf(const FxItem& it, const FxValue& v) {
    if (v.command.empty() && (it.flags & qb::kListKind)) return {0};
    return v.command;
  }
  static void PutText(std::vector<uint8_t>& img, uint32_t at, std::string_view s, size_t field) {
    memcpy(img.data() + at, s.data(), s.size() < field ? s.size() : field);
  }
  static void Put16(std::vector<uint8_t>& img, uint32_t at, uint32_t v) {
    img[at] = static_cast<uint8_t>(v);
    img[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  static void Put32(std::vector<uint8_t>& img, uint32_t at, uint32_t v) {
    Put16(img, at, v & 0xFFFF);
    Put16(img, at + 2, v >> 16);
  }

  Built Build() const {
    Built b;
    uint32_t at = qb::kFirstItemOff;
    for (const FxItem& it : items) {
      b.item.push_back(at);
      at += qb::kItemHeadSize + ValuesSize(it);
    }
    b.itemsEnd = at;
    uint32_t total = at;
    for (const FxPattern& p : patterns) total += 40 + static_cast<uint32_t>(p.data.size());
    b.image.assign(total, 0);
    std::vector<uint8_t>& img = b.image;
    PutText(img, qb::kPrinterNameOff, printer, 15);
    PutText(img, qb::kModeNameOff, mode, 15);
    Put16(img, qb::kItemCountOff, static_cast<uint32_t>(items.size()));
    memcpy(img.data() + qb::kPrologueOff, prologue.data(), prologue.size());
    memcpy(img.data() + qb::kEpilogueOff, epilogue.data(), epilogue.size());
    for (uint32_t g = 0; g < 10; ++g)
      PutText(img, qb::kGroupNamesOff + 16 * g, "GROUP" + std::to_string(g), 15);
    for (size_t i = 0; i < items.size(); ++i) {
      const FxItem& it = items[i];
      uint32_t h = b.item[i];
      Put16(img, h, it.id);
      PutText(img, h + 0x02, it.name, 15);
      img[h + 0x12] = it.group;
      img[h + 0x13] = it.flags;
      PutText(img, h + 0x14, it.keyword, 31);
      PutText(img, h + 0x34, it.help, 159);
      Put16(img, h + 0xD4, static_cast<uint32_t>(it.values.size()));
      Put16(img, h + 0xD6, it.current);
      Put16(img, h + 0xD8, it.def);
      uint32_t v = h + qb::kItemHeadSize;
      b.value.emplace_back();
      for (const FxValue& val : it.values) {
        b.value.back().push_back(v);
        Put16(img, v, val.id);
        PutText(img, v + 0x02, val.name, 15);
        Put16(img, v + 0x12, val.next < 0 ? 0xFFFF : b.item.at(val.next));
        std::vector<uint8_t> cmd = CommandOf(it, val);
        if (it.flags & qb::kListKind) {
          img[v + 0x14] = static_cast<uint8_t>(cmd.size());
          memcpy(img.data() + v + 0x15, cmd.data(), cmd.size());
          v += 0x15 + static_cast<uint32_t>(cmd.size());
        } else {
          memcpy(img.data() + v + 0x14, cmd.data(), cmd.size() < 16 ? cmd.size() : 16);
          v += 36;
        }
      }
    }
    uint32_t r = b.itemsEnd;
    for (const FxPattern& p : patterns) {
      b.pattern.push_back(r);
      PutText(img, r, "CBPattern", 15);
      PutText(img, r + 16, p.itemName, 15);
      Put32(img, r + 32, 40);
      Put32(img, r + 36, static_cast<uint32_t>(p.data.size()));
      memcpy(img.data() + r + 40, p.data.data(), p.data.size());
      r += 40 + static_cast<uint32_t>(p.data.size());
    }
    return b;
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
