#!/usr/bin/env python3
"""Side-by-side benchmark: bootdesk, dialog --menu and kconfig-mconf on the
same 40 settings, each driven through a pty at 80 x 25 (TERM=xterm-256color,
LANG=C.UTF-8) with the same script; livedsk runs the script too, for the
bytes against the shortest string found.

The script's steps, each with the key the program does that work with: start
to the first full screen, no key, Down within a page, the page turn (our Down
at the page's last entry; the peers' PgDn there), PgUp, PgDn, and a value
list opened and closed with Enter (dialog's menu has none). Per step it counts
the bytes the program wrote, the screen cells that changed (through a small
xterm model), the read() chunks on the pty master, the write calls (a run
under strace), the instructions (a run under callgrind, dumped with
callgrind_control after each step, which zeroes the counters), the time from
the key to the last byte (median over the plain runs) and the peak resident
memory of the plain runs (VmHWM). wallclock.py adds hyperfine's medians of the
start and of a start-to-quit script, memory.py the peak after a send.

Usage: peers.py --build BUILD_DIR [--runs N] [--out DIR] [--only NAME...]
                [--profiles] [--page FILE | --no-page] [--from-json RESULTS]
                [--work DIR] [--jobs N]
(--profiles keeps each program's callgrind dumps, one per step in script
order, in OUT/callgrind-NAME/ for callgrind_annotate; the page, by default
docs/performance.md, is written only when every program was measured;
--from-json writes the tables and the page again from a past run.)
"""
import argparse
import contextlib
import fcntl
import glob
import json
import multiprocessing
import re
import shutil
import statistics
import subprocess
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
sys.path.insert(0, str(HERE))
import callgrind  # noqa: E402
import facts  # noqa: E402
import limits  # noqa: E402
import memory  # noqa: E402
import report  # noqa: E402
import shortest  # noqa: E402
import wallclock  # noqa: E402
from drive import DOWN, Run  # noqa: E402
from subjects import OUR_KEYS, programs  # noqa: E402

STEPS = ["start", "idle", "down", "page_turn", "page_up", "page_down", "list_open", "list_close"]
STEP_NAMES = {"start": "start to first full screen", "idle": "no key (what measuring adds)",
              "down": "Down within a page", "page_turn": "page turn at the page's end",
              "page_up": "PgUp (to the first page)", "page_down": "PgDn (to the second page)",
              "list_open": "value list opened (Enter)", "list_close": "value list closed (Enter)"}
QUIET, QUIET_STRACE, QUIET_CALLGRIND = 0.15, 0.3, 0.5
ALL = ("bootdesk", "dialog", "menuconfig", "livedsk")  # what a whole run measures


def script(prog):
    """The steps of the run as (step name or None to discard, keys)."""
    steps = [("start", b""), ("idle", None)] + [("down", prog.key("down"))] * 4
    steps.append((None, DOWN * (prog.page - 5)))  # to the page's last entry
    steps.append(("page_turn", prog.key("page_turn")))
    steps += [("page_up", prog.key("page_up")), ("page_down", prog.key("page_down"))] * 2
    if prog.key("list_open"):
        steps += [("list_open", prog.key("list_open")), ("list_close", prog.key("list_close"))] * 2
    return steps


def drive(prog, wrap=(), quiet=QUIET, first=3.0, after_step=None, search=False, expect=None):
    """Runs the script once; the samples per step, the bytes of each script
    position, the peak RSS and the final screen. expect: the bytes each
    position gave in a plain run, waited for before the quiet time counts."""
    run = Run(prog, wrap, quiet, first)
    samples = {s: [] for s in STEPS}
    sizes = []
    for i, (name, keys) in enumerate(script(prog)):
        sample = run.step(keys, search=search and name is not None,
                          expect=expect[i] if expect else 0)
        sizes.append(sample["bytes"])
        if after_step:
            after_step(run, sample)
        if name:
            samples[name].append(sample)
    screen = run.screen.text()
    rss = run.end()
    return samples, sizes, rss, screen


def writes_per_step(prog, tmp, expect):
    """Write calls per step, from a run under strace (the log is flushed per line)."""
    log = tmp / f"{prog.name}.strace"
    counts = []

    def count(run, sample):
        """Takes the log lines the step added as its write calls."""
        lines = log.read_text(errors="replace").count("\n") if log.exists() else 0
        sample["writes"] = lines - sum(counts)
        counts.append(sample["writes"])

    samples, sizes, _, _ = drive(prog, ["strace", "-qq", "-e", "trace=write,writev", "-e",
                                        "signal=none", "-o", str(log)],
                                 quiet=QUIET_STRACE, first=10.0, after_step=count, expect=expect)
    check_sizes(prog, "strace", sizes, expect)
    return {s: [x["writes"] for x in v] for s, v in samples.items()}


def instructions_per_step(prog, tmp, expect):
    """Instructions per step (callgrind dumps after each step zero its
    counters), and the instructions by object of the start and of the first
    Down within a page."""
    out = tmp / f"cg-{prog.name}"
    out.mkdir()
    seen = []

    def dump(run, sample):
        """Dumps the counters (zeroing them) and takes the new dumps' total."""
        subprocess.run(["callgrind_control", "-d", str(run.proc.pid)], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=60)
        files = sorted(glob.glob(f"{out}/cg.out.*"), key=lambda f: int(f.rsplit(".", 1)[1]))
        new = [f for f in files if f not in seen]
        ir = None  # no dump: callgrind_control could not reach the program
        for f in new:
            ir = (ir or 0) + (callgrind.total(f) or 0)
        seen.extend(new)
        sample["ir"] = ir
        sample["dumps"] = new

    wrap = ["valgrind", "--tool=callgrind", "--quiet", f"--callgrind-out-file={out}/cg.out"]
    samples, sizes, _, _ = drive(prog, wrap, quiet=QUIET_CALLGRIND, first=60.0, after_step=dump,
                                 expect=expect)
    check_sizes(prog, "callgrind", sizes, expect)
    objects = {}
    for s in ("start", "down"):
        if samples[s] and samples[s][0]["dumps"]:
            objects[s] = callgrind.by_object(samples[s][0]["dumps"][0])
    irs = {s: [x["ir"] for x in v if x["ir"] is not None] for s, v in samples.items()}
    return irs, objects


def check_sizes(prog, what, sizes, expect):
    """Warns when a measured run's output differs from the plain run's, which
    would put one step's work into another."""
    if expect and sizes != expect:
        print(f"warning: {prog.name} under {what} wrote {sizes}, the plain run {expect}",
              file=sys.stderr)


def median(xs):
    """The median of a list, None when it is empty."""
    return statistics.median(xs) if xs else None


def plain_runs(prog, runs):
    """The plain runs of one program; the first keeps each step's screens for
    the search of the shortest strings."""
    plain = [drive(prog, search=i == 0) for i in range(runs)]
    for _, other, _, _ in plain[1:]:
        check_sizes(prog, "a second plain run", other, plain[0][1])
    return plain


def instrumented(prog, tmp, sizes):
    """Write calls and instructions per step (a strace and a callgrind run),
    and the instructions by object."""
    writes = writes_per_step(prog, tmp, sizes)
    irs, objects = instructions_per_step(prog, tmp, sizes)
    return writes, irs, objects


def search_one(screens):
    """The shortest string found for one sample's (state before, screen
    after); 0 for a step that wrote nothing."""
    return shortest.shortest(*screens) if screens else 0


# The larger terminal on which ours are also searched: the screen stays at
# its top left, and what is around it must stay blank.
LARGE = (200, 60)


def large_limits(name, build):
    """Per step, the bytes sent and the shortest strings found for one of
    ours on a LARGE terminal (xterm-256color), in a scratch folder of its own."""
    import tempfile
    with tempfile.TemporaryDirectory(prefix="qb-bench-large-") as t:
        argv, cwd, env = limits.prepare(name, build, Path(t), "xterm-256color")
        found = limits.measure(name, argv, cwd, env, *LARGE, True, None)
    return {step: {"sent": [s for s, _ in xs], "shortest": [lim for _, lim in xs]}
            for step, xs in found.items()}


def searched_samples(plains):
    """Every sample of the first plain runs that keeps its screens."""
    return [x for plain in plains.values() for step in plain[0][0].values() for x in step
            if "search" in x]


def summary(prog, plain, writes, irs, objects):
    """One program's results: the median of each measure per step, the peak
    memory, the keys and the last screen."""
    first, _, _, screen = plain[0]
    result = {"screen": screen, "rss_kib": max(r for _, _, r, _ in plain), "steps": {},
              "parked": parked_downs(first["down"]), "objects": objects, "role": prog.role,
              "keys": {s: prog.key(s).decode("latin-1") if prog.key(s) else None
                       for s in OUR_KEYS}}
    for s in STEPS:
        if not first[s]:
            continue
        times = [x["seconds"] for samples, _, _, _ in plain for x in samples[s]]
        result["steps"][s] = {
            "bytes": median([x["bytes"] for x in first[s]]),
            "shortest": median([x["shortest"] for x in first[s] if x.get("shortest") is not None]),
            "excess": median([x["bytes"] / x["shortest"] for x in first[s] if x.get("shortest")]),
            "cells": median([x["cells"] for x in first[s]]),
            "chunks": median([x["chunks"] for x in first[s]]),
            "writes": median(writes.get(s, [])),
            "ir": median(irs.get(s, [])),
            "ms": 1000 * median(times),
            "samples": len(first[s]),
        }
    return result


MOVE_AT_END = re.compile(rb"(\x1b\[[0-9;]*[HfGdABCD]|[\r\b])$")


def parked_downs(result_samples):
    """How many Downs within a page end their paint with a cursor move (a
    cursor parked while it is hidden) rather than with a character."""
    return sum(1 for x in result_samples if MOVE_AT_END.search(x["tail"]))


@contextlib.contextmanager
def work_folder(path):
    """The run's scratch folder, at the same path on every run: a peer shows
    the path of its files on its screen (menuconfig's title), so another
    path would change its bytes and instructions. A lock keeps a second run
    out; the folder is emptied before and removed after."""
    with open(f"{path}.lock", "w") as lock:
        try:
            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        except OSError:
            sys.exit(f"another run of the benchmark is using {path}")
        shutil.rmtree(path, ignore_errors=True)
        path.mkdir(mode=0o700)
        try:
            yield path
        finally:
            shutil.rmtree(path, ignore_errors=True)


def phase(what, since):
    """Names the phase the run starts, with the minutes so far."""
    print(f"[{(time.monotonic() - since) / 60:4.1f} min] {what} ...", file=sys.stderr, flush=True)


def measure_all(progs, args, tmp, out):
    """Every measure of every program. The timed parts run alone, one after
    the other: the plain runs, hyperfine, the sends. Then the strace and
    callgrind runs (one process per program) and the searches of the shortest
    strings (--jobs processes) run at once, since they count and do not time."""
    began = time.monotonic()
    full = [p for p in progs if p.role != "limits"]
    # Forked before anything else runs, so that no worker inherits a busy lock.
    with multiprocessing.Pool(max(1, len(full))) as runs, multiprocessing.Pool(args.jobs) as jobs:
        plains = {}
        for prog in progs:
            phase(f"plain runs of {prog.name}", began)
            plains[prog.name] = plain_runs(prog, args.runs)
        phase("wall-clock medians under hyperfine", began)
        clocks = wallclock.measure(full, out, tmp)
        phase("peak memory after a send, libraries loaded", began)
        sends = {p.name: memory.after_sends(p, tmp) for p in progs if p.role == "ours"}
        libraries = {p.name: facts.libraries_loaded(p, tmp) for p in progs if p.role == "ours"}
        phase("strace and callgrind runs, the shortest strings", began)
        counted = {p.name: runs.apply_async(instrumented, (p, tmp, plains[p.name][0][1]))
                   for p in full}
        large = {p.name: runs.apply_async(large_limits, (p.name, Path(args.build).resolve()))
                 for p in progs if p.role in ("ours", "limits")}
        samples = searched_samples(plains)
        for x, found in zip(samples, jobs.map(search_one, [x.pop("search") for x in samples])):
            x["shortest"] = found
        counted = {name: c.get() for name, c in counted.items()}
        large = {name: c.get() for name, c in large.items()}
    results = {}
    for prog in progs:
        writes, irs, objects = counted.get(prog.name, ({}, {}, {}))
        results[prog.name] = summary(prog, plains[prog.name], writes, irs, objects)
        if args.profiles and (tmp / f"cg-{prog.name}").exists():
            shutil.copytree(tmp / f"cg-{prog.name}", out / f"callgrind-{prog.name}",
                            dirs_exist_ok=True)
    if clocks:
        clocks["scripts"]["start"]["ir"] = {n: results[n]["steps"]["start"]["ir"]
                                            for n in clocks["scripts"]["start"]["counts"]}
    for name, steps in large.items():
        results[name]["large"] = {"size": list(LARGE), "steps": steps}
    phase("done", began)
    return results, sends, libraries, clocks


def arguments():
    """The command line."""
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default="build")
    ap.add_argument("--runs", type=int, default=3, help="plain runs for the median times")
    ap.add_argument("--out", default=None, help="folder for results.json and results.md")
    ap.add_argument("--only", nargs="*", help="measure only these programs")
    ap.add_argument("--profiles", action="store_true",
                    help="keep the callgrind dumps in OUT/callgrind-NAME/ (cg.out.N: step N)")
    ap.add_argument("--page", default=str(ROOT / "docs/performance.md"),
                    help="the performance page to write (only after a run of every program)")
    ap.add_argument("--no-page", action="store_true", help="write no page")
    ap.add_argument("--from-json", metavar="RESULTS",
                    help="measure nothing: write the tables and the page from a results.json")
    ap.add_argument("--work", default="/tmp/qb-bench-peers",
                    help="the scratch folder (the same path on every run keeps the counts)")
    ap.add_argument("--jobs", type=int, default=3,
                    help="processes for the searches of the shortest strings")
    return ap.parse_args()


def run(args, build, out):
    """Measures the programs; every number of the run, with its facts."""
    began = time.monotonic()
    with work_folder(Path(args.work)) as tmp:
        progs = [p for p in programs(build, tmp) if not args.only or p.name in args.only]
        results, sends, libraries, clocks = measure_all(progs, args, tmp, out)
    return {"versions": facts.versions(build), "machine": facts.machine(), "results": results,
            "wallclock": clocks, "sends": sends, "benches": facts.other_benches(build),
            "libraries": libraries.get("bootdesk", {}),
            "parking": results["bootdesk"]["parked"] if "bootdesk" in results else None,
            "script": {p.name: [[s, k.decode("latin-1") if k else None] for s, k in script(p)]
                       for p in progs},
            "quiet_s": {"plain": QUIET, "strace": QUIET_STRACE, "callgrind": QUIET_CALLGRIND},
            "runs": args.runs, "minutes": (time.monotonic() - began) / 60}


def publish(data, args, out):
    """Writes results.md, the last screens and, after a run of every
    program, the page; prints the tables."""
    md = report.results_table(data, STEPS, STEP_NAMES)
    (out / "results.md").write_text(md + "\n")
    for name, r in data["results"].items():
        (out / f"{name}.screen.txt").write_text(r["screen"] + "\n")
    print(md)
    if args.no_page:
        pass
    elif set(ALL) <= set(data["results"]):
        report.write_page(data, STEPS, STEP_NAMES, HERE / "performance.md.in", Path(args.page))
        print(f"\nthe page: {args.page}", file=sys.stderr)
    else:
        print("\nnot every program was measured (--only): the page is left as it is",
              file=sys.stderr)
    print(f"results in {out}/results.md, results.json and the last screens in *.screen.txt",
          file=sys.stderr)


def main():
    """Measures every program (or reads a past run), then writes results.json,
    results.md and the page."""
    args = arguments()
    build = Path(args.build).resolve()
    out = Path(args.out or build / "bench-peers")
    out.mkdir(parents=True, exist_ok=True)
    if args.from_json:
        data = json.loads(Path(args.from_json).read_text())
    else:
        data = run(args, build, out)
        (out / "results.json").write_text(json.dumps(data, ensure_ascii=False, indent=1))
    publish(data, args, out)


if __name__ == "__main__":
    main()
