// Fuzz target: checks arbitrary bytes as a model file and, for every image
// the checker accepts, runs every walk the programs use over it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/model_file.h"
#include "model/validate.h"

namespace {

using namespace qb;

// Stops the run when an accepted image breaks a promise of the checker.
void Require(bool ok) {
  if (!ok) __builtin_trap();
}

// Reads every byte of a span, so that the sanitizer sees each access.
unsigned Touch(std::span<const uint8_t> bytes) {
  unsigned sum = 0;
  for (uint8_t b : bytes) sum += b;
  return sum;
}

// The ItemChain of an accepted image: it ends within itemCount steps.
void WalkChain(const ImageView& v) {
  uint16_t count = ItemCountOf(v);
  Pos item = FirstItem(v);
  uint32_t n = 0;
  while (item != kNone) {
    Require(n < count);
    Require(ItemAt(v, n) == item);
    Require(CurrentIndexOf(v, item) < ValueCountOf(v, item));
    item = NextItem(v, item);
    ++n;
  }
  Require(ItemAt(v, n) == kNone);
}

// Every stored item: its values, their commands and its pattern record.
void WalkStored(const ImageView& v, bool escape) {
  Pos item = FirstItem(v);
  for (uint16_t i = 0; i < ItemCountOf(v); ++i) {
    Require(v.InRange(item, kItemHeadSize));
    Touch(v.Bytes(item, kItemHeadSize));
    for (uint32_t k = 0; k < ValueCountOf(v, item); ++k) {
      Pos value = ValueAt(v, item, k);
      Touch(CommandBytesOf(v, item, value, escape));
      Touch(CommandBytesOf(v, item, value, !escape));
      Require(v.InRange(value, kNextLinkOff + 2));
    }
    bool inside = false;
    Pos record = FindPatternRecord(v, item);
    std::span<const uint8_t> pattern = PatternBytesOf(v, record, &inside);
    Require(inside || pattern.empty());
    Touch(pattern);
    item = NextStoredItem(v, item);
  }
  Require(item <= v.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size heap copy, so that any read past the image is caught.
  std::vector<uint8_t> image(data, data + size);
  for (ProgramKind kind : {ProgramKind::Bootdesk, ProgramKind::Livedsk}) {
    ImageView v(image.data(), image.size());
    std::vector<ModelProblem> problems;
    bool ok = ValidateModelImage(v, kind, &problems);
    Require(ok == problems.empty());
    if (!ok) continue;
    bool escape = IsEscapeCodeMode(ModeNameOf(v), kind);
    Touch(CountedBytes(v, kPrologueOff));
    Touch(CountedBytes(v, kEpilogueOff));
    WalkChain(v);
    WalkStored(v, escape);
    std::vector<uint8_t> copy = image;
    ImageView c(copy.data(), copy.size());
    ResetToDefaults(c);
    Pos item = FirstItem(c);
    for (uint16_t i = 0; i < ItemCountOf(c); ++i) {
      Require(CurrentIndexOf(c, item) == DefaultIndexOf(c, item));
      item = NextStoredItem(c, item);
    }
    WalkChain(c);
  }
  return 0;
}
