// The foreground colours of the screens, named by what they paint; every
// coloured run ends in the plain-text colour.
#pragma once

namespace qb {

// Plain text, and the end of every coloured run.
inline constexpr const char* kTextColour = "\x1b[37m";
// The name of an item the model file marks as emphasised.
inline constexpr const char* kEmphasisColour = "\x1b[31m";
// Key names in the legends and the key overlay, and their colons.
inline constexpr const char* kKeyColour = "\x1b[33m";
// A heading: the help label of row 19, the key overlay's title.
inline constexpr const char* kHeadingColour = "\x1b[33m";
// Frames and separator lines, and the names shown in one run with them (the
// header's printer, mode and interface names, the PickList's values).
inline constexpr const char* kFrameColour = "\x1b[36m";

}  // namespace qb
