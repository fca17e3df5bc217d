// The "msctls_trackbar32" class: a thumb that slides along a channel over a range of
// positions, with tick marks, a page and a line size, an optional selection range and up
// to two buddy windows at its ends. The user moves it with the mouse (dragging the thumb,
// or paging by clicking the channel) and with the arrow, page, Home and End keys; every
// move is told to the parent as WM_HSCROLL (WM_VSCROLL for TBS_VERT) with a TB_ code.
#include <algorithm>
#include <vector>

#include "platform/controls/basic/ControlUtil.h"

namespace {

// Runs the slider from one TrackState, which TrackBarProc changes on input and on TBM_ messages
// and Paint reads. Geometry is not stored: drawing, hit testing and the TBM_GET…RECT answers work
// it out afresh through TrackLayoutOf, so they agree with each other after a resize or a style
// change. Keys and channel clicks go through Target and Step, while a drag goes through PosAt and
// SetPos; in both cases the position is stored before Notify tells the parent, so a handler that
// asks for TBM_GETPOS gets the new value. Setting the position or range by message stays silent,
// except for TBM_SETPOSNOTIFY.
constexpr UINT_PTR kRepeatTimer = 1;
// Paging repeats at this one rate from the start, with no longer first delay.
constexpr int kRepeatMs = 100;

struct TrackState {
  // Both ends belong to the range. high may lie below low while a program sets the two ends one at
  // a time; ClampPos, AlongOf and PosAt then fall back to low.
  int low = 0, high = 100;
  int pos = 0;
  int line = 1;
  int page = 20;
  bool autoPage = true;  // the page follows the range until set by TBM_SETPAGESIZE
  int freq = 1;
  std::vector<DWORD> tics;  // inside the range, sorted; the ends are implied
  // Kept as given, even outside the range; Paint trims it to the range when drawing.
  int selStart = 0, selEnd = 0;
  int thumbLength = -1;  // -1: from the client size
  HWND buddy[2]{};       // left (top), right (bottom)
  HWND tips = nullptr;
  bool focused = false;
  // Mouse.
  bool dragging = false;
  int dragOffset = 0;    // from the pointer to the thumb's centre, along the channel
  int pagingCode = -1;   // TB_PAGEUP / TB_PAGEDOWN while the channel is held
  // The latest pointer position in client coordinates, refreshed by MouseMove so that the timer
  // pages towards where the pointer is now.
  POINT pagingPoint{};
};

using qctl::StyleOf;
bool Vertical(HWND hwnd) { return StyleOf(hwnd) & TBS_VERT; }

// std::clamp is undefined when its upper bound is below its lower one, so an inverted range is
// answered with low before it gets there.
int ClampPos(const TrackState* s, int p) { return s->high < s->low ? s->low : std::clamp(p, s->low, s->high); }

// ---- Geometry: worked out along the channel (a) and across it (c), then turned for TBS_VERT ----

struct TrackLayout {
  int along = 0, across = 0;  // client size
  int thumbLen = 0;           // across
  int thumbBreadth = 0;       // along
  int thumbTop = 0;           // across, where the thumb starts
  int chanFrom = 0, chanTo = 0;  // the span positions map onto (along)
};

// Fits the thumb across the client area and leaves half its breadth plus 8 pixels free at each
// end, so the thumb stays inside at both extremes. A horizontal 200 x 30 bar with ticks below
// gives fit 30 - 8 - 4 = 18, thumbLen 18, thumbBreadth 10 and thumbTop 4, and the channel runs
// from 8 + 5 = 13 to 200 - 8 - 5 - 1 = 186.
TrackLayout TrackLayoutOf(HWND hwnd, const TrackState* s) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  DWORD style = StyleOf(hwnd);
  bool vertical = style & TBS_VERT;
  TrackLayout l;
  l.along = vertical ? rc.bottom : rc.right;
  l.across = vertical ? rc.right : rc.bottom;
  int ticksSpace = (style & TBS_NOTICKS) ? 0 : 4;
  int sides = (style & TBS_BOTH) ? 2 : 1;
  int fit = std::max(6, l.across - 8 - ticksSpace * sides);
  // A length from TBM_SETTHUMBLENGTH counts just with TBS_FIXEDLENGTH and when positive. Otherwise
  // the thumb takes the room there is, up to 20 pixels.
  l.thumbLen = (s->thumbLength > 0 && (style & TBS_FIXEDLENGTH)) ? s->thumbLength : std::min(fit, 20);
  l.thumbBreadth = std::max(5, l.thumbLen / 2 + 1);
  bool ticksBefore = (style & TBS_BOTH) || (style & TBS_TOP);
  l.thumbTop = 4 + (ticksBefore ? ticksSpace : 0);
  l.chanFrom = 8 + l.thumbBreadth / 2;
  // A bar too short for its margins gets a channel of zero width instead of a reversed one; PosAt
  // tests for that before it divides.
  l.chanTo = std::max(l.chanFrom, l.along - 8 - l.thumbBreadth / 2 - 1);
  return l;
}

// Takes the along pair and the across pair and swaps them for a vertical bar, so the other
// geometry code needs no second version.
RECT Turn(bool vertical, int a0, int c0, int a1, int c1) {
  return vertical ? RECT{c0, a0, c1, a1} : RECT{a0, c0, a1, c1};
}

// Maps a position to the pixel of the thumb's centre. On the 13..186 channel with range 0..100,
// position 50 gives 13 + 50 * 173 / 100 = 99. The 64-bit product keeps wide ranges from
// overflowing.
int AlongOf(const TrackLayout& l, const TrackState* s, int pos) {
  if (s->high <= s->low) return l.chanFrom;
  return l.chanFrom + static_cast<int>(static_cast<long long>(pos - s->low) * (l.chanTo - l.chanFrom) /
                                       (static_cast<long long>(s->high) - s->low));
}

// The inverse of AlongOf, rounded to the nearest position: pixel 99 gives (86 * 100 * 2 + 173) /
// 346 = 50, the position it came from. Truncating here would lose a step on the way back. Pixels
// beyond the channel's ends come out as low or high.
int PosAt(const TrackLayout& l, const TrackState* s, int along) {
  if (s->high <= s->low || l.chanTo <= l.chanFrom) return s->low;
  long long span = static_cast<long long>(s->high) - s->low, width = l.chanTo - l.chanFrom;
  long long p = s->low + ((static_cast<long long>(along - l.chanFrom) * span) * 2 + width) / (2 * width);
  return ClampPos(s, static_cast<int>(std::clamp<long long>(p, s->low, s->high)));
}

// The thumb is centred on its position: a centre at 99 with breadth 10 covers 94 up to, but not
// including, 104.
RECT ThumbRect(HWND hwnd, const TrackState* s) {
  TrackLayout l = TrackLayoutOf(hwnd, s);
  int a = AlongOf(l, s, s->pos) - l.thumbBreadth / 2;
  return Turn(Vertical(hwnd), a, l.thumbTop, a + l.thumbBreadth, l.thumbTop + l.thumbLen);
}

// The groove is 4 pixels thick, centred across the thumb, and reaches 2 pixels past the span that
// positions map onto. The + 3 at the far end includes one more because a RECT's right and bottom
// edges are exclusive.
RECT ChannelRect(HWND hwnd, const TrackState* s) {
  TrackLayout l = TrackLayoutOf(hwnd, s);
  int mid = l.thumbTop + l.thumbLen / 2;
  return Turn(Vertical(hwnd), l.chanFrom - 2, mid - 2, l.chanTo + 3, mid + 2);
}

// ---- Changing ----

void Notify(HWND hwnd, int code, int pos = 0) {
  HWND target = qctl::NotifyTarget(hwnd);
  if (!target) return;
  // These two codes carry the position, and in 16 bits: 70000 arrives as 4464. A parent with a
  // wider range has to ask with TBM_GETPOS.
  bool carriesPos = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
  SendMessage(target, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL,
              MAKEWPARAM(code, carriesPos ? static_cast<WORD>(pos) : 0), reinterpret_cast<LPARAM>(hwnd));
}

// Stores the clamped position and repaints, without telling the parent; callers that act for the
// user call Notify afterwards. An unchanged position costs no repaint.
void SetPos(HWND hwnd, TrackState* s, int pos, bool redraw = true) {
  pos = ClampPos(s, pos);
  if (pos == s->pos) return;
  s->pos = pos;
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
}

// The position a key or a page click moves to, for a code.
int Target(const TrackState* s, int code) {
  switch (code) {
    case TB_LINEUP: return s->pos - s->line;
    case TB_LINEDOWN: return s->pos + s->line;
    case TB_PAGEUP: return s->pos - s->page;
    case TB_PAGEDOWN: return s->pos + s->page;
    case TB_TOP: return s->low;
    case TB_BOTTOM: return s->high;
  }
  return s->pos;
}

// Moves by a code as the user did and tells the parent; nothing when the thumb cannot move.
bool Step(HWND hwnd, TrackState* s, int code) {
  // Clamping comes before the comparison, so a page from 95 with page 20 and high 100 still moves
  // to 100, and the next one does nothing and sends nothing.
  int to = ClampPos(s, Target(s, code));
  if (to == s->pos) return false;
  SetPos(hwnd, s, to);
  Notify(hwnd, code);
  return true;
}

// Rebuilds the inner ticks from the range and frequency, dropping any set by TBM_SETTIC. Range
// 0..100 with freq 30 gives 30, 60 and 90. Without TBS_AUTOTICKS the list is left alone.
void AutoTics(HWND hwnd, TrackState* s) {
  if (!(StyleOf(hwnd) & TBS_AUTOTICKS)) return;
  s->tics.clear();
  // A zero or negative step would keep the loop below from ever reaching high.
  if (s->freq <= 0) return;
  // The 64-bit counter can pass high even when high is close to the largest int. The ends are left
  // out because Paint draws them itself.
  for (long long p = static_cast<long long>(s->low) + s->freq; p < s->high; p += s->freq)
    s->tics.push_back(static_cast<DWORD>(p));
}

// Sets the buddies against the bar's ends, centred across it, keeping their size. It runs when a
// buddy is set and whenever the bar is moved or resized.
void PlaceBuddies(HWND hwnd, TrackState* s) {
  HWND parent = GetParent(hwnd);
  if (!parent) return;
  RECT r;
  GetWindowRect(hwnd, &r);
  // Child windows are positioned in the parent's coordinates, while GetWindowRect answers in
  // screen ones.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  bool vertical = Vertical(hwnd);
  for (int side = 0; side < 2; ++side) {
    HWND b = s->buddy[side];
    // A side may have no buddy, or one that has been destroyed since.
    if (!IsWindow(b)) continue;
    RECT br;
    GetWindowRect(b, &br);
    int w = br.right - br.left, h = br.bottom - br.top;
    int x, y;
    if (vertical) {
      x = (r.left + r.right - w) / 2;
      y = side == 0 ? r.top - h : r.bottom;
    } else {
      x = side == 0 ? r.left - w : r.right;
      y = (r.top + r.bottom - h) / 2;
    }
    SetWindowPos(b, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Everything that depends on the range follows here: the automatic page, the ticks and the
// position. The new ends must be stored first, since AutoTics and ClampPos read them. The parent
// is not told when the position is pulled in.
void SetRange(HWND hwnd, TrackState* s, int low, int high, bool redraw) {
  s->low = low;
  s->high = high;
  // A fifth of the range, but at least 1 so that paging still moves: 0..100 gives 20, while 0..3
  // would give 0.
  if (s->autoPage) s->page = std::max(1, (high - low) / 5);
  // Ticks are stored as DWORD but mean signed positions, so they are cast back before comparing;
  // otherwise negative ones would count as huge.
  std::erase_if(s->tics, [&](DWORD t) { return static_cast<int>(t) < low || static_cast<int>(t) > high; });
  AutoTics(hwnd, s);
  s->pos = ClampPos(s, s->pos);
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
}

// ---- Painting ----

void DrawTick(HDC hdc, bool vertical, int a, int c0, int c1) {
  RECT t = Turn(vertical, a, c0, a + 1, c1);
  FillRect(hdc, &t, GetSysColorBrush(COLOR_BTNTEXT));
}

// Draws from back to front: background, channel, selection, ticks, thumb, focus. The parent can
// supply the background brush and, through custom draw, replace all that comes after the
// background.
void Paint(HWND hwnd, HDC hdc, TrackState* s) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  DWORD style = StyleOf(hwnd);
  bool vertical = style & TBS_VERT;
  HBRUSH bg = qctl::CtlColor(hwnd, hdc, WM_CTLCOLORSTATIC);
  FillRect(hdc, &rc, bg ? bg : GetSysColorBrush(COLOR_3DFACE));
  TrackLayout l = TrackLayoutOf(hwnd, s);

  NMCUSTOMDRAW cd{};
  cd.hdc = hdc;
  cd.rc = rc;
  DWORD answer = qctl::SendCustomDraw(hwnd, &cd, CDDS_PREPAINT);
  // The parent has drawn the control itself, so no post-paint notice follows either.
  if (answer & CDRF_SKIPDEFAULT) return;

  RECT chan = ChannelRect(hwnd, s);
  RECT edge = chan;
  // BF_ADJUST shrinks edge to the inside of the sunken border, which the window colour and the
  // selection then fill.
  DrawEdge(hdc, &edge, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillRect(hdc, &edge, GetSysColorBrush(COLOR_WINDOW));
  if ((style & TBS_ENABLESELRANGE) && s->selEnd > s->selStart) {
    // The selection is stored unchecked, so its ends are trimmed here: 20..150 on a range of
    // 0..100 is drawn as 20..100.
    int a0 = AlongOf(l, s, std::max(s->selStart, s->low)), a1 = AlongOf(l, s, std::min(s->selEnd, s->high));
    RECT sel = vertical ? RECT{edge.left, a0, edge.right, a1 + 1} : RECT{a0, edge.top, a1 + 1, edge.bottom};
    FillRect(hdc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
  }

  if (!(style & TBS_NOTICKS)) {
    bool before = (style & TBS_BOTH) || (style & TBS_TOP);
    // Without TBS_BOTH or TBS_TOP the ticks go below, or to the right of a vertical bar, since
    // TBS_BOTTOM and TBS_RIGHT are zero and cannot be tested for.
    bool after = (style & TBS_BOTH) || !(style & TBS_TOP);
    auto tickAt = [&](int pos, int len) {
      int a = AlongOf(l, s, pos);
      if (before) DrawTick(hdc, vertical, a, l.thumbTop - 2 - len, l.thumbTop - 2);
      if (after) DrawTick(hdc, vertical, a, l.thumbTop + l.thumbLen + 2, l.thumbTop + l.thumbLen + 2 + len);
    };
    // The two ends are drawn from the range, not from tics, and one pixel longer than the inner
    // ticks.
    tickAt(s->low, 4);
    tickAt(s->high, 4);
    for (DWORD t : s->tics) tickAt(static_cast<int>(t), 3);
  }

  if (!(style & TBS_NOTHUMB)) {
    RECT th = ThumbRect(hwnd, s);
    bool disabled = !IsWindowEnabled(hwnd);
    FillRect(hdc, &th, GetSysColorBrush(COLOR_3DFACE));
    RECT e = th;
    DrawEdge(hdc, &e, EDGE_RAISED, BF_RECT);
    if (disabled || s->dragging) {
      // A dithered face shows a thumb held down or out of use.
      RECT in{th.left + 2, th.top + 2, th.right - 2, th.bottom - 2};
      for (int y = in.top; y < in.bottom; ++y)
        for (int x = in.left + ((y + in.left) & 1); x < in.right; x += 2) SetPixel(hdc, x, y, GetSysColor(COLOR_3DHILIGHT));
    }
  }
  if (s->focused) CClassicLook::FocusRect(hdc, rc);
  if (answer & CDRF_NOTIFYPOSTPAINT) qctl::SendCustomDraw(hwnd, &cd, CDDS_POSTPAINT);
}

// ---- Mouse ----

int AlongPoint(HWND hwnd, POINT p) { return Vertical(hwnd) ? p.y : p.x; }

// Makes one page step if the pointer is still beyond the thumb in the direction chosen at the
// press. With the thumb's centre at 99 and breadth 10, paging up goes on while the pointer is
// before 94. The direction stays fixed, so a thumb that overshoots does not turn back.
void PageTowards(HWND hwnd, TrackState* s) {
  TrackLayout l = TrackLayoutOf(hwnd, s);
  int thumb = AlongOf(l, s, s->pos);
  int at = AlongPoint(hwnd, s->pagingPoint);
  // Paging stops once the thumb reaches the pointer.
  if (s->pagingCode == TB_PAGEUP && at >= thumb - l.thumbBreadth / 2) return;
  if (s->pagingCode == TB_PAGEDOWN && at <= thumb + l.thumbBreadth / 2) return;
  Step(hwnd, s, s->pagingCode);
}

// Starts a drag when the thumb is hit, otherwise paging. Capture keeps moves and the release
// coming here when the pointer leaves the window; EndMouse undoes all that is started here.
void MouseDown(HWND hwnd, TrackState* s, POINT p) {
  SetFocus(hwnd);
  if (s->high < s->low) return;
  RECT th = ThumbRect(hwnd, s);
  SetCapture(hwnd);
  // With TBS_NOTHUMB there is nothing to grab, so a click anywhere pages.
  if (!(StyleOf(hwnd) & TBS_NOTHUMB) && PtInRect(&th, p)) {
    TrackLayout l = TrackLayoutOf(hwnd, s);
    s->dragging = true;
    // Keeps the thumb from jumping to the pointer: grabbed at 102 with its centre at 99, the
    // offset is -3, and a pointer at 110 puts the centre at 107.
    s->dragOffset = AlongOf(l, s, s->pos) - AlongPoint(hwnd, p);
    InvalidateRect(hwnd, nullptr, TRUE);
    return;
  }
  TrackLayout l = TrackLayoutOf(hwnd, s);
  s->pagingCode = AlongPoint(hwnd, p) < AlongOf(l, s, s->pos) ? TB_PAGEUP : TB_PAGEDOWN;
  s->pagingPoint = p;
  // The first page comes at once; the timer repeats it while the button is held.
  PageTowards(hwnd, s);
  SetTimer(hwnd, kRepeatTimer, kRepeatMs, nullptr);
}

void MouseMove(HWND hwnd, TrackState* s, POINT p) {
  if (s->pagingCode >= 0) {
    // Moving the mouse does not page by itself, it just gives the next timer tick a new goal.
    s->pagingPoint = p;
    return;
  }
  if (!s->dragging) return;
  TrackLayout l = TrackLayoutOf(hwnd, s);
  int to = PosAt(l, s, AlongPoint(hwnd, p) + s->dragOffset);
  // Several pixels can map to the same position; the parent hears of actual changes alone.
  if (to == s->pos) return;
  SetPos(hwnd, s, to);
  Notify(hwnd, TB_THUMBTRACK, s->pos);
}

// Ends a drag or paging, whichever is under way, and does nothing when neither is. After a drag
// the parent gets TB_THUMBPOSITION with the final position and then TB_ENDTRACK; after paging just
// TB_ENDTRACK.
void EndMouse(HWND hwnd, TrackState* s, bool released) {
  if (!s->dragging && s->pagingCode < 0) return;
  bool wasDragging = s->dragging;
  // The state must be cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this
  // function. That inner call then finds nothing under way, and the parent is not told twice.
  s->dragging = false;
  s->pagingCode = -1;
  KillTimer(hwnd, kRepeatTimer);
  if (GetCapture() == hwnd) ReleaseCapture();
  InvalidateRect(hwnd, nullptr, TRUE);
  if (!released) return;
  if (wasDragging) Notify(hwnd, TB_THUMBPOSITION, s->pos);
  Notify(hwnd, TB_ENDTRACK);
}

// Gives the TB_ code for a navigation key, or -1 for other keys. WM_KEYUP uses the same table, so
// TB_ENDTRACK follows the keys that can move the thumb.
int KeyCode(HWND hwnd, WPARAM vk) {
  bool reversed = !Vertical(hwnd) && (StyleOf(hwnd) & TBS_DOWNISLEFT);
  switch (vk) {
    case VK_LEFT:
    case VK_UP: return reversed ? TB_LINEDOWN : TB_LINEUP;
    case VK_RIGHT:
    case VK_DOWN: return reversed ? TB_LINEUP : TB_LINEDOWN;
    case VK_PRIOR: return TB_PAGEUP;
    case VK_NEXT: return TB_PAGEDOWN;
    case VK_HOME: return TB_TOP;
    case VK_END: return TB_BOTTOM;
  }
  return -1;
}

LRESULT TrackBarProc(HWND hwnd, TrackState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  // Holds for the messages whose wParam is a redraw flag. Where wParam means something else, as in
  // TBM_SETTICFREQ, the case must not use it.
  bool redraw = wParam != 0;
  switch (message) {
    case WM_CREATE:
      AutoTics(hwnd, s);
      return 0;
    case WM_ERASEBKGND:
    case WM_PAINT:
      return qctl::PaintMessages(hwnd, message, wParam, [&](HDC hdc) { Paint(hwnd, hdc, s); });
    case WM_SIZE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_WINDOWPOSCHANGED:
      PlaceBuddies(hwnd, s);
      // DefWindowProc turns this message into WM_SIZE and WM_MOVE; without the call the WM_SIZE
      // case above would not run.
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      s->focused = message == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    // Without this a dialog would take the arrow keys to move the focus between its controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick presses arrives as a double click and
    // has to count as a press, or fast clicking would lose pages.
    case WM_LBUTTONDBLCLK:
      MouseDown(hwnd, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_MOUSEMOVE:
      MouseMove(hwnd, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_LBUTTONUP:
      EndMouse(hwnd, s, true);
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the capture, so no button-up will come; the drag or paging ends here
      // as if released.
      if (reinterpret_cast<HWND>(lParam) != hwnd) EndMouse(hwnd, s, true);
      return 0;
    case WM_TIMER:
      if (wParam == kRepeatTimer && s->pagingCode >= 0) PageTowards(hwnd, s);
      return 0;
    case WM_KEYDOWN: {
      int code = KeyCode(hwnd, wParam);
      if (code < 0) return DefWindowProc(hwnd, message, wParam, lParam);
      Step(hwnd, s, code);
      return 0;
    }
    case WM_KEYUP:
      if (KeyCode(hwnd, wParam) >= 0) Notify(hwnd, TB_ENDTRACK);
      return 0;

    case TBM_GETPOS: return s->pos;
    case TBM_SETPOS:
    case TBM_SETPOSNOTIFY:
      // TBM_SETPOSNOTIFY has no redraw flag and repaints on a change. It also notifies when the
      // position stayed the same.
      SetPos(hwnd, s, static_cast<int>(lParam), message == TBM_SETPOSNOTIFY || redraw);
      if (message == TBM_SETPOSNOTIFY) Notify(hwnd, TB_THUMBPOSITION, s->pos);
      return 0;
    case TBM_GETRANGEMIN: return s->low;
    case TBM_GETRANGEMAX: return s->high;
    case TBM_SETRANGE:
      // Both ends are signed 16-bit halves; wider ranges need TBM_SETRANGEMIN and TBM_SETRANGEMAX.
      SetRange(hwnd, s, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)), redraw);
      return 0;
    case TBM_SETRANGEMIN:
      // Setting one end can invert the range for a moment. Going from 0..100 to 200..300, the
      // minimum first gives 200..100 and moves the position to 200, where it stays once the
      // maximum arrives.
      SetRange(hwnd, s, static_cast<int>(lParam), s->high, redraw);
      return 0;
    case TBM_SETRANGEMAX:
      SetRange(hwnd, s, s->low, static_cast<int>(lParam), redraw);
      return 0;
    case TBM_GETTIC:
      return wParam < s->tics.size() ? static_cast<LRESULT>(static_cast<int>(s->tics[wParam])) : -1;
    case TBM_SETTIC: {
      int p = static_cast<int>(lParam);
      if (p < s->low || p > s->high) return FALSE;
      // Finds the sorted place by signed order, as -5 is stored as 0xFFFFFFFB and would otherwise
      // land after the positive ticks. A tick already there is not added again.
      auto it = std::lower_bound(s->tics.begin(), s->tics.end(), static_cast<DWORD>(p),
                                 [](DWORD a, DWORD b) { return static_cast<int>(a) < static_cast<int>(b); });
      if (it == s->tics.end() || static_cast<int>(*it) != p) s->tics.insert(it, static_cast<DWORD>(p));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TBM_CLEARTICS:
      s->tics.clear();
      if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_SETTICFREQ:
      s->freq = static_cast<int>(wParam);
      AutoTics(hwnd, s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_GETNUMTICS:
      // Adds the two implied ends: freq 25 on 0..100 stores 3 ticks and reports 5.
      return (StyleOf(hwnd) & TBS_NOTICKS) ? 0 : static_cast<LRESULT>(s->tics.size() + 2);
    // Points into the vector itself. The control keeps ownership, and the pointer may go stale at
    // the next change to the ticks or the range.
    case TBM_GETPTICS: return s->tics.empty() ? 0 : reinterpret_cast<LRESULT>(s->tics.data());
    case TBM_GETTICPOS: {
      if (wParam >= s->tics.size()) return -1;
      return AlongOf(TrackLayoutOf(hwnd, s), s, static_cast<int>(s->tics[wParam]));
    }
    case TBM_SETSEL:
      s->selStart = static_cast<short>(LOWORD(lParam));
      s->selEnd = static_cast<short>(HIWORD(lParam));
      if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_SETSELSTART:
      s->selStart = static_cast<int>(lParam);
      if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_SETSELEND:
      s->selEnd = static_cast<int>(lParam);
      if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_GETSELSTART: return s->selStart;
    case TBM_GETSELEND: return s->selEnd;
    case TBM_CLEARSEL:
      s->selStart = s->selEnd = 0;
      if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case TBM_SETPAGESIZE: {
      int old = s->page;
      s->page = static_cast<int>(lParam);
      // From here on SetRange leaves the page size alone.
      s->autoPage = false;
      return old;
    }
    case TBM_GETPAGESIZE: return s->page;
    case TBM_SETLINESIZE: {
      int old = s->line;
      s->line = static_cast<int>(lParam);
      return old;
    }
    case TBM_GETLINESIZE: return s->line;
    case TBM_GETTHUMBRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = ThumbRect(hwnd, s);
      return 0;
    case TBM_GETCHANNELRECT:
      if (lParam) *reinterpret_cast<RECT*>(lParam) = ChannelRect(hwnd, s);
      return 0;
    case TBM_SETTHUMBLENGTH:
      s->thumbLength = static_cast<int>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    // Reports the length in use, which differs from the one set when TBS_FIXEDLENGTH is missing.
    case TBM_GETTHUMBLENGTH: return TrackLayoutOf(hwnd, s).thumbLen;
    case TBM_SETTOOLTIPS:
      s->tips = reinterpret_cast<HWND>(wParam);
      return 0;
    case TBM_GETTOOLTIPS: return reinterpret_cast<LRESULT>(s->tips);
    case TBM_SETTIPSIDE: return 0;
    case TBM_SETBUDDY: {
      // Non-zero wParam means left or top. A null window clears the side, and the previous buddy
      // is returned.
      int side = wParam ? 0 : 1;
      HWND old = s->buddy[side];
      s->buddy[side] = reinterpret_cast<HWND>(lParam);
      PlaceBuddies(hwnd, s);
      return reinterpret_cast<LRESULT>(old);
    }
    case TBM_GETBUDDY: return reinterpret_cast<LRESULT>(s->buddy[wParam ? 0 : 1]);
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// Registers the class during static initialisation, so nothing has to be called before a track bar
// is created. The constant is there for that side effect.
[[maybe_unused]] const ATOM registeredTrackBar = qctl::RegisterControlClass(TRACKBAR_CLASS, qctl::StateProc<TrackState, TrackBarProc>, CS_DBLCLKS, IDC_ARROW);

}  // namespace
