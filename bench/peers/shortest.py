#!/usr/bin/env python3
"""The shortest byte string found that turns one screen of the xterm model
(vt.py) into another, for TERM=xterm-256color.

What it may send: xterm-256color's own sequences. Moves: cup, hpa, vpa, cuf,
cub, cuu, cud with a count, cuf1, cub1 (BS), cuu1, ri (ESC M), cud1 (a line
feed, which keeps the column), cr, home, ht and cbt (tab stops every 8
columns), and the line crossing of autowrap (a character written after the
last column lands at the next row's start). Text: characters, rep after a
printable ASCII character, ech, el, a clear of the screen, SGR changes with
several attributes in one sequence (from the current look, or from a reset).

How it searches: a row is painted in passes, each a shortest path over the
row's columns from the cursor and look it starts with (dp_row): cells left
as they are, moved over, written again where that bridges a gap more
cheaply, repeated, erased (ech or el, in any background the row needs, also
over text that is written afterwards) and written. A pass may leave the
cells of other looks to a later one (all of one colour first). Whole
paints are sequences of passes, found by a beam search over which row comes
next (the next ones below, the nearest above, those that start in the look
the terminal has) and where each pass leaves the cursor; a first screen may
start with a clear in its commonest backgrounds. Every result is replayed
through vt.Screen and must show the target screen; the true limit can only
be lower. Only the cells count: the terminal's set-up and the cursor's last
place are left out.

Used by peers.py and limits.py through state_of(screen) and
shortest(state, after); run as a script on the step files limits.py --dump
writes, it prints what it finds for each.
"""
import heapq
import json
import sys

import vt

Visible = vt.Screen.visible
TAB = 8
# What the search may use (all on; off only to weigh what each gains).
FEATURES = {"wrap": True, "passes": True, "erase_over_text": True, "reorder": True}
# Attribute numbers and the SGR parameter that ends each.
ENDS = {1: 22, 2: 22, 3: 23, 4: 24, 5: 25, 7: 27, 8: 28, 9: 29}


def sgr_params(attr):
    """The SGR parameters that set attr's parts."""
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
        best = "\x1b[" + ";".join(["0"] + sgr_params(attr)) + "m" if attr else "\x1b[m"
        parts = []
        ok = True
        for k in a:
            if k in b:
                continue
            if k in ("fg", "bg"):
                parts.append("39" if k == "fg" else "49")
            elif k in ENDS:
                parts.append(str(ENDS[k]))
            else:
                ok = False
        # 22 ends bold and faint together: set again the one that stays.
        diff = tuple((k, v) for k, v in attr
                     if a.get(k) != v or (k in (1, 2) and "22" in parts))
        parts += sgr_params(diff)
        cand = "\x1b[" + ";".join(parts) + "m"
        if ok and parts and len(cand) < len(best):
            best = cand
        _sgr_cache[key] = best
    return _sgr_cache[key]


def same_blank(a, b):
    """True when blanks in looks a and b show the same."""
    return Visible((" ", a)) == Visible((" ", b))


def bg_of(attr):
    """What a blank in attr shows (its background and reverse)."""
    return Visible((" ", attr))[1]


def erased(attr):
    """What a cell erased in look attr shows: its background (never reverse)."""
    return bg_of(tuple(kv for kv in attr if kv[0] == "bg"))


def blen(s):
    return len(s.encode())


def _dijkstra(n, start, edges):
    """Shortest strings from start to every node 0..n-1 (the first found of
    the shortest, None where unreachable); edges(node) gives (string, next node)."""
    best = [None] * n
    cost = [None] * n
    best[start], cost[start] = "", 0
    heap = [(0, start)]
    while heap:
        c, u = heapq.heappop(heap)
        if c > cost[u]:
            continue
        for piece, v in edges(u):
            t = c + len(piece)  # the moves are ASCII
            if cost[v] is None or t < cost[v]:
                cost[v], best[v] = t, best[u] + piece
                heapq.heappush(heap, (t, v))
    return best


class Moves:
    """Shortest cursor moves on a terminal of cols x rows (scroll region the
    whole screen, tab stops every 8 columns)."""

    def __init__(self, cols, rows):
        self.cols, self.rows = cols, rows
        self._h = {}
        self._v = {}
        self._cache = {}

    def _hedges(self, x):
        cols = self.cols
        out = [("\r", 0)]
        if x + 1 < cols:
            out.append(("\x1b[C", x + 1))
            out.append(("\t", min(cols - 1, (x // TAB + 1) * TAB)))
        if x > 0:
            out.append(("\b", x - 1))
            out.append(("\x1b[Z", ((x - 1) // TAB) * TAB))
        for t in range(cols):
            if t != x:
                out.append((f"\x1b[{t + 1}G", t))
            if t > x + 1:
                out.append((f"\x1b[{t - x}C", t))
            if t < x - 1:
                out.append((f"\x1b[{x - t}D", t))
        return out

    def _vedges(self, y):
        out = []
        if y + 1 < self.rows:
            out += [("\n", y + 1)]
        if y > 0:
            out += [("\x1bM", y - 1)]
        for t in range(self.rows):
            if t != y:
                out.append((f"\x1b[{t + 1}d", t))
            if t > y + 1:
                out.append((f"\x1b[{t - y}B", t))
            if t < y - 1:
                out.append((f"\x1b[{y - t}A", t))
        return out

    def h(self, x0, x1):
        if x0 not in self._h:
            row = _dijkstra(self.cols, x0, self._hedges)
            self._h[x0] = (row, [len(m) for m in row])
        return self._h[x0][0][x1]

    def hlen(self, x0, x1):
        """The length of h(x0, x1)."""
        if x0 not in self._h:
            self.h(x0, x1)
        return self._h[x0][1][x1]

    def v(self, y0, y1):
        if y0 not in self._v:
            self._v[y0] = _dijkstra(self.rows, y0, self._vedges)
        return self._v[y0][y1]

    def move(self, cur, y, x):
        """The shortest move from cur ((y, x) or None when unknown) to (y, x)."""
        key = (cur, y, x)
        r = self._cache.get(key)
        if r is None:
            cands = [f"\x1b[{y + 1};{x + 1}H" if (y, x) != (0, 0) else "\x1b[H"]
            if cur is not None:
                cy, cx = cur
                if (cy, cx) == (y, x):
                    cands.append("")
                cands.append(self.v(cy, y) + self.h(cx, x))
            cands.append("\x1b[H" + self.v(0, y) + self.h(0, x))
            r = min(cands, key=lambda s: (blen(s), s))
            self._cache[key] = r
        return r


def units(row):
    """The row's glyphs as (column, width)."""
    out, x = [], 0
    while x < len(row):
        w = 2 if x + 1 < len(row) and row[x + 1][0] == "" and row[x][0] != "" else 1
        out.append((x, w))
        x += w
    return out


class RowJob:
    """What is fixed about one row of the target: its glyphs and looks."""

    def __init__(self, y, trow):
        self.y = y
        self.trow = trow
        self.units = units(trow)
        self.n = len(self.units)
        self.cols = len(trow)
        self.xs = [x for x, _ in self.units] + [self.cols]
        self.text = []   # the bytes of each glyph
        self.attr = []   # the look it is written in
        self.blank = []  # what a blank glyph shows, None for others
        self.vis = []
        for x, w in self.units:
            ch, attr = trow[x]
            self.text.append(ch)
            self.attr.append(attr)
            self.blank.append(bg_of(attr) if ch == " " else None)
            self.vis.append(tuple(Visible(trow[c]) for c in range(x, x + w)))
        self.tlen = [blen(t) for t in self.text]
        # The last glyph a repeat of each can reach: one-column glyphs that
        # show the same (text in the same look), -1 from the next that differs.
        # rep repeats printable ASCII only, as on terminals that take xterm's
        # entry but repeat nothing else (tmux).
        self.same_end = list(range(self.n))
        for k in range(self.n - 2, -1, -1):
            a, b = self.units[k], self.units[k + 1]
            if a[1] == 1 and b[1] == 1 and " " <= self.text[k] <= "~" and \
                    self.vis[k][0] == self.vis[k + 1][0] and (
                    self.blank[k] is not None or self.attr[k] == self.attr[k + 1]):
                self.same_end[k] = self.same_end[k + 1]
        # Where each run of blanks in one background ends.
        self.blank_ends = {}
        for k in range(self.n):
            b = self.blank[k]
            if b is not None and (k + 1 == self.n or self.blank[k + 1] != b):
                self.blank_ends.setdefault(b, []).append(k + 1)

    def cls(self, k):
        """The kind of look a glyph needs: its look, or its background for a blank."""
        return ("blank", self.blank[k]) if self.blank[k] is not None else self.attr[k]

    def needs(self, row):
        """Per glyph, True when the row (as the terminal shows it) differs."""
        out = []
        for k, (x, w) in enumerate(self.units):
            out.append(any(Visible(row[c]) != self.vis[k][c - x] for c in range(x, x + w)))
        return out


_sgr_lens = {}


def _sgr_len(pen, attr):
    """The length of sgr(pen, attr)."""
    if pen == attr:
        return 0
    key = (pen, attr)
    if key not in _sgr_lens:
        _sgr_lens[key] = len(sgr(pen, attr))
    return _sgr_lens[key]


# How far before the next glyph to write a move may stop, to write the
# glyphs between again; how many ends an erase from one glyph tries.
REPRINT = 8
ERASE_ENDS = 6


def dp_row(job, row, need, cur, pen0, wrap, mv, penset=None, keep=4):
    """Shortest passes over one row from the cursor cur ((y, x) or None),
    look pen0 and wrap (the cursor waits after the last column of the row
    above). penset: the kinds of look (RowJob.cls) this pass must write, None
    for all; the other glyphs may be left for a later pass. Returns up to keep
    exits as (bytes, ops, (x, pen, pending)), cheapest first; ops describe
    what the pass writes (for apply_ops and the bytes)."""
    n, xs, y = job.n, job.xs, job.y
    allowed = [True] * n if penset is None else [job.cls(k) in penset for k in range(n)]
    must0 = [need[k] and allowed[k] for k in range(n)]
    if not any(must0):
        return []
    next0 = [n] * (n + 1)
    for k in range(n - 1, -1, -1):
        next0[k] = k if must0[k] else next0[k + 1]
    blank = job.blank
    # per background, the glyphs before k that are blanks of it to be written
    prefix = {}

    def must_blanks(bq, i, j):
        if bq not in prefix:
            acc, c = [0], 0
            for k in range(n):
                c += 1 if must0[k] and blank[k] == bq else 0
                acc.append(c)
            prefix[bq] = acc
        acc = prefix[bq]
        return acc[j] - acc[i]

    def next_must(i, e, b):
        k = i
        while k < e and k < n:
            if allowed[k] and blank[k] != b:
                return k
            k += 1
        return next0[k] if k <= n else n

    table = [dict() for _ in range(n + 1)]
    exits = {}

    def offer(i, key, cost, path):
        t = table[i]
        old = t.get(key)
        if old is None or old[0] > cost:
            t[key] = (cost, path)

    def leave(x, pen, pending, cost, path):
        k = (x, pen, pending)
        old = exits.get(k)
        if old is None or old[0] > cost:
            exits[k] = (cost, path)

    first = next0[0]
    if wrap and FEATURES["wrap"]:
        offer(0, (pen0, 0, None, "wrap"), 0, None)
    for j in range(first + 1):
        s = mv.move(cur, y, xs[j])
        offer(j, (pen0, 0, None, ""), blen(s), (None, ("m", s)))

    for i in range(n + 1):
        if not table[i]:
            continue
        if i < n:
            for (pen, e, b, flag), (cost, path) in list(table[i].items()):
                if flag:
                    continue
                looks = [pen]
                k = next(  # the first blank from here on this pass must write
                    (k for k in range(i, n) if blank[k] is not None and must0[k]), None)
                if k is None:
                    continue
                if blank[k] != erased(pen):
                    looks = [job.attr[k]]
                for q in looks:
                    bq = erased(q)
                    ends = [j for j in job.blank_ends.get(bq, []) if j > k][:ERASE_ENDS] + [n]
                    for j in ends:
                        if not FEATURES["erase_over_text"] and any(
                                blank[t] != bq for t in range(i, j)):
                            continue
                        if (j <= e and b == bq) or e > j or not must_blanks(bq, i, j):
                            continue
                        s = sgr(pen, q) + ("\x1b[K" if j == n else f"\x1b[{xs[j] - xs[i]}X")
                        offer(i, (q, j, bq, "erased"), cost + blen(s),
                              (path, ("e", s, xs[i], xs[j], q)))
        for (pen, e, b, flag), (cost, path) in list(table[i].items()):
            if e <= i:
                e, b = 0, None
            nm = next_must(i, e, b) if i < n else n
            if nm >= n and flag != "wrap":
                leave(xs[i] if i < n else job.cols - 1, pen, False, cost, path)
                continue
            if i >= n:
                continue
            key_rest = (e, b, "")
            if flag != "wrap":
                # moves over glyphs that need nothing: to the next to write,
                # or to a few before it, written again from there
                hl = mv.hlen
                for j in range(max(i + 1, nm - REPRINT), nm + 1):
                    offer(j, (pen,) + key_rest, cost + hl(xs[i], xs[j]),
                          (path, ("m", xs[i], xs[j])))
            # write this glyph (a blank keeps a look of the same background)
            wpen = pen if blank[i] is not None and same_blank(pen, job.attr[i]) else job.attr[i]
            s = sgr(pen, wpen) + job.text[i]
            c2 = cost + _sgr_len(pen, wpen) + job.tlen[i]
            p2 = (path, ("w", s, i, i + 1, wpen))
            if i + 1 == n:
                leave(job.cols - 1, wpen, True, c2, p2)
            else:
                offer(i + 1, (wpen,) + key_rest, c2, p2)
            # the same one-column glyph repeated: to the last that must be
            # written in the run, or to the run's end
            end = job.same_end[i]
            if end > i:
                last = max((k for k in range(i + 1, end + 1) if must0[k]), default=None)
                for k in sorted({end} | ({last} if last else set())):
                    r = f"\x1b[{k - i}b"
                    pk = (path, ("w", s + r, i, k + 1, wpen))
                    if k + 1 == n:
                        leave(job.cols - 1, wpen, True, c2 + len(r), pk)
                    else:
                        offer(k + 1, (wpen,) + key_rest, c2 + len(r), pk)
    out = []
    for (x, pen, pending), (cost, path) in sorted(exits.items(), key=lambda kv: kv[1][0])[:keep]:
        ops = []
        while path is not None:
            path, op = path
            ops.append(op)
        ops.reverse()
        out.append((cost, ops, (x, pen, pending)))
    return out


def op_text(op, mv):
    """The bytes of one op of dp_row."""
    if op[0] == "m" and len(op) == 3:
        return mv.h(op[1], op[2])
    return op[1]


def apply_ops(job, row, ops):
    """The row as the terminal shows it after a pass's ops."""
    row = list(row)
    for op in ops:
        if op[0] == "w":
            _, _, i, j, pen = op
            for k in range(i, j):
                x, w = job.units[k]
                ch = job.text[i] if k > i else job.text[k]
                if w == 2:
                    row[x] = (ch, pen)
                    row[x + 1] = ("", pen)
                else:
                    row[x] = (ch, pen)
        elif op[0] == "e":
            _, _, x0, x1, q = op
            blank = (" ", tuple(kv for kv in q if kv[0] == "bg"))
            for c in range(x0, x1):
                row[c] = blank
    return row


class Plan:
    """A paint in the making: the bytes so far and what the terminal shows."""
    __slots__ = ("cost", "pieces", "rows", "needs", "cur", "pen", "wrap", "est")

    def __init__(self, cost, pieces, rows, needs, cur, pen, wrap, est):
        self.cost, self.pieces, self.rows, self.needs = cost, pieces, rows, needs
        self.cur, self.pen, self.wrap, self.est = cur, pen, wrap, est

    def text(self):
        out = []
        p = self.pieces
        while p is not None:
            p, s = p
            out.append(s)
        return "".join(reversed(out))


class Search:
    """The beam search over passes for one step."""

    def __init__(self, jobs, mv, beam=12):
        self.jobs, self.mv, self.beam = jobs, mv, beam
        self._est = {}
        self._dp = {}

    def needs(self, y, row):
        return self.jobs[y].needs(row)

    def estimate(self, y, row, need):
        """A row's own bytes without its first move: its best pass from
        just before its first change, in that change's look."""
        if not any(need):
            return 0
        key = (y, tuple(need), tuple(row))
        if key not in self._est:
            job = self.jobs[y]
            first = need.index(True)
            r = dp_row(job, row, need, (y, job.xs[first]), job.attr[first], False, self.mv,
                       keep=1)
            self._est[key] = r[0][0] + 2 if r else 0
        return self._est[key]

    def run_dp(self, plan, y, penset, keep):
        job = self.jobs[y]
        row, need = plan.rows[y], plan.needs[y]
        key = (y, tuple(row), plan.cur, plan.pen, plan.wrap == y, penset, keep)
        r = self._dp.get(key)
        if r is None:
            r = dp_row(job, row, need, plan.cur, plan.pen, plan.wrap == y, self.mv, penset, keep)
            self._dp[key] = r
        return r

    def successors(self, plan):
        left = [y for y, nd in enumerate(plan.needs) if nd is not None and any(nd)]
        if not left:
            return []
        cy = plan.cur[0] if plan.cur is not None else -1
        below = [y for y in left if y > cy][:2]
        above = [y for y in left if y <= cy][-1:]
        same = [y for y in left if self.first_look(plan, y) == plan.pen][:2]
        rows = list(dict.fromkeys(below + above + same + left[:1]))
        if not FEATURES["reorder"]:
            rows = left[:1]
        out = []
        for y in rows:
            job = self.jobs[y]
            need = plan.needs[y]
            kinds = []
            for k in range(job.n):
                if need[k]:
                    c = job.cls(k)
                    if c not in kinds:
                        kinds.append(c)
            looks = [c for c in kinds if c[0] != "blank"]
            passes = [None]
            if len(looks) > 1 and FEATURES["passes"]:
                for c in looks:
                    blanks = [b for b in kinds if b[0] == "blank" and b[1] == bg_of(c)]
                    passes.append(frozenset([c] + blanks))
            for penset in passes:
                for cost, ops, (x, pen, pending) in self.run_dp(plan, y, penset, 3 if penset is None else 2):
                    row = apply_ops(job, plan.rows[y], ops)
                    need = job.needs(row)
                    if need == plan.needs[y]:
                        continue  # a pass that changed nothing
                    rows2 = list(plan.rows)
                    rows2[y] = row
                    needs2 = list(plan.needs)
                    needs2[y] = need
                    est = plan.est - self.estimate(y, plan.rows[y], plan.needs[y]) + \
                        self.estimate(y, row, need)
                    s = "".join(op_text(op, self.mv) for op in ops)
                    cur = (y, x)
                    out.append(Plan(plan.cost + cost, (plan.pieces, s), rows2, needs2, cur, pen,
                                    y + 1 if pending else None, est))
        return out

    def first_look(self, plan, y):
        need = plan.needs[y]
        job = self.jobs[y]
        k = need.index(True)
        return job.attr[k]

    def best(self, starts):
        frontier = starts
        done = []
        while frontier:
            nxt = []
            bound = min((p.cost for p in done), default=None)
            for plan in frontier:
                if not any(any(nd) for nd in plan.needs if nd is not None):
                    done.append(plan)
                    continue
                # every pass costs bytes: a plan as dear as a whole one is done with
                if bound is None or plan.cost < bound:
                    nxt.extend(self.successors(plan))
            seen = {}
            for p in nxt:
                key = (tuple(tuple(nd) if nd is not None else None for nd in p.needs), p.cur,
                       p.pen, p.wrap)
                if key not in seen or seen[key].cost > p.cost:
                    seen[key] = p
            frontier = sorted(seen.values(), key=lambda p: p.cost + p.est)[:self.beam]
        done.sort(key=lambda p: p.cost)
        return done


def most_common_blanks(screen, count=2):
    counts = {}
    for row in screen:
        for cell in row:
            if cell[0] == " ":
                v = bg_of(cell[1])
                counts[v] = counts.get(v, 0) + 1
    return sorted(counts, key=counts.get, reverse=True)[:count]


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


_moves = {}
# The beam searches run, the best result kept: rows top to bottom, and rows
# in any order with beams of several widths (a wider beam is not always better).
CONFIGS = [(False, 12), (True, 4), (True, 12), (True, 32)]


def find(before_state, after):
    """The shortest byte string found that replays to after, or None."""
    rows, cols = len(after), len(after[0])
    mv = _moves.setdefault((cols, rows), Moves(cols, rows))
    before = before_state["grid"]
    jobs = [RowJob(y, after[y]) for y in range(rows)]
    search = Search(jobs, mv)
    cur = None if before_state["wrap"] else (before_state["y"], before_state["x"])
    pen = tuple(before_state["attr"])
    starts = []

    def start(grid, prefix, cur, pen):
        needs = [jobs[y].needs(grid[y]) for y in range(rows)]
        est = sum(search.estimate(y, grid[y], needs[y]) for y in range(rows))
        return Plan(blen(prefix), (None, prefix), list(grid), needs, cur, pen, None, est)

    starts.append(start(before, "", cur, pen))
    changed = sum(1 for y in range(rows) for a, b in zip(before[y], after[y])
                  if Visible(a) != Visible(b))
    if changed > rows * cols // 3:
        for b in most_common_blanks(after):
            look = next(c[1] for row in after for c in row if c[0] == " " and bg_of(c[1]) == b)
            look = tuple(kv for kv in look if kv[0] in ("bg", 7))
            blank = (" ", tuple(kv for kv in look if kv[0] == "bg"))
            grid = [[blank] * cols for _ in range(rows)]
            head = sgr(pen, look)
            starts.append(start(grid, head + "\x1b[2J", cur, look))
            starts.append(start(grid, head + "\x1b[H\x1b[2J", (0, 0), look))
    found = []
    for reorder, width in CONFIGS:
        FEATURES["reorder"], search.beam = reorder, width
        for plan in search.best(starts):
            s = plan.text()
            if replay(before_state, s, after):
                found.append(s)
                break
    FEATURES["reorder"] = True
    return min(found, key=blen) if found else None


def shortest(before_state, after):
    """The length of the shortest byte string found, checked by replay; None
    when no candidate reproduced the screen."""
    s = find(before_state, after)
    return blen(s) if s is not None else None


def _tuples(v):
    return tuple(_tuples(x) for x in v) if isinstance(v, list) else v


def load_step(path):
    """A step file of limits.py --dump: (state, after, bytes sent)."""
    d = json.loads(open(path, encoding="utf-8").read())

    def cell(c):
        return (c[0], tuple((k, _tuples(v)) for k, v in c[1]))
    st = d["state"]
    st["grid"] = [[cell(c) for c in r] for r in st["grid"]]
    st["attr"] = tuple((k, _tuples(v)) for k, v in st["attr"])
    after = [[cell(c) for c in r] for r in d["after"]]
    return st, after, d["sent"].encode("utf-8", "surrogateescape")


def main():
    """Searches each step file named and prints what it finds."""
    import argparse
    import time
    ap = argparse.ArgumentParser(
        description="The shortest byte string found for each step file of limits.py --dump.")
    ap.add_argument("-v", "--verbose", action="store_true", help="print each string found")
    ap.add_argument("steps", nargs="+", metavar="STEP.json")
    args = ap.parse_args()
    for path in args.steps:
        st, after, sent = load_step(path)
        t = time.monotonic()
        s = find(st, after)
        print(f"{path}: sent {len(sent)}, found {blen(s) if s else None} "
              f"({time.monotonic() - t:.1f} s)")
        if args.verbose or len(args.steps) == 1:
            print(repr(s))


if __name__ == "__main__":
    main()
