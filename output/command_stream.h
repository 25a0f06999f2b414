// The settings CommandStream in its escape-code and job-language forms.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "console/program.h"

namespace qb {

// Sends the stream to the OutputTarget: 0 sent whole, 1 not sent (message 6 shown).
uint8_t SendSettings(Program& p);
// Produces the stream's bytes piece by piece (the same pieces SendSettings writes)
// for items 0 to lastItemIndex of the chain.
void BuildCommandStream(const ImageView& v, std::string_view modeName, ProgramKind kind,
                        uint8_t lastItemIndex,
                        const std::function<void(std::span<const uint8_t>)>& emit);
// LastItemIndex as a drawing of page 0 of the grid counts it.
uint8_t CountLastItemIndex(const ImageView& v);

}  // namespace qb
