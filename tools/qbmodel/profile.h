// Profiles: the wanted settings of one printer and mode as a small TOML file,
// written from a model's current chain and applied to a model.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/image_view.h"

namespace qb::tool {

// One setting of a profile, as written (UTF-8 names or 1-based positions).
struct ProfileSetting {
  std::string item, value;
  size_t line = 0;  // where the profile gives it
};

// A parsed profile: the printer and mode it is for, its settings in file order.
struct Profile {
  std::string printer, mode;  // UTF-8
  std::vector<ProfileSetting> settings;
};

// The profile of the current chain, in chain order (with changedOnly, only
// the items off their defaults), each item with a comment listing its other
// values. An item or value whose name does not pick it out alone is given by
// position. False, with why, when a position would be read as another name.
bool WriteProfile(const ImageView& v, const std::string& fileName, bool changedOnly,
                  std::string& text, std::string& error);
// Parses a profile; false with "PATH:LINE: what" (TOML errors with the column too).
bool ParseProfile(std::string_view text, const std::string& path, Profile& out, std::string& error);
// Reads and parses a profile file; false with why, as above.
bool LoadProfile(const std::string& path, Profile& out, std::string& error);
// Applies the settings in order, as set does, after checking that the profile
// is for the model's printer and mode (else both names are given); false with
// "PATH:LINE: what" for the first setting that does not match.
bool ApplyProfile(ImageView& v, const Profile& p, const std::string& path, std::string& error);

}  // namespace qb::tool
