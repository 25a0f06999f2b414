// Terminal input through ncurses: named keys, characters and Alt combinations.
#include "platform/host/host_keys.h"

#include <cerrno>

namespace qb {

namespace {

// Names an ncurses key code; function 0 (no key word) for codes we do not use.
TermInput NamedKey(int code) {
  TermInput in;
  if (code >= KEY_F(1) && code <= KEY_F(24)) {
    in.key = TermKey::Function;
    in.function = static_cast<uint8_t>(code - KEY_F0);
    return in;
  }
  switch (code) {
    case KEY_UP:
      in.key = TermKey::Up;
      break;
    case KEY_DOWN:
      in.key = TermKey::Down;
      break;
    case KEY_LEFT:
      in.key = TermKey::Left;
      break;
    case KEY_RIGHT:
      in.key = TermKey::Right;
      break;
    case KEY_PPAGE:
      in.key = TermKey::PgUp;
      break;
    case KEY_NPAGE:
      in.key = TermKey::PgDn;
      break;
    case KEY_HOME:
      in.key = TermKey::Home;
      break;
    case KEY_END:
      in.key = TermKey::End;
      break;
    case KEY_IC:
      in.key = TermKey::Ins;
      break;
    case KEY_DC:
      in.key = TermKey::Del;
      break;
    case KEY_ENTER:
      in.key = TermKey::Enter;
      break;
    case KEY_BACKSPACE:
      in.key = TermKey::Backspace;
      break;
    case KEY_BTAB:
      in.key = TermKey::BackTab;
      break;
    default:
      in.key = TermKey::Function;  // function 0: dropped
      in.function = 0;
      break;
  }
  return in;
}

// After an Esc: a character that arrived with it means Alt was held.
TermInput AfterEscape(WINDOW* window) {
  TermInput in;
  in.ch = 0x1B;
  wint_t next = 0;
  wtimeout(window, 0);
  int r = wget_wch(window, &next);
  wtimeout(window, -1);
  if (r == OK && next >= 0x20 && next != 0x7F) {
    in.ch = static_cast<char32_t>(next);
    in.alt = true;
  } else if (r == OK) {
    unget_wch(static_cast<wchar_t>(next));
  } else if (r == KEY_CODE_YES) {
    ungetch(static_cast<int>(next));
  }
  return in;
}

}  // namespace

// Blocking read of one input; interrupted reads are retried.
TerminalRead ReadTerminalInput(WINDOW* window) {
  TerminalRead out;
  for (;;) {
    wint_t wc = 0;
    errno = 0;
    int r = wget_wch(window, &wc);
    if (r == ERR) {
      if (errno == EINTR) continue;
      out.event = InputEvent::End;
      return out;
    }
    if (r == KEY_CODE_YES) {
      if (wc == KEY_RESIZE) {
        out.event = InputEvent::Resize;
        return out;
      }
      out.input = NamedKey(static_cast<int>(wc));
      return out;
    }
    if (wc == 0x1B) {
      out.input = AfterEscape(window);
      return out;
    }
    out.input.ch = static_cast<char32_t>(wc);
    return out;
  }
}

}  // namespace qb
