#!/usr/bin/env python3
"""Side-by-side benchmark: bootdesk, dialog --menu and kconfig-mconf on the
same 40 settings, each driven through a pty at 80 x 25 (TERM=xterm-256color,
LANG=C.UTF-8) with the same keys.

Each program runs the same script: start to the first full screen, Down within
a page, Down at the page's last entry, page switches (PgUp/PgDn), and a value
list opened and closed with Enter (dialog's menu has none). Per step it counts
the bytes the program wrote, the screen cells that changed (through a small
xterm model), the read() chunks on the pty master, the write calls (a run
under strace), the instructions (a run under callgrind, dumped with
callgrind_control after each step, which zeroes the counters), the time from
the key to the last byte (median over the plain runs) and the peak resident
memory of the plain runs (VmHWM).

Usage: peers.py --build BUILD_DIR [--runs N] [--out DIR] [--only NAME...] [--profiles]
(--profiles keeps each program's callgrind dumps, one per step in script
order, in OUT/callgrind-NAME/ for callgrind_annotate.)
"""
import argparse
import fcntl
import glob
import json
import os
import re
import select
import shutil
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
import report  # noqa: E402
import shortest  # noqa: E402
import vt  # noqa: E402

COLS, ROWS = 80, 25
DOWN, UP, PGUP, PGDN, ENTER = b"\x1bOB", b"\x1bOA", b"\x1b[5~", b"\x1b[6~", b"\r"
STEPS = ["start", "idle", "down", "down_end", "page_up", "page_down", "list_open", "list_close"]
STEP_NAMES = {"start": "start to first full screen", "idle": "no key (what measuring adds)",
              "down": "Down within a page",
              "down_end": "Down at the page's end", "page_up": "PgUp (to the first page)",
              "page_down": "PgDn (to the second page)",
              "list_open": "value list opened (Enter)", "list_close": "value list closed (Enter)"}


class Program:
    """One program under test: how to start it and its page size."""

    def __init__(self, name, argv, cwd, env, page, has_list):
        self.name, self.argv, self.cwd, self.env = name, argv, cwd, env
        self.page, self.has_list = page, has_list  # entries on the first page


class Run:
    """One program on a pty; collects output and screen changes per step."""

    def __init__(self, prog, wrap=(), quiet=0.15, first=3.0):
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        self.master, self.quiet, self.first = master, quiet, first
        self.screen = vt.Screen(COLS, ROWS)
        self.t0 = time.monotonic()
        self.proc = subprocess.Popen(
            list(wrap) + prog.argv, cwd=prog.cwd, env=prog.env, stdin=slave, stdout=slave,
            stderr=slave, start_new_session=True, close_fds=True,
            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)

    def settle(self, start, quiet):
        """Reads until the program is quiet; (bytes, chunks, seconds to last byte)."""
        total = chunks = 0
        last = start
        deadline = start + self.first
        while True:
            timeout = (last + quiet if total else deadline) - time.monotonic()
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
            last = time.monotonic()
            total += len(data)
            chunks += 1
            self.screen.feed(data)
        return total, chunks, (last - start) if total else 0.0

    def step(self, keys, search=False):
        """Sends keys and waits; with search, also the shortest byte string
        found for the step's change of screen (see shortest.py)."""
        state = shortest.state_of(self.screen)
        before = self.screen.snapshot()
        start = time.monotonic()
        if keys:
            os.write(self.master, keys)
        elif keys == b"":
            start = self.t0
        nbytes, chunks, secs = self.settle(start, self.quiet * (4 if keys == b"" else 1))
        after = self.screen.snapshot()
        sample = {"bytes": nbytes, "chunks": chunks, "seconds": secs,
                  "cells": vt.Screen.changed(before, after)}
        if search:
            sample["shortest"] = shortest.shortest(state, after) if nbytes else 0
        return sample

    def peak_rss_kib(self):
        """VmHWM of the program (getrusage of a forked child would count the
        parent's pages copied before exec)."""
        try:
            status = Path(f"/proc/{self.proc.pid}/status").read_text()
            return int(re.search(r"^VmHWM:\s+(\d+)", status, re.M).group(1))
        except (OSError, AttributeError):
            return 0

    def end(self):
        rss = self.peak_rss_kib()
        try:
            os.killpg(self.proc.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        self.proc.wait(timeout=30)
        os.close(self.master)
        return rss


def script(prog):
    """The steps of the run as (step name or None to discard, keys)."""
    steps = [("start", b""), ("idle", None)] + [("down", DOWN)] * 4
    steps.append((None, DOWN * (prog.page - 5)))  # to the page's last entry
    steps.append(("down_end", DOWN))
    steps += [("page_up", PGUP), ("page_down", PGDN)] * 2
    if prog.has_list:
        steps += [("list_open", ENTER), ("list_close", ENTER)] * 2
    return steps


def drive(prog, wrap=(), quiet=0.15, first=3.0, after_step=None, search=False):
    """Runs the script once; the samples per step, the peak RSS and the final screen."""
    run = Run(prog, wrap, quiet, first)
    samples = {s: [] for s in STEPS}
    for name, keys in script(prog):
        sample = run.step(keys, search=search and name is not None)
        if after_step:
            after_step(run, sample)
        if name:
            samples[name].append(sample)
    screen = run.screen.text()
    rss = run.end()
    return samples, rss, screen


def writes_per_step(prog, tmp):
    """Write calls per step, from a run under strace (the log is flushed per line)."""
    log = tmp / f"{prog.name}.strace"
    counts = []

    def count(run, sample):
        lines = log.read_text(errors="replace").count("\n") if log.exists() else 0
        sample["writes"] = lines - sum(counts)
        counts.append(sample["writes"])

    samples, _, _ = drive(prog, ["strace", "-qq", "-e", "trace=write,writev", "-e", "signal=none",
                                 "-o", str(log)], quiet=0.3, first=5.0, after_step=count)
    return {s: [x["writes"] for x in v] for s, v in samples.items()}


def instructions_per_step(prog, tmp):
    """Instructions per step: callgrind dumps after each step zero its counters."""
    out = tmp / f"cg-{prog.name}"
    out.mkdir()
    seen = []

    def dump(run, sample):
        pid = run.proc.pid
        subprocess.run(["callgrind_control", "-d", str(pid)], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=30)
        files = sorted(glob.glob(f"{out}/cg.out.*"), key=lambda f: int(f.rsplit(".", 1)[1]))
        new = [f for f in files if f not in seen]
        ir = None  # no dump: callgrind_control could not reach the program
        for f in new:
            m = re.search(r"^(?:summary|totals): (\d+)", Path(f).read_text(errors="replace"), re.M)
            ir = (ir or 0) + (int(m.group(1)) if m else 0)
        seen.extend(new)
        sample["ir"] = ir

    wrap = ["valgrind", "--tool=callgrind", "--quiet", f"--callgrind-out-file={out}/cg.out"]
    samples, _, _ = drive(prog, wrap, quiet=0.5, first=20.0, after_step=dump)
    return {s: [x["ir"] for x in v if x["ir"] is not None] for s, v in samples.items()}


def programs(build, tmp):
    base_env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(tmp),
                "TERM": "xterm-256color", "LANG": "C.UTF-8"}
    ours = tmp / "bootdesk"
    ours.mkdir()
    (ours / "bench.toml").write_text(content.model_source() + "\n", encoding="utf-8")
    subprocess.run([str(build / "bin/qbmodel"), "build", str(ours / "bench.toml"), str(ours / "BENCH.STA")],
                   check=True)
    (tmp / "config/quillarbridge").mkdir(parents=True)
    (tmp / "config/quillarbridge/ports").write_text(f"LPT1 = file:{tmp}/lpt1.prn\n")
    env = dict(base_env, XDG_CONFIG_HOME=str(tmp / "config"))
    qb = Program("bootdesk", [str(build / "bin/bootdesk")], str(ours), env, page=28, has_list=True)
    # Choose the model once, so that every measured start opens its grid.
    run = Run(qb)
    for keys in (b"", ENTER, ENTER):
        run.step(keys)
    run.end()
    if not (ours / "BOOTDESK.DEF").exists():
        sys.exit("bootdesk did not remember the benchmark model (no BOOTDESK.DEF)")

    kdir = tmp / "kconfig"
    kdir.mkdir()
    (kdir / "Kconfig").write_text(content.kconfig(), encoding="utf-8")
    kenv = dict(base_env, KCONFIG_CONFIG=str(kdir / ".config"))
    mconf = shutil.which("kconfig-mconf") or "kconfig-mconf"
    return [qb,
            Program("dialog", ["dialog"] + content.dialog_args(), str(tmp), base_env, page=17, has_list=False),
            Program("menuconfig", [mconf, "Kconfig"], str(kdir), kenv, page=11, has_list=True)]


def median(xs):
    return statistics.median(xs) if xs else None


def measure(prog, runs, tmp):
    plain = [drive(prog, search=i == 0) for i in range(runs)]
    first, rss_first, screen = plain[0]
    result = {"screen": screen, "rss_kib": max(r for _, r, _ in plain), "steps": {}}
    writes = writes_per_step(prog, tmp)
    irs = instructions_per_step(prog, tmp)
    for s in STEPS:
        if not first[s]:
            continue
        times = [x["seconds"] for samples, _, _ in plain for x in samples[s]]
        result["steps"][s] = {
            "bytes": median([x["bytes"] for x in first[s]]),
            "shortest": median([x["shortest"] for x in first[s] if x.get("shortest") is not None]),
            "excess": median([x["bytes"] / x["shortest"] for x in first[s] if x.get("shortest")]),
            "cells": median([x["cells"] for x in first[s]]),
            "chunks": median([x["chunks"] for x in first[s]]),
            "writes": median(writes.get(s, [])),
            "ir": median(irs.get(s, [])),
            "ms": 1000 * median(times),
        }
    return result


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default="build")
    ap.add_argument("--runs", type=int, default=3, help="plain runs for the median times")
    ap.add_argument("--out", default=None, help="folder for results.json and results.md")
    ap.add_argument("--only", nargs="*", help="measure only these programs")
    ap.add_argument("--profiles", action="store_true",
                    help="keep the callgrind dumps in OUT/callgrind-NAME/ (cg.out.N: step N)")
    args = ap.parse_args()
    build = Path(args.build).resolve()
    out = Path(args.out or build / "bench-peers")
    out.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="qb-peers-") as t:
        tmp = Path(t)
        results = {}
        for prog in programs(build, tmp):
            if args.only and prog.name not in args.only:
                continue
            print(f"measuring {prog.name} ...", file=sys.stderr, flush=True)
            results[prog.name] = measure(prog, args.runs, tmp)
            if args.profiles:
                shutil.copytree(tmp / f"cg-{prog.name}", out / f"callgrind-{prog.name}",
                                dirs_exist_ok=True)
    versions = {}
    for cmd in (["dialog", "--version"], ["dpkg-query", "-W", "-f=${Version}", "kconfig-frontends-nox"],
                ["valgrind", "--version"], [str(build / "bin/bootdesk"), "--version"]):
        try:
            versions[cmd[0] if cmd[0] != "dpkg-query" else "kconfig-frontends-nox"] = subprocess.run(
                cmd, capture_output=True, text=True, timeout=10).stdout.strip()
        except OSError:
            pass
    md = report.table(results, STEPS, STEP_NAMES)
    (out / "results.json").write_text(json.dumps({"versions": versions, "results": results},
                                                 ensure_ascii=False, indent=1))
    (out / "results.md").write_text(md + "\n")
    for name, r in results.items():
        (out / f"{name}.screen.txt").write_text(r["screen"] + "\n")
    print(md)
    print(f"\nresults in {out}/results.md, results.json and the last screens in *.screen.txt",
          file=sys.stderr)


if __name__ == "__main__":
    main()
