// The window side of the toolkit's helpers: clipping out children, monitor areas, paint
// messages, and the bar questions the paint managers ask.
#include <cstring>

#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"

// Multiplies in 64 bits so that the product cannot overflow, then rounds to nearest with halves
// going away from zero: 7 * 3 / 2 becomes (21 + 1) / 2 = 11, and -7 * 3 / 2 becomes -11. A zero
// divisor returns -1, which is also a possible real result. The quotient has to fit an int.
int TkMulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  long long p = static_cast<long long>(a) * b, d = c;
  if (d < 0) p = -p, d = -d;
  return static_cast<int>(p >= 0 ? (p + d / 2) / d : -((-p + d / 2) / d));
}

// Compares names up the runtime class chain, so the name of a base class matches too and the
// caller needs no declaration of the class. A null object gives false; className must not be null,
// because strcmp reads it.
bool TkIsKindOfClassNamed(const CObject* object, const char* className) {
  if (!object) return false;
  for (const CRuntimeClass* rc = object->GetRuntimeClass(); rc; rc = rc->m_pBaseClass)
    if (std::strcmp(rc->m_lpszClassName, className) == 0) return true;
  return false;
}

bool TkIsBarDockedVertically(CControlBar* pBar) {
  if (!pBar || pBar->IsFloating()) return false;
  return (pBar->GetBarStyle() & CBRS_ORIENT_VERT) != 0;
}

bool TkRegisterWindowClass(LPCSTR lpszClassName) {
  HINSTANCE hInst = AfxGetInstanceHandle();
  WNDCLASS wc{};
  if (::GetClassInfo(hInst, lpszClassName, &wc)) return true;
  // Starts again from a zeroed structure, because the failed lookup was given wc as its output
  // buffer.
  wc = WNDCLASS{};
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  wc.lpfnWndProc = &::DefWindowProc;
  wc.hInstance = hInst;
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = lpszClassName;
  return AfxRegisterClass(&wc) != FALSE;
}

// Looks for a window that is a parent of hWnd, at some level, and is also hOther or one of its
// parents. Two siblings A and B under a visible P are related: the outer loop reaches P, and the
// inner one goes from B to P. Hidden parents without WS_POPUP are stepped over but cannot be the
// match.
bool AreWindowsRelated(HWND hWnd, HWND hOther, bool bNeedEnabled, bool bNeedVisible, bool bNotWhileTracking) {
  if (bNotWhileTracking && IsPopupMenuTracking()) return false;
  if (!hWnd || !hOther || !::IsWindow(hWnd) || !::IsWindow(hOther)) return false;
  if (bNeedEnabled && (!::IsWindowEnabled(hWnd) || !::IsWindowEnabled(hOther))) return false;
  const auto visible = [](HWND h) { return (::GetWindowLong(h, GWL_STYLE) & WS_VISIBLE) != 0; };
  if (bNeedVisible && (!visible(hWnd) || !visible(hOther))) return false;
  const auto shown = [](HWND h) { return (::GetWindowLong(h, GWL_STYLE) & (WS_VISIBLE | WS_POPUP)) != 0; };
  for (HWND hAncestor = ::GetParent(hWnd); hAncestor; hAncestor = ::GetParent(hAncestor)) {
    if (!shown(hAncestor)) continue;
    for (HWND h = hOther; h; h = ::GetParent(h)) {
      if ((h == hOther || shown(h)) && h == hAncestor) return true;
    }
  }
  return false;
}

// Cuts the visible children out of the clip region, so that painting the parent does not draw over
// them. The DC must use the parent's client coordinates, since the rectangles are converted to
// those. A filter that returns true keeps that child's area paintable.
void ExcludeChildrenFromClip(CDC* pDC, CWnd* pParent, TkChildClipFilter filter, LPARAM lParam) {
  if (!pDC || !pDC->GetSafeHdc() || !pParent || !::IsWindow(pParent->GetSafeHwnd())) return;
  const HWND parent = pParent->GetSafeHwnd();
  for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    const LONG style = ::GetWindowLong(child, GWL_STYLE);
    if (!(style & WS_VISIBLE) || !(style & WS_CHILD)) continue;
    CRect rc;
    if (!::GetWindowRect(child, &rc)) continue;
    POINT corners[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
    if (!::ScreenToClient(parent, &corners[0]) || !::ScreenToClient(parent, &corners[1])) continue;
    if (filter && filter(pDC, pParent, CWnd::FromHandle(child), lParam)) continue;
    pDC->ExcludeClipRect(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
  }
}

bool IsTransparentChildControl(CWnd* pWnd) {
  if (!pWnd || !pWnd->GetSafeHwnd()) return false;
  const LONG style = ::GetWindowLong(pWnd->GetSafeHwnd(), GWL_STYLE);
  // A window that is not a child counts as transparent, whatever its class.
  if (!(style & WS_CHILD)) return true;
  char name[64] = "";
  ::GetClassName(pWnd->GetSafeHwnd(), name, int(sizeof name));
  if (strcasecmp(name, "static") == 0 || strcasecmp(name, "systabcontrol32") == 0 ||
      strcasecmp(name, "msctls_trackbar32") == 0)
    return true;
  // Check boxes, radio buttons, group boxes and default push buttons show their parent.
  return strcasecmp(name, "button") == 0 && (style & 7) != 0;
}

bool TransparentChildClipFilter(CDC*, CWnd*, CWnd* pChild, LPARAM) { return IsTransparentChildControl(pChild); }

// One virtual screen: every point and rectangle is on the desktop, which is the primary.
static void DesktopArea(TkMonitorArea& area) {
  ::GetWindowRect(::GetDesktopWindow(), &area.rcMonitor);
  if (!::SystemParametersInfo(SPI_GETWORKAREA, 0, &area.rcWork, 0)) area.rcWork = area.rcMonitor;
  area.bPrimary = true;
}

void GetMonitorAreaFromPoint(TkMonitorArea& area, POINT) { DesktopArea(area); }
void GetMonitorAreaFromRect(TkMonitorArea& area, const RECT&) { DesktopArea(area); }
void GetMonitorAreaFromWindow(TkMonitorArea& area, HWND hWnd) {
  RECT rc{};
  if (hWnd) ::GetWindowRect(hWnd, &rc);
  GetMonitorAreaFromRect(area, rc);
}

// Moves the rectangle only when it lies wholly outside the area; one that is partly inside stays
// as it is. With an area 0 to 1920 wide, a rectangle from 2000 to 2200 shifts by 1920 - 2200 =
// -280 and ends at 1720 to 1920. The size does not change.
void KeepRectOnMonitor(CRect& rectOut, const CRect& rect, bool bWorkArea) {
  TkMonitorArea area;
  GetMonitorAreaFromRect(area, rect);
  const CRect& m = bWorkArea ? area.rcWork : area.rcMonitor;
  rectOut = rect;
  if (rectOut.left >= m.right) rectOut.OffsetRect(m.right - rectOut.right, 0);
  if (rectOut.top >= m.bottom) rectOut.OffsetRect(0, m.bottom - rectOut.bottom);
  if (m.left >= rectOut.right) rectOut.OffsetRect(m.left - rectOut.left, 0);
  if (m.top >= rectOut.bottom) rectOut.OffsetRect(0, m.top - rectOut.top);
}

void GetNonClientPaintRects(CWnd* pWnd, CRect& rcWindow, CRect& rcClient) {
  pWnd->GetWindowRect(&rcWindow);
  pWnd->GetClientRect(&rcClient);
  pWnd->ClientToScreen(&rcClient);
  // Both rectangles end up relative to the window's top left corner. The client one must be
  // shifted first, because the next line sets the window origin to zero.
  rcClient.OffsetRect(-rcWindow.TopLeft());
  rcWindow.OffsetRect(-rcWindow.TopLeft());
}

void PumpPaintMessages(bool bNcPaint, bool bErase, bool bPaint) {
  const struct {
    bool wanted;
    UINT message;
  } kinds[] = {{bNcPaint, WM_NCPAINT}, {bErase, WM_ERASEBKGND}, {bPaint, WM_PAINT}};
  for (const auto& kind : kinds) {
    if (!kind.wanted) continue;
    MSG msg;
    // Dispatches what is queued for the calling thread's windows, one message kind at a time in
    // table order. A WM_PAINT handler has to validate its window, or the peek keeps finding the
    // same message and the loop does not end.
    while (::PeekMessage(&msg, nullptr, kind.message, kind.message, PM_NOREMOVE)) {
      if (!::GetMessage(&msg, nullptr, kind.message, kind.message)) break;
      ::DispatchMessage(&msg);
    }
  }
}
