// Walks over the ItemChain and the stored items of a model-file image.
#include "model/model_file.h"

#include <cstddef>
#include <string_view>

namespace qb {

// Skips n ListValues from value.
Pos ListValueAt(const ImageView& v, Pos value, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    if (value == kNone || !v.InRange(value, kListValueHeadSize)) return kNone;
    value += kListValueHeadSize + v.U8(value + kListCommandSizeOff);
  }
  return value;
}

// Value k of an item: a ListValue for ListKind items, else a 36-byte ValueEntry.
Pos ValueAt(const ImageView& v, Pos item, uint32_t k) {
  if (item == kNone) return kNone;
  if (IsListKind(v, item)) return ListValueAt(v, item + kItemHeadSize, k);
  return item + kItemHeadSize + kValueEntrySize * k;
}

// The value at the item's currentIndex.
Pos CurrentValueOf(const ImageView& v, Pos item) {
  if (item == kNone) return kNone;
  return ValueAt(v, item, CurrentIndexOf(v, item));
}

// Follows the nextLink of the item's current value.
Pos NextItem(const ImageView& v, Pos item) {
  Pos value = CurrentValueOf(v, item);
  if (value == kNone || !v.InRange(value, kNextLinkOff + 2)) return kNone;
  uint16_t link = NextLinkOf(v, value);
  if (link == kNoLink) return kNone;
  return link;
}

// Item n of the chain, walking from the first item.
Pos ItemAt(const ImageView& v, uint32_t n) {
  Pos item = FirstItem(v);
  for (uint32_t i = 0; i < n && item != kNone; ++i) item = NextItem(v, item);
  return item;
}

// The head stored after the item's values.
Pos NextStoredItem(const ImageView& v, Pos item) {
  if (item == kNone) return kNone;
  uint16_t count = ValueCountOf(v, item);
  if (IsListKind(v, item)) return ListValueAt(v, item + kItemHeadSize, count);
  return item + kItemHeadSize + kValueEntrySize * count;
}

// Counts on along the chain, at most to index 56.
uint8_t CountLastItemIndexFrom(const ImageView& v, Pos item, int index) {
  while (index < 55) {
    Pos next = NextItem(v, item);
    if (next == kNone) return static_cast<uint8_t>(index);
    item = next;
    ++index;
  }
  return NextItem(v, item) != kNone ? 56 : 55;
}

// Resets every stored item, on the chain or not.
void ResetToDefaults(ImageView& v) {
  Pos item = FirstItem(v);
  uint16_t count = ItemCountOf(v);
  for (uint16_t i = 0; i < count && item != kNone && v.InRange(item, kItemHeadSize); ++i) {
    SetCurrentIndex(v, item, DefaultIndexOf(v, item));
    item = NextStoredItem(v, item);
  }
}

// Byte-by-byte scan for a "CBPattern" tag whose itemName equals the item's
// name. Both texts are compared as NUL-terminated strings; the tag text and
// the item name are at most 16 bytes, so each comparison reads a bounded run.
Pos FindPatternRecord(const ImageView& v, Pos item) {
  static constexpr std::string_view kTag = "CBPattern";
  if (item == kNone) return kNone;
  std::string_view name = ItemNameOf(v, item);
  for (size_t p = 0; p < v.size(); ++p) {
    // The whole record (tag, name and both u32 fields) must lie in the image.
    if (!v.InRange(p, kPatternRecordSize)) break;
    if (v.U8(p) != 'C') continue;
    if (v.Text(p, kNameFieldSize) != kTag) continue;
    if (v.Text(p + kPatternItemNameOff, kNameFieldSize) != name) continue;
    return static_cast<Pos>(p);
  }
  return kNone;
}

// Pattern bytes of a record, or empty when the record or its data leave the image.
std::span<const uint8_t> PatternBytesOf(const ImageView& v, Pos record, bool* inside) {
  if (inside) *inside = false;
  if (record == kNone || !v.InRange(record, kPatternRecordSize)) return {};
  uint32_t offset = v.U32(FieldAt(record, kPatternDataOffsetOff)) & 0xFFFF;
  uint32_t length = v.U32(FieldAt(record, kPatternDataLengthOff)) & 0xFFFF;
  size_t start = FieldAt(record, offset);
  if (!v.InRange(start, length)) return {};
  if (inside) *inside = true;
  return v.Bytes(start, length);
}

// Counted form: a length byte then that many bytes, cut to the image.
std::span<const uint8_t> CountedBytes(const ImageView& v, Pos offset) {
  if (offset == kNone) return {};
  return v.Bytes(offset + 1, v.U8(offset));
}

// Command of a value of the item in the file's form.
std::span<const uint8_t> CommandBytesOf(const ImageView& v, Pos item, Pos value, bool escapeCode) {
  if (value == kNone) return {};
  bool list = IsListKind(v, item);
  Pos at = value + (list ? kListCommandOff : kEntryCommandOff);
  if (escapeCode) return CountedBytes(v, at);
  size_t field = list ? v.U8(value + kListCommandSizeOff) : kEntryCommandSize;
  std::string_view text = v.Text(at, field);
  return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace qb
