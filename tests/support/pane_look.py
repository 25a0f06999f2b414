#!/usr/bin/env python3
"""Reads a pane captured with its colours (tmux capture-pane -e) and prints
what a user sees of it: every cell with its character and look, where a
blank shows only its background and reverse (its foreground shows nowhere,
so a blank written in another foreground looks the same)."""
import re
import sys

SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def apply(look, params):
    """The look after one SGR sequence's parameters."""
    fg, bg, rev, bold = look
    codes = [int(p) if p.isdigit() else 0 for p in re.split("[;:]", params)] if params else [0]
    i = 0
    while i < len(codes):
        c = codes[i]
        if c == 0:
            fg, bg, rev, bold = None, None, False, False
        elif c == 1:
            bold = True
        elif c == 22:
            bold = False
        elif c == 7:
            rev = True
        elif c == 27:
            rev = False
        elif 30 <= c <= 37 or 90 <= c <= 97:
            fg = c
        elif c == 39:
            fg = None
        elif 40 <= c <= 47 or 100 <= c <= 107:
            bg = c
        elif c == 49:
            bg = None
        elif c in (38, 48) and i + 1 < len(codes):
            n = 3 if codes[i + 1] == 5 else 5
            value = tuple(codes[i + 1:i + n])
            fg, bg = (value, bg) if c == 38 else (fg, value)
            i += n - 1
        i += 1
    return fg, bg, rev, bold


def main():
    look = (None, None, False, False)
    for line in sys.stdin.read().split("\n"):
        cells = []
        pos = 0
        for m in SGR.finditer(line):
            cells.extend((ch, look) for ch in line[pos:m.start()])
            look = apply(look, m.group(1))
            pos = m.end()
        cells.extend((ch, look) for ch in line[pos:])
        shown = []
        for ch, (fg, bg, rev, bold) in cells:
            if ch == " ":
                shown.append(repr((" ", bg, rev)))
            else:
                shown.append(repr((ch, fg, bg, rev, bold)))
        print("".join(shown))


if __name__ == "__main__":
    main()
