#!/usr/bin/env python3
"""Writes home/Setting/pyjc.dat, the table of pinyin initials of the GB2312 characters.

The readings come from the Unihan database of Debian's unicode-data package: the common reading
(kMandarin) and the readings found in a frequency count of modern texts (kHanyuPinlu). Rare and
historical readings are left out on purpose: the first letter in alphabetical order is the one a
name's first spelling uses, so a rare reading such as an for 厂 would spoil the usual spelling.
Characters without those fields fall back to kXHC1983, then kHanyuPinyin. A few readings common in
security names but missing from the count are added by hand (EXTRA). A character gets one letter
per distinct initial, so polyphonic characters such as 行 (H, X) stand in several sections.

Usage: scripts/gen_pyjc.py [output]   (run from the repository root)
"""
import bz2
import os
import subprocess
import sys
import unicodedata

READINGS = "/usr/share/unicode/Unihan_Readings.txt.bz2"
# Place-name and common readings that the frequency count misses.
EXTRA = {"厦": "X", "藏": "Z", "单": "S", "蚌": "B", "六": "L", "番": "P", "台": "T"}


def ensure_data():
    if not os.path.exists(READINGS):
        subprocess.check_call(["apt-get", "install", "-y", "-qq", "unicode-data"])


def initial(syllable):
    for ch in unicodedata.normalize("NFD", syllable):
        if "a" <= ch.lower() <= "z":
            return ch.upper()
    return None


def load_readings():
    fields = {}
    with bz2.open(READINGS, "rt", encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            cp, key, value = line.rstrip("\n").split("\t", 2)
            if key not in ("kMandarin", "kHanyuPinlu", "kXHC1983", "kHanyuPinyin"):
                continue
            char = chr(int(cp[2:], 16))
            syllables = []
            for item in value.split():
                item = item.split(":", 1)[-1].split("(", 1)[0]
                syllables.extend(item.split(","))
            fields.setdefault(char, {}).setdefault(key, []).extend(syllables)
    return fields


def gb2312_chars():
    for hi in range(0xB0, 0xF8):
        for lo in range(0xA1, 0xFF):
            try:
                yield bytes([hi, lo]).decode("gb2312")
            except UnicodeDecodeError:
                pass


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "home/Setting/pyjc.dat"
    ensure_data()
    fields = load_readings()
    sections = {chr(c): [] for c in range(ord("A"), ord("Z") + 1)}
    for char in gb2312_chars():
        f = fields.get(char, {})
        syllables = f.get("kMandarin", []) + f.get("kHanyuPinlu", [])
        if not syllables:
            syllables = f.get("kXHC1983", []) or f.get("kHanyuPinyin", [])
        letters = sorted(({initial(s) for s in syllables} | set(EXTRA.get(char, ""))) - {None})
        for letter in letters:
            sections[letter].append(char)
    lines = []
    for letter, chars in sections.items():
        lines.append("[%s]" % letter)
        lines.append("%s=%s" % (letter, ",".join(chars)))
    data = ("\r\n".join(lines) + "\r\n").encode("gbk")
    with open(out, "wb") as f:
        f.write(data)
    print("%s: %d characters" % (out, sum(len(c) for c in sections.values())))


if __name__ == "__main__":
    main()
