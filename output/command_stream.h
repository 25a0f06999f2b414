// The settings CommandStream in its escape-code and job-language forms.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "model/image_view.h"
#include "model/program_kind.h"

namespace qb {

// Produces the stream's bytes piece by piece (the pieces a send writes) for
// items 0 to lastItemIndex of the chain, in the form the mode name selects.
void BuildCommandStream(const ImageView& v, std::string_view modeName, ProgramKind kind,
                        uint8_t lastItemIndex,
                        const std::function<void(std::span<const uint8_t>)>& emit);

}  // namespace qb
