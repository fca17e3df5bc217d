// The non-client area: where the frame, caption and its buttons and the standard scroll
// bars lie, hit testing, and what clicks on them do (system commands, moving and sizing).
#include <algorithm>

#include "platform/gdi/gdi.h"
#include "platform/win/MenuInternal.h"
#include "platform/win/ScrollGeometry.h"

// Divides a window's rectangle into frame, caption, buttons, menu bar and scroll bars, and uses
// that one division for hit testing and for painting, so what is drawn and what reacts to the
// mouse agree. A press arrives in QNcButtonDown with its hit code and mostly becomes a
// WM_SYSCOMMAND, which QSysCommand carries out. Moving, sizing and pressing a caption button run
// nested message loops that return when the button is released or the loop is cancelled, and the
// window may be destroyed meanwhile. Layout rectangles count from the window's top-left corner,
// while mouse points come in screen coordinates.
int QFrameWidth(DWORD style, DWORD exStyle);
int QCaptionHeight(DWORD style, DWORD exStyle);

namespace {

// Right and bottom are exclusive, so a point on the border between two adjoining parts belongs to
// one of them. An empty rectangle contains no point, which is why buttons that were not laid out
// are never hit.
bool In(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The close box works as the system menu's Close item does: a window that greys that item (a
// message box without a Cancel button) shows its close box greyed, and a click on it does nothing.
bool CloseBoxEnabled(const QWnd* w) {
  if (w->cls->style & CS_NOCLOSE) return false;
  HMENU sys = QExistingSystemMenu(w->hwnd);
  // With no system menu made yet, nothing can have greyed its Close item.
  if (!sys) return true;
  const UINT state = GetMenuState(sys, SC_CLOSE, MF_BYCOMMAND);
  // GetMenuState gives UINT(-1) for an item that is not in the menu. All its bits are set, so
  // without the first test a missing item would count as greyed.
  return state == UINT(-1) || !(state & (MF_GRAYED | MF_DISABLED));
}

}  // namespace

QNcLayout QGetNcLayout(const QWnd* w) {
  // Parts the window lacks are left untouched below, and callers ask IsRectEmpty about them, so
  // the layout has to start with empty rectangles.
  QNcLayout l;
  int width = w->rcWindow.right - w->rcWindow.left, height = w->rcWindow.bottom - w->rcWindow.top;
  l.window = RECT{0, 0, width, height};
  // The frame is measured without the sunken edges, because caption and menu bar lie outside
  // those; l.border includes them.
  int outer = QFrameWidth(w->style, w->exStyle & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
  l.frame = outer;
  l.border = QFrameWidth(w->style, w->exStyle);
  int ch = QCaptionHeight(w->style, w->exStyle);
  if (ch > 0) {
    // One row of the caption height is left out at the bottom: QNcPaint fills it as the line under
    // the caption.
    l.caption = RECT{outer, outer, width - outer, outer + ch - 1};
    // With ch = 19 the caption has 18 rows and a button is 16 wide and 14 high. In a window 200
    // wide with a frame of 4, the close box spans x 178 to 194, the maximise box 160 to 176 and
    // the minimise box 144 to 160.
    int bh = ch - 5;             // buttons sit 2 pixels inside the caption
    int bw = bh + 2;
    int right = l.caption.right - 2;
    int top = l.caption.top + 2;
    if (w->style & WS_SYSMENU) {
      l.closeBox = RECT{right - bw, top, right, top + bh};
      right -= bw + 2;
      // Either style reserves both boxes; QNcPaint draws the one whose style is missing as
      // disabled. The help box gets a place only when neither style is set.
      if (w->style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) {
        l.maxBox = RECT{right - bw, top, right, top + bh};
        right -= bw;
        l.minBox = RECT{right - bw, top, right, top + bh};
        right -= bw + 2;
      } else if (w->exStyle & WS_EX_CONTEXTHELP) {
        l.helpBox = RECT{right - bw, top, right, top + bh};
        right -= bw + 2;
      }
      if (!(w->exStyle & WS_EX_TOOLWINDOW) && !(w->exStyle & WS_EX_DLGMODALFRAME))
        l.sysMenu = RECT{l.caption.left + 1, l.caption.top + 1, l.caption.left + 1 + ch - 3, l.caption.top + ch - 2};
    }
  }
  // Scroll bars lie between the frame (with edges) and the client area.
  POINT org{w->rcWindow.left, w->rcWindow.top};
  RECT client{w->rcClient.left - org.x, w->rcClient.top - org.y, w->rcClient.right - org.x, w->rcClient.bottom - org.y};
  if (QWindowMenuBar(w) && !(w->style & WS_MINIMIZE)) {
    // The bar takes what the caption and the client area's edges leave.
    int top = IsRectEmpty(&l.caption) ? outer : l.caption.bottom + 1;
    // The width of the sunken edges alone. They lie between the menu bar and the client area, so
    // the bar ends that far above the client area.
    int edges = l.border - l.frame;
    int bottom = client.top - edges;
    if (bottom > top) l.menuBar = RECT{outer, top, width - outer, bottom};
  }
  // The same thickness serves both bars, so the size box where they meet is square.
  int sb = GetSystemMetrics(SM_CXVSCROLL);
  if (w->style & WS_VSCROLL) l.vscroll = RECT{client.right, client.top, client.right + sb, client.bottom};
  if (w->style & WS_HSCROLL) l.hscroll = RECT{client.left, client.bottom, client.right, client.bottom + sb};
  if ((w->style & WS_VSCROLL) && (w->style & WS_HSCROLL))
    l.sizeBox = RECT{client.right, client.bottom, client.right + sb, client.bottom + sb};
  return l;
}

// The order of the tests decides: the client area first, then the sizing frame, then caption, size
// box, scroll bars and menu bar.
LRESULT QNcHitTest(QWnd* w, POINT screen) {
  POINT o = QWindowOrigin(w);
  POINT p{screen.x - o.x, screen.y - o.y};
  QNcLayout l = QGetNcLayout(w);
  if (!In(l.window, p)) return HTNOWHERE;
  if (w->style & WS_MINIMIZE) return HTCAPTION;
  POINT co = QClientOrigin(w);
  RECT client{co.x - o.x, co.y - o.y, co.x - o.x + (w->rcClient.right - w->rcClient.left),
              co.y - o.y + (w->rcClient.bottom - w->rcClient.top)};
  if (In(client, p)) return HTCLIENT;
  int width = l.window.right, height = l.window.bottom;
  if ((w->style & WS_THICKFRAME) && !(w->style & WS_MAXIMIZE)) {
    int f = l.frame;
    // With a caption height of 19 and a frame of 4, corners reach 23 pixels. A point at (2, 20) is
    // on the left frame and near the top, so it gives HTTOPLEFT; (2, 30) gives HTLEFT.
    int corner = GetSystemMetrics(SM_CYCAPTION) + f;  // corners reach along the edges
    bool left = p.x < f, right = p.x >= width - f, top = p.y < f, bottom = p.y >= height - f;
    if (left || right || top || bottom) {
      bool nearLeft = p.x < corner, nearRight = p.x >= width - corner;
      bool nearTop = p.y < corner, nearBottom = p.y >= height - corner;
      if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
      if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
      if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
      if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
      if (left) return HTLEFT;
      if (right) return HTRIGHT;
      if (top) return HTTOP;
      return HTBOTTOM;
    }
  }
  if (!IsRectEmpty(&l.caption) && In(l.caption, p)) {
    // The buttons lie inside the caption, so they must be tested before the answer falls back to
    // HTCAPTION.
    if (In(l.closeBox, p)) return HTCLOSE;
    if (In(l.maxBox, p)) return HTMAXBUTTON;
    if (In(l.minBox, p)) return HTMINBUTTON;
    if (In(l.helpBox, p)) return HTHELP;
    if (In(l.sysMenu, p)) return HTSYSMENU;
    return HTCAPTION;
  }
  if (In(l.sizeBox, p)) {
    // The size box sizes its window, unless a maximised or fixed frame holds it.
    return (w->style & WS_THICKFRAME) && !(w->style & WS_MAXIMIZE) ? HTBOTTOMRIGHT : HTSIZE;
  }
  if (In(l.vscroll, p)) return HTVSCROLL;
  if (In(l.hscroll, p)) return HTHSCROLL;
  if (In(l.menuBar, p)) return HTMENU;
  // What remains, such as a fixed frame, the sunken edges or the line under the caption; a press
  // there does nothing, as ScCode has no command for it.
  return HTBORDER;
}

// The `active` argument is not used: QNcPaint works out the look from GetActiveWindow() and the
// flash state. WS_CAPTION is made of two style bits, so both are compared; a window with only a
// border is not redrawn.
LRESULT QNcActivate(QWnd* w, bool active) {
  (void)active;
  // The caption shows the new state at once, drawn directly rather than through WM_NCPAINT.
  if ((w->style & WS_CAPTION) == WS_CAPTION) QRedrawFrame(w);
  // TRUE lets the change of activation go ahead.
  return TRUE;
}

// Turns a frame hit into a sizing command whose low four bits are the edge number QMoveSizeLoop
// reads. HTTOPLEFT becomes SC_SIZE + 4, and edge 4 moves the left and top sides. Zero means the
// hit does not size.
static WPARAM ScCode(LRESULT hit) {
  switch (hit) {
    case HTLEFT: return SC_SIZE + 1;
    case HTRIGHT: return SC_SIZE + 2;
    case HTTOP: return SC_SIZE + 3;
    case HTTOPLEFT: return SC_SIZE + 4;
    case HTTOPRIGHT: return SC_SIZE + 5;
    case HTBOTTOM: return SC_SIZE + 6;
    case HTBOTTOMLEFT: return SC_SIZE + 7;
    case HTBOTTOMRIGHT: return SC_SIZE + 8;
  }
  return 0;
}

// Runs a caption button as a push button: pressed while the mouse is over it, done when
// released over it.
bool QTrackCaptionButton(QWnd* w, LRESULT which);
void QTrackScrollBar(QWnd* w, int bar, POINT screen);
void QMoveSizeLoop(QWnd* w, WPARAM cmd, POINT screen);

LRESULT QNcButtonDown(QWnd* w, UINT message, WPARAM hit, POINT screen) {
  HWND hwnd = w->hwnd;
  // The tracking loops take the release that ends them, so one arriving here has nothing to
  // finish.
  if (message == WM_NCLBUTTONUP) return 0;
  // A double click replaces the second press. Scroll bars treat it as another press, so fast
  // clicking loses no steps; on the caption and the system menu icon it has its own meaning.
  if (message == WM_NCLBUTTONDBLCLK) {
    if (hit == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
      SendMessage(hwnd, WM_SYSCOMMAND, (w->style & (WS_MAXIMIZE | WS_MINIMIZE)) ? SC_RESTORE : SC_MAXIMIZE,
                  MAKELPARAM(screen.x, screen.y));
    else if (hit == HTSYSMENU)
      SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, MAKELPARAM(screen.x, screen.y));
    else if (hit == HTVSCROLL || hit == HTHSCROLL)
      return QNcButtonDown(w, WM_NCLBUTTONDOWN, hit, screen);
    return 0;
  }
  switch (hit) {
    case HTCAPTION: {
      HWND top = GetAncestor(hwnd, GA_ROOT);
      // Activation comes before the move, because the move command returns only when its loop has
      // ended. A child window's caption activates the top-level window around it.
      if (top && GetActiveWindow() != top) SetActiveWindow(top);
      // HTCAPTION sits in the low four bits, which QSysCommand and QMoveSizeLoop mask off when
      // they compare with SC_MOVE. The point travels as two signed 16-bit halves, so negative
      // screen coordinates survive.
      if (!(w->style & WS_MAXIMIZE)) SendMessage(hwnd, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, MAKELPARAM(screen.x, screen.y));
      return 0;
    }
    case HTSYSMENU:
    case HTMENU:
      // The low four bits carry the hit code, which QSysCommand hands on to tell the system menu
      // from the menu bar.
      SendMessage(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU + hit, MAKELPARAM(screen.x, screen.y));
      return 0;
    case HTCLOSE:
      if (!CloseBoxEnabled(w)) return 0;
      [[fallthrough]];
    case HTMINBUTTON:
    case HTMAXBUTTON:
    case HTHELP:
      // Blocks until the button is released or tracking is cancelled. True also means that hwnd is
      // still a window, which reading w->style below depends on.
      if (QTrackCaptionButton(w, static_cast<LRESULT>(hit))) {
        WPARAM cmd = hit == HTCLOSE       ? SC_CLOSE
                     : hit == HTMINBUTTON ? SC_MINIMIZE
                     : hit == HTHELP      ? SC_CONTEXTHELP
                     : (w->style & WS_MAXIMIZE) ? SC_RESTORE
                                                : SC_MAXIMIZE;
        if (IsWindow(hwnd)) SendMessage(hwnd, WM_SYSCOMMAND, cmd, MAKELPARAM(screen.x, screen.y));
      }
      return 0;
    case HTVSCROLL:
    case HTHSCROLL:
      QTrackScrollBar(w, hit == HTVSCROLL ? SB_VERT : SB_HORZ, screen);
      return 0;
    default:
      if (WPARAM sc = ScCode(static_cast<LRESULT>(hit)))
        SendMessage(hwnd, WM_SYSCOMMAND, sc, MAKELPARAM(screen.x, screen.y));
      return 0;
  }
}

LRESULT QSysCommand(QWnd* w, WPARAM wParam, LPARAM lParam) {
  HWND hwnd = w->hwnd;
  // A CBT hook that answers nonzero stops the command before anything is done.
  if (QHasHooks(WH_CBT) && QCallHooks(WH_CBT, HCBT_SYSCOMMAND, wParam, lParam)) return 0;
  // The low four bits hold an edge or a hit code, so they are removed to find the command.
  switch (wParam & 0xFFF0) {
    case SC_CLOSE:
      // Tested here too, because a double click on the system menu icon sends SC_CLOSE without
      // asking CloseBoxEnabled.
      if (w->cls->style & CS_NOCLOSE) return 0;
      SendMessage(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); return 0;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
    case SC_MOVE:
    case SC_SIZE:
      QMoveSizeLoop(w, wParam, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case SC_CONTEXTHELP:
      return 0;
    case SC_MOUSEMENU:
      QTrackMenuByMouse(w, static_cast<int>(wParam & 0x0F), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case SC_KEYMENU:
      // For a keyboard menu command lParam holds a key, not a point.
      QTrackMenuByKey(w, static_cast<int>(lParam));
      return 0;
  }
  return 0;
}

static void DrawScrollBar(QWnd* w, HDC hdc, int bar) {
  QScrollGeometry g = QGetScrollGeometry(w, bar);
  // The thumb is passed relative to the start of the track. A thumb length of zero draws the bar
  // as disabled, whatever its own flags say.
  CClassicLook::ScrollBar(hdc, g.bar, bar == SB_VERT, g.thumbStart - g.trackStart, g.thumbLen,
                          w->scroll[bar].disabled == ESB_DISABLE_BOTH || g.thumbLen == 0);
}

void QPaintScrollBar(QWnd* w, int bar) {
  // Cleared even when the bar is not shown: QScrollBarStale lists a window only while neither of
  // its flags is set, so a leftover flag could keep the window off the list.
  w->scroll[bar].stale = false;
  if (!(w->style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL))) return;
  HDC hdc = GetDCEx(w->hwnd, nullptr, DCX_WINDOW);
  if (!hdc) return;
  DrawScrollBar(w, hdc, bar);
  ReleaseDC(w->hwnd, hdc);
}

// The classic frame: borders, caption with its buttons, edges, scroll bars and size box.
LRESULT QNcPaint(QWnd* w, HRGN) {
  HWND hwnd = w->hwnd;
  HDC hdc = GetDCEx(hwnd, nullptr, DCX_WINDOW);
  if (!hdc) return 0;
  QNcLayout l = QGetNcLayout(w);
  QWnd* top = QTopLevelOf(w);
  // A flashed window shows the opposite state: comparing with != turns active into inactive and
  // back. A child's caption follows its top-level window.
  bool active = (top && GetActiveWindow() == top->hwnd) != w->flashed;
  bool thick = (w->style & WS_THICKFRAME) != 0;
  // The frame kinds exclude one another: a sizing frame wins over a dialog frame, and that over a
  // thin border.
  bool dialog = !thick && ((w->style & WS_DLGFRAME) || (w->exStyle & WS_EX_DLGMODALFRAME));
  bool thin = !thick && !dialog && (w->style & WS_BORDER);
  // `inner` is what the frame leaves. Its top moves down past the caption and menu bar below, so
  // the sunken edges are drawn around the remainder.
  RECT inner = CClassicLook::WindowFrame(hdc, l.window, thick, dialog, thin, active);
  if (!IsRectEmpty(&l.caption)) {
    HICON icon = w->icons[0] ? w->icons[0] : w->cls->iconSmall ? w->cls->iconSmall : w->cls->icon;
    if (IsRectEmpty(&l.sysMenu)) icon = nullptr;
    CClassicLook::Caption(hdc, l.caption, w->text.c_str(), icon, active, (w->exStyle & WS_EX_TOOLWINDOW) != 0);
    if (!IsRectEmpty(&l.closeBox)) CClassicLook::CaptionButton(hdc, l.closeBox, CClassicLook::kClose, false, !CloseBoxEnabled(w));
    if (!IsRectEmpty(&l.maxBox))
      CClassicLook::CaptionButton(hdc, l.maxBox, (w->style & WS_MAXIMIZE) ? CClassicLook::kRestore : CClassicLook::kMaximize,
                                  false, !(w->style & WS_MAXIMIZEBOX));
    if (!IsRectEmpty(&l.minBox))
      CClassicLook::CaptionButton(hdc, l.minBox, (w->style & WS_MINIMIZE) ? CClassicLook::kRestore : CClassicLook::kMinimize,
                                  false, !(w->style & WS_MINIMIZEBOX));
    if (!IsRectEmpty(&l.helpBox)) CClassicLook::CaptionButton(hdc, l.helpBox, CClassicLook::kHelp, false, false);
    // The line under the caption belongs to the frame.
    RECT line{l.caption.left, l.caption.bottom, l.caption.right, l.caption.bottom + 1};
    FillRect(hdc, &line, GetSysColorBrush(COLOR_3DFACE));
    inner.top = l.caption.bottom + 1;
  }
  if (!IsRectEmpty(&l.menuBar)) {
    QPaintWindowMenuBar(w, hdc, l.menuBar);
    inner.top = l.menuBar.bottom;
  }
  if (w->exStyle & WS_EX_CLIENTEDGE) {
    // BF_ADJUST shrinks `inner`, so a static edge drawn after this one lies inside it.
    DrawEdge(hdc, &inner, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  }
  if (w->exStyle & WS_EX_STATICEDGE) {
    DrawEdge(hdc, &inner, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  }
  for (int bar = 0; bar < 2; ++bar) {
    // The whole frame is being drawn, so a separate redraw of this bar is no longer due.
    w->scroll[bar].stale = false;
    bool shown = bar == SB_VERT ? (w->style & WS_VSCROLL) != 0 : (w->style & WS_HSCROLL) != 0;
    if (shown) DrawScrollBar(w, hdc, bar);
  }
  if (!IsRectEmpty(&l.sizeBox)) {
    if (thick && w->IsTopLevel() && !(w->style & WS_MAXIMIZE))
      CClassicLook::SizeGrip(hdc, l.sizeBox);
    else
      FillRect(hdc, &l.sizeBox, GetSysColorBrush(COLOR_3DFACE));
  }
  // Releasing the DC also raises the image version, as the window's pixels may have changed.
  ReleaseDC(hwnd, hdc);
  return 0;
}
