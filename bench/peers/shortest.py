"""The shortest byte string found that turns one screen of the xterm model
(vt.py) into another, for TERM=xterm-256color: a search over the terminal's
cursor moves (cup, hpa, vpa, cuf, cuf1, cub1, cr, cr with line feeds, cuu1),
characters, rep, ech, el and SGR changes, per row a shortest path over the
row's columns and looks, the rows in two orders (top to bottom, and each
next the one cheapest to start). A first screen may also begin with a
clear in its most common background. Every result is replayed through
vt.Screen and must show the target screen; the true limit can only be
lower. Only the cells count: the terminal's set-up (alternate screen,
keypad mode, hidden cursor) and the cursor's last place are left out.
"""
import vt

Visible = vt.Screen.visible


def sgr_params(attr):
    """The SGR parameters that set attr from the default look."""
    out = []
    for k, v in attr:
        if k in ("fg", "bg"):
            if isinstance(v, tuple):
                out.append(("38;" if k == "fg" else "48;") + ";".join(map(str, v)))
            else:
                out.append(str(v))
        elif v:
            out.append(str(k))
    return out


_sgr_cache = {}


def sgr(pen, attr):
    """The shortest SGR sequence from look pen to look attr ("" when equal)."""
    if pen == attr:
        return ""
    key = (pen, attr)
    if key not in _sgr_cache:
        a, b = dict(pen), dict(attr)
        best = "\x1b[" + ";".join(["0"] + sgr_params(attr)) + "m"
        if all(k in b or k in ("fg", "bg") for k in a):
            parts = []
            for k in ("fg", "bg"):
                if k in a and k not in b:
                    parts.append("39" if k == "fg" else "49")
            diff = tuple((k, v) for k, v in attr if a.get(k) != v)
            parts += sgr_params(diff)
            cand = "\x1b[" + ";".join(parts) + "m"
            if len(cand) < len(best):
                best = cand
        _sgr_cache[key] = best
    return _sgr_cache[key]


def same_blank(a, b):
    """True when blanks in looks a and b show the same."""
    return Visible((" ", a)) == Visible((" ", b))


def move(py, px, y, x):
    """The shortest move from (py, px) to (y, x); py None: unknown place."""
    if py == y and px == x:
        return ""
    cands = [f"\x1b[{y + 1};{x + 1}H"]
    if py is not None:
        if py == y:
            cands.append(f"\x1b[{x + 1}G")
            if x > px:
                cands += [f"\x1b[{x - px}C", "\x1b[C" * (x - px)]
            else:
                cands.append("\b" * (px - x))
            if x == 0:
                cands.append("\r")
            else:
                cands.append(f"\r\x1b[{x}C")
        else:
            if x == px:
                cands.append(f"\x1b[{y + 1}d")
            if x == 0:
                cands.append(f"\r\x1b[{y + 1}d")
            if y < py and x == px:
                cands.append("\x1b[A" * (py - y))
            if y > py:
                down = "\r" + "\n" * (y - py)
                cands.append(down if x == 0 else down + f"\x1b[{x}C")
    return min(cands, key=lambda s: (len(s.encode()), s))


def units(row):
    """The row's glyphs as (column, width, cell)."""
    out, x = [], 0
    while x < len(row):
        w = 2 if x + 1 < len(row) and row[x + 1][0] == "" and row[x][0] != "" else 1
        out.append((x, w, row[x]))
        x += w
    return out


def paint_row(y, before, after, entry, pens):
    """The shortest bytes found for one row from entry (py, px, pen):
    (bytes, (y, x or None, pen)) or None when the row needs nothing."""
    us = units(after)
    need = [any(Visible(before[c]) != Visible(after[c]) for c in range(x, x + w)) for x, w, _ in us]
    if not any(need):
        return None
    n = len(us)
    start = {x: i for i, (x, _, _) in enumerate(us)}
    start[len(after)] = n
    first = need.index(True)
    # best[(i, pen)] = bytes with the units before i done and the cursor at unit i's column
    best = {}

    def offer(i, pen, s):
        k = (i, pen)
        if k not in best or len(best[k].encode()) > len(s.encode()):
            best[k] = s

    py, px, pen0 = entry
    for i in range(first + 1):
        offer(i, pen0, move(py, px, y, us[i][0]))
    done = {}
    cols = len(after)
    for i in range(n + 1):
        states = [(p, s) for (j, p), s in list(best.items()) if j == i]
        for pen, s in states:
            if i == n or not any(need[i:]):
                k = pen
                if k not in done or len(done[k][0].encode()) > len(s.encode()):
                    done[k] = (s, us[i][0] if i < n else None)
                continue
            x, w, cell = us[i]
            ch, attr = cell
            nxt = next(j for j in range(i, n) if need[j])
            # skip unchanged units by a move
            if not need[i]:
                for j in range(i + 1, nxt + 1):
                    offer(j, pen, s + move(y, x, y, us[j][0]))
            # write this unit (blanks keep a pen of the same background)
            wpen = pen if ch == " " and same_blank(pen, attr) else attr
            text = sgr(pen, wpen) + ch
            after_x = x + w
            if after_x < cols:
                offer(i + 1, wpen, s + text)
            else:
                done_key = wpen
                cand = s + text
                if done_key not in done or len(done[done_key][0].encode()) > len(cand.encode()):
                    done[done_key] = (cand, None)
            # the same narrow glyph repeated (rep repeats printable ASCII only)
            if w == 1 and " " <= ch <= "~":
                k = i + 1
                while k < n and us[k][1] == 1 and Visible(us[k][2]) == Visible(cell) and \
                        (ch == " " or us[k][2] == cell):
                    reps = k - i
                    rep = f"\x1b[{reps}b"
                    end = us[k][0] + 1
                    if end < cols:
                        offer(k + 1, wpen, s + text + rep)
                    else:
                        cand = s + text + rep
                        if wpen not in done or len(done[wpen][0].encode()) > len(cand.encode()):
                            done[wpen] = (cand, None)
                    k += 1
            # blanks: erased (the cursor stays), or cleared to the line's end
            if ch == " ":
                bpen = pen if same_blank(pen, attr) else attr
                k = i
                while k < n and us[k][2][0] == " " and same_blank(us[k][2][1], attr):
                    k += 1
                for e in range(i + 1, k + 1):
                    erase = s + sgr(pen, bpen) + f"\x1b[{us[e - 1][0] - x + 1}X"
                    if e == n or not any(need[e:]):
                        if bpen not in done or len(done[bpen][0].encode()) > len(erase.encode()):
                            done[bpen] = (erase, x)
                    else:
                        nxt2 = next(j for j in range(e, n) if need[j])
                        for j in range(e, nxt2 + 1):
                            offer(j, bpen, erase + move(y, x, y, us[j][0]))
                if k == n:
                    clear = s + sgr(pen, bpen) + "\x1b[K"
                    if bpen not in done or len(done[bpen][0].encode()) > len(clear.encode()):
                        done[bpen] = (clear, x)
    pen, (s, endx) = min(done.items(), key=lambda kv: len(kv[1][0].encode()))
    return s, (y if endx is not None else None, endx, pen)


def most_common_blank(screen):
    counts = {}
    for row in screen:
        for cell in row:
            if cell[0] == " ":
                v = Visible(cell)
                counts[v] = counts.get(v, 0) + 1
    return max(counts, key=counts.get) if counts else None


def paint(before, after, entry, order):
    """Bytes for all rows, in the given order ("top" or "cheapest")."""
    out = []
    state = entry
    rows = list(range(len(after)))
    if order == "top":
        for y in rows:
            r = paint_row(y, before[y], after[y], state, None)
            if r:
                out.append(r[0])
                state = r[1]
        return "".join(out)
    left = [y for y in rows if paint_row(y, before[y], after[y], state, None)]
    while left:
        cands = [(paint_row(y, before[y], after[y], state, None), y) for y in left]
        (s, st), y = min(((c, y) for c, y in cands if c), key=lambda t: len(t[0][0].encode()))
        out.append(s)
        state = st
        left.remove(y)
    return "".join(out)


def replay(screen_state, data, target):
    """True when data takes the model from screen_state to target."""
    scr = vt.Screen(len(target[0]), len(target))
    scr.grid = [row[:] for row in screen_state["grid"]]
    scr.normal = scr.alternate = scr.grid
    scr.x, scr.y, scr.attr = screen_state["x"], screen_state["y"], screen_state["attr"]
    scr.wrap_pending = screen_state["wrap"]
    scr.feed(data.encode())
    got = scr.snapshot()
    return all(Visible(a) == Visible(b) for ra, rb in zip(got, target) for a, b in zip(ra, rb))


def state_of(screen):
    """What the search needs of a model screen before a step."""
    return {"grid": screen.snapshot(), "x": screen.x, "y": screen.y, "attr": screen.attr,
            "wrap": screen.wrap_pending}


def shortest(before_state, after):
    """The length of the shortest byte string found, checked by replay; None
    when no candidate reproduced the screen."""
    before = before_state["grid"]
    py = None if before_state["wrap"] else before_state["y"]
    entry = (py, before_state["x"], before_state["attr"])
    found = []
    for order in ("top", "cheapest"):
        found.append(paint(before, after, entry, order))
    blank = most_common_blank(after)
    if blank is not None:
        attr = blank[1]
        cleared = [[(" ", tuple(kv for kv in attr if kv[0] == "bg"))] * len(after[0])
                   for _ in after]
        head = sgr(before_state["attr"], attr) + "\x1b[H\x1b[2J"
        for order in ("top", "cheapest"):
            found.append(head + paint(cleared, after, (0, 0, attr), order))
    good = [s for s in found if replay(before_state, s, after)]
    return min(len(s.encode()) for s in good) if good else None
