"""The peak resident memory of our program after a send (F1, then Y): once
to a capture file, once to a CUPS queue, which loads libcups at that first
send. The queue is on a private scheduler started in a temporary folder with
the tests' own helper (tests/platform/ports/cups_lib.sh); without root or
cupsd it is on a server that is down, where the library still loads and the
send fails.

A send that succeeds ends the program, so it runs under strace holding its
exit_group call: at that point the program has done everything it does, and
its VmHWM can still be read.
"""
import os
import shutil
import socket
import subprocess
import time
from pathlib import Path

from drive import F1, Program, Run, vm_hwm_kib

ROOT = Path(__file__).resolve().parent.parent.parent
CUPS_LIB = ROOT / "tests/platform/ports/cups_lib.sh"
EXIT_GROUP = "231"  # x86-64's number in /proc/PID/syscall
HOLD_EXIT = ["strace", "-qq", "-o", "/dev/null", "-e", "signal=none", "-e", "trace=exit_group",
             "-e", "inject=exit_group:delay_enter=60000000"]


def free_port():
    """A TCP port on 127.0.0.1 that nothing listens on now."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Scheduler:
    """A private CUPS scheduler with one raw queue "Bench" whose jobs are
    appended to a capture file; it stops when its helper's input closes."""

    def __init__(self):
        """Starts the scheduler and its queue; server is None when it did not come up."""
        script = (f'. "{CUPS_LIB}"; cups_start >&2 || exit 1; '
                  'out="$CUPS_TEST_DIR/out/bench.prn"; : >"$out"; chmod 666 "$out"; '
                  'cups_add_queue Bench "$out" >&2 || exit 1; '
                  'echo "$CUPS_SERVER $out"; read -r _')
        self.proc = subprocess.Popen(["bash", "-c", script], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.proc.stdout.readline().split()
        self.server, self.capture = (line[0], Path(line[1])) if len(line) == 2 else (None, None)

    def stop(self):
        """Closes the helper's input, which stops the scheduler and removes its folder."""
        self.proc.stdin.close()
        self.proc.wait(timeout=60)


def usable_scheduler():
    """True when a private scheduler can run here (cupsd, lpadmin, and root
    for its backends, which run as user lp)."""
    return (os.geteuid() == 0 and CUPS_LIB.exists()
            and all(shutil.which(t) or Path("/usr/sbin", t).exists() for t in ("cupsd", "lpadmin")))


def child_of(pid):
    """The first child of a process (the program strace started), or None."""
    try:
        kids = Path(f"/proc/{pid}/task/{pid}/children").read_text().split()
    except OSError:
        return None
    return int(kids[0]) if kids else None


def at_exit(pid):
    """True when the process is held at its exit_group call."""
    try:
        return Path(f"/proc/{pid}/syscall").read_text().split()[0] == EXIT_GROUP
    except (OSError, IndexError):
        return False


def peak_after_send(prog, tmp, tag, port, extra_env):
    """Starts a copy of the program's folder with LPT1 = port, sends with F1
    and Y, and reads its VmHWM once it is held at its exit (or, after a
    failed send, back at its keys); (KiB, ended by itself)."""
    folder = tmp / f"send-{tag}"
    shutil.copytree(prog.cwd, folder)
    config = tmp / f"send-{tag}-config"
    (config / "quillarbridge").mkdir(parents=True)
    (config / "quillarbridge/ports").write_text(f"LPT1 = {port}\n")
    env = dict(prog.env, XDG_CONFIG_HOME=str(config), **extra_env)
    copy = Program(prog.name, prog.argv, str(folder), env, prog.page, prog.keys, prog.quit,
                   prog.role)
    run = Run(copy, HOLD_EXIT, first=10.0)
    run.step(b"")
    run.step(F1)
    run.step(b"y")
    pid = child_of(run.proc.pid)
    deadline = time.monotonic() + 5
    while pid and not at_exit(pid) and time.monotonic() < deadline:
        time.sleep(0.05)
    ended = bool(pid) and at_exit(pid)
    kib = vm_hwm_kib(pid) if pid else 0
    run.end(pid=pid or run.proc.pid)
    return kib, ended


def wait_for_bytes(path, seconds=10):
    """True once the file has bytes (the scheduler delivers a job later)."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if path.exists() and path.stat().st_size > 0:
            return True
        time.sleep(0.1)
    return False


def after_sends(prog, tmp):
    """The peak after a send to a capture file and after a CUPS send, each
    with how it went."""
    out = {}
    capture = tmp / "send-capture.prn"
    kib, ended = peak_after_send(prog, tmp, "file", f"file:{capture}", {})
    out["capture"] = {"kib": kib, "ended": ended, "arrived": wait_for_bytes(capture, 2)}
    if usable_scheduler():
        sched = Scheduler()
        try:
            if sched.server:
                kib, ended = peak_after_send(prog, tmp, "cups", "cups:Bench",
                                             {"CUPS_SERVER": sched.server})
                out["cups"] = {"kib": kib, "ended": ended, "arrived": wait_for_bytes(sched.capture),
                               "server": "private"}
        finally:
            sched.stop()
    if "cups" not in out:
        down = f"127.0.0.1:{free_port()}"
        kib, ended = peak_after_send(prog, tmp, "cups", f"cups://{down}/Bench", {})
        out["cups"] = {"kib": kib, "ended": ended, "arrived": False, "server": "down"}
    return out
