"""Facts of the side-by-side benchmark's run beside its measures: the
versions of the programs and tools, the machine, the shared objects our
program loads, and the printed results of the build's other benchmarks.
"""
import glob
import os
import re
import subprocess
from pathlib import Path

from drive import DOWN, Run

ROOT = Path(__file__).resolve().parent.parent.parent


def libraries_loaded(prog, tmp):
    """The shared objects the program loads over a start and a Down
    (LD_DEBUG=files), and which of them it opened with dlopen."""
    log = tmp / f"ld-{prog.name}"
    env = dict(prog.env, LD_DEBUG="files", LD_DEBUG_OUTPUT=str(log))
    run = Run(prog, env=env)
    run.step(b"")
    run.step(DOWN)
    run.end()
    loaded, opened = [], []
    for f in glob.glob(f"{log}.*"):
        for m in re.finditer(r"file=(\S+) \[\d+\];\s+(needed|dynamically loaded) by",
                             Path(f).read_text(errors="replace")):
            name = os.path.basename(m.group(1))
            (loaded if m.group(2) == "needed" else opened).append(name)
    return {"loaded": sorted(set(loaded)), "dlopened": sorted(set(opened))}


def tool_output(cmd, timeout=10, keep_indent=False):
    """What a command prints (stdout), or "" when it cannot run; keep_indent
    keeps the first line's leading blanks (a table's alignment)."""
    try:
        out = subprocess.run(cmd, capture_output=True, text=True, timeout=timeout).stdout
        return out.strip("\n").rstrip() if keep_indent else out.strip()
    except (OSError, subprocess.SubprocessError):
        return ""


def versions(build):
    """The versions of the programs and tools of the run."""
    return {"dialog": tool_output(["dialog", "--version"]).removeprefix("Version: "),
            "kconfig-frontends-nox": tool_output(["dpkg-query", "-W", "-f=${Version}",
                                                  "kconfig-frontends-nox"]),
            "valgrind": tool_output(["valgrind", "--version"]),
            "strace": (tool_output(["strace", "-V"]).splitlines() or [""])[0].replace(
                " -- version", ""),
            "hyperfine": tool_output(["hyperfine", "--version"]),
            "bootdesk": tool_output([str(build / "bin/bootdesk"), "--version"])}


def machine():
    """The machine the run was on: processor, cores, system, and the commit."""
    cpu = ""
    for line in Path("/proc/cpuinfo").read_text().splitlines():
        if line.startswith("model name"):
            cpu = line.split(":", 1)[1].strip()
            break
    system = ""
    for line in Path("/etc/os-release").read_text().splitlines():
        if line.startswith("PRETTY_NAME="):
            system = line.split("=", 1)[1].strip('"')
    commit = tool_output(["git", "-C", str(ROOT), "rev-parse", "--short", "HEAD"])
    dirty = tool_output(["git", "-C", str(ROOT), "status", "--porcelain", "--untracked-files=no"])
    return {"cpu": cpu, "cores": os.cpu_count(), "system": system, "kernel": os.uname().release,
            "commit": commit + (" with uncommitted changes" if dirty else "")}


def other_benches(build):
    """The printed results of the send and catalogue benchmarks of the build."""
    out = {}
    for name in ("bench_send", "bench_catalogue"):
        exe = build / "bin" / name
        out[name] = tool_output([str(exe)], timeout=300, keep_indent=True) if exe.exists() else ""
    return out


