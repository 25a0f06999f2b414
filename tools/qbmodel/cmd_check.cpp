// qbmodel check: every rule each file breaks, with its byte offset.
#include <cstdio>

#include "model/image_view.h"
#include "model/validate.h"
#include "tools/qbmodel/commands.h"

namespace qb::tool {

// Prints "FILE: offset 0x1A2: what" for each broken rule, "FILE: ok" otherwise.
int CheckCommand(const Args& a) {
  int status = kOk;
  for (const std::string& path : a.files) {
    std::vector<uint8_t> image;
    if (!ReadFile(path, image)) {
      status = kFailed;
      continue;
    }
    std::vector<ModelProblem> problems;
    ImageView view(image.data(), image.size());
    if (ValidateModelImage(view, KindFor(a, path), &problems)) {
      std::printf("%s: ok\n", path.c_str());
      continue;
    }
    status = kFailed;
    for (const ModelProblem& p : problems)
      std::printf("%s: offset 0x%X: %s\n", path.c_str(), p.offset, p.what.c_str());
    if (problems.empty()) std::printf("%s: breaks a rule of the format\n", path.c_str());
  }
  std::fflush(stdout);
  return status;
}

}  // namespace qb::tool
