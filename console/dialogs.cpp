// The help-line dialogs (wait for a key, yes/no, line editor) and the exit message.
#include "console/dialogs.h"

#include <cstring>

#include "console/screen.h"
#include "console/terminal.h"

namespace qb {

namespace {

// Punctuation the line editor accepts besides ASCII letters and digits.
constexpr char kNameMarks[] = "$&#()-@_^{}~`!'";
constexpr int kMaxTyped = 8;

// True for the characters a data-file name or subdirectory may hold.
bool IsNameChar(uint8_t ch) {
  if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) return true;
  return ch != 0 && std::strchr(kNameMarks, ch) != nullptr;
}

// Stores the accepted characters into the buffer of the mode.
void AcceptTyped(Program& p, const char* typed, EditMode mode) {
  if (mode == EditMode::Name) {
    std::strcpy(p.dialogs.DataFileName, typed);
    std::strcat(p.dialogs.DataFileName, "._PR");
  } else {
    std::strcpy(p.dialogs.DataFileDir, typed);
  }
}

}  // namespace

// Shows message n on the help line until any key, then the item's help again.
void ShowMessageAndWait(Program& p, MessageNumber n) {
  ShowHelpLine(p, MessageText(p.rules, n));
  Beep(p.con());
  ReadKey(p.con());
  ShowHelpLine(p, nullptr);
}

// Shows message 6 after a send that did not arrive whole.
void ShowNotSent(Program& p) {
  ShowMessageAndWait(p, MsgPrinterNotReady);
}

// Asks message n: Yes (the question stays), No or Esc.
Answer AskYesNo(Program& p, MessageNumber n) {
  Beep(p.con());
  ShowHelpLine(p, MessageText(p.rules, n));
  for (;;) {
    uint16_t k = ReadKey(p.con());
    if (k == key::Esc) {
      ShowHelpLine(p, nullptr);
      return Answer::Esc;
    }
    uint8_t ch = static_cast<uint8_t>(k & 0xFF);
    if (ch == 'Y' || ch == 'y') return Answer::Yes;
    if (ch == 'N' || ch == 'n') {
      ShowHelpLine(p, nullptr);
      return Answer::No;
    }
    Beep(p.con());
  }
}

// Edits up to eight characters at (column, row): Accepted or Esc.
EditResult EditLine(Program& p, uint16_t column, uint16_t row, EditMode mode) {
  ConsoleServices& con = p.con();
  char typed[kMaxTyped + 1] = {};
  int n = 0;
  MoveCursor(con, column, row);
  ShowCursor(p);
  for (;;) {
    uint16_t k = ReadKey(con);
    if (k == key::Esc) {
      HideCursor(p);
      return EditResult::Esc;
    }
    if (k == key::Backspace || k == key::Left) {
      if (n == 0) {
        Beep(con);
        continue;
      }
      typed[--n] = 0;
      HideCursor(p);
      MoveCursor(con, static_cast<uint16_t>(column + n), row);
      PutChar(con, ' ');
      MoveCursor(con, static_cast<uint16_t>(column + n), row);
      ShowCursor(p);
      continue;
    }
    if (k == key::Enter) {
      if (n > 0 || mode == EditMode::Directory) break;
      Beep(con);
      continue;
    }
    uint8_t ch = static_cast<uint8_t>(k & 0xFF);
    if (n == kMaxTyped || !IsNameChar(ch)) {
      Beep(con);
      continue;
    }
    typed[n++] = static_cast<char>(ch);
    PutChar(con, ch);
  }
  AcceptTyped(p, typed, mode);
  HideCursor(p);
  return EditResult::Accepted;
}

// Ends the screen and prints the message of the code (none for 3).
void ExitWithMessage(Program& p, uint8_t code) {
  ScreenEnd(p);
  if (code == SelectionCancelled) return;
  // A result code ends the program with the message of the same number.
  WriteText(p.con(), MessageText(p.rules, static_cast<MessageNumber>(code)));
  WriteText(p.con(), "\n");
}

}  // namespace qb
