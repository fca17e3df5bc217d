/*
 * Hosts one embedded info browser in a page view, makes it when it is first asked for, fits it
 * into the client area left by the bars, and destroys it before the page's own window goes.
 */
#include "views/info/InfoTreeDisp.h"

#include "info/web/res/InfoBrowseIds.h"

IMPLEMENT_DYNCREATE(CInfoTreeDisp, CViewCutPage)

CInfoTreeDisp::~CInfoTreeDisp() = default;

CDlgKPInfoDataBrowse* CInfoTreeDisp::GetBrowseDialog() {
  if (!m_pBrowse && m_hWnd) {
    auto* pBrowse = new CDlgKPInfoDataBrowse(this, nullptr, nullptr, IDD_INFO_BROWSE_EMBEDDED, this);
    // A browser that got no window is deleted and m_pBrowse stays null, so the next call tries
    // again.
    if (pBrowse->GetSafeHwnd()) {
      m_pBrowse = pBrowse;
      m_pBrowse->ShowWindow(SW_SHOW);
    } else {
      delete pBrowse;
    }
  }
  RecalcLayout();
  return m_pBrowse;
}

void CInfoTreeDisp::OnInitialUpdate() {
  CViewCutPage::OnInitialUpdate();
  GetBrowseDialog();
}

void CInfoTreeDisp::OnSize(UINT nType, int cx, int cy) {
  CViewCutPage::OnSize(nType, cx, cy);
  RecalcLayout();
}

void CInfoTreeDisp::RecalcLayout() {
  // Size messages can arrive before the browser exists.
  if (!m_pBrowse || !m_pBrowse->m_hWnd || !m_hWnd) return;
  CRect rc;
  GetClientRect(&rc);
  SubtractBars(&rc);
  m_pBrowse->MoveWindow(&rc);
}

void CInfoTreeDisp::OnDestroy() {
  if (m_pBrowse && m_pBrowse->m_hWnd) m_pBrowse->DestroyWindow();  // deletes itself
  m_pBrowse = nullptr;
  CViewCutPage::OnDestroy();
}
