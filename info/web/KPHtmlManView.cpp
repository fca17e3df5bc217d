#include "info/web/KPHtmlManView.h"

#include "app/mainframe/RegisteredMessages.h"
#include "info/web/KPIEView.h"

namespace {
const char kPleaseWait[] = "\xC7\xEB\xC9\xD4\xBA\xF2\xA1\xAD\xA1\xAD";  // 请稍候……
}

IMPLEMENT_DYNCREATE(CKPHtmlManView, CKPTabManagerView)

BEGIN_MESSAGE_MAP(CKPHtmlManView, CKPTabManagerView)
  ON_MESSAGE(WM_TABVIEW_EMPTY, OnNewTabMessage)
  ON_MESSAGE(WM_BROWSER_DOCUMENT_DONE, OnEmptyMessage)
  ON_REGISTERED_MESSAGE(g_nMsgHtmlClickUrl, OnPageRequest)
  ON_COMMAND_RANGE(ID_BROWSER_BACK, ID_BROWSER_REFRESH, OnBrowserCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_BROWSER_BACK, ID_BROWSER_FORWARD, OnUpdateBrowserCommand)
END_MESSAGE_MAP()

CKPHtmlManView::CKPHtmlManView() { m_dwStateFlags &= ~DWORD(TABVIEW_BAR_SHOWN); }

CKPIEView* CKPHtmlManView::GetActivePage() const { return DYNAMIC_DOWNCAST(CKPIEView, m_pActiveView); }

CKPIEView* CKPHtmlManView::AddPageTab(BOOL bSelect, int nImage) {
  auto* pPage = DYNAMIC_DOWNCAST(CKPIEView, CreateTabView(RUNTIME_CLASS(CKPIEView)));
  if (pPage) AddTab(kPleaseWait, pPage, nImage, bSelect, 11);
  return pPage;
}

void CKPHtmlManView::Navigate(LPCSTR pszUrl, DWORD dwFlags, LPCSTR pszTarget, LPCSTR pszHeaders, LPVOID pPostData,
                              DWORD dwPostLength) {
  CKPIEView* pPage = GetActivePage();
  if (!pPage && !(pPage = AddPageTab(TRUE, -1))) return;
  CString strUrl = pszUrl ? pszUrl : "";
  const CString strShown = pPage->GetLocationURL();
  if (strUrl.IsEmpty()) strUrl = strShown;
  if (strUrl.IsEmpty()) {
    pPage->GoHome();
    return;
  }
  if (strUrl.CompareNoCase(strShown) != 0)
    pPage->Navigate2(strUrl, dwFlags, pszTarget, pszHeaders, pPostData, dwPostLength);
}

void CKPHtmlManView::NavigateOrOpen(LPCSTR pszUrl) {
  CKPIEView* pPage = GetActivePage();
  if (!pPage && !(pPage = AddPageTab(TRUE, -1))) return;
  pPage->NavigateTo(pszUrl);
}

CKPIEView* CKPHtmlManView::OpenNewTab(BOOL bActivate) {
  int nRemembered = m_pTabBar ? m_pTabBar->GetCurSel() : -1;
  if (nRemembered < 0 && GetTabCount() > 0) nRemembered = 0;
  const BOOL bStays = bActivate || m_nActivateNewTabs;
  CKPIEView* pPage = AddPageTab(TRUE, bStays ? 1 : 0);
  if (!pPage) return nullptr;
  if (!bStays && nRemembered >= 0) ActivateTab(nRemembered);
  return pPage;
}

int CKPHtmlManView::CloseCurrentTab() {
  const int nResult = CKPTabManagerView::CloseCurrentTab();
  if (!nResult)
    if (CKPIEView* pPage = GetActivePage()) pPage->Navigate2("about:blank");
  return nResult;
}

LRESULT CKPHtmlManView::OnPageRequest(WPARAM wParam, LPARAM lParam) {
  if (wParam == g_nMsgHtmlClickUrl) {
    CloseCurrentTab();
    return 0;
  }
  (void)lParam;
  return 1;
}

void CKPHtmlManView::OnBrowserCommand(UINT nID) {
  CKPIEView* pPage = GetActivePage();
  if (!pPage) return;
  switch (nID) {
    case ID_BROWSER_BACK: pPage->GoBack(); break;
    case ID_BROWSER_FORWARD: pPage->GoForward(); break;
    case ID_BROWSER_STOP: pPage->Stop(); break;
    default: pPage->Refresh(); break;
  }
}

void CKPHtmlManView::OnUpdateBrowserCommand(CCmdUI* pCmdUI) {
  CKPIEView* pPage = GetActivePage();
  pCmdUI->Enable(pPage && (pCmdUI->m_nID == ID_BROWSER_BACK ? pPage->m_bBackEnabled : pPage->m_bForwardEnabled));
}
