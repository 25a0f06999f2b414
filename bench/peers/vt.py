"""A small xterm screen model: enough of what ncurses sends for
TERM=xterm-256color to tell which cells a key changed.

Cells hold (text, attributes); a wide character takes its cell and a
placeholder in the next. Both the normal and the alternate screen are kept.
"""
import codecs
import re
import unicodedata

DEC_GRAPHICS = dict(zip("`afgjklmnopqrstuvwxyz{|}~",
                        "◆▒°±┘┐┌└┼⎺⎻─⎼⎽├┤┴┬│≤≥π≠£·"))
CSI_RE = re.compile(r"\[([?>=!]?)([0-9;:]*)([ -/]*)([@-~])")


def width(ch):
    if unicodedata.combining(ch):
        return 0
    return 2 if unicodedata.east_asian_width(ch) in ("W", "F") else 1


class Screen:
    def __init__(self, cols=80, rows=25):
        self.cols, self.rows = cols, rows
        self.decoder = codecs.getincrementaldecoder("utf-8")("replace")
        self.pending = ""
        self.normal = self._blank()
        self.alternate = self._blank()
        self.grid = self.normal
        self.x = self.y = 0
        self.saved = (0, 0)
        self.wrap_pending = False
        self.attr = ()
        self.graphics = False
        self.top, self.bottom = 0, rows - 1

    def _blank(self):
        return [[(" ", ()) for _ in range(self.cols)] for _ in range(self.rows)]

    def snapshot(self):
        return [row[:] for row in self.grid]

    def text(self):
        return "\n".join("".join(c[0] for c in row).rstrip() for row in self.grid)

    @staticmethod
    def visible(cell):
        """A cell as it looks: a blank shows only its background (and reverse)."""
        text, attr = cell
        if text == " ":
            return text, tuple(kv for kv in attr if kv[0] in ("bg", 7))
        return cell

    @staticmethod
    def changed(a, b):
        v = Screen.visible
        return sum(1 for ra, rb in zip(a, b) for ca, cb in zip(ra, rb) if v(ca) != v(cb))

    def feed(self, data: bytes):
        self.pending += self.decoder.decode(data)
        s, i, n = self.pending, 0, len(self.pending)
        while i < n:
            ch = s[i]
            if ch == "\x1b":
                j = self._escape(s, i)
                if j is None:
                    break  # incomplete sequence: wait for more bytes
                i = j
                continue
            self._control(ch) if ord(ch) < 0x20 or ch == "\x7f" else self._put(ch)
            i += 1
        self.pending = s[i:]

    # ---- escape sequences ----
    def _escape(self, s, i):
        if i + 1 >= len(s):
            return None
        c = s[i + 1]
        if c == "[":
            m = CSI_RE.match(s, i + 1)
            if not m:
                return None if len(s) - i < 32 else i + 2
            self._csi(m.group(1), m.group(2), m.group(4))
            return m.end()
        if c == "]":  # OSC, ended by BEL or ST
            for end in ("\x07", "\x1b\\"):
                k = s.find(end, i + 2)
                if k >= 0:
                    return k + len(end)
            return None
        if c in "()*+":
            if i + 2 >= len(s):
                return None
            if c == "(":
                self.graphics = s[i + 2] == "0"
            return i + 3
        if c == "7":
            self.saved = (self.x, self.y)
        elif c == "8":
            self.x, self.y = self.saved
        elif c == "M":
            if self.y == self.top:
                self._scroll(-1)
            else:
                self.y = max(0, self.y - 1)
        elif c == "D":
            self._linefeed()
        elif c == "E":
            self.x = 0
            self._linefeed()
        elif c == "c":
            self.__init__(self.cols, self.rows)
        self.wrap_pending = False
        return i + 2

    def _csi(self, private, params, final):
        ps = [int(p) if p.isdigit() else 0 for p in params.replace(":", ";").split(";")] if params else []
        p1 = ps[0] if ps and ps[0] else 1
        if private == "?":
            if final in "hl" and any(p in (47, 1047, 1049) for p in ps):
                self._alternate(final == "h", 1049 in ps)
            return
        if private:
            return
        self.wrap_pending = final == "m" and self.wrap_pending
        if final in "Hf":
            self.y = min(self.rows, ps[0] if ps and ps[0] else 1) - 1
            self.x = min(self.cols, ps[1] if len(ps) > 1 and ps[1] else 1) - 1
        elif final == "A":
            self.y = max(0, self.y - p1)
        elif final in "Be":
            self.y = min(self.rows - 1, self.y + p1)
        elif final in "Ca":
            self.x = min(self.cols - 1, self.x + p1)
        elif final == "D":
            self.x = max(0, self.x - p1)
        elif final == "I":  # cht: to the p1-th next tab stop
            for _ in range(p1):
                self.x = min(self.cols - 1, (self.x // 8 + 1) * 8)
        elif final == "Z":  # cbt: to the p1-th tab stop back
            for _ in range(p1):
                self.x = (self.x - 1) // 8 * 8 if self.x > 0 else 0
        elif final in "G`":
            self.x = min(self.cols, p1) - 1
        elif final == "d":
            self.y = min(self.rows, p1) - 1
        elif final == "J":
            mode = ps[0] if ps else 0
            rows = {0: range(self.y + 1, self.rows), 1: range(0, self.y), 2: range(self.rows), 3: range(0)}[mode]
            if mode == 0:
                self._erase(self.y, self.x, self.cols)
            elif mode == 1:
                self._erase(self.y, 0, self.x + 1)
            for r in rows:
                self._erase(r, 0, self.cols)
        elif final == "K":
            mode = ps[0] if ps else 0
            a, b = {0: (self.x, self.cols), 1: (0, self.x + 1), 2: (0, self.cols)}[mode]
            self._erase(self.y, a, b)
        elif final == "X":
            self._erase(self.y, self.x, min(self.cols, self.x + p1))
        elif final == "@":
            row = self.grid[self.y]
            row[self.x:self.x] = [(" ", self.attr)] * p1
            del row[self.cols:]
        elif final == "P":
            row = self.grid[self.y]
            del row[self.x:self.x + p1]
            row.extend([(" ", self.attr)] * (self.cols - len(row)))
        elif final in "LM":
            if self.top <= self.y <= self.bottom:
                saved_top, self.top = self.top, self.y
                self._scroll(-p1 if final == "L" else p1)
                self.top = saved_top
        elif final == "S":
            self._scroll(p1)
        elif final == "T":
            self._scroll(-p1)
        elif final == "r":
            # A region of fewer than two lines is refused, as xterm does.
            top = (ps[0] if ps and ps[0] else 1) - 1
            bottom = min(self.rows, ps[1] if len(ps) > 1 and ps[1] else self.rows) - 1
            if top < bottom:
                self.top, self.bottom = top, bottom
                self.x = self.y = 0
        elif final == "b":
            if self.last:
                for _ in range(p1):
                    self._put(self.last)
        elif final == "m":
            self._sgr(ps or [0])
        elif final == "s":
            self.saved = (self.x, self.y)
        elif final == "u":
            self.x, self.y = self.saved

    def _sgr(self, ps):
        attr = dict(self.attr)
        i = 0
        while i < len(ps):
            p = ps[i]
            if p == 0:
                attr = {}
            elif p in (38, 48) and i + 1 < len(ps):
                n = 3 if ps[i + 1] == 5 else 5
                attr["fg" if p == 38 else "bg"] = tuple(ps[i + 1:i + n])
                i += n - 1
            elif 30 <= p <= 37 or 90 <= p <= 97:
                attr["fg"] = p
            elif 40 <= p <= 47 or 100 <= p <= 107:
                attr["bg"] = p
            elif p == 39:
                attr.pop("fg", None)
            elif p == 49:
                attr.pop("bg", None)
            elif 1 <= p <= 9:
                attr[p] = True
            elif 21 <= p <= 29:
                attr.pop(p - 20, None)
                if p == 22:  # normal intensity: neither bold nor faint
                    attr.pop(1, None)
            i += 1
        self.attr = tuple(sorted(attr.items(), key=str))

    def _alternate(self, on, save_cursor):
        if on and self.grid is self.normal:
            if save_cursor:
                self.saved = (self.x, self.y)
            self.alternate = self._blank()
            self.grid = self.alternate
        elif not on and self.grid is self.alternate:
            self.grid = self.normal
            if save_cursor:
                self.x, self.y = self.saved

    # ---- text ----
    last = ""

    def _control(self, ch):
        if ch == "\r":
            self.x = 0
        elif ch in "\n\x0b\x0c":
            self._linefeed()
        elif ch == "\b":
            self.x = max(0, self.x - 1)
        elif ch == "\t":
            self.x = min(self.cols - 1, (self.x // 8 + 1) * 8)
        elif ch == "\x0e":
            self.graphics = True
        elif ch == "\x0f":
            self.graphics = False
        self.wrap_pending = False

    def _linefeed(self):
        if self.y == self.bottom:
            self._scroll(1)
        else:
            self.y = min(self.rows - 1, self.y + 1)

    def _scroll(self, n):
        region = self.grid[self.top:self.bottom + 1]
        blank = [[(" ", ()) for _ in range(self.cols)] for _ in range(abs(n))]
        region = region[n:] + blank if n > 0 else blank + region[:n]
        self.grid[self.top:self.bottom + 1] = region[:self.bottom - self.top + 1]

    def _erase(self, row, a, b):
        # Erased cells take the current background (xterm's back colour erase).
        blank = (" ", tuple(kv for kv in self.attr if kv[0] == "bg"))
        for c in range(max(0, a), min(self.cols, b)):
            self.grid[row][c] = blank

    def _put(self, ch):
        if self.graphics:
            ch = DEC_GRAPHICS.get(ch, ch)
        w = width(ch)
        if w == 0:
            return
        if self.wrap_pending or self.x + w > self.cols:
            self.x = 0
            self._linefeed()
            self.wrap_pending = False
        row = self.grid[self.y]
        row[self.x] = (ch, self.attr)
        if w == 2:
            row[self.x + 1] = ("", self.attr)
        # rep repeats printable ASCII only, as on terminals that take
        # xterm's entry but repeat nothing else (tmux)
        self.last = ch if " " <= ch <= "~" else None
        self.x += w
        if self.x >= self.cols:
            self.x = self.cols - 1
            self.wrap_pending = True
