// The model decompiler: walks the stored items the way the programs do and
// writes each field in the plainest spelling that builds back byte for byte.
#include "tools/qbmodel/dump.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "model/model_file.h"
#include "tools/qbmodel/compile.h"
#include "tools/qbmodel/source_text.h"

namespace qb {

using namespace qb::source;

namespace {

struct StoredItem {
  Pos at = 0;
  std::vector<Pos> values;
  std::string label;
};

// The dump in progress.
struct Dumper {
  ImageView v;
  bool escape = false;
  std::vector<StoredItem> items;
  size_t end = kFirstItemOff;  // first byte after the last item parsed
  std::string out;
  ProgramKind kind = ProgramKind::Bootdesk;  // the program the file is read by
};

// Bytes [at, at + n) of the image.
Bytes Slice(const ImageView& v, size_t at, size_t n) {
  auto s = v.Bytes(at, n);
  return Bytes(s.begin(), s.end());
}

// bytes without its trailing zeros.
Bytes TrimZeros(Bytes b) {
  while (!b.empty() && b.back() == 0) b.pop_back();
  return b;
}

// True when every byte from `from` on is 0.
bool ZerosFrom(const Bytes& b, size_t from) {
  return std::all_of(b.begin() + std::min(from, b.size()), b.end(), [](uint8_t x) { return !x; });
}

// The content of a text field laid out as [text][NUL][zeros], else false.
bool TextContent(const Bytes& field, Bytes& content) {
  auto nul = std::find(field.begin(), field.end(), 0);
  if (nul == field.end() || !ZerosFrom(field, nul - field.begin())) return false;
  content.assign(field.begin(), nul);
  return true;
}

// The content of a counted field laid out as [L][bytes][zeros], else false.
bool CountedContent(const Bytes& field, Bytes& content) {
  if (field.empty() || field[0] + 1u > field.size() || !ZerosFrom(field, field[0] + 1u))
    return false;
  content.assign(field.begin() + 1, field.begin() + 1 + field[0]);
  return true;
}

// `key = value` for a text field; F, F_hex or F_raw. Nothing when empty and optional.
std::string TextEntry(std::string_view key, const Bytes& field, bool optional) {
  Bytes content;
  std::string utf8;
  if (TextContent(field, content)) {
    if (content.empty() && optional) return "";
    if (FromGb(std::string(content.begin(), content.end()), utf8))
      return std::string(key) + " = " + Quote(utf8);
    return std::string(key) + "_hex = " + HexLiteral(content);
  }
  return std::string(key) + "_raw = " + HexLiteral(TrimZeros(field));
}

// `key = '...'` or `key_hex = "..."` for command content; long binary data as hex lines.
std::string CommandContentEntry(std::string_view key, const Bytes& content, bool escape) {
  if (!escape || (content.size() <= 80 && LooksLikeText(content)))
    return std::string(key) + " = '" + Escape(content) + "'";
  return std::string(key) + "_hex = " + HexLiteral(content);
}

// A fixed-size command field in the file's form (prologue, epilogue, ValueEntry command).
std::string CommandEntry(std::string_view key, const Bytes& field, bool escape) {
  Bytes content;
  if (escape ? CountedContent(field, content) : TextContent(field, content))
    return content.empty() ? "" : CommandContentEntry(key, content, escape);
  return std::string(key) + "_raw = " + HexLiteral(TrimZeros(field));
}

// Appends `text` and a line break when text is not empty.
void Line(std::string& out, const std::string& text) {
  if (!text.empty()) out += text + "\n";
}

// "0x1A2"
std::string HexNumber(unsigned n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", n);
  return buf;
}

// Stored items from 0x144, as long as each lies wholly inside the image.
void ParseItems(Dumper& d) {
  Pos pos = kFirstItemOff;
  for (uint16_t i = 0; i < ItemCountOf(d.v); ++i) {
    if (!d.v.InRange(pos, kItemHeadSize)) return;
    StoredItem item{pos, {}, {}};
    uint16_t count = ValueCountOf(d.v, pos);
    Pos value = pos + kItemHeadSize;
    for (uint16_t k = 0; k < count; ++k) {
      size_t size = IsListKind(d.v, pos) ? kListValueHeadSize + d.v.U8(value + kListCommandSizeOff)
                                         : kValueEntrySize;
      if (!d.v.InRange(value, kListValueHeadSize) || !d.v.InRange(value, size)) return;
      item.values.push_back(value);
      value += static_cast<Pos>(size);
    }
    d.items.push_back(std::move(item));
    d.end = value;
    pos = value;
  }
}

// A label candidate: the keyword when it is a plain word, else the displayName.
std::string LabelCandidate(const ImageView& v, Pos item) {
  std::string_view kw = KeywordOf(v, item);
  bool word = !kw.empty() && std::all_of(kw.begin(), kw.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
  });
  if (word) {
    std::string s(kw);
    std::transform(s.begin(), s.end(), s.begin(), [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return s;
  }
  std::string utf8;
  std::string_view name = ItemNameOf(v, item);
  bool plain = std::all_of(name.begin(), name.end(),
                           [](char c) { return static_cast<unsigned char>(c) >= 0x20; });
  if (!name.empty() && plain && FromGb(name, utf8)) return utf8;
  return "";
}

// Unique labels for all items: candidates used once, "itemN" otherwise.
void AssignLabels(Dumper& d) {
  std::vector<std::string> cand;
  for (const StoredItem& it : d.items) cand.push_back(LabelCandidate(d.v, it.at));
  std::set<std::string> used;
  for (size_t i = 0; i < d.items.size(); ++i) {
    std::string label = cand[i];
    if (label.empty() || label == "end" || std::count(cand.begin(), cand.end(), label) > 1)
      label = "item" + std::to_string(i + 1);
    while (used.count(label)) label += "_";
    used.insert(label);
    d.items[i].label = label;
  }
}

// Header: names, reserved, itemCount, prologue, epilogue, group names.
void DumpHeader(Dumper& d) {
  std::string& o = d.out;
  Line(o, TextEntry("printerName", Slice(d.v, kPrinterNameOff, 16), false));
  Line(o, TextEntry("modeName", Slice(d.v, kModeNameOff, 16), false));
  // Where the program decides the command form, the source says which it was.
  std::string_view mode = ModeNameOf(d.v);
  if (IsEscapeCodeMode(mode, ProgramKind::Bootdesk) != IsEscapeCodeMode(mode, ProgramKind::Livedsk))
    Line(o, d.kind == ProgramKind::Bootdesk ? "program = \"bootdesk\"" : "program = \"livedsk\"");
  if (uint16_t r = d.v.U16(kReservedOff)) Line(o, "reserved = " + HexNumber(r));
  if (ItemCountOf(d.v) != d.items.size())
    Line(o, "itemCount = " + std::to_string(ItemCountOf(d.v)));
  Line(o, CommandEntry("prologue", Slice(d.v, kPrologueOff, kFrameFieldSize), d.escape));
  Line(o, CommandEntry("epilogue", Slice(d.v, kEpilogueOff, kFrameFieldSize), d.escape));
  std::vector<std::string> names;
  for (uint8_t g = 0; g < kGroupCount; ++g) {
    Bytes content;
    std::string utf8;
    if (!TextContent(Slice(d.v, kGroupNamesOff + 16 * g, 16), content) ||
        !FromGb(std::string(content.begin(), content.end()), utf8)) {
      Line(o, "groupNames_raw = " +
                  HexLiteral(TrimZeros(Slice(d.v, kGroupNamesOff, 16 * kGroupCount))));
      return;
    }
    names.push_back(utf8);
  }
  while (!names.empty() && names.back().empty()) names.pop_back();
  if (names.empty()) return;
  std::string list = "groupNames = [";
  for (size_t g = 0; g < names.size(); ++g) list += (g ? ", " : "") + Quote(names[g]);
  Line(o, list + "]");
}

// The link of a value: omitted for the item stored next, else "end", a label or an offset.
std::string LinkEntry(const Dumper& d, size_t i, Pos value) {
  uint16_t link = NextLinkOf(d.v, value);
  uint32_t fallback = i + 1 < d.items.size() ? d.items[i + 1].at : kNoLink;
  if (link == fallback) return "";
  if (link == kNoLink) return "link = \"end\"";
  for (const StoredItem& it : d.items)
    if (it.at == link) return "link = " + Quote(it.label);
  return "link = " + HexNumber(link);
}

// The command (and commandSize) of a ListValue.
std::vector<std::string> ListCommandEntries(const Dumper& d, Pos value) {
  uint8_t n = d.v.U8(value + kListCommandSizeOff);
  Bytes area = Slice(d.v, value + kListCommandOff, n), content;
  std::vector<std::string> e;
  bool canonical = d.escape ? CountedContent(area, content) : TextContent(area, content);
  size_t derived;
  if (n == 0) {
    derived = 1;  // no command given: an empty area needs commandSize = 0
  } else if (canonical) {
    if (!content.empty()) e.push_back(CommandContentEntry("command", content, d.escape));
    derived = content.size() + 1;
  } else {
    Bytes raw = TrimZeros(area);
    e.push_back("command_raw = " + HexLiteral(raw));
    derived = raw.size();
  }
  if (derived != n) e.push_back("commandSize = " + std::to_string(n));
  return e;
}

// One value as an inline table on one line.
std::string ValueLine(const Dumper& d, size_t i, size_t k, Pos value, bool list) {
  std::vector<std::string> e;
  if (ValueIdOf(d.v, value) != k + 1)
    e.push_back("valueId = " + std::to_string(ValueIdOf(d.v, value)));
  std::string name = TextEntry("displayName", Slice(d.v, value + kValueNameOff, 16), true);
  if (!name.empty()) e.push_back(name);
  if (std::string link = LinkEntry(d, i, value); !link.empty()) e.push_back(link);
  if (list) {
    for (std::string& s : ListCommandEntries(d, value)) e.push_back(s);
  } else {
    std::string cmd =
        CommandEntry("command", Slice(d.v, value + kEntryCommandOff, kEntryCommandSize), d.escape);
    if (!cmd.empty()) e.push_back(cmd);
  }
  std::string s = "  {";
  for (size_t j = 0; j < e.size(); ++j) s += (j ? ", " : " ") + e[j];
  return s + (e.empty() ? "}," : " },");
}

// default / current: a unique value name when there is one, else the index.
std::string IndexEntry(const Dumper& d, const StoredItem& it, std::string_view key, uint16_t k) {
  if (k < it.values.size()) {
    std::string_view name = ValueNameOf(d.v, it.values[k]);
    int same = 0;
    for (Pos value : it.values) same += ValueNameOf(d.v, value) == name;
    std::string utf8;
    Bytes field = Slice(d.v, it.values[k] + kValueNameOff, 16), content;
    if (same == 1 && !name.empty() && TextContent(field, content) && FromGb(name, utf8))
      return std::string(key) + " = " + Quote(utf8);
  }
  return std::string(key) + " = " + std::to_string(k);
}

// One [[item]] table with its values.
void DumpItem(Dumper& d, size_t i) {
  const StoredItem& it = d.items[i];
  Pos at = it.at;
  std::string& o = d.out;
  o += "\n[[item]]\n";
  Line(o, "label = " + Quote(it.label));
  if (ItemIdOf(d.v, at) != i + 1) Line(o, "itemId = " + std::to_string(ItemIdOf(d.v, at)));
  Line(o, TextEntry("displayName", Slice(d.v, at + kItemNameOff, 16), true));
  Line(o, TextEntry("keyword", Slice(d.v, at + kItemKeywordOff, kKeywordSize), true));
  if (GroupOf(d.v, at)) Line(o, "group = " + std::to_string(GroupOf(d.v, at)));
  uint8_t flags = FlagsOf(d.v, at);
  if (flags & kEmphasised) Line(o, "emphasised = true");
  if (flags & kPatternAllowed) Line(o, "patternAllowed = true");
  if (flags & kListKind) Line(o, "listKind = true");
  if (flags & 0xF8) Line(o, "flags = " + HexNumber(flags & 0xF8));
  Line(o, TextEntry("helpText", Slice(d.v, at + kItemHelpOff, kHelpSize), true));
  uint16_t def = DefaultIndexOf(d.v, at), cur = CurrentIndexOf(d.v, at);
  if (def != 0) Line(o, IndexEntry(d, it, "default", def));
  if (cur != def) Line(o, IndexEntry(d, it, "current", cur));
  if (it.values.empty()) {
    o += "values = []\n";
    return;
  }
  o += "values = [\n";
  for (size_t k = 0; k < it.values.size(); ++k)
    o += ValueLine(d, i, k, it.values[k], (flags & kListKind) != 0) + "\n";
  o += "]\n";
}

// A pattern record at p laid out as the compiler writes it, with its data length.
bool CanonicalPattern(const Dumper& d, size_t p, uint32_t& length) {
  if (!d.v.InRange(p, kPatternRecordSize)) return false;
  Bytes tag = Slice(d.v, p, 16), name = Slice(d.v, p + kPatternItemNameOff, 16), content;
  static const Bytes kTag = {'C', 'B', 'P', 'a', 't', 't', 'e', 'r', 'n', 0, 0, 0, 0, 0, 0, 0};
  std::string utf8;
  if (tag != kTag || !TextContent(name, content) ||
      !FromGb(std::string(content.begin(), content.end()), utf8))
    return false;
  length = d.v.U32(p + kPatternDataLengthOff);
  return d.v.U32(p + kPatternDataOffsetOff) == kPatternRecordSize &&
         d.v.InRange(p + kPatternRecordSize, length);
}

// Appends a raw trailer chunk.
void RawTrailer(Dumper& d, const Bytes& chunk) {
  if (chunk.empty()) return;
  d.out += "\n[[trailer]]\nhex = " + HexLiteral(chunk) + "\n";
}

// Everything after the last item: pattern records and raw bytes, in file order.
void DumpTrailer(Dumper& d) {
  Bytes chunk;
  for (size_t p = d.end; p < d.v.size();) {
    uint32_t length = 0;
    if (!CanonicalPattern(d, p, length)) {
      chunk.push_back(d.v.U8(p++));
      continue;
    }
    RawTrailer(d, chunk);
    chunk.clear();
    d.out += "\n[[trailer]]\n";
    Line(d.out, TextEntry("pattern", Slice(d.v, p + kPatternItemNameOff, 16), false));
    Bytes data = Slice(d.v, p + kPatternRecordSize, length);
    if (!data.empty()) Line(d.out, CommandContentEntry("data", data, true));
    p += kPatternRecordSize + length;
  }
  RawTrailer(d, chunk);
}

// The whole file as hex.
std::string RawSource(std::span<const uint8_t> image, const char* why) {
  return std::string("# ") + why + "\nraw_hex = " + HexLiteral(Bytes(image.begin(), image.end())) +
         "\n";
}

// The structured source, not yet checked.
std::string StructuredSource(std::span<const uint8_t> image, ProgramKind kind) {
  Dumper d{
      ImageView(const_cast<uint8_t*>(image.data()), image.size()), false, {}, kFirstItemOff, ""};
  d.kind = kind;
  d.escape = IsEscapeCodeMode(ModeNameOf(d.v), kind);
  ParseItems(d);
  AssignLabels(d);
  d.out = d.escape ? "# Commands in counted form (escape-code mode).\n"
                   : "# Commands in text form (job-language mode).\n";
  DumpHeader(d);
  for (size_t i = 0; i < d.items.size(); ++i) DumpItem(d, i);
  DumpTrailer(d);
  return d.out;
}

}  // namespace

// Structured when it builds back exactly; else the whole file as raw hex.
std::string DumpModelSource(std::span<const uint8_t> image, ProgramKind kind) {
  if (image.size() < kFirstItemOff)
    return RawSource(image, "Shorter than a model file header; given as raw bytes.");
  std::string text = StructuredSource(image, kind);
  std::vector<uint8_t> back;
  std::vector<std::string> errors;
  if (CompileModelSource(text, "dump", kind, back, errors) &&
      std::equal(back.begin(), back.end(), image.begin(), image.end()))
    return text;
  return RawSource(image, "Cannot be given field by field; given as raw bytes.");
}

}  // namespace qb
