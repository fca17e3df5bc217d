#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/): small valid inputs made
from the tests' fixtures or built here, and the hostile inputs that once broke a reader.
Run it from anywhere; it rewrites the files it makes and leaves others in place."""
import datetime
import os
import shutil
import io
import struct
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def put(target, name, data, pending=False):
    # Inputs that still break a reader whose fix is not merged yet wait in pending/<target>/:
    # move them into corpus/<target>/ once it is.
    folder = os.path.join(HERE, "pending" if pending else "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def fixture(path):
    with open(os.path.join(ROOT, "tests", path), "rb") as f:
        return f.read()


def gbk(text):
    return text.encode("gbk")


def rotl(v, n):
    return ((v << n) | (v >> (32 - n))) & 0xFFFFFFFF


# ---- wire: a piece-size byte, then frames "0419" + length + payload
def frame(payload):
    return b"0419" + struct.pack("<I", len(payload)) + payload


accepted = struct.pack("<H9sB4sH2si", 0x0102, b"", 1, b"", 0, b"", 0) + b"\0" * 40
refused = struct.pack("<H18s", 0x0104, b"") + gbk("用户名或密码错误") + b"\0"
raw = b"quotes " * 40
compressed = zlib.compress(raw)
packed = struct.pack("<HHII", 0x8001, 0, len(compressed), len(raw)) + compressed + b"\0"
put("wire", "login-accepted", b"\x07" + frame(accepted))
put("wire", "login-refused", b"\x03" + frame(refused))
put("wire", "compressed-and-keepalive", b"\x10" + frame(packed) + frame(struct.pack("<HH", 0x0905, 0)))
put("wire", "broken-inflate", b"\x40" + frame(packed[:30] + b"\xff" * 20))
put("wire", "huge-length", b"\x01" + b"0419" + struct.pack("<I", 0xFFFFFFFF) + b"abc")
put("wire", "noise-before-marker", b"\x05" + b"04190419041" + frame(b"\x05\x09\0\0"))

# ---- proxy replies
put("proxy", "socks4-granted", b"\x00\x5a\x1f\x90\x7f\x00\x00\x01")
put("proxy", "socks5-method", b"\x05\x02")
put("proxy", "socks5-connect-domain", b"\x05\x00\x00\x03\x09localhost\x1f\x90")
put("proxy", "socks5-connect-ipv6", b"\x05\x00\x00\x04" + b"\0" * 15 + b"\x01\x1f\x90")
put("proxy", "http-established", b"HTTP/1.0 200 Connection established\r\nProxy-agent: x\r\n\r\n")
put("proxy", "http-refused", b"HTTP/1.1 407 Proxy Authentication Required\r\n\r\n")
put("proxy", "http-unended", b"HTTP/1.1 200 " + b"x" * 3000)

# ---- HTTP tunnel: a piece-size byte, then responses
def response(body, extra=b""):
    return b"HTTP/1.1 200 OK\r\nContent-Length: " + str(len(body)).encode() + b"\r\n" + extra + b"\r\n" + body


put("http_tunnel", "two-responses", b"\x11" + response(frame(accepted)) + response(frame(b"\x05\x09\0\0")))
put("http_tunnel", "no-length", b"\x20HTTP/1.1 200 OK\r\nServer: s\r\n\r\n" + frame(b"ab") + response(frame(b"xy")))
put("http_tunnel", "short-body", b"\x05" + response(b"0419"))
put("http_tunnel", "huge-length", b"\x7fHTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n")
put("http_tunnel", "negative-length", b"\x09HTTP/1.1 200 OK\r\ncontent-length:   -8\r\n\r\n0419")
put("http_tunnel", "restart-in-header", b"\x03HTTP/1.1 200 OK\r\nContent-Le" + response(frame(b"zz")))

# ---- archives: a kind byte (0 string array, 1 any object, 2 string map, 3 string,
# 4 DWORD array, 5 string list, 6 object list), then the archive
def astr(s):
    return bytes([len(s)]) + s


put("archive", "string-array", b"\x00" + struct.pack("<H", 3) + astr(b"one") + astr(b"") + astr(gbk("两")))
put("archive", "string-map", b"\x02" + struct.pack("<H", 2) + astr(b"k") + astr(b"v") + astr(b"K2") + astr(b"v2"))
put("archive", "long-string", b"\x03\xff\x00\x01" + b"x" * 256)
put("archive", "dword-array", b"\x04" + struct.pack("<HIII", 3, 1, 2, 3))
put("archive", "string-list", b"\x05" + struct.pack("<H", 2) + astr(b"a") + astr(b"b"))
oblist = b"\xff\xff\x00\x00\x07\x00CObList"
put("archive", "object-list", b"\x01" + oblist + b"\x01\x00" + b"\x01\x80\x00\x00")
put("archive", "empty-object-list", b"\x06\x00\x00")
# Hostile: a count whose product with the element size wraps (19 bytes), for each collection.
wrapping = bytes([0xFF] * 6 + [0x01] + [0] * 6 + [0x40, 1, 2, 3, 4, 5])
for kind, name in ((4, "wrapping-count-dwords"), (5, "wrapping-count-list"), (2, "wrapping-count-map"),
                   (0, "wrapping-count-strings")):
    put("archive", name, bytes([kind]) + wrapping)
put("archive", "utf16-marks", b"\x03" + b"\xff\xfe\xff" * 20000 + b"\x01A\x00")
put("archive", "nested-lists", b"\x01" + oblist + b"\x01\x00" + b"\x01\x80\x01\x00" * 2000)

# ---- RTF documents as the rich edit control reads them
put("rtf", "written", b"{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
    b"{\\f1\\fswiss\\fprq2\\fcharset0 Arial;}}\r\n{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
    b"\\viewkind4\\uc1\\pard\\f0\\fs20 \\'d6\\'d0\\cf1\\b\\'ce\\'c4\\cf0\\b0  \\i x\\i0\\par\r\n"
    b"\\f1\\ul caf\\'e9\\ulnone\\u20013?\\tab\\highlight2\\up6 up\\up0\\strike s\\strike0\\line\\emdash}\r\n")
put("rtf", "fields-and-skipped", b"{\\rtf1{\\*\\generator x;}{\\info{\\title t}}{\\stylesheet{\\s0 Normal;}}"
    b"{\\pict\\wmetafile8\\bin4 {{{{}{\\field{\\*\\fldinst{HYPERLINK \"http://a.cn\"}}{\\fldrslt{\\ul a.cn}}}"
    b" \\uc2\\u-10179\\'3f\\'3f\\u-8704??z\\plain\\'\\'4}")
put("rtf", "broken", b"{\\rtf1\\fs99999999999999999999 a\\cf4294967296 b\\u99999999999 c{{{{{\\b d}}}}}}}}e\\'")
# ---- ini files: a buffer-size byte (0-31), then the file
put("ini", "sample", b"\x10" + fixture("platform_sys/data/sample.ini"))
put("ini", "name-fills-buffer", b"\x05[abc]\n[d]\nk=1\n")
put("ini", "key-fills-buffer", b"\x05[s]\nabc=1\nd=2\n")
# A name that fills the buffer to its last byte, then a longer one: the list copy once wrote
# past the buffer here.
put("ini", "name-fills-buffer-then-longer", b"\x05[abc]\n[defgh]\nk=1\n")
put("ini", "key-fills-buffer-then-longer", b"\x05[s]\nabc=1\ndefgh=2\n")
put("ini", "odd-lines", b"\x10;c\r\n[ a ]\r\n=v\r\nnoequals\r\n k = \"q\" \r\n[\x81]\r\n[b\x81\r\n[A]\nK=2\n[a]\nk=3")
put("ini", "no-line-end", b"\x00[x]")

# ---- registry text
put("registry", "hand-made", gbk('; comment\n[HKEY_CURRENT_USER\\Software\\行情]\n"A"=sz:"one\\x09two"\n'
                                '"B"=dword:zz\ngarbage line\n"C"=hex:0\n"D"=dword:00000010\n'
                                '[HKEY_NOWHERE\\x]\n"E"=sz:"lost"\n[HKEY_LOCAL_MACHINE\\Software\\Q\\B]\n'
                                '@=expand:"%HOME%\\\\x"\n"M"=hex(7):61,00,00\n'))
put("registry", "deep-key", b"[HKEY_CURRENT_USER\\" + b"\\".join([b"k"] * 20000) + b"]\n\"v\"=dword:00000001\n")
put("registry", "bad-escapes", b'[HKEY_CURRENT_USER\\a]\n"x"=sz:"\\x\\xZ\\\n"y"=hex:zz,1,\n"\\"=sz:""\n')

# ---- images
def bmp(w, h, bpp, extra):
    head = struct.pack("<2sIII", b"BM", 54 + extra, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bpp, 0, 0, 0, 0, 0, 0)
    return head + info + b"\0" * extra


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(w, h, idat):
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + png_chunk(b"IDAT", idat) + png_chunk(b"IEND", b""))


put("image", "two-frames.gif", fixture("platform_gdi/data/two-frames.gif"))
put("image", "bmp-1x1", bmp(1, 1, 24, 4))
put("image", "bmp-59-bytes-huge", bmp(32768, 32768, 32, 5))
put("image", "bmp-height-int-min", bmp(1, -0x80000000, 32, 5))  # found by fuzzing: negated height overflowed
put("image", "png-2x1", png(2, 1, zlib.compress(b"\0" + b"\xff" * 8)))
put("image", "png-huge-header", png(30000, 30000, b"\x78\x9c\x03\x00\x00\x00\x00\x01"))
ico_dib = struct.pack("<IiiHHIIiiII", 40, 1, 2, 1, 32, 0, 0, 0, 0, 0, 0) + b"\x10\x20\x30\xff" + b"\0" * 4
put("image", "ico-1x1", struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 1, 1, 0, 0, 1, 32, len(ico_dib), 22)
    + ico_dib)
put("image", "ico-huge-entry", struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 0, 0, 0, 0, 1, 32, 0x7FFFFFFF, 22)
    + struct.pack("<IiiHH", 40, 32768, 65536, 1, 32))
gif = fixture("platform_gdi/data/two-frames.gif")
put("image", "gif-huge-screen", gif[:6] + struct.pack("<HH", 65535, 65535) + gif[10:])

# ---- K-line records (40 bytes each)
def kline(time, price, volume):
    words = (time, price, price + 10, price - 10, price, volume, volume * price, price)
    return struct.pack("<8IHHI", *(w & 0xFFFFFFFF for w in words), 0, 0, 0)


put("kline", "three-days", b"".join(kline(20240102 + i, 10000 + i, 100) for i in range(3)))
put("kline", "partial", kline(20240102, 1, 1) + b"\x01\x02\x03")
put("kline", "extremes", kline(0xFFFFFFFF, -0x80000000, -1) + kline(0, 0x7FFFFFFF, 0x7FFFFFFF))


# The same records as a security's file read by the local store: the kind byte (a day, 5-minute
# or 1-minute file, plus 3 times the read mode), the period's index (1, 7, 30, 90,
# 360, 3, 6, 12, 24, ...), the newest records left out and the records wanted, then the file.
def kline_request(kind, mode, period, skip, count, records):
    return struct.pack("<BBHH", kind + 3 * mode, period, skip, count) + records


def day_records(count):
    out, d = [], datetime.date(2012, 6, 1)
    while len(out) < count:
        if d.weekday() < 5:
            out.append(kline(d.year * 10000 + d.month * 100 + d.day, 1000 + len(out), 100))
        d += datetime.timedelta(days=1)
    return b"".join(out)


def minute_records(days, step):
    out = []
    for day in days:
        for open_at in (570, 780):
            for m in range(open_at + step, open_at + 121, step):
                out.append(kline((2012 - 1990) * 100000000 + 6 * 1000000 + day * 10000 + (m // 60) * 100 + m % 60,
                                 500 + len(out), 10))
    return b"".join(out)


days = day_records(300)
put("kline", "day-file-weeks", kline_request(0, 0, 1, 0, 200, days))
put("kline", "day-file-all-as-months", kline_request(0, 1, 2, 0, 0, days))
put("kline", "day-file-years-skipped", kline_request(0, 0, 4, 20, 60000, days))
put("kline", "five-minute-file-half-hours", kline_request(1, 0, 6, 0, 500, minute_records((4, 5, 6), 5)))
# A day file with one record's date overwritten, and with a broken record at its end too, read
# as stored.
wrecked = bytearray(days)
wrecked[40 * 150:40 * 150 + 4] = struct.pack("<I", 0xEFBEADDE)
put("kline", "day-file-overwritten", kline_request(0, 2, 0, 0, 0, bytes(wrecked)))
put("kline", "day-file-overwritten-and-cut", kline_request(0, 2, 0, 0, 0, bytes(wrecked) + b"\x5a" * 17))
put("kline", "one-minute-file-as-stored", kline_request(2, 2, 0, 0, 0, minute_records((4,), 1)))

# ---- intraday index file: header, then slots of key + entry head + body
def slot(code, at, block, length=0, capacity=0):
    return struct.pack("<H6s", 0x1100, code) + struct.pack("<iiii", capacity, at, block, length) + b"\0" * 294


head = struct.pack("<iIii", 12344321, 20121231, 4000, 2)
put("intraday", "two-entries", head + slot(b"600000", 16 + 8, 0) + slot(b"600001", 16 + 318 + 8, 0))
put("intraday", "count-too-large", struct.pack("<iIii", 12344321, 20121231, 4000, 0x7FFFFFFF) + slot(b"600000", 24, 0))
put("intraday", "offsets-outside", head + slot(b"600000", 0x7FFFFFF0, 0x7FFFFFF0) + slot(b"60000\xff", -8, -1))
block_at = 16 + 2 * 318
put("intraday", "data-blocks", head + slot(b"600000", 24, block_at, 468, 540) + slot(b"600001", 16 + 318 + 8, block_at + 540, 432, 540)
    + bytes(range(256)) * 4 + b"\x11" * 56)
# An entry offset near 2 GB: the head written back there grew the file to 2 GB.
put("intraday", "entry-offset-near-2gb", head + slot(b"600000", 0x7FFFFF00, block_at, 432, 540)
    + slot(b"600001", 16 + 318 + 8, 0, 0) + b"\x33" * 540)
put("intraday", "block-length-past-end", head + slot(b"600000", 24, block_at, 0x7FFFFFF0, 540) + slot(b"600001", 16 + 318 + 8, 0, 0)
    + b"\x22" * 100)

# ---- finance and ex-rights files
fin = fixture("core_tables/data/curfinance.fin")
put("finance", "curfinance.fin", fin)
put("finance", "cut-record", fin[: len(fin) // 2 + 3])
put("finance", "nan-values", fin[:10] + b"\x00\x00\xc0\x7f" * 20 + fin[90:])
pwr = fixture("core_tables/data/default.PWR")
put("exrights", "default.PWR", pwr)
put("exrights", "cut", pwr[:100])
put("exrights", "ratio-minus-one", pwr.replace(b"\x9a\x99\x99\x3e", b"\x00\x00\x80\xbf"))
put("exrights", "ratio-infinite", pwr.replace(b"\x9a\x99\x99\x3e", b"\x00\x00\x80\x7f"))
put("exrights", "end-marker-key", pwr[:12] + b"\xff" * 8 + pwr[20:])

# ---- market initialisation packets and the market files saved from them
def subtype(name, wtype, count):
    return struct.pack("<20sHhh", name, wtype, count, 0) + b"\0" * 54


def entry(code, name, close):
    return struct.pack("<16sH6siI", name, 0x1100, code, close, 500)


def block(wtype, entries, nsub=1):
    b = struct.pack("<20sHhiI", gbk("上海"), wtype, nsub, 20261211, 0xC0DE)
    b += b"".join(subtype(b"  sub%d  " % i, wtype + i, len(entries) if i == nsub - 1 else 0) for i in range(nsub))
    return b + struct.pack("<hh", len(entries), 0) + b"".join(entries)


def packet(blocks):
    return struct.pack("<HBBi8shH", 0x0101, 0, 0, 0, b"", len(blocks), 0) + b"".join(blocks)


stocks = [entry(b"601318", gbk("中国平安"), 4600), entry(b"600036", gbk("招商银行"), 3500)]
put("init_packet", "one-market", packet([block(0x1100, stocks, 2)]))
put("init_packet", "count-beyond-data", packet([block(0x1100, stocks)])[:-40])
put("init_packet", "negative-counts", packet([struct.pack("<20sHhiI", b"x", 0x1100, -1, 0, 0) + struct.pack("<hh", -5, 0)]))
put("init_packet", "many-subtypes", packet([block(0x1100, stocks[:1], 40)]))
put("market_file", "other-version", b"\x01\x02\x03\x04garbage-of-another-version")
put("market_file", "empty", b"")
put("market_file", "counts-only", struct.pack("<iiii", 20261211, 2, 1, 0x7FFFFFFF) + b"\0" * 52)


# A whole market file as the program saves it: the version, the market's head (name, type, check
# value, date, sub-types, display names, commands), the count, then the securities.
def market_file(subtypes, records):
    head = struct.pack("<20sHIIh", gbk("上海"), 0x1100, 0xC0DE, 20261211, len(subtypes))
    subs = b""
    first = 0
    for name, wtype, count in subtypes:
        subs += struct.pack("<20sHhhhhh", name, wtype, count, first, 100, 240, 1) + b"\0" * 48
        first += count
    head += subs.ljust(60 * 80, b"\0") + b"".join(n.ljust(20, b"\0") for n, _, _ in subtypes).ljust(60 * 20, b"\0")
    head += b"\0" * (60 * 4)
    recs = b"".join(struct.pack("<iH6s16s16siI", 0, 0x1100, code, name, pinyin, close, 500)
                    for code, name, pinyin, close in records)
    return struct.pack("<i", 1000) + head + struct.pack("<i", len(records)) + recs


put("market_file", "two-stocks", market_file([(gbk("A股"), 0x1101, 2)],
                                             [(b"601318", gbk("中国平安"), b"ZGPA", 4600),
                                              (b"600036", gbk("招商银行"), b"ZSYH", 3500)]))

# ---- hidden securities: the file holds the list as hexadecimal text
def hexed(text):
    return text.encode().hex().upper().encode()


put("check_params", "types-and-codes", hexed("|1101|1201-600000|8100|"))
put("check_params", "utf16-save", hexed("|1101|").decode().encode("utf-16-le"))
put("check_params", "odd-digits", b"7C3131303\x00\x00zz")

# ---- text table replies
def table_reply(rows, prefix=False):
    blockhead = struct.pack("<HHh4sBI4s", 1, 1, 7, b"\x08" * 4, 0, len(rows), b"")
    length = len(blockhead) + len(rows)
    stored = struct.unpack("<I", struct.pack(">I", length))[0]
    value = 0x1234567
    head = struct.pack("<IIII", 0, stored, value, rotl(value, 25) ^ rotl(stored, 19))
    out = head + blockhead + rows
    if prefix:
        out = b"2003" + struct.pack("<I", len(out)) + out
    return out


put("text_table", "two-columns", table_reply(b"2\x011\x01a\x01b\x01x\x01y"))
put("text_table", "prefixed", table_reply(b"2\x011\x01a\x01b\x01x\x01y\x01", True))
put("text_table", "message", table_reply(gbk("用户不存在")))
put("text_table", "rows-disagree", table_reply(b"2\x012\x01a\x01b\x01x\x01y"))
put("text_table", "negative-rows", table_reply(b"3\x01-1\x01a"))
put("text_table", "huge-counts", table_reply(b"99999999999\x0199999999999\x01a"))

# ---- formula source
for name, text in (("moving-averages", "MA5:MA(C,5);\nMA10:MA(C,10);"), ("assignments", "A:=C*2; B:A+1;"),
                   ("big-constant", "99999999999;"), ("big-period", "MA(C,99999999999)"),
                   ("full-width", "均线：ＭＡ（Ｃ，５）；"), ("unfinished", "1+2+"),
                   ("nested-calls", "REF(" * 200 + "C" + ",1)" * 200), ("strings", "DRAWTEXT(C>O,L,'上涨');"),
                   # deeper than the compiler's bound: each once overflowed the stack
                   ("deep-brackets", "(" * 2000 + "C" + ")" * 2000), ("long-sum", "C" + "+C" * 11999)):
    put("formula_source", name, gbk(text))

# ---- the server's settings text
put("settings_text", "sections", gbk(
    "[首页超文本]\r\n首页超文本=http://home/\r\n[外部超连接设置]\r\nlink1=http://a/\r\nempty=\r\n"
    "[标题按钮]\r\nb=1\r\n[行情服务器地址]\r\n期货-B=10.1.1.1:8002,1\r\n行情-X=10.1.1.2\r\n"
    "行情-Y=10.1.1.3:8003,0,yu,yp\r\n[实时解盘]\r\nk=v\r\n[用户分组]\r\n用户分组=VIP\r\n"
    "[用户权限]\r\n限制查看=Market= 1101 ;1201|express=e1; e2 ;|GROUP=g1|class=3;4|bad\r\n"
    "[资讯路径-F10]\r\nurl=http://f10/\r\n[网上个股资料-公司]\r\nitem=1\r\n"))
put("settings_text", "synchronised", gbk("[行情服务器地址]\r\n行情-客户端所有地址和服务器同步=1\r\n行情-New=10.2.2.2:9001,1\r\n"))
put("settings_text", "duplicates-and-quotes", gbk("[Dup]\r\na=\"1\"\r\nA=2\r\n[dup]\r\nb=3\r\n[ 实时解盘 ]\r\nk='v'\r\n"))
put("settings_text", "zeros-and-odd-lines", b"[a\x00b]\r\nk\x00=1\r\n=v\r\n[\r\n]\r\n[\x81]\r\nx=\"\r\n[c]\nno-end")
put("settings_text", "rights-odd", gbk("[用户权限]\r\n限制查看=class=|market=;;zz;99999999999|=|express=\r\n"))

# ---- saved formulas: version, type, names, source, texts, flags, then the parameters
def saved(version, source, params, flags=0, flags2=64):
    b = struct.pack("<iB", version, 1) + astr(b"MA") + astr(b"") + astr(source) + astr(b"full") + astr(b"") * 3
    b += struct.pack("<hhii", flags, flags2, 16, len(params))
    for name, value in params:
        b += astr(name) + struct.pack("<ddd", value, 0, 0) + astr(b"") + struct.pack("<d", 0)
    return b


put("formula_saved", "one-parameter", saved(2, b"A:=1;", [(b"N", 5)]))
put("formula_saved", "version-1", saved(1, b"MA(C,N);", [(b"N", 5), (b"M", 10)], 7, 9))
put("formula_saved", "parameter-1e300", saved(2, b"MA(C,N);", [(b"N", 1e300)]))
put("formula_saved", "parameter-without-name", saved(2, b"A:=1;", [(b"", 3)]))
put("formula_saved", "full-width-end", saved(2, b"A:1\xa3\xbb", []))
put("formula_saved", "many-parameters", saved(2, b"A:=1;", [(b"N", 5)])[:-60] + struct.pack("<i", 0x7FFFFFFF))

# ---- imported .dad / .vkr files: a byte picks the reader (0 .dad, 1 .vkr), then the file
def key(market, code):
    return struct.pack("<H6s", market, code)


def dad_block(label, records, time=1109606400):
    body = b"".join(struct.pack("<i6fi", time + 86400 * i, *r, 0) for i, r in enumerate(records))
    return struct.pack("<i", -1) + label.ljust(8, b" ") + b"\0" * 20 + body


def vkr_block(market, code, records, date=20050301):
    body = b"".join(struct.pack("<I7I", date + i, 1000 + i, 1010 + i, 990 + i, 1005 + i, 50 + i, 0, 0)[:30]
                    for i in range(records))
    return struct.pack("<i", -1) + key(market, code) + b"\0" * 12 + struct.pack("<i", len(body)) + body


vkr_head = struct.pack("<iiii", 12344321, 1100000000, 1, 4000)
vkr_end = struct.pack("<ii", -1, 0)
put("import_files", "dad-two-codes", b"\0" + b"DADHEAD!" + dad_block(b"SZ0001", [(1, 2, 0.5, 1.5, 100, 200)] * 2)
    + dad_block(b"sh600000", [(10.5, 11, 10, 10.75, 5000, 1234567.0)]))
put("import_files", "dad-cut-record", b"\0" + dad_block(b"SH600001", [(1, 1, 1, 1, 1, 1)] * 3)[:-7])
put("import_files", "vkr-two-codes", b"\1" + vkr_head + vkr_block(0x1100, b"600000", 3)
    + vkr_block(0x1200, b"000001", 2) + vkr_end)
put("import_files", "vkr-length-past-end", b"\1" + vkr_head + vkr_block(0x1100, b"600000", 2)[:24]
    + struct.pack("<i", 0x7FFFFF00) + b"\0" * 30)

# ---- packed finance statements: type, count, version, stamp, then 486-byte records
def statement(code, report, stamp=1):
    return code + struct.pack("<Ii", report, stamp) + struct.pack("<118f", *range(118))


put("finance_statement", "two-codes", struct.pack("<iiii", 20040401, 3, 2, 7) + statement(b"600000", 20050331)
    + statement(b"600000", 20050630) + statement(b"000001", 20041231))
put("finance_statement", "wrong-type", struct.pack("<iiii", 1, 0, 1, 0) + statement(b"600000", 1))
put("finance_statement", "cut-record", struct.pack("<iiii", 20040401, 1, 2, 7) + statement(b"600000", 1)[:300])
put("finance_statement", "code-with-slashes", struct.pack("<iiii", 20040401, 1, 2, 7) + statement(b"..\\..\\", 1))

# ---- 0x0505 answers of the download service: the stamp at 16, the path at 224, the length at
# 416, the file from 420
def file_answer(path, data, kind=0x0505, length=None):
    a = bytearray(420)
    a[0:2] = struct.pack("<H", kind)
    a[16] = 0x12
    a[224:224 + len(path)] = path[:191]
    a[416:420] = struct.pack("<i", len(data) if length is None else length)
    return bytes(a) + data


put("downloaded_file", "setting-file", file_answer(b"Setting\\news.cfg", b"[a]\r\nb=1\r\n"))
put("downloaded_file", "temp-file", file_answer(b"tool.exe", b"MZ"))
put("downloaded_file", "escaping-path", file_answer(b"..\\evil.cfg", b"x"))
put("downloaded_file", "length-past-end", file_answer(b"a.ini", b"abc", length=0x7FFFFFFF))
put("downloaded_file", "finance", file_answer(b"curfinance.fin", b"\0" * 16 + key(0x1101, b"600000") + b"\0" * 160))
put("downloaded_file", "exrights-unended", file_answer(b"exright.dat", key(0x1101, b"600000") + b"\x01\x02"))

# ---- web archives (first byte odd) and pages (even: a charset length byte, the charset, the page)
mht = (b"MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"b1\"\r\n\r\n--b1\r\n"
       b"Content-Type: text/html; charset=\"gb2312\"\r\nContent-Transfer-Encoding: quoted-printable\r\n"
       b"Content-Location: http://host/p.htm\r\n\r\n<html><body>=D6=D0=CE=C4 <img src=3D\"a.png\"></body></html>\r\n"
       b"--b1\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\nContent-Location: a.png\r\n\r\n"
       b"iVBORw0KGgo=\r\n--b1--\r\n")
put("web_archive", "archive", b"\x01" + mht)
put("web_archive", "archive-unended", b"\x01" + mht[:200])
put("web_archive", "page-gbk", b"\x02\x03gbk" + gbk("<html><head><title>行情</title></head><body><table><tr><td>中文</td></tr></table>"
                                                    "<form action=\"q\"><input name=\"a\" value=\"1\"></form></body></html>"))
put("web_archive", "page-unclosed", b"\x02\x00" + b"<div>" * 300 + b"<p>text")

# ---- the saved bar layout: signature, six words (the second 0x202), the window placement text,
# the dock state, the bar sizes and the bar placements
def placement(children=b"", count=0):
    return (struct.pack("<7I", 59419, 59420, 0, 0, 0x1000, 0x11, 0) + struct.pack("<4i", 0, 0, 0, 0)
            + struct.pack("<8i", 0, 0, 100, 30, 10, 10, 200, 60) + struct.pack("<Ii", 0, 0)
            + struct.pack("<4i", 0, 0, 100, 30) + struct.pack("<6i", 100, 30, 30, 100, 100, 30)
            + struct.pack("<I", count) + children)


layout_head = astr(b"Toolkit (v. 2.2.1) control bar state") + struct.pack("<6I", 0x02020201, 0x202, 0, 0, 0, 0)
layout_head += astr(b"0,0,800,600,1,0") + struct.pack("<IH", 1, 0)
put("bar_layout", "one-bar", layout_head + struct.pack("<I", 0) + struct.pack("<I", 1) + placement())
put("bar_layout", "nested", layout_head + struct.pack("<II", 0, 1) + placement(placement(), 1))
put("bar_layout", "huge-counts", layout_head + struct.pack("<II", 0x7FFFFFFF, 0xFFFFFFFF))
put("bar_layout", "bad-version", astr(b"x") + struct.pack("<6I", 0, 0x203, 0, 0, 0, 0))

# ---- received files: a byte picks the reader (0 transferred files, 1 the configuration text,
# 2 a block file, 3 a formula file), then the answer
def config_answer(path, text):
    a = bytearray(280)
    a[0:2] = struct.pack("<H", 0x0405)
    a[20:20 + len(path)] = path
    a[276:280] = struct.pack("<i", len(text))
    return bytes(a) + text


put("received_files", "hkstatic", b"\0" + file_answer(b"hkstatic.dat", b"data"))
put("received_files", "finance-file", b"\0" + file_answer(b"x.fin", b"\0" * 40, kind=0x0811))
put("received_files", "sysblock", b"\0" + file_answer(b"sysblock", b"\0" * 12, kind=0x0806))
put("received_files", "finance-records", b"\0" + struct.pack("<HHi", 0x0801, 0, 1) + key(0x1101, b"600000") + b"\0" * 20)
put("received_files", "config", b"\1" + config_answer(b"Setting\\Server.ini", gbk("[版本]\r\nversion=1\r\n")))
put("received_files", "config-escaping", b"\1" + config_answer(b"..\\x.ini", b"[a]\r\n"))
put("received_files", "length-past-end", b"\0" + file_answer(b"a", b"", kind=0x0813, length=0x7FFFFFF0))
# plug-in files (kind 4): the length of what stands before the saved header, the header's version at +20
put("received_files", "plugin", b"\4" + struct.pack("<i", 8) + b"MZ" + bytes(6) + bytes(20) + struct.pack("<I", 0x01020304) + bytes(261))
put("received_files", "plugin-header-past-end", b"\4" + struct.pack("<i", 0x7FFFFFFF) + bytes(80))
put("received_files", "plugin-cut-short", b"\4" + struct.pack("<i", 4) + bytes(10))

# ---- page files: a byte picks the page (0 a file the user opens: the split page, 1 the new
# split page, 2 the default quote page, 3 the data search page with two panes, 4 the report
# page), then the file: the view count, the format word, each view's kind, mode and page
# parameters, then the frame's window placement
def page_params(ptype=0, selector=0, market=0x1101, code=b"600000", name=b"", tail=True):
    b = struct.pack("<IIH", ptype, selector, market) + astr(code) + name.ljust(32, b"\0")[:32]
    return b + (struct.pack("<12h", *range(12)) if tail else b"")


def page_view(kind=0, mode=0, **params):
    return struct.pack("<ii", kind, mode) + page_params(**params)


def page_frame(rect=(10, 20, 700, 500), show=1):
    return struct.pack("<11i", 44, 0, show, -1, -1, -1, -1, *rect)


def page_file(views, fmt=4):
    return struct.pack("<hH", len(views), fmt) + b"".join(views) + page_frame()


# A view record of the page views: its kind, its layout (0 content, 1 above each other, 2 side by
# side) and its page parameters, then either its content class with the view state and its link
# group, or the splitter's four words, the link group and each unit flagged and recorded.
def view_state(page_id, table=0):
    return struct.pack("<BiB", 0, page_id, table)


# The later format's tail of an analysis unit: its flags, then its tab bar (a flag, the count
# and each further tab: caption, a page flag and the page's unit record).
def unit_tail(flags=0, tabs=None):
    if tabs is None:
        return struct.pack("<IB", flags, 0)
    bar = struct.pack("<Bi", 1, len(tabs)) + b"".join(astr(caption) + b"\x01" + page for caption, page in tabs)
    return struct.pack("<IB", flags, 1) + bar


# A page kept as a unit's further tab: parameters, class, view state (a split view adds its
# own tail), link group.
def page_unit(ptype, cls, page_id, tail=b"", group=0xFFFF):
    return page_params(ptype=ptype) + astr(cls.encode()) + view_state(page_id) + tail + struct.pack("<H", group)


def shown_page(ptype, page_id, cls="CViewQuote"):
    return ptype, cls, page_id


def unit_record(shown, flags=0, tabs=None, group=2, fmt=5):
    ptype, cls, page_id = shown
    tail = unit_tail(flags, tabs) if fmt >= 5 else b""
    return (struct.pack("<ii", 0, 0) + page_params(ptype=ptype) + astr(cls.encode()) + view_state(page_id) + tail
            + struct.pack("<H", group))


def split_record(layout, first, second, ratio=0.7):
    words = struct.pack("<IfII", 0x00140064, ratio, 0x00140064, 0x00140064) if layout == 2 else \
        struct.pack("<fIII", ratio, 0x00140064, 0x00140064, 0x00140064)
    return (struct.pack("<ii", 0, layout) + page_params() + words + struct.pack("<H", 0xFFFF)
            + b"\x01" + first + b"\x02" + second)


# A split page of two units side by side: a report, and a daily chart with the intraday chart as
# a further tab, locked. The earlier format counted every unit and wrote them again after it.
def split_units_file(fmt=5, count=1):
    left = unit_record(shown_page(130, 40531, "CViewReport"), group=2, fmt=fmt)
    right = unit_record(shown_page(105, 40536), flags=2048, group=3, fmt=fmt,
                        tabs=[(gbk("走势图"), page_unit(96, "CViewQuote", 40533, group=3))])
    body = split_record(2, left, right)
    if count > 1:
        return struct.pack("<hH", count, fmt) + body + left + right + page_frame()
    return struct.pack("<hH", 1, fmt) + body + page_frame()


def nested_units(levels):
    leaf = unit_record(shown_page(96, 40533))
    return leaf if levels == 0 else split_record(1, nested_units(levels - 1), leaf)


def stock(market, code, name=b"", pinyin=b""):
    return struct.pack("<H", market) + astr(code) + astr(name) + astr(pinyin) + struct.pack("<ii", 1000, 0)


# A multi-chart page: the page view's part without content, its style and for several
# securities the security it was opened on.
def multi_chart_file(style, saved=b""):
    view = struct.pack("<ii", 0, 0) + page_params(ptype=96) + astr(b"") + view_state(29856) + struct.pack("<H", 0xFFFF)
    return struct.pack("<hH", 1, 5) + view + struct.pack("<I", style) + saved + page_frame()


put("page_file", "split-page", b"\x00" + page_file([page_view()]))
put("page_file", "new-split-page", b"\x01" + page_file([page_view(3, 1, name=gbk("拆分"))]))
put("page_file", "quote-page", b"\x02" + page_file([page_view(4, 0, ptype=4, name=b"K" * 32)]))
put("page_file", "search-page", b"\x03" + page_file([page_view(), page_view(ptype=2)]))
put("page_file", "report-page", b"\x04" + page_file([page_view(ptype=130, selector=0x8100)]))
put("page_file", "old-format", b"\x00" + struct.pack("<hH", 1, 0) + page_view(tail=False) + page_frame())
put("page_file", "empty", b"\x00")
put("page_file", "count-mismatch", b"\x00" + page_file([page_view(), page_view()]))
put("page_file", "cut-in-view", b"\x01" + page_file([page_view()])[:30])
put("page_file", "huge-code-length", b"\x00" + struct.pack("<hHiiIIH", 1, 4, 0, 0, 0, 0, 0x1101)
    + b"\xff\xff\xff\xff\xff\xff\xff")
put("page_file", "placement-far-out", b"\x00" + struct.pack("<hH", 1, 4) + page_view()
    + struct.pack("<11i", 44, 0, 3, -1, -1, -1, -1, 5, 5, 0x7FFFFFFF, 0x7FFFFFFF))
put("page_file", "split-units", b"\x00" + split_units_file())
put("page_file", "split-unit-in-a-tab", b"\x00" + struct.pack("<hH", 1, 5) + unit_record(
    shown_page(96, 40533), tabs=[(gbk("单元"), page_unit(0, "CKPSplitViewBase", 0, tail=unit_tail(
        tabs=[(gbk("走势图"), page_unit(96, "CViewQuote", 40533))])))]) + page_frame())
put("page_file", "split-units-counted", b"\x00" + split_units_file(fmt=4, count=3))
put("page_file", "multi-chart-stocks", b"\x05" + multi_chart_file(512, stock(0x1101, b"600000")))
put("page_file", "multi-chart-periods", b"\x05" + multi_chart_file(2048))
put("page_file", "multi-chart-ranking", b"\x05" + multi_chart_file(256))
# Units cut in two seventeen times, one level more than a page file may nest: each level read
# laid out all the levels inside it again, and sixty levels kept the page busy for most of a minute.
put("page_file", "units-nested-too-deep", b"\x00" + struct.pack("<hH", 1, 5) + nested_units(17) + page_frame())

# ---- the other saved formula forms: a byte picks the reader (0 a tagged formula value, 1 a
# stock-selection result, 2 page parameters without and 3 with their tail, 4 a parameter's
# numbers), then the archive
def select_item(name=b"MA", period=64, op=1):
    return astr(name) + struct.pack("<ih", 1, period) + astr(b"MA1") + struct.pack("<B", op) + astr(b"5") + astr(b"")


def select_group(items, name=b"g"):
    return astr(name) + struct.pack("<hhhiBi", 0, 0, 0, 0, 1, len(items)) + b"".join(items)


def select_result(groups, title=gbk("选股")):
    return astr(title) + struct.pack("<i", len(groups)) + b"".join(groups)


put("formula_values", "tagged-formula", b"\x00\x01" + saved(2, b"A:=1;", [(b"N", 5)]))
put("formula_values", "tagged-selection", b"\x00\x02" + select_result([select_group([select_item()])]))
put("formula_values", "tagged-unknown", b"\x00\x07")
put("formula_values", "selection", b"\x01" + select_result([select_group([select_item(), select_item(op=255)]),
                                                           select_group([])]))
put("formula_values", "selection-huge-count", b"\x01" + astr(b"t") + struct.pack("<i", 0x7FFFFFFF) + select_group([]))
put("formula_values", "group-negative-count", b"\x01" + select_result([astr(b"g") + struct.pack("<hhhiBi", 1, 2, 3, 4, 0, -5)]))
put("formula_values", "page-params-old", b"\x02" + page_params(tail=False))
put("formula_values", "page-params", b"\x03" + page_params(ptype=130, code=b"1234567890", name=b"N" * 32))
put("formula_values", "numbers", b"\x04" + struct.pack("<ddd", 1.5, -2, 1e300) + astr(gbk("参数")) + struct.pack("<d", 0))

# ---- the tips file: the stored position (i32, big-endian), the number of tips read, the file
tips = gbk("第一条\t您是否知道\t页脚\r\n第二条\r\n\t\t\r\n第三条\t标题") + b"\r\n"
put("tips", "from-start", struct.pack(">iB", 0, 3) + tips)
put("tips", "from-middle", struct.pack(">iB", 12, 2) + tips)
put("tips", "past-end", struct.pack(">iB", 0x7FFFFFFF, 1) + tips)
put("tips", "negative-position", struct.pack(">iB", -5, 1) + tips)
put("tips", "no-line-end", struct.pack(">iB", 0, 5) + b"tip\twith\tmany\ttabs\t\t" + b"x" * 5000)
put("tips", "zeros", struct.pack(">iB", 2, 4) + b"a\0b\r\n\0\0\n\r\r\n")

# ---- answers in a page frame: a byte (bit 0: on the local store's connection, bit 1: the login answer
# of a connection), then the record
def answer(wtype, count=0, body=b"", length=20):
    a = bytearray(max(length, 20))
    a[0:2] = struct.pack("<H", wtype)
    a[16:18] = struct.pack("<h", count)
    return bytes(a) + body


def squeezed(record):
    z = zlib.compress(record)
    return struct.pack("<HHii", 0x8001, 0, len(z), len(record)) + z


def bundle(parts, lengths=None):
    lengths = lengths if lengths is not None else [len(p) for p in parts]
    head = bytearray(18)
    head[0:2] = struct.pack("<H", 0x8FFE)
    head[16:18] = struct.pack("<h", len(lengths))
    return bytes(head) + b"".join(struct.pack("<h", n) for n in lengths) + b"".join(parts)


prev_close = b"".join(b"\0" * 16 + key(0x1101, b"60000%d" % i) + struct.pack("<ii", 1000 + i, 5) for i in range(2))
put("frame_answer", "quote-answer", b"\x00" + answer(0x0301, length=40))
put("frame_answer", "local-store-answer", b"\x01" + answer(0x0301, length=40))
# minute answers too short for the count that the store reads first
put("frame_answer", "short-minute-answer", b"\x00" + answer(0x0303)[:18])
put("frame_answer", "short-minute-answer-local", b"\x01" + answer(0x060B)[:17])
put("frame_answer", "compressed", b"\x00" + squeezed(answer(0x0301, length=200)))
put("frame_answer", "compressed-wrong-length", b"\x00" + squeezed(answer(0x0301, length=200))[:-4])
put("frame_answer", "bundle", b"\x00" + bundle([answer(0x0301, length=24), squeezed(answer(0x0302, length=30))]))
put("frame_answer", "bundle-in-bundle", b"\x00" + bundle([bundle([bundle([answer(0x0301)])])]))
put("frame_answer", "bundle-lengths-past-end", b"\x00" + bundle([answer(0x0301)], [0x7FFF, 0x7FFF]))
put("frame_answer", "prev-close", b"\x00" + answer(0x0105, 2, prev_close))
put("frame_answer", "prev-close-count-past-end", b"\x00" + answer(0x0105, 0x7FFF, prev_close[:40]))
put("frame_answer", "password-text", b"\x00" + answer(0x010C, length=24) + gbk("密码已修改"))
put("frame_answer", "notice-length-past-end", b"\x00" + answer(0x0104)[:16] + struct.pack("<i", 0x7FFFFFFF) + gbk("通知"))
put("frame_answer", "server-change", b"\x00" + answer(0x010E, length=52))
put("frame_answer", "login-type", b"\x00" + answer(0x0206, 0x102))
put("frame_answer", "login-answer", b"\x00" + struct.pack("<HHiHH", 0x102, 0, 7, 0x102, 0) + b"\0" * 40)
login = struct.pack("<HHiHH", 0x102, 0, 7, 0x102, 0x80) + b"\0" * 4 + struct.pack("<hhi", 0, 0, 4) + b"[a]\0" + b"\0" * 16
put("frame_answer", "connected-login", b"\x02" + login)
put("frame_answer", "connected-login-compressed", b"\x02" + squeezed(login))
put("frame_answer", "connected-login-text-past-end", b"\x02" + login[:20] + struct.pack("<i", 0x7FFFFFFF) + b"x")
put("frame_answer", "push-quotes", b"\x00" + answer(0x0A02, 1, key(0x1101, b"000001") + b"\0" * 24))
# A quote page whose items name a market without a known record size and whose count is huge:
# the store's walk stood on the first item for every count.
put("frame_answer", "quote-items-unknown-market", b"\x00" + answer(0x0201)[:16] + struct.pack("<i", 0x7FFFFFFF)
    + key(0x3B3B, b";;;;;;") + b"\0" * 40)

# ---- the chart library's files: a byte picks the reader (0 a shortcut-key template, 1 a minute
# figure's line studies), then the file
def shortcut_template(actions, named, keys):
    b = struct.pack("<4i", 0, 1, 0, 0) + struct.pack("<i", len(actions))
    for nid, name, text, mods, vk in actions:
        b += struct.pack("<i", nid) + astr(name) + astr(text) + struct.pack("<HH", mods, vk)
    b += struct.pack("<i", len(named)) + b"".join(astr(n) + struct.pack("<i", i) for n, i in named)
    return b + struct.pack("<i", len(keys)) + b"".join(struct.pack("<ii", k, i) for k, i in keys)


def line_study(command, text=b"", rect=(10, 10, 200, 120)):
    b = struct.pack("<i", command) + struct.pack("<I", 7) + struct.pack("<4i", *rect) * 2
    b += struct.pack("<iiIB", 0, 0, 0, 1)
    b += struct.pack("<ddI", 3, 10.5, 20050301) + struct.pack("<ddI", 9, 12.25, 20050308)
    return b + gbk("趋势线").ljust(32, b"\0") + astr(text) + struct.pack("<I", 0xFF)


put("chart_files", "shortcuts", b"\x00" + shortcut_template([(1, gbk("成交明细"), b"F1", 2, 0x70)],
                                                          [(gbk("成交明细"), 1)], [(0x700002, 1)]))
put("chart_files", "shortcuts-huge-counts", b"\x00" + struct.pack("<4i", 0, 1, 0, 0) + struct.pack("<i", 0x7FFFFFFF))
put("chart_files", "studies", b"\x01" + struct.pack("<i", 2) + line_study(30082) + line_study(30100, b"note"))
# the former names (kind 2) and the program profile's texts (kind 3)
put("chart_files", "former-names", b"\x02" + gbk("[股票曾用名]\r\n600000=浦发,浦东发展,,\r\n600001=" + "旧名," * 40
                                               + "\r\n999999=无\r\n[港股曾用名]\r\n00700=腾\r\n"))
put("chart_files", "profile-recent", b"\x03" + gbk("[日线分析]\r\n底部技术指标列表=1;2;;x;-5;99999999999\r\n"
                                                 "技术指标=MACD;KDJ\r\n\r\n[其他]\r\na=b\r\n"))
put("chart_files", "studies-unknown-tool", b"\x01" + struct.pack("<i", 3) + struct.pack("<i", 5) + line_study(30090))
put("chart_files", "studies-cut", b"\x01" + struct.pack("<i", 2) + line_study(30082)[:50])

# ---- intraday answers and pushes (charts/intraday/IntradayRecords.h)
def answer_head(kind, count, size):
    return struct.pack("<HBBi8shH", kind, 0, 0, 1, b"\x01\x12000002", count, 0) + bytes(size - 20)


put("intraday_answers", "day-two-minutes",
    answer_head(0x301, 2, 156) + struct.pack("<iIiI", 1000, 100, 1010, 300))
put("intraday_answers", "day-extra-entries",
    answer_head(0x301, 1, 156) + bytes(16) + struct.pack("<iI", 1000, 100))
put("intraday_answers", "day-count-past-end", answer_head(0x301, 0x7FFF, 156) + struct.pack("<iI", 1, 1))
put("intraday_answers", "ticks", answer_head(0x305, 0, 152) + struct.pack("<i", 1) + struct.pack("<HBbiIiii", 570, 0, 3, 1000, 5, 0, 0, 0))
put("intraday_answers", "ticks-negative", answer_head(0x305, 0, 152) + struct.pack("<i", -1))
put("intraday_answers", "history-day", bytes(16) + struct.pack("<ii", 20240305, 990) + bytes(112)
    + struct.pack("<h", 1) + bytes(2) + struct.pack("<iIf", 1000, 10, 0.0) + bytes(8))
put("intraday_answers", "line-fields", bytes(16) + struct.pack("<ih", 2, 1) + struct.pack("<h", 26) + struct.pack("<ii", 7, 8))
put("intraday_answers", "line-fields-huge", bytes(16) + struct.pack("<ih", 0x7FFFFFFF, 0x7FFF))
put("intraday_answers", "tick-push", struct.pack("<HBBi8si", 0xA06, 0, 0, 0, b"\x01\x12000002", 2)
    + b"\x01\x12000002" + struct.pack("<i", 1) + struct.pack("<HBbiIiii", 3, 0, 0, 1000, 5, 0, 0, 0)
    + b"\x01\x11600000" + struct.pack("<i", 0x7FFFFFFF))
# ---- index answers 0x702-0x706 and index push entries
def index_head(kind, count):
    return (struct.pack("<HBBi8s", kind, 0, 0, 1, b"\x00\x111A0001") + struct.pack("<iii", 3000000, 3010000, 2990000)
            + bytes(64) + struct.pack("<h", 0) + bytes(2) + struct.pack("<h", count) + bytes(2))


put("index_answers", "trend-two-minutes", index_head(0x703, 2) + struct.pack("<iIiI", 3000000, 100, 3001000, 300))
put("index_answers", "adl", index_head(0x704, 1) + struct.pack("<iIi", 3000000, 100, -12))
put("index_answers", "lead", index_head(0x702, 2) + struct.pack("<iIhhhh", 3000000, 100, 15, 400, 300, 0)
    + struct.pack("<iIhhhh", 0, 0, 0, 410, 290, 0))
put("index_answers", "long-short", index_head(0x705, 1) + struct.pack("<iIhhhh", 3000000, 100, 0, 100, 700, 0))
put("index_answers", "force", index_head(0x706, 1) + struct.pack("<iIii", 3000000, 100, 5000, 4000))
put("index_answers", "count-past-end", index_head(0x704, 0x7FFF) + struct.pack("<iIi", 1, 1, 1))
put("index_answers", "count-negative", index_head(0x706, -5))
put("index_answers", "head-cut", index_head(0x703, 1)[:60])
put("index_answers", "push-entry", b"\x00\x111A0001" + struct.pack("<HBB", 12, 30, 0) + bytes(20)
    + struct.pack("<iiiiIf", 3000000, 3010000, 2990000, 3005000, 123456, 1.0) + bytes(8)
    + struct.pack("<ii", 5000, 4000) + bytes(2) + struct.pack("<hhh", 15, 400, 300) + bytes(12) + struct.pack("<i", -7) + bytes(16))
put("index_answers", "twin-lower-case", b"\x00\x122a01\x00\x00")
# An index head whose prices add up past a 32-bit value.
put("index_answers", "sums-past-int", bytes.fromhex(
    "050700000011317853535353535353535353535353535353535353535353535353535353535353535353535353535353"
    "5353535353535353535353535353535330303031c0c62d00d0ed2d00b09f2d0000b09f2d000000000000000000000000"
    "00000000000000000000000000000000c0c62d006400000000006400bc020000"
))

# ---- info, memo, Hong Kong static and block files: a byte picks the reader
put("info_files", "info-items", b"\x00" + (b"A" * 300 + b"\0" * 220) * 2)
put("info_files", "info-items-odd-length", b"\x00" + b"A" * 700)
put("info_files", "info-block-tagged", b"\x01" + b"kpinfo" + b"\0" * 10 + (b"20240105" + b"A" * 248) * 2)
put("info_files", "info-block-plain", b"\x01" + b"\0" * 16 + b"B" * 256)
put("info_files", "info-block-tag-cut", b"\x01" + b"NewsSend" + b"\0" * 3)
put("info_files", "memo-index", b"\x02" + b"a" * 335 + b"b" * 335 + b"c" * 30)
hk_records = b"".join(b"\0" * 124 + struct.pack("<i", 100 * (i + 1)) + b"\0" * 12 for i in range(2))
hk_index = b"".join(key(0x2001, b"0000%d" % i) + struct.pack("<ii", 16 + 32 + 140 * i, 140) for i in range(2))
put("info_files", "hk-static", b"\x03" + struct.pack("<iiii", 12344321, 0, 0, 2) + hk_index + hk_records)
put("info_files", "hk-static-offsets-past-end", b"\x03" + struct.pack("<iiii", 12344321, 0, 0, 2)
    + key(0x2001, b"00001") + struct.pack("<ii", 0x7FFFFF00, 140) + key(0x2001, b"00002") + struct.pack("<ii", 16, -4))
put("info_files", "hk-static-count-past-end", b"\x03" + struct.pack("<iiii", 12344321, 0, 0, 0x7FFFFFF))
put("info_files", "block", b"\x04" + struct.pack("<i", 888) + key(0x1101, b"600000") + key(0x1201, b"000001"))
put("info_files", "block-old-format", b"\x04" + struct.pack("<H", 165) + b"\0\0" + b"600000" + b"\0" * 4 + b"\0\0000001")
put("info_files", "block-cut-key", b"\x04" + struct.pack("<i", 888) + key(0x1101, b"600000")[:5])

# ---- requests to the local request server: a byte (the flag), then the packet
def local_request(wtype, total=28, units=1, option=0, code=b"600000", body=b""):
    r = bytearray(max(total, 20))
    r[0:20] = struct.pack("<HBBi8shH", wtype, 5, 0, 77, key(0x1101, code), units, option)
    if total >= 28:
        r[20:28] = key(0x1101, code)
    return bytes(r) + body


for wtype in (0x0301, 0x0302, 0x0303, 0x060B, 0x0702, 0x0703, 0x0704, 0x0705, 0x0706, 0x0603, 0x0601,
              0x0605, 0x0602, 0x0304, 0x0305, 0x0309, 0x0201, 0x0202, 0x0205, 0x0802, 0x0901, 0x0A08, 0x0501):
    put("local_request", "type-%04x" % wtype, b"\x01" + local_request(wtype, total=36))
put("local_request", "sorted-page", b"\x01" + local_request(0x0203, total=36, units=0))
put("local_request", "info-only-flag", b"\x00" + local_request(0x0301, total=36))
put("local_request", "units-past-end", b"\x01" + local_request(0x0201, total=28, units=0x7FFF))
put("local_request", "unknown-security", b"\x01" + local_request(0x0301, total=36, code=b"999999"))
put("local_request", "bundle", b"\x01" + bundle([local_request(0x0301), local_request(0x0201)]))
put("local_request", "bundle-lengths-past-end", b"\x01" + bundle([local_request(0x0301)], [0x7FFF]))


# files of the store before the packet (bit 1 of the first byte): an info text that the info
# requests read whole or in an item's range, and the store market's mass file
def store_file(which, data):
    return b"\x03" + bytes([which]) + struct.pack("<H", len(data)) + data


def info_request(wtype, path, title=b"T", start=0, end=0, units=50):
    r = bytearray(local_request(wtype, total=420, units=units, code=b"\0" * 6))
    r[20:36] = struct.pack("<iii4x", 0, start, end)
    r[36:36 + 64] = (gbk("%s新闻") + b";kpinfo;News;infopath.ini").ljust(64, b"\0")
    r[164:164 + len(title)] = title
    r[228:228 + len(path)] = path
    return bytes(r)


def mass_request(markets):
    # 18 units of 8 bytes after the header; the market list from offset 156 on
    r = bytearray(local_request(0x0901, total=max(164, 156 + 2 * len(markets)), units=18))
    r[152:156] = struct.pack("<i", len(markets))
    for i, m in enumerate(markets):
        r[156 + 2 * i:158 + 2 * i] = struct.pack("<H", m)
    return bytes(r)


info_text = gbk("公告全文") * 40
put("local_request", "info-text-file", store_file(0, info_text) + info_request(0x0502, b"dir\\a.txt"))
put("local_request", "info-item-range", store_file(0, info_text) + info_request(0x0503, b"a.txt", start=8, end=40))
put("local_request", "info-item-range-past-end",
    store_file(0, info_text) + info_request(0x0503, b"a.txt", start=-5, end=0x7FFFFFFF))
put("local_request", "info-text-empty-file", store_file(0, b"") + info_request(0x0501, b"http://host/a.txt"))
mass_head = struct.pack("<iIii", 20031005, 20121231, 2003, 0)
mass_rows = b"".join(struct.pack("<IH6s3i", 0, 0x1101, b"60000%d" % i, 1000, 5, 9) for i in range(2))
put("local_request", "mass-file", store_file(1, mass_head + mass_rows) + mass_request([0x1101]))
put("local_request", "mass-file-cut-record", store_file(1, mass_head + mass_rows[:-7]) + mass_request([0x1101, 0x1101]))
put("local_request", "mass-file-other-day",
    store_file(1, struct.pack("<iIii", 20031005, 20000101, 2003, 0) + mass_rows) + mass_request([0x1101]))
put("local_request", "mass-markets-past-end",
    store_file(1, mass_head + mass_rows) + mass_request([0x1101])[:152] + struct.pack("<i", 5) + b"\x01\x11" * 4)

# ---- zip archives as the zip library unpacks them
def zipped(entries):
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 5, 9, 30, 0))
            z.writestr(info, data)
    return out.getvalue()


put("zip", "two-files", zipped([("a.txt", b"abc" * 50), ("sub/b.dat", bytes(range(256)))]))
put("zip", "backslash-folders", zipped([("sub\\deeper\\c.txt", b"x")]))
put("zip", "folder-entry", zipped([("only/", b""), ("only/d.txt", b"d")]))
put("zip", "parent-part", zipped([("ok.txt", b"ok"), ("../evil.txt", b"evil")]))
put("zip", "absolute-name", zipped([("/tmp/evil.txt", b"evil")]))
put("zip", "drive-name", zipped([("C:\\evil.txt", b"evil")]))
put("zip", "cut-short", zipped([("a.txt", b"abc" * 500)])[:200])

# ---- files an installation takes from outside: a byte picks the reader
def bmp(width, height, bits, palette=b"", pixels=None):
    stride = (width * bits + 31) // 32 * 4
    pixels = pixels if pixels is not None else b"\x7f" * (stride * abs(height))
    offset = 14 + 40 + len(palette)
    info = struct.pack("<iiiHHiiiiii", 40, width, height, 1, bits, 0, len(pixels), 2835, 2835, len(palette) // 4, 0)
    return b"BM" + struct.pack("<iHHi", offset + len(pixels), 0, 0, offset) + info + palette + pixels


put("install_files", "bitmap-24", b"\x00" + bmp(2, 2, 24))
put("install_files", "bitmap-8-palette", b"\x00" + bmp(4, -2, 8, bytes(range(16)) * 64))
put("install_files", "bitmap-cut-pixels", b"\x00" + bmp(64, 64, 24)[:100])
put("install_files", "bitmap-huge-size", b"\x00" + bmp(0x7FFFFFF, 0x7FFFFFF, 32, pixels=b"\0" * 16))
put("install_files", "program-pe-past-end", b"\x01" + b"MZ" + b"\0" * 58 + struct.pack("<i", 0x7FFFFFF0))
put("install_files", "program-no-sections", b"\x01" + b"MZ" + b"\0" * 58 + struct.pack("<i", 64) + b"PE\0\0"
    + struct.pack("<HHIIIHH", 0x14C, 0, 0, 0, 0, 224, 0x102) + b"\0" * 224)
marker = bytes(c - 1 for c in b"RvfmcpNpevmfJefoujgjdbujpo;9G4B.72E3.D5C8.1F:6.8B24")
put("install_files", "module-identified", b"\x02" + b"\x7fELF" + b"\0" * 40 + marker + b"\0" + gbk("行情模块")
    + b"\0" + b"2.0.1.5\0")
put("install_files", "module-marker-at-end", b"\x02" + b"x" * 10 + marker)
put("install_files", "dad-file", b"\x03" + b"DADHEAD!" + dad_block(b"SZ0001", [(1, 2, 0.5, 1.5, 100, 200)] * 2))
put("install_files", "vkr-file", b"\x04" + vkr_head + vkr_block(0x1100, b"600000", 3) + vkr_end)
put("install_files", "zip-of-day-files", b"\x05" + zipped([("shase/day/600000.day", b"\0" * 64)]))

# ---- info answers: the request's head echoed, the data's length at 416, the data from 420
def info_answer(kind, data, stated=None, requester=0x100001, key=b""):
    head = struct.pack("<HBBi", kind, 1, 4, requester) + b"\0" * 12 + b"\0" * 12
    head += key.ljust(384, b"\0")
    return head + struct.pack("<i", len(data) if stated is None else stated) + data


def title_entry(title, path, big5=0):
    e = bytearray(256)
    e[11:11 + len(title)] = title
    e[75:75 + len(path)] = path
    e[199] = big5
    return bytes(e)


profile_key = gbk("%sF10资讯路径; ; ;infopath.ini")
put("info_answers", "profile-list", info_answer(0x0502, b"\0" * 16 + title_entry(gbk("公司概况"), b"f10-0.txt")
                                                + title_entry(gbk("港澳资讯"), b"f10-3.txt", 1), key=profile_key))
put("info_answers", "list-past-end", info_answer(0x0502, b"\0" * 16 + title_entry(b"x", b"y"), stated=10000,
                                                 key=profile_key))
put("info_answers", "plain-text", info_answer(0x0503, gbk("【公司概况】\r\n公司名称：测试")))
put("info_answers", "page-text", info_answer(0x0503, b"<P>page</P>"))
put("info_answers", "negative-length", info_answer(0x0504, b"abc", stated=-5))
put("info_answers", "query-lines", b"\x06\x05" + b"\0" * 278 + b"A,SH,600000,hot\r\nB,SZ\r\nC,SZ,000001\r\n")
put("info_answers", "short", b"\x03\x05\x01")

# ---- web pages: an address typed into the view (kind 4; "~" is the installation folder) and a
# page whose style sheets and images are the bytes after its first zero byte
put("web_archive", "address-file", b"\x04~/Html/page.htm")
put("web_archive", "address-backslashes", b"\x04~\\Html\\..\\Html\\page.htm")
put("web_archive", "address-resource", b"\x04res://quelbo.exe/101")
put("web_archive", "address-about", b"\x04about:blank")
put("web_archive", "address-www", b"\x04www.example.com/a%zz")
put("web_archive", "page-with-image", b"\x02\x00<html><body><img src=\"a.bmp\" width=4><p>x</p></body></html>\0"
    + bmp(2, 2, 24))
put("web_archive", "page-with-style", b"\x02\x00<html><head><link rel=stylesheet href=s.css></head><body><p class=a>x"
    b"</p></body></html>\0p.a{color:red;font-size:40px}")


# ---- answers to the chart objects of a page: a byte picks the object (0 K-line days, 1 K-line
# minutes, 2 intraday today, 3 intraday past days, 4 the right-hand quote table, 5 its lower
# pane; the bits above pick the period, the style or the table kind), a byte of flags (bit 0:
# the index, bit 7: the record as it stands, else made the object's own), then the record
def own(wtype, count=0, size=20, body=b""):
    a = bytearray(max(size, 20))
    a[0:2] = struct.pack("<H", wtype)
    a[8:16] = key(0x1101, b"600000")
    a[16:20] = struct.pack("<i", count)
    return bytes(a) + body


def bar(date, close, volume=100):
    return struct.pack("<I7i", date, close, close + 5, close - 5, close, 1000, volume, 0)


quote_entry = key(0x1101, b"600000") + bytes(24) + struct.pack("<7i", 1000, 990, 1060, 980, 1050, 500000, 0) + bytes(84)
put("chart_answers", "kline-days", b"\x00\x00" + own(0x0402, 3, body=bar(20240301, 1000) + bar(20240304, 1010)
                                                    + bar(20240305, 1020)))
put("chart_answers", "kline-total", b"\x00\x00" + own(0x0409, 1, 24, bar(20240305, 1000)))
put("chart_answers", "kline-count-past-end", b"\x00\x00" + own(0x0402, 0x7FFFFFFF, body=bar(20240305, 1000)))
put("chart_answers", "kline-minutes", b"\x09\x00" + own(0x0402, 2, body=bar(2403050931, 1000) + bar(2403050932, 1001)))
put("chart_answers", "kline-received", b"\x00\x00" + own(0x020C, 77))
put("chart_answers", "kline-live-quote", b"\x00\x00" + own(0x0201, 1, body=quote_entry))
put("chart_answers", "kline-push", b"\x00\x80" + own(0x0A01, 1, body=quote_entry))
put("chart_answers", "trend-day", b"\x02\x00" + own(0x0301, 2, 156, struct.pack("<iIiI", 1000, 100, 1010, 300)))
put("chart_answers", "trend-day-short", b"\x02\x00" + own(0x0301, 5, 60))
put("chart_answers", "trend-force", b"\x02\x00" + own(0x0303, 2, body=struct.pack("<4i", 1, 2, 3, 4)))
put("chart_answers", "trend-open-interest", b"\x02\x00" + own(0x060B, 3, body=struct.pack("<3i", 5, 6, 7)))
put("chart_answers", "trend-line-fields", b"\x02\x00" + bytes(16) + struct.pack("<ih", 2, 1) + struct.pack("<h", 26)
    + struct.pack("<ii", 7, 8))
put("chart_answers", "trend-ticks", b"\x1b\x00" + own(0x0305, 0, 152) + struct.pack("<i", 1)
    + struct.pack("<HBbiIiii", 570, 0, 3, 1000, 5, 0, 0, 0))
put("chart_answers", "trend-past-day", b"\x03\x00" + own(0x0304, 0, 16) + struct.pack("<ii", 20240304, 990) + bytes(112)
    + struct.pack("<h", 1) + bytes(2) + struct.pack("<iIf", 1000, 10, 0.0) + bytes(8))
put("chart_answers", "trend-several-days", b"\x13\x00" + own(0x0304, 0, 16) + struct.pack("<ii", 20240304, 990)
    + bytes(112) + struct.pack("<h", 0x7FFF) + bytes(2) + struct.pack("<iIf", 1000, 10, 0.0))
put("chart_answers", "trend-index-day", b"\x13\x01" + own(0x0703, 2, 100) + struct.pack("<iIiI", 1000, 1, 1001, 2))
put("chart_answers", "trend-info-marks", b"\x02\x00" + own(0x0501, 1, body=struct.pack("<ii", 20240305, 1) + gbk("公告")
                                                         + bytes(40)))
put("chart_answers", "trend-tick-push", b"\x02\x80" + struct.pack("<HBBi8si", 0xA06, 0, 0, 0, key(0x1101, b"600000"), 1)
    + key(0x1101, b"600000") + struct.pack("<i", 1) + struct.pack("<HBbiIiii", 3, 0, 0, 1000, 5, 0, 0, 0))
put("chart_answers", "stock-info-quote", b"\x0c\x00" + own(0x0201, 1, body=quote_entry))
put("chart_answers", "stock-info-count-past-end", b"\x0c\x00" + own(0x0201, 0x7FFF, body=quote_entry[:40]))
put("chart_answers", "stock-info-past-day", b"\x0c\x00" + own(0x0304, 0, 16) + struct.pack("<ii", 20240305, 990)
    + bytes(120))
put("chart_answers", "stock-info-etf", b"\x24\x00" + own(0x0307, 0, 80))
put("chart_answers", "bottom-ticks", b"\x0d\x00" + own(0x0603, 1, body=struct.pack("<HBbiIiii", 570, 0, 3, 1000, 5, 0, 0, 0)))
put("chart_answers", "bottom-levels", b"\x0d\x00" + own(0x0604, 2, body=struct.pack("<iIiI", 1000, 10, 1010, 20)))
put("chart_answers", "bottom-quote", b"\x05\x00" + own(0x0201, 1, body=quote_entry))
put("chart_answers", "bottom-tick-push", b"\x05\x80" + struct.pack("<HBBi8si", 0xA06, 0, 0, 0, key(0x1101, b"600000"), 1)
    + key(0x1101, b"600000") + struct.pack("<i", 2) + struct.pack("<HBbiIiii", 3, 0, 0, 1000, 5, 0, 0, 0))
# The lower pane switched to its other commands (bits 3 to 6 of the second byte), over the
# security each table is for (bits 1 and 2: Hong Kong, futures or gold, forex).
security_keys = {0: key(0x1101, b"600000"), 1: key(0x1100, b"1A0001"), 2: key(0x2100, b"00005"),
                 4: key(0x5500, b"GC"), 5: key(0x5900, b"AUT+D"), 6: key(0x8100, b"EURUSD")}
for index, name, security in [(1, "price-volume", 0), (2, "cost", 0), (3, "price-statistics", 0), (4, "positions", 4),
                              (5, "small-kline", 0), (6, "futures-detail", 4), (7, "futures-table", 4),
                              (7, "gold-table", 5), (8, "forex-table", 6), (9, "hk-table", 2), (10, "hk-brokers", 2),
                              (11, "hk-queue", 2), (12, "hk-other", 2), (13, "index-trend", 1), (14, "ticks-only", 0),
                              (15, "quote-form", 2)]:
    flags = bytes([index << 3 | security])
    entry = security_keys[security] + quote_entry[8:]
    put("chart_answers", "bottom-" + name + "-quote", b"\x05" + flags + own(0x0201, 1, body=entry))
    put("chart_answers", "bottom-" + name + "-levels", b"\x05" + flags
        + own(0x0604, 2, body=struct.pack("<iIiI", 1000, 10, 1010, 20)))
    put("chart_answers", "bottom-" + name + "-ticks", b"\x05" + flags
        + own(0x0603, 1, body=struct.pack("<HBbiIiii", 570, 0, 3, 1000, 5, 0, 0, 0)))



# ---- answers to the detail and ranking lists: a byte picks the list (0 daily bars, 1 price
# levels of a day, 2 index minutes, 3 ticks, 4 the nine ranking lists), a byte of flags (bit 0:
# the index, bit 7: the record as it stands), then the record
book = struct.pack("<hh", 570, 0) + struct.pack("<23i", *range(1000, 1023))
put("report_answers", "bars", b"\x00\x00" + own(0x0402, 2, body=bar(20240304, 1000) + bar(20240305, 1010)))
put("report_answers", "bars-old", b"\x00\x00" + own(0x0400, 0x7FFFFFFF, body=bar(20240305, 1000)))
put("report_answers", "book", b"\x01\x00" + own(0x0602, 0, 20) + struct.pack("<ii", 20240305, 1) + book[:96].ljust(96, b"\0"))
put("report_answers", "book-hong-kong", b"\x01\x00" + own(0x0607, 0, 20) + struct.pack("<ihh", 20240305, 1, 0) + bytes(84))
put("report_answers", "book-count-past-end", b"\x01\x00" + own(0x0602, 0, 20) + struct.pack("<ii", 20240305, 0x7FFFFFFF)
    + bytes(50))
put("report_answers", "book-push", b"\x01\x80" + own(0x0A01, 1, body=quote_entry))
put("report_answers", "index-minutes", b"\x02\x01" + own(0x0605, 2, body=struct.pack("<iIfhh", 1000, 10, 5.0, 3, 4) * 2))
put("report_answers", "index-minutes-negative", b"\x02\x01" + own(0x0605, -5, body=bytes(40)))
put("report_answers", "index-push", b"\x02\x81" + own(0x0A01, 1)[:8] + key(0x1100, b"1A0001") + struct.pack("<i", 1)
    + key(0x1100, b"1A0001") + bytes(24) + struct.pack("<iIfhh", 1000, 10, 5.0, 3, 4) + bytes(96))
put("report_answers", "ticks", b"\x03\x00" + own(0x0601, 2, body=struct.pack("<HBbiIiii", 570, 0, 3, 1000, 5, 0, 0, 0) * 2))
put("report_answers", "tick-push", b"\x03\x00" + struct.pack("<HBBi8si", 0xA06, 0, 0, 0, key(0x1101, b"600000"), 1)
    + key(0x1101, b"600000") + struct.pack("<i", 0x7FFF) + struct.pack("<HBbiIiii", 3, 0, 0, 1000, 5, 0, 0, 0))
ranking = b"".join(struct.pack("<H6sii", 0x1101, b"60000%d" % i, 1000 + i, 50 - i) for i in range(3))
put("report_answers", "ranking", b"\x04\x00" + own(0x0205, 0, 24)[:16] + struct.pack("<Hh", 0x1FF, 1) + bytes(4)
    + ranking * 3)
put("report_answers", "ranking-cut-short", b"\x04\x00" + own(0x0205, 0, 24)[:16] + struct.pack("<Hh", 0x1FF, 0x7FFF)
    + bytes(4) + ranking)
# 5 the price-level table, 6 the order-book history, 7 the big orders, 8 the block report's
# quotes, 9 a ranking page's panes
tick = struct.pack("<HBbiIiii", 570, 0, 3, 1000, 5, 0, 0, 0)
put("report_answers", "levels-ticks", b"\x05\x00" + own(0x0601, 2, body=tick + struct.pack("<HBbiIiii", 571, 0, -3, 990, 7, 0, 0, 0)))
put("report_answers", "levels-ticks-far-apart", b"\x05\x00" + own(0x0601, 2, body=struct.pack("<HBbiIiii", 570, 0, 3, 0x7FFFFFF0, 0xFFFFFFFF, 0, 0, 0)
    + struct.pack("<HBbiIiii", 571, 0, -3, -0x7FFFFFF0, 0xFFFFFFFF, 0, 0, 0)))
put("report_answers", "levels-push", b"\x05\x80" + own(0x0A01, 1, body=quote_entry))
snapshot = struct.pack("<hhIi", 1, 0, 50000, 1000) + bytes(4) + b"".join(struct.pack("<iI", 1000 - 10 * k, 1000) for k in range(5)) \
    + b"".join(struct.pack("<iI", 1010 + 10 * k, 1000) for k in range(5))
put("report_answers", "order-book", b"\x06\x00" + own(0x0602, 0, 24) + struct.pack("<i", 2) + snapshot * 2)
put("report_answers", "order-book-count-past-end", b"\x06\x00" + own(0x0602, 0, 24) + struct.pack("<i", 0x7FFFFFFF) + snapshot)
put("report_answers", "order-book-hong-kong", b"\x06\x00" + own(0x0607, 0, 24) + struct.pack("<hh", 2, 0) + bytes(200))
put("report_answers", "order-book-futures", b"\x06\x00" + own(0x0608, 0, 24) + struct.pack("<hh", 1, 0)
    + struct.pack("<hIi2iiiIiIi4i", 1, 100, 1000, 0, 0, 50, 999, 3, 1001, 4, 40, 1, 2, 3, 4))
put("report_answers", "order-book-push", b"\x06\x80" + own(0x0A01, 1, body=quote_entry))
mass = b"".join(struct.pack("<i", 10 + i) + key(0x1101, b"60000%d" % i) + struct.pack("<iIi", 10000, 5 + i, 2) for i in range(3))
put("report_answers", "big-orders", b"\x07\x00" + own(0x0901, 0, 144) + struct.pack("<i", 3) + mass)
put("report_answers", "big-orders-count-past-end", b"\x07\x00" + own(0x0901, 0, 144) + struct.pack("<i", 0x7FFFFFFF) + mass)
put("report_answers", "block-quotes", b"\x08\x00" + own(0x0202, 1, body=quote_entry))
put("report_answers", "block-quotes-count-past-end", b"\x08\x00" + own(0x0202, 0x7FFF, body=quote_entry[:30]))
put("report_answers", "ranking-page", b"\x09\x00" + own(0x0205, 0, 24)[:16] + struct.pack("<Hh", 0x1FF, 1) + bytes(4)
    + ranking * 3)
put("report_answers", "ranking-page-minutes", b"\x09\x00" + own(0x0205, 0, 24)[:16] + struct.pack("<Hh", 0x1FF, 2)
    + struct.pack("<h", 5) + bytes(2) + ranking * 6)



# ---- answers to a multi-chart page: a byte picks the page with bits 0 and 1 (0 the ranking
# page, 1 several securities, intraday or with bit 3 K-line panes, 2 the periods of one
# security; bit 2 the index first, bit 3 the A-share ranking), a byte of flags (bits 0 to 2: the pane, bits 3 to 6: its object as requester, bit 7:
# the record as it stands), then the record
trend_day = own(0x0301, 2, 156, struct.pack("<iIiI", 1000, 100, 1010, 300))
put("multi_answers", "ranking", b"\x00\x00" + own(0x0205, 0, 24)[:16] + struct.pack("<Hh", 0x1FF, 1) + bytes(4)
    + ranking * 3)
put("multi_answers", "ranking-a-shares-minutes", b"\x08\x00" + own(0x0205, 0, 24)[:16] + struct.pack("<Hh", 0x1FF, 2)
    + struct.pack("<h", 5) + bytes(2) + ranking * 6)
put("multi_answers", "ranking-count-past-end", b"\x00\x00" + own(0x0205, 0, 24)[:16] + struct.pack("<Hh", 0x1FF, 0x7FFF)
    + bytes(4) + ranking)
put("multi_answers", "ranking-push", b"\x00\x80" + own(0x0A01, 1, body=quote_entry))
put("multi_answers", "stocks-trend", b"\x01\x00" + trend_day)
put("multi_answers", "stocks-trend-index-pane", b"\x01\x01" + trend_day)
put("multi_answers", "stocks-quote", b"\x01\x08" + own(0x0201, 1, body=quote_entry))
put("multi_answers", "stocks-push", b"\x01\x80" + own(0x0A01, 1, body=quote_entry))
put("multi_answers", "stocks-tick-push", b"\x01\x80" + struct.pack("<HBBi8si", 0xA06, 0, 0, 0, key(0x1101, b"600000"), 1)
    + key(0x1101, b"600000") + struct.pack("<i", 1) + struct.pack("<HBbiIiii", 3, 0, 0, 1000, 5, 0, 0, 0))
put("multi_answers", "stocks-kline", b"\x09\x00" + own(0x0402, 2, body=bar(20240304, 1000) + bar(20240305, 1010)))
put("multi_answers", "stocks-kline-count-past-end", b"\x09\x00" + own(0x0402, 0x7FFFFFFF, body=bar(20240305, 1000)))
put("multi_answers", "periods-trend", b"\x02\x00" + trend_day)
put("multi_answers", "periods-kline", b"\x02\x01" + own(0x0402, 2, body=bar(20240304, 1000) + bar(20240305, 1010)))
put("multi_answers", "periods-kline-minutes", b"\x02\x03" + own(0x0402, 2, body=bar(2403050931, 1000)
                                                                  + bar(2403050932, 1001)))
put("multi_answers", "periods-index-kline", b"\x06\x02" + own(0x0402, 1, body=bar(20240305, 1000)))



# ---- files the user keeps: a byte picks the file (0 the alert file, 1-3 the colour, font and
# column-group templates, 4 a block file, 5-6 the system and user block catalogues, 7 the two
# downloaded system-block files, the definition's length in two bytes first)
def alarm_file(entries, flags=0, popup=1):
    b = struct.pack("<8d", *[1.0] * 8) + struct.pack("<iii", len(entries), flags, 0)
    for code, low, high in entries:
        b += bytes([len(code)]) + code + struct.pack("<Hdd3i", 0x1101, high, low, 1000, 900, 5)
    return b + struct.pack("<i", popup)


put("user_files", "alarms", b"\x00" + alarm_file([(b"600000", 9.0, 10.5), (b"600001", 8.0, 12.0)]))
put("user_files", "alarms-count-past-end", b"\x00" + alarm_file([(b"600000", 9.0, 10.5)])[:64] + struct.pack("<i", 0x7FFFFFFF))
put("user_files", "alarms-long-code", b"\x00" + alarm_file([(b"6000001234", 9.0, 10.5)]))
put("user_files", "colour-template", b"\x01" + gbk("[经典]\r\n背景=1;0;0;0\r\n文字=1;1;255;255\r\n选项=8;3;1\r\n[空]\r\n"))
put("user_files", "font-template", b"\x02" + gbk("[大字]\r\n标题=2;0;宋体;16;700\r\n数字=2;1;;-5;\r\n"))
put("user_files", "column-group", b"\x03" + gbk("[常用]\r\n1=10001\r\n2=10002;abc;;\r\n3=\r\n"))
put("user_files", "block", b"\x04" + struct.pack("<i", 888) + key(0x1101, b"600001") + key(0x1101, b"600000"))
put("user_files", "block-odd-length", b"\x04" + struct.pack("<i", 888) + key(0x1101, b"600001") + b"\x01\x11")
put("user_files", "block-old-form", b"\x04" + b"600001\r\n600000\r\n")
put("user_files", "block-catalogue", b"\x05" + gbk("[地区板块]\r\n上海=0,2\r\n深圳=2,-1\r\n[行业板块]\r\n银行=99999,99999\r\n"))
put("user_files", "user-catalogue", b"\x06" + gbk("[自定义板块]\r\nfuzz=\r\n自选板块=\r\n"))
definition = gbk("[行业]\r\n银行=0,2\r\n钢铁=2,1\r\n越界=3,99\r\n负数=-1,2\r\n")
put("user_files", "system-blocks", b"\x07" + struct.pack("<H", len(definition)) + definition
    + b"".join(key(0x1101, b"60000%d" % i) + bytes(4) for i in range(3)))


# ---- the toolkit's own saved streams and skin pictures: a byte picks the reader (0-1 a saved
# bitmap without or with its size, 2 the command profile, 3 the profile in the registry with the
# stored size in the next four bytes, 4 a skin picture)
def profile_stream(counts, fmt=0x202):
    sig = b"Toolkit (v. 2.2.2.1) command profile"
    b = bytes([len(sig)]) + sig + struct.pack("<II", 0x02020201, fmt) + bytes(16) + struct.pack("<I", 9)
    return b + b"".join(struct.pack("<II", i, n) for i, n in counts) + struct.pack("<I", 0)


put("toolkit_files", "saved-bitmap", b"\x00" + bmp(3, 2, 24))
put("toolkit_files", "saved-bitmap-sized", b"\x01" + bmp(3, 2, 24)[14:])
put("toolkit_files", "saved-bitmap-8", b"\x00" + bmp(4, 2, 8, bytes(range(4)) * 256))
put("toolkit_files", "saved-bitmap-huge", b"\x01" + bmp(0x7FFFFFF, 0x7FFFFFF, 32, pixels=b"\0" * 16)[14:])
put("toolkit_files", "profile", b"\x02" + profile_stream([(100, 3), (200, 1)]))
put("toolkit_files", "profile-cut-short", b"\x02" + profile_stream([(100, 3)])[:40])
put("toolkit_files", "registry-profile", b"\x03" + struct.pack("<I", 70) + profile_stream([(100, 3), (57600, 2)]))
put("toolkit_files", "registry-size-past-end", b"\x03" + struct.pack("<I", 0xFFFFFFF0) + profile_stream([(100, 3)]))
put("toolkit_files", "skin-picture", b"\x04" + bmp(4, 4, 8, bytes(range(4)) * 256))
put("toolkit_files", "skin-picture-cut", b"\x04" + bmp(64, 64, 24)[:90])


# ---- answers the local store writes: a byte picks the security (0-4; above: the key as it
# stands), then the answer
put("answer_store", "quotes", b"\x00" + own(0x0201, 1, body=quote_entry))
put("answer_store", "quotes-count-past-end", b"\x00" + own(0x0201, 0x7FFF, body=quote_entry[:50]))
put("answer_store", "sorted-quotes", b"\x01" + own(0x0203, 2, body=quote_entry * 2))
put("answer_store", "report", b"\x00" + own(0x0202, 1, 28, quote_entry))
put("answer_store", "ranking", b"\x00" + own(0x0205, 0, 24)[:16] + struct.pack("<Hh", 3, 1) + bytes(4) + ranking[:32])
put("answer_store", "day-minutes", b"\x02" + own(0x0301, 2, 156, struct.pack("<iIiI", 1000, 100, 1010, 300)))
put("answer_store", "day-minutes-short", b"\x02" + own(0x0302, 9, 156))
put("answer_store", "force", b"\x03" + own(0x0303, 2, body=struct.pack("<4i", 1, 2, 3, 4)))
put("answer_store", "force-short", b"\x03" + own(0x0303, 2)[:18])
put("answer_store", "open-interest", b"\x03" + own(0x060B, 2, body=struct.pack("<2i", 1, 2)))
put("answer_store", "past-day", b"\x04" + own(0x0304, 0, 16) + struct.pack("<ii", 20121230, 990) + bytes(116)
    + struct.pack("<i", 1) + struct.pack("<iIf", 1000, 10, 0.0) + bytes(8))
put("answer_store", "past-day-count-past-end", b"\x04" + own(0x0309, 0, 16) + bytes(124) + struct.pack("<i", 0x7FFFFFFF))
put("answer_store", "ticks", b"\x00" + own(0x0305, 0, 152) + struct.pack("<i", 2)
    + struct.pack("<HBbiIiii", 570, 0, 3, 1000, 5, 0, 0, 0) * 2)
put("answer_store", "detail-ticks", b"\x00" + own(0x0601, 1, body=struct.pack("<HBbiIiii", 570, 0, 3, 1000, 5, 0, 0, 0)))
put("answer_store", "index-ticks", b"\x00" + own(0x0605, 2, body=struct.pack("<iIfhh", 1000, 10, 5.0, 3, 4) * 2))
put("answer_store", "tick-series", b"\x00" + own(0x0603, 2, body=struct.pack("<iIiI", 1000, 10, 1010, 20)))
put("answer_store", "book", b"\x01" + own(0x0602, 1, 28, bytes(96)))
put("answer_store", "finance", b"\x01" + own(0x0802, 1, body=bytes(200)))
put("answer_store", "mass", b"\x07" + own(0x0901, 1, 148, bytes(64)))
put("answer_store", "info-list", b"\x00" + own(0x0501, 1, body=struct.pack("<ii", 20121231, 1) + gbk("公告") + bytes(40)))
put("answer_store", "info-text", b"\x00" + own(0x0502, 0, 28)[:24] + struct.pack("<i", 8) + gbk("正文内容"))
put("answer_store", "keep-alive", b"\x07" + struct.pack("<HH", 0x0905, 0))
# A series of ticks alone, then minutes for it: nothing to carry over from the stored points.
# The two run in name order in one process, as the replay runs them.
put("answer_store", "minutes-over-ticks-alone-1", b"\x01" + own(0x0603, 1, body=struct.pack("<6i", 930, 1000, 5, 0, 0, 0)))
put("answer_store", "minutes-over-ticks-alone-2", b"\x01" + own(0x0303, 2, body=struct.pack("<4i", 1, 2, 3, 4)))

# ---- report_values: an analysis report's values of one security (count, then id, isText,
# counted number and unit texts)
def counted(b):
    if len(b) < 255:
        return bytes([len(b)]) + b
    if len(b) < 0xFFFF:
        return b"\xff" + struct.pack("<H", len(b)) + b
    return b"\xff\xff\xff" + struct.pack("<I", len(b)) + b


def value_map(entries):
    out = struct.pack("<I", len(entries))
    for vid, is_text, number, unit in entries:
        out += struct.pack("<IB", vid, is_text) + counted(number) + counted(unit)
    return out


put("report_values", "numbers", value_map([(11324, 0, b"+1.25", gbk("亿")), (11000, 0, b"09:35", b"")]))
put("report_values", "text-and-long", value_map([(11325, 1, b"x" * 300, b""), (11326, 0, b"-3.00", gbk("千"))]))
put("report_values", "count-past-end", struct.pack("<I", 0xFFFFFFFF) + value_map([(1, 0, b"1", b"")])[4:])
put("report_values", "huge-string-length", struct.pack("<IIB", 1, 11324, 0) + b"\xff\xff\xff" + struct.pack("<I", 0x7FFFFFF0))

# ---- control_files: the status bar's animated picture (the GIF walk, each frame drawn and
# disposed of once; first byte 0) and the colour palette's file (first byte 1)
put("control_files", "two-frames.gif", b"\x00" + gif)
put("control_files", "one-frame.gif", b"\x00" + gif[:49] + b";")
put("control_files", "frame-off-screen.gif",
    b"\x00" + gif[:58] + struct.pack("<HHHH", 65000, 65000, 65535, 65535) + gif[66:])
put("control_files", "restore-previous.gif",
    b"\x00" + gif[:28] + bytes([gif[28] | 0x0C]) + gif[29:52] + bytes([gif[52] | 0x0C]) + gif[53:])
put("control_files", "huge-screen.gif", b"\x00" + gif[:6] + struct.pack("<HH", 65535, 65535) + gif[10:])
put("control_files", "no-trailer.gif", b"\x00" + gif[:-1])
put("control_files", "cut-in-table.gif", b"\x00" + gif[:20])
put("control_files", "picture.bmp", b"\x00" + bmp(2, 2, 24, b""))
put("control_files", "palette", b"\x01" + bytes(range(256)) * 20)
put("control_files", "palette-empty", b"\x01")


# ---- user_files: the profit calculator's history (.ykh) and the futures calculator's table
def profit_row(code, buys, sells, name=b"S0", held=None):
    held = sum(q for q, _ in buys) if held is None else held
    out = code + struct.pack("<H", 0x1101) + counted(code) + counted(name)
    out += struct.pack("<fifi", 10.5, held, 11.0, sum(q for q, _ in sells))
    out += counted(b"2012/12/31") + struct.pack("<ff", 0.0, 0.0)
    for entries in (buys, [], sells, []):
        out += struct.pack("<i", len(entries)) + b"".join(struct.pack("<if", q, p) for q, p in entries)
    return out


def profit_book(rows, count=None):
    head = struct.pack("<ddfi", 100000.0, 50000.0, 10.0, len(rows) if count is None else count)
    return head + b"".join(rows)


rows = [profit_row(b"600000", [(100, 10.5), (200, 10.0)], [(50, 11.0)]), profit_row(b"600001", [(300, 9.0)], [])]
put("user_files", "profit-history", b"\x08" + profit_book(rows))
put("user_files", "profit-history-rows-past-end", b"\x08" + profit_book(rows[:1], 0x7FFFFFF))
put("user_files", "profit-history-entries-past-end",
    b"\x08" + profit_book([profit_row(b"600000", [(1, 1.0)], [])])[:-20] + struct.pack("<i", 0x7FFFFFF))
put("user_files", "profit-history-cut", b"\x08" + profit_book(rows)[:90])
# quantities at the ends of 32 bits, whose sums and differences once wrapped round
put("user_files", "profit-history-extreme-quantities",
    b"\x08" + profit_book([profit_row(b"600000", [(0x7FFFFFFF, 10.0), (0x7FFFFFFF, 10.0)], [(1, 11.0)], held=-0x80000000)]))
put("user_files", "futures-table", b"\x09" + b"[futures]\r\ncu=5;0.5;5;0;0;0\r\nal=8;3;5;1;0;1\r\n"
    b"[system]\r\nLoss=5\r\nminprofit=10\r\nType=1\r\nMarket=1\r\nT0=0\r\n")
put("user_files", "futures-table-bad-values", b"\x09" + b"[futures]\r\nzero=0;0;0;0;0;0\r\nshort=1;2\r\n"
    b"huge=1e39;-1e39;nan;255;inf;1e39\r\n[system]\r\nMarket=-99999999999\r\n")


# ---- analysis_files: the block report's saved values, the A/B/H comparison's columns and the
# index ticker's groups
def block_report(blocks, count=None, extra=0):
    out = struct.pack("<5ii", 1001, 20121231, 93000, 0, 0, extra) + b"\0\0\0\0" * extra
    out += struct.pack("<I", len(blocks) if count is None else count)
    for code, name, values in blocks:
        out += struct.pack("<H", 0x1101) + counted(code) + counted(name) + counted(b"PY") + value_map(values)
    return out


report_blocks = [(b"880001", gbk("银行"), [(11324, 0, b"+1.25", b"")]), (b"880002", gbk("地产"), [])]
put("analysis_files", "block-report", b"\x00" + block_report(report_blocks))
put("analysis_files", "block-report-count-past-end", b"\x00" + block_report(report_blocks[:1], 0xFFFFFFFF))
put("analysis_files", "block-report-extra-past-end", b"\x00" + block_report([], extra=0)[:20] + struct.pack("<ii", 0x7FFFFFFF, 0))
put("analysis_files", "block-report-cut", b"\x00" + block_report(report_blocks)[:-3])


def unite_columns(columns, count=None):
    out = struct.pack("<i", len(columns) if count is None else count)
    for cid, name in columns:
        out += struct.pack("<h", cid) + counted(name)
    return out


put("analysis_files", "unite-columns", b"\x01" + unite_columns([(0, gbk("A股代码")), (3, b"x" * 300)]))
put("analysis_files", "unite-columns-wide", b"\x01" + struct.pack("<ih", 1, 1) + b"\xff\xfe\xff\x02" + "名称".encode("utf-16-le"))
put("analysis_files", "unite-columns-wide-twice", b"\x01" + struct.pack("<ih", 1, 1) + b"\xff\xfe\xff\xff\xfe\xff\x01" + b"ab")
put("analysis_files", "unite-columns-count-past-end", b"\x01" + unite_columns([(0, b"A")], 0x7FFFFFFF))
put("analysis_files", "unite-columns-long-length", b"\x01" + struct.pack("<ih", 1, 0) + b"\xff\xff\xff" + struct.pack("<I", 0xFFFFFFF0))


def ticker_slot(code=b"", name=b""):
    return struct.pack("<H", 0x1101 if code else 0) + counted(code) + counted(name) + counted(b"") + struct.pack("<ii", 1000, 0)


ticker = struct.pack("<4i", 0, 1, 0, 0) + struct.pack("<i", 5000) + ticker_slot(b"600000", b"S0") + ticker_slot() * 23
put("analysis_files", "ticker-groups", b"\x02" + ticker)
put("analysis_files", "ticker-groups-cut", b"\x02" + ticker[:-5])
put("analysis_files", "ticker-groups-long-name", b"\x02" + ticker[:20] + ticker_slot(b"600000" * 50, b"N" * 5000) + ticker_slot() * 23)
put("analysis_files", "ah-pairs", b"\x03" + b"600000,00005\r\n600001,00006\r\n600002\r\n,\r\nxx,yy\r\n")
put("analysis_files", "ah-pairs-many", b"\x03" + b"600000,00005\r\n" * 9000)
put("analysis_files", "ah-quotes", b"\x04" + own(0x0201, 2, body=key(0x1101, b"600000") + bytes(24)
    + struct.pack("<7i", 1000, 990, 1060, 980, 1050, 500000, 0) + bytes(84) + key(0x2100, b"00005") + bytes(200)))
put("analysis_files", "ah-push", b"\x04" + struct.pack("<HBBi", 0x0A02, 0, 0, 0) + bytes(12)
    + (key(0x2100, b"00005") + struct.pack("<i", -2147483648) + bytes(20)) + (key(0x1101, b"600000") + struct.pack("<i", 1) + bytes(20)))
put("analysis_files", "ah-push-count-past-end", b"\x04" + struct.pack("<HBBi", 0x0A02, 0, 0, 0) + struct.pack("<8si", bytes(8), 0x7FFF)
    + key(0x2100, b"00005") + struct.pack("<i", 5) + bytes(20))
put("analysis_files", "program-files", b"\x05" + b"quelbo\nlibtool.so\nSETUP.EXE\nreadme.txt\n.\n..\n" + gbk("行情.exe") + b"\n")


# ---- the info windows' readers: a byte picks the reader (0 dynnews.ini, 1 an answer to the
# ticker, 2 a research-report list answer, 3 PrompList.dat, 4 an info index page's titles)
put("info_windows", "ticker-items", b"\x00" + gbk("[1]\r\ntitle=行情\r\ntext=上涨\r\nlink=http://host.invalid/\r\n[2]\r\na=b\r\n[3]\r\n"))
put("info_windows", "ticker-items-long", b"\x00" + b"[s]\r\nx=" + b"y" * 5000 + b"\r\nz=" + b"w" * 5000 + b"\r\n")
put("info_windows", "ticker-quote", b"\x01" + own(0x0201, 1, body=quote_entry))
put("info_windows", "ticker-quote-count-past-end", b"\x01" + own(0x0201, 0x7FFFFFFF, body=quote_entry[:40]))
put("info_windows", "ticker-push", b"\x01" + own(0x0A03, 1, body=quote_entry))
file_head = bytearray(420)
file_head[0:2] = struct.pack("<H", 0x0505)
file_head[224:224 + 19] = b"Setting\\dynnews.ini"
put("info_windows", "ticker-file", b"\x01" + bytes(file_head[:416]) + struct.pack("<i", 20) + b"[n]\r\na=1\r\nb=2\r\n\r\n")
put("info_windows", "ticker-file-length-past-end", b"\x01" + bytes(file_head[:416]) + struct.pack("<i", 0x7FFFFFF0) + b"[n]")
put("info_windows", "ticker-announcements", b"\x01" + struct.pack("<HBBi", 0x0502, 0, 0, 1282) + bytes(412)
    + struct.pack("<i", 272) + bytes(16) + bytes(11) + gbk("公告").ljust(64, b"\0") + b"a.txt".ljust(181, b"\0"))
put("info_windows", "report-list", b"\x0a" + gbk("BT,WJ,WZWJ,LX,RQ\r\n研究报告,1.htm,2.pdf,1,2024-03-05\r\n\"a,b\",,,,\r\n"))
put("info_windows", "report-list-ragged", b"\x02" + b"BT,WJ\r\n" + b",".join([b"x"] * 300) + b"\r\nonly\r\n")
prompt = "".join(chr(65 + (b if b < 128 else b - 256) % 16) + chr(65 + (b if b < 128 else b - 256) // 16)
                 for b in gbk("通知").ljust(340, b"\0")).encode()
put("info_windows", "prompt-list", b"\x03" + b"[PROMP]\r\nLISTCOUNT=3\r\nLIST=1\r\n0=" + prompt + b"\r\n2=" + prompt[:100] + b"\r\n")
put("info_windows", "prompt-list-odd", b"\x03" + b"[PROMP]\r\nLISTCOUNT=-5\r\nLIST=99999\r\n0=ZZZZ\r\n")
put("info_windows", "index-titles", b"\x04" + bytes(16) + (bytes(11) + gbk("标题").ljust(64, b"\0") + b"news-0.txt".ljust(181, b"\0")) * 2)
put("info_windows", "index-titles-cut", b"\x04" + bytes(16) + bytes(100))


# ---- the index pages and panels: a byte picks the object (0 the index trend with its lead
# lines, 1 the breadth page, 2 the grid of several indexes, 3 the Shanghai and Shenzhen grid,
# 4 the right-hand index panel, 5 the right-hand index quote table), a byte of flags (bit 0: a
# stock instead of the index, bit 7: the record as it stands), then the record
def index_answer(wtype, entries, count=None, first=1000, high=1010, low=990):
    head = bytearray(100)
    head[0:2] = struct.pack("<H", wtype)
    head[16:28] = struct.pack("<3i", first, high, low)
    head[96:98] = struct.pack("<h", len(entries) if count is None else count)
    return bytes(head) + b"".join(entries)


lead = [struct.pack("<iIihh", 1000 + i, 100 * i, 5 * i, 3, 4) for i in range(3)]
for kind, name in [(0, "trend"), (1, "breadth"), (2, "grid"), (3, "shsz-grid"), (4, "right-panel"), (5, "quote-table")]:
    put("index_pages", name + "-plain", bytes([kind, 0]) + index_answer(0x0703, [struct.pack("<iI", 1000 + i, 100 * i) for i in range(3)]))
    put("index_pages", name + "-lead", bytes([kind, 0]) + index_answer(0x0702, lead))
    put("index_pages", name + "-adl", bytes([kind, 0]) + index_answer(0x0704, [struct.pack("<iIi", 1000, 5, -7)] * 2))
    put("index_pages", name + "-force", bytes([kind, 0]) + index_answer(0x0706, [struct.pack("<iIii", 1000, 5, 3, 4)] * 2))
    put("index_pages", name + "-count-past-end", bytes([kind, 0]) + index_answer(0x0703, [struct.pack("<iI", 1000, 1)], 0x7FFF))
    put("index_pages", name + "-far-apart", bytes([kind, 0]) + index_answer(0x0702, [struct.pack("<iIihh", 0x7FFFFFFF, 0xFFFFFFFF, -0x80000000, 0x7FFF, -1),
                                                                                   struct.pack("<iIihh", -0x7FFFFFFF, 0, 0x7FFFFFFF, 0, 0)],
                                                                         first=-0x80000000, high=0x7FFFFFFF, low=-0x80000000))
    put("index_pages", name + "-quote", bytes([kind, 0]) + own(0x0201, 1, body=key(0x1100, b"1A0001") + quote_entry[8:]))
    put("index_pages", name + "-push", bytes([kind, 0x80]) + own(0x0A01, 1, body=key(0x1100, b"1A0001") + quote_entry[8:]))
put("index_pages", "breadth-bbi", bytes([1 | 8, 0]) + index_answer(0x0705, lead))
put("index_pages", "breadth-kind-3", bytes([1 | 24, 0]) + index_answer(0x0704, [struct.pack("<iIi", 1000, 5, -7)] * 2))
put("index_pages", "quote-table-past-day", b"\x05\x00" + own(0x0304, 0, 16) + struct.pack("<ii", 20240305, 990) + bytes(120))
put("index_pages", "trend-info-marks", b"\x00\x00" + own(0x0501, 1, body=struct.pack("<ii", 20240305, 1) + gbk("公告") + bytes(40)))
# The star field (kind 11: the quote table's place with bit 3): a 0x0202 answer of packed
# records (the masks at 16 and 20, the records' length at 24; here the key and the latest
# price), and a push.
def star_answer(rows, length=None, mask=0x8):
    body = b"".join(key(0x1101, code) + struct.pack("<i", last) for code, last in rows)
    head = bytearray(28)
    head[0:2] = struct.pack("<H", 0x0202)
    head[16:28] = struct.pack("<IIi", mask, 0, len(body) if length is None else length)
    return bytes(head) + body


put("index_pages", "star-field", b"\x0b\x00" + star_answer([(b"600000", 1010)]))
put("index_pages", "star-field-length-past-end", b"\x0b\x00" + star_answer([(b"600000", 1010)], 0x7FFFFFFF))
put("index_pages", "star-field-far-apart", b"\x0b\x00" + star_answer([(b"600000", -0x80000000)], mask=0xFFFFFFFF)
    + bytes(200))
put("index_pages", "star-field-push", b"\x0b\x80" + own(0x0A01, 1, body=quote_entry))

# ---- detail and ranking lists with prices no trade can have and far apart
put("report_answers", "ticks-impossible-price", b"\x03\x00" + own(0x0601, 2, body=struct.pack("<HBbiIiii", 570, 0, 3, -0x80000000, 5, -0x80000000, 0x7FFFFFFF, 0)
    + struct.pack("<HBbiIiii", 571, 0, 4, 0x7FFFFFFF, 10, 0, 0, 0)))
put("report_answers", "bars-far-apart", b"\x00\x00" + own(0x0402, 2, body=struct.pack("<I7i", 20240304, -0x80000000, 0x7FFFFFFF, -0x80000000, 0x7FFFFFFF, 1000, 100, 0)
    + struct.pack("<I7i", 20240305, 0x7FFFFFFF, 0x7FFFFFFF, -0x80000000, -0x80000000, 1000, 100, 0)))
put("report_answers", "ranking-far-apart", b"\x04\x00" + own(0x0205, 0, 24)[:16] + struct.pack("<Hh", 0x1FF, 1) + bytes(4)
    + struct.pack("<H6sii", 0x1101, b"600000", -1, 0x7FFFFFFF) * 9)

# ---- the info web service's answers: an options byte (bit 0 a limit of 100 bytes, bit 1 a copy
# file, bit 2 "URL: " before the address, bit 3 no text), a piece-size byte, the answer
put("info_http", "length", b"\x00\x00HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello")
put("info_http", "length-copy-file", b"\x02\x00HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\nhello world")
put("info_http", "chunked", b"\x04\x00HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n")
put("info_http", "chunked-size-overflow", b"\x00\x00HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nfffffffffffffffff\r\nab")
put("info_http", "no-length", b"\x08\x00HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + b"text " * 400)
put("info_http", "redirect", b"\x00\x00HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/x\r\nContent-Length: 0\r\n\r\n")
put("info_http", "refused", b"\x00\x00HTTP/1.1 401 Unauthorized\r\nContent-Length: 2\r\n\r\nno")
put("info_http", "interim-then-answer", b"\x00\x00HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")
put("info_http", "headers-without-end", b"\x00\x01HTTP/1.1 200 OK\r\nX-Long: " + b"a" * 3000)
put("info_http", "length-short", b"\x00\x00HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this")
put("info_http", "length-negative", b"\x00\x00HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nabc")
put("info_http", "not-http", b"\x00\x00* OK ready\r\n")
# An answer that says it is three gigabytes long, once held whole in memory: now cut at what its
# reader takes.
put("info_http", "length-3gb-cut", b"\x03\x20HTTP/1.1 200 OK\r\nContent-Length: 3000000000\r\n\r\n" + b"x" * 4000)
put("info_http", "length-3gb-broken-off", b"\x00\x20HTTP/1.1 200 OK\r\nContent-Length: 3000000000\r\n\r\n" + b"x" * 4000)
put("info_http", "no-length-cut", b"\x01\x00HTTP/1.0 200 OK\r\n\r\n" + b"y" * 5000)

# ---- Communication.ini and Communication_Default.ini: two bytes say where the input is cut
def two_files(first, second):
    return struct.pack(">H", len(first)) + first + second


shipped = open(os.path.join(ROOT, "home", "Setting", "Communication.ini"), "rb").read()
put("comm_settings", "shipped", two_files(shipped, b""))
put("comm_settings", "shipped-as-default", two_files(b"[x]\r\ny=0\r\n", shipped))
put("comm_settings", "cut-short", two_files(shipped[:2000], shipped[2000:2600]))
put("comm_settings", "odd-letters", two_files(gbk("[行情站点信息]\r\n行情站点信息=ZZ~~AB\r\n[代理1]\r\n代理1=") + b"\xff" * 40 + b"\r\n", b""))
put("comm_settings", "entries", two_files(gbk("[行情站点信息]\r\nSocket_Cur_Server=S\r\nSocket_UseProxy=1\r\nSocket_ProxyAddr=h\r\n"
                                               "Socket_ProxyUser=u\r\nSocket_ProxyPwd=@@@@\r\nSocket_ProxyPort=99999999999\r\n"
                                               "[S]\r\nSocket_Name0=a\r\nSocket_Address0=b\r\nSocket_Port0=-1\r\n"
                                               "Socket_UserID0=u\r\nSocket_SavePwd0=1\r\nSocket_Pwd0=") + b"\xff\xfe\r\n", b""))
# Many sections: read in time that grows with the file, not with its square (every server
# record is looked up by its section, once a kind).
put("comm_settings", "many-sections", b"\xff\xff" + (b"".join(b"[s%d]\r\ns%d=AB\r\n" % (i, i) for i in range(5000))))

# ---- a session against a hostile server: the way in (0 direct, 1 SOCKS 4, 2 SOCKS 4A, 3 SOCKS 5,
# 4 HTTP CONNECT, 5 and 6 the HTTP tunnels), a piece-size byte, then all the server says
login_ok = frame(accepted)
put("comm_session", "direct-login", b"\x00\xff" + login_ok + frame(b"\x05\x09\0\0"))
put("comm_session", "direct-login-refused", b"\x00\xff" + frame(refused))
put("comm_session", "direct-in-bytes", b"\x00\x00" + login_ok + frame(packed))
put("comm_session", "direct-huge-length", b"\x00\x07" + login_ok + b"0419" + struct.pack("<I", 0x7FFFFFFF) + b"abc")
put("comm_session", "socks4", b"\x01\xff" + b"\x00\x5a\x1f\x90\x7f\x00\x00\x01" + login_ok)
put("comm_session", "socks4-refused", b"\x01\xff" + b"\x00\x5b\0\0\0\0\0\0")
put("comm_session", "socks4a", b"\x02\x03" + b"\x00\x5a\x1f\x90\x7f\x00\x00\x01" + login_ok)
put("comm_session", "socks5-password", b"\x03\x00" + b"\x05\x02" + b"\x01\x00" + b"\x05\x00\x00\x01\x7f\0\0\x01\x1f\x90" + login_ok)
put("comm_session", "socks5-domain", b"\x03\x04" + b"\x05\x00" + b"\x05\x00\x00\x03\x09localhost\x1f\x90" + login_ok)
put("comm_session", "http-connect", b"\x04\xff" + b"HTTP/1.0 200 Connection established\r\n\r\n" + login_ok)
put("comm_session", "http-connect-refused", b"\x04\xff" + b"HTTP/1.1 407 Proxy Authentication Required\r\n\r\n")
put("comm_session", "http-tunnel", b"\x05\xff" + response(login_ok) + response(frame(b"\x05\x09\0\0")))
put("comm_session", "http-tunnel-pieces", b"\x06\x02" + response(login_ok) + b"HTTP/1.1 200 OK\r\n\r\n" + frame(b"ab"))

# ---- the simulator: 0 a script file, 1 a client of the quotes port, 2 a client of the web port;
# a piece-size byte; the script, or what the client sends
put("sim_input", "script", b"\x00\x00" + b"# a script\nsend 0a0b\nsplit 3\nsend-size 400\ndelay 50\ntrickle 1\nsend-plain 20\n"
    b"garbage 30343139\necho on\nstall\ndrop\n")
put("sim_input", "script-bad-lines", b"\x00\x00send 0a0\nsend-size 99999999999\ndelay -5\nsplit\ngarbage zz\n")
login = struct.pack("<H", 0x0102) + bytes(178)
put("sim_input", "client-login", b"\x01\xff" + frame(login) + frame(struct.pack("<HH", 0x0905, 0)))
put("sim_input", "client-login-in-bytes", b"\x01\x00" + frame(login))
put("sim_input", "client-huge-length", b"\x01\xff" + b"0419" + struct.pack("<I", 0xFFFFFFF0) + b"abc")
put("sim_input", "client-requests", b"\x01\x40" + frame(login) + frame(own(0x0601, 1, body=key(0x1101, b"600000")))
    + frame(own(0x0402, 1, body=key(0x1101, b"600000"))) + frame(own(0x0205, 0, 24)))
put("sim_input", "web-page", b"\x02\xff" + b"GET /f10/index.htm HTTP/1.0\r\n\r\n")
put("sim_input", "web-report-list", b"\x02\x05" + b"GET /YCPJ/YJBGByCodes.aspx?codes=600000&topcount=20 HTTP/1.0\r\n\r\n")
put("sim_input", "web-unended", b"\x02\x00" + b"GET /" + b"a" * 9000)
put("sim_input", "web-not-get", b"\x02\xff" + b"POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nabcde")
# A script that asked for a record of 660 MB, past any the wire carries: refused now.
put("sim_input", "script-huge-record", b"\x00\x00send-size 660200199\nsend 0a0b\n")
# A trickle of a 20 MB record, which once scheduled a write for each of its bytes.
put("sim_input", "script-long-trickle", b"\x00\x00trickle 1\nsend-plain 20343139\nsend 0a0b\n")
