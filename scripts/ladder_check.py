#!/usr/bin/env python3
"""Reports the includes that run up the rooms' ladder.

Each top-level folder of the program is a room on a rung; a room includes only its own rung's
rooms and those below, never a sibling of its rung. The ladder is data (LADDER below, bottom
first); the sources are read as they stand, so the check needs no build.

  scripts/ladder_check.py [--root DIR] [--summary]

Prints each include against the ladder as "file:line: room -> room (header)" and exits 1 when
there is one; with --summary, the count per pair of rooms instead of the lines.
"""
import argparse
import collections
import os
import re
import sys

# Bottom first. A rung is a list of sibling rooms, which must not include each other.
LADDER = [
    ["platform"],
    ["core"],
    ["controls"],
    ["toolkit", "htmleditor"],
    ["commlib"],
    ["datastore"],
    ["formula"],
    ["quarn"],
    ["chartlib"],
    ["charts"],
    ["studies"],
    ["grid"],
    ["blocks"],
    ["tools"],
    ["reports"],
    ["info"],
    ["views", "frames", "app"],
]

# Rooms of one rung that form one room: they may include each other. The shell's page views,
# page frames and main frame call each other both ways (a page view's commands open pages
# through the frames and the main frame, the frames make and lay out the views), so they stand
# together on top; everything below reaches them only through the interfaces declared lower.
TOGETHER = [{"views", "frames", "app"}]

# Rooms below their rung that a room must still not include: the grid stands right above the
# chart library, beside the chart pages rather than over them.
NOT_BELOW = {"grid": {"charts", "studies"}}

# Folders outside the ladder: the simulator is a program of its own and may use anything but the
# terminal's shell; the tests, benchmarks and fuzz targets reach every room.
SHELL = {"views", "frames", "app"}
OUTSIDE = {"sim": SHELL, "tests": set(), "bench": set(), "fuzz": set()}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCES = (".cpp", ".h", ".c", ".hpp", ".inl")


def rung_of():
    rungs = {}
    for n, rooms in enumerate(LADDER):
        for room in rooms:
            rungs[room] = n
    return rungs


def allowed(room, target, rungs):
    """Whether room may include target."""
    if room == target or any(room in group and target in group for group in TOGETHER):
        return True
    if room in OUTSIDE:
        return target not in OUTSIDE[room]
    if room not in rungs or target not in rungs:
        return True
    if target in NOT_BELOW.get(room, ()):
        return False
    return rungs[target] < rungs[room]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--summary", action="store_true")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    rungs = rung_of()
    rooms = set(rungs) | set(OUTSIDE)
    found = []
    for room in sorted(rooms):
        top = os.path.join(root, room)
        for folder, dirs, files in os.walk(top):
            dirs[:] = sorted(d for d in dirs if not d.startswith("."))
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="latin-1") as f:
                    for line_no, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1).split("/", 1)[0]
                        if target in rooms and not allowed(room, target, rungs):
                            found.append((os.path.relpath(path, root), line_no, room, target, m.group(1)))
    if args.summary:
        pairs = collections.Counter((room, target) for _, _, room, target, _ in found)
        for (room, target), n in sorted(pairs.items(), key=lambda p: (-p[1], p[0])):
            print(f"{n:5d}  {room} -> {target}")
    else:
        for path, line_no, room, target, header in found:
            print(f"{path}:{line_no}: {room} -> {target} ({header})")
    print(f"{len(found)} includes run up the ladder", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
