// The model compiler: header, items with their values and links, trailer
// records, laid out in source order into one model-file image.
#include "tools/qbmodel/compile.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "model/model_file.h"
#include "tools/qbmodel/compile_fields.h"
#include "tools/qbmodel/file_io.h"
#include "tools/qbmodel/source_guard.h"

namespace qb {

using namespace qb::source;

namespace {

// Where a value's nextLink points before offsets are known.
struct LinkTarget {
  // A kind is recorded while values are read and turned into an offset by ResolveLinks, since a
  // label may name an item that comes later in the source. A value without a link key keeps
  // StoredNext.
  enum Kind { StoredNext, End, Label, Offset } kind = StoredNext;
  std::string label;
  uint16_t offset = 0;
  // Points into the parsed TOML tree, which CompileModelSource holds until the body is done.
  // ResolveLinks needs it to give the position of an unknown label.
  const toml::node* node = nullptr;
};

// A value compiled as far as it can be before offsets are known. Its length is already final, so
// items can be placed first and nextLink patched into bytes afterwards.
struct ValueOut {
  Bytes bytes;  // the whole ValueEntry or ListValue, nextLink still 0
  LinkTarget link;
  std::string where;  // "item 'paper' value 'A4'"
};

// One compiled item. CompileItem sets size last, as head plus values, and PlaceItems adds these
// sizes up to find where each item starts.
struct ItemOut {
  std::string label;
  std::string where;  // "item 'paper'"
  Bytes head;         // 218 bytes
  std::vector<ValueOut> values;
  size_t size = 0;
};

// Everything one compilation needs.
struct Compiler {
  Diagnostics d;
  // Starts as the caller's choice. ReadProgram may replace it, which has to happen before
  // CompileHeader uses it to choose the command form.
  ProgramKind kind;
  std::filesystem::path dir;
  // Set by CompileHeader and read for each command laid out after it, so the header must be
  // compiled before the items.
  bool escape = false;  // counted form of commands
};

// "item 'paper' value 'A4'" or "item 'paper' value [3]".
std::string ValueWhere(const std::string& itemWhere, const toml::table& t, size_t k) {
  // A name given as displayName_hex or displayName_raw is not looked at here, so such a value is
  // shown by its index. The index counts from 0, as default and current do.
  if (auto name = t["displayName"].value<std::string>(); name && !name->empty())
    return itemWhere + " value '" + *name + "'";
  return itemWhere + " value [" + std::to_string(k) + "]";
}

// The value's link: label, "end", a raw offset, or the item stored next.
bool ReadLink(Compiler& c, const toml::table& t, const std::string& where, LinkTarget& link) {
  const toml::node* n = t.get("link");
  link = LinkTarget{};
  if (!n) return true;
  link.node = n;
  if (auto s = n->value<std::string>()) {
    // The word "end" cannot clash with an item, because CompileItem refuses it as a label. Other
    // text is kept unchecked until all labels are known.
    link.kind = *s == "end" ? LinkTarget::End : LinkTarget::Label;
    link.label = *s;
    return true;
  }
  int64_t off = 0;
  if (!ReadInt(t, "link", 0, 0xFFFF, 0, c.d, where, off)) return false;
  link.kind = LinkTarget::Offset;
  link.offset = static_cast<uint16_t>(off);
  return true;
}

// The command area of a ListValue: commandSize given or just large enough.
bool ListCommand(Compiler& c, const toml::table& t, const Content& cmd, const std::string& where,
                 Bytes& area) {
  // Content that is not raw takes one byte beyond its own length. A 10-byte command needs 11, the
  // same bytes given raw need 10.
  size_t need = cmd.raw ? cmd.bytes.size() : cmd.bytes.size() + 1;
  int64_t size = 0;
  if (!ReadInt(t, "commandSize", 0, 255, static_cast<int64_t>(need), c.d, where, size))
    return false;
  // An explicit commandSize of 0 with no command must return here, because even an empty command
  // that is not raw needs one byte and would not fit.
  if (!cmd.given && size == 0 && t.contains("commandSize")) {
    area.clear();  // an empty command area, as some files hold
    return true;
  }
  // The size is stored in one byte, so 255 is the limit: 254 bytes of text need 255 and pass, 255
  // need 256 and are refused. With an explicit commandSize, fitting the command into it is left to
  // LayField.
  if (need > 255 && !t.contains("commandSize")) {
    c.d.Error(cmd.node, where, "command",
              "command is " + std::to_string(cmd.bytes.size()) + " bytes, a ListValue holds 254");
    return false;
  }
  return LayField(cmd, c.escape ? Form::Counted : Form::Text, static_cast<size_t>(size), c.d, where,
                  "command", area);
}

// One ValueEntry or ListValue.
bool CompileValue(Compiler& c, const toml::table& t, size_t k, bool list,
                  const std::string& itemWhere, ValueOut& out) {
  std::string where = ValueWhere(itemWhere, t, k);
  out.where = where;
  CheckKeys(t,
            {"valueId", "displayName", "displayName_hex", "displayName_raw", "link", "command",
             "command_hex", "command_raw", "commandSize"},
            c.d, where);
  // This is recorded without stopping, so the rest of the value is still checked. The Failed test
  // at the end of CompileModelSource then refuses the source.
  if (!list && t.contains("commandSize"))
    c.d.Error(t.get("commandSize"), where, "commandSize", "only a listKind item has one");
  int64_t id = 0;
  Bytes name, area;
  Content cmd;
  // Without a valueId the value is numbered by position from 1, so the third value (k = 2) gets 3.
  bool ok = ReadInt(t, "valueId", 0, 0xFFFF, static_cast<int64_t>(k + 1), c.d, where, id);
  // The call stands left of && so that it runs even after an earlier failure. Swapping the
  // operands would hide later problems in the same value until the first was mended.
  ok = TextField(t, "displayName", kNameFieldSize, c.d, where, name) && ok;
  ok = ReadLink(c, t, where, out.link) && ok;
  ok = ReadContent(t, "command", true, c.d, where, cmd) && ok;
  if (!ok) return false;
  if (list) {
    if (!ListCommand(c, t, cmd, where, area)) return false;
  } else if (!LayField(cmd, c.escape ? Form::Counted : Form::Text, kEntryCommandSize, c.d, where,
                       "command", area)) {
    return false;
  }
  // Both layouts start with a zeroed head and have the command area appended after it. The
  // nextLink in that head stays 0 until ResolveLinks writes it.
  out.bytes.assign(list ? kListValueHeadSize : kEntryCommandOff, 0);
  PutU16(out.bytes, kValueIdOff, static_cast<uint16_t>(id));
  std::copy(name.begin(), name.end(), out.bytes.begin() + kValueNameOff);
  // A ListValue varies in length with its command, so it carries the size of its own area. A
  // ValueEntry has a fixed area and no such byte.
  if (list) out.bytes[kListCommandSizeOff] = static_cast<uint8_t>(area.size());
  out.bytes.insert(out.bytes.end(), area.begin(), area.end());
  return true;
}

// Index of a value named by default/current: an integer, or a value's displayName.
bool ValueIndex(Compiler& c, const toml::table& item, std::string_view key,
                const std::vector<Bytes>& names, int64_t fallback, const std::string& where,
                int64_t& out) {
  // Set first so that a missing key yields the fallback and still counts as success.
  out = fallback;
  const toml::node* n = item.get(key);
  if (!n) return true;
  if (!n->is_string()) return ReadInt(item, key, 0, 0xFFFF, fallback, c.d, where, out);
  // Names in compiled values are already encoded bytes, so the wanted name is converted the same
  // way before comparing.
  std::string gb, error;
  if (!ToGb(*n->value<std::string>(), gb, error)) {
    c.d.Error(n, where, key, error);
    return false;
  }
  int found = 0;
  for (size_t k = 0; k < names.size(); ++k) {
    std::string_view nm(reinterpret_cast<const char*>(names[k].data()), names[k].size());
    // The compare stops at the NUL padding, or takes the whole field if there is none. The first
    // match sets out and later ones are just counted: among A4, A5, A4 the name A5 gives index 1,
    // while A4 is found twice and refused below.
    if (nm.substr(0, nm.find('\0')) == gb && found++ == 0) out = static_cast<int64_t>(k);
  }
  if (found == 1) return true;
  c.d.Error(n, where, key,
            found == 0 ? "no value is named '" + *n->value<std::string>() + "'"
                       : "several values are named '" + *n->value<std::string>() +
                             "'; give the index instead");
  return false;
}

// The item's values (array of tables).
bool CompileValues(Compiler& c, const toml::table& t, bool list, ItemOut& out) {
  const toml::node* n = t.get("values");
  const toml::array* arr = n ? n->as_array() : nullptr;
  // A missing key is reported at the item's table, a wrong type at the key itself. An empty array
  // passes and gives a valueCount of 0.
  if (!arr) {
    c.d.Error(n ? n : &t, out.where, "values", "must be an array of values");
    return false;
  }
  bool ok = true;
  for (size_t k = 0; k < arr->size(); ++k) {
    const toml::table* vt = arr->get(k)->as_table();
    if (!vt) {
      c.d.Error(arr->get(k), out.where, "values", "each value must be a table { ... }");
      ok = false;
      continue;
    }
    ValueOut v;
    // A failed value is left out, which would shift the indices of those after it. Setting ok to
    // false keeps CompileItem from resolving default and current against the shortened list.
    if (CompileValue(c, *vt, k, list, out.where, v))
      out.values.push_back(std::move(v));
    else
      ok = false;
  }
  // valueCount is a 16-bit field, and ReadIndices narrows the count to it without a check of its
  // own.
  if (arr->size() > 0xFFFF) {
    c.d.Error(n, out.where, "values", "an item holds at most 65535 values");
    ok = false;
  }
  return ok;
}

// The head fields that come straight from the source: id, texts, group, flags.
bool ReadHead(Compiler& c, const toml::table& t, size_t index, ItemOut& out) {
  int64_t id = 0, group = 0, flags = 0;
  bool emph = false, pattern = false, list = false;
  Bytes name, keyword, help;
  // The index counts from 0, so the first item without an itemId gets 1.
  bool ok = ReadInt(t, "itemId", 0, 0xFFFF, static_cast<int64_t>(index + 1), c.d, out.where, id);
  ok = TextField(t, "displayName", kNameFieldSize, c.d, out.where, name) && ok;
  ok = ReadInt(t, "group", 0, 255, 0, c.d, out.where, group) && ok;
  ok = ReadInt(t, "flags", 0, 255, 0, c.d, out.where, flags) && ok;
  ok = ReadBool(t, "emphasised", c.d, out.where, emph) && ok;
  ok = ReadBool(t, "patternAllowed", c.d, out.where, pattern) && ok;
  ok = ReadBool(t, "listKind", c.d, out.where, list) && ok;
  ok = TextField(t, "keyword", kKeywordSize, c.d, out.where, keyword) && ok;
  ok = TextField(t, "helpText", kHelpSize, c.d, out.where, help) && ok;
  // The three booleans can add bits to the number in flags but not remove them: listKind = false
  // does not clear a list bit that flags already holds.
  flags |= (emph ? kEmphasised : 0) | (pattern ? kPatternAllowed : 0) | (list ? kListKind : 0);
  // The head is built even after a failure, because CompileItem reads its flags byte to go on
  // checking the values. The count and index fields stay 0 until ReadIndices.
  out.head.assign(kItemHeadSize, 0);
  PutU16(out.head, kItemIdOff, static_cast<uint16_t>(id));
  std::copy(name.begin(), name.end(), out.head.begin() + kItemNameOff);
  out.head[kItemGroupOff] = static_cast<uint8_t>(group);
  out.head[kItemFlagsOff] = static_cast<uint8_t>(flags);
  std::copy(keyword.begin(), keyword.end(), out.head.begin() + kItemKeywordOff);
  std::copy(help.begin(), help.end(), out.head.begin() + kItemHelpOff);
  return ok;
}

// valueCount, defaultIndex and currentIndex once the values are known.
bool ReadIndices(Compiler& c, const toml::table& t, ItemOut& out) {
  std::vector<Bytes> names;
  // Names are taken from the compiled bytes rather than from the source, so default and current
  // can also match a value named through displayName_hex or displayName_raw.
  for (const ValueOut& v : out.values)
    names.emplace_back(v.bytes.begin() + kValueNameOff,
                       v.bytes.begin() + kValueNameOff + kNameFieldSize);
  int64_t def = 0, cur = 0;
  if (!ValueIndex(c, t, "default", names, 0, out.where, def)) return false;
  // default must be resolved first, as it is the fallback for current. With default at index 2 and
  // no current, both fields become 2.
  if (!ValueIndex(c, t, "current", names, def, out.where, cur)) return false;
  PutU16(out.head, kValueCountOff, static_cast<uint16_t>(out.values.size()));
  PutU16(out.head, kCurrentIndexOff, static_cast<uint16_t>(cur));
  PutU16(out.head, kDefaultIndexOff, static_cast<uint16_t>(def));
  return true;
}

// The 218-byte head and the values of one item.
bool CompileItem(Compiler& c, const toml::table& t, size_t index, ItemOut& out) {
  auto label = t["label"].value<std::string>();
  // An empty label could not be told from a missing one in CompileBody's duplicate check, and
  // "end" already means no further item in a link.
  if (!label || label->empty() || *label == "end") {
    c.d.Error(t.get("label") ? t.get("label") : &t, "item " + std::to_string(index + 1), "label",
              "every item needs a label: a text other than \"end\"");
    return false;
  }
  // Stored before anything else can fail, so CompileBody can still report a repeated label for an
  // item with other problems.
  out.label = *label;
  out.where = "item '" + out.label + "'";
  CheckKeys(
      t,
      {"label", "itemId", "displayName", "displayName_hex", "displayName_raw", "group", "flags",
       "emphasised", "patternAllowed", "listKind", "keyword", "keyword_hex", "keyword_raw",
       "helpText", "helpText_hex", "helpText_raw", "default", "current", "values"},
      c.d, out.where);
  bool ok = ReadHead(c, t, index, out);
  // The layout follows the finished flags byte, so a list bit set through flags works like
  // listKind = true. This is why ReadHead has to run first.
  ok = CompileValues(c, t, (out.head[kItemFlagsOff] & kListKind) != 0, out) && ok;
  if (!ok || !ReadIndices(c, t, out)) return false;
  out.size = out.head.size();
  for (const ValueOut& v : out.values) out.size += v.bytes.size();
  return true;
}

// The 324-byte header; sets the command form from modeName.
bool CompileHeader(Compiler& c, const toml::table& t, Bytes& image) {
  Bytes field;
  // Creates the whole header as zeros. CompileGroups and CompileBody later write into this area by
  // fixed offset, and items are appended behind it.
  image.assign(kFirstItemOff, 0);
  bool ok = TextField(t, "printerName", kNameFieldSize, c.d, "", field);
  std::copy(field.begin(), field.end(), image.begin() + kPrinterNameOff);
  ok = TextField(t, "modeName", kNameFieldSize, c.d, "", field) && ok;
  std::copy(field.begin(), field.end(), image.begin() + kModeNameOff);
  // The mode name as the programs read it: up to the NUL, at most the field.
  std::string mode(field.begin(), std::find(field.begin(), field.end(), 0));
  // Must precede the prologue and epilogue below, which are laid out in the form chosen here, as
  // are the commands of the items.
  c.escape = IsEscapeCodeMode(mode, c.kind);
  int64_t reserved = 0;
  ok = ReadInt(t, "reserved", 0, 0xFFFF, 0, c.d, "", reserved) && ok;
  PutU16(image, kReservedOff, static_cast<uint16_t>(reserved));
  for (auto [key, off] : {std::pair<const char*, uint32_t>{"prologue", kPrologueOff},
                          std::pair<const char*, uint32_t>{"epilogue", kEpilogueOff}}) {
    Content cmd;
    bool got =
        ReadContent(t, key, true, c.d, "", cmd) &&
        LayField(cmd, c.escape ? Form::Counted : Form::Text, kFrameFieldSize, c.d, "", key, field);
    // field is shared by all header texts, so after a failure it may still hold an earlier one.
    // Copying it then could put the mode name into the prologue.
    if (got) std::copy(field.begin(), field.end(), image.begin() + off);
    ok = got && ok;
  }
  return ok;
}

// groupNames: up to ten texts, or groupNames_raw for the whole 160-byte area.
bool CompileGroups(Compiler& c, const toml::table& t, Bytes& image) {
  // Ten fields of 16 bytes each, 160 in all.
  const size_t area = kNameFieldSize * kGroupCount;
  if (t.contains("groupNames") && t.contains("groupNames_raw")) {
    c.d.Error(&t, "", "groupNames", "give only one of groupNames and groupNames_raw");
    return false;
  }
  if (t.contains("groupNames_raw")) {
    Content cmd;
    Bytes field;
    if (!ReadContent(t, "groupNames", false, c.d, "", cmd) ||
        !LayField(cmd, Form::Text, area, c.d, "", "groupNames_raw", field))
      return false;
    std::copy(field.begin(), field.end(), image.begin() + kGroupNamesOff);
    return true;
  }
  const toml::node* n = t.get("groupNames");
  // Without the key the area keeps the zeros CompileHeader put there.
  if (!n) return true;
  const toml::array* arr = n->as_array();
  if (!arr || arr->size() > kGroupCount) {
    c.d.Error(n, "", "groupNames", "must be an array of at most 10 texts");
    return false;
  }
  bool ok = true;
  for (size_t g = 0; g < arr->size(); ++g) {
    std::string field_name = "groupNames[" + std::to_string(g) + "]";
    auto s = arr->get(g)->value<std::string>();
    std::string gb, error;
    if (!s) {
      c.d.Error(arr->get(g), "", field_name, "must be a string");
      ok = false;
    } else if (!ToGb(*s, gb, error)) {
      c.d.Error(arr->get(g), "", field_name, error);
      ok = false;
    } else if (gb.size() + 1 > kNameFieldSize || gb.find('\0') != std::string::npos) {
      c.d.Error(arr->get(g), "", field_name,
                "text is " + std::to_string(gb.size()) + " bytes in GB2312, the field holds 15");
      ok = false;
    } else {
      // At most 15 bytes reach this copy, so the zeroed header supplies the closing NUL. Group 2
      // starts 16 * 2 = 32 bytes into the area.
      std::copy(gb.begin(), gb.end(), image.begin() + kGroupNamesOff + kNameFieldSize * g);
    }
  }
  return ok;
}

// Offset of every item head, by label (labels are unique by now).
void PlaceItems(const std::vector<ItemOut>& items, std::map<std::string, uint32_t>& at,
                std::vector<uint32_t>& offsets) {
  // Items follow the header without gaps. The first starts at 324, and if its size is 300 the
  // second starts at 624. CompileBody must write them in this same order or the links miss their
  // heads.
  uint32_t pos = kFirstItemOff;
  for (const ItemOut& item : items) {
    offsets.push_back(pos);
    at.emplace(item.label, pos);
    pos += static_cast<uint32_t>(item.size);
  }
}

// Writes every nextLink now that offsets are known.
bool ResolveLinks(Compiler& c, std::vector<ItemOut>& items) {
  std::map<std::string, uint32_t> at;
  std::vector<uint32_t> offsets;
  PlaceItems(items, at, offsets);
  bool ok = true;
  for (size_t i = 0; i < items.size(); ++i) {
    for (ValueOut& v : items[i].values) {
      uint32_t link = kNoLink;
      switch (v.link.kind) {
        case LinkTarget::StoredNext:
          // All values of item i that have no link of their own lead to item i + 1. Those of the
          // last item get kNoLink.
          link = i + 1 < items.size() ? offsets[i + 1] : kNoLink;
          break;
        case LinkTarget::End:
          link = kNoLink;
          break;
        case LinkTarget::Offset:
          link = v.link.offset;
          break;
        case LinkTarget::Label:
          if (auto it = at.find(v.link.label); it != at.end()) {
            link = it->second;
          } else {
            c.d.Error(v.link.node, v.where, "link", "no item is labelled '" + v.link.label + "'");
            ok = false;
          }
          break;
      }
      // The cast below would otherwise wrap: 0x10144 would become 0x0144, which is 324, the offset
      // of the first item.
      if (link > 0xFFFF) link = kNoLink;  // too far to link; the size check reports it
      PutU16(v.bytes, kNextLinkOff, static_cast<uint16_t>(link));
    }
  }
  return ok;
}

// Reads a pattern file that lies beside the source.
bool ReadPatternFile(Compiler& c, const toml::table& t, const std::string& where, Bytes& out) {
  std::string name;
  ReadString(t, "file", c.d, where, name);
  std::filesystem::path path = c.dir / name;
  // Used as it stands when the name is empty, because the test below then skips the read that
  // would overwrite it.
  std::string error = "no file name";
  if (name.empty() || !tool::ReadWholeFile(path.string(), out, error)) {
    c.d.Error(t.get("file"), where, "file", "cannot read '" + path.string() + "': " + error);
    return false;
  }
  return true;
}

// One trailer entry: a CBPattern record with its bytes, or raw bytes.
bool CompileTrailer(Compiler& c, const toml::table& t, size_t index, Bytes& image) {
  std::string where = "trailer " + std::to_string(index + 1);
  CheckKeys(
      t, {"pattern", "pattern_hex", "pattern_raw", "data", "data_hex", "data_raw", "file", "hex"},
      c.d, where);
  Content raw;
  // Hex bytes go into the image as they are, with no CBPattern record in front of them.
  if (t.contains("hex")) {
    std::string text, error;
    ReadString(t, "hex", c.d, where, text);
    if (!ParseHex(text, raw.bytes, error)) {
      c.d.Error(t.get("hex"), where, "hex", error);
      return false;
    }
    image.insert(image.end(), raw.bytes.begin(), raw.bytes.end());
    return true;
  }
  Bytes name, data;
  if (!TextField(t, "pattern", kNameFieldSize, c.d, where, name)) return false;
  // Any of the three spellings counts as naming the item. Without one the record would have no
  // item name to belong to.
  if (!t.contains("pattern") && !t.contains("pattern_hex") && !t.contains("pattern_raw")) {
    c.d.Error(&t, where, "", "a trailer entry needs pattern (an item's displayName) or hex");
    return false;
  }
  if (t.contains("file")) {
    if (!ReadPatternFile(c, t, where, data)) return false;
  } else {
    Content content;
    if (!ReadContent(t, "data", true, c.d, where, content)) return false;
    // The data is taken without LayField, so no closing or counting byte is added and the stored
    // length is exactly that of the content.
    data = content.bytes;
  }
  Bytes record(kPatternRecordSize, 0);
  std::string_view tag = "CBPattern";
  // Copies the nine letters of the tag without a NUL.
  std::copy(tag.begin(), tag.end(), record.begin());
  std::copy(name.begin(), name.end(), record.begin() + kPatternItemNameOff);
  // The offset is counted from the start of the record, not of the file. The data follows the
  // record directly, so the value is the record's size wherever the entry lands.
  PutU32(record, kPatternDataOffsetOff, kPatternRecordSize);
  PutU32(record, kPatternDataLengthOff, static_cast<uint32_t>(data.size()));
  image.insert(image.end(), record.begin(), record.end());
  image.insert(image.end(), data.begin(), data.end());
  return true;
}

// Array of tables under key, or none; reports a key of the wrong type.
const toml::array* TablesAt(Compiler& c, const toml::table& t, std::string_view key) {
  const toml::node* n = t.get(key);
  if (!n) return nullptr;
  const toml::array* arr = n->as_array();
  // The callers dereference as_table() on each element without a test, and rely on this check for
  // it.
  if (!arr || !arr->is_array_of_tables()) {
    c.d.Error(n, "", key, "must be written as [[" + std::string(key) + "]] tables");
    // The caller sees the same null as for a missing key and goes on with no entries. The recorded
    // error is what makes the compilation fail.
    return nullptr;
  }
  return arr;
}

// Items, links, itemCount and trailer after the header.
bool CompileBody(Compiler& c, const toml::table& t, Bytes& image) {
  std::vector<ItemOut> items;
  std::set<std::string> labels;
  const toml::array* arr = TablesAt(c, t, "item");
  bool ok = true;
  for (size_t i = 0; arr && i < arr->size(); ++i) {
    ItemOut item;
    bool built = CompileItem(c, *arr->get(i)->as_table(), i, item);
    // Checked even when the item failed to build, so a repeated label shows up in the same run as
    // the item's other problems.
    if (!item.label.empty() && !labels.insert(item.label).second) {
      c.d.Error(arr->get(i)->as_table()->get("label"), item.where, "label",
                "the label is used by an earlier item");
      built = false;
    }
    if (built) items.push_back(std::move(item));
    ok = built && ok;
  }
  // Links can be resolved only when every item has its final size, so one failed item ends the
  // work here, before anything is added behind the header.
  if (!ok || !ResolveLinks(c, items)) return false;
  int64_t count = 0;
  // The number of compiled items is the fallback, and an itemCount in the source takes its place.
  if (!ReadInt(t, "itemCount", 0, 0xFFFF, static_cast<int64_t>(items.size()), c.d, "", count))
    return false;
  PutU16(image, kItemCountOff, static_cast<uint16_t>(count));
  // Head first, then values in source order, matching the sizes PlaceItems added up.
  for (const ItemOut& item : items) {
    image.insert(image.end(), item.head.begin(), item.head.end());
    for (const ValueOut& v : item.values) image.insert(image.end(), v.bytes.begin(), v.bytes.end());
  }
  const toml::array* trailers = TablesAt(c, t, "trailer");
  for (size_t i = 0; trailers && i < trailers->size(); ++i)
    ok = CompileTrailer(c, *trailers->get(i)->as_table(), i, image) && ok;
  return ok;
}

// The program the source says it is for ("bootdesk" or "livedsk"), which then
// decides the command form in place of the output's name.
bool ReadProgram(Compiler& c, const toml::table& t) {
  const toml::node* n = t.get("program");
  if (!n) return true;
  std::optional<std::string> name = n->value<std::string>();
  // An empty optional equals neither text, so a program key that is not a string falls through to
  // the error.
  if (name == "bootdesk" || name == "livedsk") {
    c.kind = *name == "bootdesk" ? ProgramKind::Bootdesk : ProgramKind::Livedsk;
    return true;
  }
  c.d.Error(n, "", "program", "must be \"bootdesk\" or \"livedsk\"");
  return false;
}

// A source made of raw_hex alone: the file's bytes as they are.
bool CompileRaw(Compiler& c, const toml::table& t, Bytes& image) {
  if (t.size() != 1) {
    c.d.Error(&t, "", "raw_hex", "raw_hex gives the whole file; no other key may be present");
    return false;
  }
  std::string text, error;
  if (!ReadString(t, "raw_hex", c.d, "", text)) return false;
  if (ParseHex(text, image, error)) return true;
  c.d.Error(t.get("raw_hex"), "", "raw_hex", error);
  return false;
}

// The keys a source may hold at its top level (besides raw_hex, alone).
const std::initializer_list<std::string_view> kTopLevelKeys = {
    "printerName", "printerName_hex", "printerName_raw",
    "modeName",    "modeName_hex",    "modeName_raw",
    "program",     "reserved",        "itemCount",
    "prologue",    "prologue_hex",    "prologue_raw",
    "epilogue",    "epilogue_hex",    "epilogue_raw",
    "groupNames",  "groupNames_raw",  "item",
    "trailer"};

}  // namespace

// A source the compiler reads: characters it accepts, TOML that parses, and a
// top-level key of a model source.
bool IsModelSourceText(std::string_view text) {
  if (!CheckSourceCharacters(text, nullptr)) return false;
  // A byte order mark is skipped before parsing, as CompileModelSource does, so both judge the
  // same text.
  toml::parse_result parsed = toml::parse(text.substr(ByteOrderMarkLength(text)));
  if (!parsed) return false;
  if (parsed.table().contains("raw_hex")) return true;
  for (std::string_view key : kTopLevelKeys)
    if (parsed.table().contains(key)) return true;
  return false;
}

// Parses the TOML, then builds header, items and trailer.
bool CompileModelSource(std::string_view text, const std::string& sourcePath, ProgramKind kind,
                        std::vector<uint8_t>& image, std::vector<std::string>& errors,
                        ProgramKind* builtFor) {
  // Filled by position: diagnostics, kind, dir, escape. Reordering the members of Compiler means
  // changing this line too.
  Compiler c{Diagnostics{sourcePath, &errors}, kind,
             std::filesystem::path(sourcePath).parent_path(), false};
  // The TOML reader is never shown a character it cannot report on safely.
  CharacterProblem bad;
  if (!CheckSourceCharacters(text, &bad)) {
    errors.push_back(sourcePath + ":" + std::to_string(bad.line) + ":" +
                     std::to_string(bad.column) + ": " + bad.what);
    return false;
  }
  toml::parse_result parsed =
      toml::parse(text.substr(ByteOrderMarkLength(text)), std::string_view(sourcePath));
  if (!parsed) {
    const toml::parse_error& e = parsed.error();
    errors.push_back(sourcePath + ":" + std::to_string(e.source().begin.line) + ":" +
                     std::to_string(e.source().begin.column) + ": " + std::string(e.description()));
    return false;
  }
  const toml::table& t = parsed.table();
  // Results are appended to or assigned into image, so bytes left by the caller must go first.
  image.clear();
  // Returns before builtFor is written, since raw bytes are not laid out for a program and the
  // caller's value stays as it was.
  if (t.contains("raw_hex")) return CompileRaw(c, t, image);
  if (!ReadProgram(c, t)) return false;
  if (builtFor) *builtFor = c.kind;
  CheckKeys(t, kTopLevelKeys, c.d, "");
  // The order is fixed: the header creates the area the groups are written into and sets the
  // command form the body uses. Each step runs even if the one before failed, so one run reports
  // problems from all three.
  bool ok = CompileHeader(c, t, image);
  ok = CompileGroups(c, t, image) && ok;
  ok = CompileBody(c, t, image) && ok;
  // Offsets in links are 16 bits wide. An image of 65535 bytes passes, one of 65536 is refused.
  // After a failure the image is incomplete and its size says nothing.
  if (ok && image.size() > 0xFFFF)
    c.d.Error(nullptr, "", "",
              "the model file would be " + std::to_string(image.size()) +
                  " bytes; a model file must be smaller than 64 KiB");
  // The answer comes from the diagnostics and not from ok, because CheckKeys, TablesAt and the
  // commandSize test in CompileValue can record an error without any step returning false.
  return !c.d.Failed();
}

}  // namespace qb
