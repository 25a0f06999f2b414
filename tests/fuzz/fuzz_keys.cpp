// Fuzz target: the key decoder, bytes from a terminal to key words.
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/host/input/host_keymap.h"
#include "platform/host/input/key_decoder.h"

// Feeds the input in pieces split where its first byte says, then flushes;
// every input must map to a key word, and nothing may be held afterwards.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool localeSet = [] {
    std::setlocale(LC_CTYPE, "C.UTF-8");  // multibyte characters as a UTF-8 terminal sends them
    return true;
  }();
  (void)localeSet;
  if (size == 0) return 0;
  size_t step = 1 + data[0] % 7;
  qb::KeyDecoder decoder;
  std::vector<qb::TermInput> inputs;
  for (size_t at = 1; at < size; at += step)
    decoder.Feed(data + at, size - at < step ? size - at : step, inputs);
  decoder.Flush(inputs);
  if (decoder.Pending()) std::abort();
  for (const qb::TermInput& in : inputs) (void)qb::KeyWordFor(in);
  return 0;
}
