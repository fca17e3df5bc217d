// The "Edit" class: single-line and multi-line text entry over GBK text. A double-byte
// character is one character everywhere: the caret, the selection, Backspace and Delete,
// the limit and the password mask never split it. Multi-line edits keep their lines
// separated by "\r\n" and wrap words at the right edge unless they scroll horizontally.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/base/Mbcs.h"
#include "platform/controls/basic/ControlUtil.h"

namespace {

// Counted in bytes, since ReplaceSel compares it with text.size(): 30000 is room for 15000
// double-byte characters.
constexpr UINT kDefaultLimit = 30000;
constexpr UINT kMaxLimit = 0x7FFFFFFE;

// Lines cover the text without gaps: start + len + brk is where the next one starts. "ab\r\ncd"
// gives {0,2,2} and {4,2,0}. The offsets point into EditState::text and are stale after a change
// to it until Layout runs again.
struct Line {
  size_t start = 0;
  size_t len = 0;    // bytes shown, without the line break
  size_t brk = 0;    // bytes of the break after it: 2 for "\r\n", 1 for "\n", 0 when wrapped or last
};

// The text is the source and `lines` is derived from it, so a change to the text, font, margins,
// rectangle or wrapping style has to be followed by Layout before any position is looked up.
// Positions are byte offsets into the text.
struct EditState {
  std::string text;
  // The anchor is the end that stays put while a selection grows, the caret the end that moves.
  // Either may be the larger, so ranges go through SelMin and SelMax.
  size_t anchor = 0, caret = 0;
  UINT limit = kDefaultLimit;
  bool modified = false;
  char passwordChar = 0;
  HFONT font = nullptr;
  int leftMargin = 1, rightMargin = 1;
  int xOffset = 0;      // pixels scrolled to the left
  int firstLine = 0;    // multi-line: the top visible line
  // A client x, or -1 when no vertical move is under way.
  int goalX = -1;       // multi-line: the column Up and Down keep to
  // Layout leaves at least one entry even for empty text; the lookups below index it without
  // checking.
  std::vector<Line> lines;
  bool focus = false;
  bool inDialog = false;  // asked WM_GETDLGCODE with a message: a dialog drives the keys
  bool selecting = false;
  bool rectSet = false;
  RECT rect{};          // the formatting rectangle (EM_SETRECT), client coordinates
  int lineHeight = 16;
  BYTE pendingLead = 0;  // the first byte of a double-byte character typed
  // The last change, undone by swapping it back.
  bool canUndo = false;
  // The whole text from before the change, not a difference.
  std::string undoText;
  size_t undoAnchor = 0, undoCaret = 0;
  LONG_PTR wordBreakProc = 0;
};

using qctl::StyleOf;
bool Multi(HWND hwnd) { return (StyleOf(hwnd) & ES_MULTILINE) != 0; }
// Either horizontal scrolling style turns wrapping off. Only then can xOffset be other than 0 in a
// multi-line edit, as ScrollCaret resets it otherwise.
bool Wraps(HWND hwnd) {
  DWORD st = StyleOf(hwnd);
  return (st & ES_MULTILINE) && !(st & (ES_AUTOHSCROLL | WS_HSCROLL));
}

size_t SelMin(const EditState* s) { return std::min(s->anchor, s->caret); }
size_t SelMax(const EditState* s) { return std::max(s->anchor, s->caret); }

// A DC of the control with its font selected, for measuring.
class FontDC {
 public:
  FontDC(HWND hwnd, HFONT font) : hwnd_(hwnd), dc_(GetDC(hwnd)) { old_ = SelectObject(dc_, qctl::FontOr(font)); }
  ~FontDC() {
    // The former font goes back in before the release, so the DC is not returned with the
    // control's font still selected.
    SelectObject(dc_, old_);
    ReleaseDC(hwnd_, dc_);
  }
  operator HDC() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
  HGDIOBJ old_;
};

// The area text is laid out and clipped in. A rectangle given by the program is taken as it is,
// without margins; otherwise it is worked out anew from the client area, so it follows a resize by
// itself.
RECT FormatRect(HWND hwnd, EditState* s) {
  RECT rc;
  if (s->rectSet) return s->rect;
  GetClientRect(hwnd, &rc);
  rc.left += s->leftMargin;
  rc.right -= s->rightMargin;
  if (!Multi(hwnd)) {
    // A single line sits at the top, or in the middle of a taller box.
    int h = rc.bottom - rc.top;
    // The shift is 0 or 1 pixel: a 20 pixel box with 16 pixel lines gives (20 - 16) / 2 = 2, held
    // to 1, and a box lower than the line gives 0.
    rc.top += std::max(0, std::min(1, (h - s->lineHeight) / 2));
  } else {
    rc.top += 1;
  }
  // Margins wider than the window leave an empty rectangle, not an inverted one with a negative
  // width.
  if (rc.right < rc.left) rc.right = rc.left;
  return rc;
}

// x of every byte position of a line, from the line's start (size len + 1). Positions inside a
// double-byte character share the x of its start.
std::vector<int> LineXs(HDC dc, const EditState* s, const Line& line) {
  std::vector<int> xs(line.len + 1, 0);
  if (line.len == 0) return xs;
  const char* p = s->text.data() + line.start;
  // Each character, single or double-byte, takes the width of one mask character. With a mask 8
  // pixels wide, a letter followed by a double-byte character gives 0, 8, 8, 16.
  if (s->passwordChar) {
    SIZE one{};
    GetTextExtentPoint32(dc, &s->passwordChar, 1, &one);
    int x = 0;
    for (size_t k = 0; k < line.len;) {
      size_t n = qctl::NextChar(s->text, line.start + k) - (line.start + k);
      for (size_t j = 1; j < n; ++j) xs[k + j] = x;
      x += one.cx;
      k += n;
      xs[k] = x;
    }
    return xs;
  }
  std::vector<int> dx(line.len, 0);
  SIZE sz{};
  // Without a pointer for the fitting count the -1 limit is ignored, so dx receives the running
  // width after each byte of the whole line.
  GetTextExtentExPoint(dc, p, static_cast<int>(line.len), -1, nullptr, dx.data(), &sz);
  for (size_t k = 0; k < line.len;) {
    size_t n = qctl::NextChar(s->text, line.start + k) - (line.start + k);
    for (size_t j = 1; j < n && k + j <= line.len; ++j) xs[k + j] = xs[k];
    // dx holds widths up to and including a byte, so the x after a character is the entry of its
    // last byte. A letter of 8 pixels and a double-byte character of 16 give xs = 0, 8, 8, 24.
    xs[k + n] = dx[k + n - 1];
    k += n;
  }
  return xs;
}

int LineWidth(HDC dc, const EditState* s, const Line& line) { return LineXs(dc, s, line).back(); }

// Rebuilds all lines from the text, paragraph by paragraph, measuring with the control's font. It
// leaves caret and scroll position alone; ScrollCaret, run after it, fits those to the new lines.
void Layout(HWND hwnd, EditState* s) {
  s->lines.clear();
  const std::string& t = s->text;
  if (!Multi(hwnd)) {
    // One entry spans the whole text, any line breaks included, so code that looks up a line works
    // for single-line edits too.
    s->lines.push_back(Line{0, t.size(), 0});
    return;
  }
  FontDC dc(hwnd, s->font);
  RECT fr = FormatRect(hwnd, s);
  int width = std::max<int>(1, fr.right - fr.left);
  bool wrap = Wraps(hwnd);
  size_t pos = 0;
  for (;;) {
    // A plain byte search is enough: the second byte of a GBK character is 0x40 or higher, so it
    // can't be mistaken for '\n'.
    size_t nl = t.find('\n', pos);
    size_t end = nl == std::string::npos ? t.size() : nl;
    size_t brk = nl == std::string::npos ? 0 : 1;
    // The '\r' is taken out of the shown part and counted in the break. The test against pos keeps
    // an empty paragraph from looking back at a byte before its own start.
    if (brk && end > pos && t[end - 1] == '\r') --end, brk = 2;
    // One paragraph [pos, end), wrapped into lines.
    size_t p = pos;
    // Each round splits off one full line; the loop ends when the rest fits, and that rest is
    // added after it. An empty paragraph skips the loop and still gets its empty line.
    while (wrap && end - p > 0) {
      int fit = 0;
      GetTextExtentExPoint(dc, t.data() + p, static_cast<int>(end - p), width, &fit, nullptr, nullptr);
      if (static_cast<size_t>(fit) >= end - p) break;
      size_t cut = p + static_cast<size_t>(fit);
      // If the width is less than one character, fit is 0. Without this step cut would equal p and
      // the loop would never advance.
      if (fit <= 0) cut = qctl::NextChar(t, p);  // at least one character a line
      // Break at the last place before the first character that does not fit where the
      // line-break rule allows one, else inside the word.
      size_t brk = 0;
      // q runs up to and including cut, because a break just before the first character that does
      // not fit keeps everything that fits on the line. The inner brk is a position in the text
      // and hides the paragraph's break length of the same name.
      for (size_t q = p, prev = 0, prevLen = 0; q <= cut && q < end;) {
        size_t n = qctl::NextChar(t, q) - q;
        if (q > p && QLineMayBreak(QGbkCharCode(t.data() + prev, prevLen), QGbkCharCode(t.data() + q, n))) brk = q;
        prev = q, prevLen = n;
        q += n;
      }
      // 0 means that no allowed place was found; the cut then stays inside the word.
      if (brk > p) cut = brk;
      while (cut < end && t[cut] == ' ') ++cut;  // spaces at a wrap stay on the line
      // No break bytes follow a wrapped line. If the cut falls at 2 in "ab cd", the space is taken
      // along, the line is {0,3,0} and the next one starts at 3.
      s->lines.push_back(Line{p, cut - p, 0});
      p = cut;
    }
    // The last line of the paragraph carries its break length, here the outer brk again.
    s->lines.push_back(Line{p, end - p, brk});
    // A text that ends in a line break goes round once more with pos at its end, which adds the
    // empty last line the caret can stand on: "a\r\n" gives {0,1,2} and {3,0,0}.
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
}

int LineFromChar(const EditState* s, size_t i) {
  int n = static_cast<int>(s->lines.size());
  for (int k = 0; k < n; ++k) {
    const Line& l = s->lines[k];
    size_t next = l.start + l.len + l.brk;
    if (i < next || k == n - 1) return k;
    // A position at a wrap belongs to the next line.
  }
  return n - 1;
}

// How far a centred or right-aligned line is moved to the right. With 100 pixels of room a line of
// 40 moves 30 or 60. A line that fills the room starts at the left edge, so scrolling by xOffset
// works from there.
int AlignOffset(HWND hwnd, HDC dc, EditState* s, const Line& line, const RECT& fr) {
  DWORD st = StyleOf(hwnd) & (ES_CENTER | ES_RIGHT);
  if (!st) return 0;
  int w = LineWidth(dc, s, line), room = fr.right - fr.left;
  if (w >= room) return 0;
  return st == ES_CENTER ? (room - w) / 2 : room - w;
}

// Client coordinates of the top left of a character, with both scroll positions taken off. The
// result can lie outside the visible area, which ScrollCaret relies on to see how far to scroll.
POINT PosFromChar(HWND hwnd, EditState* s, size_t i) {
  FontDC dc(hwnd, s->font);
  RECT fr = FormatRect(hwnd, s);
  int li = LineFromChar(s, i);
  const Line& line = s->lines[li];
  // The inner min keeps the unsigned subtraction from going below 0; the outer one puts a position
  // inside the line break at the end of the shown text.
  size_t off = std::min(i - std::min(i, line.start), line.len);
  std::vector<int> xs = LineXs(dc, s, line);
  int x = fr.left - s->xOffset + AlignOffset(hwnd, dc, s, line, fr) + xs[off];
  int y = fr.top + (Multi(hwnd) ? (li - s->firstLine) * s->lineHeight : 0);
  return POINT{x, y};
}

// The counterpart of PosFromChar. Points outside the text are drawn to the nearest line and to its
// start or end, so dragging beyond the window gives usable positions.
size_t CharFromPos(HWND hwnd, EditState* s, POINT pt, int* lineOut = nullptr) {
  FontDC dc(hwnd, s->font);
  RECT fr = FormatRect(hwnd, s);
  int li = 0;
  if (Multi(hwnd)) {
    int rel = pt.y - fr.top;
    // Rounds down above the rectangle too, where plain division would round towards 0. With 16
    // pixel lines -1 and -16 are one line up, and -17 is two.
    li = s->firstLine + (rel < 0 ? -1 - (-rel - 1) / s->lineHeight : rel / s->lineHeight);
    li = std::clamp(li, 0, static_cast<int>(s->lines.size()) - 1);
  }
  if (lineOut) *lineOut = li;
  const Line& line = s->lines[li];
  std::vector<int> xs = LineXs(dc, s, line);
  int x = pt.x - fr.left + s->xOffset - AlignOffset(hwnd, dc, s, line, fr);
  size_t best = 0;
  for (size_t k = 0; k < line.len;) {
    size_t n = qctl::NextChar(s->text, line.start + k) - (line.start + k);
    // The left half of a character means the position before it, the right half the one after. For
    // a character from 10 to 18 the middle is 14: x = 13 stays before it and x = 14 goes past it.
    int mid = (xs[k] + xs[k + n]) / 2;
    if (x < mid) break;
    k += n;
    best = k;
  }
  return line.start + best;
}

// Counts whole lines only: 40 pixels with 16 pixel lines make 2. At least 1, so paging moves even
// in a very low box.
int VisibleLines(HWND hwnd, EditState* s) {
  RECT fr = FormatRect(hwnd, s);
  return std::max(1, static_cast<int>((fr.bottom - fr.top) / s->lineHeight));
}

void UpdateScrollBars(HWND hwnd, EditState* s) {
  DWORD st = StyleOf(hwnd);
  if (st & WS_VSCROLL) {
    // With a page size, Windows lets the thumb go no further than max - page + 1: 10 lines and a
    // page of 4 stop at 6, the same as lines - page in Scroll. A bar that isn't needed is greyed
    // instead of hidden, so the client width, and with it the wrapping, stays the same.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0,
                  static_cast<int>(s->lines.size()) - 1, static_cast<UINT>(VisibleLines(hwnd, s)), s->firstLine, 0};
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
  }
  if (st & WS_HSCROLL) {
    FontDC dc(hwnd, s->font);
    int widest = 0;
    // Measures all lines on each call, so with WS_HSCROLL the cost of an edit or caret move grows
    // with the whole text.
    for (const Line& l : s->lines) widest = std::max(widest, LineWidth(dc, s, l));
    RECT fr = FormatRect(hwnd, s);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, widest,
                  static_cast<UINT>(std::max<LONG>(1, fr.right - fr.left)), s->xOffset, 0};
    SetScrollInfo(hwnd, SB_HORZ, &si, TRUE);
  }
}

void PlaceCaret(HWND hwnd, EditState* s) {
  // SetCaretPos moves whatever caret the thread has, so without the focus it could move another
  // control's.
  if (!s->focus) return;
  POINT p = PosFromChar(hwnd, s, s->caret);
  SetCaretPos(p.x, p.y);
}

// Scrolls so that the caret shows; notifies the parent of scrolling.
void ScrollCaret(HWND hwnd, EditState* s) {
  RECT fr = FormatRect(hwnd, s);
  bool multi = Multi(hwnd);
  if (multi) {
    int li = LineFromChar(s, s->caret), vis = VisibleLines(hwnd, s);
    int old = s->firstLine;
    if (li < s->firstLine) s->firstLine = li;
    else if (li >= s->firstLine + vis) s->firstLine = li - vis + 1;
    if (old != s->firstLine) qctl::NotifyParent(hwnd, EN_VSCROLL);
  }
  if (!Wraps(hwnd)) {
    // p.x already has the present xOffset taken off, which is why that offset is passed along with
    // it.
    POINT p = PosFromChar(hwnd, s, s->caret);
    int old = s->xOffset;
    s->xOffset = qctl::OffsetShowing(p.x, fr.left, fr.right, s->xOffset);
    if (old != s->xOffset && multi) qctl::NotifyParent(hwnd, EN_HSCROLL);
  } else {
    // Wrapped lines have nothing to the right; this also clears an offset left from before
    // wrapping was on.
    s->xOffset = 0;
  }
  // Both read the scroll positions, so they come after these are settled.
  UpdateScrollBars(hwnd, s);
  PlaceCaret(hwnd, s);
}

using qctl::Redraw;

// Sets both ends for keys, mouse and EM_SETSEL. Positions past the text are drawn back to its end,
// and one inside a double-byte character goes to the character's start. goalX is left alone;
// KeyDown decides whether it survives.
void SetSel(HWND hwnd, EditState* s, size_t anchor, size_t caret, bool scroll = true) {
  anchor = qctl::CharStart(s->text, std::min(anchor, s->text.size()));
  caret = qctl::CharStart(s->text, std::min(caret, s->text.size()));
  if (anchor != s->anchor || caret != s->caret) Redraw(hwnd);
  s->anchor = anchor;
  s->caret = caret;
  if (scroll) ScrollCaret(hwnd, s);
  else PlaceCaret(hwnd, s);
}

// Cuts what would go over the limit, never half a character.
std::string FitLimit(const std::string& s, size_t room) {
  if (s.size() <= room) return s;
  // If the room ends inside a double-byte character, the whole character is left out: a letter and
  // a double-byte character with room for 2 bytes keep only the letter.
  size_t cut = qctl::CharStart(s, room);
  if (cut > room) cut = 0;
  return s.substr(0, cut);
}

// User input is cut at the first line break in a single line and has to fit the box without
// ES_AUTOHSCROLL. A program's text skips both checks, but the limit and the case styles apply to
// it as well.
enum class Origin { kUser, kProgram };

// Replaces the selection with `insert`. Typing, pasting and EM_REPLACESEL come here; the
// text given is already GBK bytes. Returns false when nothing could be inserted.
bool ReplaceSel(HWND hwnd, EditState* s, std::string insert, bool undoable, Origin origin) {
  DWORD st = StyleOf(hwnd);
  if (!Multi(hwnd) && origin == Origin::kUser) {
    // Typed or pasted into one line: text from the first line break on is dropped. A program's
    // EM_REPLACESEL keeps its text whole, line breaks included.
    size_t brk = insert.find_first_of("\r\n");
    if (brk != std::string::npos) insert.resize(brk);
  }
  if (st & ES_UPPERCASE) {
    // Stepping by characters passes over second bytes, which can have the value of an ASCII
    // letter; changing one would turn the character into another.
    for (size_t i = 0; i < insert.size(); i = qctl::NextChar(insert, i))
      if (!IsDBCSLeadByte(static_cast<BYTE>(insert[i]))) insert[i] = static_cast<char>(toupper(static_cast<BYTE>(insert[i])));
  } else if (st & ES_LOWERCASE) {
    for (size_t i = 0; i < insert.size(); i = qctl::NextChar(insert, i))
      if (!IsDBCSLeadByte(static_cast<BYTE>(insert[i]))) insert[i] = static_cast<char>(tolower(static_cast<BYTE>(insert[i])));
  }
  size_t a = SelMin(s), b = SelMax(s);
  // The selection is about to go, so its bytes count as free: a limit of 10, a full text of 10 and
  // 3 selected bytes leave keep = 7 and room for 3.
  size_t keep = s->text.size() - (b - a);
  // SetText doesn't look at the limit, and the limit can be lowered later, so the text may already
  // be longer. The comparison keeps the unsigned subtraction from wrapping round to a huge room.
  size_t room = s->limit > keep ? s->limit - keep : 0;
  bool truncated = false;
  if (insert.size() > room) {
    insert = FitLimit(insert, room);
    truncated = true;
  }
  // The new text is built on the side, so s->text and the undo copy are still untouched if nothing
  // is inserted.
  std::string next = s->text.substr(0, a) + insert + s->text.substr(b);
  // A single line without automatic scrolling takes no more than it can show.
  if (origin == Origin::kUser && !Multi(hwnd) && !(st & ES_AUTOHSCROLL) && !insert.empty()) {
    FontDC dc(hwnd, s->font);
    RECT fr = FormatRect(hwnd, s);
    int room_px = fr.right - fr.left;
    // A throwaway state for measuring: besides the DC and the line, LineXs reads only the text and
    // the mask character.
    EditState probe;
    probe.passwordChar = s->passwordChar;
    // Takes characters off the end of the insertion until the whole line, with the text after the
    // selection, fits. If the old text alone is already too wide, nothing of the insertion is
    // left.
    while (!insert.empty()) {
      probe.text = s->text.substr(0, a) + insert + s->text.substr(b);
      if (LineWidth(dc, &probe, Line{0, probe.text.size(), 0}) <= room_px) break;
      insert.resize(qctl::PrevChar(insert, insert.size()));
      truncated = true;
    }
    next = s->text.substr(0, a) + insert + s->text.substr(b);
  }
  // Sent before the early return, so the parent hears of it even when not a single character went
  // in.
  if (truncated) qctl::NotifyParent(hwnd, EN_MAXTEXT);
  // An empty insertion with a selection goes on, which is how Clear, Backspace and Delete remove
  // text.
  if (insert.empty() && a == b) return false;
  if (undoable) {
    // Taken before the swap below, while text, anchor and caret still describe the old state.
    s->undoText = s->text;
    s->undoAnchor = s->anchor;
    s->undoCaret = s->caret;
    s->canUndo = true;
  }
  s->text.swap(next);
  s->anchor = s->caret = a + insert.size();
  s->modified = true;
  s->goalX = -1;
  // The order matters: ScrollCaret looks up the caret in the lines, which still describe the old
  // text until Layout has run. EN_UPDATE goes out before the redraw request and EN_CHANGE after
  // it.
  Layout(hwnd, s);
  ScrollCaret(hwnd, s);
  qctl::NotifyParent(hwnd, EN_UPDATE);
  Redraw(hwnd);
  qctl::NotifyParent(hwnd, EN_CHANGE);
  return true;
}

bool ReadOnly(HWND hwnd) { return (StyleOf(hwnd) & ES_READONLY) != 0; }

void Copy(HWND hwnd, EditState* s) {
  // With a password or without a selection the clipboard keeps what it has.
  if (s->passwordChar || SelMin(s) == SelMax(s)) return;
  qctl::ClipboardSetText(hwnd, s->text.substr(SelMin(s), SelMax(s) - SelMin(s)));
}

void Paste(HWND hwnd, EditState* s) {
  if (ReadOnly(hwnd)) return;
  std::string clip;
  if (!qctl::ClipboardGetText(hwnd, &clip)) return;
  // One other character refuses the whole paste instead of being filtered out: "12a" inserts
  // nothing, and so does a number followed by a line break.
  if (StyleOf(hwnd) & ES_NUMBER) {
    // Only digits are taken, as when typed.
    for (char c : clip)
      if (!isdigit(static_cast<unsigned char>(c))) return;
  }
  ReplaceSel(hwnd, s, clip, true, Origin::kUser);
}

void Clear(HWND hwnd, EditState* s) {
  if (ReadOnly(hwnd) || SelMin(s) == SelMax(s)) return;
  ReplaceSel(hwnd, s, std::string(), true, Origin::kUser);
}

void Undo(HWND hwnd, EditState* s) {
  if (!s->canUndo || ReadOnly(hwnd)) return;
  // Undoing swaps the last change back, so a second undo redoes it.
  std::swap(s->text, s->undoText);
  size_t a = s->anchor, c = s->caret;
  // These positions belong to the text just swapped in; the min keeps them inside it. The present
  // ones are stored in their place for the way back.
  s->anchor = std::min(s->undoAnchor, s->text.size());
  s->caret = std::min(s->undoCaret, s->text.size());
  s->undoAnchor = a;
  s->undoCaret = c;
  // Set even when the undo brings back the text as it was loaded.
  s->modified = true;
  Layout(hwnd, s);
  ScrollCaret(hwnd, s);
  qctl::NotifyParent(hwnd, EN_UPDATE);
  Redraw(hwnd);
  qctl::NotifyParent(hwnd, EN_CHANGE);
}

// i has to be the start of a character, as a second byte would be judged as ASCII. Any lead byte
// counts as part of a word, so a run of double-byte characters is one word, punctuation included.
// The BYTE also keeps isalnum from getting a negative value.
bool IsWordChar(const std::string& t, size_t i) {
  BYTE c = static_cast<BYTE>(t[i]);
  return c >= 0x80 || isalnum(c) || c == '_';
}

// First passes what separates words, then the word itself: in "foo bar " position 8 goes to 4.
size_t WordLeft(const EditState* s, size_t i) {
  const std::string& t = s->text;
  while (i > 0) {
    size_t p = qctl::PrevChar(t, i);
    if (IsWordChar(t, p)) break;
    i = p;
  }
  while (i > 0) {
    size_t p = qctl::PrevChar(t, i);
    if (!IsWordChar(t, p)) break;
    i = p;
  }
  return i;
}

size_t WordRight(const EditState* s, size_t i) {
  const std::string& t = s->text;
  while (i < t.size() && IsWordChar(t, i)) i = qctl::NextChar(t, i);
  while (i < t.size() && !IsWordChar(t, i) && t[i] != '\r' && t[i] != '\n') i = qctl::NextChar(t, i);
  // The loops above stop at a line break, so a move first ends there and only the next one crosses
  // it. In "ab\r\ncd" the caret goes from 0 to 2, then from 2 to 4. The test only works when the
  // starting position is the caret, as KeyDown passes it.
  if (i < t.size() && (t[i] == '\r' || t[i] == '\n') && i == s->caret) i = t[i] == '\r' && i + 1 < t.size() ? i + 2 : i + 1;
  return i;
}

// The position one character to the left or right; a line break is one step.
size_t StepLeft(const EditState* s, size_t i) {
  if (i >= 2 && s->text.compare(i - 2, 2, "\r\n") == 0) return i - 2;
  return qctl::PrevChar(s->text, i);
}
size_t StepRight(const EditState* s, size_t i) {
  // i may be the end of the text, where compare sees an empty rest; beyond that it would throw.
  if (s->text.compare(i, 2, "\r\n") == 0) return i + 2;
  return qctl::NextChar(s->text, i);
}

// Finds the character nearest to goalX on the target line. goalX is set by the first of a series
// of vertical moves, so a caret at x = 120 that passes a line only 40 wide returns to 120 on the
// next long one. On the first or last line the target stays there.
size_t VerticalMove(HWND hwnd, EditState* s, int lines) {
  POINT p = PosFromChar(hwnd, s, s->caret);
  if (s->goalX < 0) s->goalX = p.x;
  int li = std::clamp(LineFromChar(s, s->caret) + lines, 0, static_cast<int>(s->lines.size()) - 1);
  RECT fr = FormatRect(hwnd, s);
  // The same formula as in PosFromChar, so CharFromPos arrives at line li again, even when that
  // line is outside the view.
  POINT q{s->goalX, fr.top + (li - s->firstLine) * s->lineHeight};
  int goal = s->goalX;
  size_t r = CharFromPos(hwnd, s, q);
  s->goalX = goal;
  return r;
}

// A window of the dialog class: only such a parent is closed by Esc or asked for its
// default button (any other window would be destroyed by WM_CLOSE).
bool IsDialogWindow(HWND hwnd) {
  char cls[16] = "";
  return hwnd && GetClassName(hwnd, cls, sizeof cls) && strcmp(cls, WC_DIALOG) == 0;
}

// Tab, Enter and Esc of a multi-line edit in a dialog (which gives it every key): Tab moves
// to the next control, Esc closes the dialog, Enter without ES_WANTRETURN goes to the default
// button. Ctrl with Tab or Enter types the character instead. True when the key was used.
bool DialogKey(HWND hwnd, UINT vk) {
  HWND dialog = GetParent(hwnd);
  if (!dialog) return false;
  bool ctrl = GetKeyState(VK_CONTROL) < 0;
  switch (vk) {
    case VK_ESCAPE:
      // Posted, so the edit is done with this key before the dialog starts to close.
      PostMessage(dialog, WM_CLOSE, 0, 0);
      return true;
    case VK_TAB:
      if (ctrl) return false;
      // With lParam 0, wParam is a direction: nonzero goes to the previous control. Further down
      // TRUE makes it a window handle.
      SendMessage(dialog, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0, 0);
      return true;
    case VK_RETURN: {
      if (ctrl || (StyleOf(hwnd) & ES_WANTRETURN)) return false;
      LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
      // Without a default button Enter is still used up. The WM_CHAR that follows is dropped in
      // Char.
      if (HIWORD(def) != DC_HASDEFID) return true;
      if (HWND button = GetDlgItem(dialog, LOWORD(def))) {
        SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(button), TRUE);
        PostMessage(button, WM_KEYDOWN, VK_RETURN, 0);
      }
      return true;
    }
    default:
      return false;
  }
}

// Moves compute `to` and meet at SetSel below the switch. Keys that edit or do nothing return from
// within it, and ReplaceSel resets goalX for edits.
void KeyDown(HWND hwnd, EditState* s, UINT vk) {
  bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
  bool multi = Multi(hwnd);
  size_t to = s->caret;
  bool vertical = false;
  switch (vk) {
    case VK_LEFT:
      // A plain arrow key with a selection only drops it, and the caret goes to the edge on that
      // side. With Shift or Ctrl it moves from the caret.
      if (!shift && SelMin(s) != SelMax(s) && !ctrl) to = SelMin(s);
      else to = ctrl ? WordLeft(s, s->caret) : StepLeft(s, s->caret);
      break;
    case VK_RIGHT:
      if (!shift && SelMin(s) != SelMax(s) && !ctrl) to = SelMax(s);
      else to = ctrl ? WordRight(s, s->caret) : StepRight(s, s->caret);
      break;
    case VK_HOME:
      // In a multi-line edit this is the line as shown, so the start of a wrapped line, not of its
      // paragraph.
      to = ctrl || !multi ? 0 : s->lines[LineFromChar(s, s->caret)].start;
      break;
    case VK_END: {
      const Line& l = s->lines[LineFromChar(s, s->caret)];
      to = ctrl || !multi ? s->text.size() : l.start + l.len;
      break;
    }
    case VK_UP:
    case VK_DOWN:
      if (!multi) {
        // A single line treats Up and Down as Left and Right.
        to = vk == VK_UP ? StepLeft(s, s->caret) : StepRight(s, s->caret);
        break;
      }
      to = VerticalMove(hwnd, s, vk == VK_UP ? -1 : 1);
      vertical = true;
      break;
    case VK_PRIOR:
    case VK_NEXT:
      if (!multi) return;
      {
        int page = VisibleLines(hwnd, s);
        int delta = vk == VK_PRIOR ? -page : page;
        // Stops where the last page is full: 20 lines, a page of 5 and a first line of 12 give
        // min(17, 15) = 15. ScrollCaret, called through SetSel, changes it again only if the caret
        // would be out of view.
        int top = std::clamp(s->firstLine + delta, 0, std::max(0, static_cast<int>(s->lines.size()) - page));
        int goal = s->goalX;
        to = VerticalMove(hwnd, s, delta);
        s->goalX = goal < 0 ? s->goalX : goal;
        s->firstLine = top;
        vertical = true;
      }
      break;
    case VK_DELETE:
      if (ReadOnly(hwnd)) return;
      if (shift) {
        Copy(hwnd, s);
        Clear(hwnd, s);
        return;
      }
      if (SelMin(s) == SelMax(s)) {
        if (s->caret >= s->text.size()) return;
        // Deleting works by selecting the next character, or a whole "\r\n", and replacing it with
        // nothing. ReplaceSel stores this anchor for undo, so the character comes back selected.
        s->anchor = StepRight(s, s->caret);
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
  // Any sideways move forgets the column, so the next Up or Down starts from the caret's new x.
  s->goalX = vertical ? goal : -1;
}

void Char(HWND hwnd, EditState* s, UINT ch) {
  BYTE c = static_cast<BYTE>(ch);
  // A double-byte character arrives as two WM_CHAR messages. This comes before the switch because
  // the second byte can equal a letter, which would otherwise be typed by itself. The lead is
  // cleared before anything returns, so a refused character doesn't swallow the next one.
  if (s->pendingLead) {
    std::string two{static_cast<char>(s->pendingLead), static_cast<char>(c)};
    s->pendingLead = 0;
    if (ReadOnly(hwnd) || (StyleOf(hwnd) & ES_NUMBER)) return;
    ReplaceSel(hwnd, s, two, true, Origin::kUser);
    return;
  }
  switch (c) {
    case 3: Copy(hwnd, s); return;                                    // Ctrl+C
    case 22: Paste(hwnd, s); return;                                  // Ctrl+V
    case 24:  // Ctrl+X: a password never leaves, so nothing is cut either
      if (!ReadOnly(hwnd) && !s->passwordChar) {
        Copy(hwnd, s);
        Clear(hwnd, s);
      }
      return;
    case 26: Undo(hwnd, s); return;                                   // Ctrl+Z
    case 8:                                                           // Backspace
      if (ReadOnly(hwnd)) return;
      if (SelMin(s) == SelMax(s)) {
        if (s->caret == 0) return;
        s->anchor = StepLeft(s, s->caret);
      }
      ReplaceSel(hwnd, s, std::string(), true, Origin::kUser);
      return;
    case '\r':
    case '\n':
      if (!Multi(hwnd) || ReadOnly(hwnd)) return;
      // In a dialog, Enter without ES_WANTRETURN went to the default button.
      if (s->inDialog && !(StyleOf(hwnd) & ES_WANTRETURN) && GetKeyState(VK_CONTROL) >= 0) return;
      // Ctrl+Enter arrives as '\n' and Enter as '\r'; both store the pair that Layout and the
      // caret steps treat as one break.
      ReplaceSel(hwnd, s, "\r\n", true, Origin::kUser);
      return;
    case '\t':
      if (!Multi(hwnd) || ReadOnly(hwnd)) return;
      if (s->inDialog && GetKeyState(VK_CONTROL) >= 0) return;  // Tab moved the focus
      ReplaceSel(hwnd, s, "\t", true, Origin::kUser);
      return;
    default:
      break;
  }
  // Read-only is tested before a lead byte is kept. The test above is still needed, since the
  // style can change between the two bytes.
  if (c < 0x20 || c == 0x7F || ReadOnly(hwnd)) return;
  if (IsDBCSLeadByte(c)) {
    s->pendingLead = c;
    return;
  }
  if ((StyleOf(hwnd) & ES_NUMBER) && !isdigit(c)) {

    return;
  }
  ReplaceSel(hwnd, s, std::string(1, static_cast<char>(c)), true, Origin::kUser);
}

// The whole text given is kept, line breaks included even in a single-line edit.
void SetText(HWND hwnd, EditState* s, LPCSTR text) {
  // The text goes in directly, not through ReplaceSel, so neither the limit nor the case styles
  // apply. Null counts as empty.
  s->text = text ? text : "";
  s->anchor = s->caret = 0;
  s->xOffset = 0;
  s->firstLine = 0;
  // The stored copy belongs to the text just replaced.
  s->canUndo = false;
  s->modified = false;
  Layout(hwnd, s);
  ScrollCaret(hwnd, s);
  Redraw(hwnd);
}

void Paint(HWND hwnd, HDC hdc, EditState* s) {
  RECT client;
  GetClientRect(hwnd, &client);
  bool enabled = IsWindowEnabled(hwnd);
  // A read-only or disabled edit asks the parent for the colours of a static control.
  UINT colorMsg = (ReadOnly(hwnd) || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
  HGDIOBJ oldFont = SelectObject(hdc, qctl::FontOr(s->font));
  HBRUSH bg = qctl::CtlColor(hwnd, hdc, colorMsg);
  FillRect(hdc, &client, bg);
  if (!enabled) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  // Read after the parent has had its chance to set colours, and kept because drawing a selected
  // piece changes the colour in the DC.
  COLORREF textColor = GetTextColor(hdc);
  RECT fr = FormatRect(hwnd, s);
  // Saved after the font was selected, so RestoreDC below removes the clipping and only then the
  // caller's font goes back in.
  int save = SaveDC(hdc);
  IntersectClipRect(hdc, fr.left, fr.top, fr.right, fr.bottom);
  // Without the focus the selection is kept but not shown, unless ES_NOHIDESEL asks for it.
  bool showSel = (s->focus || (StyleOf(hwnd) & ES_NOHIDESEL)) && SelMin(s) != SelMax(s);
  size_t a = SelMin(s), b = SelMax(s);
  int count = Multi(hwnd) ? static_cast<int>(s->lines.size()) : 1;
  for (int li = Multi(hwnd) ? s->firstLine : 0; li < count; ++li) {
    int y = fr.top + (Multi(hwnd) ? (li - s->firstLine) * s->lineHeight : 0);
    // A line that begins above the bottom edge is still drawn, cut off by the clipping.
    if (y >= fr.bottom) break;
    const Line& line = s->lines[li];
    std::vector<int> xs = LineXs(hdc, s, line);
    int x0 = fr.left - s->xOffset + AlignOffset(hwnd, hdc, s, line, fr);
    // What is shown of the line: its text or the password mask, piece by piece.
    auto draw = [&](size_t from, size_t to, bool selected) {
      if (to <= from) return;
      std::string shown;
      if (s->passwordChar) {
        for (size_t k = from; k < to; k = qctl::NextChar(s->text, line.start + k) - line.start) shown += s->passwordChar;
      } else {
        shown = s->text.substr(line.start + from, to - from);
      }
      if (selected) {
        SetBkMode(hdc, OPAQUE);
        SetBkColor(hdc, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        // The x values come from measuring the whole line, so the pieces meet where CharFromPos
        // expects the characters.
        RECT r{x0 + xs[from], y, x0 + xs[to], y + s->lineHeight};
        ExtTextOut(hdc, x0 + xs[from], y, ETO_OPAQUE, &r, shown.data(), static_cast<UINT>(shown.size()), nullptr);
      } else {
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, textColor);
        TextOut(hdc, x0 + xs[from], y, shown.data(), static_cast<int>(shown.size()));
      }
    };
    size_t ls = line.start, le = line.start + line.len;
    if (!showSel || b <= ls || a >= le) {
      draw(0, line.len, false);
    } else {
      // Cuts the selection to the line and makes it relative to its start. For a line from 10 to
      // 20 and a selection from 5 to 14, sa = 0 and sb = 4: nothing before it, 4 bytes highlighted
      // and the other 6 plain.
      size_t sa = std::max(a, ls) - ls, sb = std::min(b, le) - ls;
      draw(0, sa, false);
      draw(sa, sb, true);
      draw(sb, line.len, false);
    }
  }
  RestoreDC(hdc, save);
  SelectObject(hdc, oldFont);
}

void ApplyFont(HWND hwnd, EditState* s, HFONT font) {
  // The handle stays the caller's; it is only stored and never deleted here.
  s->font = font;
  SIZE m = qctl::FontMetrics(font);
  // At least 1, because CharFromPos and VisibleLines divide by it.
  s->lineHeight = std::max<int>(1, m.cy);
  // The height of a system caret is fixed when it is created, so a new font needs a new caret,
  // which starts out hidden.
  if (s->focus) {
    DestroyCaret();
    CreateCaret(hwnd, nullptr, 1, s->lineHeight);
    ShowCaret(hwnd);
  }
  Layout(hwnd, s);
  ScrollCaret(hwnd, s);
}

// Scroll bars, wheel and EM_SCROLL come here. Only the view moves; the caret keeps its place in
// the text and may end up outside the window. Without an actual change the parent is not notified.
void Scroll(HWND hwnd, EditState* s, int bar, WPARAM wParam) {
  if (bar == SB_VERT) {
    int page = VisibleLines(hwnd, s), last = std::max(0, static_cast<int>(s->lines.size()) - page);
    std::optional<int> to = qctl::ScrollCodePos(wParam, s->firstLine, 1, page, last);
    if (!to) return;
    int top = std::clamp(*to, 0, last);
    if (top == s->firstLine) return;
    s->firstLine = top;
    qctl::NotifyParent(hwnd, EN_VSCROLL);
  } else {
    RECT fr = FormatRect(hwnd, s);
    int step = std::max<int>(1, qctl::FontMetrics(s->font).cx);
    std::optional<int> to = qctl::ScrollCodePos(wParam, s->xOffset, step, fr.right - fr.left, std::nullopt);
    if (!to) return;
    int x = std::max(0, *to);
    if (x == s->xOffset) return;
    s->xOffset = x;
    qctl::NotifyParent(hwnd, EN_HSCROLL);
  }
  UpdateScrollBars(hwnd, s);
  PlaceCaret(hwnd, s);
  Redraw(hwnd);
}

LRESULT EditProc(HWND hwnd, EditState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
      if (cs->style & ES_PASSWORD) s->passwordChar = '*';
      s->lineHeight = qctl::FontMetrics(nullptr).cy;
      LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
      // The name may be a resource number in place of a pointer, which must not be read as a
      // string.
      SetText(hwnd, s, cs->lpszName && !IS_INTRESOURCE(cs->lpszName) ? cs->lpszName : "");
      return r;
    }
    case WM_NCDESTROY:
      if (s->focus) DestroyCaret();
      return 0;
    case WM_GETDLGCODE: {
      // A multi-line edit takes every key; asked with a message, it knows it sits in a dialog
      // and handles Tab, Enter and Esc as the dialog would.
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      if (Multi(hwnd)) code |= DLGC_WANTALLKEYS;
      // The dialog manager passes its message in lParam; a query without one leaves the earlier
      // answer in place.
      if (lParam) s->inDialog = IsDialogWindow(GetParent(hwnd));
      return code;
    }
    case WM_SETTEXT: {
      SetText(hwnd, s, reinterpret_cast<LPCSTR>(lParam));
      // DefWindowProc keeps its own window text. It gets s->text and not lParam, which may be
      // null.
      DefWindowProc(hwnd, message, wParam, reinterpret_cast<LPARAM>(s->text.c_str()));
      if (!Multi(hwnd)) {
        qctl::NotifyParent(hwnd, EN_UPDATE);
        qctl::NotifyParent(hwnd, EN_CHANGE);
      }
      return TRUE;
    }
    case WM_GETTEXT: return qctl::CopyTextOut(s->text, wParam, lParam);
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(s->text.size());
    case WM_SETFONT:
      ApplyFont(hwnd, s, reinterpret_cast<HFONT>(wParam));
      if (LOWORD(lParam)) Redraw(hwnd);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SIZE:
      Layout(hwnd, s);
      ScrollCaret(hwnd, s);
      Redraw(hwnd);
      return 0;
    case WM_ENABLE:
      Redraw(hwnd);
      return 0;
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
      // The caret has to exist and s->focus has to be set before PlaceCaret, which does nothing
      // without the focus.
      CreateCaret(hwnd, nullptr, 1, s->lineHeight);
      PlaceCaret(hwnd, s);
      ShowCaret(hwnd);
      Redraw(hwnd);
      qctl::NotifyParent(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focus = false;
      s->selecting = false;
      // Half a character left behind would otherwise join the first key typed after the focus
      // returns.
      s->pendingLead = 0;
      DestroyCaret();
      Redraw(hwnd);
      qctl::NotifyParent(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN:
      if (Multi(hwnd) && s->inDialog && DialogKey(hwnd, static_cast<UINT>(wParam))) return 0;
      KeyDown(hwnd, s, static_cast<UINT>(wParam));
      return 0;
    case WM_CHAR:
      Char(hwnd, s, static_cast<UINT>(wParam));
      return 0;
    case WM_LBUTTONDOWN: {
      if (!s->focus) SetFocus(hwnd);
      // Taking the focus runs handlers in the parent, which may destroy this window. Its state
      // must not be touched after that.
      if (!IsWindow(hwnd)) return 0;
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      size_t at = CharFromPos(hwnd, s, pt);
      SetSel(hwnd, s, (wParam & MK_SHIFT) ? s->anchor : at, at);
      s->selecting = true;
      // With the capture, mouse moves outside the window still arrive; SetSel then scrolls the
      // text along.
      SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->selecting && GetCapture() == hwnd) {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        SetSel(hwnd, s, s->anchor, CharFromPos(hwnd, s, pt));
      }
      return 0;
    case WM_LBUTTONUP:
      if (s->selecting) {
        s->selecting = false;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      s->selecting = false;
      return 0;
    case WM_LBUTTONDBLCLK: {
      // The word under the mouse.
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      size_t at = CharFromPos(hwnd, s, pt);
      size_t b = at, e = at;
      while (b > 0 && IsWordChar(s->text, qctl::PrevChar(s->text, b))) b = qctl::PrevChar(s->text, b);
      while (e < s->text.size() && IsWordChar(s->text, e)) e = qctl::NextChar(s->text, e);
      // On a separator with no word on either side b equals e, so the caret is only placed.
      SetSel(hwnd, s, b, e);
      return 0;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
      if (Multi(hwnd)) Scroll(hwnd, s, message == WM_VSCROLL ? SB_VERT : SB_HORZ, wParam);
      return 0;
    case WM_MOUSEWHEEL:
      if (Multi(hwnd) && (StyleOf(hwnd) & WS_VSCROLL)) {
        // A notch is 120 and moves three lines, with the sign turned round: 120 gives -3, up, and
        // -240 gives 6, down.
        int lines = -GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3;
        for (int i = 0; i < std::abs(lines); ++i) Scroll(hwnd, s, SB_VERT, lines < 0 ? SB_LINEUP : SB_LINEDOWN);
        return 0;
      }
      // The default handling passes the wheel on to the parent, so a surrounding window can
      // scroll.
      return DefWindowProc(hwnd, message, wParam, lParam);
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
      bool could = s->canUndo;
      Undo(hwnd, s);
      return could;
    }
    case EM_CANUNDO: return s->canUndo;
    case EM_EMPTYUNDOBUFFER:
      s->canUndo = false;
      s->undoText.clear();
      return 0;
    case EM_GETSEL:
      return qctl::AnswerGetSel(static_cast<DWORD>(SelMin(s)), static_cast<DWORD>(SelMax(s)), wParam, lParam);
    case EM_SETSEL: {
      auto start = static_cast<int>(wParam), end = static_cast<int>(lParam);
      // A start of -1 drops the selection and leaves the caret where it is.
      if (start == -1) {
        SetSel(hwnd, s, s->caret, s->caret, false);
        return 0;
      }
      size_t n = s->text.size();
      // Other negative values mean the end of the text, so 0 and -1 select everything with the
      // caret at the end. The view doesn't follow; a program sends EM_SCROLLCARET for that.
      size_t a = start < 0 ? n : std::min<size_t>(start, n);
      size_t b = end < 0 ? n : std::min<size_t>(end, n);
      SetSel(hwnd, s, a, b, false);
      return 0;
    }
    case EM_SCROLLCARET:
      ScrollCaret(hwnd, s);
      Redraw(hwnd);
      return TRUE;
    case EM_REPLACESEL:
      // ReplaceSel has already scrolled when it succeeds.
      if (!ReplaceSel(hwnd, s, lParam ? reinterpret_cast<LPCSTR>(lParam) : "", wParam != 0, Origin::kProgram))
        ScrollCaret(hwnd, s);
      return 0;
    case EM_GETMODIFY: return s->modified;
    case EM_SETMODIFY: s->modified = wParam != 0; return 0;
    case EM_GETLINECOUNT: return Multi(hwnd) ? static_cast<LRESULT>(s->lines.size()) : 1;
    case EM_LINEINDEX: {
      int li = static_cast<int>(wParam);
      if (li < 0) li = LineFromChar(s, s->caret);
      if (li >= static_cast<int>(s->lines.size())) return -1;
      return static_cast<LRESULT>(s->lines[li].start);
    }
    case EM_LINELENGTH: {
      int at = static_cast<int>(wParam);
      if (at < 0) {
        // With a selection: the characters of its lines that are not selected.
        if (SelMin(s) == SelMax(s)) return static_cast<LRESULT>(s->lines[LineFromChar(s, s->caret)].len);
        const Line& first = s->lines[LineFromChar(s, SelMin(s))];
        const Line& last = s->lines[LineFromChar(s, SelMax(s))];
        // Bytes before the selection on its first line plus those after it on its last: "hello"
        // with 1 to 3 selected gives 1 + 2 = 3. The min covers a selection that ends inside the
        // line break, where the second part is 0.
        return static_cast<LRESULT>((SelMin(s) - first.start) + (last.start + last.len - std::min(SelMax(s), last.start + last.len)));
      }
      if (static_cast<size_t>(at) > s->text.size()) return 0;
      return static_cast<LRESULT>(s->lines[LineFromChar(s, static_cast<size_t>(at))].len);
    }
    case EM_LINEFROMCHAR: {
      int at = static_cast<int>(wParam);
      if (!Multi(hwnd)) return 0;
      return LineFromChar(s, at < 0 ? s->caret : std::min<size_t>(at, s->text.size()));
    }
    case EM_GETLINE: {
      int li = Multi(hwnd) ? static_cast<int>(wParam) : 0;
      auto* buf = reinterpret_cast<LPSTR>(lParam);
      if (!buf || li < 0 || li >= static_cast<int>(s->lines.size())) return 0;
      const Line& l = s->lines[li];
      return qctl::CopyLineOut(s->text.substr(l.start, l.len), buf);
    }
    case EM_LIMITTEXT: {
      UINT v = static_cast<UINT>(wParam);
      // 0 asks for the highest limit. Text already longer than a new limit is not cut; ReplaceSel
      // just finds no room.
      s->limit = v ? v : kMaxLimit;
      return 0;
    }
    case EM_GETLIMITTEXT: return s->limit;
    case EM_FMTLINES: return wParam != 0;
    case EM_SETTABSTOPS: return TRUE;
    case EM_SETPASSWORDCHAR:
      if (Multi(hwnd)) return 0;
      s->passwordChar = static_cast<char>(wParam);
      qctl::SetStyleBit(hwnd, ES_PASSWORD, wParam != 0);
      // The mask changes the width of the text, so the old offset may no longer show the caret.
      ScrollCaret(hwnd, s);
      Redraw(hwnd);
      return 0;
    case EM_GETPASSWORDCHAR: return static_cast<BYTE>(s->passwordChar);
    case EM_GETFIRSTVISIBLELINE:
      if (Multi(hwnd)) return s->firstLine;
      {
        // A single line answers the first character shown.
        POINT p{FormatRect(hwnd, s).left, 0};
        // For a single line CharFromPos does not look at y, and the left edge stands for xOffset
        // pixels into the text.
        return static_cast<LRESULT>(CharFromPos(hwnd, s, p));
      }
    case EM_SETREADONLY:
      qctl::SetStyleBit(hwnd, ES_READONLY, wParam != 0);
      Redraw(hwnd);
      return TRUE;
    case EM_SETMARGINS: {
      if (wParam & EC_LEFTMARGIN) s->leftMargin = LOWORD(lParam) == EC_USEFONTINFO ? 1 : LOWORD(lParam);
      if (wParam & EC_RIGHTMARGIN) s->rightMargin = HIWORD(lParam) == EC_USEFONTINFO ? 1 : HIWORD(lParam);
      Layout(hwnd, s);
      ScrollCaret(hwnd, s);
      Redraw(hwnd);
      return 0;
    }
    case EM_GETMARGINS: return MAKELONG(s->leftMargin, s->rightMargin);
    case EM_GETRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = FormatRect(hwnd, s);
      return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
      if (lParam) {
        s->rect = *reinterpret_cast<const RECT*>(lParam);
        s->rectSet = true;
      } else {
        s->rectSet = false;
      }
      Layout(hwnd, s);
      ScrollCaret(hwnd, s);
      if (message == EM_SETRECT) Redraw(hwnd);
      return 0;
    case EM_SCROLL: {
      if (!Multi(hwnd)) return FALSE;
      int before = s->firstLine;
      Scroll(hwnd, s, SB_VERT, wParam);
      return MAKELONG(s->firstLine - before, TRUE);
    }
    case EM_LINESCROLL: {
      if (!Multi(hwnd)) return FALSE;
      int page = VisibleLines(hwnd, s), last = std::max(0, static_cast<int>(s->lines.size()) - page);
      int top = std::clamp(s->firstLine + static_cast<int>(lParam), 0, last);
      // wParam counts columns and can be negative, hence the cast before multiplying. Wrapped text
      // ignores it.
      if (!Wraps(hwnd)) s->xOffset = std::max(0, s->xOffset + static_cast<int>(wParam) * qctl::FontMetrics(s->font).cx);
      if (top != s->firstLine) {
        s->firstLine = top;
        qctl::NotifyParent(hwnd, EN_VSCROLL);
      }
      UpdateScrollBars(hwnd, s);
      PlaceCaret(hwnd, s);
      Redraw(hwnd);
      return TRUE;
    }
    case EM_GETTHUMB: return Multi(hwnd) ? s->firstLine : 0;
    case EM_POSFROMCHAR: {
      size_t at = static_cast<size_t>(wParam);
      // A position equal to the size is valid and gives the place after the last character.
      if (at > s->text.size()) return -1;
      POINT p = PosFromChar(hwnd, s, at);
      return MAKELONG(static_cast<short>(p.x), static_cast<short>(p.y));
    }
    case EM_CHARFROMPOS: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      int line = 0;
      size_t at = CharFromPos(hwnd, s, pt, &line);
      // The position goes in the low word, held to 0xFFFF so that it can't spill into the line
      // number in the high word.
      return MAKELONG(std::min<size_t>(at, 0xFFFF), line);
    }
    case EM_GETHANDLE:
    case EM_SETHANDLE:
      return 0;
    case EM_SETWORDBREAKPROC: s->wordBreakProc = lParam; return 0;
    case EM_GETWORDBREAKPROC: return s->wordBreakProc;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// The class is registered while the program's statics are initialised; the variable exists only
// for that. Without CS_DBLCLKS the window would get no WM_LBUTTONDBLCLK, and double-clicking would
// not select a word.
[[maybe_unused]] const ATOM registeredEdit = qctl::RegisterControlClass(WC_EDIT, qctl::StateProc<EditState, EditProc>, CS_DBLCLKS, IDC_IBEAM);

}  // namespace
