// What differs between two sets of current values of one printer and mode,
// and which items are off their defaults.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/image_view.h"
#include "model/model_file.h"

namespace qb::tool {

// One item whose current value differs: its name and each side's current
// value name (GB2312), none for a side whose chain leaves the item out.
struct ValueDifference {
  std::string item;
  std::optional<std::string> a, b;
};

// The items on either chain whose current values differ, in the order of a's
// chain, then those only on b's chain. Items are matched by name and, for a
// name stored more than once, by which of them it is.
std::vector<ValueDifference> CompareSettings(const ImageView& a, const ImageView& b);
// The chain items whose current value is not their default, in chain order;
// with all, then the stored items off the chain that are not either.
std::vector<Pos> ChangedItems(const ImageView& v, bool all);
// True when both images name the same printer and mode.
bool SamePrinterAndMode(const ImageView& a, const ImageView& b);
// A difference as a line of text: "ITEM: A -> B", names as show prints them,
// "(off the chain)" for a side without the item.
std::string DifferenceLine(const ValueDifference& d);

}  // namespace qb::tool
