// The "ScrollBar" class: a scroll bar as a control of its own, horizontal or vertical, that
// tells its parent WM_HSCROLL / WM_VSCROLL with itself in lParam (the parent moves it), and
// the size box or grip that resizes the window it sits in.
#include <algorithm>

#include "platform/controls/basic/ControlUtil.h"
#include "platform/win/ScrollGeometry.h"

namespace {

// Keeps the scroll state of one bar and turns mouse, timer and key input into scroll codes sent to
// the parent. ScrollBarProc changes the state, and Measure derives the arrows, track and thumb
// from it afresh each time, so drawing, hit testing and dragging share one layout. Input never
// writes nPos: a drag moves only nTrackPos, and the position changes when an SBM_ message reaches
// SetInfo. A press runs from button down, through mouse moves or timer ticks, to button up or loss
// of capture.
constexpr UINT_PTR kRepeatTimer = 1;

enum Part { kNone, kLineUp, kLineDown, kPageUp, kPageDown, kThumb };

// Handed to ScrollBarProc with each message. The defaults give a range of 0 to 100 with no page,
// so a new enabled bar can scroll before anyone sets a range.
struct BarState {
  SCROLLINFO info{sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0};
  UINT arrows = ESB_ENABLE_BOTH;
  Part pressed = kNone;
  bool over = false;     // the mouse is over the part pressed
  // Distance from the thumb's leading edge to the press, so the thumb does not jump to put its
  // edge under the mouse.
  int grab = 0;          // where in the thumb it was taken
  bool tracking = false;
  bool focus = false;
};

// Offsets along the bar's own axis, from its left or top end. A thumbLen of 0 means there is no
// thumb to draw or hit.
struct Geometry {
  int arrow = 0, trackStart = 0, trackEnd = 0, thumbStart = 0, thumbLen = 0;
};

using qctl::StyleOf;
bool Vertical(HWND hwnd) { return (StyleOf(hwnd) & SBS_VERT) != 0; }
bool SizeBox(HWND hwnd) { return (StyleOf(hwnd) & (SBS_SIZEBOX | SBS_SIZEGRIP)) != 0; }

// A page that covers the whole range leaves nothing to scroll. With 0 to 99, a page of 99 still
// scrolls by one step, while a page of 100 makes the bar inactive.
bool Scrollable(HWND hwnd, const BarState* s) {
  return IsWindowEnabled(hwnd) && s->info.nMax > s->info.nMin && s->arrows != ESB_DISABLE_BOTH &&
         (s->info.nPage == 0 || s->info.nPage <= static_cast<UINT>(s->info.nMax - s->info.nMin));
}

// Takes pos as an argument so that Paint can place the thumb at the drag position while the other
// callers use nPos. Example: a horizontal bar 200 by 16 with range 0 to 99 and page 10 has arrows
// of 16 and a track from 16 to 184. The thumb is 168 * 10 / 100 = 16 long, and at position 45 it
// starts at 16 + 152 * 45 / 90 = 92.
Geometry Measure(HWND hwnd, const BarState* s, int pos) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  bool vert = Vertical(hwnd);
  int len = vert ? rc.bottom : rc.right, thick = vert ? rc.right : rc.bottom;
  Geometry g;
  // On a short bar the two arrows share the length, so they never overlap: 20 long and 16 thick
  // gives two arrows of 10 and no track.
  g.arrow = std::min(thick, len / 2);
  g.trackStart = g.arrow;
  g.trackEnd = len - g.arrow;
  int track = g.trackEnd - g.trackStart;
  const SCROLLINFO& si = s->info;
  // Both ends of the range count, so 0 to 99 is 100 units.
  int range = si.nMax - si.nMin + 1;
  if (track <= 0 || !Scrollable(hwnd, s)) {
    g.thumbStart = g.trackStart;
    return g;
  }
  // Without a page the thumb is as long as the bar is thick. With one it is proportional but at
  // least 8, so that a huge range still leaves something to grab.
  g.thumbLen = si.nPage ? std::max(8, static_cast<int>(static_cast<long long>(track) * si.nPage / range)) : thick;
  g.thumbLen = std::min(g.thumbLen, track);
  // Too little track for a usable thumb: dropping it makes PartAt answer kNone between the arrows,
  // and paging stops there too.
  if (track < 8) g.thumbLen = 0;
  // Number of steps the position can take. A page of 10 in 0 to 99 leaves 90, so the thumb touches
  // the far end at position 90, not 99.
  int span = range - std::max<int>(static_cast<int>(si.nPage), 1);
  // The product is formed in 64 bits because track length times position can exceed an int for
  // large ranges.
  g.thumbStart = g.trackStart +
                 (span > 0 ? static_cast<int>(static_cast<long long>(track - g.thumbLen) * (pos - si.nMin) / span) : 0);
  return g;
}

// Inverse of Measure for a dragged thumb. The position given to Measure does not matter here,
// since only the track ends and the thumb length are used.
int PosFromThumb(HWND hwnd, const BarState* s, int thumbStart) {
  Geometry g = Measure(hwnd, s, s->info.nPos);
  const SCROLLINFO& si = s->info;
  int span = (si.nMax - si.nMin + 1) - std::max<int>(static_cast<int>(si.nPage), 1);
  int travel = g.trackEnd - g.trackStart - g.thumbLen;
  if (travel <= 0 || span <= 0) return si.nMin;
  // Dragging past either end holds the thumb at that end.
  int off = std::clamp(thumbStart - g.trackStart, 0, travel);
  // Adding half the travel rounds to the nearest position instead of down. With travel 152, span
  // 90 and offset 76 this is (6840 + 76) / 152 = 45, the position Measure drew there.
  return si.nMin + static_cast<int>((static_cast<long long>(off) * span + travel / 2) / travel);
}

int Along(HWND hwnd, LPARAM lParam) { return Vertical(hwnd) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam); }

// Looks only along the axis, so a point before the bar still counts as the first arrow. Callers
// that care about leaving the bar must test the rectangle as well.
Part PartAt(HWND hwnd, const BarState* s, int at) {
  Geometry g = Measure(hwnd, s, s->info.nPos);
  if (at < g.trackStart) return kLineUp;
  if (at >= g.trackEnd) return kLineDown;
  if (g.thumbLen == 0) return kNone;
  if (at < g.thumbStart) return kPageUp;
  if (at >= g.thumbStart + g.thumbLen) return kPageDown;
  return kThumb;
}

void Tell(HWND hwnd, int code, int pos = 0) {
  HWND parent = qctl::NotifyTarget(hwnd);
  if (!parent) return;
  // MAKEWPARAM keeps just 16 bits of pos. A parent with a larger range has to ask for nTrackPos
  // through SBM_GETSCROLLINFO while it handles the message.
  SendMessage(parent, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(hwnd));
}

int CodeOf(Part p) {
  switch (p) {
    case kLineUp: return SB_LINEUP;
    case kLineDown: return SB_LINEDOWN;
    case kPageUp: return SB_PAGEUP;
    case kPageDown: return SB_PAGEDOWN;
    default: return SB_THUMBTRACK;
  }
}

void Paint(HWND hwnd, HDC hdc, BarState* s) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  if (SizeBox(hwnd)) {
    if (StyleOf(hwnd) & SBS_SIZEGRIP) CClassicLook::SizeGrip(hdc, rc);
    else FillRect(hdc, &rc, GetSysColorBrush(COLOR_3DFACE));
    return;
  }
  bool vert = Vertical(hwnd);
  // During a drag the thumb follows the mouse even if the parent leaves nPos alone until the
  // button is released.
  int pos = s->pressed == kThumb ? s->info.nTrackPos : s->info.nPos;
  Geometry g = Measure(hwnd, s, pos);
  bool inactive = !Scrollable(hwnd, s);
  CClassicLook::ScrollBar(hdc, rc, vert, g.thumbStart - g.trackStart, g.thumbLen, inactive);
  auto piece = [&](int a, int b) {
    return vert ? RECT{0, a, rc.right, b} : RECT{a, 0, b, rc.bottom};
  };
  int len = vert ? rc.bottom : rc.right;
  // Arrows that cannot move are drawn inactive, the pressed one pushed.
  bool upOff = inactive || (s->arrows & ESB_DISABLE_LTUP), downOff = inactive || (s->arrows & ESB_DISABLE_RTDN);
  CClassicLook::ScrollArrow(hdc, piece(0, g.arrow), vert ? CClassicLook::kUp : CClassicLook::kLeft,
                            s->pressed == kLineUp && s->over, upOff);
  CClassicLook::ScrollArrow(hdc, piece(len - g.arrow, len), vert ? CClassicLook::kDown : CClassicLook::kRight,
                            s->pressed == kLineDown && s->over, downOff);
  if (s->over && (s->pressed == kPageUp || s->pressed == kPageDown)) {
    RECT t = s->pressed == kPageUp ? piece(g.trackStart, g.thumbStart) : piece(g.thumbStart + g.thumbLen, g.trackEnd);
    CClassicLook::ScrollTrack(hdc, t, true);
  }
  if (s->focus && g.thumbLen > 0) {
    RECT t = piece(g.thumbStart, g.thumbStart + g.thumbLen);
    InflateRect(&t, -2, -2);
    DrawFocusRect(hdc, &t);
  }
}

using qctl::Redraw;

int SetInfo(HWND hwnd, BarState* s, const SCROLLINFO* info, bool redraw) {
  SCROLLINFO& si = s->info;
  if (info->fMask & SIF_RANGE) si.nMin = info->nMin, si.nMax = info->nMax;
  if (info->fMask & SIF_PAGE) si.nPage = info->nPage;
  if (info->fMask & SIF_POS) si.nPos = info->nPos;
  // Normalised after all masked fields are in, so range, page and position are judged together.
  // The value returned below is read after this step and may differ from the one asked for.
  QNormaliseScrollInfo(si);
  if (redraw) Redraw(hwnd);
  return si.nPos;
}

LRESULT ScrollBarProc(HWND hwnd, BarState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Without this a dialog would use the arrow keys to move the focus and WM_KEYDOWN would not
    // see them.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_ERASEBKGND:
    case WM_PAINT:
      return qctl::PaintMessages(hwnd, message, wParam, [&](HDC hdc) { Paint(hwnd, hdc, s); });
    case WM_ENABLE: Redraw(hwnd); return 0;
    case WM_SETFOCUS: s->focus = true; Redraw(hwnd); return 0;
    case WM_KILLFOCUS: s->focus = false; Redraw(hwnd); return 0;
    case WM_SETCURSOR:
      if (SizeBox(hwnd) && LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursor(nullptr, IDC_SIZENWSE));
        return TRUE;
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second of two quick clicks arrives as a double click. It
    // must act as a press, or fast clicking on an arrow would lose steps.
    case WM_LBUTTONDBLCLK: {
      if (SizeBox(hwnd)) {
        // The grip sizes the top-level window from its bottom-right corner.
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &pt);
        HWND top = GetAncestor(hwnd, GA_ROOT);
        SendMessage(top, WM_SYSCOMMAND, SC_SIZE + 8, MAKELPARAM(pt.x, pt.y));
        return 0;
      }
      if (StyleOf(hwnd) & WS_TABSTOP) SetFocus(hwnd);
      if (!Scrollable(hwnd, s)) return 0;
      int at = Along(hwnd, lParam);
      Part p = PartAt(hwnd, s, at);
      if (p == kNone || (p == kLineUp && (s->arrows & ESB_DISABLE_LTUP)) ||
          (p == kLineDown && (s->arrows & ESB_DISABLE_RTDN)))
        return 0;
      // The press is recorded before the parent is told, because the parent usually answers with
      // SBM_ messages that repaint the bar at once.
      s->pressed = p;
      s->over = true;
      s->tracking = true;
      SetCapture(hwnd);
      if (p == kThumb) {
        Geometry g = Measure(hwnd, s, s->info.nPos);
        // With the thumb at 92, a press at 100 gives 8. A move to 100 + d then puts the thumb's
        // edge at 92 + d.
        s->grab = at - g.thumbStart;
        s->info.nTrackPos = s->info.nPos;
      } else {
        Tell(hwnd, CodeOf(p));
        // The first repeat waits 400 ms so that a plain click scrolls once; WM_TIMER then
        // continues at 50 ms.
        SetTimer(hwnd, kRepeatTimer, 400, nullptr);
      }
      Redraw(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->tracking) {
        int at = Along(hwnd, lParam);
        if (s->pressed == kThumb) {
          int pos = PosFromThumb(hwnd, s, at - s->grab);
          // Several pixels can map to one position, so the parent hears only of real changes.
          if (pos != s->info.nTrackPos) {
            s->info.nTrackPos = pos;
            Tell(hwnd, SB_THUMBTRACK, pos);
            Redraw(hwnd);
          }
        } else {
          RECT rc;
          GetClientRect(hwnd, &rc);
          POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
          bool over = PtInRect(&rc, pt) && PartAt(hwnd, s, at) == s->pressed;
          if (over != s->over) s->over = over, Redraw(hwnd);
        }
      }
      return 0;
    case WM_TIMER:
      if (wParam == kRepeatTimer && s->tracking) {
        // Held down: repeat while the mouse stays over the part pressed.
        KillTimer(hwnd, kRepeatTimer);
        // WM_TIMER carries no mouse position, so it is fetched here. PartAt uses the current nPos,
        // which ends page repeats once the thumb has come under the mouse.
        POINT c;
        GetCursorPos(&c);
        ScreenToClient(hwnd, &c);
        int at = Vertical(hwnd) ? c.y : c.x;
        if (PartAt(hwnd, s, at) == s->pressed) Tell(hwnd, CodeOf(s->pressed));
        SetTimer(hwnd, kRepeatTimer, 50, nullptr);
        return 0;
      }
      return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (s->tracking) {
        // Cleared first because ReleaseCapture sends WM_CAPTURECHANGED back into this case. The
        // nested call then finds nothing to do and the closing messages go out once.
        s->tracking = false;
        KillTimer(hwnd, kRepeatTimer);
        Part p = s->pressed;
        s->pressed = kNone;
        if (message == WM_LBUTTONUP && GetCapture() == hwnd) ReleaseCapture();
        if (p == kThumb) Tell(hwnd, SB_THUMBPOSITION, s->info.nTrackPos);
        // The parent may destroy the bar while handling a notification, so the window is checked
        // before each further use.
        if (IsWindow(hwnd)) Tell(hwnd, SB_ENDSCROLL);
        if (IsWindow(hwnd)) Redraw(hwnd);
      }
      return 0;
    case WM_KEYDOWN: {
      // SB_LINEUP is 0, so "no code" has to be negative. Arrow keys across the bar's axis stay at
      // -1 and are ignored.
      int code = -1;
      bool vert = Vertical(hwnd);
      switch (wParam) {
        case VK_UP: code = vert ? SB_LINEUP : -1; break;
        case VK_DOWN: code = vert ? SB_LINEDOWN : -1; break;
        case VK_LEFT: code = vert ? -1 : SB_LINELEFT; break;
        case VK_RIGHT: code = vert ? -1 : SB_LINERIGHT; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
      }
      if (code >= 0 && Scrollable(hwnd, s)) Tell(hwnd, code);
      return 0;
    }
    case WM_KEYUP:
      if (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_PRIOR ||
          wParam == VK_NEXT || wParam == VK_HOME || wParam == VK_END)
        if (Scrollable(hwnd, s)) Tell(hwnd, SB_ENDSCROLL);
      return 0;
    case SBM_SETPOS: {
      // Saved first because the message answers with the previous position, whereas SetInfo
      // returns the new one.
      int old = s->info.nPos;
      SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, static_cast<int>(wParam), 0};
      SetInfo(hwnd, s, &si, lParam != 0);
      return old;
    }
    case SBM_GETPOS: return s->info.nPos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      int old = s->info.nPos;
      SCROLLINFO si{sizeof si, SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0, 0};
      SetInfo(hwnd, s, &si, message == SBM_SETRANGEREDRAW);
      return old;
    }
    case SBM_GETRANGE:
      if (wParam) *reinterpret_cast<LPINT>(wParam) = s->info.nMin;
      if (lParam) *reinterpret_cast<LPINT>(lParam) = s->info.nMax;
      return 0;
    case SBM_ENABLE_ARROWS:
      s->arrows = static_cast<UINT>(wParam);
      Redraw(hwnd);
      return TRUE;
    case SBM_SETSCROLLINFO:
      if (!lParam) return s->info.nPos;
      return SetInfo(hwnd, s, reinterpret_cast<LPCSCROLLINFO>(lParam), wParam != 0);
    case SBM_GETSCROLLINFO: {
      auto* out = reinterpret_cast<LPSCROLLINFO>(lParam);
      if (!out) return FALSE;
      // Only the fields named in the caller's mask are written; the others keep what the caller
      // had in them.
      if (out->fMask & SIF_RANGE) out->nMin = s->info.nMin, out->nMax = s->info.nMax;
      if (out->fMask & SIF_PAGE) out->nPage = s->info.nPage;
      if (out->fMask & SIF_POS) out->nPos = s->info.nPos;
      if (out->fMask & SIF_TRACKPOS) out->nTrackPos = s->info.nTrackPos;
      return TRUE;
    }
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

// Registration runs as a static initialiser, so the class exists without an explicit call.
[[maybe_unused]] const ATOM registeredScrollBarControl =
    qctl::RegisterControlClass(WC_SCROLLBAR, qctl::StateProc<BarState, ScrollBarProc>, CS_DBLCLKS, IDC_ARROW);

}  // namespace
