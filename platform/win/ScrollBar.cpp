// Standard scroll bars: their state, geometry and the local loop that tracks a press on
// them, sending WM_VSCROLL / WM_HSCROLL to the window.
#include <algorithm>

#include "platform/controls/basic/ControlDefs.h"
#include "platform/win/ScrollGeometry.h"
#include "platform/win/TimerClock.h"
#include "platform/win/WinInternal.h"

// Works in a fixed order, because each clamp relies on the one before: the range, then the page,
// then the positions. The last reachable position leaves a full page in view, so 0..99 with a page
// of 10 stops at 90 and a position of 95 becomes 90. A page of 0 or 1 lets the position reach
// nMax, and an inverted range collapses to nMin.
void QNormaliseScrollInfo(SCROLLINFO& si) {
  if (si.nMax < si.nMin) si.nMax = si.nMin;
  UINT range = static_cast<UINT>(si.nMax - si.nMin + 1);
  if (si.nPage > range) si.nPage = range;
  int maxPos = si.nMax - std::max<int>(static_cast<int>(si.nPage) - 1, 0);
  si.nPos = std::clamp(si.nPos, si.nMin, std::max(si.nMin, maxPos));
  si.nTrackPos = std::clamp(si.nTrackPos, si.nMin, std::max(si.nMin, maxPos));
}

namespace {

// A page that covers the whole range leaves nothing to scroll: with 0..99, a page of 99 still
// needs the bar and a page of 100 does not.
bool Needed(const SCROLLINFO& si) {
  return si.nMax > si.nMin && (si.nPage == 0 || si.nPage <= static_cast<UINT>(si.nMax - si.nMin));
}

// Returns early when the style already matches, which avoids a needless frame recalculation.
// Otherwise SetWindowPos can run window code, so callers check that the window is still live
// before they go on using it.
void SetVisible(QWnd* w, int bar, bool show) {
  DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  bool now = (w->style & bit) != 0;
  if (now == show) return;
  if (show)
    w->style |= bit;
  else
    w->style &= ~bit;
  SetWindowPos(w->hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// What a standard bar shows: whether it is there, enabled, and where its thumb is.
struct BarLook {
  // A hidden bar keeps these defaults, so changes made to it while hidden compare equal and cause
  // no drawing.
  bool shown = false, disabled = false;
  int thumbStart = 0, thumbLen = 0, length = 0;
  bool operator==(const BarLook&) const = default;
};

}  // namespace

static BarLook LookOf(const QWnd* w, int bar);

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
  if (bar == SB_CTL)
    return QLiveWnd(hwnd) && info ? static_cast<int>(SendMessage(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info))) : 0;
  QWndRef w = QLiveWnd(hwnd);
  if (!w || !info || (bar != SB_VERT && bar != SB_HORZ)) return 0;
  SCROLLINFO& si = w->scroll[bar].info;
  // Must be taken before any field changes, since the redraw decision below compares against it.
  const BarLook before = LookOf(w, bar);
  if (info->fMask & SIF_RANGE) {
    si.nMin = info->nMin;
    si.nMax = info->nMax;
  }
  if (info->fMask & SIF_PAGE) si.nPage = info->nPage;
  if (info->fMask & SIF_POS) si.nPos = info->nPos;
  // Runs once all requested fields are merged, so a position passed together with a new range is
  // clamped to that range, and shrinking the range alone also pulls the old position in.
  QNormaliseScrollInfo(si);
  // A call that sets only the position never shows, hides or enables the bar. With
  // SIF_DISABLENOSCROLL an unneeded bar stays visible but disabled, so the client area keeps its
  // size.
  if (info->fMask & (SIF_RANGE | SIF_PAGE)) {
    bool needed = Needed(si);
    if (info->fMask & SIF_DISABLENOSCROLL) {
      w->scroll[bar].disabled = needed ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
      SetVisible(w, bar, true);
    } else {
      SetVisible(w, bar, needed);
    }
  }
  // Values that leave the bar looking the same draw nothing; a changed bar is drawn once at
  // the paint stage however many calls changed it (a log growing line by line sets it per line).
  if (redraw && QLiveWnd(hwnd) && !(before == LookOf(w, bar))) QScrollBarStale(w, bar);
  // This is the position after clamping, which may differ from the one asked for.
  return si.nPos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
  if (bar == SB_CTL)
    return QLiveWnd(hwnd) && info && SendMessage(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)) ? TRUE : FALSE;
  QWndRef w = QLiveWnd(hwnd);
  if (!w || !info || (bar != SB_VERT && bar != SB_HORZ)) return FALSE;
  const SCROLLINFO& si = w->scroll[bar].info;
  if (info->fMask & SIF_RANGE) {
    info->nMin = si.nMin;
    info->nMax = si.nMax;
  }
  if (info->fMask & SIF_PAGE) info->nPage = si.nPage;
  if (info->fMask & SIF_POS) info->nPos = si.nPos;
  // Gives the drag position as a full int, whereas the scroll messages carry only its low 16 bits.
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = si.nTrackPos;
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  if (bar == SB_CTL) return QLiveWnd(hwnd) ? static_cast<int>(SendMessage(hwnd, SBM_SETPOS, pos, redraw)) : 0;
  QWndRef w = QLiveWnd(hwnd);
  if (!w || (bar != SB_VERT && bar != SB_HORZ)) return 0;
  int old = w->scroll[bar].info.nPos;
  // Only SIF_POS is set, so the zero range and page in this structure are ignored.
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  if (bar == SB_CTL) return QLiveWnd(hwnd) ? static_cast<int>(SendMessage(hwnd, SBM_GETPOS, 0, 0)) : 0;
  QWndRef w = QLiveWnd(hwnd);
  return w && (bar == SB_VERT || bar == SB_HORZ) ? w->scroll[bar].info.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  if (bar == SB_CTL) {
    if (!QLiveWnd(hwnd)) return FALSE;
    SendMessage(hwnd, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(minPos), maxPos);
    return TRUE;
  }
  SCROLLINFO si{sizeof si, SIF_RANGE, minPos, maxPos, 0, 0, 0};
  // The comparison holds for every int, so any returned position, zero and negative ones included,
  // counts as success and the result depends on the window being live.
  return QLiveWnd(hwnd) && SetScrollInfo(hwnd, bar, &si, redraw) >= INT32_MIN;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos) {
  if (bar == SB_CTL) {
    if (!QLiveWnd(hwnd)) return FALSE;
    // Locals receive the answer so that the caller may pass null for either bound.
    int lo = 0, hi = 0;
    SendMessage(hwnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
    if (minPos) *minPos = lo;
    if (maxPos) *maxPos = hi;
    return TRUE;
  }
  QWndRef w = QLiveWnd(hwnd);
  if (!w || (bar != SB_VERT && bar != SB_HORZ)) return FALSE;
  if (minPos) *minPos = w->scroll[bar].info.nMin;
  if (maxPos) *maxPos = w->scroll[bar].info.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  QWndRef w = QLiveWnd(hwnd);
  if (!w) return FALSE;
  if (bar == SB_CTL) {
    ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
    return TRUE;
  }
  if (bar == SB_VERT || bar == SB_BOTH) SetVisible(w, SB_VERT, show);
  // Changing the vertical bar may have destroyed the window, hence the second liveness check.
  if ((bar == SB_HORZ || bar == SB_BOTH) && QLiveWnd(hwnd)) SetVisible(w, SB_HORZ, show);
  return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  QWndRef w = QLiveWnd(hwnd);
  if (!w) return FALSE;
  if (bar == SB_CTL) return SendMessage(hwnd, SBM_ENABLE_ARROWS, arrows, 0) ? TRUE : FALSE;
  // Disabling both arrows also removes the thumb from the geometry; disabling one only makes
  // QTrackScrollBar ignore presses on that arrow.
  if (bar == SB_VERT || bar == SB_BOTH) w->scroll[SB_VERT].disabled = arrows;
  if (bar == SB_HORZ || bar == SB_BOTH) w->scroll[SB_HORZ].disabled = arrows;
  QRedrawFrame(w);
  return TRUE;
}

// Worked example: a bar from 0 to 200, 17 thick, has its track at 17..183, 166 long. With range
// 0..99, page 10 and position 45, the thumb is 166 * 10 / 100 = 16 long and starts at 17 + 150 *
// 45 / 90 = 92.
QScrollGeometry QGetScrollGeometry(const QWnd* w, int bar) {
  QScrollGeometry g;
  QNcLayout l = QGetNcLayout(w);
  g.bar = bar == SB_VERT ? l.vscroll : l.hscroll;
  bool vert = bar == SB_VERT;
  int start = vert ? g.bar.top : g.bar.left, end = vert ? g.bar.bottom : g.bar.right;
  int len = end - start;
  int thick = vert ? g.bar.right - g.bar.left : g.bar.bottom - g.bar.top;
  // On a bar too short for two square arrows, each takes half and no track remains.
  g.arrow = std::min(thick, len / 2);
  g.trackStart = start + g.arrow;
  g.trackEnd = end - g.arrow;
  int track = g.trackEnd - g.trackStart;
  const SCROLLINFO& si = w->scroll[bar].info;
  int range = si.nMax - si.nMin + 1;
  // A zero thumb length is the signal, also read by LookOf and QTrackScrollBar, that there is
  // nothing to drag or page.
  if (track <= 0 || !Needed(si) || w->scroll[bar].disabled == ESB_DISABLE_BOTH) {
    g.thumbLen = 0;
    g.thumbStart = g.trackStart;
    return g;
  }
  // Without a page size the thumb is as long as the bar is thick. Otherwise it is proportional but
  // at least 8, and the next line caps it to the track. The 64-bit product avoids overflow on
  // large ranges.
  g.thumbLen = si.nPage ? std::max(8, static_cast<int>(static_cast<long long>(track) * si.nPage / range)) : thick;
  if (g.thumbLen > track) g.thumbLen = track;
  // The distance from nMin to the last reachable position, matching the limit in
  // QNormaliseScrollInfo, so at that position the thumb touches the track's end.
  int span = range - std::max<int>(static_cast<int>(si.nPage), 1);
  int pos = si.nPos - si.nMin;
  g.thumbStart = g.trackStart + (span > 0 ? static_cast<int>(static_cast<long long>(track - g.thumbLen) * pos / span) : 0);
  return g;
}

static BarLook LookOf(const QWnd* w, int bar) {
  BarLook look;
  look.shown = (w->style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
  if (!look.shown) return look;
  QScrollGeometry g = QGetScrollGeometry(w, bar);
  look.disabled = w->scroll[bar].disabled == ESB_DISABLE_BOTH || g.thumbLen == 0;
  look.thumbStart = g.thumbStart;
  look.thumbLen = g.thumbLen;
  look.length = bar == SB_VERT ? g.bar.bottom - g.bar.top : g.bar.right - g.bar.left;
  return look;
}

// Turns a thumb position on the track into a scroll position.
static int PosFromThumb(const QWnd* w, int bar, const QScrollGeometry& g, int thumbStart) {
  const SCROLLINFO& si = w->scroll[bar].info;
  int range = si.nMax - si.nMin + 1;
  int span = range - std::max<int>(static_cast<int>(si.nPage), 1);
  int travel = g.trackEnd - g.trackStart - g.thumbLen;
  if (travel <= 0 || span <= 0) return si.nMin;
  int off = std::clamp(thumbStart - g.trackStart, 0, travel);
  // Inverts the thumbStart formula of QGetScrollGeometry; adding half the travel rounds to the
  // nearest position. With travel 150 and span 90, offset 76 gives 45.6 and so 46.
  return si.nMin + static_cast<int>((static_cast<long long>(off) * span + travel / 2) / travel);
}

void QTrackScrollBar(QWnd* w, int bar, POINT screen) {
  HWND hwnd = w->hwnd;
  if (w->scroll[bar].disabled == ESB_DISABLE_BOTH) return;
  UINT msgId = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  bool vert = bar == SB_VERT;
  // Reads the window origin on every call, so the result stays window-relative if the window moves
  // during the press.
  auto along = [&](POINT p) {
    POINT o = QWindowOrigin(w);
    return vert ? p.y - o.y : p.x - o.x;
  };
  QScrollGeometry g = QGetScrollGeometry(w, bar);
  int at = along(screen);
  int code;
  if (at < g.trackStart) code = SB_LINEUP;
  else if (at >= g.trackEnd) code = SB_LINEDOWN;
  else if (g.thumbLen == 0) return;
  else if (at < g.thumbStart) code = SB_PAGEUP;
  else if (at >= g.thumbStart + g.thumbLen) code = SB_PAGEDOWN;
  else code = SB_THUMBTRACK;
  if ((code == SB_LINEUP && (w->scroll[bar].disabled & ESB_DISABLE_LTUP)) ||
      (code == SB_LINEDOWN && (w->scroll[bar].disabled & ESB_DISABLE_RTDN)))
    return;

  SetCapture(hwnd);
  // Keeps the pressed point of the thumb under the cursor, so the thumb does not jump when a drag
  // begins.
  int grab = at - g.thumbStart;
  int lastTrack = w->scroll[bar].info.nPos;
  UINT_PTR timer = 0;
  // Arrow and page presses act at once, then repeat after 400 ms and every 50 ms or so from there.
  // A thumb drag has no timer.
  if (code != SB_THUMBTRACK) {
    SendMessage(hwnd, msgId, code, 0);
    timer = SetTimer(nullptr, 0, 400, nullptr);
  }
  bool pressedOver = true;
  MSG msg;
  // The window's handler may destroy it or take the capture away, so both are tested before each
  // wait.
  while (IsWindow(hwnd) && GetCapture() == hwnd) {
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      // GetMessage has consumed the quit message; posting it again lets the outer message loop end
      // too.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (msg.message == WM_TIMER && msg.hwnd == nullptr && msg.wParam == timer) {
      // Held down: repeat while the mouse stays over the part pressed.
      if (pressedOver) {
        QWndPtr keep = QFindWnd(hwnd);
        if (!keep) break;
        // The last scroll message may have moved the thumb, so the geometry is read afresh. Paging
        // therefore stops once the thumb reaches the cursor.
        g = QGetScrollGeometry(keep.get(), bar);
        POINT c;
        GetCursorPos(&c);
        int a = along(c);
        bool still = code == SB_LINEUP     ? a < g.trackStart
                     : code == SB_LINEDOWN ? a >= g.trackEnd
                     : code == SB_PAGEUP   ? a >= g.trackStart && a < g.thumbStart
                                           : a >= g.thumbStart + g.thumbLen && a < g.trackEnd;
        if (still) SendMessage(hwnd, msgId, code, 0);
      }
      // A timer without a window gets a new id each time, so the old one must be killed. Rearming
      // after the handler returns keeps a slow handler from being flooded.
      KillTimer(nullptr, timer);
      timer = SetTimer(nullptr, 0, 50, nullptr);
      continue;
    }
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
      POINT c;
      GetCursorPos(&c);
      QWndPtr keep = QFindWnd(hwnd);
      if (!keep) break;
      if (code == SB_THUMBTRACK) {
        g = QGetScrollGeometry(keep.get(), bar);
        int pos = PosFromThumb(keep.get(), bar, g, along(c) - grab);
        // Only the tracking position is stored here; nPos changes only if the window's handler
        // sets it.
        keep->scroll[bar].info.nTrackPos = pos;
        // Release reports the final position even if it is unchanged, while moves are reported
        // only when the position differs from the last one sent.
        if (msg.message == WM_LBUTTONUP) {
          SendMessage(hwnd, msgId, MAKEWPARAM(SB_THUMBPOSITION, pos), 0);
        } else if (pos != lastTrack) {
          lastTrack = pos;
          SendMessage(hwnd, msgId, MAKEWPARAM(SB_THUMBTRACK, pos), 0);
        }
      }
      if (msg.message == WM_LBUTTONUP) break;
      continue;
    }
    // Escape ends the press without SB_THUMBPOSITION, and nothing here restores the earlier
    // position.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) break;
    // Other mouse input is swallowed while the press lasts; remaining messages are dispatched, so
    // painting continues.
    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  if (timer) KillTimer(nullptr, timer);
  if (GetCapture() == hwnd) ReleaseCapture();
  // Sent however the loop ended, provided the window still exists.
  if (IsWindow(hwnd)) SendMessage(hwnd, msgId, SB_ENDSCROLL, 0);
}
