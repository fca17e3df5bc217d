// The rich edit control, "RichEdit20A" (and the older class name "RICHEDIT"): text whose
// characters each carry a format (face, size, colour, bold, italic, underline, links), the
// extended selection, plain-text and RTF streams (and RTF given as the window text, as the
// control takes it), links found in the text and reported by EN_LINK,
// word wrap, the event mask that decides which notifications the parent gets.
//
// The text is kept as cells, one per character: a double-byte GBK character is one cell and
// one character position, and a paragraph ends in a single "\r". Text handed in with "\r\n"
// or "\n" breaks is stored that way; WM_GETTEXT and plain-text streams give "\r\n" back.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>

#include "platform/base/Mbcs.h"
#include "platform/base/MulDiv.h"
#include "platform/controls/basic/ControlUtil.h"
#include "platform/controls/edits/RichText.h"

namespace {

constexpr LONG kDefaultLimit = 32767;
constexpr LONG kResetLimit = 65536;  // what a limit of 0 gives
constexpr size_t kStreamChunk = 4096;
constexpr size_t kStreamMost = size_t(4) << 20;  // bytes one EM_STREAMIN reads at most

using Format = qctl::RichFormat;

// What a format draws with, made when first needed.
struct FontInfo {
  HFONT font = nullptr;
  int height = 0, ascent = 0;
  std::unordered_map<uint32_t, int> widths;
};

constexpr BYTE kAutoLink = 1;  // a character of a URL found in the text

struct Cell {
  char b[4];
  uint8_t len;
  uint8_t flags;
  uint32_t fmt;
  WORD para = 0;  // on a paragraph break: the alignment of the paragraph it ends, 0 for none given
  bool Is(char c) const { return len == 1 && b[0] == c; }
  uint32_t Key() const {
    uint32_t k = 0;
    for (int i = 0; i < len; ++i) k = k << 8 | static_cast<uint8_t>(b[i]);
    return k | static_cast<uint32_t>(len) << 24;
  }
};

struct Line {
  int start = 0;   // first character
  int len = 0;     // characters shown, without the paragraph break
  int brk = 0;     // 1 when a paragraph break ends the line
  int y = 0;       // top, in pixels from the top of the text
  int height = 0;
  int ascent = 0;
  WORD align = PFA_LEFT;  // of its paragraph
};

// The text laid out by the last EM_FORMATRANGE, in the pixels of its device, for that
// message's drawing and for EM_DISPLAYBAND.
struct PrintBand {
  int dpiY = 0;                  // the device's resolution the fonts were made for
  std::vector<FontInfo> fonts;   // per format, made when first needed
  std::vector<Line> lines;       // y from the top of the band
  RECT rc{};                     // where the band goes, in device pixels
  HDC dc = nullptr;              // the device it was laid out for
};

struct RichState {
  std::vector<Cell> cells;
  std::vector<Format> formats{Format{}};
  std::vector<FontInfo> fonts{FontInfo{}};
  std::vector<Line> lines;
  size_t textLength = 0;  // bytes of the text as WM_GETTEXT gives it, each break as "\r\n"
  int anchor = 0, caret = 0;
  int insertFmt = -1;  // the format typed text takes at an empty selection, -1: from the text
  LONG limit = kDefaultLimit;
  DWORD eventMask = 0;
  COLORREF bk = 0;
  bool bkSystem = true;
  bool autoUrl = false;
  bool hideSel = false;
  bool noWrap = false;  // EM_SETTARGETDEVICE with a line width of 1
  bool modified = false;
  bool focus = false;
  int caretHeight = 0;  // of the caret made while focused, 0: none made yet
  bool selecting = false;
  HFONT font = nullptr;
  DWORD bars = 0;  // WS_VSCROLL and WS_HSCROLL as created: the style loses them while a bar is hidden
  int firstLine = 0;
  int xOffset = 0;
  int goalX = -1;
  BYTE pendingLead = 0;
  bool canUndo = false;
  std::vector<Cell> undoCells;
  int undoAnchor = 0, undoCaret = 0;
  int lastSelMin = 0, lastSelMax = 0;  // what EN_SELCHANGE last reported
  WORD lastPara = PFA_LEFT;            // the alignment of the last paragraph, which no break ends
  int askedHeight = -1;                // the text height EN_REQUESTRESIZE last asked for
  PrintBand band;
};

using qctl::StyleOf;
bool Multi(HWND hwnd) { return (StyleOf(hwnd) & ES_MULTILINE) != 0; }
bool ReadOnly(HWND hwnd) { return (StyleOf(hwnd) & ES_READONLY) != 0; }
bool Wraps(HWND hwnd, const RichState* s) {
  DWORD st = StyleOf(hwnd) | s->bars;
  return (st & ES_MULTILINE) && !(st & (ES_AUTOHSCROLL | WS_HSCROLL)) && !s->noWrap;
}
int Size(const RichState* s) { return static_cast<int>(s->cells.size()); }
size_t TextLength(const RichState* s, int from, int to) {
  size_t bytes = 0;
  for (int i = from; i < to; ++i) {
    const Cell& c = s->cells[static_cast<size_t>(i)];
    bytes += c.Is('\r') ? 2 : c.len;
  }
  return bytes;
}
int SelMin(const RichState* s) { return std::min(s->anchor, s->caret); }
int SelMax(const RichState* s) { return std::max(s->anchor, s->caret); }

// ---- Text in and out ----

// GBK bytes to cells of one format; every kind of line break becomes one "\r".
std::vector<Cell> ToCells(const std::string& t, uint32_t fmt, bool multi) {
  std::vector<Cell> out;
  out.reserve(t.size());
  for (size_t i = 0; i < t.size();) {
    char c = t[i];
    if (c == '\r' || c == '\n') {
      if (!multi) break;
      i += (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ? 2 : 1;
      out.push_back(Cell{{'\r'}, 1, 0, fmt});
      continue;
    }
    size_t n = qctl::NextChar(t, i) - i;
    Cell cell{{}, static_cast<uint8_t>(n), 0, fmt};
    memcpy(cell.b, t.data() + i, n);
    out.push_back(cell);
    i += n;
  }
  return out;
}

std::string Text(const RichState* s, int from, int to, bool crlf) {
  std::string out;
  from = std::clamp(from, 0, Size(s));
  to = std::clamp(to, from, Size(s));
  out.reserve(static_cast<size_t>(to - from) * 2);
  for (int i = from; i < to; ++i) {
    const Cell& c = s->cells[static_cast<size_t>(i)];
    if (crlf && c.Is('\r')) out += "\r\n";
    else out.append(c.b, c.len);
  }
  return out;
}

// ---- Formats ----

uint32_t Intern(RichState* s, const Format& f) {
  for (size_t i = 1; i < s->formats.size(); ++i)
    if (s->formats[i] == f) return static_cast<uint32_t>(i);
  if (s->formats[0] == f) return 0;
  s->formats.push_back(f);
  s->fonts.emplace_back();
  return static_cast<uint32_t>(s->formats.size() - 1);
}

// ---- Rich text ----

// The break that ends the paragraph of position i (the text's size for the last paragraph).
int ParagraphEnd(const RichState* s, int i) {
  while (i < Size(s) && !s->cells[static_cast<size_t>(i)].Is('\r')) ++i;
  return i;
}

// The alignment of the paragraph that ends at `end`.
WORD ParaAlign(const RichState* s, int end) {
  WORD a = end < Size(s) ? s->cells[static_cast<size_t>(end)].para : s->lastPara;
  return a ? a : static_cast<WORD>(PFA_LEFT);
}

// The characters from..to as runs of one format each, with their paragraphs' alignment.
qctl::RichText RichTextOf(const RichState* s, int from, int to) {
  qctl::RichText t;
  uint32_t last = 0;
  for (int i = from; i < to; ++i) {
    const Cell& c = s->cells[static_cast<size_t>(i)];
    if (t.runs.empty() || (c.fmt != last && !(s->formats[c.fmt] == t.runs.back().format)))
      t.runs.push_back(qctl::RichRun{s->formats[c.fmt], std::string()});
    last = c.fmt;
    t.runs.back().text.append(c.b, c.len);
    if (c.Is('\r')) {
      t.paragraphs.back() = ParaAlign(s, i);
      t.paragraphs.push_back(PFA_LEFT);
    }
  }
  t.paragraphs.back() = ParaAlign(s, ParagraphEnd(s, to));
  return t;
}

// Rich text as cells; a single-line control keeps what comes before the first break. *lastPara
// gets the alignment of the last paragraph.
std::vector<Cell> CellsOf(RichState* s, const qctl::RichText& t, bool multi, WORD* lastPara = nullptr) {
  std::vector<Cell> out;
  size_t para = 0;
  auto alignAt = [&](size_t k) { return k < t.paragraphs.size() ? t.paragraphs[k] : static_cast<WORD>(PFA_LEFT); };
  for (const qctl::RichRun& r : t.runs) {
    std::vector<Cell> part = ToCells(r.text, Intern(s, r.format), multi);
    for (Cell& c : part)
      if (c.Is('\r')) c.para = alignAt(para++);
    out.insert(out.end(), part.begin(), part.end());
    if (!multi && r.text.find_first_of("\r\n") != std::string::npos) break;
  }
  if (lastPara) *lastPara = alignAt(para);
  return out;
}

// Text given to the control: an RTF document is read as such, anything else is plain text in
// the format `fmt`.
std::vector<Cell> Incoming(RichState* s, const std::string& text, uint32_t fmt, bool multi, WORD* lastPara) {
  *lastPara = PFA_LEFT;
  if (qctl::IsRtf(text)) return CellsOf(s, qctl::ReadRtf(text, s->formats[0]), multi, lastPara);
  return ToCells(text, fmt, multi);
}

void DropFont(FontInfo& fi) {
  if (fi.font) DeleteObject(fi.font);
  fi = FontInfo{};
}

LOGFONTA LogFontOf(const Format& f, int dpi);

FontInfo& FontOf(HWND hwnd, RichState* s, uint32_t fmt) {
  FontInfo& fi = s->fonts[fmt];
  if (fi.font) return fi;
  LOGFONTA lf = LogFontOf(s->formats[fmt], 96);
  fi.font = CreateFontIndirect(&lf);
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, fi.font);
  TEXTMETRICA tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  fi.height = std::max<int>(1, tm.tmHeight);
  fi.ascent = tm.tmAscent;
  return fi;
}

// The font of a format at a device's resolution.
LOGFONTA LogFontOf(const Format& f, int dpi) {
  LOGFONTA lf{};
  // Twips to pixels: at 96 dots an inch the character height is rounded as the screen has it.
  lf.lfHeight = -std::max<LONG>(1, dpi == 96 ? (f.height + 7) / 15 : MulDiv(f.height, dpi, 1440));
  lf.lfWeight = (f.effects & CFE_BOLD) ? FW_BOLD : f.weight;
  lf.lfItalic = (f.effects & CFE_ITALIC) != 0;
  lf.lfUnderline = (f.effects & CFE_UNDERLINE) != 0;
  lf.lfStrikeOut = (f.effects & CFE_STRIKEOUT) != 0;
  lf.lfCharSet = f.charset;
  lf.lfPitchAndFamily = f.pitch;
  strncpy(lf.lfFaceName, f.face.c_str(), LF_FACESIZE - 1);
  return lf;
}

int WidthOf(HWND hwnd, RichState* s, const Cell& c) {
  if (c.Is('\r')) return 0;
  FontInfo& fi = FontOf(hwnd, s, c.fmt);
  uint32_t key = c.Key();
  auto it = fi.widths.find(key);
  if (it != fi.widths.end()) return it->second;
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, fi.font);
  SIZE sz{};
  if (c.Is('\t')) GetTextExtentPoint32(dc, "    ", 4, &sz);
  else GetTextExtentPoint32(dc, c.b, c.len, &sz);
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  fi.widths[key] = sz.cx;
  return sz.cx;
}

// The format newly typed or inserted text takes.
uint32_t InsertFormat(const RichState* s) {
  if (s->insertFmt >= 0) return static_cast<uint32_t>(s->insertFmt);
  int at = SelMin(s);
  if (at > 0 && !s->cells[static_cast<size_t>(at - 1)].Is('\r')) return s->cells[static_cast<size_t>(at - 1)].fmt;
  if (at < Size(s)) return s->cells[static_cast<size_t>(at)].fmt;
  if (at > 0) return s->cells[static_cast<size_t>(at - 1)].fmt;
  return 0;
}

bool ValidCharFormat(LPARAM lParam) {
  auto* cf = reinterpret_cast<const CHARFORMATA*>(lParam);
  return cf && (cf->cbSize == sizeof(CHARFORMATA) || cf->cbSize == sizeof(CHARFORMAT2A));
}

// The fields of cf that its mask names, written over f.
Format Merge(Format f, const CHARFORMATA* cf) {
  DWORD m = cf->dwMask;
  static const DWORD kEffectBits[][2] = {{CFM_BOLD, CFE_BOLD},         {CFM_ITALIC, CFE_ITALIC},
                                         {CFM_UNDERLINE, CFE_UNDERLINE}, {CFM_STRIKEOUT, CFE_STRIKEOUT},
                                         {CFM_PROTECTED, CFE_PROTECTED}, {CFM_LINK, CFE_LINK},
                                         {CFM_COLOR, CFE_AUTOCOLOR}};
  for (const auto& e : kEffectBits)
    if (m & e[0]) f.effects = (f.effects & ~e[1]) | (cf->dwEffects & e[1]);
  if (m & CFM_BOLD) f.weight = (cf->dwEffects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
  if (m & CFM_SIZE) f.height = std::clamp<LONG>(cf->yHeight, 20, yHeightCharPtsMost * 20);
  if (m & CFM_OFFSET) f.offset = cf->yOffset;
  if (m & CFM_COLOR) f.color = cf->crTextColor;
  if (m & CFM_CHARSET) f.charset = cf->bCharSet;
  if (m & CFM_FACE) {
    f.face.assign(cf->szFaceName, strnlen(cf->szFaceName, LF_FACESIZE));
    f.pitch = cf->bPitchAndFamily;
  }
  if (cf->cbSize == sizeof(CHARFORMAT2A)) {
    auto* cf2 = static_cast<const CHARFORMAT2A*>(cf);
    if (m & CFM_BACKCOLOR) {
      f.effects = (f.effects & ~CFE_AUTOBACKCOLOR) | (cf->dwEffects & CFE_AUTOBACKCOLOR);
      f.back = cf2->crBackColor;
    }
    if ((m & CFM_WEIGHT) && cf2->wWeight) {
      f.weight = cf2->wWeight;
      f.effects = (f.effects & ~CFE_BOLD) | (cf2->wWeight >= FW_BOLD ? CFE_BOLD : 0);
    }
  }
  return f;
}

// The mask bits a format record of this size can carry.
DWORD FullMask(UINT cbSize) {
  DWORD m = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK | CFM_SIZE | CFM_COLOR |
            CFM_FACE | CFM_OFFSET | CFM_CHARSET;
  if (cbSize == sizeof(CHARFORMAT2A)) m |= CFM_BACKCOLOR | CFM_WEIGHT;
  return m;
}

// The bits of the mask on which two formats agree.
DWORD Agreement(const Format& a, const Format& b, DWORD mask) {
  static const DWORD kEffectBits[][2] = {{CFM_BOLD, CFE_BOLD},         {CFM_ITALIC, CFE_ITALIC},
                                         {CFM_UNDERLINE, CFE_UNDERLINE}, {CFM_STRIKEOUT, CFE_STRIKEOUT},
                                         {CFM_PROTECTED, CFE_PROTECTED}, {CFM_LINK, CFE_LINK}};
  for (const auto& e : kEffectBits)
    if ((a.effects ^ b.effects) & e[1]) mask &= ~e[0];
  if (a.height != b.height) mask &= ~CFM_SIZE;
  if (a.offset != b.offset) mask &= ~CFM_OFFSET;
  if (((a.effects ^ b.effects) & CFE_AUTOCOLOR) || a.color != b.color) mask &= ~CFM_COLOR;
  if (((a.effects ^ b.effects) & CFE_AUTOBACKCOLOR) || a.back != b.back) mask &= ~CFM_BACKCOLOR;
  if (a.charset != b.charset) mask &= ~CFM_CHARSET;
  if (a.face != b.face) mask &= ~CFM_FACE;
  if (a.weight != b.weight) mask &= ~CFM_WEIGHT;
  return mask;
}

void Fill(const Format& f, CHARFORMATA* cf, DWORD mask) {
  UINT size = cf->cbSize;
  if (size == sizeof(CHARFORMAT2A)) memset(reinterpret_cast<char*>(cf) + sizeof(UINT), 0, size - sizeof(UINT));
  else memset(reinterpret_cast<char*>(cf) + sizeof(UINT), 0, sizeof(CHARFORMATA) - sizeof(UINT));
  cf->dwMask = mask;
  cf->dwEffects = f.effects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT | CFE_PROTECTED | CFE_LINK |
                               CFE_AUTOCOLOR | (size == sizeof(CHARFORMAT2A) ? CFE_AUTOBACKCOLOR : 0));
  cf->yHeight = f.height;
  cf->yOffset = f.offset;
  cf->crTextColor = f.color;
  cf->bCharSet = f.charset;
  cf->bPitchAndFamily = f.pitch;
  strncpy(cf->szFaceName, f.face.c_str(), LF_FACESIZE - 1);
  if (size == sizeof(CHARFORMAT2A)) {
    auto* cf2 = static_cast<CHARFORMAT2A*>(cf);
    cf2->wWeight = f.weight;
    cf2->crBackColor = f.back;
  }
}

// ---- Links ----

bool UrlChar(const Cell& c) {
  if (c.len != 1) return false;
  unsigned char ch = static_cast<unsigned char>(c.b[0]);
  return ch > 0x20 && ch < 0x7F && ch != '<' && ch != '>' && ch != '"';
}

// Marks the characters of every URL in the text: a known scheme or "www." followed by
// characters that may stand in an address, ending before blanks, quotes, angle brackets
// or double-byte text; sentence punctuation at the very end is not part of it.
void DetectUrls(RichState* s, int from = 0) {
  // A URL never spans a paragraph break: the paragraph of `from` is the first to look at.
  from = std::clamp(from, 0, Size(s));
  while (from > 0 && !s->cells[static_cast<size_t>(from - 1)].Is('\r')) --from;
  for (size_t k = static_cast<size_t>(from); k < s->cells.size(); ++k) s->cells[k].flags &= static_cast<uint8_t>(~kAutoLink);
  if (!s->autoUrl) return;
  static const char* const kPrefixes[] = {"http://", "https://", "ftp://", "mailto:", "file:", "news:",
                                          "telnet:", "gopher:", "nntp:", "www."};
  int n = Size(s);
  auto lower = [&](int i) {
    const Cell& c = s->cells[static_cast<size_t>(i)];
    return c.len == 1 ? static_cast<char>(tolower(static_cast<unsigned char>(c.b[0]))) : '\0';
  };
  for (int i = from; i < n;) {
    bool boundary = i == 0 || !UrlChar(s->cells[static_cast<size_t>(i - 1)]) ||
                    !isalnum(static_cast<unsigned char>(lower(i - 1)));
    int matched = 0;
    if (boundary) {
      for (const char* p : kPrefixes) {
        int len = static_cast<int>(strlen(p)), k = 0;
        while (k < len && i + k < n && lower(i + k) == p[k]) ++k;
        if (k == len) {
          matched = len;
          break;
        }
      }
    }
    if (!matched) {
      ++i;
      continue;
    }
    int end = i + matched;
    while (end < n && UrlChar(s->cells[static_cast<size_t>(end)])) ++end;
    while (end > i + matched && strchr(".,;:!?)'", lower(end - 1))) --end;
    if (end > i + matched) {
      for (int k = i; k < end; ++k) s->cells[static_cast<size_t>(k)].flags |= kAutoLink;
    }
    i = std::max(end, i + 1);
  }
}

bool IsLink(const RichState* s, int i) {
  if (i < 0 || i >= Size(s)) return false;
  const Cell& c = s->cells[static_cast<size_t>(i)];
  return (c.flags & kAutoLink) || (s->formats[c.fmt].effects & CFE_LINK);
}

CHARRANGE LinkRange(const RichState* s, int i) {
  int a = i, b = i + 1;
  while (a > 0 && IsLink(s, a - 1)) --a;
  while (b < Size(s) && IsLink(s, b)) ++b;
  return CHARRANGE{a, b};
}

// ---- Layout ----

RECT FormatRect(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  rc.left += 1;
  rc.right -= 1;
  if (rc.right < rc.left) rc.right = rc.left;
  return rc;
}

void FinishLine(HWND hwnd, RichState* s, Line& l) {
  int h = 0, a = 0;
  int last = l.start + l.len + l.brk;
  for (int i = l.start; i < last; ++i) {
    FontInfo& fi = FontOf(hwnd, s, s->cells[static_cast<size_t>(i)].fmt);
    h = std::max(h, fi.height - fi.ascent);
    a = std::max(a, fi.ascent);
  }
  if (last == l.start) {
    // An empty last line has the height of what would be typed there.
    FontInfo& fi = FontOf(hwnd, s, l.start > 0 ? s->cells[static_cast<size_t>(l.start - 1)].fmt : 0);
    h = fi.height - fi.ascent;
    a = fi.ascent;
  }
  l.ascent = a;
  l.height = std::max(1, a + h);
  l.y = s->lines.empty() ? 0 : s->lines.back().y + s->lines.back().height;
  s->lines.push_back(l);
}

// Lines of the old layout that a change left alone: they go back in from the paragraph
// that now starts at `start`, moved down by the text's change of length.
struct Tail {
  std::vector<Line> lines;
  int start = -1;  // -1: none
  int shift = 0;   // characters added (or removed, when negative) before them
};

// Where the line that starts at `start` ends, in a paragraph that ends at `end`: the
// characters that fit in `width` (blanks may hang over the edge), broken at the last place the
// line-break rule allows, else before the character that does not fit. `end` when the rest fits.
template <class WidthFn>
int LineEnd(const RichState* s, int start, int end, int width, WidthFn&& widthOf) {
  auto code = [&](int i) {
    const Cell& c = s->cells[static_cast<size_t>(i)];
    return QGbkCharCode(c.b, c.len);
  };
  int i = start, x = 0, lastBreak = -1;
  for (; i < end; ++i) {
    const Cell& c = s->cells[static_cast<size_t>(i)];
    if (i > start && QLineMayBreak(code(i - 1), code(i))) lastBreak = i;
    int w = widthOf(c);
    if (x + w > width && i > start && !c.Is(' ')) break;
    x += w;
  }
  if (i >= end) return end;
  int cut = lastBreak > start ? lastBreak : i;
  while (cut < end && s->cells[static_cast<size_t>(cut)].Is(' ')) ++cut;
  return cut;
}

// Lays the text out in lines. Lines before the paragraph of `from` are kept: nothing
// before that position changed; so are the lines of `tail`, moved to their new place.
void Layout(HWND hwnd, RichState* s, int from = 0, Tail* tail = nullptr) {
  size_t keep = 0;
  if (from > 0 && !s->lines.empty()) {
    int lo = 0, hi = static_cast<int>(s->lines.size()) - 1;
    while (lo < hi) {
      int mid = (lo + hi + 1) / 2;
      if (s->lines[static_cast<size_t>(mid)].start <= from) lo = mid;
      else hi = mid - 1;
    }
    while (lo > 0 && !s->lines[static_cast<size_t>(lo - 1)].brk) --lo;
    keep = static_cast<size_t>(lo);
  }
  s->lines.resize(keep);
  int n = Size(s);
  RECT fr = FormatRect(hwnd);
  int width = std::max<int>(1, fr.right - fr.left);
  bool wrap = Wraps(hwnd, s);
  int pos = keep ? s->lines.back().start + s->lines.back().len + s->lines.back().brk : 0;
  for (;;) {
    if (tail && pos == tail->start && !tail->lines.empty()) {
      int y = s->lines.empty() ? 0 : s->lines.back().y + s->lines.back().height;
      int dy = y - tail->lines.front().y;
      for (Line l : tail->lines) {
        l.start += tail->shift;
        l.y += dy;
        s->lines.push_back(l);
      }
      return;
    }
    int end = pos;
    while (end < n && !s->cells[static_cast<size_t>(end)].Is('\r')) ++end;
    int brk = end < n ? 1 : 0;
    int start = pos;
    for (;;) {
      int cut = wrap ? LineEnd(s, start, end, width, [&](const Cell& c) { return WidthOf(hwnd, s, c); }) : end;
      if (cut < end) {
        Line l{start, cut - start, 0};
        l.align = ParaAlign(s, end);
        FinishLine(hwnd, s, l);
        start = cut;
        continue;
      }
      Line l{start, end - start, brk};
      l.align = ParaAlign(s, end);
      FinishLine(hwnd, s, l);
      break;
    }
    if (!brk) break;
    pos = end + 1;
  }
}

int LineFromChar(const RichState* s, int i) {
  int n = static_cast<int>(s->lines.size());
  // The last line that starts at or before i.
  int lo = 0, hi = n - 1;
  while (lo < hi) {
    int mid = (lo + hi + 1) / 2;
    if (s->lines[static_cast<size_t>(mid)].start <= i) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

// How far a line of `used` pixels moves right in `room` for its paragraph's alignment; the
// blanks that end a wrapped line hang over the edge and do not count.
template <class WidthFn>
int AlignShift(const RichState* s, const Line& l, int room, WidthFn&& widthOf) {
  if (l.align != PFA_CENTER && l.align != PFA_RIGHT) return 0;
  int used = 0, end = l.len;
  while (end > 0 && s->cells[static_cast<size_t>(l.start + end - 1)].Is(' ')) --end;
  for (int k = 0; k < end; ++k) used += widthOf(s->cells[static_cast<size_t>(l.start + k)]);
  int spare = std::max(0, room - used);
  return l.align == PFA_CENTER ? spare / 2 : spare;
}

// x of each character boundary of a line, from the left of the format rectangle (size len + 1).
std::vector<int> LineXs(HWND hwnd, RichState* s, const Line& l) {
  std::vector<int> xs(static_cast<size_t>(l.len) + 1, 0);
  for (int k = 0; k < l.len; ++k) xs[static_cast<size_t>(k) + 1] = xs[static_cast<size_t>(k)] + WidthOf(hwnd, s, s->cells[static_cast<size_t>(l.start + k)]);
  if (l.align == PFA_CENTER || l.align == PFA_RIGHT) {
    RECT fr = FormatRect(hwnd);
    int shift = AlignShift(s, l, fr.right - fr.left, [&](const Cell& c) { return WidthOf(hwnd, s, c); });
    for (int& x : xs) x += shift;
  }
  return xs;
}

int TopY(const RichState* s) { return s->lines[static_cast<size_t>(std::min<int>(s->firstLine, static_cast<int>(s->lines.size()) - 1))].y; }

POINT PosFromChar(HWND hwnd, RichState* s, int i) {
  RECT fr = FormatRect(hwnd);
  const Line& l = s->lines[static_cast<size_t>(LineFromChar(s, i))];
  std::vector<int> xs = LineXs(hwnd, s, l);
  int off = std::clamp(i - l.start, 0, l.len);
  return POINT{fr.left - s->xOffset + xs[static_cast<size_t>(off)], fr.top + l.y - TopY(s)};
}

int LineAtY(const RichState* s, int y) {
  int top = TopY(s) + y;
  int n = static_cast<int>(s->lines.size());
  for (int k = 0; k < n; ++k)
    if (top < s->lines[static_cast<size_t>(k)].y + s->lines[static_cast<size_t>(k)].height) return k;
  return n - 1;
}

// The position nearest to a client point; *over gets the character under it, or -1 when
// the point is beside the text.
int CharFromPos(HWND hwnd, RichState* s, POINT pt, int* over = nullptr) {
  RECT fr = FormatRect(hwnd);
  int li = pt.y < fr.top ? std::max(0, s->firstLine - 1) : LineAtY(s, pt.y - fr.top);
  const Line& l = s->lines[static_cast<size_t>(li)];
  std::vector<int> xs = LineXs(hwnd, s, l);
  int x = pt.x - fr.left + s->xOffset;
  if (over) {
    *over = -1;
    int rel = pt.y - fr.top + TopY(s);
    if (rel >= l.y && rel < l.y + l.height)
      for (int k = 0; k < l.len; ++k)
        if (x >= xs[static_cast<size_t>(k)] && x < xs[static_cast<size_t>(k) + 1]) *over = l.start + k;
  }
  int best = 0;
  for (int k = 0; k < l.len; ++k) {
    if (x < (xs[static_cast<size_t>(k)] + xs[static_cast<size_t>(k) + 1]) / 2) break;
    best = k + 1;
  }
  return l.start + best;
}

int ClientHeight(HWND hwnd) {
  RECT fr = FormatRect(hwnd);
  return std::max<int>(1, fr.bottom - fr.top);
}

// The lines that fit from the first visible one on (at least one).
int VisibleLines(HWND hwnd, const RichState* s) {
  int h = ClientHeight(hwnd), n = static_cast<int>(s->lines.size()), count = 0;
  int top = s->lines[static_cast<size_t>(std::min(s->firstLine, n - 1))].y;
  for (int k = s->firstLine; k < n; ++k, ++count)
    if (s->lines[static_cast<size_t>(k)].y + s->lines[static_cast<size_t>(k)].height - top > h) break;
  return std::max(1, count);
}

// The first line from which the last line still shows whole.
int LastTopLine(HWND hwnd, const RichState* s) {
  int n = static_cast<int>(s->lines.size()), h = ClientHeight(hwnd);
  int bottom = s->lines.back().y + s->lines.back().height;
  int k = n - 1;
  while (k > 0 && bottom - s->lines[static_cast<size_t>(k - 1)].y <= h) --k;
  return k;
}

void NotifyCode(HWND hwnd, RichState* s, int code) {
  DWORD need = code == EN_CHANGE ? ENM_CHANGE : code == EN_UPDATE ? ENM_UPDATE
             : (code == EN_VSCROLL || code == EN_HSCROLL) ? ENM_SCROLL : 0;
  if (need && !(s->eventMask & need)) return;
  qctl::NotifyParent(hwnd, code);
}

void UpdateScrollBars(HWND hwnd, RichState* s) {
  DWORD st = StyleOf(hwnd) | s->bars;
  UINT disable = (st & ES_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0;
  if (st & WS_VSCROLL) {
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | disable, 0, static_cast<int>(s->lines.size()) - 1,
                  static_cast<UINT>(VisibleLines(hwnd, s)), s->firstLine, 0};
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
  }
  if (st & WS_HSCROLL) {
    int widest = 0;
    for (const Line& l : s->lines) widest = std::max(widest, LineXs(hwnd, s, l).back());
    RECT fr = FormatRect(hwnd);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | disable, 0, widest,
                  static_cast<UINT>(std::max<LONG>(1, fr.right - fr.left)), s->xOffset, 0};
    SetScrollInfo(hwnd, SB_HORZ, &si, TRUE);
  }
}

void PlaceCaret(HWND hwnd, RichState* s) {
  if (!s->focus) return;
  POINT p = PosFromChar(hwnd, s, s->caret);
  SetCaretPos(p.x, p.y);
}

void ScrollCaret(HWND hwnd, RichState* s) {
  int li = LineFromChar(s, s->caret);
  int old = s->firstLine;
  if (li < s->firstLine) {
    s->firstLine = li;
  } else {
    const Line& l = s->lines[static_cast<size_t>(li)];
    int h = ClientHeight(hwnd);
    while (s->firstLine < li && l.y + l.height - s->lines[static_cast<size_t>(s->firstLine)].y > h) ++s->firstLine;
  }
  if (old != s->firstLine) NotifyCode(hwnd, s, EN_VSCROLL);
  if (!Wraps(hwnd, s)) {
    RECT fr = FormatRect(hwnd);
    POINT p = PosFromChar(hwnd, s, s->caret);
    int oldX = s->xOffset;
    s->xOffset = qctl::OffsetShowing(p.x, fr.left, fr.right, s->xOffset);
    if (oldX != s->xOffset) NotifyCode(hwnd, s, EN_HSCROLL);
  } else {
    s->xOffset = 0;
  }
  UpdateScrollBars(hwnd, s);
  PlaceCaret(hwnd, s);
}

using qctl::Redraw;

// The caret takes the height of its line. It is made again only when that changes: a caret
// made anew starts hidden and blinks from the start, so remaking it on every change would
// flicker and cost a redraw each time.
void CaretShape(HWND hwnd, RichState* s) {
  if (!s->focus) return;
  int height = s->lines[static_cast<size_t>(LineFromChar(s, s->caret))].height;
  if (height != s->caretHeight) {
    DestroyCaret();
    CreateCaret(hwnd, nullptr, 1, height);
    s->caretHeight = height;
    PlaceCaret(hwnd, s);
    ShowCaret(hwnd);
  } else {
    PlaceCaret(hwnd, s);
  }
}

void SelChanged(HWND hwnd, RichState* s) {
  if (SelMin(s) == s->lastSelMin && SelMax(s) == s->lastSelMax) return;
  s->lastSelMin = SelMin(s);
  s->lastSelMax = SelMax(s);
  if (!(s->eventMask & ENM_SELCHANGE)) return;
  SELCHANGE sc{};
  sc.chrg = CHARRANGE{SelMin(s), SelMax(s)};
  sc.seltyp = SelMin(s) == SelMax(s) ? SEL_EMPTY : static_cast<WORD>(SEL_TEXT | (SelMax(s) - SelMin(s) > 1 ? SEL_MULTICHAR : 0));
  qctl::NotifyParentNm(hwnd, &sc.nmhdr, EN_SELCHANGE);
}

void SetSel(HWND hwnd, RichState* s, int anchor, int caret, bool scroll = true) {
  anchor = std::clamp(anchor, 0, Size(s));
  caret = std::clamp(caret, 0, Size(s));
  if (anchor != s->anchor || caret != s->caret) {
    Redraw(hwnd);
    s->insertFmt = -1;
  }
  bool lineChanged = LineFromChar(s, caret) != LineFromChar(s, s->caret);
  s->anchor = anchor;
  s->caret = caret;
  if (scroll) ScrollCaret(hwnd, s);
  else PlaceCaret(hwnd, s);
  if (lineChanged) CaretShape(hwnd, s);
  SelChanged(hwnd, s);
}

// EN_REQUESTRESIZE with the height the text's lines take; `always` false: only when that
// changed since the last request.
void RequestResize(HWND hwnd, RichState* s, bool always) {
  if (!(s->eventMask & ENM_REQUESTRESIZE)) return;
  const int text = s->lines.back().y + s->lines.back().height;
  if (!always && text == s->askedHeight) return;
  s->askedHeight = text;
  RECT wr, client;
  GetWindowRect(hwnd, &wr);
  GetClientRect(hwnd, &client);
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&wr), 2);
  const RECT fr = FormatRect(hwnd);
  // The borders and the space around the format rectangle stay what they are.
  const int around = (wr.bottom - wr.top) - (fr.bottom - fr.top);
  REQRESIZE r{};
  r.rc = wr;
  r.rc.bottom = wr.top + around + text;
  qctl::NotifyParentNm(hwnd, &r.nmhdr, EN_REQUESTRESIZE);
}

// A change of the text is over: links, lines, scrolling, the caret and the parent.
void Changed(HWND hwnd, RichState* s, bool notify, int from = 0, Tail* tail = nullptr) {
  DetectUrls(s, from);
  Layout(hwnd, s, from, tail);
  RequestResize(hwnd, s, false);
  s->firstLine = std::min(s->firstLine, static_cast<int>(s->lines.size()) - 1);
  ScrollCaret(hwnd, s);
  CaretShape(hwnd, s);
  if (notify) NotifyCode(hwnd, s, EN_UPDATE);
  Redraw(hwnd);
  if (notify) NotifyCode(hwnd, s, EN_CHANGE);
  SelChanged(hwnd, s);
}

enum class Origin { kUser, kProgram };

// Replaces the selection. Only what the user types or pastes is held to the limit:
// text the program puts in is never cut.
bool ReplaceCells(HWND hwnd, RichState* s, std::vector<Cell> insert, bool undoable, Origin origin) {
  int a = SelMin(s), b = SelMax(s);
  // Breaks typed or pasted as text split a paragraph: both halves keep its alignment.
  const WORD here = ParaAlign(s, ParagraphEnd(s, b));
  for (Cell& c : insert)
    if (c.Is('\r') && !c.para) c.para = here;
  if (origin == Origin::kUser) {
    long room = std::max<long>(0, static_cast<long>(s->limit) - (Size(s) - (b - a)));
    if (static_cast<long>(insert.size()) > room) {
      insert.resize(static_cast<size_t>(room));
      qctl::NotifyParent(hwnd, EN_MAXTEXT);
    }
  }
  if (insert.empty() && a == b) return false;
  if (undoable) {
    s->undoCells = s->cells;
    s->undoAnchor = s->anchor;
    s->undoCaret = s->caret;
    s->canUndo = true;
  }
  int n = static_cast<int>(insert.size()), oldSize = Size(s);
  // The first paragraph wholly after the change keeps its lines: a paragraph is laid out
  // from its own characters alone. One starting right at the change's end joins the
  // inserted text unless that ends in a break.
  bool insertEndsPara = a + n == 0 || (n > 0 ? insert.back().Is('\r') : a > 0 && s->cells[static_cast<size_t>(a - 1)].Is('\r'));
  Tail tail;
  size_t k = static_cast<size_t>(std::lower_bound(s->lines.begin(), s->lines.end(), b,
                                                  [](const Line& l, int v) { return l.start < v; }) - s->lines.begin());
  auto paraStart = [&](size_t i) { return i == 0 || s->lines[i - 1].brk != 0; };
  while (k < s->lines.size() && (!paraStart(k) || (s->lines[k].start == b && !insertEndsPara))) ++k;
  if (k < s->lines.size() && s->lines[k].start < oldSize && s->lines[k].start >= b) {
    tail.lines.assign(s->lines.begin() + static_cast<std::ptrdiff_t>(k), s->lines.end());
    tail.shift = n - (b - a);
    tail.start = s->lines[k].start + tail.shift;
  }
  s->textLength -= TextLength(s, a, b);
  s->cells.erase(s->cells.begin() + a, s->cells.begin() + b);
  s->cells.insert(s->cells.begin() + a, insert.begin(), insert.end());
  s->textLength += TextLength(s, a, a + n);
  s->anchor = s->caret = a + n;
  s->insertFmt = -1;
  s->modified = true;
  s->goalX = -1;
  Changed(hwnd, s, true, a, &tail);
  return true;
}

bool ReplaceSel(HWND hwnd, RichState* s, const std::string& text, bool undoable, Origin origin) {
  return ReplaceCells(hwnd, s, ToCells(text, InsertFormat(s), Multi(hwnd)), undoable, origin);
}

void DropBand(RichState* s);

// Drops the formats (and their fonts) that no character uses any more, once the table has
// grown to twice what the text needs: a control that is given one rich text after another
// keeps the formats of the one it shows, not of all it ever showed.
void DropUnusedFormats(RichState* s) {
  std::vector<uint32_t> map(s->formats.size(), UINT32_MAX);
  map[0] = 0;
  for (const Cell& c : s->cells) map[c.fmt] = 0;
  size_t used = static_cast<size_t>(std::count(map.begin(), map.end(), 0u));
  if (s->formats.size() < 64 || s->formats.size() < 2 * used) return;
  std::vector<Format> formats;
  std::vector<FontInfo> fonts;
  for (size_t i = 0; i < map.size(); ++i) {
    if (map[i] == UINT32_MAX) {
      DropFont(s->fonts[i]);
      continue;
    }
    map[i] = static_cast<uint32_t>(formats.size());
    formats.push_back(std::move(s->formats[i]));
    fonts.push_back(std::move(s->fonts[i]));
  }
  for (Cell& c : s->cells) c.fmt = map[c.fmt];
  s->formats = std::move(formats);
  s->fonts = std::move(fonts);
  s->undoCells.clear();
  s->insertFmt = -1;
  DropBand(s);
}

void SetCells(HWND hwnd, RichState* s, std::vector<Cell> cells, WORD lastPara = PFA_LEFT) {
  s->cells = std::move(cells);
  s->canUndo = false;
  DropUnusedFormats(s);
  s->lastPara = lastPara;
  s->textLength = TextLength(s, 0, Size(s));
  s->anchor = s->caret = 0;
  s->insertFmt = -1;
  s->firstLine = 0;
  s->xOffset = 0;
  s->canUndo = false;
  s->modified = false;
  Changed(hwnd, s, true);
}

// The window text; an RTF document is read with its formats.
void SetText(HWND hwnd, RichState* s, const std::string& text) {
  WORD lastPara = PFA_LEFT;
  std::vector<Cell> cells = Incoming(s, text, s->cells.empty() ? 0 : s->cells[0].fmt, Multi(hwnd), &lastPara);
  SetCells(hwnd, s, std::move(cells), lastPara);
}

UINT RtfFormat() {
  static const UINT format = RegisterClipboardFormat(CF_RTF);
  return format;
}

// The selection goes to the clipboard as text and as RTF; a paste takes the RTF when it is
// there, so that text copied from one rich edit control keeps its formats in another.
void Copy(HWND hwnd, RichState* s) {
  if (SelMin(s) == SelMax(s)) return;
  const std::string text = Text(s, SelMin(s), SelMax(s), true);
  const std::string rtf = qctl::WriteRtf(RichTextOf(s, SelMin(s), SelMax(s)));
  qctl::ClipboardSet(hwnd, {{CF_TEXT, &text}, {RtfFormat(), &rtf}});
}

void Paste(HWND hwnd, RichState* s) {
  if (ReadOnly(hwnd)) return;
  std::string clip;
  if (IsClipboardFormatAvailable(RtfFormat()) && qctl::ClipboardGet(hwnd, RtfFormat(), &clip) && qctl::IsRtf(clip))
    ReplaceCells(hwnd, s, CellsOf(s, qctl::ReadRtf(clip, s->formats[0]), Multi(hwnd)), true, Origin::kUser);
  else if (qctl::ClipboardGetText(hwnd, &clip))
    ReplaceSel(hwnd, s, clip, true, Origin::kUser);
}

void Clear(HWND hwnd, RichState* s) {
  if (ReadOnly(hwnd) || SelMin(s) == SelMax(s)) return;
  ReplaceSel(hwnd, s, std::string(), true, Origin::kUser);
}

void Undo(HWND hwnd, RichState* s) {
  if (!s->canUndo || ReadOnly(hwnd)) return;
  std::swap(s->cells, s->undoCells);
  s->textLength = TextLength(s, 0, Size(s));
  int a = s->anchor, c = s->caret;
  s->anchor = std::min(s->undoAnchor, Size(s));
  s->caret = std::min(s->undoCaret, Size(s));
  s->undoAnchor = a;
  s->undoCaret = c;
  s->modified = true;
  Changed(hwnd, s, true);
}

// ---- Keyboard ----

bool WordChar(const RichState* s, int i) {
  const Cell& c = s->cells[static_cast<size_t>(i)];
  return c.len > 1 || isalnum(static_cast<unsigned char>(c.b[0])) || c.b[0] == '_';
}

int WordLeft(const RichState* s, int i) {
  while (i > 0 && !WordChar(s, i - 1)) --i;
  while (i > 0 && WordChar(s, i - 1)) --i;
  return i;
}

int WordRight(const RichState* s, int i) {
  int n = Size(s);
  while (i < n && WordChar(s, i)) ++i;
  while (i < n && !WordChar(s, i) && !s->cells[static_cast<size_t>(i)].Is('\r')) ++i;
  if (i < n && i == s->caret && s->cells[static_cast<size_t>(i)].Is('\r')) ++i;
  return i;
}

int VerticalMove(HWND hwnd, RichState* s, int lines) {
  POINT p = PosFromChar(hwnd, s, s->caret);
  if (s->goalX < 0) s->goalX = p.x;
  int li = std::clamp(LineFromChar(s, s->caret) + lines, 0, static_cast<int>(s->lines.size()) - 1);
  const Line& l = s->lines[static_cast<size_t>(li)];
  RECT fr = FormatRect(hwnd);
  int goal = s->goalX;
  int r = CharFromPos(hwnd, s, POINT{goal, fr.top + l.y - TopY(s)});
  s->goalX = goal;
  return r;
}

void KeyDown(HWND hwnd, RichState* s, UINT vk) {
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  int to = s->caret;
  bool vertical = false;
  switch (vk) {
    case VK_LEFT:
      if (!shift && !ctrl && SelMin(s) != SelMax(s)) to = SelMin(s);
      else to = ctrl ? WordLeft(s, s->caret) : std::max(0, s->caret - 1);
      break;
    case VK_RIGHT:
      if (!shift && !ctrl && SelMin(s) != SelMax(s)) to = SelMax(s);
      else to = ctrl ? WordRight(s, s->caret) : std::min(Size(s), s->caret + 1);
      break;
    case VK_HOME:
      to = ctrl ? 0 : s->lines[static_cast<size_t>(LineFromChar(s, s->caret))].start;
      break;
    case VK_END: {
      const Line& l = s->lines[static_cast<size_t>(LineFromChar(s, s->caret))];
      to = ctrl ? Size(s) : l.start + l.len;
      break;
    }
    case VK_UP:
    case VK_DOWN:
      to = VerticalMove(hwnd, s, vk == VK_UP ? -1 : 1);
      vertical = true;
      break;
    case VK_PRIOR:
    case VK_NEXT: {
      int page = VisibleLines(hwnd, s);
      int delta = vk == VK_PRIOR ? -page : page;
      int goal = s->goalX;
      to = VerticalMove(hwnd, s, delta);
      s->goalX = goal < 0 ? s->goalX : goal;
      s->firstLine = std::clamp(s->firstLine + delta, 0, LastTopLine(hwnd, s));
      vertical = true;
      break;
    }
    case VK_DELETE:
      if (ReadOnly(hwnd)) return;
      if (shift) {
        Copy(hwnd, s);
        Clear(hwnd, s);
        return;
      }
      if (SelMin(s) == SelMax(s)) {
        if (s->caret >= Size(s)) return;
        s->anchor = s->caret + 1;
      }
      ReplaceSel(hwnd, s, std::string(), true, Origin::kUser);
      return;
    case VK_INSERT:
      if (ctrl) Copy(hwnd, s);
      else if (shift) Paste(hwnd, s);
      return;
    default:
      return;
  }
  int goal = s->goalX;
  SetSel(hwnd, s, shift ? s->anchor : to, to);
  s->goalX = vertical ? goal : -1;
  Redraw(hwnd);
}

void Char(HWND hwnd, RichState* s, UINT ch) {
  BYTE c = static_cast<BYTE>(ch);
  if (s->pendingLead) {
    std::string two{static_cast<char>(s->pendingLead), static_cast<char>(c)};
    s->pendingLead = 0;
    if (!ReadOnly(hwnd)) ReplaceSel(hwnd, s, two, true, Origin::kUser);
    return;
  }
  switch (c) {
    case 1: SetSel(hwnd, s, 0, Size(s)); return;  // Ctrl+A
    case 3: Copy(hwnd, s); return;                // Ctrl+C
    case 22: Paste(hwnd, s); return;              // Ctrl+V
    case 24:                                      // Ctrl+X
      if (!ReadOnly(hwnd)) {
        Copy(hwnd, s);
        Clear(hwnd, s);
      }
      return;
    case 26: Undo(hwnd, s); return;  // Ctrl+Z
    case 8:                          // Backspace
      if (ReadOnly(hwnd)) return;
      if (SelMin(s) == SelMax(s)) {
        if (s->caret == 0) return;
        s->anchor = s->caret - 1;
      }
      ReplaceSel(hwnd, s, std::string(), true, Origin::kUser);
      return;
    case '\r':
    case '\n':
      if (Multi(hwnd) && !ReadOnly(hwnd)) ReplaceSel(hwnd, s, "\r", true, Origin::kUser);
      return;
    case '\t':
      if (Multi(hwnd) && !ReadOnly(hwnd)) ReplaceSel(hwnd, s, "\t", true, Origin::kUser);
      return;
    default:
      break;
  }
  if (c < 0x20 || c == 0x7F || ReadOnly(hwnd)) return;
  if (IsDBCSLeadByte(c)) {
    s->pendingLead = c;
    return;
  }
  ReplaceSel(hwnd, s, std::string(1, static_cast<char>(c)), true, Origin::kUser);
}

// ---- Painting ----

COLORREF Background(const RichState* s) { return s->bkSystem ? GetSysColor(COLOR_WINDOW) : s->bk; }

void Paint(HWND hwnd, HDC hdc, RichState* s) {
  RECT client;
  GetClientRect(hwnd, &client);
  HBRUSH bg = CreateSolidBrush(Background(s));
  FillRect(hdc, &client, bg);
  DeleteObject(bg);
  RECT fr = FormatRect(hwnd);
  int save = SaveDC(hdc);
  IntersectClipRect(hdc, fr.left, fr.top, fr.right, fr.bottom);
  bool enabled = IsWindowEnabled(hwnd);
  bool showSel = !s->hideSel && (s->focus || (StyleOf(hwnd) & ES_NOHIDESEL)) && SelMin(s) != SelMax(s);
  int a = SelMin(s), b = SelMax(s), top = TopY(s);
  SetBkMode(hdc, TRANSPARENT);
  for (size_t li = static_cast<size_t>(s->firstLine); li < s->lines.size(); ++li) {
    const Line& l = s->lines[li];
    int y = fr.top + l.y - top;
    if (y >= fr.bottom) break;
    std::vector<int> xs = LineXs(hwnd, s, l);
    int x0 = fr.left - s->xOffset;
    // Runs of characters that look the same.
    for (int k = 0; k < l.len;) {
      int i = l.start + k;
      const Cell& first = s->cells[static_cast<size_t>(i)];
      bool sel = showSel && i >= a && i < b, link = IsLink(s, i);
      int e = k + 1;
      while (e < l.len) {
        int j = l.start + e;
        const Cell& c = s->cells[static_cast<size_t>(j)];
        if (c.fmt != first.fmt || (showSel && j >= a && j < b) != sel || IsLink(s, j) != link) break;
        ++e;
      }
      const Format& f = s->formats[first.fmt];
      FontInfo& fi = FontOf(hwnd, s, first.fmt);
      RECT cell{x0 + xs[static_cast<size_t>(k)], y, x0 + xs[static_cast<size_t>(e)], y + l.height};
      COLORREF fg = (f.effects & CFE_AUTOCOLOR) ? GetSysColor(COLOR_WINDOWTEXT) : f.color;
      if (link && (f.effects & CFE_AUTOCOLOR)) fg = RGB(0, 0, 255);
      if (!enabled) fg = GetSysColor(COLOR_GRAYTEXT);
      if (sel) {
        HBRUSH hb = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
        FillRect(hdc, &cell, hb);
        DeleteObject(hb);
        fg = GetSysColor(COLOR_HIGHLIGHTTEXT);
      } else if (!(f.effects & CFE_AUTOBACKCOLOR)) {
        HBRUSH hb = CreateSolidBrush(f.back);
        FillRect(hdc, &cell, hb);
        DeleteObject(hb);
      }
      std::string shown;
      for (int m = k; m < e; ++m) {
        const Cell& c = s->cells[static_cast<size_t>(l.start + m)];
        if (c.Is('\t')) shown += "    ";
        else shown.append(c.b, c.len);
      }
      HGDIOBJ old = SelectObject(hdc, fi.font);
      SetTextColor(hdc, fg);
      int baseY = y + l.ascent - fi.ascent;
      TextOut(hdc, cell.left, baseY, shown.data(), static_cast<int>(shown.size()));
      SelectObject(hdc, old);
      if (link && !(f.effects & CFE_UNDERLINE)) {
        HPEN pen = CreatePen(PS_SOLID, 1, fg);
        HGDIOBJ op = SelectObject(hdc, pen);
        int uy = y + l.ascent + 1;
        MoveToEx(hdc, cell.left, uy, nullptr);
        LineTo(hdc, cell.right, uy);
        SelectObject(hdc, op);
        DeleteObject(pen);
      }
      k = e;
    }
  }
  RestoreDC(hdc, save);
}

// ---- Printing: laying the text out for a device ----

void DropBand(RichState* s) {
  for (FontInfo& fi : s->band.fonts) DropFont(fi);
  s->band = PrintBand{};
}

// A format's font at the band's resolution, measured on `dc`.
FontInfo& BandFont(RichState* s, HDC dc, uint32_t fmt) {
  PrintBand& b = s->band;
  if (b.fonts.size() < s->formats.size()) b.fonts.resize(s->formats.size());
  FontInfo& fi = b.fonts[fmt];
  if (fi.font) return fi;
  LOGFONTA lf = LogFontOf(s->formats[fmt], b.dpiY);
  fi.font = CreateFontIndirect(&lf);
  HGDIOBJ old = SelectObject(dc, fi.font);
  TEXTMETRICA tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  fi.height = std::max<int>(1, tm.tmHeight);
  fi.ascent = tm.tmAscent;
  return fi;
}

int BandWidth(RichState* s, HDC dc, const Cell& c) {
  if (c.Is('\r')) return 0;
  FontInfo& fi = BandFont(s, dc, c.fmt);
  uint32_t key = c.Key();
  auto it = fi.widths.find(key);
  if (it != fi.widths.end()) return it->second;
  HGDIOBJ old = SelectObject(dc, fi.font);
  SIZE sz{};
  if (c.Is('\t')) GetTextExtentPoint32(dc, "    ", 4, &sz);
  else GetTextExtentPoint32(dc, c.b, c.len, &sz);
  SelectObject(dc, old);
  return fi.widths[key] = sz.cx;
}

// Draws the band's lines at its rectangle: the text in its own colours on the paper, with
// the backgrounds the text asks for; no selection, caret or scrolling.
void DrawBand(RichState* s, HDC dc) {
  const PrintBand& b = s->band;
  int save = SaveDC(dc);
  IntersectClipRect(dc, b.rc.left, b.rc.top, b.rc.right, b.rc.bottom);
  SetBkMode(dc, TRANSPARENT);
  for (const Line& l : b.lines) {
    int x = b.rc.left + AlignShift(s, l, b.rc.right - b.rc.left, [&](const Cell& c) { return BandWidth(s, dc, c); });
    int y = b.rc.top + l.y;
    for (int k = 0; k < l.len;) {
      const uint32_t fmt = s->cells[static_cast<size_t>(l.start + k)].fmt;
      std::string shown;
      int width = 0, e = k;
      for (; e < l.len && s->cells[static_cast<size_t>(l.start + e)].fmt == fmt; ++e) {
        const Cell& c = s->cells[static_cast<size_t>(l.start + e)];
        shown += c.Is('\t') ? std::string("    ") : std::string(c.b, c.len);
        width += BandWidth(s, dc, c);
      }
      const Format& f = s->formats[fmt];
      FontInfo& fi = BandFont(s, dc, fmt);
      if (!(f.effects & CFE_AUTOBACKCOLOR)) {
        RECT cell{x, y, x + width, y + l.height};
        HBRUSH hb = CreateSolidBrush(f.back);
        FillRect(dc, &cell, hb);
        DeleteObject(hb);
      }
      HGDIOBJ old = SelectObject(dc, fi.font);
      SetTextColor(dc, (f.effects & CFE_AUTOCOLOR) ? GetSysColor(COLOR_WINDOWTEXT) : f.color);
      TextOut(dc, x, y + l.ascent - fi.ascent, shown.data(), static_cast<int>(shown.size()));
      SelectObject(dc, old);
      x += width;
      k = e;
    }
  }
  RestoreDC(dc, save);
}

// EM_FORMATRANGE: lays out the range from its first character for the device, as many lines
// as fit in the area, and draws them when asked. Gives the first character that did not fit
// (the end of the range when all did).
LRESULT FormatRange(RichState* s, const FORMATRANGE* fr, bool render) {
  if (!fr) {
    DropBand(s);
    return 0;
  }
  // Laid out for the target device, in its pixels, and drawn on the output DC in the same
  // logical units (a preview's DC maps them onto the screen).
  HDC dc = fr->hdcTarget ? fr->hdcTarget : fr->hdc;
  HDC out = fr->hdc ? fr->hdc : dc;
  if (!dc) return 0;
  const int dpiX = std::max(1, GetDeviceCaps(dc, LOGPIXELSX)), dpiY = std::max(1, GetDeviceCaps(dc, LOGPIXELSY));
  if (s->band.dpiY != dpiY) DropBand(s);
  PrintBand& b = s->band;
  b.dpiY = dpiY;
  b.dc = out;
  b.lines.clear();
  b.rc = RECT{MulDiv(fr->rc.left, dpiX, 1440), MulDiv(fr->rc.top, dpiY, 1440), MulDiv(fr->rc.right, dpiX, 1440),
              MulDiv(fr->rc.bottom, dpiY, 1440)};
  const int n = Size(s);
  const int to = fr->chrg.cpMax < 0 || fr->chrg.cpMax > n ? n : static_cast<int>(fr->chrg.cpMax);
  int pos = std::clamp<int>(fr->chrg.cpMin, 0, n);
  const int width = std::max<int>(1, b.rc.right - b.rc.left), height = b.rc.bottom - b.rc.top;
  int y = 0;
  while (pos < to) {
    int end = pos;
    while (end < n && !s->cells[static_cast<size_t>(end)].Is('\r')) ++end;
    const int stop = std::min(end, to);
    int cut = LineEnd(s, pos, stop, width, [&](const Cell& c) { return BandWidth(s, dc, c); });
    Line l{pos, cut - pos, cut == end && end < to ? 1 : 0};
    l.align = ParaAlign(s, end);
    int asc = 0, desc = 0;
    for (int i = l.start; i < l.start + std::max(1, l.len + l.brk) && i < n; ++i) {
      FontInfo& fi = BandFont(s, dc, s->cells[static_cast<size_t>(i)].fmt);
      asc = std::max(asc, fi.ascent);
      desc = std::max(desc, fi.height - fi.ascent);
    }
    l.ascent = asc;
    l.height = std::max(1, asc + desc);
    if (y + l.height > height) break;  // the rest goes on the next page
    l.y = y;
    y += l.height;
    b.lines.push_back(l);
    pos = cut + l.brk;
  }
  if (render) DrawBand(s, out);
  return pos;
}

// ---- Scrolling ----

void ScrollTo(HWND hwnd, RichState* s, int top) {
  top = std::clamp(top, 0, LastTopLine(hwnd, s));
  if (top == s->firstLine) return;
  s->firstLine = top;
  NotifyCode(hwnd, s, EN_VSCROLL);
  UpdateScrollBars(hwnd, s);
  PlaceCaret(hwnd, s);
  Redraw(hwnd);
}

void VScroll(HWND hwnd, RichState* s, WPARAM wParam) {
  std::optional<int> top = qctl::ScrollCodePos(wParam, s->firstLine, 1, VisibleLines(hwnd, s), LastTopLine(hwnd, s));
  if (top) ScrollTo(hwnd, s, *top);
}

void HScroll(HWND hwnd, RichState* s, WPARAM wParam) {
  RECT fr = FormatRect(hwnd);
  std::optional<int> to = qctl::ScrollCodePos(wParam, s->xOffset, 8, fr.right - fr.left, std::nullopt);
  if (!to) return;
  int x = std::max(0, *to);
  if (x == s->xOffset) return;
  s->xOffset = x;
  NotifyCode(hwnd, s, EN_HSCROLL);
  UpdateScrollBars(hwnd, s);
  PlaceCaret(hwnd, s);
  Redraw(hwnd);
}

// ---- Streams ----

// Plain text and RTF stream in; an RTF stream that does not hold an RTF document is read as
// plain text. Unicode and "textized" streams are refused whole.
bool StreamKind(WPARAM flags) {
  UINT kind = flags & 0xFF;
  return kind == SF_TEXT || kind == SF_RTF || kind == SF_RTFNOOBJS;
}

LRESULT StreamIn(HWND hwnd, RichState* s, WPARAM flags, EDITSTREAM* es) {
  if (!es || !es->pfnCallback) return 0;
  es->dwError = 0;
  if (!StreamKind(flags)) {
    es->dwError = static_cast<DWORD>(-1);
    return 0;
  }
  std::string data;
  std::vector<BYTE> buf(kStreamChunk);
  for (;;) {
    LONG got = 0;
    DWORD err = es->pfnCallback(es->dwCookie, buf.data(), static_cast<LONG>(buf.size()), &got);
    if (err) {
      es->dwError = err;
      break;
    }
    if (got <= 0) break;
    if (data.size() >= kStreamMost) {
      // A source that never ends is cut off rather than read until memory runs out.
      es->dwError = static_cast<DWORD>(-1);
      break;
    }
    data.append(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(std::min<LONG>(got, static_cast<LONG>(buf.size()))));
  }
  size_t nul = data.find('\0');
  if (nul != std::string::npos) data.resize(nul);
  const bool rtf = (flags & 0xFF) != SF_TEXT && qctl::IsRtf(data);
  std::vector<Cell> cells;
  WORD lastPara = PFA_LEFT;
  if (rtf) cells = CellsOf(s, qctl::ReadRtf(data, s->formats[0]), Multi(hwnd), &lastPara);
  else cells = ToCells(data, (flags & SFF_SELECTION) ? InsertFormat(s) : s->cells.empty() ? 0 : s->cells[0].fmt, Multi(hwnd));
  int count = static_cast<int>(cells.size());
  if (flags & SFF_SELECTION) ReplaceCells(hwnd, s, std::move(cells), false, Origin::kProgram);
  else SetCells(hwnd, s, std::move(cells), lastPara);
  return count;
}

LRESULT StreamOut(RichState* s, WPARAM flags, EDITSTREAM* es) {
  if (!es || !es->pfnCallback) return 0;
  es->dwError = 0;
  if (!StreamKind(flags)) {
    es->dwError = static_cast<DWORD>(-1);
    return 0;
  }
  const int from = (flags & SFF_SELECTION) ? SelMin(s) : 0, to = (flags & SFF_SELECTION) ? SelMax(s) : Size(s);
  std::string data = (flags & 0xFF) == SF_TEXT ? Text(s, from, to, true) : qctl::WriteRtf(RichTextOf(s, from, to));
  size_t done = 0;
  while (done < data.size()) {
    LONG n = static_cast<LONG>(std::min(kStreamChunk, data.size() - done)), taken = 0;
    std::vector<BYTE> chunk(data.begin() + static_cast<ptrdiff_t>(done), data.begin() + static_cast<ptrdiff_t>(done) + n);
    DWORD err = es->pfnCallback(es->dwCookie, chunk.data(), n, &taken);
    if (err) {
      es->dwError = err;
      break;
    }
    if (taken <= 0) break;
    done += static_cast<size_t>(std::min(taken, n));
  }
  return static_cast<LRESULT>(done);
}

// ---- Messages ----

void ApplyFormat(RichState* s, int from, int to, const CHARFORMATA* cf) {
  std::unordered_map<uint32_t, uint32_t> mapped;
  for (int i = from; i < to; ++i) {
    Cell& c = s->cells[static_cast<size_t>(i)];
    auto it = mapped.find(c.fmt);
    if (it == mapped.end()) it = mapped.emplace(c.fmt, Intern(s, Merge(s->formats[c.fmt], cf))).first;
    c.fmt = it->second;
  }
}

void SetDefaultFormat(RichState* s, const Format& f) {
  s->formats[0] = f;
  DropFont(s->fonts[0]);
}

LRESULT SetCharFormat(HWND hwnd, RichState* s, WPARAM scope, const CHARFORMATA* cf) {
  // Only the format of text yet to be typed: no character changes, nor does the layout.
  bool textChanged = true;
  if (scope & SCF_ALL) {
    ApplyFormat(s, 0, Size(s), cf);
    SetDefaultFormat(s, Merge(s->formats[0], cf));
    s->insertFmt = -1;
  } else if (scope & SCF_SELECTION) {
    textChanged = SelMin(s) != SelMax(s);
    if (!textChanged) s->insertFmt = static_cast<int>(Intern(s, Merge(s->formats[InsertFormat(s)], cf)));
    else ApplyFormat(s, SelMin(s), SelMax(s), cf);
  } else {
    SetDefaultFormat(s, Merge(s->formats[0], cf));
  }
  if (textChanged) {
    Layout(hwnd, s);
    s->firstLine = std::min(s->firstLine, static_cast<int>(s->lines.size()) - 1);
    UpdateScrollBars(hwnd, s);
    Redraw(hwnd);
  }
  CaretShape(hwnd, s);
  return TRUE;
}

bool ValidParaFormat(LPARAM lParam) {
  auto* pf = reinterpret_cast<const PARAFORMAT*>(lParam);
  return pf && (pf->cbSize == sizeof(PARAFORMAT) || pf->cbSize == sizeof(PARAFORMAT2));
}

// The breaks of the paragraphs that the selection touches, and whether the last paragraph
// (which no break ends) is one of them.
template <class Fn>
void ForSelectedParagraphs(RichState* s, Fn&& fn) {
  const int last = ParagraphEnd(s, SelMax(s));
  for (int i = ParagraphEnd(s, SelMin(s)); i <= last; i = ParagraphEnd(s, i + 1)) {
    fn(i < Size(s) ? &s->cells[static_cast<size_t>(i)].para : &s->lastPara);
    if (i >= Size(s)) break;
  }
}

LRESULT SetParaFormat(HWND hwnd, RichState* s, const PARAFORMAT* pf) {
  if (!(pf->dwMask & PFM_ALIGNMENT)) return TRUE;
  if (pf->wAlignment < PFA_LEFT || pf->wAlignment > PFA_CENTER) return FALSE;
  ForSelectedParagraphs(s, [&](WORD* align) { *align = pf->wAlignment; });
  Layout(hwnd, s);
  UpdateScrollBars(hwnd, s);
  PlaceCaret(hwnd, s);
  Redraw(hwnd);
  return TRUE;
}

LRESULT GetParaFormat(RichState* s, PARAFORMAT* pf) {
  memset(reinterpret_cast<char*>(pf) + sizeof(UINT), 0, pf->cbSize - sizeof(UINT));
  WORD first = 0;
  bool same = true;
  ForSelectedParagraphs(s, [&](WORD* align) {
    WORD a = *align ? *align : static_cast<WORD>(PFA_LEFT);
    if (!first) first = a;
    same = same && a == first;
  });
  pf->wAlignment = first;
  pf->dwMask = same ? PFM_ALIGNMENT : 0;
  return pf->dwMask;
}

LRESULT GetCharFormat(RichState* s, WPARAM scope, CHARFORMATA* cf) {
  DWORD mask = FullMask(cf->cbSize);
  if (!(scope & SCF_SELECTION)) {
    Fill(s->formats[0], cf, mask);
    return mask;
  }
  if (SelMin(s) == SelMax(s)) {
    Fill(s->formats[InsertFormat(s)], cf, mask);
    return mask;
  }
  Format first = s->formats[s->cells[static_cast<size_t>(SelMin(s))].fmt];
  uint32_t last = s->cells[static_cast<size_t>(SelMin(s))].fmt;
  for (int i = SelMin(s) + 1; i < SelMax(s) && mask; ++i) {
    uint32_t f = s->cells[static_cast<size_t>(i)].fmt;
    if (f == last) continue;
    last = f;
    mask = Agreement(first, s->formats[f], mask);
  }
  // Addresses found in the text read as links, as if formatted so.
  bool link = IsLink(s, SelMin(s));
  for (int i = SelMin(s) + 1; i < SelMax(s); ++i)
    if (IsLink(s, i) != link) mask &= ~CFM_LINK;
  first.effects = (first.effects & ~CFE_LINK) | (link ? CFE_LINK : 0);
  Fill(first, cf, mask);
  return mask;
}

void FontToDefault(RichState* s, HFONT font) {
  LOGFONTA lf{};
  if (!font || !GetObject(font, sizeof lf, &lf)) return;
  Format f = s->formats[0];
  HDC dc = GetDC(nullptr);
  int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  LONG px = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
  if (px == 0) px = 12;
  f.height = static_cast<LONG>((static_cast<long long>(px) * 1440 + (dpi > 0 ? dpi : 96) / 2) / (dpi > 0 ? dpi : 96));
  f.weight = static_cast<WORD>(lf.lfWeight ? lf.lfWeight : FW_NORMAL);
  f.effects = (f.effects & ~(CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT)) |
              (lf.lfWeight >= FW_BOLD ? CFE_BOLD : 0) | (lf.lfItalic ? CFE_ITALIC : 0) |
              (lf.lfUnderline ? CFE_UNDERLINE : 0) | (lf.lfStrikeOut ? CFE_STRIKEOUT : 0);
  f.charset = lf.lfCharSet;
  f.pitch = lf.lfPitchAndFamily;
  f.face.assign(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
  SetDefaultFormat(s, f);
}

// EN_LINK for a mouse message over a link; true when the parent took the message.
bool LinkNotify(HWND hwnd, RichState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!(s->eventMask & ENM_LINK)) return false;
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (message == WM_SETCURSOR) {
    GetCursorPos(&pt);
    ScreenToClient(hwnd, &pt);
  }
  int over = -1;
  CharFromPos(hwnd, s, pt, &over);
  if (over < 0 || !IsLink(s, over)) return false;
  ENLINK link{};
  link.msg = message;
  link.wParam = wParam;
  link.lParam = message == WM_SETCURSOR ? MAKELPARAM(pt.x, pt.y) : lParam;
  link.chrg = LinkRange(s, over);
  return qctl::NotifyParentNm(hwnd, &link.nmhdr, EN_LINK) != 0;
}

LRESULT RichEditProc(HWND hwnd, RichState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      s->bars = static_cast<DWORD>(cs->style) & (WS_VSCROLL | WS_HSCROLL);
      LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
      s->cells = Incoming(s, cs->lpszName && !IS_INTRESOURCE(cs->lpszName) ? cs->lpszName : "", 0,
                          (cs->style & ES_MULTILINE) != 0, &s->lastPara);
      s->textLength = TextLength(s, 0, Size(s));
      Layout(hwnd, s);
      return r;
    }
    case WM_NCDESTROY:
      if (s->focus) DestroyCaret();
      for (FontInfo& fi : s->fonts) DropFont(fi);
      DropBand(s);
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      auto* msg = reinterpret_cast<MSG*>(lParam);
      if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && Multi(hwnd) && (StyleOf(hwnd) & ES_WANTRETURN))
        code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_SETTEXT:
      SetText(hwnd, s, lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
      return TRUE;
    case WM_GETTEXT: return qctl::CopyTextOut(Text(s, 0, Size(s), true), wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(s->textLength);
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      FontToDefault(s, s->font);
      Changed(hwnd, s, false);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SIZE:
      Layout(hwnd, s);
      ScrollCaret(hwnd, s);
      Redraw(hwnd);
      return 0;
    case WM_ENABLE:
    case WM_STYLECHANGED:
      Layout(hwnd, s);
      Redraw(hwnd);
      return 0;
    case WM_ERASEBKGND:
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return qctl::PaintMessages(hwnd, message, wParam, [&](HDC hdc) { Paint(hwnd, hdc, s); });
    case WM_SETFOCUS:
      s->focus = true;
      s->caretHeight = 0;  // the caret is the focus window's: make ours
      CaretShape(hwnd, s);
      Redraw(hwnd);
      qctl::NotifyParent(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focus = false;
      s->selecting = false;
      s->pendingLead = 0;
      s->caretHeight = 0;
      DestroyCaret();
      Redraw(hwnd);
      qctl::NotifyParent(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN:
      KeyDown(hwnd, s, static_cast<UINT>(wParam));
      return 0;
    case WM_CHAR:
      Char(hwnd, s, static_cast<UINT>(wParam));
      return 0;
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(wParam) == hwnd && LOWORD(lParam) == HTCLIENT) {
        POINT pt;
        GetCursorPos(&pt);
        ScreenToClient(hwnd, &pt);
        int over = -1;
        CharFromPos(hwnd, s, pt, &over);
        if (over >= 0 && IsLink(s, over)) {
          if (LinkNotify(hwnd, s, message, wParam, lParam)) return TRUE;
          SetCursor(LoadCursor(nullptr, IDC_HAND));
          return TRUE;
        }
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_LBUTTONDOWN: {
      if (LinkNotify(hwnd, s, message, wParam, lParam)) return 0;
      if (!s->focus) SetFocus(hwnd);
      if (!IsWindow(hwnd)) return 0;
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      int at = CharFromPos(hwnd, s, pt);
      SetSel(hwnd, s, (wParam & MK_SHIFT) ? s->anchor : at, at);
      s->selecting = true;
      SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->selecting && GetCapture() == hwnd) {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        SetSel(hwnd, s, s->anchor, CharFromPos(hwnd, s, pt));
      } else {
        LinkNotify(hwnd, s, message, wParam, lParam);
      }
      return 0;
    case WM_LBUTTONUP:
      if (s->selecting) {
        s->selecting = false;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      LinkNotify(hwnd, s, message, wParam, lParam);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      if (LinkNotify(hwnd, s, message, wParam, lParam)) return 0;
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_CAPTURECHANGED:
      s->selecting = false;
      return 0;
    case WM_LBUTTONDBLCLK: {
      if (LinkNotify(hwnd, s, message, wParam, lParam)) return 0;
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      int at = CharFromPos(hwnd, s, pt), b = at, e = at;
      while (b > 0 && WordChar(s, b - 1)) --b;
      while (e < Size(s) && WordChar(s, e)) ++e;
      SetSel(hwnd, s, b, e);
      return 0;
    }
    case WM_VSCROLL:
      VScroll(hwnd, s, wParam);
      return 0;
    case WM_HSCROLL:
      HScroll(hwnd, s, wParam);
      return 0;
    case WM_MOUSEWHEEL: {
      int lines = -GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3;
      ScrollTo(hwnd, s, s->firstLine + lines);
      return 0;
    }
    case WM_CUT:
      if (!ReadOnly(hwnd)) {
        Copy(hwnd, s);
        Clear(hwnd, s);
      }
      return 0;
    case WM_COPY: Copy(hwnd, s); return 0;
    case WM_PASTE: Paste(hwnd, s); return 0;
    case WM_CLEAR: Clear(hwnd, s); return 0;
    case WM_UNDO:
    case EM_UNDO: {
      bool could = s->canUndo && !ReadOnly(hwnd);
      Undo(hwnd, s);
      return could;
    }
    case EM_CANUNDO: return s->canUndo;
    case EM_EMPTYUNDOBUFFER:
      s->canUndo = false;
      s->undoCells.clear();
      return 0;
    case EM_CANPASTE: return !ReadOnly(hwnd) && IsClipboardFormatAvailable(CF_TEXT);
    case EM_GETSEL:
      return qctl::AnswerGetSel(static_cast<DWORD>(SelMin(s)), static_cast<DWORD>(SelMax(s)), wParam, lParam);
    case EM_EXGETSEL:
      if (lParam) *reinterpret_cast<CHARRANGE*>(lParam) = CHARRANGE{SelMin(s), SelMax(s)};
      return 0;
    case EM_SETSEL:
    case EM_EXSETSEL: {
      LONG from, to;
      if (message == EM_SETSEL) {
        from = static_cast<LONG>(wParam), to = static_cast<LONG>(lParam);
      } else {
        if (!lParam) return SelMax(s);
        from = reinterpret_cast<const CHARRANGE*>(lParam)->cpMin, to = reinterpret_cast<const CHARRANGE*>(lParam)->cpMax;
      }
      if (from < 0) {
        // No selection: the caret stays where the selection ended.
        SetSel(hwnd, s, SelMax(s), SelMax(s), false);
      } else {
        if (from == 0 && to == -1) to = Size(s);
        if (to < 0) to = Size(s);
        // The caret goes to the end of the selection, whichever way it was given.
        if (message == EM_EXSETSEL && from > to) std::swap(from, to);
        SetSel(hwnd, s, std::min<LONG>(from, Size(s)), std::min<LONG>(to, Size(s)), false);
      }
      return SelMax(s);
    }
    case EM_HIDESELECTION:
      if (s->hideSel != (wParam != 0)) {
        s->hideSel = wParam != 0;
        Redraw(hwnd);
      }
      return 0;
    case EM_SCROLLCARET:
      ScrollCaret(hwnd, s);
      Redraw(hwnd);
      return 0;
    case EM_REPLACESEL:
      if (!ReplaceSel(hwnd, s, lParam ? reinterpret_cast<LPCSTR>(lParam) : "", wParam != 0, Origin::kProgram))
        ScrollCaret(hwnd, s);
      return 0;
    case EM_GETSELTEXT: {
      auto* buf = reinterpret_cast<LPSTR>(lParam);
      if (!buf) return 0;
      std::string t = Text(s, SelMin(s), SelMax(s), false);
      memcpy(buf, t.c_str(), t.size() + 1);
      return static_cast<LRESULT>(t.size());
    }
    case EM_SELECTIONTYPE:
      if (SelMin(s) == SelMax(s)) return SEL_EMPTY;
      return SEL_TEXT | (SelMax(s) - SelMin(s) > 1 ? SEL_MULTICHAR : 0);
    case EM_GETTEXTRANGE: {
      auto* tr = reinterpret_cast<TEXTRANGEA*>(lParam);
      if (!tr || !tr->lpstrText) return 0;
      LONG from = tr->chrg.cpMin, to = tr->chrg.cpMax;
      if (to == -1) to = Size(s);
      if (from < 0 || from > to || from > Size(s)) {
        tr->lpstrText[0] = 0;
        return 0;
      }
      std::string t = Text(s, from, std::min<LONG>(to, Size(s)), false);
      memcpy(tr->lpstrText, t.c_str(), t.size() + 1);
      return static_cast<LRESULT>(t.size());
    }
    case EM_GETMODIFY: return s->modified;
    case EM_SETMODIFY: s->modified = wParam != 0; return 0;
    case EM_GETLINECOUNT: return static_cast<LRESULT>(s->lines.size());
    case EM_LINEINDEX: {
      int li = static_cast<int>(wParam);
      if (li < 0) li = LineFromChar(s, s->caret);
      if (li >= static_cast<int>(s->lines.size())) return -1;
      return s->lines[static_cast<size_t>(li)].start;
    }
    case EM_LINELENGTH: {
      int at = static_cast<int>(wParam);
      if (at < 0) {
        if (SelMin(s) == SelMax(s)) return s->lines[static_cast<size_t>(LineFromChar(s, s->caret))].len;
        const Line& first = s->lines[static_cast<size_t>(LineFromChar(s, SelMin(s)))];
        const Line& last = s->lines[static_cast<size_t>(LineFromChar(s, SelMax(s)))];
        return (SelMin(s) - first.start) + std::max(0, last.start + last.len - SelMax(s));
      }
      if (at > Size(s)) return 0;
      return s->lines[static_cast<size_t>(LineFromChar(s, at))].len;
    }
    case EM_LINEFROMCHAR:
    case EM_EXLINEFROMCHAR: {
      auto at = static_cast<LONG>(message == EM_LINEFROMCHAR ? static_cast<LONG>(wParam) : static_cast<LONG>(lParam));
      return LineFromChar(s, at < 0 ? SelMin(s) : std::min<LONG>(at, Size(s)));
    }
    case EM_GETLINE: {
      int li = static_cast<int>(wParam);
      auto* buf = reinterpret_cast<LPSTR>(lParam);
      if (!buf || li < 0 || li >= static_cast<int>(s->lines.size())) return 0;
      const Line& l = s->lines[static_cast<size_t>(li)];
      return qctl::CopyLineOut(Text(s, l.start, l.start + l.len + l.brk, false), buf);
    }
    case EM_LIMITTEXT:
    case EM_EXLIMITTEXT: {
      auto v = static_cast<LONG>(message == EM_LIMITTEXT ? static_cast<LONG>(wParam) : static_cast<LONG>(lParam));
      s->limit = v > 0 ? v : kResetLimit;
      return 0;
    }
    case EM_GETLIMITTEXT: return s->limit;
    case EM_SETREADONLY:
      qctl::SetStyleBit(hwnd, ES_READONLY, wParam != 0);
      Redraw(hwnd);
      return TRUE;
    case EM_GETOPTIONS:
      return StyleOf(hwnd) & (ECO_AUTOVSCROLL | ECO_AUTOHSCROLL | ECO_NOHIDESEL | ECO_READONLY | ECO_WANTRETURN |
                              ECO_SAVESEL | ECO_SELECTIONBAR);
    case EM_SETOPTIONS: {
      DWORD mask = ECO_AUTOVSCROLL | ECO_AUTOHSCROLL | ECO_NOHIDESEL | ECO_READONLY | ECO_WANTRETURN | ECO_SAVESEL |
                   ECO_SELECTIONBAR;
      DWORD st = StyleOf(hwnd), cur = st & mask, v = static_cast<DWORD>(lParam) & mask;
      switch (wParam) {
        case ECOOP_SET: cur = v; break;
        case ECOOP_OR: cur |= v; break;
        case ECOOP_AND: cur &= v; break;
        case ECOOP_XOR: cur ^= v; break;
        default: return 0;
      }
      SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>((st & ~mask) | cur));
      Layout(hwnd, s);
      Redraw(hwnd);
      return cur;
    }
    case EM_GETTEXTLENGTHEX: {
      auto* g = reinterpret_cast<const GETTEXTLENGTHEX*>(wParam);
      if (!g) return 0;
      if (g->flags & GTL_NUMBYTES) return static_cast<LRESULT>(s->textLength);
      int breaks = 0;
      if (g->flags & GTL_USECRLF)
        for (const Cell& c : s->cells) breaks += c.Is('\r');
      return Size(s) + breaks;
    }
    case EM_FORMATRANGE: return FormatRange(s, reinterpret_cast<const FORMATRANGE*>(lParam), wParam != 0);
    case EM_DISPLAYBAND: {
      // The band of the last EM_FORMATRANGE, drawn on that message's device at the place given.
      auto* rc = reinterpret_cast<const RECT*>(lParam);
      if (!rc || !s->band.dc) return FALSE;
      s->band.rc = *rc;
      DrawBand(s, s->band.dc);
      return TRUE;
    }
    case EM_REQUESTRESIZE:
      RequestResize(hwnd, s, true);
      return 0;
    case EM_SETTARGETDEVICE:
      s->noWrap = lParam == 1;
      Layout(hwnd, s);
      ScrollCaret(hwnd, s);
      Redraw(hwnd);
      return TRUE;
    case EM_SETBKGNDCOLOR: {
      COLORREF old = Background(s);
      s->bkSystem = wParam != 0;
      s->bk = static_cast<COLORREF>(lParam);
      Redraw(hwnd);
      return old;
    }
    case EM_SETEVENTMASK: {
      DWORD old = s->eventMask;
      s->eventMask = static_cast<DWORD>(lParam);
      return old;
    }
    case EM_GETEVENTMASK: return s->eventMask;
    case EM_AUTOURLDETECT:
      if (wParam > 1) return E_INVALIDARG;
      s->autoUrl = wParam != 0;
      DetectUrls(s);
      Redraw(hwnd);
      return 0;
    case EM_GETAUTOURLDETECT: return s->autoUrl;
    case EM_SETCHARFORMAT:
      if (!ValidCharFormat(lParam)) return 0;
      return SetCharFormat(hwnd, s, wParam, reinterpret_cast<const CHARFORMATA*>(lParam));
    case EM_GETCHARFORMAT:
      if (!ValidCharFormat(lParam)) return 0;
      return GetCharFormat(s, wParam, reinterpret_cast<CHARFORMATA*>(lParam));
    case EM_SETPARAFORMAT:
      if (!ValidParaFormat(lParam)) return FALSE;
      return SetParaFormat(hwnd, s, reinterpret_cast<const PARAFORMAT*>(lParam));
    case EM_GETPARAFORMAT:
      if (!ValidParaFormat(lParam)) return 0;
      return GetParaFormat(s, reinterpret_cast<PARAFORMAT*>(lParam));
    case EM_STREAMIN: return StreamIn(hwnd, s, wParam, reinterpret_cast<EDITSTREAM*>(lParam));
    case EM_STREAMOUT: return StreamOut(s, wParam, reinterpret_cast<EDITSTREAM*>(lParam));
    case EM_GETFIRSTVISIBLELINE: return s->firstLine;
    case EM_LINESCROLL:
      if (!Wraps(hwnd, s) && wParam) HScroll(hwnd, s, MAKEWPARAM(SB_THUMBPOSITION, std::max(0, s->xOffset + static_cast<int>(wParam) * 8)));
      ScrollTo(hwnd, s, s->firstLine + static_cast<int>(lParam));
      return TRUE;
    case EM_SCROLL: {
      int before = s->firstLine;
      VScroll(hwnd, s, wParam);
      return MAKELONG(s->firstLine - before, TRUE);
    }
    case EM_POSFROMCHAR: {
      // The newer form passes a POINTL to fill and the index in lParam; an index in wParam
      // is never past the end of the text.
      if (wParam > 0xFFFF && wParam > static_cast<WPARAM>(Size(s))) {
        auto* p = reinterpret_cast<POINT*>(wParam);
        LONG at = static_cast<LONG>(lParam);
        if (at < 0 || at > Size(s)) return 0;
        *p = PosFromChar(hwnd, s, at);
        return 0;
      }
      if (static_cast<LONG>(wParam) > Size(s)) return -1;
      POINT p = PosFromChar(hwnd, s, static_cast<int>(wParam));
      return MAKELONG(static_cast<short>(p.x), static_cast<short>(p.y));
    }
    case EM_CHARFROMPOS: {
      if (!lParam) return 0;
      return CharFromPos(hwnd, s, *reinterpret_cast<const POINT*>(lParam));
    }
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

[[maybe_unused]] const ATOM registeredRichEdit = qctl::RegisterControlClass(RICHEDIT_CLASS, qctl::StateProc<RichState, RichEditProc>, CS_DBLCLKS, IDC_IBEAM);
[[maybe_unused]] const ATOM registeredRichEdit10 = qctl::RegisterControlClass(RICHEDIT_CLASS10A, qctl::StateProc<RichState, RichEditProc>, CS_DBLCLKS, IDC_IBEAM);

}  // namespace
