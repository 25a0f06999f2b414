// The models of the output tests, described with the shared builder: items
// numbered by their place, commands given as bare bytes and put in counted or
// text form when the image is built, so that one model is built either way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/model_file.h"
#include "tests/support/model_builder.h"

namespace qbtest {

// A value of the command's bare bytes, linking as given.
inline ImageValue Cmd(const std::string& command, int link = kLinkNextStored,
                      int commandSize = -1) {
  return {.link = link, .command = Bytes(command), .commandSize = commandSize};
}

// What the output models start from: printer TESTPRN, mode PJL, one group GENERAL.
inline ImageModel OutputModel() {
  ImageModel m;
  m.printer = "TESTPRN";
  m.mode = "PJL";
  m.groups = {"GENERAL"};
  return m;
}

// The image of the model, each item without an id or a name numbered by its
// place (id i + 1, "Item<i>"), each such value too (id k + 1, "V<k>"), and
// every command in counted or text form (either program's view is passed
// explicitly so a model can be built either way).
inline std::vector<uint8_t> BuildImage(ImageModel m, bool counted) {
  for (size_t i = 0; i < m.items.size(); ++i) {
    ImageItem& it = m.items[i];
    if (it.id == 0) it.id = static_cast<uint16_t>(i + 1);
    if (it.name.empty()) it.name = "Item" + std::to_string(i);
    for (size_t k = 0; k < it.values.size(); ++k) {
      if (it.values[k].id == 0) it.values[k].id = static_cast<uint16_t>(k + 1);
      if (it.values[k].name.empty()) it.values[k].name = "V" + std::to_string(k);
    }
  }
  return ImageOf(InForm(std::move(m), counted));
}

}  // namespace qbtest
