// qbmodel show: the settings of a model file by display name, the current
// values marked.
#include <cstdio>
#include <string>

#include "model/image_view.h"
#include "tools/qbmodel/commands.h"
#include "tools/qbmodel/settings_edit.h"

namespace qb::tool {

// One line per setting of the chain (with --all, the others too).
int ShowCommand(const Args& a) {
  if (a.profile || a.json || a.changed) return ShowViewCommand(a);
  std::vector<uint8_t> image;
  if (!ReadValidModel(a.files[0], KindFor(a, a.files[0]), image)) return kFailed;
  ImageView view(image.data(), image.size());
  std::string text = ShowSettings(view, a.all);
  // Whether it reached standard output is checked once for every command, at the end.
  std::fwrite(text.data(), 1, text.size(), stdout);
  return kOk;
}

}  // namespace qb::tool
