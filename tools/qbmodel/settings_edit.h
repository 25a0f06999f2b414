// The settings of a model file as scripts see them: listed by display name
// with the current values marked, and set by name or by position.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/image_view.h"
#include "model/model_file.h"

namespace qb::tool {

// The items the programs show and send: the chain from the first item to the
// last one the grid counts.
std::vector<Pos> ChainItems(const ImageView& v);
// Every stored item, in the order stored.
std::vector<Pos> StoredItems(const ImageView& v);

// The show listing: one line per chain item, "NAME: *CURRENT OTHER ...";
// with all, the stored items off the chain follow, each line begun with "# ".
std::string ShowSettings(const ImageView& v, bool all);
// One item's line of the listing (without the "# " and the line end).
std::string ItemLine(const ImageView& v, Pos item);
// A display name as show prints it: UTF-8, quoted when it holds a blank, a
// quote, a backslash, a control byte, ':' or '=', starts with '*' or is empty.
std::string ShownName(std::string_view gb);

// Sets one "ITEM=VALUE" (display names in UTF-8, or 1-based positions: the
// item's along the current chain, the value's among the item's values; a
// name that matches wins over a position). False with why it did not match.
bool ApplyAssignment(ImageView& v, std::string_view assignment, std::string& problem);
// The same with the item and the value given apart (so either may hold '=').
bool ApplySetting(ImageView& v, std::string_view itemName, std::string_view valueName,
                  std::string& problem);

}  // namespace qb::tool
