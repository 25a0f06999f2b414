#!/usr/bin/env python3
"""Bytes per step against the shortest byte string found, for bootdesk and
livedsk: each program runs on a pty through the benchmark's script (start,
Down within a page, Down at the page's end, PgUp, PgDn, a value list opened
and closed) on the benchmark model (content.py), and per step this prints
the bytes it sent, the shortest string found by shortest.py and their ratio.

The first screen is counted without the terminal's set-up that comes before
the first paint (alternate screen, keypad mode, hidden cursor and the modes
ncurses sets): the leading sequences that set modes only, see setup_length.
The search models xterm (vt.py): on another TERM only the bytes are given.

Usage: limits.py [--build DIR] [--term TERM] [--size 80x25] [--only NAME...]
                 [--no-search] [--dump DIR] [--json FILE] [--callgrind [DIR]]
--dump writes each step's screens and bytes (NAME-TERM-SIZE-NN-STEP.json) for a
search run later without the programs (shortest.py FILE...). --callgrind
[DIR] runs the programs under callgrind instead and gives the instructions
per step (the median of the step's samples) in place of the limit.
"""
import argparse
import fcntl
import glob
import json
import os
import re
import select
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import content  # noqa: E402
import shortest  # noqa: E402
import vt  # noqa: E402

DOWN, PGUP, PGDN, ENTER = b"\x1bOB", b"\x1b[5~", b"\x1b[6~", b"\r"
PAGE = 28  # entries on a grid page of the benchmark model
NAMES = {"start": "first screen", "down": "Down within a page",
         "down_end": "Down at the page's end (page turn)", "page_up": "PgUp",
         "page_down": "PgDn", "list_open": "value list opened",
         "list_close": "value list closed"}
EXTENSION = {"bootdesk": "STA", "livedsk": "STE"}

# Sequences that only set the terminal's modes, as a set-up sends them before
# the first paint: private modes, keypad mode, xterm's title stack, the
# character sets, an attribute reset with nothing after it, insert mode off
# and a scroll region of one line (which xterm ignores).
SETUP = re.compile(rb"\x1b\[\?[0-9;]*[hlc]|\x1b[=>]|\x1b\[22;0;0t|\x1b\([B0]\x1b\[m|\x1b[()][B0]"
                   rb"|\x1b\[0?m|\x0f|\x1b\[4l|\x1b\[1;1r")


def setup_length(data):
    """Bytes of the set-up at the start of data: sequences that only set modes."""
    at = 0
    while True:
        m = SETUP.match(data, at)
        if not m:
            return at
        at = m.end()


def script():
    """The steps as (name or None to leave out, keys)."""
    steps = [("start", b"")] + [("down", DOWN)] * 4
    steps.append((None, DOWN * (PAGE - 5)))  # to the page's last entry
    steps.append(("down_end", DOWN))
    steps += [("page_up", PGUP), ("page_down", PGDN)] * 2
    steps += [("list_open", ENTER), ("list_close", ENTER)] * 2
    return steps


class Run:
    """One program on a pty of the given size, the xterm model fed its output."""

    def __init__(self, argv, cwd, env, cols, rows, slow=1.0):
        self.slow = slow
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        self.master = master
        self.screen = vt.Screen(cols, rows)
        self.name = os.path.basename(argv[-1])
        self.seen = b""
        self.proc = subprocess.Popen(
            argv, cwd=cwd, env=env, stdin=slave, stdout=slave, stderr=slave,
            start_new_session=True, close_fds=True,
            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)

    def settle(self, first, quiet=0.2):
        """Reads until the program is quiet; the bytes read."""
        out = b""
        deadline = time.monotonic() + first
        while True:
            timeout = quiet if out else deadline - time.monotonic()
            if timeout <= 0:
                break
            r, _, _ = select.select([self.master], [], [], timeout)
            if not r:
                break
            try:
                data = os.read(self.master, 65536)
            except OSError:
                break
            if not data:
                break
            out += data
        return out

    def step(self, keys):
        """Sends keys; (screen state before, bytes the program wrote). A
        program that has ended (a terminal it cannot drive, a size it refuses
        to work at) ends the run with what it said."""
        state = shortest.state_of(self.screen)
        if self.proc.poll() is not None:
            said = self.seen.decode("utf-8", "replace").strip()[-300:]
            sys.exit(f"{self.name} ended (status {self.proc.returncode}) before the script did: "
                     f"{said}")
        if keys:
            os.write(self.master, keys)
        data = self.settle(self.slow * (5.0 if not keys else 2.0),
                           self.slow * (0.6 if not keys else 0.2))
        self.seen = (self.seen + data)[-4096:]
        return state, data

    def end(self):
        try:
            os.killpg(self.proc.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        self.proc.wait(timeout=30)
        os.close(self.master)


def prepare(name, build, tmp, term):
    """The program's folder with the benchmark model, chosen once so that a
    start opens its grid; (argv, cwd, env)."""
    folder = tmp / name
    folder.mkdir()
    (folder / "bench.toml").write_text(content.model_source() + "\n", encoding="utf-8")
    subprocess.run([str(build / "bin/qbmodel"), "build", str(folder / "bench.toml"),
                    str(folder / f"BENCH.{EXTENSION[name]}"), "--program", name], check=True)
    config = tmp / "config/quillarbridge"
    config.mkdir(parents=True, exist_ok=True)
    (config / "ports").write_text(f"LPT1 = file:{tmp}/lpt1.prn\n")
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(tmp), "TERM": term,
           "LANG": "C.UTF-8", "XDG_CONFIG_HOME": str(tmp / "config")}
    argv = [str(build / "bin" / name)]
    run = Run(argv, str(folder), env, 80, 25)
    run.step(b"")
    while not (folder / f"{name.upper()}.DEF").exists():
        run.step(ENTER)  # the printer list, then (bootdesk) the mode list
        if run.screen.text().count("═") > 200:
            break
    run.end()
    if not (folder / f"{name.upper()}.DEF").exists():
        sys.exit(f"{name} did not remember the benchmark model")
    return argv, str(folder), env


def instructions(run, folder, seen):
    """Instructions since the last dump of a program under callgrind (which
    zeroes its counters), or None when it could not be reached."""
    subprocess.run(["callgrind_control", "-d", str(run.proc.pid)], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=30)
    total = None
    # the dump is written by the program's own thread: wait for it to appear
    for _ in range(100):
        fresh = [f for f in sorted(glob.glob(f"{folder}/cg.out.*")) if f not in seen]
        if fresh:
            break
        time.sleep(0.05)
    for f in fresh:
        seen.add(f)
        m = re.search(r"^(?:summary|totals): (\d+)", Path(f).read_text(errors="replace"), re.M)
        total = (total or 0) + (int(m.group(1)) if m else 0)
    return total


def measure(name, argv, cwd, env, cols, rows, search, dump, callgrind=None):
    """Per step name, the list of (sent, limit or instructions or None)."""
    if callgrind:
        # dumps of an earlier run in the same folder would be counted as this one's
        for f in glob.glob(f"{callgrind}/cg.out*"):
            os.unlink(f)
        argv = ["valgrind", "--tool=callgrind", "--quiet",
                f"--callgrind-out-file={callgrind}/cg.out"] + argv
    run = Run(argv, cwd, env, cols, rows, slow=8.0 if callgrind else 1.0)
    seen = set()
    out = {}
    for n, (step, keys) in enumerate(script()):
        state, data = run.step(keys)
        paint = data[setup_length(data):] if step == "start" else data
        if step == "start":
            run.screen.feed(data[:len(data) - len(paint)])
            state = shortest.state_of(run.screen)
        run.screen.feed(paint)
        if step is None:
            if callgrind:
                instructions(run, callgrind, seen)
            continue
        after = run.screen.snapshot()
        if callgrind:
            limit = instructions(run, callgrind, seen)
            print(f"{name} step {n} ({step}): {limit} instructions", file=sys.stderr)
        else:
            limit = shortest.shortest(state, after) if search and paint else None
        out.setdefault(step, []).append((len(paint), limit))
        if dump:
            dump.mkdir(parents=True, exist_ok=True)
            (dump / f"{name}-{env['TERM']}-{cols}x{rows}-{n:02d}-{step}.json").write_text(json.dumps(
                {"program": name, "step": step, "state": state, "after": after,
                 "sent": paint.decode("utf-8", "surrogateescape")}, ensure_ascii=False))
    run.end()
    return out


def span(xs):
    """A value or a range of values as text."""
    lo, hi = min(xs), max(xs)
    return f"{lo}" if lo == hi else f"{lo}–{hi}"


def size_of(text):
    """COLSxROWS as a pair of numbers, at least 80 x 24 (the programs show only
    a notice on a smaller terminal)."""
    m = re.fullmatch(r"(\d+)x(\d+)", text)
    if not m or int(m.group(1)) < 80 or int(m.group(2)) < 24:
        raise argparse.ArgumentTypeError(f"{text!r}: want COLSxROWS, at least 80x24")
    return int(m.group(1)), int(m.group(2))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0].replace("\n", " "))
    ap.add_argument("--build", default="build", help="the build folder (default build)")
    ap.add_argument("--term", default="xterm-256color",
                    help="TERM for the programs; the search runs on xterm's entries only")
    ap.add_argument("--size", default="80x25", type=size_of,
                    help="the terminal's columns x rows (at least 80x24)")
    ap.add_argument("--only", nargs="*", default=["bootdesk", "livedsk"],
                    help="the programs to run (default both)")
    ap.add_argument("--no-search", action="store_true", help="the bytes only")
    ap.add_argument("--dump", help="folder for the steps' screens and bytes")
    ap.add_argument("--json", help="file for the figures")
    ap.add_argument("--callgrind", nargs="?", const="", metavar="DIR",
                    help="instructions per step (under callgrind) in place of the limit; "
                         "the dumps are kept in DIR/NAME when given (cg.out.N: dump N)")
    args = ap.parse_args()
    build = Path(args.build).resolve()
    cols, rows = args.size
    search = not args.no_search and args.term.startswith("xterm") and args.callgrind is None
    results = {}
    with tempfile.TemporaryDirectory(prefix="qb-limits-") as t:
        for name in args.only:
            argv, cwd, env = prepare(name, build, Path(t), args.term)
            folder = None
            if args.callgrind is not None:
                folder = Path(args.callgrind or t) / (name if args.callgrind else f"cg-{name}")
                folder.mkdir(parents=True, exist_ok=True)
            results[name] = measure(name, argv, cwd, env, cols, rows, search and not folder,
                                    Path(args.dump) if args.dump else None, folder)
    print(f"TERM={args.term}, {cols} x {rows}")
    what = "instructions" if args.callgrind is not None else "limit"
    print("| Step | " + " | ".join(f"{n} sent | {what} | ratio" for n in results) + " |")
    print("|---|" + "---|---|---|" * len(results))
    table = {}
    for step, label in NAMES.items():
        cells = []
        for name, r in results.items():
            samples = r.get(step, [])
            sent = [s for s, _ in samples]
            limits = [lim for _, lim in samples if lim]
            ratios = [s / lim for s, lim in samples if lim and args.callgrind is None]
            table.setdefault(name, {})[step] = {"sent": sent, what: limits}
            shown = f"{statistics.median(limits):.0f}" if args.callgrind is not None and limits else \
                (span(limits) if limits else "—")
            cells += [span(sent) if sent else "—", shown,
                      f"{statistics.median(ratios):.2f}" if ratios else "—"]
        print(f"| {label} | " + " | ".join(cells) + " |")
    if args.json:
        Path(args.json).write_text(json.dumps({"term": args.term, "size": [cols, rows],
                                               "steps": table}, indent=1))


if __name__ == "__main__":
    main()
