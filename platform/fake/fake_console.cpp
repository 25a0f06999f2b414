// The scripted console: the console stand-in on an in-memory screen, every
// output byte captured, keys taken from a script.
#include "platform/fake/fake_console.h"

#include <algorithm>

#include "platform/textmode/ansi_parser.h"

namespace qb {

struct FakeConsole::Impl {
  TextScreen screen;
  AnsiParser parser{screen};
};

// A blank screen, no keys, one parallel and one serial port.
FakeConsole::FakeConsole() : impl_(new Impl) {}

FakeConsole::~FakeConsole() {
  delete impl_;
}

// Adds keys to the end of the script.
void FakeConsole::PushKeys(std::initializer_list<uint16_t> keys) {
  keys_.insert(keys_.end(), keys.begin(), keys.end());
}

// Adds one key to the end of the script.
void FakeConsole::PushKey(uint16_t key) {
  keys_.push_back(key);
}

// Hands over the captured standard-output bytes and starts a new capture.
std::string FakeConsole::TakeOutput() {
  std::string out;
  out.swap(output_);
  return out;
}

const TextScreen& FakeConsole::Screen() const {
  return impl_->screen;
}

TextScreen& FakeConsole::Screen() {
  return impl_->screen;
}

// Captures the bytes and interprets them on the screen; BEL bytes are counted.
void FakeConsole::WriteStdout(const uint8_t* bytes, size_t count) {
  output_.append(reinterpret_cast<const char*>(bytes), count);
  uint64_t before = impl_->parser.BellCount();
  impl_->parser.Write(bytes, count);
  beeps_ += static_cast<int>(impl_->parser.BellCount() - before);
}

// Direct output: captured separately and drawn without escape interpretation.
void FakeConsole::DirectOutput(uint8_t ch) {
  direct_.push_back(static_cast<char>(ch));
  impl_->parser.WriteDirect(ch);
}

uint16_t FakeConsole::GetCursorShape() {
  return impl_->screen.cursorShape;
}

// DX: 0-based row in the high byte, column in the low byte.
uint16_t FakeConsole::GetCursorPosition() {
  const TextScreen& s = impl_->screen;
  return static_cast<uint16_t>((s.cursorY << 8) | s.cursorX);
}

void FakeConsole::SetCursorShape(uint16_t cx) {
  impl_->screen.cursorShape = cx;
}

// Moves the cursor (clamped into the screen), outside the stream.
void FakeConsole::SetCursorPosition(uint16_t dx) {
  impl_->parser.EndStretch();
  TextScreen& s = impl_->screen;
  s.cursorY = std::min<int>(dx >> 8, kScreenRows - 1);
  s.cursorX = std::min<int>(dx & 0xFF, kScreenColumns - 1);
}

// AH attribute, AL character of the cell under the cursor.
uint16_t FakeConsole::ReadCellAtCursor() {
  const TextScreen& s = impl_->screen;
  const TextCell& c = s.At(s.cursorX, s.cursorY);
  return static_cast<uint16_t>((c.attr << 8) | c.ch);
}

void FakeConsole::WriteCellAtCursor(uint8_t ch, uint8_t attr) {
  impl_->parser.WriteCell(ch, attr);
}

// Pops the next scripted key; an empty script ends the test's run.
uint16_t FakeConsole::ReadKeyWord() {
  if (keys_.empty()) throw KeysExhausted();
  uint16_t k = keys_.front();
  keys_.pop_front();
  return k;
}

uint8_t FakeConsole::AnsiInstallCheck() {
  return ansiPresent_ ? 0xFF : 0x00;
}

uint32_t FakeConsole::GetBreakVector() {
  return breakVector_;
}

void FakeConsole::SetBreakVector(uint32_t vector) {
  breakVector_ = vector;
}

uint16_t FakeConsole::EquipmentWord() {
  return equipment_;
}

void FakeConsole::BeginFullScreen() {
  fullScreen_ = true;
  ++begins_;
}

void FakeConsole::EndFullScreen() {
  fullScreen_ = false;
  ++ends_;
}

}  // namespace qb
