// The right-hand bar of a page frame (the small charts and panels beside a stock page) and its
// page tab bar below the page.
#include "app/bars/DialogBarMap.h"
#include "app/bars/DlgToolBarBase.h"
#include "app/bars/DlgToolBarRight.h"
#include "core/base/Paths.h"
#include "core/securities/StockRecord.h"
#include "frames/KPChildFrame.h"
#include "frames/comm/FrameComm.h"
#include "views/pages/ViewRight.h"

// The frame's two bars are looked up in m_PageBars under their own keys, and an entry counts only
// while its window exists. The code that shows a bar creates a missing one on demand and then
// recalculates the frame's layout. m_bRightBarHidden holds the user's choice across page changes,
// so moving to another stock page does not reopen a bar that was hidden.
CWnd* CKPChildFrame::GetRightBar() {
  CWnd* pBar = LookupPtrMap(&m_PageBars, BAR_RIGHT);
  return pBar && ::IsWindow(pBar->GetSafeHwnd()) ? pBar : nullptr;
}

CWnd* CKPChildFrame::ShowRightBarForPage(int nPageKind, StockRecord* pStock) {
  auto* pBar = dynamic_cast<CDlgToolBarRight*>(GetRightBar());
  if (!HasRightBarPageKind(nPageKind)) {
    if (!pBar) return nullptr;
    // For a page kind without a right bar, an existing bar gets state 0 and a missing one is not
    // created.
    pBar->OnPageChanged(0, nPageKind, nullptr);
    RecalcLayout();
    return pBar;
  }
  if (!pBar && ::IsWindow(m_hWnd))
    pBar = dynamic_cast<CDlgToolBarRight*>(GetOrCreateDialogBar(&m_PageBars, this, GetCurrentCutPage(), BAR_RIGHT));
  if (!pBar) return nullptr;
  // Open on a stock page unless the user hid it here.
  pBar->OnPageChanged(m_bRightBarHidden ? 0 : 1, nPageKind, nullptr);
  if (pStock) pBar->OnMarketChanged(pStock->m_Key.m_wMarketType);
  pBar->ShowStockPage(nPageKind, pStock);
  RecalcLayout();
  return pBar;
}

void CKPChildFrame::ShowRightBar(BOOL bShow) {
  // Stored before anything else, because ShowRightBarForPage below reads it to choose between 0
  // and 1.
  m_bRightBarHidden = !bShow;
  auto* pBar = dynamic_cast<CDlgToolBarRight*>(GetRightBar());
  if (!pBar) {
    if (!bShow) return;
    CViewCutPage* pPage = GetCurrentCutPage();
    if (!pPage) return;
    ShowRightBarForPage(pPage->GetPageKind(nullptr), pPage->GetCurrentStock());
    return;
  }
  pBar->ShowBar(bShow ? 5 : 0);
  RecalcLayout();
}

CWnd* CKPChildFrame::GetPageTabBar() {
  CWnd* pBar = LookupPtrMap(&m_PageBars, BAR_PAGE_TABS);
  return pBar && ::IsWindow(pBar->GetSafeHwnd()) ? pBar : nullptr;
}

void CKPChildFrame::OnPageTabBar() {
  if (auto* pBar = dynamic_cast<CDlgToolBarBase*>(GetPageTabBar())) {
    pBar->ToggleBar();
  } else if (::IsWindow(m_hWnd)) {
    pBar = dynamic_cast<CDlgToolBarBase*>(GetOrCreateDialogBar(&m_PageBars, this, GetCurrentCutPage(), BAR_PAGE_TABS));
    if (!pBar) {
      WriteRunLog("page frame: the page tab bar could not be created");
      return;
    }
    // A newly created bar is shown outright; toggling is for one that already exists.
    pBar->ShowBar(5);
  }
  RecalcLayout();
}

void CKPChildFrame::OnUpdatePageTabBar(CCmdUI* pCmdUI) {
  auto* pBar = dynamic_cast<CDlgToolBarBase*>(GetPageTabBar());
  pCmdUI->SetCheck(pBar && pBar->IsOpened() ? 1 : 0);
}

// Null when any link is missing: the frame, the bar, its view or the view's window.
CViewCutPage* GetRightPanelView(CKPChildFrame* pFrame) {
  auto* pBar = pFrame ? dynamic_cast<CDlgToolBarRight*>(pFrame->GetRightBar()) : nullptr;
  CViewRight* pView = pBar ? pBar->GetRightView() : nullptr;
  return pView && ::IsWindow(pView->GetSafeHwnd()) ? pView : nullptr;
}
