// Local loops of the non-client area: moving and sizing a window by its caption and frame,
// and pressing a caption button.
#include <algorithm>

#include "platform/win/WinInternal.h"

LRESULT QNcHitTest(QWnd* wnd, POINT screen);

namespace {

// The release of the button that began a loop. It may have become a message before the loop
// took the capture (the window's thread read the press late, after the release had been
// routed to it): then it came as a non-client release, and it ends the loop the same.
bool IsLeftRelease(const MSG& msg) { return msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP; }

}  // namespace

void QMoveSizeLoop(QWnd* w, WPARAM cmd, POINT start) {
  HWND hwnd = w->hwnd;
  int edge = static_cast<int>(cmd & 0x0F);
  bool moving = (cmd & 0xFFF0) == SC_MOVE;
  if (!moving && (edge < 1 || edge > 8)) return;
  RECT origin;
  GetWindowRect(hwnd, &origin);
  HWND parent = GetParent(hwnd);
  bool child = (w->style & WS_CHILD) && !w->IsTopLevel();
  if (child) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&origin), 2);
  SendMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
  SetCapture(hwnd);
  MINMAXINFO mmi{};
  extern void QDefaultMinMax(QWnd*, MINMAXINFO*);
  QDefaultMinMax(w, &mmi);
  SendMessage(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  MSG msg;
  bool cancelled = false;
  while (IsWindow(hwnd) && GetCapture() == hwnd) {
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
      cancelled = true;
      break;
    }
    if (msg.message == WM_MOUSEMOVE || IsLeftRelease(msg)) {
      // Where the pointer was when the message came, not where it is now: a release read late
      // ends the move where the button went up, whatever the pointer did since.
      const POINT now = msg.pt;
      int dx = now.x - start.x, dy = now.y - start.y;
      RECT r = origin;
      if (moving) {
        OffsetRect(&r, dx, dy);
        SendMessage(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&r));
      } else {
        // Edges: 1 left, 2 right, 3 top, 4 top-left, 5 top-right, 6 bottom, 7 bottom-left, 8 bottom-right.
        bool left = edge == 1 || edge == 4 || edge == 7, right = edge == 2 || edge == 5 || edge == 8;
        bool top = edge == 3 || edge == 4 || edge == 5, bottom = edge == 6 || edge == 7 || edge == 8;
        if (left) r.left = std::clamp<LONG>(r.left + dx, r.right - mmi.ptMaxTrackSize.x, r.right - mmi.ptMinTrackSize.x);
        if (right) r.right = std::clamp<LONG>(r.right + dx, r.left + mmi.ptMinTrackSize.x, r.left + mmi.ptMaxTrackSize.x);
        if (top) r.top = std::clamp<LONG>(r.top + dy, r.bottom - mmi.ptMaxTrackSize.y, r.bottom - mmi.ptMinTrackSize.y);
        if (bottom) r.bottom = std::clamp<LONG>(r.bottom + dy, r.top + mmi.ptMinTrackSize.y, r.top + mmi.ptMaxTrackSize.y);
        SendMessage(hwnd, WM_SIZING, edge, reinterpret_cast<LPARAM>(&r));
      }
      SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | (moving ? SWP_NOSIZE : 0));
      if (IsLeftRelease(msg)) break;
      continue;
    }
    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  if (cancelled && IsWindow(hwnd))
    SetWindowPos(hwnd, nullptr, origin.left, origin.top, origin.right - origin.left, origin.bottom - origin.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  if (GetCapture() == hwnd) ReleaseCapture();
  if (IsWindow(hwnd)) SendMessage(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

// True when the button is released over the caption button it was pressed on.
bool QTrackCaptionButton(QWnd* w, LRESULT which) {
  HWND hwnd = w->hwnd;
  SetCapture(hwnd);
  MSG msg;
  bool over = true;
  while (IsWindow(hwnd) && GetCapture() == hwnd) {
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      over = false;
      break;
    }
    if (msg.message == WM_MOUSEMOVE || IsLeftRelease(msg)) {
      const POINT now = msg.pt;
      QWndPtr keep = QFindWnd(hwnd);
      over = keep && QNcHitTest(keep.get(), now) == which;
      if (IsLeftRelease(msg)) break;
      continue;
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
      over = false;
      break;
    }
    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) continue;
    DispatchMessage(&msg);
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  return over && IsWindow(hwnd);
}
