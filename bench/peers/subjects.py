"""The programs under test of the side-by-side benchmark, set up in the
run's scratch folder: ours (bootdesk, livedsk) on the benchmark model,
remembered so that they open straight on its grid, and the peers (dialog's
menu, menuconfig) on the same settings; with the key each does each step's
work with.
"""
import os
import shutil
import subprocess
import sys
from pathlib import Path

import content
from drive import DOWN, ENTER, F2, PGDN, PGUP, Program, Run

# Our grid and its peers' lists; the keys of each step (None: no such step).
# The page turn is the key that shows the next page of entries: ours turns
# the grid's page with a Down at its last entry, the peers with PgDn.
OUR_KEYS = {"down": DOWN, "page_turn": DOWN, "page_up": PGUP, "page_down": PGDN,
            "list_open": ENTER, "list_close": ENTER}
PEER_KEYS = dict(OUR_KEYS, page_turn=PGDN)


def remember_model(prog, selection_file):
    """Starts the program and takes the first printer (and mode) with Enter
    until it writes its selection file, so that every measured start opens
    the benchmark model's grid."""
    run = Run(prog)
    run.step(b"")
    for _ in range(3):
        if (Path(prog.cwd) / selection_file).exists():
            break
        run.step(ENTER)
    run.end()
    if not (Path(prog.cwd) / selection_file).exists():
        sys.exit(f"{prog.name} did not remember the benchmark model (no {selection_file})")


def fixed_copy(exe, tmp):
    """A copy of a program in the scratch folder: started from the same path
    in every clone, it counts the same instructions (its own path is in its
    arguments and in what it reads of /proc)."""
    (tmp / "bin").mkdir(exist_ok=True)
    copy = tmp / "bin" / exe.name
    shutil.copy2(exe, copy)
    return copy


def ours(build, tmp, base_env, name, model, selection_file, role):
    """bootdesk or livedsk in a folder of its own with the benchmark model,
    remembered so that it opens straight on the grid."""
    folder = tmp / name
    folder.mkdir()
    (folder / "bench.toml").write_text(content.model_source() + "\n", encoding="utf-8")
    subprocess.run([str(build / "bin/qbmodel"), "build", str(folder / "bench.toml"),
                    str(folder / model)], check=True)
    env = dict(base_env, XDG_CONFIG_HOME=str(tmp / "config"))
    prog = Program(name, [str(fixed_copy(build / "bin" / name, tmp))], str(folder), env, page=28,
                   keys=OUR_KEYS, quit=[F2, b"y"], role=role)
    remember_model(prog, selection_file)
    return prog


def programs(build, tmp):
    """The programs under test, their content written into tmp."""
    base_env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(tmp),
                "TERM": "xterm-256color", "LANG": "C.UTF-8"}
    (tmp / "config/quillarbridge").mkdir(parents=True)
    (tmp / "config/quillarbridge/ports").write_text(f"LPT1 = file:{tmp}/lpt1.prn\n")
    qb = ours(build, tmp, base_env, "bootdesk", "BENCH.STA", "BOOTDESK.DEF", "ours")
    live = ours(build, tmp, base_env, "livedsk", "BENCH.STE", "LIVEDSK.DEF", "limits")
    kdir = tmp / "kconfig"
    kdir.mkdir()
    (kdir / "Kconfig").write_text(content.kconfig(), encoding="utf-8")
    kenv = dict(base_env, KCONFIG_CONFIG=str(kdir / ".config"))
    mconf = shutil.which("kconfig-mconf") or "kconfig-mconf"
    no_list = dict(PEER_KEYS, list_open=None, list_close=None)
    return [qb,
            Program("dialog", ["dialog"] + content.dialog_args(), str(tmp), base_env, page=17,
                    keys=no_list, quit=[ENTER], role="peer"),
            Program("menuconfig", [mconf, "Kconfig"], str(kdir), kenv, page=11, keys=PEER_KEYS,
                    quit=[b"x", b"n"], role="peer"),
            live]


