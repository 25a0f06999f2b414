"""Wall-clock medians of the side-by-side benchmark, under hyperfine, beside
the instructions of the same work.

Two scripts, each run through the harness ptyrun (ptyrun.cpp, built here):
"start" starts the program on a pty, returns once its first full screen has
arrived and ends it with SIGKILL; "session" also sends Down x4, PgDn, PgUp
and the program's own quit keys, each key once the bytes of the step before
are in, and waits for the program to end. The byte counts the harness waits
for are learned first (twice, and they must agree), so the timed runs wait
for nothing but the program. The harness running `true` the same way is
measured beside them: its median is what the harness itself costs.

All commands of a script go into one hyperfine invocation, repeated in
blocks (A B C, A B C, ...) so that a slow spell of the machine falls on every
program alike; a program's median is over the runs of all its blocks.
"""
import json
import os
import shlex
import statistics
import subprocess
import sys
from pathlib import Path

import callgrind
from drive import COLS, DOWN, PGDN, PGUP, ROWS, key_name

HERE = Path(__file__).resolve().parent
BLOCKS, RUNS, WARMUP = 5, 40, 3
RECORD_QUIET_MS = 300
HARNESS = "harness alone (true)"


def build_harness(out):
    """Compiles ptyrun.cpp into out/ptyrun when it is missing or older; its
    path. Linked statically where the C library allows it: the harness then
    starts without the dynamic loader, which halves its own cost."""
    src, exe = HERE / "ptyrun.cpp", out / "ptyrun"
    if not exe.exists() or exe.stat().st_mtime < src.stat().st_mtime:
        cmd = [os.environ.get("CXX", "c++"), "-O2", "-std=c++20", "-Wall", "-Wextra", "-o",
               str(exe), str(src), "-lutil"]
        if subprocess.run(cmd + ["-static"], capture_output=True).returncode != 0:
            subprocess.run(cmd, check=True)
    return exe


def harness_argv(harness, argv, cwd, env, keys, counts=None, to_exit=False, wrap=(), timeout=20):
    """The harness's command line for a program and a key script: with counts
    it waits for them, without them it learns them."""
    cmd = [str(harness), "-s", f"{COLS}x{ROWS}", "-C", cwd, "-t", str(timeout)]
    for k, v in env.items():
        cmd += ["-e", f"{k}={v}"]
    if keys:
        cmd += ["-k", ",".join(k.hex() for k in keys)]
    if counts is None:
        cmd += ["-r", str(RECORD_QUIET_MS)]
    else:
        cmd += ["-n", ",".join(map(str, counts))]
    if to_exit:
        cmd.append("-x")
    return cmd + ["--"] + list(wrap) + list(argv)


def session_keys(prog):
    """The keys of the start-to-quit script after the start."""
    return [DOWN] * 4 + [PGDN, PGUP] + list(prog.quit)


def learn_counts(harness, prog, keys, to_exit):
    """The bytes in all after the start and after each key, learned twice;
    None (with a warning) when the two runs disagree or one fails."""
    seen = []
    for _ in range(2):
        cmd = harness_argv(harness, prog.argv, prog.cwd, prog.env, keys, to_exit=to_exit)
        done = subprocess.run(cmd, capture_output=True, text=True, timeout=120)
        if done.returncode != 0:
            print(f"warning: {prog.name}: {done.stderr.strip()}", file=sys.stderr)
            return None
        seen.append([int(n) for n in done.stdout.strip().split(",")])
    if seen[0] != seen[1]:
        print(f"warning: {prog.name} wrote {seen[0]} and then {seen[1]}: no wall-clock row",
              file=sys.stderr)
        return None
    return seen[0]


def run_hyperfine(commands, out, tag):
    """One hyperfine invocation over the commands in BLOCKS blocks; per name,
    the median of all its runs and the median of each block (ms)."""
    export = out / f"hyperfine-{tag}.json"
    cmd = ["hyperfine", "-N", "--style", "none", "--warmup", str(WARMUP), "--runs", str(RUNS),
           "--export-json", str(export)]
    for _ in range(BLOCKS):
        for name, argv in commands:
            cmd += ["-n", name, shlex.join(argv)]
    done = subprocess.run(cmd, capture_output=True, text=True)
    if done.returncode != 0:
        print(f"warning: hyperfine failed: {done.stderr.strip()[-400:]}", file=sys.stderr)
        return {}
    times, blocks = {}, {}
    for r in json.loads(export.read_text())["results"]:
        name = r["command"]
        times.setdefault(name, []).extend(r["times"])
        blocks.setdefault(name, []).append(1000 * statistics.median(r["times"]))
    return {n: {"median_ms": 1000 * statistics.median(t), "block_medians_ms": blocks[n],
                "runs": len(t)} for n, t in times.items()}


def session_instructions(harness, prog, keys, counts, tmp):
    """Instructions of the whole start-to-quit script, from the same harness
    running the program under callgrind."""
    dump = tmp / f"session-{prog.name}.cg"
    wrap = ["valgrind", "--tool=callgrind", "--quiet", f"--callgrind-out-file={dump}"]
    cmd = harness_argv(harness, prog.argv, prog.cwd, prog.env, keys, counts, True, wrap, 300)
    done = subprocess.run(cmd, capture_output=True, text=True)
    if done.returncode != 0 or not dump.exists():
        print(f"warning: {prog.name} under callgrind: {done.stderr.strip()}", file=sys.stderr)
        return None
    return callgrind.total(dump)


def measure_script(harness, progs, out, tmp, tag):
    """Counts, hyperfine medians and instructions of one script for every program."""
    to_exit = tag == "session"
    script = {"keys": {}, "counts": {}, "ir": {}}
    commands = [(HARNESS, harness_argv(harness, ["true"], str(tmp), {"PATH": "/usr/bin:/bin"}, [],
                                       [0], to_exit))]
    for prog in progs:
        keys = session_keys(prog) if to_exit else []
        counts = learn_counts(harness, prog, keys, to_exit)
        script["keys"][prog.name] = [key_name(k) for k in keys]
        script["counts"][prog.name] = counts
        if counts is None:
            continue
        commands.append((prog.name, harness_argv(harness, prog.argv, prog.cwd, prog.env, keys,
                                                 counts, to_exit)))
        if to_exit:  # the start's are the callgrind run's of the script (peers.py)
            script["ir"][prog.name] = session_instructions(harness, prog, keys, counts, tmp)
    script["wall"] = run_hyperfine(commands, out, tag)
    return script


def measure(progs, out, tmp):
    """The start and start-to-quit scripts of every program under hyperfine."""
    harness = build_harness(out)
    return {"blocks": BLOCKS, "runs": RUNS, "warmup": WARMUP, "harness_name": HARNESS,
            "scripts": {tag: measure_script(harness, progs, out, tmp, tag)
                        for tag in ("start", "session")}}
