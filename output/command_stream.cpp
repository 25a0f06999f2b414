// The settings CommandStream: the escape-code form (counted command bytes)
// and the job-language form ("@QMX" lines), produced piece by piece.
#include "output/command_stream.h"

#include <cstring>

#include "model/model_file.h"
#include "model/program_kind.h"

namespace qb {

namespace {

using Emit = std::function<void(std::span<const uint8_t>)>;

// The longest a job-language line may grow before the next item breaks it.
constexpr uint16_t kMaxLineLength = 255;

// Hands a non-empty piece to the sink (a length of 0 writes nothing).
void Put(const Emit& emit, std::span<const uint8_t> bytes) {
  if (!bytes.empty()) emit(bytes);
}

// The bytes of a text.
std::span<const uint8_t> BytesOf(std::string_view text) {
  return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Hands a text piece to the sink.
void Put(const Emit& emit, std::string_view text) {
  Put(emit, BytesOf(text));
}

// The escape-code form: prologue, each item's counted command, epilogue.
void BuildEscapeCodeStream(const ImageView& v, uint8_t lastItemIndex, const Emit& emit) {
  Put(emit, CountedBytes(v, kPrologueOff));
  Pos item = FirstItem(v);
  for (uint16_t n = 0; n <= lastItemIndex && item != kNone; ++n) {
    Put(emit, CommandBytesOf(v, item, CurrentValueOf(v, item), true));
    item = NextItem(v, item);
  }
  Put(emit, CountedBytes(v, kEpilogueOff));
}

// Length the line accounting gives an item's value: a ListValue's commandSize,
// else the length of the ValueEntry's command text.
uint16_t ValueLengthOf(const ImageView& v, Pos item, Pos value) {
  if (value == kNone) return 0;
  if (IsListKind(v, item)) return v.U8(value + kListCommandSizeOff);
  return static_cast<uint16_t>(CommandBytesOf(v, item, value, false).size());
}

// Writes text followed by one blank, assembled in the 256-byte scratch buffer.
void PutWithBlank(const Emit& emit, uint8_t (&scratch)[256], std::span<const uint8_t> text) {
  size_t n = text.size() < sizeof scratch - 1 ? text.size() : sizeof scratch - 1;
  if (n) std::memcpy(scratch, text.data(), n);
  scratch[n] = ' ';
  emit(std::span<const uint8_t>(scratch, n + 1));
}

// The job-language form: introducer, prologue text, "@QMX" lines, epilogue text.
void BuildJobLanguageStream(const ImageView& v, uint8_t lastItemIndex, const Emit& emit) {
  static constexpr uint8_t kIntroducer[2] = {0x1B, 0x01};
  static constexpr uint8_t kLineFeed[1] = {0x0A};
  uint8_t scratch[256];
  emit(kIntroducer);
  Put(emit, v.Text(kPrologueOff, kFrameFieldSize));

  uint16_t lineLength = 0;
  uint8_t lastGroup = 0xFF;
  bool lineHasItem = false;  // whether an item has been written on the current line
  Pos item = FirstItem(v);
  for (uint16_t n = 0; n <= lastItemIndex && item != kNone;) {
    uint8_t group = GroupOf(v, item);
    if (group != lastGroup) {
      lastGroup = group;
      if (lineLength == 0) {
        Put(emit, std::string_view("@QMX "));
        std::string_view name = GroupNameOf(v, group);
        PutWithBlank(emit, scratch, BytesOf(name));
        lineLength = static_cast<uint16_t>(5 + name.size() + 1);
        lineHasItem = false;
      }
    }
    Pos value = CurrentValueOf(v, item);
    std::string_view keyword = KeywordOf(v, item);
    uint16_t piece = static_cast<uint16_t>(keyword.size() + 3 + ValueLengthOf(v, item, value) + 1);
    lineLength = static_cast<uint16_t>(lineLength + piece);
    // An item that does not fit breaks the line and is handled again on a fresh
    // one; an item too long even for a fresh line goes out alone on its own
    // over-long line, so the loop always moves on.
    if (lineLength > kMaxLineLength && lineHasItem) {
      emit(kLineFeed);
      lineLength = 0;
      lastGroup = 0xFF;
      lineHasItem = false;
      continue;
    }
    Put(emit, keyword);
    Put(emit, std::string_view(" = "));
    PutWithBlank(emit, scratch, CommandBytesOf(v, item, value, false));
    lineHasItem = true;
    item = NextItem(v, item);
    ++n;
  }
  if (lineLength != 0) emit(kLineFeed);
  Put(emit, v.Text(kEpilogueOff, kFrameFieldSize));
}

}  // namespace

// Produces the stream in the form the mode name selects for this program.
void BuildCommandStream(const ImageView& v, std::string_view modeName, ProgramKind kind,
                        uint8_t lastItemIndex, const Emit& emit) {
  if (IsEscapeCodeMode(modeName, kind))
    BuildEscapeCodeStream(v, lastItemIndex, emit);
  else
    BuildJobLanguageStream(v, lastItemIndex, emit);
}

}  // namespace qb
