#!/usr/bin/env python3
"""Compiles a folder's resource scripts (.rc, UTF-8) into a C++ source holding the module's
resource table, which registers itself when the module loads.

The scripts use the usual resource-script statements:
  #include "ids.h" / #define NAME value       ids shared with the C++ code
  NAME DIALOG[EX] x, y, cx, cy                 then STYLE, EXSTYLE, CAPTION, FONT, MENU, CLASS,
  BEGIN ... END                                and controls: CONTROL, LTEXT, RTEXT, CTEXT,
                                               PUSHBUTTON, DEFPUSHBUTTON, CHECKBOX, AUTOCHECKBOX,
                                               STATE3, AUTO3STATE, RADIOBUTTON, AUTORADIOBUTTON,
                                               GROUPBOX, EDITTEXT, COMBOBOX, LISTBOX, SCROLLBAR, ICON
  NAME MENU BEGIN POPUP "x" BEGIN MENUITEM "y", ID [, CHECKED|GRAYED|...] END END
  NAME ACCELERATORS BEGIN "^C", ID / VK_F5, ID, VIRTKEY, CONTROL END
  STRINGTABLE BEGIN ID, "text" END
  NAME VERSIONINFO FILEVERSION a,b,c,d ... BEGIN BLOCK "StringFileInfo" BEGIN BLOCK "080404b0"
  BEGIN VALUE "FileVersion", "text" END END BLOCK "VarFileInfo" BEGIN VALUE "Translation",
  0x804, 1200 END END                          the version resource in its binary layout
  NAME BITMAP|ICON|CURSOR|RCDATA|<type> "file"    (files relative to the script)
A NAME that is a defined symbol or a number is a numeric id, otherwise a name.

Usage: rescomp.py -o OUT.cpp [-I DIR]... [--header H]... SCRIPT.rc...
"""
import argparse
import os
import re
import struct
import sys

# Numbers the scripts use that no header of the window system defines (control and dialog
# styles); the headers given with --header add to and override these.
BUILTIN = {
    # dialog styles
    "DS_ABSALIGN": 0x1, "DS_SYSMODAL": 0x2, "DS_3DLOOK": 0x4, "DS_FIXEDSYS": 0x8, "DS_NOFAILCREATE": 0x10,
    "DS_LOCALEDIT": 0x20, "DS_SETFONT": 0x40, "DS_MODALFRAME": 0x80, "DS_NOIDLEMSG": 0x100,
    "DS_SETFOREGROUND": 0x200, "DS_CONTROL": 0x400, "DS_CENTER": 0x800, "DS_CENTERMOUSE": 0x1000,
    "DS_CONTEXTHELP": 0x2000, "DS_SHELLFONT": 0x48,
    # buttons
    "BS_PUSHBUTTON": 0x0, "BS_DEFPUSHBUTTON": 0x1, "BS_CHECKBOX": 0x2, "BS_AUTOCHECKBOX": 0x3,
    "BS_RADIOBUTTON": 0x4, "BS_3STATE": 0x5, "BS_AUTO3STATE": 0x6, "BS_GROUPBOX": 0x7, "BS_USERBUTTON": 0x8,
    "BS_AUTORADIOBUTTON": 0x9, "BS_PUSHBOX": 0xA, "BS_OWNERDRAW": 0xB, "BS_TYPEMASK": 0xF, "BS_LEFTTEXT": 0x20,
    "BS_RIGHTBUTTON": 0x20, "BS_TEXT": 0x0, "BS_ICON": 0x40, "BS_BITMAP": 0x80, "BS_LEFT": 0x100,
    "BS_RIGHT": 0x200, "BS_CENTER": 0x300, "BS_TOP": 0x400, "BS_BOTTOM": 0x800, "BS_VCENTER": 0xC00,
    "BS_PUSHLIKE": 0x1000, "BS_MULTILINE": 0x2000, "BS_NOTIFY": 0x4000, "BS_FLAT": 0x8000,
    # edits
    "ES_LEFT": 0x0, "ES_CENTER": 0x1, "ES_RIGHT": 0x2, "ES_MULTILINE": 0x4, "ES_UPPERCASE": 0x8,
    "ES_LOWERCASE": 0x10, "ES_PASSWORD": 0x20, "ES_AUTOVSCROLL": 0x40, "ES_AUTOHSCROLL": 0x80,
    "ES_NOHIDESEL": 0x100, "ES_OEMCONVERT": 0x400, "ES_READONLY": 0x800, "ES_WANTRETURN": 0x1000,
    "ES_NUMBER": 0x2000,
    # statics
    "SS_LEFT": 0x0, "SS_CENTER": 0x1, "SS_RIGHT": 0x2, "SS_ICON": 0x3, "SS_BLACKRECT": 0x4, "SS_GRAYRECT": 0x5,
    "SS_WHITERECT": 0x6, "SS_BLACKFRAME": 0x7, "SS_GRAYFRAME": 0x8, "SS_WHITEFRAME": 0x9, "SS_USERITEM": 0xA,
    "SS_SIMPLE": 0xB, "SS_LEFTNOWORDWRAP": 0xC, "SS_OWNERDRAW": 0xD, "SS_BITMAP": 0xE, "SS_ENHMETAFILE": 0xF,
    "SS_ETCHEDHORZ": 0x10, "SS_ETCHEDVERT": 0x11, "SS_ETCHEDFRAME": 0x12, "SS_TYPEMASK": 0x1F,
    "SS_NOPREFIX": 0x80, "SS_NOTIFY": 0x100, "SS_CENTERIMAGE": 0x200, "SS_RIGHTJUST": 0x400,
    "SS_REALSIZEIMAGE": 0x800, "SS_SUNKEN": 0x1000, "SS_ENDELLIPSIS": 0x4000, "SS_PATHELLIPSIS": 0x8000,
    "SS_WORDELLIPSIS": 0xC000,
    # list boxes
    "LBS_NOTIFY": 0x1, "LBS_SORT": 0x2, "LBS_NOREDRAW": 0x4, "LBS_MULTIPLESEL": 0x8, "LBS_OWNERDRAWFIXED": 0x10,
    "LBS_OWNERDRAWVARIABLE": 0x20, "LBS_HASSTRINGS": 0x40, "LBS_USETABSTOPS": 0x80,
    "LBS_NOINTEGRALHEIGHT": 0x100, "LBS_MULTICOLUMN": 0x200, "LBS_WANTKEYBOARDINPUT": 0x400,
    "LBS_EXTENDEDSEL": 0x800, "LBS_DISABLENOSCROLL": 0x1000, "LBS_NODATA": 0x2000, "LBS_NOSEL": 0x4000,
    "LBS_STANDARD": 0x1 | 0x2 | 0x00200000 | 0x00800000,
    # combo boxes
    "CBS_SIMPLE": 0x1, "CBS_DROPDOWN": 0x2, "CBS_DROPDOWNLIST": 0x3, "CBS_OWNERDRAWFIXED": 0x10,
    "CBS_OWNERDRAWVARIABLE": 0x20, "CBS_AUTOHSCROLL": 0x40, "CBS_OEMCONVERT": 0x80, "CBS_SORT": 0x100,
    "CBS_HASSTRINGS": 0x200, "CBS_NOINTEGRALHEIGHT": 0x400, "CBS_DISABLENOSCROLL": 0x800,
    "CBS_UPPERCASE": 0x2000, "CBS_LOWERCASE": 0x4000,
    # scroll bars
    "SBS_HORZ": 0x0, "SBS_VERT": 0x1, "SBS_TOPALIGN": 0x2, "SBS_LEFTALIGN": 0x2, "SBS_BOTTOMALIGN": 0x4,
    "SBS_RIGHTALIGN": 0x4, "SBS_SIZEBOXTOPLEFTALIGN": 0x2, "SBS_SIZEBOXBOTTOMRIGHTALIGN": 0x4,
    "SBS_SIZEBOX": 0x8, "SBS_SIZEGRIP": 0x10,
    "IDC_STATIC": -1,
}

WS_CHILD, WS_VISIBLE, WS_TABSTOP, WS_GROUP, WS_BORDER = 0x40000000, 0x10000000, 0x00010000, 0x00020000, 0x00800000
WS_POPUP, WS_SYSMENU, WS_CAPTION, WS_VSCROLL = 0x80000000, 0x00080000, 0x00C00000, 0x00200000
DS_SETFONT = 0x40
CLASS_ATOMS = {"BUTTON": 0x80, "EDIT": 0x81, "STATIC": 0x82, "LISTBOX": 0x83, "SCROLLBAR": 0x84, "COMBOBOX": 0x85}

RT = {"CURSOR": 12, "BITMAP": 2, "ICON": 14, "MENU": 4, "DIALOG": 5, "STRING": 6, "ACCELERATOR": 9,
      "RCDATA": 10, "VERSION": 16, "HTML": 23}

# Control statements: class, default style, whether they have a text.
CONTROLS = {
    "LTEXT": ("STATIC", 0x0 | WS_GROUP, True), "RTEXT": ("STATIC", 0x2 | WS_GROUP, True),
    "CTEXT": ("STATIC", 0x1 | WS_GROUP, True),
    "PUSHBUTTON": ("BUTTON", 0x0 | WS_TABSTOP, True), "DEFPUSHBUTTON": ("BUTTON", 0x1 | WS_TABSTOP, True),
    "PUSHBOX": ("BUTTON", 0xA | WS_TABSTOP, True),
    "CHECKBOX": ("BUTTON", 0x2 | WS_TABSTOP, True), "AUTOCHECKBOX": ("BUTTON", 0x3 | WS_TABSTOP, True),
    "STATE3": ("BUTTON", 0x5 | WS_TABSTOP, True), "AUTO3STATE": ("BUTTON", 0x6 | WS_TABSTOP, True),
    "RADIOBUTTON": ("BUTTON", 0x4, True), "AUTORADIOBUTTON": ("BUTTON", 0x9, True),
    "GROUPBOX": ("BUTTON", 0x7, True),
    "EDITTEXT": ("EDIT", 0x0 | WS_BORDER | WS_TABSTOP, False),
    "COMBOBOX": ("COMBOBOX", 0x1 | WS_TABSTOP, False),
    "LISTBOX": ("LISTBOX", 0x1 | WS_BORDER, False),
    "SCROLLBAR": ("SCROLLBAR", 0x0, False),
}


class RcError(Exception):
    pass


# ---------------------------------------------------------------- symbols from headers
def read_defines(path, symbols):
    try:
        text = open(path, encoding="utf-8", errors="replace").read()
    except OSError as e:
        raise RcError("cannot read %s: %s" % (path, e))
    text = text.replace("\\\n", " ")
    for line in text.splitlines():
        m = re.match(r"\s*#\s*define\s+([A-Za-z_]\w*)\s+(.+)$", line)
        if not m:
            continue
        value = re.sub(r"//.*$", "", m.group(2)).strip()
        value = re.sub(r"/\*.*?\*/", "", value).strip()
        try:
            symbols[m.group(1)] = Expr(tokenize(value, path, 0), symbols).value()
        except RcError:
            pass


# ---------------------------------------------------------------- tokens
TOKEN = re.compile(r'\s*(?:(L?"(?:[^"]|"")*")|(0[xX][0-9A-Fa-f]+[uUlL]*|\d+[uUlL]*)|([A-Za-z_][\w.]*)|(.))')


def tokenize(text, where, line):
    out = []
    pos = 0
    while pos < len(text):
        m = TOKEN.match(text, pos)
        if not m or m.end() == pos:
            break
        pos = m.end()
        s, n, ident, ch = m.groups()
        if s is not None:
            out.append(("str", unquote(s.lstrip("L")), line))
        elif n is not None:
            out.append(("num", int(n.rstrip("uUlL"), 0), line))
        elif ident is not None:
            out.append(("id", ident, line))
        elif ch is not None and not ch.isspace():
            out.append(("op", ch, line))
    return out


def unquote(s):
    body = s[1:-1].replace('""', '"')
    out = []
    i = 0
    while i < len(body):
        c = body[i]
        if c == "\\" and i + 1 < len(body):
            n = body[i + 1]
            out.append({"n": "\n", "t": "\t", "r": "\r", "a": "\a", "\\": "\\", '"': '"', "0": "\0"}.get(n, "\\" + n))
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


class Expr:
    """Integer expressions of symbols and numbers with | & + - ~ ( ) and NOT."""

    def __init__(self, tokens, symbols):
        self.t = tokens
        self.i = 0
        self.symbols = symbols

    def peek(self):
        return self.t[self.i] if self.i < len(self.t) else None

    def value(self):
        v = self.orexpr()
        if self.peek():
            raise RcError("unexpected %r" % (self.peek()[1],))
        return v

    def orexpr(self):
        v = self.andexpr()
        while self.peek() and self.peek()[:2] == ("op", "|"):
            self.i += 1
            v |= self.andexpr()
        return v

    def andexpr(self):
        v = self.add()
        while self.peek() and self.peek()[:2] == ("op", "&"):
            self.i += 1
            v &= self.add()
        return v

    def add(self):
        v = self.unary()
        while self.peek() and self.peek()[0] == "op" and self.peek()[1] in "+-":
            op = self.t[self.i][1]
            self.i += 1
            v = v + self.unary() if op == "+" else v - self.unary()
        return v

    def unary(self):
        tok = self.peek()
        if tok is None:
            raise RcError("expression expected")
        self.i += 1
        kind, val = tok[0], tok[1]
        if kind == "num":
            return val
        if kind == "id":
            if val in self.symbols:
                return self.symbols[val]
            raise RcError("unknown symbol %s" % val)
        if kind == "op" and val == "(":
            if self.peek() and self.peek()[0] == "id" and self.peek()[1] in ("DWORD", "UINT", "LONG", "WORD", "int"):
                self.i += 2  # a cast
                return self.unary()
            v = self.orexpr()
            if not self.peek() or self.peek()[:2] != ("op", ")"):
                raise RcError("missing )")
            self.i += 1
            return v
        if kind == "op" and val == "~":
            return ~self.unary()
        if kind == "op" and val == "-":
            return -self.unary()
        raise RcError("unexpected %r" % (val,))


# ---------------------------------------------------------------- the script parser
class Parser:
    def __init__(self, symbols, include_dirs):
        self.symbols = symbols
        self.include_dirs = include_dirs
        self.resources = []  # (type id or name, id or name, bytes)
        self.strings = {}

    def fail(self, msg, tok=None):
        line = tok[2] if tok else (self.t[min(self.i, len(self.t) - 1)][2] if self.t else 0)
        raise RcError("%s:%d: %s" % (self.path, line, msg))

    def parse_file(self, path):
        self.path = path
        self.folder = os.path.dirname(os.path.abspath(path))
        try:
            text = open(path, encoding="utf-8").read()
        except (OSError, UnicodeDecodeError) as e:
            raise RcError("cannot read %s: %s" % (path, e))
        text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
        tokens = []
        for n, line in enumerate(text.splitlines(), 1):
            stripped = line.strip()
            if stripped.startswith("#"):
                self.directive(stripped, n)
                continue
            line = re.sub(r'//.*$', "", line) if '"' not in line else strip_comment(line)
            tokens.extend(tokenize(line, path, n))
        self.t = tokens
        self.i = 0
        while self.i < len(self.t):
            self.statement()

    def directive(self, line, n):
        m = re.match(r'#\s*include\s*([<"])([^">]+)[">]', line)
        if m:
            name = m.group(2)
            for d in [self.folder] + self.include_dirs:
                p = os.path.join(d, name)
                if os.path.exists(p):
                    read_defines(p, self.symbols)
                    return
            if m.group(1) == '"':
                raise RcError("%s:%d: cannot find %s" % (self.path, n, name))
            return  # <system headers>: their numbers are known already
        m = re.match(r"#\s*define\s+([A-Za-z_]\w*)\s+(.+)$", line)
        if m:
            self.symbols[m.group(1)] = Expr(tokenize(m.group(2), self.path, n), self.symbols).value()

    # -- token helpers
    def peek(self, k=0):
        return self.t[self.i + k] if self.i + k < len(self.t) else None

    def next(self):
        tok = self.peek()
        if tok is None:
            self.fail("unexpected end of file")
        self.i += 1
        return tok

    def is_word(self, *words, k=0):
        tok = self.peek(k)
        return tok is not None and tok[0] == "id" and tok[1].upper() in words

    def skip_comma(self):
        """Steps over a comma; whether there was one."""
        if self.peek() and self.peek()[:2] == ("op", ","):
            self.i += 1
            return True
        return False

    def skip_line(self, line):
        """Steps over what is left of the given line."""
        while self.peek() and self.peek()[2] == line:
            self.i += 1

    def expect_begin(self):
        tok = self.next()
        if not ((tok[0] == "id" and tok[1].upper() == "BEGIN") or tok[:2] == ("op", "{")):
            self.fail("BEGIN expected", tok)

    def at_end(self):
        tok = self.peek()
        if tok is None:
            self.fail("END expected")
        if (tok[0] == "id" and tok[1].upper() == "END") or tok[:2] == ("op", "}"):
            self.i += 1
            return True
        return False

    def string(self):
        tok = self.next()
        if tok[0] != "str":
            self.fail("text in quotes expected", tok)
        return tok[1]

    def number(self):
        """An expression up to the next comma (or end of statement on the same line)."""
        start = self.i
        line = self.peek()[2] if self.peek() else 0
        depth = 0
        while self.peek() and self.peek()[2] == line:
            tok = self.peek()
            if tok[:2] == ("op", ",") and depth == 0:
                break
            if tok[0] == "str":
                break
            if tok[0] == "id" and tok[1].upper() in ("BEGIN", "END") and depth == 0:
                break
            if tok[:2] == ("op", "("):
                depth += 1
            if tok[:2] == ("op", ")"):
                depth -= 1
            self.i += 1
        if self.i == start:
            self.fail("number expected")
        try:
            return Expr(self.t[start:self.i], self.symbols).value()
        except RcError as e:
            self.fail(str(e), self.t[start])

    def style(self, base):
        """A style list: terms joined by |, where NOT term clears bits of the default."""
        line = self.peek()[2]
        value = base
        while True:
            negate = False
            if self.is_word("NOT"):
                self.i += 1
                negate = True
            start = self.i
            depth = 0
            while self.peek() and self.peek()[2] == line:
                tok = self.peek()
                if depth == 0 and tok[0] == "op" and tok[1] in ",|":
                    break
                if tok[:2] == ("op", "("):
                    depth += 1
                if tok[:2] == ("op", ")"):
                    depth -= 1
                self.i += 1
            if self.i == start:
                self.fail("style expected")
            try:
                v = Expr(self.t[start:self.i], self.symbols).value()
            except RcError as e:
                self.fail(str(e), self.t[start])
            value = (value & ~v) if negate else (value | v)
            if self.peek() and self.peek()[:2] == ("op", "|"):
                self.i += 1
                continue
            return value & 0xFFFFFFFF

    def name_or_id(self, tok):
        if tok[0] == "num":
            return tok[1]
        if tok[0] == "id" and tok[1] in self.symbols:
            return self.symbols[tok[1]]
        if tok[0] in ("id", "str"):
            return tok[1].upper()
        self.fail("name expected", tok)

    # -- statements
    def statement(self):
        tok = self.next()
        if tok[0] == "id" and tok[1].upper() == "STRINGTABLE":
            while not self.is_word("BEGIN") and not (self.peek() and self.peek()[:2] == ("op", "{")):
                self.next()  # memory options
            self.expect_begin()
            while not self.at_end():
                sid = self.number()
                self.skip_comma()
                text = self.string()
                if sid in self.strings:
                    self.fail("string %d defined twice" % sid)
                self.strings[sid] = text
            return
        if tok[0] == "id" and tok[1].upper() in ("LANGUAGE", "VERSION", "CHARACTERISTICS"):
            self.skip_line(tok[2])
            return
        name = self.name_or_id(tok)
        kind_tok = self.next()
        if kind_tok[0] not in ("id", "num"):
            self.fail("resource type expected", kind_tok)
        kind = kind_tok[1].upper() if kind_tok[0] == "id" else kind_tok[1]
        while self.is_word("DISCARDABLE", "MOVEABLE", "PURE", "PRELOAD", "LOADONCALL", "FIXED", "IMPURE"):
            self.i += 1
        if kind in ("DIALOG", "DIALOGEX"):
            self.add(RT["DIALOG"], name, self.dialog())
        elif kind == "MENU" or kind == "MENUEX":
            self.add(RT["MENU"], name, self.menu())
        elif kind == "ACCELERATORS":
            self.add(RT["ACCELERATOR"], name, self.accelerators())
        elif kind == "VERSIONINFO":
            self.add(RT["VERSION"], name, self.versioninfo())
        elif kind in ("BITMAP", "ICON", "CURSOR", "RCDATA", "HTML") or isinstance(kind, int) or kind_tok[0] == "id":
            if self.peek() and self.peek()[0] == "str":
                data = self.file(self.string())
            else:
                self.fail("file name expected for %s" % kind_tok[1])
            rtype = RT.get(kind, kind) if not isinstance(kind, int) else kind
            self.add(rtype, name, data)
        else:
            self.fail("unknown resource type %s" % kind_tok[1], kind_tok)

    def add(self, rtype, name, data):
        for t, n, _ in self.resources:
            if t == rtype and n == name:
                self.fail("resource %s defined twice" % (name,))
        self.resources.append((rtype, name, data))

    def file(self, rel):
        p = os.path.join(self.folder, rel.replace("\\", "/"))
        try:
            return open(p, "rb").read()
        except OSError as e:
            self.fail("cannot read %s: %s" % (rel, e.strerror))

    def versioninfo(self):
        """The fixed part (VS_FIXEDFILEINFO), then the tree of blocks and values."""
        fixed = {"FILEVERSION": (0, 0), "PRODUCTVERSION": (0, 0), "FILEFLAGSMASK": 0, "FILEFLAGS": 0,
                 "FILEOS": 0, "FILETYPE": 0, "FILESUBTYPE": 0}
        while not (self.is_word("BEGIN") or (self.peek() and self.peek()[:2] == ("op", "{"))):
            tok = self.next()
            key = tok[1].upper() if tok[0] == "id" else None
            if key not in fixed:
                self.fail("VERSIONINFO statement expected", tok)
            if key in ("FILEVERSION", "PRODUCTVERSION"):
                parts = [self.number()]
                while self.skip_comma():
                    parts.append(self.number())
                if len(parts) > 4:
                    self.fail("%s has at most four numbers" % key, tok)
                parts += [0] * (4 - len(parts))
                p = [v & 0xFFFF for v in parts]
                fixed[key] = ((p[0] << 16) | p[1], (p[2] << 16) | p[3])
            else:
                fixed[key] = self.number() & 0xFFFFFFFF
        value = struct.pack("<13I", 0xFEEF04BD, 0x00010000, fixed["FILEVERSION"][0], fixed["FILEVERSION"][1],
                            fixed["PRODUCTVERSION"][0], fixed["PRODUCTVERSION"][1], fixed["FILEFLAGSMASK"],
                            fixed["FILEFLAGS"], fixed["FILEOS"], fixed["FILETYPE"], fixed["FILESUBTYPE"], 0, 0)
        self.expect_begin()
        children = self.version_block_items()
        return version_node("VS_VERSION_INFO", value, 0, len(value), children)

    def version_block_items(self):
        out = []
        while not self.at_end():
            tok = self.next()
            word = tok[1].upper() if tok[0] == "id" else None
            if word == "BLOCK":
                key = self.string()
                self.expect_begin()
                out.append(version_node(key, b"", 1, 0, self.version_block_items()))
            elif word == "VALUE":
                key = self.string()
                texts, words = [], []
                line = tok[2]
                while self.skip_comma() or (self.peek() and self.peek()[0] == "str" and self.peek()[2] == line):
                    if self.peek() and self.peek()[0] == "str":
                        texts.append(self.string())
                    else:
                        words.append(self.number())
                if texts and words:
                    self.fail("VALUE %s mixes text and numbers" % key, tok)
                if texts:
                    text = "".join(texts)
                    out.append(version_node(key, utf16z(text), 1, len(text) + 1, []))
                else:
                    raw = b"".join(struct.pack("<H", w & 0xFFFF) for w in words)
                    out.append(version_node(key, raw, 0, len(raw), []))
            else:
                self.fail("BLOCK or VALUE expected", tok)
        return out

    def dialog(self):
        x, y, cx, cy = self.rect()
        if self.skip_comma():
            self.number()  # help id
        style, exstyle, caption, font, menu, cls = WS_POPUP | WS_BORDER | WS_SYSMENU, 0, None, None, None, None
        style_given = False
        while not (self.is_word("BEGIN") or (self.peek() and self.peek()[:2] == ("op", "{"))):
            tok = self.next()
            word = tok[1].upper() if tok[0] == "id" else None
            if word == "STYLE":
                style = self.style(0)
                style_given = True
            elif word == "EXSTYLE":
                exstyle = self.style(0)
            elif word == "CAPTION":
                caption = self.string()
            elif word == "FONT":
                size = self.number(); self.skip_comma()
                face = self.string()
                self.skip_line(tok[2])  # weight, italic, charset
                font = (size, face)
            elif word == "MENU":
                menu = self.name_or_id(self.next())
            elif word == "CLASS":
                cls = self.string()
            elif word in ("LANGUAGE", "VERSION", "CHARACTERISTICS"):
                self.skip_line(tok[2])
            else:
                self.fail("dialog option expected", tok)
        if caption is not None and not style_given:
            style |= WS_CAPTION
        if font:
            style |= DS_SETFONT
        self.expect_begin()
        items = []
        while not self.at_end():
            items.append(self.control())
        return dlgtemplate(style, exstyle, x, y, cx, cy, menu, cls, caption or "", font, items)

    def control(self):
        tok = self.next()
        word = tok[1].upper() if tok[0] == "id" else None
        if word == "CONTROL":
            text = self.text_or_ordinal(); self.skip_comma()
            cid = self.number(); self.skip_comma()
            cls = self.string() if self.peek()[0] == "str" else self.next()[1]
            self.skip_comma()
            style = self.style(WS_CHILD | WS_VISIBLE); self.skip_comma()
            x, y, cx, cy = self.rect()
            ex = 0
            if self.skip_comma():
                ex = self.style(0)
            return (style, ex, x, y, cx, cy, cid, cls, text)
        if word == "ICON":
            text = self.text_or_ordinal(); self.skip_comma()
            cid = self.number(); self.skip_comma()
            x = self.number(); self.skip_comma()
            y = self.number()
            cx = cy = 0
            style = WS_CHILD | WS_VISIBLE | 0x3
            if self.skip_comma():
                cx = self.number(); self.skip_comma()
                cy = self.number()
                if self.skip_comma():
                    style = self.style(style)
            return (style, 0, x, y, cx, cy, cid, "STATIC", text)
        if word not in CONTROLS:
            self.fail("control expected", tok)
        cls, base, has_text = CONTROLS[word]
        text = ""
        if has_text:
            text = self.text_or_ordinal(); self.skip_comma()
        cid = self.number(); self.skip_comma()
        x, y, cx, cy = self.rect()
        # A combo box's kind is a number in its low bits, not a flag: a given kind replaces
        # the default one instead of adding to it.
        kind_mask = 0x3 if cls == "COMBOBOX" else 0
        style = WS_CHILD | WS_VISIBLE | (base & ~kind_mask)
        ex = 0
        if self.skip_comma():
            style = self.style(style)
            if self.skip_comma():
                ex = self.style(0)
        if kind_mask and not style & kind_mask:
            style |= base & kind_mask
        return (style, ex, x, y, cx, cy, cid, cls, text)

    def text_or_ordinal(self):
        tok = self.peek()
        if tok[0] == "str":
            return self.string()
        self.i += 1
        return self.name_or_id(tok)

    def rect(self):
        x = self.number(); self.skip_comma()
        y = self.number(); self.skip_comma()
        cx = self.number(); self.skip_comma()
        cy = self.number()
        return x, y, cx, cy

    def menu(self):
        self.expect_begin()
        out = bytearray(struct.pack("<HH", 0, 0))
        self.menu_items(out)
        return bytes(out)

    def menu_items(self, out):
        items = []  # (flags, id or None, text, children bytes)
        while not self.at_end():
            tok = self.next()
            word = tok[1].upper() if tok[0] == "id" else None
            if word == "MENUITEM":
                if self.is_word("SEPARATOR"):
                    self.i += 1
                    items.append((0, 0, "", None))
                    continue
                text = self.string(); self.skip_comma()
                mid = self.number()
                flags = self.menu_options()
                items.append((flags, mid, text, None))
            elif word == "POPUP":
                text = self.string()
                flags = self.menu_options() | 0x10
                self.expect_begin()
                sub = bytearray()
                self.menu_items(sub)
                items.append((flags, None, text, bytes(sub)))
            else:
                self.fail("MENUITEM or POPUP expected", tok)
        if not items:
            items.append((0, 0, "", None))
        for k, (flags, mid, text, sub) in enumerate(items):
            if k == len(items) - 1:
                flags |= 0x80
            out += struct.pack("<H", flags)
            if mid is not None:
                out += struct.pack("<H", mid & 0xFFFF)
            out += utf16z(text)
            if sub is not None:
                out += sub

    def menu_options(self):
        opts = {"CHECKED": 0x8, "GRAYED": 0x1, "INACTIVE": 0x2, "MENUBARBREAK": 0x20, "MENUBREAK": 0x40,
                "HELP": 0x4000}
        flags = 0
        while self.skip_comma():
            pass
        while self.is_word(*opts):
            flags |= opts[self.next()[1].upper()]
            while self.skip_comma():
                pass
        return flags

    def accelerators(self):
        self.expect_begin()
        entries = []
        while not self.at_end():
            tok = self.peek()
            line = tok[2]
            if tok[0] == "str":
                self.i += 1
                k = tok[1]
                if k.startswith("^") and len(k) == 2:
                    key, flags = ord(k[1].upper()) - 0x40, 0
                elif len(k) == 1:
                    key, flags = ord(k), 0
                else:
                    self.fail("one character expected in %r" % k, tok)
            else:
                key, flags = self.number(), 0
            self.skip_comma()
            cmd = self.number()
            ascii_given = False
            while self.peek() and self.peek()[2] == line and self.peek()[:2] == ("op", ","):
                self.i += 1
                opt = self.next()
                word = opt[1].upper() if opt[0] == "id" else None
                if word == "VIRTKEY":
                    flags |= 0x01
                elif word == "ASCII":
                    ascii_given = True
                elif word == "NOINVERT":
                    flags |= 0x02
                elif word == "SHIFT":
                    flags |= 0x04
                elif word == "CONTROL":
                    flags |= 0x08
                elif word == "ALT":
                    flags |= 0x10
                else:
                    self.fail("accelerator option expected", opt)
            if ascii_given and flags & 0x01:
                self.fail("VIRTKEY and ASCII together", tok)
            if tok[0] == "str" and flags & 0x01:
                key = ord(tok[1][-1].upper())
            entries.append((flags, key, cmd))
        out = bytearray()
        for k, (flags, key, cmd) in enumerate(entries):
            if k == len(entries) - 1:
                flags |= 0x80
            out += struct.pack("<HHHH", flags, key & 0xFFFF, cmd & 0xFFFF, 0)
        return bytes(out)

    def string_blocks(self):
        blocks = {}
        for sid, text in self.strings.items():
            blocks.setdefault((sid >> 4) + 1, [""] * 16)[sid & 15] = text
        for block, texts in sorted(blocks.items()):
            out = bytearray()
            for text in texts:
                units = text.encode("utf-16-le")
                out += struct.pack("<H", len(units) // 2) + units
            self.resources.append((RT["STRING"], block, bytes(out)))


def strip_comment(line):
    out = []
    quoted = False
    i = 0
    while i < len(line):
        c = line[i]
        if c == '"':
            quoted = not quoted
        if not quoted and line.startswith("//", i):
            break
        out.append(c)
        i += 1
    return "".join(out)


def utf16z(text):
    return text.encode("utf-16-le") + b"\0\0"


def sz_or_ord(v):
    if v is None or v == "":
        return b"\0\0"
    if isinstance(v, int):
        return struct.pack("<HH", 0xFFFF, v & 0xFFFF)
    return utf16z(v)


def version_node(key, value, vtype, value_length, children):
    """One node of a version resource: length, value length, type, key, value, children, each
    part starting on a 32-bit boundary."""
    body = bytearray(struct.pack("<HHH", 0, value_length, vtype))
    body += utf16z(key)
    while len(body) % 4:
        body += b"\0"
    body += value
    for child in children:
        while len(body) % 4:
            body += b"\0"
        body += child
    struct.pack_into("<H", body, 0, len(body))
    return bytes(body)


def align4(b):
    while len(b) % 4:
        b += b"\0"


def dlgtemplate(style, exstyle, x, y, cx, cy, menu, cls, caption, font, items):
    out = bytearray(struct.pack("<IIHhhhh", style & 0xFFFFFFFF, exstyle & 0xFFFFFFFF, len(items), x, y, cx, cy))
    out += sz_or_ord(menu)
    out += sz_or_ord(cls)
    out += utf16z(caption)
    if font:
        out += struct.pack("<H", font[0]) + utf16z(font[1])
    for (istyle, iex, ix, iy, icx, icy, cid, icls, text) in items:
        align4(out)
        out += struct.pack("<IIhhhhH", istyle & 0xFFFFFFFF, iex & 0xFFFFFFFF, ix, iy, icx, icy, cid & 0xFFFF)
        atom = CLASS_ATOMS.get(icls.upper()) if isinstance(icls, str) else None
        out += struct.pack("<HH", 0xFFFF, atom) if atom else utf16z(icls)
        out += sz_or_ord(text)
        out += struct.pack("<H", 0)
    return bytes(out)


def c_name(v):
    return "nullptr" if isinstance(v, int) else '"%s"' % v.replace("\\", "\\\\").replace('"', '\\"')


def emit(resources, sources, out_path):
    data = bytearray()
    entries = []
    for rtype, name, blob in resources:
        while len(data) % 4:
            data += b"\0"
        entries.append((rtype, name, len(data), len(blob)))
        data += blob
    if not data:
        data = bytearray(b"\0")
    lines = ["// Resource table compiled by scripts/rescomp.py from %s: do not edit." % ", ".join(sources),
             '#include "platform/res/Resource.h"', "", "namespace {", "",
             "alignas(4) const unsigned char kData[] = {"]
    for k in range(0, len(data), 24):
        lines.append("  " + ",".join(str(b) for b in data[k:k + 24]) + ",")
    lines.append("};")
    lines.append("const QResourceEntry kEntries[] = {")
    for rtype, name, off, size in entries:
        lines.append("  {%d, %s, %d, %s, %d, %d}," % (
            rtype if isinstance(rtype, int) else 0, c_name(rtype),
            name if isinstance(name, int) else 0, c_name(name), off, size))
    if not entries:
        lines.append("  {0, nullptr, 0, nullptr, 0, 0},")
    lines += ["};",
              "const QResourceTable kTable = {kData, kEntries, %d};" % len(entries), "",
              "struct Registrar {",
              "  Registrar() { QRegisterResourceTable(&kTable); }",
              "  ~Registrar() { QUnregisterResourceTable(&kTable); }",
              "} g_registrar;", "", "}  // namespace", ""]
    text = "\n".join(lines)
    try:
        if open(out_path).read() == text:
            return
    except OSError:
        pass
    with open(out_path, "w") as f:
        f.write(text)


def main():
    ap = argparse.ArgumentParser(description="Compiles resource scripts into a module's resource table.")
    ap.add_argument("-o", required=True, help="the C++ source to write")
    ap.add_argument("-I", action="append", default=[], help="folder searched by #include")
    ap.add_argument("--header", action="append", default=[], help="a header whose #defines are known")
    ap.add_argument("scripts", nargs="+")
    args = ap.parse_args()
    symbols = dict(BUILTIN)
    try:
        for h in args.header:
            read_defines(h, symbols)
        p = Parser(symbols, args.I)
        for s in args.scripts:
            p.parse_file(s)
        p.string_blocks()
        emit(p.resources, [os.path.basename(s) for s in args.scripts], args.o)
    except RcError as e:
        print("rescomp: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
