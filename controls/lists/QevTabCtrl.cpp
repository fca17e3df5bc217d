/*
 * Gives subclasses virtual handlers that by default pass on to the tab control, and wraps some tab
 * messages as virtual methods.
 */
#include "controls/lists/QevTabCtrl.h"

#include "core/base/GlobalGdi.h"

IMPLEMENT_DYNCREATE(CQevTabCtrl, CTabCtrl)

BEGIN_MESSAGE_MAP(CQevTabCtrl, CTabCtrl)
  ON_WM_LBUTTONDOWN()
  ON_WM_RBUTTONUP()
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_CTLCOLOR()
  ON_WM_HSCROLL()
END_MESSAGE_MAP()

void CQevTabCtrl::OnLButtonDown(UINT nFlags, CPoint point) { CTabCtrl::OnLButtonDown(nFlags, point); }
void CQevTabCtrl::OnRButtonUp(UINT nFlags, CPoint point) { CTabCtrl::OnRButtonUp(nFlags, point); }
int CQevTabCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct) { return CTabCtrl::OnCreate(lpCreateStruct) == -1 ? -1 : 0; }
// The control paints itself here; an override that draws the tabs replaces this completely.
void CQevTabCtrl::OnPaint() { Default(); }

// TRUE tells Windows that the background is done, so nothing else erases it.
BOOL CQevTabCtrl::OnEraseBkgnd(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, GetGlobalGdi().m_clrBtnFace);
  return TRUE;
}

void CQevTabCtrl::OnSize(UINT nType, int cx, int cy) { CTabCtrl::OnSize(nType, cx, cy); }
HBRUSH CQevTabCtrl::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) { return CTabCtrl::OnCtlColor(pDC, pWnd, nCtlColor); }
void CQevTabCtrl::GetTabOffset(SIZE* pOffset) { pOffset->cx = pOffset->cy = 0; }
BOOL CQevTabCtrl::GetItemRect(int nItem, RECT* pRect) {
  return static_cast<BOOL>(SendMessage(TCM_GETITEMRECT, static_cast<WPARAM>(nItem), reinterpret_cast<LPARAM>(pRect)));
}
// Gives the tab's index or -1 and fills in the flags of the caller's structure.
int CQevTabCtrl::HitTest(TCHITTESTINFO* pInfo) {
  return static_cast<int>(SendMessage(TCM_HITTEST, 0, reinterpret_cast<LPARAM>(pInfo)));
}
BOOL CQevTabCtrl::HighlightItem(int nItem, BOOL bHighlight) {
  return static_cast<BOOL>(SendMessage(TCM_HIGHLIGHTITEM, static_cast<WPARAM>(nItem), MAKELPARAM(bHighlight, 0)));
}

// The base handler scrolls first, so the repaint shows the new position. pScrollBar is null when
// the message does not come from a control.
void CQevTabCtrl::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  CTabCtrl::OnHScroll(nSBCode, nPos, pScrollBar);
  // The tabs moved under the arrows: the whole strip is repainted, not only the new tabs.
  if (pScrollBar) Invalidate(TRUE);
}
