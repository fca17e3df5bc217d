/*
 * Shows web pages in tabs, each page being a CKPIEView managed by the tab manager base class.
 * Navigation goes to the active page, and a first tab is made when there is none. A page request
 * that carries the KPINFOKPURL marker is fetched into a text file under the settings folder, and
 * that file is then opened through Navigate. The browser commands act on the active page and do
 * nothing without one.
 */
#include "info/web/KPHtmlManView.h"

#include "app/mainframe/RegisteredMessages.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "info/web/MekReplaceText.h"
#include "info/web/UrlCommands.h"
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

// The tab starts with a waiting caption. The result is null when the view cannot be made, and
// callers must check it.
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
  // An empty address stands for the page already shown, which then counts as unchanged below and
  // loads nothing. The home page opens when the view shows no address either. The comparison
  // ignores case.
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
  // Remembers the tab to return to. The new tab is selected at first even when it should stay in
  // the background, and the old one is activated again afterwards. With tab 1 current and no wish
  // to activate, tab 1 is current again at the end; with no tabs before, the new one stays active.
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
  // When the base call gives 0, a page that is still active is blanked so that its old content
  // does not stay.
  if (!nResult)
    if (CKPIEView* pPage = GetActivePage()) pPage->Navigate2("about:blank");
  return nResult;
}

LRESULT CKPHtmlManView::OnPageRequest(WPARAM wParam, LPARAM lParam) {
  // The message's own number in wParam asks to close the current tab; otherwise lParam is the
  // address text.
  if (wParam == g_nMsgHtmlClickUrl) {
    CloseCurrentTab();
    return 0;
  }
  if (!lParam) return 1;
  const CString strUrl = reinterpret_cast<LPCSTR>(lParam);
  CString strUpper = strUrl;
  strUpper.MakeUpper();
  // The search runs on an upper-case copy so the marker matches in any case, while the original
  // text is used for the fetch. The marker needs an address and a separator before it. In
  // "abc&KPINFOKPURL&news1" it is found at 4, so "abc" is fetched and the last part names the file
  // news1.txt.
  const int nWord = strUpper.Find("KPINFOKPURL");
  if (nWord < 2) return 1;
  CStringArray parts;
  SplitUrlText(strUrl, '&', parts);
  if (parts.GetSize() < 2) return 0;
  // The name comes from the server: it names a file of the folder, never a path.
  CString strName = parts[parts.GetSize() - 1];
  const int nCut = strName.FindOneOf("/\\:*?\"<>|");
  // The name ends at the first character a file name cannot hold, so "a/b" becomes "a".
  if (nCut >= 0) strName = strName.Left(nCut);
  if (strName.IsEmpty() || strName == "." || strName == "..") {
    WriteQuelboError("KPHtmlManView.cpp", __LINE__,
                     "\xD7\xCA\xD1\xB6\xCE\xC4\xB1\xBE\xC3\xFB\xB3\xC6\xCE\xDE\xD0\xA7\xA3\xBA" + strUrl);  // 资讯文本名称无效：
    return 0;
  }
  const CString strFolder = GetPathOfType(PATH_SETTING) + "OutTxt\\";
  CreatePathFolders(strFolder, TRUE);
  CString strFile = strFolder + strName + ".txt";
  MakeValidFileName(strFile);
  // An empty result means that there is no file to show, and the current page stays.
  if (CMekReplaceText::GetFromWeb(strUrl.Left(nWord - 1), strFile, FALSE, FALSE, TRUE).IsEmpty()) return 0;
  Navigate("file:\\" + strFile);
  return 1;
}

void CKPHtmlManView::OnBrowserCommand(UINT nID) {
  CKPIEView* pPage = GetActivePage();
  if (!pPage) return;
  switch (nID) {
    case ID_BROWSER_BACK: pPage->GoBack(); break;
    case ID_BROWSER_FORWARD: pPage->GoForward(); break;
    case ID_BROWSER_STOP: pPage->Stop(); break;
    // Refresh also takes any other id of the mapped range.
    default: pPage->Refresh(); break;
  }
}

void CKPHtmlManView::OnUpdateBrowserCommand(CCmdUI* pCmdUI) {
  CKPIEView* pPage = GetActivePage();
  // The map sends just the ids from back to forward here, so an id other than back takes the
  // forward state. Without a page the command is disabled.
  pCmdUI->Enable(pPage && (pCmdUI->m_nID == ID_BROWSER_BACK ? pPage->m_bBackEnabled : pPage->m_bForwardEnabled));
}
