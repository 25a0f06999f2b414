// qbmodel set: current values changed by display name or position, as the
// programs' screens change them, and written back atomically.
#include <cstdio>
#include <string>

#include "model/image_view.h"
#include "model/model_file.h"
#include "tools/qbmodel/commands.h"
#include "tools/qbmodel/settings_edit.h"

namespace qb::tool {

// Applies --defaults, then each assignment in order; writes the file only
// when every one matched and something changed.
int SetCommand(const Args& a) {
  const std::string& path = a.files[0];
  std::vector<uint8_t> image;
  if (!ReadValidModel(path, KindFor(a, path), image)) return kFailed;
  const std::vector<uint8_t> original = image;
  ImageView view(image.data(), image.size());
  if (a.defaults) ResetToDefaults(view);
  bool matched = true;
  for (size_t i = 1; i < a.files.size(); ++i) {
    std::string problem;
    if (ApplyAssignment(view, a.files[i], problem)) continue;
    std::fprintf(stderr, "qbmodel: %s: %s\n", path.c_str(), problem.c_str());
    matched = false;
  }
  if (!matched) {
    std::fprintf(stderr, "qbmodel: %s: not changed\n", path.c_str());
    return kFailed;
  }
  if (image == original) return kOk;
  return WriteFileAtomically(path, image) ? kOk : kFailed;
}

}  // namespace qb::tool
