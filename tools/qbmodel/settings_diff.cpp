// Comparing current values item by item, over the chains the programs send.
#include "tools/qbmodel/settings_diff.h"

#include <algorithm>
#include <map>
#include <utility>

#include "tools/qbmodel/settings_edit.h"

namespace qb::tool {

namespace {

// Which stored item: its name and how many stored before it share that name.
using ItemKey = std::pair<std::string, size_t>;

// Every stored item by its key.
std::map<ItemKey, Pos> KeyedItems(const ImageView& v) {
  std::map<ItemKey, Pos> keyed;
  std::map<std::string, size_t> seen;
  for (Pos item : StoredItems(v)) {
    std::string name(ItemNameOf(v, item));
    keyed[{name, seen[name]++}] = item;
  }
  return keyed;
}

// The key of a stored item of v.
ItemKey KeyOf(const ImageView& v, Pos item) {
  std::string name(ItemNameOf(v, item));
  size_t before = 0;
  for (Pos other : StoredItems(v)) {
    if (other == item) break;
    before += ItemNameOf(v, other) == name;
  }
  return {name, before};
}

// The item's current value name, none when the item is off the chain.
std::optional<std::string> ChainValue(const ImageView& v, const std::vector<Pos>& chain, Pos item) {
  for (Pos c : chain)
    if (c == item) return std::string(ValueNameOf(v, CurrentValueOf(v, item)));
  return std::nullopt;
}

// True when the item of a and the item of b stand at different values.
bool Differs(const ImageView& a, Pos ia, const std::optional<std::string>& va, const ImageView& b,
             Pos ib, const std::optional<std::string>& vb) {
  if (va != vb) return true;
  return va && CurrentIndexOf(a, ia) != CurrentIndexOf(b, ib);
}

}  // namespace

std::vector<ValueDifference> CompareSettings(const ImageView& a, const ImageView& b) {
  std::vector<ValueDifference> out;
  std::vector<Pos> chainA = ChainItems(a), chainB = ChainItems(b);
  std::map<ItemKey, Pos> itemsB = KeyedItems(b);
  std::map<ItemKey, bool> done;
  for (Pos ia : chainA) {
    ItemKey key = KeyOf(a, ia);
    done[key] = true;
    auto found = itemsB.find(key);
    Pos ib = found == itemsB.end() ? kNone : found->second;
    std::optional<std::string> va = ChainValue(a, chainA, ia);
    std::optional<std::string> vb = ib == kNone ? std::nullopt : ChainValue(b, chainB, ib);
    if (Differs(a, ia, va, b, ib, vb)) out.push_back({key.first, va, vb});
  }
  for (Pos ib : chainB) {
    ItemKey key = KeyOf(b, ib);
    if (!done[key]) out.push_back({key.first, std::nullopt, ChainValue(b, chainB, ib)});
  }
  return out;
}

std::vector<Pos> ChangedItems(const ImageView& v, bool all) {
  std::vector<Pos> out, chain = ChainItems(v);
  auto changed = [&](Pos item) { return CurrentIndexOf(v, item) != DefaultIndexOf(v, item); };
  for (Pos item : chain)
    if (changed(item)) out.push_back(item);
  if (!all) return out;
  for (Pos item : StoredItems(v))
    if (changed(item) && std::find(chain.begin(), chain.end(), item) == chain.end())
      out.push_back(item);
  return out;
}

bool SamePrinterAndMode(const ImageView& a, const ImageView& b) {
  return PrinterNameOf(a) == PrinterNameOf(b) && ModeNameOf(a) == ModeNameOf(b);
}

std::string DifferenceLine(const ValueDifference& d) {
  auto side = [](const std::optional<std::string>& v) {
    return v ? ShownName(*v) : std::string("(off the chain)");
  };
  return ShownName(d.item) + ": " + side(d.a) + " -> " + side(d.b);
}

}  // namespace qb::tool
