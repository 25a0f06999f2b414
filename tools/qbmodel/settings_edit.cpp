// Listing and setting current values by display name, over the chain walks,
// SetCurrentIndex and the GB2312 conversion of the model layer.
#include "tools/qbmodel/settings_edit.h"

#include <cstdio>
#include <string>
#include <vector>

#include "model/gb2312.h"
#include "output/command_stream.h"
#include "tools/qbmodel/quoting.h"

namespace qb::tool {

namespace {

// True for a name show must quote to keep it one word that set can take back.
bool NeedsQuotes(std::string_view utf8) {
  if (utf8.empty() || utf8[0] == '*') return true;
  for (char c : utf8) {
    uint8_t b = static_cast<uint8_t>(c);
    if (b < 0x20 || b == 0x7F || c == ' ' || c == '"' || c == '\\' || c == ':' || c == '=')
      return true;
  }
  return false;
}

// The values of an item on one line, the current one marked with '*'.
std::string ValuesLine(const ImageView& v, Pos item) {
  std::string line;
  uint16_t current = CurrentIndexOf(v, item);
  for (uint16_t k = 0; k < ValueCountOf(v, item); ++k) {
    line += ' ';
    if (k == current) line += '*';
    line += ShownName(ValueNameOf(v, ValueAt(v, item, k)));
  }
  return line;
}

// True for a non-empty run of decimal digits; its value (capped) in *n.
bool IsPosition(std::string_view text, size_t* n) {
  if (text.empty() || text.size() > 6) return false;
  size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<size_t>(c - '0');
  }
  *n = value;
  return true;
}

// The GB2312 spelling of a command-line name; empty when it has none (so it
// matches no stored name, which are never empty when named).
std::string GbName(std::string_view utf8) {
  std::string gb;
  return Utf8ToGb2312(utf8, gb) ? gb : std::string();
}

// Indexes of the candidates with the given display name.
template <typename NameOf>
std::vector<size_t> Named(size_t count, NameOf nameOf, std::string_view wanted) {
  std::vector<size_t> found;
  std::string gb = GbName(wanted);
  if (gb.empty()) return found;
  for (size_t i = 0; i < count; ++i)
    if (nameOf(i) == gb) found.push_back(i);
  return found;
}

// Index of the candidate with the given display name: -1 when none has it,
// -2 when several have.
template <typename NameOf>
long FindByName(size_t count, NameOf nameOf, std::string_view wanted) {
  std::vector<size_t> found = Named(count, nameOf, wanted);
  if (found.empty()) return -1;
  return found.size() == 1 ? static_cast<long>(found[0]) : -2;
}

// Why a name that several candidates have is refused, with their 1-based
// positions ("1, 4 or 6") to use in its place.
template <typename NameOf>
std::string Ambiguous(const char* what, size_t count, NameOf nameOf, std::string_view wanted) {
  std::vector<size_t> found = Named(count, nameOf, wanted);
  std::string positions;
  for (size_t i = 0; i < found.size(); ++i) {
    if (i > 0) positions += i + 1 == found.size() ? " or " : ", ";
    positions += std::to_string(found[i] + 1);
  }
  return std::string(": the name is ambiguous; give the ") + what + "'s position (" + positions +
         ")";
}

// By display name, else by 1-based position; -1 when neither, -2 when the
// name is ambiguous.
template <typename NameOf>
long Pick(size_t count, NameOf nameOf, std::string_view wanted) {
  long found = FindByName(count, nameOf, wanted);
  size_t n = 0;
  if (found == -1 && IsPosition(wanted, &n) && n >= 1 && n <= count)
    return static_cast<long>(n - 1);
  return found;
}

}  // namespace

// Walks NextItem from the first item, as far as the grid counts.
std::vector<Pos> ChainItems(const ImageView& v) {
  std::vector<Pos> items;
  uint8_t last = CountLastItemIndex(v);
  Pos item = FirstItem(v);
  for (uint16_t n = 0; n <= last && item != kNone; ++n) {
    items.push_back(item);
    item = NextItem(v, item);
  }
  return items;
}

// Walks NextStoredItem over itemCount heads.
std::vector<Pos> StoredItems(const ImageView& v) {
  std::vector<Pos> items;
  Pos item = FirstItem(v);
  for (uint16_t n = 0; n < ItemCountOf(v) && item != kNone; ++n) {
    items.push_back(item);
    item = NextStoredItem(v, item);
  }
  return items;
}

// Converted to UTF-8, with quotes and escapes where a bare word would not do.
std::string ShownName(std::string_view gb) {
  std::string utf8 = Gb2312ToUtf8(gb);
  return NeedsQuotes(utf8) ? Quoted(utf8, kListingQuotes) : utf8;
}

// The name, a colon, and the values line.
std::string ItemLine(const ImageView& v, Pos item) {
  return ShownName(ItemNameOf(v, item)) + ":" + ValuesLine(v, item);
}

// Chain items first; off-chain ones (with all) after them, marked.
std::string ShowSettings(const ImageView& v, bool all) {
  std::string out;
  std::vector<Pos> chain = ChainItems(v);
  for (Pos item : chain) out += ShownName(ItemNameOf(v, item)) + ":" + ValuesLine(v, item) + "\n";
  if (!all) return out;
  for (Pos item : StoredItems(v)) {
    bool onChain = false;
    for (Pos c : chain) onChain = onChain || c == item;
    if (!onChain) out += "# " + ShownName(ItemNameOf(v, item)) + ":" + ValuesLine(v, item) + "\n";
  }
  return out;
}

// Splits at the first '='.
bool ApplyAssignment(ImageView& v, std::string_view assignment, std::string& problem) {
  size_t eq = assignment.find('=');
  if (eq == std::string_view::npos) {
    problem = "'" + std::string(assignment) + "' is not ITEM=VALUE";
    return false;
  }
  return ApplySetting(v, assignment.substr(0, eq), assignment.substr(eq + 1), problem);
}

// Finds the item on the chain as it stands now, then the value.
bool ApplySetting(ImageView& v, std::string_view itemName, std::string_view valueName,
                  std::string& problem) {
  std::vector<Pos> chain = ChainItems(v);
  auto chainName = [&](size_t k) { return ItemNameOf(v, chain[k]); };
  long i = Pick(chain.size(), chainName, itemName);
  if (i < 0) {
    std::vector<Pos> stored = StoredItems(v);
    bool offChain =
        FindByName(
            stored.size(), [&](size_t k) { return ItemNameOf(v, stored[k]); }, itemName) != -1;
    problem = "no item '" + std::string(itemName) + "'";
    if (i == -2)
      problem += Ambiguous("item", chain.size(), chainName, itemName);
    else if (offChain)
      problem += " on the current chain (an earlier choice leaves it out)";
    return false;
  }
  Pos item = chain[static_cast<size_t>(i)];
  auto valueNameAt = [&](size_t n) { return ValueNameOf(v, ValueAt(v, item, n)); };
  long k = Pick(ValueCountOf(v, item), valueNameAt, valueName);
  if (k < 0) {
    problem = "item '" + std::string(itemName) + "' has no value '" + std::string(valueName) + "'";
    if (k == -2) problem += Ambiguous("value", ValueCountOf(v, item), valueNameAt, valueName);
    return false;
  }
  SetCurrentIndex(v, item, static_cast<uint16_t>(k));
  return true;
}

}  // namespace qb::tool
