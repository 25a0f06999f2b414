// Byte layout of a model file and the walks over its settings (the ItemChain).
// Every field is read and written in place through an ImageView.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "model/image_view.h"

namespace qb {

// A position in the image (offset of a SettingItem head or of a value).
using Pos = uint32_t;
inline constexpr Pos kNone = 0xFFFFFFFFu;
inline constexpr uint16_t kNoLink = 0xFFFF;

// ModelHeader offsets and sizes.
inline constexpr uint32_t kPrinterNameOff = 0x000;
inline constexpr uint32_t kModeNameOff = 0x010;
inline constexpr uint32_t kReservedOff = 0x020;
inline constexpr uint32_t kItemCountOff = 0x022;
inline constexpr uint32_t kPrologueOff = 0x024;
inline constexpr uint32_t kEpilogueOff = 0x064;
inline constexpr uint32_t kFrameFieldSize = 64;
inline constexpr uint32_t kGroupNamesOff = 0x0A4;
inline constexpr uint32_t kGroupCount = 10;
inline constexpr uint32_t kFirstItemOff = 0x144;
inline constexpr uint32_t kNameFieldSize = 16;

// SettingItem head offsets.
inline constexpr uint32_t kItemIdOff = 0x00;
inline constexpr uint32_t kItemNameOff = 0x02;
inline constexpr uint32_t kItemGroupOff = 0x12;
inline constexpr uint32_t kItemFlagsOff = 0x13;
inline constexpr uint32_t kItemKeywordOff = 0x14;
inline constexpr uint32_t kKeywordSize = 32;
inline constexpr uint32_t kItemHelpOff = 0x34;
inline constexpr uint32_t kHelpSize = 160;
inline constexpr uint32_t kValueCountOff = 0xD4;
inline constexpr uint32_t kCurrentIndexOff = 0xD6;
inline constexpr uint32_t kDefaultIndexOff = 0xD8;
inline constexpr uint32_t kItemHeadSize = 0xDA;

// Item flag bits.
inline constexpr uint8_t kEmphasised = 0x01;
inline constexpr uint8_t kPatternAllowed = 0x02;
inline constexpr uint8_t kListKind = 0x04;

// ValueEntry / ListValue offsets.
inline constexpr uint32_t kValueIdOff = 0x00;
inline constexpr uint32_t kValueNameOff = 0x02;
inline constexpr uint32_t kNextLinkOff = 0x12;
inline constexpr uint32_t kEntryCommandOff = 0x14;  // ValueEntry: 16-byte command
inline constexpr uint32_t kEntryCommandSize = 16;
inline constexpr uint32_t kValueEntrySize = 36;
inline constexpr uint32_t kListCommandSizeOff = 0x14;  // ListValue: u8 N
inline constexpr uint32_t kListCommandOff = 0x15;      // ListValue: N bytes
inline constexpr uint32_t kListValueHeadSize = 0x15;

// CBPatternRecord.
inline constexpr uint32_t kPatternItemNameOff = 0x10;
inline constexpr uint32_t kPatternDataOffsetOff = 0x20;
inline constexpr uint32_t kPatternDataLengthOff = 0x24;
inline constexpr uint32_t kPatternRecordSize = 0x28;

// Absolute offset of a field: computed in size_t so that a field of kNone lies
// beyond every image (reads give 0, writes are dropped) instead of wrapping
// round to the start of the file.
inline size_t FieldAt(Pos base, uint32_t off) {
  return static_cast<size_t>(base) + off;
}

// ---- Header fields ----
inline std::string_view PrinterNameOf(const ImageView& v) {
  return v.Text(kPrinterNameOff, kNameFieldSize);
}
inline std::string_view ModeNameOf(const ImageView& v) {
  return v.Text(kModeNameOff, kNameFieldSize);
}
inline uint16_t ItemCountOf(const ImageView& v) {
  return v.U16(kItemCountOff);
}
inline std::string_view GroupNameOf(const ImageView& v, uint8_t g) {
  return v.Text(kGroupNamesOff + kNameFieldSize * g, kNameFieldSize);
}

// ---- SettingItem fields ----
inline uint16_t ItemIdOf(const ImageView& v, Pos item) {
  return v.U16(FieldAt(item, kItemIdOff));
}
inline std::string_view ItemNameOf(const ImageView& v, Pos item) {
  return v.Text(FieldAt(item, kItemNameOff), kNameFieldSize);
}
inline uint8_t GroupOf(const ImageView& v, Pos item) {
  return v.U8(FieldAt(item, kItemGroupOff));
}
inline uint8_t FlagsOf(const ImageView& v, Pos item) {
  return v.U8(FieldAt(item, kItemFlagsOff));
}
inline std::string_view KeywordOf(const ImageView& v, Pos item) {
  return v.Text(FieldAt(item, kItemKeywordOff), kKeywordSize);
}
inline std::string_view HelpTextOf(const ImageView& v, Pos item) {
  return v.Text(FieldAt(item, kItemHelpOff), kHelpSize);
}
inline uint16_t ValueCountOf(const ImageView& v, Pos item) {
  return v.U16(FieldAt(item, kValueCountOff));
}
inline uint16_t CurrentIndexOf(const ImageView& v, Pos item) {
  return v.U16(FieldAt(item, kCurrentIndexOff));
}
inline void SetCurrentIndex(ImageView& v, Pos item, uint16_t k) {
  v.SetU16(FieldAt(item, kCurrentIndexOff), k);
}
inline uint16_t DefaultIndexOf(const ImageView& v, Pos item) {
  return v.U16(FieldAt(item, kDefaultIndexOff));
}
// True when bit 2 of the item's flags is set.
inline bool IsListKind(const ImageView& v, Pos item) {
  return (FlagsOf(v, item) & kListKind) != 0;
}

// ---- Value fields (ValueEntry and ListValue share the first 20 bytes) ----
inline uint16_t ValueIdOf(const ImageView& v, Pos value) {
  return v.U16(FieldAt(value, kValueIdOff));
}
inline std::string_view ValueNameOf(const ImageView& v, Pos value) {
  return v.Text(FieldAt(value, kValueNameOff), kNameFieldSize);
}
inline uint16_t NextLinkOf(const ImageView& v, Pos value) {
  return v.U16(FieldAt(value, kNextLinkOff));
}

// ---- Walks ----
// The SettingItem at offset 0x144.
inline Pos FirstItem(const ImageView&) {
  return kFirstItemOff;
}
// The ListValue reached by skipping n ListValues from value.
Pos ListValueAt(const ImageView& v, Pos value, uint32_t n);
// Value k of the item (ValueEntry or ListValue).
Pos ValueAt(const ImageView& v, Pos item, uint32_t k);
// The item's current value.
Pos CurrentValueOf(const ImageView& v, Pos item);
// The next item of the ItemChain, or kNone.
Pos NextItem(const ImageView& v, Pos item);
// Item n (0-based) of the ItemChain, or kNone.
Pos ItemAt(const ImageView& v, uint32_t n);
// The item stored right after the item's last value.
Pos NextStoredItem(const ImageView& v, Pos item);
// Index of the last item reached counting on along the chain from item (at
// index), 56 when the item at index 55 still has a successor.
uint8_t CountLastItemIndexFrom(const ImageView& v, Pos item, int index);
// LastItemIndex as a drawing of page 0 of the grid counts it.
inline uint8_t CountLastItemIndex(const ImageView& v) {
  return CountLastItemIndexFrom(v, FirstItem(v), 0);
}
// Sets every stored item's currentIndex to its defaultIndex.
void ResetToDefaults(ImageView& v);
// Offset of the first CBPatternRecord naming the item, or kNone. A tag whose
// 40-byte record would reach past the image counts as none; a record whose
// pattern bytes do is still the item's record (PatternBytesOf tells).
Pos FindPatternRecord(const ImageView& v, Pos item);
// The pattern bytes of a record (low 16 bits of dataOffset and dataLength).
// Empty, with *inside false when given, when they would lie outside the image.
std::span<const uint8_t> PatternBytesOf(const ImageView& v, Pos record, bool* inside = nullptr);

// ---- Commands in their two forms ----
// Bytes of a counted-form field: length byte at offset, then the bytes.
std::span<const uint8_t> CountedBytes(const ImageView& v, Pos offset);
// The current value's command: counted bytes (escape-code) or text (job-language).
std::span<const uint8_t> CommandBytesOf(const ImageView& v, Pos item, Pos value, bool escapeCode);

}  // namespace qb
