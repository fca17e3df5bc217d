/*
 * Implements a bar that wraps an inner dock bar. The inner dock bar is built while the wrapper's
 * own window is being created; from then on its rows give the wrapper's minimum sizes, and its
 * count of visible bars decides during layout whether the wrapper stays shown.
 */
#include "toolkit/bars/docking/TkDynControlBar.h"

#include "toolkit/bars/docking/TkDockDynBar.h"

IMPLEMENT_DYNCREATE(CTkDynControlBar, CTkControlBar)

CTkDynControlBar::CTkDynControlBar() {
  m_nBarFlags &= BYTE(~barInBarsMenu);
  m_bAutoDelete = TRUE;
}

bool CTkDynControlBar::QueryGripper(bool* pbCaptionOnTop, bool* pbHasCaption) const {
  if (pbCaptionOnTop) *pbCaptionOnTop = false;
  if (pbHasCaption) *pbHasCaption = false;
  return false;
}

CSize CTkDynControlBar::CalcInnerSize() const {
  if (!m_pInnerDockBar) return CSize(0, 0);
  const CTkDockDynBar::Rows rows = m_pInnerDockBar->BuildRows();
  return m_pInnerDockBar->IsHorzRows() ? CSize(rows.nLongestMin, rows.nMinThick)
                                       : CSize(rows.nMinThick, rows.nLongestMin);
}

CTkDockDynBar* CTkDynControlBar::CreateInnerDockBar() { return new CTkDockDynBar; }

CSize CTkDynControlBar::CalcDynamicLayout(int nLength, DWORD nMode) {
  CSize size = CTkControlBar::CalcDynamicLayout(nLength, nMode);
  if (!m_pDockBar || m_pDockBar->m_bLayoutQuery || !m_pInnerDockBar || !m_pInnerDockBar->m_hWnd) return size;
  // A container left without visible bars hides itself during the layout pass and reports no size,
  // so it takes no room.
  if (m_pInnerDockBar->GetDockedVisibleCount() == 0) {
    if (m_pDockSite) m_pDockSite->ShowControlBar(this, FALSE, FALSE);
    return CSize(0, 0);
  }
  CWnd* pParentFrame = GetParentFrame();
  if (pParentFrame && pParentFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd)) && m_pDockBar->GetParent() == pParentFrame &&
      !m_pInnerDockBar->IsLayoutLocked())
    m_pInnerDockBar->RefreshLayout();
  return size;
}

LRESULT CTkDynControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_CREATE) return CTkControlBar::WindowProc(message, wParam, lParam);
  if (CTkControlBar::WindowProc(message, wParam, lParam) == -1) return -1;
  m_pInnerDockBar = CreateInnerDockBar();
  if (!m_pInnerDockBar->Create(GetParent(), 0x56002F00, UINT(GetDlgCtrlID()))) {
    // Self-deletion is switched on further down, after Create has succeeded, so a failure must
    // free the object here. The -1 makes creation of the outer window fail too.
    delete m_pInnerDockBar;
    m_pInnerDockBar = nullptr;
    return -1;
  }
  m_pInnerDockBar->m_bAutoDelete = TRUE;
  m_pInnerDockBar->SetParent(this);
  return 0;
}
