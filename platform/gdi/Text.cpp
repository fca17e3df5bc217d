// Text output and measurement: fonts, TextOut/ExtTextOut with alignment, DrawText with
// wrapping, prefixes and ellipses, tabbed text, metrics and extents.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/base/Mbcs.h"
#include "platform/gdi/DrawingApi.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/TextApi.h"
#include "platform/gdi/TextEngine.h"

using namespace gdi;

HFONT CreateFontIndirect(const LOGFONTA* lf) {
  if (!lf) return nullptr;
  auto* f = new Font;
  f->lf = *lf;
  // The caller's face name may fill the array without a terminator; ending it here lets later code
  // read it as a C string.
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return HFONT(Register(f));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                 DWORD quality, DWORD pitchAndFamily, LPCSTR face) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  // Compared with 0 rather than just narrowed: a nonzero value such as 0x100 would become 0 as a
  // BYTE.
  lf.lfItalic = BYTE(italic != 0);
  lf.lfUnderline = BYTE(underline != 0);
  lf.lfStrikeOut = BYTE(strikeOut != 0);
  lf.lfCharSet = BYTE(charSet);
  lf.lfOutPrecision = BYTE(outPrecision);
  lf.lfClipPrecision = BYTE(clipPrecision);
  lf.lfQuality = BYTE(quality);
  lf.lfPitchAndFamily = BYTE(pitchAndFamily);
  // Copies at most LF_FACESIZE - 1 bytes; the last one stays 0 from the initialiser, so a long
  // name is cut but still terminated.
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirect(&lf);
}

namespace {

// The fixed list that EnumFontFamilies reports, in this order. A name starting with a byte of 0x80
// or more is reported with the Chinese character set; Latin names need a test of their own there.
const char* const kFaces[] = {
    "\xCB\xCE\xCC\xE5", "\xD0\xC2\xCB\xCE\xCC\xE5", "\xBA\xDA\xCC\xE5", "\xBF\xAC\xCC\xE5", "\xB7\xC2\xCB\xCE",
    "\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA", "SimSun", "NSimSun", "SimHei", "KaiTi", "FangSong", "Microsoft YaHei",
    "Arial", "Tahoma", "MS Sans Serif", "Times New Roman", "Courier New", "System", "Marlett",
};

// A negative count means a zero-terminated string; a null string has length 0 whatever the count
// says.
size_t Len(LPCSTR s, int count) { return !s ? 0 : count < 0 ? std::strlen(s) : size_t(count); }

// Surface position of a logical point and the text's pixel width for the DC.
struct TextOrigin {
  // x, y is the reference point on the surface; offX, offY lead from it to the top left corner of
  // the text.
  int x, y, offX, offY;
};

TextOrigin AlignText(Dc& dc, FontFace& face, int x, int y, int width) {
  POINT p = dc.ToSurface(x, y);
  TextOrigin o{p.x, p.y, 0, 0};
  UINT a = dc.s.textAlign;
  if ((a & TA_CENTER) == TA_CENTER) o.offX = -width / 2;
  else if (a & TA_RIGHT) o.offX = -width;
  if ((a & TA_BASELINE) == TA_BASELINE) o.offY = -face.tm.tmAscent;
  else if (a & TA_BOTTOM) o.offY = -face.tm.tmHeight;
  return o;
}

}  // namespace

// Calls proc once for each listed name that matches family without regard to case; a null or empty
// family matches all. Returns the last callback result, or 1 when no name matched.
int EnumFontFamilies(HDC, LPCSTR family, FONTENUMPROC proc, LPARAM lParam) {
  if (!proc) return 0;
  int ret = 1;
  for (const char* name : kFaces) {
    if (family && *family && strcasecmp(family, name) != 0) continue;
    LOGFONTA lf{};
    std::strncpy(lf.lfFaceName, name, LF_FACESIZE - 1);
    lf.lfHeight = -12;
    lf.lfWeight = FW_NORMAL;
    bool chinese = static_cast<unsigned char>(name[0]) >= 0x80 || std::strncmp(name, "Sim", 3) == 0 ||
                   std::strcmp(name, "NSimSun") == 0 || std::strcmp(name, "KaiTi") == 0 ||
                   std::strcmp(name, "FangSong") == 0 || std::strcmp(name, "Microsoft YaHei") == 0;
    lf.lfCharSet = chinese ? GB2312_CHARSET : std::strcmp(name, "Marlett") == 0 ? SYMBOL_CHARSET : ANSI_CHARSET;
    // A temporary memory DC with the font selected supplies the metrics for the callback. The old
    // font is selected back before the deletes, so the new one is no longer in use when it is
    // deleted.
    HDC mem = CreateCompatibleDC(nullptr);
    HFONT f = CreateFontIndirect(&lf);
    HGDIOBJ old = SelectObject(mem, f);
    TEXTMETRICA tm{};
    GetTextMetrics(mem, &tm);
    SelectObject(mem, old);
    DeleteObject(f);
    DeleteDC(mem);
    ret = proc(&lf, &tm, TRUETYPE_FONTTYPE, lParam);
    // A callback stops the enumeration by returning 0, which is also what the caller then gets.
    if (!ret) break;
  }
  return ret;
}

// Only the face name of lf narrows the list; its character set is not looked at.
int EnumFontFamiliesEx(HDC hdc, LOGFONTA* lf, FONTENUMPROC proc, LPARAM lParam, DWORD) {
  return EnumFontFamilies(hdc, lf && lf->lfFaceName[0] ? lf->lfFaceName : nullptr, proc, lParam);
}

UINT SetTextAlign(HDC hdc, UINT align) {
  Dc* dc = AsDc(hdc);
  if (!dc) return GDI_ERROR;
  UINT old = dc->s.textAlign;
  dc->s.textAlign = align;
  return old;
}
UINT GetTextAlign(HDC hdc) {
  Dc* dc = AsDc(hdc);
  return dc ? dc->s.textAlign : GDI_ERROR;
}
int SetTextCharacterExtra(HDC hdc, int extra) {
  Dc* dc = AsDc(hdc);
  // The failure value is the smallest int because 0 and ordinary negative spacings are valid
  // settings.
  if (!dc) return int(0x80000000);
  int old = dc->s.charExtra;
  dc->s.charExtra = extra;
  return old;
}
int GetTextCharacterExtra(HDC hdc) {
  Dc* dc = AsDc(hdc);
  return dc ? dc->s.charExtra : int(0x80000000);
}
BOOL SetTextJustification(HDC hdc, int, int) { return AsDc(hdc) ? TRUE : FALSE; }

BOOL GetTextMetrics(HDC hdc, LPTEXTMETRIC tm) {
  Dc* dc = AsDc(hdc);
  if (!dc || !tm) return FALSE;
  *tm = FaceOf(*dc).tm;
  // The face is made in device pixels; the caller lays out in logical units.
  if (dc->Scaled()) {
    // Heights go through the vertical scale and widths through the horizontal one, since the two
    // may differ. The changes are made in the caller's copy, not in the metrics of the shared
    // face.
    for (LONG* v : {&tm->tmHeight, &tm->tmAscent, &tm->tmDescent, &tm->tmInternalLeading, &tm->tmExternalLeading})
      *v = dc->LogicalLenY(*v);
    for (LONG* v : {&tm->tmAveCharWidth, &tm->tmMaxCharWidth, &tm->tmOverhang}) *v = dc->LogicalLenX(*v);
  }
  return TRUE;
}

int GetTextFace(HDC hdc, int count, LPSTR name) {
  Dc* dc = AsDc(hdc);
  if (!dc) return 0;
  const std::string& n = FaceOf(*dc).faceName;
  // Without a buffer the answer is the size needed, terminator included.
  if (!name) return int(n.size()) + 1;
  // Must come before the subtraction below: a count of 0 would turn count - 1 into a huge size_t
  // and lift the limit on the copy. With a count of 5, "SimSun" is copied as "SimS" plus the
  // terminator, and 5 is returned.
  if (count <= 0) return 0;
  size_t k = std::min(n.size(), size_t(count - 1));
  std::memcpy(name, n.data(), k);
  name[k] = 0;
  return int(k) + 1;
}

BOOL GetTextExtentPoint32(HDC hdc, LPCSTR s, int count, LPSIZE size) {
  Dc* dc = AsDc(hdc);
  if (!dc || !size || count < 0 || (!s && count > 0)) return FALSE;
  LineLayout line = LayoutLine(*dc, s, count);
  // Text is laid out in device pixels; under a scaled mapping mode the caller adds the
  // extent to logical positions, so it is handed back in logical units.
  size->cx = dc->LogicalLenX(line.Width());
  // The height comes from the font, not from the text, so an empty string still measures one line
  // high.
  size->cy = dc->LogicalLenY(FaceOf(*dc).tm.tmHeight);
  return TRUE;
}

BOOL GetTextExtentPoint(HDC hdc, LPCSTR s, int count, LPSIZE size) { return GetTextExtentPoint32(hdc, s, count, size); }

// Finds how much of the text fits and where each character ends. fit and dx count bytes, so both
// bytes of a double-byte character get the same end. If characters of 1, 2 and 1 bytes end at 10,
// 20 and 30 and maxExtent is 20, fit is 3 and dx is 10, 20, 20, 30. A negative maxExtent means no
// limit.
BOOL GetTextExtentExPoint(HDC hdc, LPCSTR s, int count, int maxExtent, LPINT fit, LPINT dx, LPSIZE size) {
  Dc* dc = AsDc(hdc);
  if (!dc || count < 0 || (!s && count > 0)) return FALSE;
  LineLayout line = LayoutLine(*dc, s, count);
  int fitBytes = 0;
  // Once a character is too wide this stays false, so fit is an unbroken run from the start even
  // if negative spacing brings a later end back under the limit.
  bool stillFits = true;
  for (size_t i = 0; i < line.chars.size(); ++i) {
    int end = dc->LogicalLenX(line.x[i + 1]);
    if (dx)
      for (int k = 0; k < line.chars[i].len; ++k) dx[line.chars[i].offset + k] = end;
    if (stillFits && (maxExtent < 0 || end <= maxExtent)) fitBytes = line.chars[i].offset + line.chars[i].len;
    else stillFits = false;
  }
  if (fit) *fit = fitBytes;
  if (size) *size = {dc->LogicalLenX(line.Width()), dc->LogicalLenY(FaceOf(*dc).tm.tmHeight)};
  return TRUE;
}

// Fills last - first + 1 entries, both ends included.
BOOL GetCharWidth32(HDC hdc, UINT first, UINT last, LPINT widths) {
  Dc* dc = AsDc(hdc);
  if (!dc || !widths || last < first) return FALSE;
  FontFace& face = FaceOf(*dc);
  for (UINT c = first; c <= last; ++c) {
    char bytes[2];
    int n = 0;
    // A code above 0xFF is a double-byte character with its lead byte on top: 0xB0A1 becomes the
    // bytes B0 A1.
    if (c > 0xFF) {
      bytes[0] = char(c >> 8);
      bytes[1] = char(c & 0xFF);
      n = 2;
    } else {
      bytes[0] = char(c);
      n = 1;
    }
    std::vector<TextChar> chars = DecodeGbk(bytes, n);
    // Bytes that do not decode to exactly one character get the average width, so each entry is
    // filled.
    widths[c - first] = dc->LogicalLenX(chars.size() == 1 ? face.Advance(chars[0].cp) : face.tm.tmAveCharWidth);
  }
  return TRUE;
}

BOOL GetCharWidth(HDC hdc, UINT first, UINT last, LPINT widths) { return GetCharWidth32(hdc, first, last, widths); }

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rc, LPCSTR s, UINT count, const INT* dx) {
  GDI_DRAW(dc, hdc);
  if (!dc) return FALSE;
  // A null string counts as empty text, which still allows the rectangle to be filled.
  if (!s) count = 0;
  RECT clip{};
  bool haveRect = rc && (options & (ETO_OPAQUE | ETO_CLIPPED));
  if (haveRect) clip = dc->RectToSurface(*rc);
  // Done before the test for empty text, so a call with ETO_OPAQUE and no characters simply fills
  // the rectangle. It uses the background colour whatever the background mode is.
  if (rc && (options & ETO_OPAQUE)) FillSurfaceRect(*dc, clip, SolidPaint(*dc, dc->s.bkColor), R2_COPYPEN);
  if (count == 0) return TRUE;
  FontFace& face = FaceOf(*dc);
  // Widths the caller gives are logical: each character's pen position is scaled from its
  // logical position, so that rounding does not pile up along the line.
  std::vector<INT> deviceDx;
  if (dx && dc->Scaled()) {
    deviceDx.resize(count);
    int logical = 0, device = 0;
    for (UINT i = 0; i < count; ++i) {
      logical += dx[i];
      // Scales the running sum, not the single width. If dx is 3, 3, 3 and the positions 3, 6, 9
      // scale to 5, 9, 14, the advances become 5, 4, 5; scaling each width alone would give 15 in
      // all. The sign of the position is applied after the scaling.
      int next = dc->ScaleLenX(logical) * (logical < 0 ? -1 : 1);
      deviceDx[i] = next - device;
      device = next;
    }
    dx = deviceDx.data();
  }
  LineLayout line = LayoutLine(*dc, s, int(count), dx);
  bool updateCp = dc->s.textAlign & TA_UPDATECP;
  // With TA_UPDATECP the x and y arguments are ignored and the text starts at the DC's current
  // position.
  if (updateCp) {
    x = dc->s.cur.x;
    y = dc->s.cur.y;
  }
  TextOrigin o = AlignText(*dc, face, x, y, line.Width());
  // A rectangle filled above already is the background, so the line does not paint its own again.
  bool opaque = dc->s.bkMode == OPAQUE && !(rc && (options & ETO_OPAQUE));
  PaintLine(*dc, face, line, o.x, o.y, o.offX, o.offY, opaque, (rc && (options & ETO_CLIPPED)) ? &clip : nullptr);
  if (updateCp) {
    UINT a = dc->s.textAlign;
    // Centred text leaves the current position where it was; right-aligned text moves it left by
    // the width and other text moves it right. TA_CENTER is tested first because it includes the
    // TA_RIGHT bit.
    if ((a & TA_CENTER) == TA_CENTER) {
    } else if (a & TA_RIGHT) {
      dc->s.cur.x -= dc->LogicalLenX(line.Width());
    } else {
      dc->s.cur.x += dc->LogicalLenX(line.Width());
    }
  }
  return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR s, int count) {
  // Converted to UINT, -1 would become a length of over four thousand million.
  if (count < 0) return FALSE;
  return ExtTextOut(hdc, x, y, 0, nullptr, s, UINT(count), nullptr);
}

// ------------------------------------------------------------ DrawText ----

namespace {

// One output line after its '&' marks are taken out. The offsets refer to this text, so whoever
// cuts the text has to move them along, as Slice does.
struct DtLine {
  std::string text;
  std::vector<int> prefixBytes;  // byte offsets in text of characters to underline
};

// Lays out a line with tab stops (tabWidth > 0 expands tabs).
LineLayout LayoutTabs(Dc& dc, FontFace& face, const std::string& text, int tabWidth, int tabOrigin = 0,
                      const INT* stops = nullptr, int nStops = 0) {
  LineLayout line;
  line.chars = DecodeGbk(text.data(), int(text.size()));
  // x gets one entry more than chars: the pen before each character, then the end of the line,
  // which gives the last character its right edge.
  line.x.reserve(line.chars.size() + 1);
  int pen = 0;
  for (const TextChar& c : line.chars) {
    line.x.push_back(pen);
    if (c.cp == '\t' && (tabWidth > 0 || nStops > 0)) {
      // Stops are measured from the tab origin while pen starts at the text, so tabOrigin is added
      // for the search and taken off again afterwards.
      int abs = pen + tabOrigin;
      int next = -1;
      for (int k = 0; k < nStops && stops; ++k)
        if (std::abs(stops[k]) > abs) {
          next = std::abs(stops[k]);
          break;
        }
      // No listed stop lies beyond the pen, so the regular grid takes over. The next grid line is
      // strictly to the right: with a width of 64, a pen at 63 goes to 64 and a pen at 64 to 128.
      if (next < 0) {
        int tw = tabWidth > 0 ? tabWidth : face.tm.tmAveCharWidth * 8;
        next = (abs / tw + 1) * tw;
      }
      pen = next - tabOrigin;
    } else {
      pen += face.Advance(c.cp) + dc.s.charExtra;
    }
  }
  line.x.push_back(pen);
  return line;
}

int Measure(Dc& dc, FontFace& face, const std::string& text, int tabWidth) {
  return LayoutTabs(dc, face, text, tabWidth).Width();
}

// Removes '&' marks: "&&" is a literal ampersand; "&x" underlines x.
DtLine StripPrefixes(const std::string& in, bool keep) {
  DtLine out;
  if (keep) {
    out.text = in;
    return out;
  }
  for (size_t i = 0; i < in.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    // "A&&B &C" becomes "A&B C" with an underline at byte 4. A '&' that ends the text has nothing
    // to mark and stays as it is.
    if (c == '&' && i + 1 < in.size()) {
      ++i;
      if (in[i] != '&') out.prefixBytes.push_back(int(out.text.size()));
      c = static_cast<unsigned char>(in[i]);
    }
    out.text += char(c);
    // Copies a double-byte character as a pair, so that its second byte is not examined as a
    // character of its own.
    if (IsDBCSLeadByte(BYTE(c)) && i + 1 < in.size()) out.text += in[++i];
  }
  return out;
}

// Takes the bytes from..to, with to excluded, and rebases the underline offsets: a mark at 7 in
// the slice 5..10 becomes 2. Marks outside the range are dropped.
DtLine Slice(const DtLine& l, size_t from, size_t to) {
  DtLine r;
  r.text = l.text.substr(from, to - from);
  for (int p : l.prefixBytes)
    if (size_t(p) >= from && size_t(p) < to) r.prefixBytes.push_back(int(p - from));
  return r;
}

// Breaks one paragraph into lines no wider than maxW where the line-break rule allows (at
// spaces, around double-byte characters, never before a closing mark); a word longer than a
// line is broken between characters.
std::vector<DtLine> WrapParagraph(Dc& dc, FontFace& face, const DtLine& para, int maxW, int tabWidth,
                                  bool cjkBreaks) {
  std::vector<DtLine> lines;
  std::vector<TextChar> chars = DecodeGbk(para.text.data(), int(para.text.size()));
  int tw = tabWidth > 0 ? tabWidth : 0;
  size_t start = 0;  // char index
  // Each round finds the longest run that fits and cuts it at the last allowed break. With
  // 10-pixel characters and maxW 50, "hello world" runs over at 'w'; the break after the space
  // gives cut 6, the trailing space is trimmed, and the lines are "hello" and "world".
  while (start < chars.size()) {
    size_t lastBreak = 0;  // char index after which the line may end (0: none yet)
    size_t end = start;
    int pen = 0;  // width of chars [start, end]
    for (; end < chars.size(); ++end) {
      if (chars[end].cp == '\t' && tw > 0) pen = (pen / tw + 1) * tw;
      else pen += face.Advance(chars[end].cp) + dc.s.charExtra;
      bool isSpace = chars[end].cp == ' ';
      // A space may pass the right edge, as it is trimmed later. The first character of a line is
      // accepted even if it is too wide.
      if (pen > maxW && !isSpace && end > start) break;
      auto code = [&](const TextChar& c) { return QGbkCharCode(para.text.data() + c.offset, size_t(c.len)); };
      // Reached only by characters accepted on this line, so a recorded break lies within what
      // fits, apart from overhanging spaces.
      if (end + 1 < chars.size() && QLineMayBreak(code(chars[end]), code(chars[end + 1]), cjkBreaks)) lastBreak = end + 1;
    }
    size_t cut;  // first char not on this line
    if (end >= chars.size()) {
      cut = chars.size();
    } else if (lastBreak > start) {
      cut = lastBreak;
    } else {
      // No break was found, so the word is split before the character that ran over. At least one
      // character is taken, which keeps the loop advancing even when maxW is 0.
      cut = std::max(end, start + 1);
    }
    // Trailing spaces stay off the line; leading spaces of the next line are dropped.
    size_t visibleEnd = cut;
    while (visibleEnd > start && chars[visibleEnd - 1].cp == ' ') --visibleEnd;
    size_t fromByte = size_t(chars[start].offset);
    // A line of nothing but spaces gives an empty byte range, yet still counts as a line.
    size_t toByte = visibleEnd > start ? size_t(chars[visibleEnd - 1].offset + chars[visibleEnd - 1].len) : fromByte;
    lines.push_back(Slice(para, fromByte, toByte));
    // Spaces are skipped below only after a real wrap; when the rest of the paragraph fitted,
    // start is already at the end.
    start = cut;
    while (start < chars.size() && chars[start].cp == ' ' && end < chars.size()) ++start;
  }
  // An empty paragraph still yields one line, so blank lines in the text keep their height.
  if (lines.empty()) lines.push_back({});
  return lines;
}

// Shortens a line to maxW with "..." at its end, or in the middle of a path.
void Ellipsize(Dc& dc, FontFace& face, DtLine& l, int maxW, int tabWidth, bool path) {
  if (Measure(dc, face, l.text, tabWidth) <= maxW) return;
  const std::string dots = "...";
  std::vector<TextChar> chars = DecodeGbk(l.text.data(), int(l.text.size()));
  if (path) {
    size_t sep = l.text.find_last_of("\\/");
    // A trail byte may look like a backslash: only accept a separator at a char start.
    bool atChar = false;
    for (const TextChar& c : chars)
      if (size_t(c.offset) == sep && c.len == 1) atChar = true;
    if (sep != std::string::npos && atChar && sep > 0) {
      std::string tail = l.text.substr(sep);
      // Keeps everything from the last separator on and shortens the part before it by one
      // character at a time, longest first: "C:\dir\file.txt" is tried as "C:\di...\file.txt",
      // then "C:\d...\file.txt". At k == 0 the dots and the tail are accepted even if they are
      // still too wide.
      for (size_t k = chars.size(); k-- > 0;) {
        if (size_t(chars[k].offset) >= sep) continue;
        std::string head = l.text.substr(0, size_t(chars[k].offset));
        if (Measure(dc, face, head + dots + tail, tabWidth) <= maxW || k == 0) {
          // Slice keeps the underline marks of the head only; marks in the tail are lost, since
          // its offsets have shifted.
          DtLine r = Slice(l, 0, head.size());
          r.text = head + dots + tail;
          l = r;
          return;
        }
      }
    }
  }
  // The same search with nothing kept after the dots. Cutting at character offsets never splits a
  // double-byte character, and in the narrowest case "..." alone remains.
  for (size_t k = chars.size(); k-- > 0;) {
    std::string head = l.text.substr(0, size_t(chars[k].offset));
    if (Measure(dc, face, head + dots, tabWidth) <= maxW || k == 0) {
      DtLine r = Slice(l, 0, head.size());
      r.text = head + dots;
      l = r;
      return;
    }
  }
}

}  // namespace

int DrawTextEx(HDC hdc, LPSTR s, int count, LPRECT rc, UINT format, DRAWTEXTPARAMS* params) {
  GDI_DRAW(dc, hdc);
  if (!dc || !rc) return 0;
  size_t n = Len(s, count);
  FontFace& face = FaceOf(*dc);
  int tabChars = 8;
  // With DT_TABSTOP, bits 8 to 15 carry the tab size in characters and overlap other flags, so
  // they are read and then cleared. A tab size of 4 is 0x0400, which would otherwise be taken for
  // DT_CALCRECT.
  if (format & DT_TABSTOP) {
    tabChars = int((format >> 8) & 0xFF);
    format &= ~UINT(DT_CALCRECT | DT_EXTERNALLEADING | DT_INTERNAL | DT_NOCLIP | DT_NOPREFIX | 0xFF00);
    format |= DT_TABSTOP;
  }
  if (params && params->iTabLength > 0) tabChars = params->iTabLength;
  // Zero means tabs are not expanded and are measured like any other character.
  int tabWidth = (format & DT_EXPANDTABS) ? std::max(1, tabChars) * face.tm.tmAveCharWidth : 0;

  // From here the layout is in surface pixels; the margins are taken off after this conversion, so
  // they count as pixels too.
  RECT box = dc->RectToSurface(*rc);
  int leftMargin = params ? params->iLeftMargin : 0, rightMargin = params ? params->iRightMargin : 0;
  box.left += leftMargin;
  box.right -= rightMargin;
  int maxW = std::max<int>(0, box.right - box.left);
  bool single = format & DT_SINGLELINE;

  // Paragraphs, prefixes, wrapping.
  std::string text = s ? std::string(s, n) : std::string();
  std::vector<DtLine> lines;
  auto addParagraph = [&](const std::string& para) {
    // The marks are removed before wrapping, so a '&' takes no room in the line.
    DtLine stripped = StripPrefixes(para, format & DT_NOPREFIX);
    if ((format & DT_WORDBREAK) && !single)
      for (DtLine& l : WrapParagraph(*dc, face, stripped, maxW, tabWidth, !(format & DT_NOFULLWIDTHCHARBREAK)))
        lines.push_back(std::move(l));
    else
      lines.push_back(std::move(stripped));
  };
  if (single) {
    addParagraph(text);
  } else {
    size_t i = 0, from = 0;
    // Runs one step past the last byte, so a final paragraph without a line break is added too.
    // "a\r\nb" gives "a" and "b", with CR LF taken as one break; "a\n" gives just "a".
    while (i <= text.size()) {
      if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
        addParagraph(text.substr(from, i - from));
        if (i < text.size() && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        from = i + 1;
        // A line break at the very end opens no new line.
        if (i + 1 >= text.size()) break;
      } else if (IsDBCSLeadByte(BYTE(text[i]))) {
        ++i;
      }
      ++i;
    }
    if (lines.empty()) lines.push_back({});
  }
  if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) {
    for (DtLine& l : lines) Ellipsize(*dc, face, l, maxW, tabWidth, format & DT_PATH_ELLIPSIS);
    // The caller's buffer has room for the text plus four characters.
    if ((format & DT_MODIFYSTRING) && s && lines.size() == 1 && (format & DT_NOPREFIX) &&
        lines[0].text.size() <= n + 4) {
      std::memcpy(s, lines[0].text.c_str(), lines[0].text.size() + 1);
    }
  }

  int lineH = face.tm.tmHeight + ((format & DT_EXTERNALLEADING) ? face.tm.tmExternalLeading : 0);
  int total = lineH * int(lines.size());
  int maxLine = 0;
  // Kept from the measuring pass for painting, so each line is laid out once for both.
  std::vector<LineLayout> layouts;
  layouts.reserve(lines.size());
  for (const DtLine& l : lines) {
    layouts.push_back(LayoutTabs(*dc, face, l.text, tabWidth));
    maxLine = std::max(maxLine, layouts.back().Width());
  }

  int y = box.top;
  if (single) {
    // Vertical alignment applies to single-line text alone. In a box 30 high, a line of 16 starts
    // 7 below the top, and the result is 7 + 16 = 23, the distance from the top of the box to the
    // bottom of the text.
    if (format & DT_VCENTER) y = box.top + (int(box.bottom - box.top) - lineH) / 2;
    else if (format & DT_BOTTOM) y = box.bottom - lineH;
  }
  int result = (single && (format & (DT_VCENTER | DT_BOTTOM))) ? y - box.top + lineH : total;

  if (format & DT_CALCRECT) {
    // Corner points are converted and then subtracted, so the mapping's offset cancels out. The
    // left margin is added back, so the new width is both margins plus the widest line; the
    // rectangle's left and top stay, and nothing is painted.
    POINT lt = dc->ToLogical(box.left - leftMargin - dc->origin.x, box.top - dc->origin.y);
    POINT rb = dc->ToLogical(box.left + maxLine + rightMargin - dc->origin.x, box.top + total - dc->origin.y);
    rc->right = rc->left + (rb.x - lt.x);
    rc->bottom = rc->top + (rb.y - lt.y);
    return result;
  }

  RECT clip = box;
  // The margins narrow the layout but not the clipping: glyphs that overhang into a margin remain
  // visible.
  clip.left -= leftMargin;
  clip.right += rightMargin;
  bool clipped = !(format & DT_NOCLIP);
  bool opaque = dc->s.bkMode == OPAQUE;
  bool hidePrefix = format & DT_HIDEPREFIX;
  for (size_t i = 0; i < lines.size(); ++i, y += lineH) {
    // An edit control shows no partly visible last line, but the first line is drawn even if the
    // box is too low for it.
    if ((format & DT_EDITCONTROL) && y + lineH > box.bottom && i > 0) break;
    if (clipped && y >= box.bottom) break;
    const LineLayout& lay = layouts[i];
    int w = lay.Width();
    int x = box.left;
    // A line wider than the box gets a negative shift and overhangs evenly: 60 in 50 starts 5 to
    // the left.
    if (format & DT_CENTER) x = box.left + (maxW - w) / 2;
    else if (format & DT_RIGHT) x = box.right - w;
    // Prefix marks are byte offsets while PaintLine takes character indexes, so each mark is
    // matched to the character that starts at its byte.
    std::vector<int> ul;
    if (!hidePrefix)
      for (int b : lines[i].prefixBytes)
        for (size_t k = 0; k < lay.chars.size(); ++k)
          if (lay.chars[k].offset == b) ul.push_back(int(k));
    PaintLine(*dc, face, lay, x, y, 0, 0, opaque && !(format & DT_PREFIXONLY), clipped ? &clip : nullptr,
              ul.empty() ? nullptr : &ul, format & DT_PREFIXONLY);
  }
  if (params) params->uiLengthDrawn = UINT(n);
  return result;
}

int DrawText(HDC hdc, LPCSTR s, int count, LPRECT rc, UINT format) {
  // The cast matters only with DT_MODIFYSTRING, which may write to s; a caller passing that flag
  // must supply a writable buffer.
  return DrawTextEx(hdc, const_cast<LPSTR>(s), count, rc, format, nullptr);
}

namespace {
// Lays out tabbed text: no stops give a tab every eight average characters, one stop a
// tab every that many pixels, several the stops themselves (then every eight characters).
LineLayout LayoutTabbed(Dc& dc, FontFace& face, LPCSTR s, int count, int nTabs, const INT* tabs, int tabOrigin) {
  std::string text(s ? s : "", Len(s, count));
  int tabWidth = face.tm.tmAveCharWidth * 8;
  if (nTabs == 1 && tabs) {
    // A single entry is a spacing, not a position, so it becomes the grid width and the list is
    // switched off. At least 1, because LayoutTabs divides by it.
    tabWidth = std::max(1, int(tabs[0]));
    nTabs = 0;
  }
  return LayoutTabs(dc, face, text, tabWidth, tabOrigin, nTabs > 0 ? tabs : nullptr, nTabs);
}
}  // namespace

LONG TabbedTextOut(HDC hdc, int x, int y, LPCSTR s, int count, int nTabs, const INT* tabs, int tabOrigin) {
  GDI_DRAW(dc, hdc);
  if (!dc) return 0;
  FontFace& face = FaceOf(*dc);
  POINT dev = dc->ToDevice(x, y);
  POINT org = dc->ToDevice(tabOrigin, 0);
  // Passes the distance of the text from the tab origin. With x 40, tabOrigin 10 and a grid of 64
  // at a scale of 1, the first tab moves the pen from 0 to 34, which is 74 or 64 past the origin.
  // Pieces drawn with the same origin therefore share their tab columns.
  LineLayout line = LayoutTabbed(*dc, face, s, count, nTabs, tabs, dev.x - org.x);
  TextOrigin o = AlignText(*dc, face, x, y, line.Width());
  PaintLine(*dc, face, line, o.x, o.y, o.offX, o.offY, dc->s.bkMode == OPAQUE, nullptr);
  // Width in the low word and height in the high word, so each is cut to 16 bits.
  return MAKELONG(dc->LogicalLenX(line.Width()), dc->LogicalLenY(face.tm.tmHeight));
}

DWORD GetTabbedTextExtent(HDC hdc, LPCSTR s, int count, int nTabs, const INT* tabs) {
  Dc* dc = AsDc(hdc);
  if (!dc) return 0;
  FontFace& face = FaceOf(*dc);
  // Measures as if the text began at the tab origin; TabbedTextOut at another offset may give a
  // different width for the same string.
  LineLayout line = LayoutTabbed(*dc, face, s, count, nTabs, tabs, 0);
  return DWORD(MAKELONG(dc->LogicalLenX(line.Width()), dc->LogicalLenY(face.tm.tmHeight)));
}
