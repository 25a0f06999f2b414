"""The tables of the side-by-side benchmark and the performance page made of
them: the page's prose is in performance.md.in, where each {{name}} is filled
in from the run's data (see PIECES); a name the template has and the run does
not fill is an error, so that no number is ever left typed by hand.
"""
import re
import statistics

PROGRAMS = ("bootdesk", "dialog", "menuconfig")  # the main table, ours first
OURS = ("bootdesk", "livedsk")  # the programs of this project
PEERS = ("dialog", "menuconfig")
LIMIT_STEPS = ("start", "down", "page_turn", "page_up", "page_down", "list_open", "list_close")
# What each step of the limit tables is called on the page (limits.py calls
# the page turn down_end).
LIMIT_LABELS = {"start": "first screen", "down": "Down within a page",
                "page_turn": "page turn at the page's end", "down_end": "page turn at the page's end",
                "page_up": "PgUp", "page_down": "PgDn", "list_open": "value list opened",
                "list_close": "value list closed"}
KEY_STEPS = ("down", "page_turn", "page_up", "page_down", "list_open", "list_close")


def fmt(v, digits=1):
    """A number as the page shows it: thousands apart, "—" when missing."""
    if v is None:
        return "—"
    if isinstance(v, float) and not v.is_integer():
        return f"{v:,.{digits}f}".replace(",", " ")
    return f"{int(v):,}".replace(",", " ")


def ratio(a, b):
    """a / b to two places, "—" when either is missing."""
    if a is None or b is None or b == 0:
        return "—"
    return f"{a / b:.2f}"


def row(cells):
    """One Markdown table row."""
    return "| " + " | ".join(cells) + " |"


def header(cells):
    """A Markdown table's header and rule."""
    return [row(cells), "|" + "---|" * len(cells)]


def present(data, names):
    """The names of those programs that the run measured."""
    return [n for n in names if n in data["results"]]


def step_value(data, name, step, key):
    """One measure of one step of one program, None when it has no such step."""
    return data["results"].get(name, {}).get("steps", {}).get(step, {}).get(key)


def send_value(data, name, kind):
    """The peak after a send of one kind (capture, cups), None when not measured."""
    return data.get("sends", {}).get(name, {}).get(kind, {}).get("kib")


def main_table(data, steps, step_names):
    """One row per step and measure, a column per program, and our ratios."""
    names = present(data, PROGRAMS)
    ours, peers = names[0], names[1:]
    lines = header(["Step", "Measure"] + names + [f"{ours} / {p}" for p in peers])
    measures = [("bytes", "bytes"), ("cells", "changed cells"), ("ir", "instructions"),
                ("writes", "write calls"), ("chunks", "pty reads"), ("ms", "time (ms, median)")]
    for s in steps:
        for key, label in measures:
            vals = [step_value(data, n, s, key) for n in names]
            if all(v is None for v in vals) or (s == "idle" and key != "ir"):
                continue
            lines.append(row([step_names[s], label] + [fmt(v) for v in vals]
                             + [ratio(vals[0], v) for v in vals[1:]]))
    rss = [data["results"][n]["rss_kib"] for n in names]
    lines.append(row(["whole run", "peak resident memory (KiB)"] + [fmt(v) for v in rss]
                     + [ratio(rss[0], v) for v in rss[1:]]))
    for kind, label in (("capture", "peak after a send to a capture file (KiB)"),
                        ("cups", "peak after a CUPS send, libcups loaded (KiB)")):
        vals = [send_value(data, n, kind) for n in names]
        if vals[0] is not None:
            lines.append(row(["F1, Y", label] + [fmt(v) for v in vals]
                             + ["—" for _ in vals[1:]]))
    return "\n".join(lines)


def keys_table(data, step_names):
    """The key each program does each step's work with."""
    names = [n for n in ("bootdesk", "livedsk", "dialog", "menuconfig") if n in data["results"]]
    lines = header(["Step"] + names)
    for s in KEY_STEPS:
        cells = []
        for n in names:
            k = data["results"][n]["keys"].get(s)
            cells.append(key_label(k, s, n) if k else "— (no such step)")
        lines.append(row([step_names[s]] + cells))
    return "\n".join(lines)


def key_label(key, step, name):
    """A key as the keys table writes it, with where it is pressed for the page turn."""
    names = {"\x1bOB": "Down", "\x1b[5~": "PgUp", "\x1b[6~": "PgDn", "\r": "Enter"}
    label = names.get(key, repr(key))
    if step == "page_turn":
        where = "grid page" if name in OURS else "visible page of the list"
        label += f" on the last entry of the first {where}"
    return label


def limit_table(data, names):
    """Bytes sent against the shortest string found, per step, for some programs."""
    names = present(data, names)
    cols = ["Step"]
    for n in names:
        cols += [f"{n} sent", "shortest found", "sent / shortest"]
    lines = header(cols)
    for s in LIMIT_STEPS:
        cells = [LIMIT_LABELS[s]]
        for n in names:
            sent, short = step_value(data, n, s, "bytes"), step_value(data, n, s, "shortest")
            excess = step_value(data, n, s, "excess")
            cells += [fmt(sent), fmt(short), f"{excess:.2f}" if excess is not None else "—"]
        lines.append(row(cells))
    return "\n".join(lines)


def large_table(data, names):
    """Bytes sent against the shortest string found on the larger terminal,
    per step, for ours (each step's median over its samples)."""
    names = [n for n in present(data, names) if data["results"][n].get("large")]
    if not names:
        return "(not measured)"
    cols = ["Step"]
    for n in names:
        cols += [f"{n} sent", "shortest found", "sent / shortest"]
    lines = header(cols)
    for s in ("start", "down", "down_end", "page_up", "page_down", "list_open", "list_close"):
        cells = [LIMIT_LABELS[s]]
        for n in names:
            x = data["results"][n]["large"]["steps"].get(s, {})
            pairs = [(a, b) for a, b in zip(x.get("sent", []), x.get("shortest", [])) if b]
            sent = statistics.median(a for a, _ in pairs) if pairs else None
            short = statistics.median(b for _, b in pairs) if pairs else None
            excess = statistics.median(a / b for a, b in pairs) if pairs else None
            cells += [fmt(sent), fmt(short), f"{excess:.2f}" if excess is not None else "—"]
        lines.append(row(cells))
    return "\n".join(lines)


def large_size(data):
    """The larger terminal's size as text, e.g. 200 × 60."""
    for r in data["results"].values():
        if r.get("large"):
            return " × ".join(str(v) for v in r["large"]["size"])
    return "a larger size"


def wall_table(data):
    """Instructions beside hyperfine's wall-clock medians, per script, with our ratios."""
    clocks = data.get("wallclock") or {}
    if not clocks:
        return "(not measured)"
    hname = clocks["harness_name"]
    names = present(data, PROGRAMS)
    ours, peers = names[0], names[1:]
    lines = header(["Script", "Measure", "harness alone (`true`)"] + names
                   + [f"{ours} / {p}" for p in peers])
    labels = {"start": "start to first full screen", "session": "start to quit (keys below)"}
    for tag, script in clocks["scripts"].items():
        wall = script["wall"]
        base = wall.get(hname, {}).get("median_ms")
        irs = [script["ir"].get(n) for n in names]
        meds = [wall.get(n, {}).get("median_ms") for n in names]
        net = [m - base if m is not None and base is not None else None for m in meds]
        spread = [block_range(wall.get(n)) for n in [hname] + names]
        lines.append(row([labels[tag], "instructions", "—"] + [fmt(v) for v in irs]
                         + [ratio(irs[0], v) for v in irs[1:]]))
        lines.append(row([labels[tag], "wall-clock median (ms)", fmt(base, 2)]
                         + [fmt(v, 2) for v in meds] + [ratio(meds[0], v) for v in meds[1:]]))
        lines.append(row([labels[tag], "median less the harness's (ms)", "—"]
                         + [fmt(v, 2) for v in net] + [ratio(net[0], v) for v in net[1:]]))
        lines.append(row([labels[tag], "medians of the blocks (ms)"] + spread
                         + ["" for _ in peers]))
    return "\n".join(lines)


def block_range(entry):
    """The lowest to the highest block median of one command, "—" when not run."""
    if not entry:
        return "—"
    b = entry["block_medians_ms"]
    return f"{min(b):.2f}–{max(b):.2f}"


def session_keys_table(data):
    """The keys of the start-to-quit script, per program."""
    script = (data.get("wallclock") or {}).get("scripts", {}).get("session")
    if not script:
        return ""
    lines = header(["Program", "keys after the first screen", "bytes in all"])
    for n in present(data, PROGRAMS):
        keys = script["keys"].get(n) or []
        counts = script["counts"].get(n)
        lines.append(row([n, ", ".join(keys), fmt(counts[-1]) if counts else "—"]))
    return "\n".join(lines)


def object_label(obj, exe_names):
    """How an object of a callgrind dump is named in the page."""
    if obj in exe_names:
        return "the program's own executable"
    if obj.startswith("ld-linux"):
        return f"dynamic loader ({obj})"
    if obj.startswith("vgpreload"):
        return "valgrind's preload (measuring)"
    return obj


def objects_table(data, step):
    """The instructions of one step by the object that ran them, per program."""
    names = [n for n in present(data, PROGRAMS) if data["results"][n]["objects"].get(step)]
    if not names:
        return "(not measured)"
    exe = {"bootdesk", "dialog", "kconfig-mconf"}
    per = {n: {} for n in names}
    for n in names:
        for obj, ir in data["results"][n]["objects"][step].items():
            label = object_label(obj, exe)
            per[n][label] = per[n].get(label, 0) + ir
    totals = {n: sum(per[n].values()) for n in names}
    shown = sorted({lab for n in names for lab, ir in per[n].items() if ir >= 0.01 * totals[n]},
                   key=lambda lab: -max(per[n].get(lab, 0) for n in names))
    lines = header(["Object"] + names)
    for lab in shown:
        lines.append(row([lab] + [fmt(per[n].get(lab)) if per[n].get(lab) else "—"
                                  for n in names]))
    rest = [totals[n] - sum(per[n].get(lab, 0) for lab in shown) for n in names]
    lines.append(row(["everything else"] + [fmt(v) for v in rest]))
    lines.append(row(["in all"] + [fmt(totals[n]) for n in names]))
    return "\n".join(lines)


def stands_out(data):
    """The page's summary lines, each number taken from the run."""
    v = lambda n, s, k: step_value(data, n, s, k)  # noqa: E731
    out = []
    if not set(PROGRAMS) <= set(data["results"]):
        return ""
    out.append(
        f"- **Start**: `bootdesk` reaches its first screen in "
        f"{ratio(v('bootdesk', 'start', 'ir'), v('dialog', 'start', 'ir'))} × dialog's "
        f"instructions and {ratio(v('bootdesk', 'start', 'ir'), v('menuconfig', 'start', 'ir'))}"
        f" × menuconfig's, in {fmt(v('bootdesk', 'start', 'bytes'))} bytes against "
        f"{fmt(v('dialog', 'start', 'bytes'))} and {fmt(v('menuconfig', 'start', 'bytes'))}, "
        f"and {fmt(v('bootdesk', 'start', 'writes'))} write calls against "
        f"{fmt(v('dialog', 'start', 'writes'))} and {fmt(v('menuconfig', 'start', 'writes'))}.")
    out.append(
        f"- **Down within a page** costs "
        f"{ratio(v('bootdesk', 'down', 'ir'), v('dialog', 'down', 'ir'))} × dialog's and "
        f"{ratio(v('bootdesk', 'down', 'ir'), v('menuconfig', 'down', 'ir'))} × menuconfig's "
        f"instructions, in {fmt(v('bootdesk', 'down', 'bytes'))} bytes against "
        f"{fmt(v('dialog', 'down', 'bytes'))} and {fmt(v('menuconfig', 'down', 'bytes'))}.")
    keyed = [s for s in KEY_STEPS if v("bootdesk", s, "writes") is not None]
    most = max((v("bootdesk", s, "writes") for s in keyed), default=None)
    peer_turn = [v(p, "page_turn", "writes") for p in PEERS]
    out.append(
        f"- **Write calls per key**: at most {fmt(most)} for every key of `bootdesk`'s script; "
        f"the peers' page turn takes {fmt(peer_turn[0])} (dialog) and {fmt(peer_turn[1])} "
        f"(menuconfig).")
    out.append(
        f"- **The page turn** (our Down at the page's end, the peers' PgDn) changes "
        f"{fmt(v('bootdesk', 'page_turn', 'cells'))} cells against "
        f"{fmt(v('dialog', 'page_turn', 'cells'))} and "
        f"{fmt(v('menuconfig', 'page_turn', 'cells'))}, at "
        f"{ratio(v('bootdesk', 'page_turn', 'ir'), v('dialog', 'page_turn', 'ir'))} × dialog's "
        f"and {ratio(v('bootdesk', 'page_turn', 'ir'), v('menuconfig', 'page_turn', 'ir'))} × "
        f"menuconfig's instructions and "
        f"{ratio(v('bootdesk', 'page_turn', 'bytes'), v('dialog', 'page_turn', 'bytes'))} × and "
        f"{ratio(v('bootdesk', 'page_turn', 'bytes'), v('menuconfig', 'page_turn', 'bytes'))} × "
        f"their bytes.")
    out.append(
        f"- **The value list** opened costs "
        f"{ratio(v('bootdesk', 'list_open', 'ir'), v('menuconfig', 'list_open', 'ir'))} × "
        f"menuconfig's instructions and "
        f"{ratio(v('bootdesk', 'list_open', 'bytes'), v('menuconfig', 'list_open', 'bytes'))} × "
        f"its bytes; closed, "
        f"{ratio(v('bootdesk', 'list_close', 'ir'), v('menuconfig', 'list_close', 'ir'))} × and "
        f"{ratio(v('bootdesk', 'list_close', 'bytes'), v('menuconfig', 'list_close', 'bytes'))}"
        f" ×.")
    rss = {n: data["results"][n]["rss_kib"] for n in PROGRAMS}
    cups, plain = send_value(data, "bootdesk", "cups"), send_value(data, "bootdesk", "capture")
    out.append(
        f"- **Memory**: the peak resident set is {ratio(rss['bootdesk'], rss['dialog'])} × "
        f"dialog's and {ratio(rss['bootdesk'], rss['menuconfig'])} × menuconfig's; after a CUPS "
        f"send it is {fmt(cups)} KiB, {fmt(cups - plain if cups and plain else None)} KiB more "
        f"than after a send to a capture file (libcups and the libraries it loads).")
    wall = wall_line(data)
    if wall:
        out.append(wall)
    return "\n".join(out)


def wall_line(data):
    """The summary line of the wall-clock start, less the harness's cost."""
    clocks = data.get("wallclock") or {}
    wall = clocks.get("scripts", {}).get("start", {}).get("wall", {})
    base = wall.get(clocks.get("harness_name"), {}).get("median_ms")
    net = {n: wall[n]["median_ms"] - base for n in PROGRAMS if n in wall and base is not None}
    if len(net) < len(PROGRAMS):
        return ""
    return (f"- **Wall clock**: start to first screen takes {fmt(net['bootdesk'], 2)} ms beyond "
            f"the harness's {fmt(base, 2)} ms, {ratio(net['bootdesk'], net['dialog'])} × dialog's "
            f"and {ratio(net['bootdesk'], net['menuconfig'])} × menuconfig's.")


def worst_send(text):
    """The highest wall-time ratio of our send to a plain one in bench_send's
    table, with the line it stands on; None when the table is missing."""
    found = []
    for line in text.splitlines():
        m = re.match(r"(.*?)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)\s*$", line)
        if m:
            found.append((float(m.group(5)), m.group(1).strip()))
    return max(found) if found else None


def worst_excess(data):
    """The highest sent / shortest of any step of ours, at 80 x 25 and on the
    larger terminal, with where it is; None when nothing was searched."""
    found = []
    for n in present(data, OURS):
        for s in LIMIT_STEPS:
            e = step_value(data, n, s, "excess")
            if e is not None:
                found.append((e, f"{n}, {LIMIT_LABELS[s]}"))
        large = data["results"][n].get("large") or {}
        for s, x in large.get("steps", {}).items():
            pairs = [(a, b) for a, b in zip(x.get("sent", []), x.get("shortest", [])) if b]
            if pairs:
                size = " × ".join(str(v) for v in large["size"])
                found.append((statistics.median(a / b for a, b in pairs),
                              f"{n}, {LIMIT_LABELS[s]} at {size}"))
    return max(found) if found else None


def target_cells(data):
    """The "now" and "met" cells of the targets that the run measures."""
    v = lambda n, s, k: step_value(data, n, s, k)  # noqa: E731
    cells = {}
    start, dstart = v("bootdesk", "start", "ir"), v("dialog", "start", "ir")
    if start and dstart:
        cells["target_start_now"] = f"{start / 1e6:.2f} M ({ratio(start, dstart)} × dialog)"
        cells["target_start_met"] = "yes" if start <= dstart / 2 else "no"
        cells["goal_start_met"] = "yes" if start <= dstart / 4 else "no"
    down, mdown = v("bootdesk", "down", "ir"), v("menuconfig", "down", "ir")
    if down and mdown:
        cells["target_down_now"] = f"{down / 1e3:.1f} k ({ratio(down, mdown)} × menuconfig)"
        cells["target_down_met"] = "yes" if down <= mdown / 4 else "no"
        cells["goal_down_met"] = "yes" if down <= mdown * 0.15 else "no"
    res = data["results"]
    if "bootdesk" in res and "menuconfig" in res:
        ours, theirs = res["bootdesk"]["rss_kib"], res["menuconfig"]["rss_kib"]
        cells["target_rss_now"] = f"{fmt(ours)} KiB ({ratio(ours, theirs)} ×)"
        cells["target_rss_met"] = "yes" if ours <= theirs else "no"
        cells["goal_rss_met"] = "yes" if ours <= theirs * 0.9 else "no"
    send = worst_send(data["benches"].get("bench_send", ""))
    if send:
        cells["target_send_now"] = f"at most {send[0]:.2f} × in wall time ({send[1]})"
        cells["target_send_met"] = "yes" if send[0] <= 2 else "no"
    worst = worst_excess(data)
    if worst:
        cells["target_bytes_now"] = f"at most {worst[0]:.2f} × ({worst[1]})"
        cells["target_bytes_met"] = "yes" if worst[0] <= 1.10 else "no"
    libs = data.get("libraries", {})
    if libs:
        loaded = ", ".join(libs["loaded"]) or "none"
        opened = "dlopen: " + ", ".join(libs["dlopened"]) if libs["dlopened"] else "no dlopen"
        cells["target_modules_now"] = f"`LD_DEBUG=files`: {loaded}; {opened}"
        cells["target_modules_met"] = "yes" if not libs["dlopened"] else "no"
    parked = data.get("parking")
    if parked is not None:
        cells["target_parking_now"] = ("every Down within a page ends with a character, no move"
                                       if not parked else f"{parked} Downs end with a move")
        cells["target_parking_met"] = "yes" if not parked else "no"
    m = re.search(r"5000 model files: catalogue\s+([\d.]+) ms", data["benches"].get(
        "bench_catalogue", ""))
    if m:
        ms = float(m.group(1))
        cells["target_catalogue_now"] = f"{ms:.0f} ms ({ms / 100:.2f} of the budget)"
        cells["target_catalogue_met"] = "yes" if ms < 100 else "no"
    return cells


def code_block(text):
    """Text shown as it was printed."""
    return "```\n" + (text.strip("\n") or "(not run)") + "\n```"


def machine_line(data):
    """Where and with what the run was made."""
    m, ver = data["machine"], data["versions"]
    return (f"Measured by `make bench-peers` at commit {m['commit']}, on a {m['cores']}-core "
            f"{m['cpu']} under {m['system']} (Linux {m['kernel']}), "
            f"{ver.get('valgrind') or 'valgrind'}, {ver.get('strace')}, "
            f"{ver.get('hyperfine') or 'hyperfine'}; the run took "
            f"{data['minutes']:.1f} minutes")


def pieces(data, steps, step_names):
    """Every {{name}} of the template with its text from the run."""
    ver, q = data["versions"], data["quiet_s"]
    clocks = data.get("wallclock") or {}
    sends = data.get("sends", {}).get("bootdesk", {})
    cups = sends.get("cups", {})
    how = ("a raw queue of a private CUPS scheduler started for the run in a temporary folder "
           "(the tests' `tests/platform/ports/cups_lib.sh`); the job "
           + ("arrived in the queue's capture file" if cups.get("arrived") else "did NOT arrive")
           if cups.get("server") == "private" else
           "a CUPS server that is down (no root or no `cupsd` for a private scheduler): the "
           "library loads at the send, which then fails")
    out = {
        "dialog_version": ver.get("dialog") or "?",
        "kconfig_version": ver.get("kconfig-frontends-nox") or "?",
        "runs": str(data["runs"]),
        "quiet_plain": f"{q['plain']:g}", "quiet_start": f"{4 * q['plain']:g}",
        "quiet_strace": f"{q['strace']:g}", "quiet_callgrind": f"{q['callgrind']:g}",
        "machine": machine_line(data),
        "keys_table": keys_table(data, step_names),
        "main_table": main_table(data, steps, step_names),
        "stands_out": stands_out(data),
        "wall_table": wall_table(data),
        "session_keys_table": session_keys_table(data),
        "blocks": str(clocks.get("blocks", "?")), "hf_runs": str(clocks.get("runs", "?")),
        "warmup": str(clocks.get("warmup", "?")),
        "cups_how": how,
        "cups_ended": ("ended by itself after the send" if cups.get("ended")
                       else "stayed at its keys (the send failed)"),
        "limit_ours": limit_table(data, OURS),
        "limit_peers": limit_table(data, PEERS),
        "limit_large": large_table(data, OURS),
        "large_size": large_size(data),
        "objects_start": objects_table(data, "start"),
        "objects_down": objects_table(data, "down"),
        "bench_send": code_block(data["benches"].get("bench_send", "")),
        "bench_catalogue": code_block(data["benches"].get("bench_catalogue", "")),
    }
    out.update(target_cells(data))
    return out


def fill(template, values):
    """The template with each {{name}} replaced; an unknown name is an error."""
    missing = sorted(set(re.findall(r"\{\{(\w+)\}\}", template)) - set(values))
    if missing:
        raise SystemExit(f"the page's template names what the run did not give: {missing}")
    return re.sub(r"\{\{(\w+)\}\}", lambda m: values[m.group(1)], template)


def write_page(data, steps, step_names, template_path, page_path):
    """Writes the performance page from its template and the run's data."""
    text = fill(template_path.read_text(encoding="utf-8"), pieces(data, steps, step_names))
    page_path.write_text(re.sub(r"\n{3,}", "\n\n", text), encoding="utf-8")


def results_table(data, steps, step_names):
    """What the run prints and keeps in results.md: every table of the page."""
    parts = [main_table(data, steps, step_names), keys_table(data, step_names),
             wall_table(data), limit_table(data, OURS), limit_table(data, PEERS)]
    return "\n\n".join(parts)
