#!/usr/bin/env python3
"""Rewrites the non-ASCII text inside C++ string literals of the given files as GBK hex escapes,
with the readable text in a comment at the end of the line, so that the sources stay UTF-8 while
the program's strings are GBK bytes.

Usage: scripts/gbk_escape.py FILE...
"""
import re
import sys

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def escape(text):
    out = []
    for ch in text:
        if ord(ch) < 128:
            out.append(ch)
        else:
            out.append("".join("\\x%02X" % b for b in ch.encode("gbk")))
    result = "".join(out)
    # A hex escape swallows following hex digits: split the literal there.
    return re.sub(r'(\\x[0-9A-F]{2})(?=[0-9A-Fa-f])', r'\1""', result)


def rewrite(line):
    texts = []

    def repl(m):
        body = m.group(1)
        if all(ord(c) < 128 for c in body):
            return m.group(0)
        texts.append(body)
        return '"%s"' % escape(body)

    code, sep, comment = line.partition("//")
    if sep and '"' in comment:
        code, sep, comment = line, "", ""
    new = LITERAL.sub(repl, code)
    if not texts:
        return line
    note = " ".join(texts)
    new = new.rstrip("\n")
    if sep:
        return new + sep + comment
    return new + "  // " + note + "\n"


for path in sys.argv[1:]:
    with open(path, encoding="utf-8") as f:
        lines = f.readlines()
    with open(path, "w", encoding="utf-8") as f:
        f.writelines(rewrite(l) for l in lines)
