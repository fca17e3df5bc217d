#!/usr/bin/env python3
"""Checks that each source file compiles on its own, as a single-file rebuild or an editor's
language server compiles it.

The unity batches of the test build hide a file that uses a name only an earlier file of its
batch brings in; this check parses every file of a configured build's compile_commands.json by
itself (-fsyntax-only: no code is made) with the build's own flags, and fails on an error or a
warning.

  scripts/compile_alone.py BUILD_DIR [--compiler CXX] [--jobs N] [--changed-since REV] [--list] [FILE...]

BUILD_DIR is a configured build without unity batches (its compile_commands.json lists the
sources themselves). --compiler replaces the build's C++ compiler (and its C compiler by the
matching name, clang++-16 -> clang-16); --changed-since checks only the sources that differ from
REV and those that include a header that does, directly or not; FILE... checks only those sources.
Generated sources in the build folder are left out. Prints each failing file with the
compiler's messages and exits 1 when there is one.
"""
import argparse
import collections
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def command_of(entry, cxx, cc):
    args = list(entry["arguments"]) if "arguments" in entry else shlex.split(entry["command"])
    # The compiler cache launcher, when the build has one, is not needed for a syntax check.
    if os.path.basename(args[0]) == "ccache":
        args = args[1:]
    # A precompiled header is a build's output: the header itself, which the build includes
    # first, stands in for it (clang's -include-pch comes as four words).
    while "-include-pch" in args:
        i = args.index("-include-pch")
        if i > 0 and args[i - 1] == "-Xclang":
            del args[i - 1:i + 3]
        else:
            del args[i:i + 2]
    out = []
    skip = 0
    for a in args:
        if skip:
            skip -= 1
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = 1
            continue
        if a == "-Winvalid-pch":
            continue
        if a in ("-MD", "-MMD") or a.startswith("-fsanitize") or a.startswith("-fno-sanitize"):
            continue
        out.append(a)
    is_c = entry["file"].endswith(".c")
    if is_c and cc:
        out[0] = cc
    elif not is_c and cxx:
        out[0] = cxx
    out.append("-fsyntax-only")
    return out


def includers(changed):
    """The files that include one of the changed files, directly or through other headers."""
    tracked = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard"], cwd=ROOT,
                             capture_output=True, text=True, check=True).stdout.split()
    files = [os.path.join(ROOT, p) for p in tracked if p.endswith((".h", ".hpp", ".inl", ".cpp", ".c"))]
    by_suffix = collections.defaultdict(list)
    for f in files:
        parts = os.path.relpath(f, ROOT).split(os.sep)
        for i in range(len(parts)):
            by_suffix["/".join(parts[i:])].append(f)
    include = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
    users = collections.defaultdict(set)
    for f in files:
        try:
            with open(f, encoding="utf-8", errors="replace") as fh:
                names = include.findall(fh.read())
        except OSError:
            continue
        for n in names:
            beside = os.path.normpath(os.path.join(os.path.dirname(f), n))
            # Beside the file, from the root, or from a folder the build adds (a test's own):
            # a name that could mean several files counts for each of them.
            for target in ([beside] if os.path.exists(beside) else by_suffix.get(os.path.normpath(n), [])):
                users[target].add(f)
    seen = set(changed)
    todo = list(changed)
    while todo:
        for u in users.get(todo.pop(), ()):
            if u not in seen:
                seen.add(u)
                todo.append(u)
    return seen


def changed_sources(rev, sources):
    diff = subprocess.run(["git", "diff", "--name-only", rev, "--"], cwd=ROOT, capture_output=True,
                          text=True, check=True).stdout.split()
    untracked = subprocess.run(["git", "ls-files", "--others", "--exclude-standard"], cwd=ROOT,
                               capture_output=True, text=True, check=True).stdout.split()
    changed = {os.path.join(ROOT, p) for p in diff + untracked}
    touched = includers(changed)
    return [src for src in sources if src in touched]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("build")
    ap.add_argument("files", nargs="*")
    ap.add_argument("--compiler")
    ap.add_argument("--jobs", type=int, default=os.cpu_count())
    ap.add_argument("--changed-since")
    ap.add_argument("--list", action="store_true", help="print the sources it would check, and stop")
    opts = ap.parse_intermixed_args()

    with open(os.path.join(opts.build, "compile_commands.json")) as f:
        db = json.load(f)
    build = os.path.abspath(opts.build)
    entries = {}
    for e in db:
        path = os.path.normpath(os.path.join(e["directory"], e["file"]))
        if path.startswith(build + os.sep) or not path.startswith(ROOT + os.sep):
            continue
        if "unity_" in os.path.basename(path):
            sys.exit(f"compile_alone: {opts.build} compiles unity batches; configure it with QUELBO_UNITY=OFF")
        entries.setdefault(path, e)
    sources = sorted(entries)
    if opts.files:
        wanted = {os.path.abspath(p) for p in opts.files}
        sources = [s for s in sources if s in wanted]
    if opts.changed_since:
        sources = changed_sources(opts.changed_since, sources)

    if opts.list:
        print("\n".join(os.path.relpath(s, ROOT) for s in sources))
        return 0

    cxx = opts.compiler
    cc = None
    if cxx:
        cc = re.sub(r"(clang|g)\+\+", lambda m: "clang" if m.group(1) == "clang" else "gcc", cxx)

    def check(src):
        e = entries[src]
        r = subprocess.run(command_of(e, cxx, cc), cwd=e["directory"], capture_output=True, text=True)
        return src, r.returncode, r.stderr

    t0 = time.monotonic()
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, opts.jobs)) as pool:
        for src, rc, err in pool.map(check, sources):
            if rc != 0 or "warning:" in err:
                failed += 1
                print(f"== {os.path.relpath(src, ROOT)}", flush=True)
                print(err, end="", flush=True)
    print(f"compile_alone: {len(sources)} files, {failed} failing, {time.monotonic() - t0:.0f} s")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
