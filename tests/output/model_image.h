// Builds small model-file images in code for the output tests: a header with
// prologue, epilogue and group names, then items with ValueEntries or ListValues.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "model/model_file.h"

namespace qb::test {

inline constexpr int kNextStored = -2;  // nextLink to the item stored after this one
inline constexpr int kEndOfChain = -1;  // nextLink 0xFFFF

struct ValueLayout {
  std::string command;  // the value's command bytes (text, or the counted bytes)
  int next = kNextStored;
  int commandSize = -1;  // ListValue area size N; -1: just large enough
};

struct ItemLayout {
  std::string keyword;
  uint8_t group = 0;
  bool list = false;
  std::vector<ValueLayout> values;
  uint16_t current = 0;
};

struct ImageLayout {
  std::string mode = "PJL";
  std::string prologue;
  std::string epilogue;
  std::vector<std::string> groups = {"GENERAL"};
  std::vector<ItemLayout> items;
};

// True for the modes whose fields are in counted form (either program's view is
// passed explicitly so a fixture can be built either way).
inline std::vector<uint8_t> BuildImage(const ImageLayout& s, bool counted) {
  std::vector<uint8_t> img(kFirstItemOff, 0);
  auto put = [&](size_t at, const std::string& text) {
    std::memcpy(&img[at], text.data(), text.size());
  };
  auto putField = [&](size_t at, const std::string& bytes) {
    if (counted) {
      img[at] = static_cast<uint8_t>(bytes.size());
      put(at + 1, bytes);
    } else {
      put(at, bytes);
    }
  };
  put(kPrinterNameOff, "TESTPRN");
  put(kModeNameOff, s.mode);
  img[kItemCountOff] = static_cast<uint8_t>(s.items.size());
  putField(kPrologueOff, s.prologue);
  putField(kEpilogueOff, s.epilogue);
  for (size_t g = 0; g < s.groups.size(); ++g)
    put(kGroupNamesOff + kNameFieldSize * g, s.groups[g]);

  // Lay out the items first so that links can name any of them.
  std::vector<size_t> at;
  size_t pos = kFirstItemOff;
  auto areaOf = [&](const ValueLayout& v) {
    if (v.commandSize >= 0) return static_cast<size_t>(v.commandSize);
    return v.command.size() + 1;  // counted: length byte; text: the NUL
  };
  for (const ItemLayout& it : s.items) {
    at.push_back(pos);
    pos += kItemHeadSize;
    for (const ValueLayout& v : it.values)
      pos += it.list ? kListValueHeadSize + areaOf(v) : kValueEntrySize;
  }
  img.resize(pos, 0);
  for (size_t i = 0; i < s.items.size(); ++i) {
    const ItemLayout& it = s.items[i];
    size_t h = at[i];
    img[h + kItemIdOff] = static_cast<uint8_t>(i + 1);
    put(h + kItemNameOff, "Item" + std::to_string(i));
    img[h + kItemGroupOff] = it.group;
    img[h + kItemFlagsOff] = it.list ? kListKind : 0;
    put(h + kItemKeywordOff, it.keyword);
    img[h + kValueCountOff] = static_cast<uint8_t>(it.values.size());
    img[h + kCurrentIndexOff] = static_cast<uint8_t>(it.current);
    size_t vp = h + kItemHeadSize;
    for (size_t k = 0; k < it.values.size(); ++k) {
      const ValueLayout& v = it.values[k];
      img[vp + kValueIdOff] = static_cast<uint8_t>(k + 1);
      put(vp + kValueNameOff, "V" + std::to_string(k));
      int target =
          v.next == kNextStored ? (i + 1 < s.items.size() ? static_cast<int>(i + 1) : -1) : v.next;
      uint16_t link = target < 0 ? kNoLink : static_cast<uint16_t>(at[target]);
      img[vp + kNextLinkOff] = link & 0xFF;
      img[vp + kNextLinkOff + 1] = link >> 8;
      if (it.list) {
        size_t n = areaOf(v);
        img[vp + kListCommandSizeOff] = static_cast<uint8_t>(n);
        if (counted) {
          img[vp + kListCommandOff] = static_cast<uint8_t>(v.command.size());
          put(vp + kListCommandOff + 1, v.command);
        } else {
          put(vp + kListCommandOff, v.command.substr(0, n));
        }
        vp += kListValueHeadSize + n;
      } else {
        if (counted) {
          img[vp + kEntryCommandOff] = static_cast<uint8_t>(v.command.size());
          put(vp + kEntryCommandOff + 1, v.command);
        } else {
          put(vp + kEntryCommandOff, v.command);
        }
        vp += kValueEntrySize;
      }
    }
  }
  return img;
}

}  // namespace qb::test
