"""The Markdown table of the side-by-side benchmark: one row per step and
measure, a column per program, and the ratios of the first program to the others.
"""


def fmt(v, unit=""):
    if v is None:
        return "—"
    if isinstance(v, float) and not v.is_integer():
        return f"{v:,.1f}{unit}".replace(",", " ")
    return f"{int(v):,}{unit}".replace(",", " ")


def ratio(a, b):
    if a is None or b is None or b == 0:
        return "—"
    return f"{a / b:.2f}"


def table(results, steps, step_names):
    names = list(results)
    ours, peers = names[0], names[1:]
    def row(cells):
        return "| " + " | ".join(cells) + " |"

    lines = [row(["Step", "Measure"] + names + [f"{ours} / {p}" for p in peers]),
             "|" + "---|" * (2 + len(names) + len(peers))]
    measures = [("bytes", "bytes"), ("shortest", "shortest bytes found"),
                ("excess", "bytes / shortest found"), ("cells", "changed cells"), ("ir", "instructions"),
                ("writes", "write calls"), ("chunks", "pty reads"), ("ms", "time (ms, median)")]
    for s in steps:
        for key, label in measures:
            vals = [results[n]["steps"].get(s, {}).get(key) for n in names]
            if all(v is None for v in vals) or (s == "idle" and key != "ir"):
                continue
            shown = [f"{v:.2f}" if key == "excess" and v is not None else fmt(v) for v in vals]
            lines.append(row([step_names[s], label] + shown
                             + [ratio(vals[0], v) for v in vals[1:]]))
    rss = [results[n]["rss_kib"] for n in names]
    lines.append(row(["whole run", "peak resident memory (KiB)"] + [fmt(v) for v in rss]
                     + [ratio(rss[0], v) for v in rss[1:]]))
    return "\n".join(lines)
