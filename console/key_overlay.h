// The key overlay of the settings screen: a framed box over the grid that
// lists the keys of the active mode with their Chinese help lines, taken from
// the same bindings as the legend; any key closes it and the rows it covered
// come back as they were.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/program.h"

namespace qb {

namespace key {
inline constexpr uint16_t Question = 0x353F;  // "?" (Shift and the "/" key)
}  // namespace key

// One line of the overlay: the key or keys and what they do (GB2312).
struct OverlayLine {
  std::string keys;
  std::string text;
};

// The overlay's lines: every key that acts now and has an overlay text, in
// lookup order (the active mode's, the program's, then the shared keys).
std::vector<OverlayLine> OverlayLines(Program& p);
// Shows the overlay, waits for one key (dropped) and puts the covered rows back.
void ShowKeyOverlay(Program& p);

}  // namespace qb
