// Drag lists: a single-selection list box whose items the user drags. The list box's parent
// hears of the drag through the registered DRAGLISTMSGSTRING message (begin, dragging,
// dropped, cancelled) and draws the insertion mark with DrawInsert.
#include <map>
#include <mutex>

#include "platform/controls/basic/ControlUtil.h"
#include "platform/controls/lists/DragListInternal.h"

namespace {

// Turns an existing list box into one with draggable items by replacing its window procedure.
// MakeDragList stores the old procedure in a map keyed by window; DragListProc finds it there,
// follows the mouse from press to release and reports through Tell, whose answer decides whether a
// drag starts and which cursor it shows. The mutex guards that map and is let go before a
// notification goes out. LBItemFromPt and DrawInsert serve whoever receives the notifications and
// do not touch the map.
struct DragState {
  WNDPROC old = nullptr;
  bool dragging = false;
  qctl::DragListHandler handler;
};

std::mutex dragMutex;
// The map is allocated once and not freed, so a window procedure that runs while static objects
// are being destroyed can still use it.
std::map<HWND, DragState>& Lists() {
  static auto* m = new std::map<HWND, DragState>;
  return *m;
}

UINT DragMessage() {
  static UINT msg = RegisterWindowMessage(DRAGLISTMSGSTRING);
  return msg;
}

// Gives back the receiver's answer, or 0 with neither handler nor parent. The handler is copied
// under the lock but called outside it: the mutex is not recursive, so a handler that calls
// SetDragListHandler would otherwise block.
LRESULT Tell(HWND list, UINT code) {
  DRAGLISTINFO info{code, list, {}};
  GetCursorPos(&info.ptCursor);
  qctl::DragListHandler handler;
  {
    std::lock_guard<std::mutex> lock(dragMutex);
    auto it = Lists().find(list);
    if (it != Lists().end()) handler = it->second.handler;
  }
  if (handler) return handler(info);
  HWND parent = GetParent(list);
  if (!parent) return 0;
  return SendMessage(parent, DragMessage(), static_cast<WPARAM>(GetDlgCtrlID(list)), reinterpret_cast<LPARAM>(&info));
}

// The flag is cleared before the notification, so that neither a message arriving while the
// receiver runs nor the WM_CAPTURECHANGED from the later ReleaseCapture ends the same drag twice.
void EndDrag(HWND list, DragState& d, UINT code) {
  d.dragging = false;
  Tell(list, code);
}

LRESULT CALLBACK DragListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DragState* d = nullptr;
  {
    std::lock_guard<std::mutex> lock(dragMutex);
    auto it = Lists().find(hwnd);
    if (it == Lists().end()) return DefWindowProc(hwnd, message, wParam, lParam);
    d = &it->second;
  }
  WNDPROC old = d->old;
  switch (message) {
    case WM_LBUTTONDOWN: {
      // The list selects the item first: the drag is of the selected item.
      LRESULT r = CallWindowProc(old, hwnd, message, wParam, lParam);
      if (Tell(hwnd, DL_BEGINDRAG)) {
        d->dragging = true;
        if (GetCapture() != hwnd) SetCapture(hwnd);
      }
      return r;
    }
    case WM_MOUSEMOVE:
      if (d->dragging) {
        LRESULT cursor = Tell(hwnd, DL_DRAGGING);
        LPCSTR shape = cursor == DL_STOPCURSOR ? IDC_NO : IDC_ARROW;
        if (cursor != DL_CURSORSET) SetCursor(LoadCursor(nullptr, shape));
        return 0;
      }
      break;
    case WM_LBUTTONUP:
      if (d->dragging) {
        EndDrag(hwnd, *d, DL_DROPPED);
        if (GetCapture() == hwnd) ReleaseCapture();
        return CallWindowProc(old, hwnd, message, wParam, lParam);
      }
      break;
    case WM_KEYDOWN:
      if (d->dragging && wParam == VK_ESCAPE) {
        EndDrag(hwnd, *d, DL_CANCELDRAG);
        if (GetCapture() == hwnd) ReleaseCapture();
        return 0;
      }
      break;
    case WM_RBUTTONDOWN:
    case WM_CAPTURECHANGED:
      // Losing the capture to another window cancels the drag; an lParam naming the list itself
      // means that the capture came to it, which is no reason to stop.
      if (d->dragging && !(message == WM_CAPTURECHANGED && reinterpret_cast<HWND>(lParam) == hwnd)) {
        EndDrag(hwnd, *d, DL_CANCELDRAG);
        if (message == WM_RBUTTONDOWN && GetCapture() == hwnd) ReleaseCapture();
      }
      break;
    case WM_NCDESTROY: {
      // The old procedure runs before the entry is erased, so messages it causes meanwhile still
      // find the list.
      LRESULT r = CallWindowProc(old, hwnd, message, wParam, lParam);
      std::lock_guard<std::mutex> lock(dragMutex);
      Lists().erase(hwnd);
      return r;
    }
  }
  return CallWindowProc(old, hwnd, message, wParam, lParam);
}

}  // namespace

void qctl::SetDragListHandler(HWND listBox, DragListHandler handler) {
  std::lock_guard<std::mutex> lock(dragMutex);
  auto it = Lists().find(listBox);
  if (it != Lists().end()) it->second.handler = std::move(handler);
}

namespace {

// Where the insertion mark of each parent was drawn, to take it away again.
std::map<HWND, RECT>& Marks() {
  static auto* m = new std::map<HWND, RECT>;
  return *m;
}

}  // namespace

BOOL MakeDragList(HWND listBox) {
  if (!IsWindow(listBox)) return FALSE;
  DWORD st = static_cast<DWORD>(GetWindowLong(listBox, GWL_STYLE));
  if (st & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) return FALSE;
  DragMessage();
  std::lock_guard<std::mutex> lock(dragMutex);
  // Subclassing twice would store DragListProc as its own old procedure, and a message would then
  // call itself without end.
  if (Lists().count(listBox)) return TRUE;
  DragState d;
  d.old = reinterpret_cast<WNDPROC>(SetWindowLongPtr(listBox, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DragListProc)));
  Lists()[listBox] = d;
  return TRUE;
}

int LBItemFromPt(HWND listBox, POINT pt, BOOL autoScroll) {
  if (!IsWindow(listBox)) return -1;
  POINT c = pt;
  ScreenToClient(listBox, &c);
  RECT rc;
  GetClientRect(listBox, &rc);
  if (c.x < rc.left || c.x >= rc.right) return -1;
  if (c.y < rc.top || c.y >= rc.bottom) {
    if (!autoScroll) return -1;
    // Outside above or below: scroll one item that way, at most ten times a second.
    static DWORD last = 0;
    DWORD now = QGetTimerClock().Now();
    // The unsigned difference stays right when the clock wraps around. The time of the last scroll
    // is shared by all lists.
    if (now - last < 100) return -1;
    last = now;
    int top = static_cast<int>(SendMessage(listBox, LB_GETTOPINDEX, 0, 0));
    SendMessage(listBox, LB_SETTOPINDEX, c.y < rc.top ? std::max(0, top - 1) : top + 1, 0);
    return -1;
  }
  LRESULT r = SendMessage(listBox, LB_ITEMFROMPOINT, 0, MAKELPARAM(c.x, c.y));
  return HIWORD(r) ? -1 : LOWORD(r);
}

void DrawInsert(HWND parent, HWND listBox, int item) {
  if (!IsWindow(parent)) return;
  auto& marks = Marks();
  auto it = marks.find(parent);
  if (it != marks.end()) {
    // The old mark is repainted at once, because a later repaint could wipe out the new arrow
    // where the two overlap.
    RedrawWindow(parent, &it->second, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    marks.erase(it);
  }
  if (item < 0 || !IsWindow(listBox)) return;
  RECT r;
  if (SendMessage(listBox, LB_GETITEMRECT, item, reinterpret_cast<LPARAM>(&r)) == LB_ERR) return;
  POINT at{0, r.top};
  MapWindowPoints(listBox, parent, &at, 1);
  RECT lb;
  GetWindowRect(listBox, &lb);
  POINT left{lb.left, 0};
  ScreenToClient(parent, &left);
  // A right-pointing arrow just left of the list, at the top of the item.
  RECT mark{left.x - 16, at.y - 6, left.x - 2, at.y + 7};
  HDC dc = GetDC(parent);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  // With left.x 50 and at.y 40 the mark is {34, 34, 48, 47} and the tip is at (47, 40). The
  // rectangle ends one pixel past the polygon, so repainting it removes the whole arrow.
  POINT arrow[7] = {{mark.left, at.y - 2}, {mark.left + 7, at.y - 2}, {mark.left + 7, at.y - 6}, {mark.right - 1, at.y},
                    {mark.left + 7, at.y + 6}, {mark.left + 7, at.y + 2}, {mark.left, at.y + 2}};
  Polygon(dc, arrow, 7);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  ReleaseDC(parent, dc);
  marks[parent] = mark;
}
