// Writing and reading profiles. A profile is outside input: it goes through
// the same character guard as a source before the TOML reader sees it, and
// anything but the three known keys is refused with its line.
#include "tools/qbmodel/profile.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cstdio>

#include "model/gb2312.h"
#include "model/model_file.h"
#include "platform/host/ports/printable_text.h"
#include "tools/qbmodel/file_io.h"
#include "tools/qbmodel/quoting.h"
#include "tools/qbmodel/settings_diff.h"
#include "tools/qbmodel/settings_edit.h"
#include "tools/qbmodel/source_guard.h"

namespace qb::tool {

namespace {

// A TOML basic string: quotes, backslashes and control bytes escaped.
std::string TomlString(std::string_view utf8) {
  return Quoted(utf8, kUnicodeQuotes);
}

// True when the GB2312 name reads back from its UTF-8 form as the same bytes.
bool RoundTrips(std::string_view gb) {
  std::string back;
  return !gb.empty() && Utf8ToGb2312(Gb2312ToUtf8(gb), back) && back == gb;
}

// How many of the names equal name.
template <typename Names>
size_t CountEqual(const Names& names, std::string_view name) {
  return static_cast<size_t>(std::count(names.begin(), names.end(), name));
}

// The name when it picks out one of names alone, else the 1-based position;
// empty when the position itself is another's name (so it cannot be written).
std::string NameOrPosition(const std::vector<std::string_view>& names, size_t index,
                           std::string_view name) {
  if (RoundTrips(name) && CountEqual(names, name) == 1) return Gb2312ToUtf8(name);
  std::string position = std::to_string(index + 1);
  return CountEqual(names, position) == 0 ? position : std::string();
}

// The comment above an item's line: its other values (and its name when given by position).
std::string ItemComment(const ImageView& v, Pos item, bool byPosition) {
  std::string line = "# ";
  if (byPosition) line += ShownName(ItemNameOf(v, item)) + " (given by position); ";
  line += "other values:";
  for (uint16_t k = 0; k < ValueCountOf(v, item); ++k)
    if (k != CurrentIndexOf(v, item)) line += " " + ShownName(ValueNameOf(v, ValueAt(v, item, k)));
  return line + "\n";
}

// The settings table's entries in file order, by their keys' places.
std::vector<std::pair<std::string, const toml::node*>> InFileOrder(const toml::table& t) {
  std::vector<std::pair<std::string, const toml::node*>> entries;
  for (const auto& [key, node] : t) entries.emplace_back(std::string(key.str()), &node);
  std::sort(entries.begin(), entries.end(), [](const auto& x, const auto& y) {
    const auto &a = x.second->source().begin, &b = y.second->source().begin;
    return a.line != b.line ? a.line < b.line : a.column < b.column;
  });
  return entries;
}

// "PATH:LINE: what".
std::string At(const std::string& path, size_t line, const std::string& what) {
  return path + ":" + std::to_string(line) + ": " + what;
}

// A top-level text key that must be there.
bool ReadName(const toml::table& t, const char* key, const std::string& path, std::string& out,
              std::string& error) {
  const toml::node* n = t.get(key);
  if (!n) {
    error = path + ": the profile names no " + key;
    return false;
  }
  if (!n->is_string()) {
    error = At(path, n->source().begin.line, std::string(key) + " must be a string");
    return false;
  }
  out = n->as_string()->get();
  return true;
}

// One settings entry: a string, or an integer taken as a 1-based position.
bool ReadSetting(const std::string& key, const toml::node& n, const std::string& path,
                 ProfileSetting& out, std::string& error) {
  out.item = key;
  out.line = n.source().begin.line;
  if (n.is_string()) {
    out.value = n.as_string()->get();
    return true;
  }
  if (n.is_integer() && n.as_integer()->get() >= 1) {
    out.value = std::to_string(n.as_integer()->get());
    return true;
  }
  error =
      At(path, out.line,
         "'" + Printable(key) + "': a value must be a name (a string) or a position (1 or more)");
  return false;
}

}  // namespace

bool WriteProfile(const ImageView& v, const std::string& fileName, bool changedOnly,
                  std::string& text, std::string& error) {
  std::vector<std::string_view> itemNames;
  for (Pos item : StoredItems(v)) itemNames.push_back(ItemNameOf(v, item));
  std::vector<Pos> chain = ChainItems(v), changed = ChangedItems(v, false);
  text = "# Settings for qbmodel apply --from, from " + Printable(fileName, 200) + ".\n";
  if (changedOnly) text += "# Only the items off their defaults: apply with --defaults.\n";
  text += "printer = " + TomlString(Gb2312ToUtf8(PrinterNameOf(v))) + "\n";
  text += "mode = " + TomlString(Gb2312ToUtf8(ModeNameOf(v))) + "\n\n[settings]\n";
  for (size_t i = 0; i < chain.size(); ++i) {
    Pos item = chain[i];
    if (changedOnly && std::find(changed.begin(), changed.end(), item) == changed.end()) continue;
    std::string key = NameOrPosition(itemNames, i, ItemNameOf(v, item));
    std::vector<std::string_view> values;
    for (uint16_t k = 0; k < ValueCountOf(v, item); ++k)
      values.push_back(ValueNameOf(v, ValueAt(v, item, k)));
    uint16_t current = CurrentIndexOf(v, item);
    std::string value = NameOrPosition(values, current, values.empty() ? "" : values[current]);
    if (key.empty() || value.empty()) {
      error = "item " + std::to_string(i + 1) + " (" + ShownName(ItemNameOf(v, item)) +
              "): its position is also a name, so the profile cannot name it";
      return false;
    }
    bool byPosition = key != Gb2312ToUtf8(ItemNameOf(v, item));
    text += ItemComment(v, item, byPosition) + TomlString(key) + " = " + TomlString(value) + "\n";
  }
  return true;
}

bool ParseProfile(std::string_view text, const std::string& path, Profile& out,
                  std::string& error) {
  source::CharacterProblem bad;
  if (!source::CheckSourceCharacters(text, &bad)) {
    error =
        path + ":" + std::to_string(bad.line) + ":" + std::to_string(bad.column) + ": " + bad.what;
    return false;
  }
  toml::parse_result parsed =
      toml::parse(text.substr(source::ByteOrderMarkLength(text)), std::string_view(path));
  if (!parsed) {
    const toml::parse_error& e = parsed.error();
    error = path + ":" + std::to_string(e.source().begin.line) + ":" +
            std::to_string(e.source().begin.column) + ": " + std::string(e.description());
    return false;
  }
  const toml::table& t = parsed.table();
  for (const auto& [key, node] : t) {
    if (key == "printer" || key == "mode" || key == "settings") continue;
    error = At(
        path, node.source().begin.line,
        "unknown key '" + Printable(key.str()) + "' (a profile has printer, mode and [settings])");
    return false;
  }
  if (!ReadName(t, "printer", path, out.printer, error) ||
      !ReadName(t, "mode", path, out.mode, error))
    return false;
  const toml::node* s = t.get("settings");
  if (s && !s->is_table()) {
    error = At(path, s->source().begin.line, "settings must be a table");
    return false;
  }
  out.settings.clear();
  if (!s) return true;
  for (const auto& [key, node] : InFileOrder(*s->as_table())) {
    ProfileSetting setting;
    if (!ReadSetting(key, *node, path, setting, error)) return false;
    out.settings.push_back(setting);
  }
  return true;
}

bool LoadProfile(const std::string& path, Profile& out, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes, error)) {
    error = path + ": cannot read: " + error;
    return false;
  }
  return ParseProfile(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                      path, out, error);
}

bool ApplyProfile(ImageView& v, const Profile& p, const std::string& path, std::string& error) {
  std::string printer = Gb2312ToUtf8(PrinterNameOf(v)), mode = Gb2312ToUtf8(ModeNameOf(v));
  if (p.printer != printer || p.mode != mode) {
    error = path + ": the profile is for printer '" + Printable(p.printer) + "' in mode '" +
            Printable(p.mode) + "', the model file for printer '" + Printable(printer) +
            "' in mode '" + Printable(mode) + "'";
    return false;
  }
  for (const ProfileSetting& s : p.settings) {
    std::string problem;
    if (ApplySetting(v, s.item, s.value, problem)) continue;
    error = At(path, s.line, Printable(problem, 400));
    return false;
  }
  return true;
}

}  // namespace qb::tool
