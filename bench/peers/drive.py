"""Driving one program of the side-by-side benchmark on a pseudo-terminal:
what a program under test is (Program), and one run of it (Run) that sends
keys, reads until the program is quiet and keeps an xterm model of the
screen (vt.py) to count the cells each key changed.
"""
import fcntl
import os
import re
import select
import signal
import struct
import subprocess
import termios
import time
from pathlib import Path

import shortest
import vt

COLS, ROWS = 80, 25
DOWN, UP, PGUP, PGDN, ENTER = b"\x1bOB", b"\x1bOA", b"\x1b[5~", b"\x1b[6~", b"\r"
F1, F2 = b"\x1bOP", b"\x1bOQ"
KEY_NAMES = {DOWN: "Down", UP: "Up", PGUP: "PgUp", PGDN: "PgDn", ENTER: "Enter", F1: "F1",
             F2: "F2"}


def key_name(keys):
    """How a key (or a short run of one key) is written on the page."""
    if keys in KEY_NAMES:
        return KEY_NAMES[keys]
    return keys.decode("ascii", "replace")


class Program:
    """One program under test: how it is started, its page size, and the key
    it answers each step of the script with (None: it has no such step).

    role: "ours" (every measure), "limits" (the plain runs and the shortest
    strings only) or "peer" (every measure).
    """

    def __init__(self, name, argv, cwd, env, page, keys, quit, role):
        """Keeps how the program is started and driven."""
        self.name, self.argv, self.cwd, self.env = name, argv, cwd, env
        self.page = page  # entries on the first page
        self.keys = keys  # step name -> key bytes, or None
        self.quit = quit  # the keys that end the program from its list or grid
        self.role = role

    def key(self, step):
        """The key of a step, or None when the program has no such step."""
        return self.keys.get(step)


class Run:
    """One program on a pty; collects output and screen changes per step."""

    def __init__(self, prog, wrap=(), quiet=0.15, first=3.0, env=None):
        """Starts the program (under wrap, e.g. strace) on a new 80 x 25 pty
        as the leader of its own session, with it as its terminal."""
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        self.master, self.quiet, self.first = master, quiet, first
        self.screen = vt.Screen(COLS, ROWS)
        self.t0 = time.monotonic()
        self.proc = subprocess.Popen(
            list(wrap) + prog.argv, cwd=prog.cwd, env=env or prog.env, stdin=slave, stdout=slave,
            stderr=slave, start_new_session=True, close_fds=True,
            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(slave)

    def settle(self, start, quiet, expect=0, first=None):
        """Reads until at least expect bytes have come (waiting up to first
        seconds for the first) and the program is then quiet; (bytes, chunks,
        seconds to the last byte)."""
        total = chunks = 0
        self.tail = b""
        last = start
        deadline = start + (self.first if first is None else first)
        while True:
            if total and total >= expect:
                timeout = last + quiet - time.monotonic()
            else:
                timeout = deadline - time.monotonic()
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
            self.tail = (self.tail + data)[-16:]
            self.screen.feed(data)
        return total, chunks, (last - start) if total else 0.0

    def step(self, keys, search=False, expect=0):
        """Sends keys (b"": the start; None: no key, only a quiet wait) and
        waits; with search, keeps the screens before and after for the search
        of the shortest byte string between them (shortest.py), done later."""
        state = shortest.state_of(self.screen)
        before = self.screen.snapshot()
        start = time.monotonic()
        if keys:
            os.write(self.master, keys)
        elif keys == b"":
            start = self.t0
        quiet = self.quiet * (4 if keys == b"" else 1)
        nbytes, chunks, secs = self.settle(start, quiet, expect, quiet if keys is None else None)
        after = self.screen.snapshot()
        sample = {"bytes": nbytes, "chunks": chunks, "seconds": secs,
                  "cells": vt.Screen.changed(before, after), "tail": self.tail}
        if search:
            sample["search"] = (state, after) if nbytes else None
        return sample

    def peak_rss_kib(self, pid=None):
        """VmHWM of the program (getrusage of a forked child would count the
        parent's pages copied before exec)."""
        return vm_hwm_kib(pid or self.proc.pid)

    def end(self, pid=None):
        """Reads the program's peak memory, ends it and closes the pty; the peak."""
        rss = self.peak_rss_kib(pid)
        try:
            os.killpg(self.proc.pid, signal.SIGKILL if pid else signal.SIGTERM)
        except ProcessLookupError:
            pass
        self.proc.wait(timeout=30)
        os.close(self.master)
        return rss


def vm_hwm_kib(pid):
    """The peak resident set (VmHWM) of a live process in KiB, 0 when gone."""
    try:
        status = Path(f"/proc/{pid}/status").read_text()
        return int(re.search(r"^VmHWM:\s+(\d+)", status, re.M).group(1))
    except (OSError, AttributeError):
        return 0
