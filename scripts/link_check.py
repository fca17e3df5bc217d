#!/usr/bin/env python3
"""Checks that the programs of a configuration that links them statically would link, without
linking them.

The test build links its programs with one shared library of every project library, so a program
whose libraries do not name all they need, or whose libraries link each other in a ring that the
linker does not go round often enough, links there and fails only where the programs link the
static libraries themselves (the default configuration). This check reads the static links from
a configured build's build.ninja and plays them as the GNU linker does: objects in the order
given, an archive's members taken while they define a symbol still missing, link groups gone
round until nothing more is taken. A symbol left missing that one of the project's archives or
objects defines is a link that would fail.

  scripts/link_check.py CONFIG_DIR [--objects-from BUILD_DIR] [--jobs N] [--built-only] [PROGRAM...]

CONFIG_DIR is a configured build whose programs link the static libraries (QUELBO_SHARED_TESTS
off); it need not be built when --objects-from names a built tree of the same options otherwise
(the same unity batches), whose archives and objects stand in for its own. PROGRAM... checks
only those programs (by file name). Prints each failing program with its missing symbols and
the archives that define them; exits 1 when there is one.
"""
import argparse
import collections
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys
import time

DEFINED = set("TDBRVWCiuGSA")
# Definitions that are the code's own: weak ones are the inline functions and template
# instances that every object using them carries, and that the C++ run-time library has too.
STRONG = set("TDBRCiuGSA")


def link_commands(config):
    rules = subprocess.run(["ninja", "-C", config, "-t", "rules"], capture_output=True, text=True,
                           check=True).stdout.split()
    linkers = [r for r in rules if r.startswith(("CXX_EXECUTABLE_LINKER", "C_EXECUTABLE_LINKER"))]
    if not linkers:
        return []
    out = subprocess.run(["ninja", "-C", config, "-t", "compdb"] + linkers, capture_output=True,
                         text=True, check=True).stdout
    return json.loads(out)


def parse_link(command):
    """The link's inputs in order: (kind, path) with kind object, archive, group or whole."""
    # CMake writes a link as ": && compiler ... && :"; the part with the output is the link.
    parts = [[]]
    for a in shlex.split(command):
        if a == "&&":
            parts.append([])
        else:
            parts[-1].append(a)
    args = next((p for p in parts if "-o" in p), [])
    items = []
    group = None
    whole = False
    skip = False
    linker_flag = False
    for a in args[1:]:
        if skip:
            skip = False
            continue
        if a == "-o":
            skip = True
            continue
        if a == "-Xlinker":
            linker_flag = True
            continue
        # The linker's own flags come as -Wl,a,b or one by one after -Xlinker.
        flags = [a] if linker_flag else a[4:].split(",") if a.startswith("-Wl,") else []
        linker_flag = False
        if flags:
            for f in flags:
                if f == "--start-group" or f == "-(":
                    group = []
                elif f == "--end-group" or f == "-)":
                    if group is not None:
                        items.append(("group", group))
                    group = None
                elif f == "--whole-archive":
                    whole = True
                elif f in ("--no-whole-archive", "--pop-state"):
                    whole = False
            continue
        if a.startswith("-"):
            continue
        if a.endswith(".o"):
            items.append(("object", a))
        elif a.endswith(".a"):
            if whole:
                items.append(("whole", a))
            elif group is not None:
                group.append(a)
            else:
                items.append(("archive", a))
    return items


class Symbols:
    """Each file's members with their defined and undefined global symbols (nm, read once)."""

    def __init__(self, root):
        self.root = root
        self.cache = {}

    def members(self, path):
        if path not in self.cache:
            full = os.path.join(self.root, path)
            r = subprocess.run(["nm", "-g", "-P", "-A", full], capture_output=True, text=True)
            members = collections.OrderedDict()
            for line in r.stdout.splitlines():
                head, _, rest = line.partition(": ")
                parts = rest.split()
                if len(parts) < 2:
                    continue
                name, kind = parts[0], parts[1]
                member = head[head.find("[") + 1:-1] if head.endswith("]") else head
                defs, undefs, strong = members.setdefault(member, (set(), set(), set()))
                if kind == "U":
                    undefs.add(name)
                elif kind in DEFINED:
                    defs.add(name)
                    if kind in STRONG:
                        strong.add(name)
            self.cache[path] = members
        return self.cache[path]


def play(items, symbols):
    """The symbols left missing when the GNU linker takes the inputs in order."""
    defined = set()
    missing = set()

    def take(defs, undefs):
        defined.update(defs)
        missing.difference_update(defs)
        missing.update(u for u in undefs if u not in defined)

    def scan(archives, taken):
        more = True
        while more:
            more = False
            for archive in archives:
                for member, (defs, undefs, _) in symbols.members(archive).items():
                    key = (archive, member)
                    if key in taken or not missing or missing.isdisjoint(defs):
                        continue
                    taken.add(key)
                    take(defs, undefs)
                    more = True

    taken = set()
    for kind, what in items:
        if kind == "object" or kind == "whole":
            for member, (defs, undefs, _) in symbols.members(what).items():
                if (what, member) not in taken:
                    taken.add((what, member))
                    take(defs, undefs)
        elif kind == "archive":
            scan([what], taken)
        else:
            scan(what, taken)
    return missing


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("config")
    ap.add_argument("programs", nargs="*")
    ap.add_argument("--objects-from")
    ap.add_argument("--jobs", type=int, default=os.cpu_count())
    ap.add_argument("--built-only", action="store_true",
                    help="check only the programs whose inputs are all built (a partial build)")
    opts = ap.parse_intermixed_args()
    t0 = time.monotonic()
    root = os.path.abspath(opts.objects_from or opts.config)
    links = []
    for entry in link_commands(opts.config):
        program = entry["output"] if "output" in entry else entry["file"]
        if opts.programs and os.path.basename(program) not in opts.programs:
            continue
        links.append((program, parse_link(entry["command"])))
    symbols = Symbols(root)
    # nm reads the files side by side; the playing itself is quick.
    files = sorted({p for _, items in links for kind, what in items
                    for p in (what if kind == "group" else [what])})
    def present(f):
        return os.path.exists(os.path.join(root, f))
    if opts.built_only:
        links = [(program, items) for program, items in links
                 if all(present(p) for kind, what in items for p in (what if kind == "group" else [what]))]
        files = sorted({p for _, items in links for kind, what in items
                        for p in (what if kind == "group" else [what])})
    absent = [f for f in files if not present(f)]
    if absent:
        sys.exit(f"link_check: {root} lacks {len(absent)} of the links' inputs, e.g. {absent[0]}: build it first")
    # Every archive of the project, whether a program names it or not: a symbol that one of them
    # defines and a program's libraries leave missing is a library the program does not name.
    archives = []
    for folder, dirs, names in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith(".")]
        archives += [os.path.relpath(os.path.join(folder, n), root) for n in names if n.endswith(".a")]
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, opts.jobs)) as pool:
        list(pool.map(symbols.members, sorted(set(files) | set(archives))))
    # Where each symbol is defined, for the report and to tell the project's symbols from the
    # system's and the shared libraries'.
    owner = {}
    for f in sorted(set(files) | set(archives)):
        for member, (_, _, strong) in symbols.members(f).items():
            for d in strong:
                owner.setdefault(d, f)
    failed = 0
    for program, items in sorted(links):
        lost = sorted(s for s in play(items, symbols) if s in owner)
        if not lost:
            continue
        failed += 1
        names = subprocess.run(["c++filt"], input="\n".join(lost), capture_output=True,
                               text=True).stdout.splitlines() or lost
        print(f"== {program}: {len(lost)} symbols missing")
        for sym, name in list(zip(lost, names))[:20]:
            print(f"  {name}  (in {owner[sym]})")
        if len(lost) > 20:
            print(f"  ... and {len(lost) - 20} more")
    print(f"link_check: {len(links)} programs, {failed} would not link, {time.monotonic() - t0:.0f} s")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
