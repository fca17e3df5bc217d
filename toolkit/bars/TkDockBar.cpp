#include "toolkit/bars/TkDockBar.h"

IMPLEMENT_DYNAMIC(CTkDockBar, CDockBar)

static const char kDockBarClassName[] = "Tk-DockBar";

CTkDockBar::CTkDockBar(int nRing) : m_nRingIndex(nRing) {
  m_rcEdge.SetRectEmpty();
  RegisterDockBarClass();
}

bool CTkDockBar::RegisterDockBarClass() {
  static bool registered = false;
  if (registered) return true;
  HINSTANCE hInst = AfxGetInstanceHandle();
  WNDCLASS wc{};
  if (!::GetClassInfo(hInst, kDockBarClassName, &wc)) {
    wc = WNDCLASS{};
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = &::DefWindowProc;
    wc.hInstance = hInst;
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kDockBarClassName;
    if (!AfxRegisterClass(&wc)) return false;
  }
  registered = true;
  return true;
}

BOOL CTkDockBar::PreCreateWindow(CREATESTRUCT& cs) {
  if (!RegisterDockBarClass() || !CDockBar::PreCreateWindow(cs)) return FALSE;
  cs.lpszClass = kDockBarClassName;
  return TRUE;
}
