/*
 * Registers the dock bar's window class and creates the bars' windows with it; PreCreateWindow
 * repeats a registration that failed in the constructor and refuses the window without one.
 */
#include "toolkit/bars/TkDockBar.h"

#include "toolkit/bars/TkDrawHelpers.h"

IMPLEMENT_DYNAMIC(CTkDockBar, CDockBar)

static const char kDockBarClassName[] = "Tk-DockBar";

CTkDockBar::CTkDockBar(int nRing) : m_nRingIndex(nRing) {
  m_rcEdge.SetRectEmpty();
  RegisterDockBarClass();
}

bool CTkDockBar::RegisterDockBarClass() {
  static bool registered = false;
  return registered || (registered = TkRegisterWindowClass(kDockBarClassName));
}

BOOL CTkDockBar::PreCreateWindow(CREATESTRUCT& cs) {
  if (!RegisterDockBarClass() || !CDockBar::PreCreateWindow(cs)) return FALSE;
  // Set after the base class's call, so that its choice of class cannot replace this one.
  cs.lpszClass = kDockBarClassName;
  return TRUE;
}
