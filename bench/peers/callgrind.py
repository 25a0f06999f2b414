"""Reading callgrind's dump files: the instructions of a dump in all, and
split by the object (executable or shared library) that ran them.
"""
import os
import re
from pathlib import Path

TOTAL_RE = re.compile(r"^(?:summary|totals): (\d+)", re.M)
NAMED_RE = re.compile(r"^\((\d+)\)(?: (.*))?$")


def total(path):
    """The instructions a dump file counts, or None when it has no total."""
    m = TOTAL_RE.search(Path(path).read_text(errors="replace"))
    return int(m.group(1)) if m else None


def _name(table, value):
    """The name of an ob= value, through callgrind's "(n) name" compression."""
    m = NAMED_RE.match(value)
    if not m:
        return value
    if m.group(2) is not None:
        table[m.group(1)] = m.group(2)
    return table.get(m.group(1), value)


def by_object(path):
    """Instructions run inside each object (self cost), by the object's file
    name; the cost a call line carries is the callee's and is skipped."""
    costs, names = {}, {}
    current, skip_next = "?", False
    with open(path, errors="replace") as f:
        for line in f:
            if line.startswith("ob="):
                current = os.path.basename(_name(names, line[3:].strip()))
            elif line.startswith("cob="):
                _name(names, line[4:].strip())  # keeps the name table whole
            elif line.startswith("calls="):
                skip_next = True
            elif line[:1].isdigit() or line[:1] in "+-*":
                if skip_next:
                    skip_next = False
                    continue
                parts = line.split()
                if len(parts) >= 2 and parts[1].isdigit():
                    costs[current] = costs.get(current, 0) + int(parts[1])
    return costs
