// The one way the tests describe a model and lay out its model-file image
// byte by byte: an ImageModel holds the header, the SettingItems with their
// ValueEntries or ListValues (links name stored items by index), and trailing
// CBPatternRecords. Every test of every layer describes its models as
// ImageModels (a layer's fixture only adds sample models and defaults of its
// own) and builds them here.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "model/image_view.h"
#include "model/model_file.h"

namespace qbtest {

// Where a value's nextLink points, besides a stored item index.
inline constexpr int kLinkEnd = -1;         // 0xFFFF: the chain ends here
inline constexpr int kLinkNextStored = -2;  // the item stored next; the end after the last

// A counted-form field: length byte, then the bytes.
inline std::vector<uint8_t> Counted(std::string_view bytes) {
  std::vector<uint8_t> out(bytes.size() + 1);
  out[0] = static_cast<uint8_t>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), out.begin() + 1);
  return out;
}

// A text-form field: the text and its NUL.
inline std::vector<uint8_t> Text(std::string_view text) {
  std::vector<uint8_t> out(text.begin(), text.end());
  out.push_back(0);
  return out;
}

// The bytes in counted form or in text form.
inline std::vector<uint8_t> InForm(std::string_view bytes, bool counted) {
  return counted ? Counted(bytes) : Text(bytes);
}

// The bytes as they are.
inline std::vector<uint8_t> Bytes(std::string_view bytes) {
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

struct ImageValue {
  uint16_t id = 0;
  std::string name{};
  int link = kLinkNextStored;      // a stored item index, kLinkNextStored or kLinkEnd
  std::vector<uint8_t> command{};  // stored as given (a ValueEntry keeps its first 16)
  int commandSize = -1;            // a ListValue's N; -1: the size of the command, at least 1
};

struct ImageItem {
  uint16_t id = 0;
  std::string name{};
  uint8_t group = 0;
  uint8_t flags = 0;
  std::string keyword{};
  std::string help{};
  uint16_t current = 0;
  uint16_t def = 0;
  std::vector<ImageValue> values{};
};

struct ImagePattern {
  std::string itemName{};
  std::string data{};
};

// A whole model file. Names and texts are cut to their field less one byte so
// that each keeps a NUL; prologue and epilogue are stored as given (use
// Counted, Text or InForm for the form the mode reads).
struct ImageModel {
  std::string printer{};
  std::string mode{};
  uint16_t reserved = 0;
  std::vector<uint8_t> prologue{};
  std::vector<uint8_t> epilogue{};
  std::vector<std::string> groups{};  // the first ten are stored
  std::vector<ImageItem> items{};
  std::vector<ImagePattern> patterns{};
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

// Writes a little-endian u16.
inline void Put16(std::vector<uint8_t>& img, size_t at, uint32_t v) {
  img[at] = static_cast<uint8_t>(v);
  img[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Writes a little-endian u32.
inline void Put32(std::vector<uint8_t>& img, size_t at, uint32_t v) {
  Put16(img, at, v & 0xFFFF);
  Put16(img, at + 2, v >> 16);
}

// Copies at most max bytes.
inline void PutBytes(std::vector<uint8_t>& img, size_t at, const uint8_t* bytes, size_t n,
                     size_t max) {
  if (n > 0) std::memcpy(img.data() + at, bytes, std::min(n, max));
}

// Writes a text into a field, leaving its last byte NUL.
inline void PutText(std::vector<uint8_t>& img, size_t at, std::string_view text, size_t field) {
  PutBytes(img, at, reinterpret_cast<const uint8_t*>(text.data()), text.size(), field - 1);
}

// A ListValue's command area N: as given, else just large enough, and one
// NUL byte for a value with no command.
inline uint32_t CommandArea(const ImageValue& v) {
  if (v.commandSize >= 0) return static_cast<uint32_t>(v.commandSize);
  return static_cast<uint32_t>(std::max<size_t>(v.command.size(), 1));
}

// Size of one value of the item as stored.
inline uint32_t ValueSize(const ImageItem& it, const ImageValue& v) {
  return (it.flags & qb::kListKind) ? qb::kListValueHeadSize + CommandArea(v) : qb::kValueEntrySize;
}

// The nextLink of a value of item i.
inline uint16_t LinkOf(const Built& b, size_t i, int link) {
  int target = link == kLinkNextStored ? static_cast<int>(i) + 1 : link;
  if (target < 0 || target >= static_cast<int>(b.item.size())) return qb::kNoLink;
  return static_cast<uint16_t>(b.item[static_cast<size_t>(target)]);
}

// Offsets of every item, value and pattern record, and the image's size.
inline void Place(const ImageModel& m, Built& b) {
  uint32_t at = qb::kFirstItemOff;
  for (const ImageItem& it : m.items) {
    b.item.push_back(at);
    b.value.emplace_back();
    at += qb::kItemHeadSize;
    for (const ImageValue& v : it.values) {
      b.value.back().push_back(at);
      at += ValueSize(it, v);
    }
  }
  b.itemsEnd = at;
  for (const ImagePattern& p : m.patterns) {
    b.pattern.push_back(at);
    at += qb::kPatternRecordSize + static_cast<uint32_t>(p.data.size());
  }
  b.image.assign(at, 0);
}

// The ModelHeader.
inline void PutHeader(const ImageModel& m, std::vector<uint8_t>& img) {
  PutText(img, qb::kPrinterNameOff, m.printer, qb::kNameFieldSize);
  PutText(img, qb::kModeNameOff, m.mode, qb::kNameFieldSize);
  Put16(img, qb::kReservedOff, m.reserved);
  Put16(img, qb::kItemCountOff, static_cast<uint32_t>(m.items.size()));
  PutBytes(img, qb::kPrologueOff, m.prologue.data(), m.prologue.size(), qb::kFrameFieldSize);
  PutBytes(img, qb::kEpilogueOff, m.epilogue.data(), m.epilogue.size(), qb::kFrameFieldSize);
  for (size_t g = 0; g < m.groups.size() && g < qb::kGroupCount; ++g)
    PutText(img, qb::kGroupNamesOff + qb::kNameFieldSize * g, m.groups[g], qb::kNameFieldSize);
}

// A SettingItem head.
inline void PutItemHead(const ImageItem& it, std::vector<uint8_t>& img, uint32_t h) {
  Put16(img, h + qb::kItemIdOff, it.id);
  PutText(img, h + qb::kItemNameOff, it.name, qb::kNameFieldSize);
  img[h + qb::kItemGroupOff] = it.group;
  img[h + qb::kItemFlagsOff] = it.flags;
  PutText(img, h + qb::kItemKeywordOff, it.keyword, qb::kKeywordSize);
  PutText(img, h + qb::kItemHelpOff, it.help, qb::kHelpSize);
  Put16(img, h + qb::kValueCountOff, static_cast<uint32_t>(it.values.size()));
  Put16(img, h + qb::kCurrentIndexOff, it.current);
  Put16(img, h + qb::kDefaultIndexOff, it.def);
}

// A ValueEntry, or a ListValue when the item is ListKind.
inline void PutValue(const ImageItem& it, const ImageValue& v, uint16_t link,
                     std::vector<uint8_t>& img, uint32_t at) {
  Put16(img, at + qb::kValueIdOff, v.id);
  PutText(img, at + qb::kValueNameOff, v.name, qb::kNameFieldSize);
  Put16(img, at + qb::kNextLinkOff, link);
  if (it.flags & qb::kListKind) {
    uint32_t n = CommandArea(v);
    img[at + qb::kListCommandSizeOff] = static_cast<uint8_t>(n);
    PutBytes(img, at + qb::kListCommandOff, v.command.data(), v.command.size(), n);
  } else {
    PutBytes(img, at + qb::kEntryCommandOff, v.command.data(), v.command.size(),
             qb::kEntryCommandSize);
  }
}

// A CBPatternRecord with its pattern bytes right after it.
inline void PutPattern(const ImagePattern& p, std::vector<uint8_t>& img, uint32_t r) {
  PutText(img, r, "CBPattern", qb::kNameFieldSize);
  PutText(img, r + qb::kPatternItemNameOff, p.itemName, qb::kNameFieldSize);
  Put32(img, r + qb::kPatternDataOffsetOff, qb::kPatternRecordSize);
  Put32(img, r + qb::kPatternDataLengthOff, static_cast<uint32_t>(p.data.size()));
  PutBytes(img, r + qb::kPatternRecordSize, reinterpret_cast<const uint8_t*>(p.data.data()),
           p.data.size(), p.data.size());
}

// The image of the model, items stored in order from 0x144, then the records.
inline Built BuildModelImage(const ImageModel& m) {
  Built b;
  Place(m, b);
  PutHeader(m, b.image);
  for (size_t i = 0; i < m.items.size(); ++i) {
    const ImageItem& it = m.items[i];
    PutItemHead(it, b.image, b.item[i]);
    for (size_t k = 0; k < it.values.size(); ++k)
      PutValue(it, it.values[k], LinkOf(b, i, it.values[k].link), b.image, b.value[i][k]);
  }
  for (size_t r = 0; r < m.patterns.size(); ++r) PutPattern(m.patterns[r], b.image, b.pattern[r]);
  return b;
}

// The image bytes of the model alone.
inline std::vector<uint8_t> ImageOf(const ImageModel& m) {
  return BuildModelImage(m).image;
}

// The model with every command, the prologue and the epilogue (given as the
// bare bytes) put in counted form or in text form, as the mode reads them.
inline ImageModel InForm(ImageModel m, bool counted) {
  auto form = [counted](std::vector<uint8_t>& bytes) {
    bytes = InForm(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                   counted);
  };
  form(m.prologue);
  form(m.epilogue);
  for (ImageItem& it : m.items)
    for (ImageValue& v : it.values) form(v.command);
  return m;
}

}  // namespace qbtest
