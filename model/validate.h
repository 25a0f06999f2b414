// Checks a model-file image against every rule of the format before it is used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/image_view.h"
#include "model/program_kind.h"

namespace qb {

struct ModelProblem {
  uint32_t offset;   // byte offset in the file where the broken rule shows
  std::string what;  // one line, English, naming the field and the rule
};

// True when the image follows every rule; otherwise false, and when problems is
// given every broken rule found is appended to it (validation stops at none
// that would need reading outside the image).
[[nodiscard]] bool ValidateModelImage(const ImageView& v, ProgramKind kind,
                                      std::vector<ModelProblem>* problems = nullptr);

}  // namespace qb
