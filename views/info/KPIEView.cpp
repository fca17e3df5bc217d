/*
 * Turns the events of a web control into actions of the tab container around it. Before a
 * navigation the address is checked against the block list and the marker words, and what remains
 * goes to the base class; later events pass on the location, title and completion. Network errors
 * return through a posted message that loads a local page. Keys are examined before the control
 * gets them, and Escape acts differently when a dialog encloses the page. The container is looked
 * up from the parent window when needed and may be null.
 */
#include "views/info/KPIEView.h"

#include "app/mainframe/MainFrame.h"
#include "controls/dialogs/QevBaseDialog.h"
#include "core/base/Paths.h"
#include "frames/KPChildFrame.h"
#include "info/service/DlgDownloadAttachFile.h"
#include "views/info/KPHtmlManView.h"
#include "info/web/res/InfoBrowseIds.h"
#include "info/web/UrlCommands.h"

const UINT g_nMsgOnTitleChange = ::RegisterWindowMessage("OnTitleChange");

namespace {
// The download window receives the address of this pointer when it is constructed; no code here
// assigns it, so replacing an earlier window depends on that window keeping it current.
CDlgDownloadAttachFile* s_pAttachmentDownload = nullptr;

// The download window of a link replaces the one of an earlier link.
void OpenAttachmentDownload(LPCSTR pszUrl, LPCSTR pszFileName) {
  if (s_pAttachmentDownload && s_pAttachmentDownload->GetSafeHwnd()) s_pAttachmentDownload->DestroyWindow();
  auto* pWindow = new CDlgDownloadAttachFile(CWnd::GetDesktopWindow(), &s_pAttachmentDownload, IDD_TITLES_DOWNLOAD);
  pWindow->m_strCaption = "\xCF\xC2\xD4\xD8...";           // 下载...
  pWindow->m_strLabel = "\xCE\xC4\xBC\xFE\xC3\xFB";       // 文件名
  pWindow->m_strLocalPath = pszFileName ? pszFileName : "";
  if (!pWindow->CreateModeless()) {
    // Without a window nothing else would free the object, so it is deleted here.
    delete pWindow;
    return;
  }
  pWindow->CenterWindow();
  pWindow->ShowWindow(SW_SHOW);
  // Sent rather than posted: pszUrl belongs to the caller and need only stay valid during this
  // call.
  pWindow->SendMessage(g_nMsgHtmlClickUrl, 0, reinterpret_cast<LPARAM>(pszUrl));
}
}  // namespace

// Returns a reference, so assigning to the result replaces the downloader for later links. The
// caller skips an empty function.
AttachmentDownloadFn& AttachmentDownloader() {
  static AttachmentDownloadFn fn = OpenAttachmentDownload;
  return fn;
}

namespace {

// The tab text of a title: its first 20 characters and "..." when longer.
CString ShortTitle(const CString& strTitle) {
  if (strTitle.GetLength() <= 20) return strTitle;
  // A title of 21 characters becomes 23 with the dots, which is also the longest result.
  return strTitle.Left(20) + "...";
}

// The search is case-sensitive, so both the text and the word must be upper case.
BOOL HasWord(const CString& strUpper, LPCSTR pszWord) { return strUpper.Find(pszWord) >= 0; }

}  // namespace

IMPLEMENT_DYNCREATE(CKPIEView, CMoreHtmlView)

BEGIN_MESSAGE_MAP(CKPIEView, CMoreHtmlView)
  ON_REGISTERED_MESSAGE(g_nMsgOnTitleChange, OnShowFallbackPage)
  ON_WM_MOUSEACTIVATE()
  ON_COMMAND_RANGE(ID_BROWSER_BACK, ID_BROWSER_REFRESH, OnBrowserCommand)
  ON_UPDATE_COMMAND_UI(ID_BROWSER_BACK, OnUpdateBack)
  ON_UPDATE_COMMAND_UI(ID_BROWSER_FORWARD, OnUpdateForward)
  // The tabbed browser's favourites commands are not the page's.
  ON_COMMAND_RANGE(33161, 33162, OnBrowserMenuCommand)
  ON_COMMAND_RANGE(33165, 33165, OnBrowserMenuCommand)
END_MESSAGE_MAP()

const CString& CKPIEView::FallbackPageUrl() {
  static CString strUrl;
  // Built on the first call and kept for the process; a later change of the settings path has no
  // effect here.
  if (strUrl.IsEmpty()) {
    strUrl = GetPathOfType(PATH_SETTING) + "default.htm";
    strUrl.MakeUpper();
  }
  return strUrl;
}

CString CKPIEView::ReadUrlShortcut(LPCSTR pszPath) {
  // Room for 2048 characters and the terminator; a longer address is cut.
  char szUrl[2049] = {};
  ::GetPrivateProfileString("DEFAULT", "BASEURL", "", szUrl, sizeof szUrl, pszPath);
  if (!szUrl[0]) ::GetPrivateProfileString("InternetShortcut", "URL", "", szUrl, sizeof szUrl, pszPath);
  return szUrl;
}

// Looks at the direct parent only; a missing parent or one of another class gives null.
CKPHtmlManView* CKPIEView::GetBrowser() const { return DYNAMIC_DOWNCAST(CKPHtmlManView, GetParent()); }

CWnd* CKPIEView::GetEnclosingDialog() const {
  // The climb begins one level above the browser, or above the direct parent when there is no
  // browser; that starting window is not tested itself.
  CWnd* pStart = GetBrowser() ? static_cast<CWnd*>(GetBrowser()) : GetParent();
  for (CWnd* p = pStart ? pStart->GetParent() : nullptr; p; p = p->GetParent())
    if (p->IsKindOf(RUNTIME_CLASS(CQevBaseDialog))) return p;
  return nullptr;
}

BOOL CKPIEView::IsInDialog() const { return GetEnclosingDialog() != nullptr; }

void CKPIEView::PrintPage() { ExecWB(OLECMDID_PRINT, OLECMDEXECOPT_DODEFAULT, nullptr, nullptr); }

void CKPIEView::OnInitialUpdate() {
  // The layer keeps no cache: offline is only the setting the page reports.
  if (!GetOffline()) SetOffline(TRUE);
}

// ---- Navigation ----

void CKPIEView::OnBeforeNavigate2(LPCSTR lpszURL, DWORD nFlags, LPCSTR lpszTargetFrameName, CByteArray& baPostedData,
                                  LPCSTR lpszHeaders, BOOL* pbCancel) {
  const CString strUrl = lpszURL ? lpszURL : "";
  CWinApp* pApp = AfxGetApp();
  // The whole address serves as the profile key, and a nonzero value blocks it. Another address on
  // the same site needs its own entry.
  if (pApp && !strUrl.IsEmpty() && pApp->GetProfileInt("\xB9\xFD\xC2\xCB\xB5\xD8\xD6\xB7", strUrl, 0)) {  // 过滤地址
    *pbCancel = TRUE;
    return;
  }
  // The upper-case copy serves only the word tests; handlers get strUrl with its case intact,
  // since paths and parameters can depend on it.
  CString strUpper = strUrl;
  strUpper.MakeUpper();
  CKPHtmlManView* pBrowser = GetBrowser();
  if (HasWord(strUpper, "CLOSEWINDOW") && pBrowser) {
    *pbCancel = TRUE;
    // Posted so that the browser acts after this handler has returned: closing the tab may destroy
    // the page that is still handling the event.
    pBrowser->PostMessage(g_nMsgHtmlClickUrl, g_nMsgHtmlClickUrl, 0);
    return;
  }
  if (HasWord(strUpper, "KPINFOKPURL")) {
    *pbCancel = TRUE;
    CStringArray parts;
    SplitUrlText(strUrl, '&', parts);
    // The file name is the last piece but one: of the pieces a, b and c it is b. With fewer than
    // two pieces nothing is downloaded, and the navigation stays cancelled.
    if (parts.GetSize() < 2) return;
    if (const AttachmentDownloadFn& fn = AttachmentDownloader()) fn(strUrl, parts[parts.GetSize() - 2]);
    return;
  }
  if (HasWord(strUpper, "KPINFOATTATCH") || HasWord(strUpper, "KPINFOQUICKUPDATE") ||
      HasWord(strUpper, "KPINFORESERVATION")) {
    // The info browser dialog that holds the browser may take the address.
    for (CWnd* p = GetParent(); p; p = p->GetParent())
      if (IsKindOfClassName(p, "CDlgKPInfoDataBrowse")) {
        // Sent because the answer decides: nonzero means the dialog took the address and the
        // navigation is cancelled, zero lets it load as an ordinary page. Only the nearest such
        // dialog is asked.
        if (p->SendMessage(g_nMsgHtmlClickUrl, 0, reinterpret_cast<LPARAM>(LPCSTR(strUrl)))) {
          *pbCancel = TRUE;
          return;
        }
        break;
      }
  }
  if (pBrowser) {
    // Only a navigation aimed at a named frame selects this page's tab; others leave the selection
    // alone here.
    if (lpszTargetFrameName && *lpszTargetFrameName) {
      pBrowser->SelectTabOfView(this);
      pBrowser->OnTargetedNavigation(lpszTargetFrameName, strUrl);
    }
    pBrowser->Relayout();
  }
  CMoreHtmlView::OnBeforeNavigate2(lpszURL, nFlags, lpszTargetFrameName, baPostedData, lpszHeaders, pbCancel);
}

void CKPIEView::OnNewWindow2(CWebBrowser2** ppDisp, BOOL* pbCancel) {
  if (IsInDialog()) {
    CMoreHtmlView::OnNewWindow2(ppDisp, pbCancel);
    return;
  }
  CKPHtmlManView* pBrowser = GetBrowser();
  if (!pBrowser) return;
  // The result carries a window pointer, so the message must be sent; the downcast below turns
  // null or another class into null.
  auto* pNew = reinterpret_cast<CWnd*>(pBrowser->SendMessage(WM_TABVIEW_EMPTY, 0, 0));
  auto* pPage = DYNAMIC_DOWNCAST(CKPIEView, pNew);
  // Handing back the new page's web control makes the pop-up load in that tab.
  if (pPage && ::IsWindow(pPage->m_hWnd)) *ppDisp = pPage->GetApplication();
}

void CKPIEView::OnNavigateError(LPCSTR lpszURL, LPCSTR lpszFrame, DWORD dwError, BOOL* pbCancel) {
  // Codes outside this range go to the base class, for example an HTTP status such as 404.
  if (dwError >= 0x800C0002 && dwError <= 0x800C0300) {
    *pbCancel = TRUE;
    // Posted so that the fallback page starts loading only after the failed navigation's handler
    // has returned.
    PostMessage(g_nMsgOnTitleChange, 0, 0);
    return;
  }
  CMoreHtmlView::OnNavigateError(lpszURL, lpszFrame, dwError, pbCancel);
}

LRESULT CKPIEView::OnShowFallbackPage(WPARAM, LPARAM) {
  const CString& strPage = FallbackPageUrl();
  // Without this check a missing fallback page could fail in turn and bring this message back
  // again and again.
  if (::GetFileAttributes(strPage) == INVALID_FILE_ATTRIBUTES) return 0;
  Navigate2(strPage);
  return 1;
}

void CKPIEView::OnNavigateComplete2(LPCSTR strURL) {
  // Reports the control's own location instead of strURL, which may be the address of a frame
  // inside the page.
  if (CKPHtmlManView* pBrowser = GetBrowser()) pBrowser->OnAddressChanged(GetLocationURL());
  CMoreHtmlView::OnNavigateComplete2(strURL);
}

void CKPIEView::OnTitleChange(LPCSTR lpszText) {
  const CString strTitle = lpszText ? lpszText : "";
  CKPHtmlManView* pBrowser = GetBrowser();
  if (pBrowser) pBrowser->SetTabText(this, ShortTitle(strTitle));
  // The full title is stored before the send below, because lParam points into m_strTitle. Only
  // the tab text is shortened.
  m_strTitle = strTitle;
  if (pBrowser)
    if (CWnd* pOuter = pBrowser->GetParent())
      pOuter->SendMessage(g_nMsgOnTitleChange, 0, reinterpret_cast<LPARAM>(LPCSTR(m_strTitle)));
  CMoreHtmlView::OnTitleChange(lpszText);
}

void CKPIEView::OnStatusTextChange(LPCSTR lpszText) {
  m_strStatus = lpszText ? lpszText : "";
  // The words count anywhere in the text. Such progress notes, and a status that merely repeats
  // the title, leave m_strStatus empty.
  if (m_strStatus.Find("\xCD\xEA\xB1\xCF") >= 0 ||                                     // 完毕
      m_strStatus.Find("\xD5\xFD\xD4\xDA\xB4\xF2\xBF\xAA\xCD\xF8\xD2\xB3") >= 0 ||  // 正在打开网页
      m_strStatus.CompareNoCase(m_strTitle) == 0)
    m_strStatus.Empty();
}

void CKPIEView::OnCommandStateChange(long nCommand, BOOL bEnable) {
  // These flags drive the enabling of the Back and Forward commands; other command states are
  // ignored.
  if (nCommand == CSC_NAVIGATEFORWARD) m_bForwardEnabled = BYTE(bEnable ? 1 : 0);
  if (nCommand == CSC_NAVIGATEBACK) m_bBackEnabled = BYTE(bEnable ? 1 : 0);
}

void CKPIEView::OnDocumentComplete(LPCSTR lpszURL) {
  // The event also comes for each frame of a page, so the parent may receive this several times
  // for one navigation.
  if (CWnd* pParent = GetParent()) pParent->SendMessage(WM_BROWSER_DOCUMENT_DONE, 0, 0);
  CMoreHtmlView::OnDocumentComplete(lpszURL);
}

HRESULT CKPIEView::OnShowContextMenu(DWORD dwID, LPPOINT ppt) {
  // S_OK tells the control that the menu has been dealt with, so a page in a dialog shows none.
  if (IsInDialog()) return S_OK;
  // A page of the tabbed browser shows the browser's own menu.
  for (CWnd* p = GetParent(); p && ppt; p = p->GetParent())
    if (auto* pBrowser = DYNAMIC_DOWNCAST(CKPHtmlManView, p)) {
      pBrowser->ShowViewContextMenu(CPoint(ppt->x, ppt->y));
      return S_OK;
    }
  return CMoreHtmlView::OnShowContextMenu(dwID, ppt);
}

int CKPIEView::OnMouseActivate(CWnd* pDesktopWnd, UINT, UINT) {
  // Only a view may make a page its frame's active view.
  if (pDesktopWnd && pDesktopWnd->IsKindOf(RUNTIME_CLASS(CView))) return MA_ACTIVATE;
  return 0;
}

void CKPIEView::OnBrowserCommand(UINT nID) {
  switch (nID) {
    case ID_BROWSER_BACK: GoBack(); break;
    case ID_BROWSER_FORWARD: GoForward(); break;
    case ID_BROWSER_STOP: Stop(); break;
    // The message map admits only the four ids from back to refresh, so refresh is what remains
    // here.
    default: Refresh(); break;
  }
}

// ---- Keys ----

BOOL CKPIEView::PreTranslateMessage(MSG* pMsg) {
  // Messages outside 0x100 to 0x109, the keyboard range, skip the key handling below.
  if (pMsg->message < WM_KEYDOWN || pMsg->message > 0x109) return CMoreHtmlView::PreTranslateMessage(pMsg);
  CKPHtmlManView* pBrowser = GetBrowser();
  // Outside a dialog only the key press acts; the character message of the same Escape is
  // swallowed, so it neither acts twice nor reaches the keyboard search.
  if (pMsg->wParam == VK_ESCAPE && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_CHAR)) {
    if (CWnd* pDialog = GetEnclosingDialog()) {
      pDialog->SendMessage(WM_COMMAND, IDCANCEL, 0);
    } else if (pBrowser && pMsg->message == WM_KEYDOWN) {
      if (m_nBackOnEsc) {
        // Good for one Escape: the flag is cleared before going back, and the next Escape goes to
        // the browser.
        m_nBackOnEsc = 0;
        GoBack();
      } else {
        // Leaves the enlarged display of the page that holds the browser; a browser page with
        // nothing to go back to is left as every page is left by Escape: its page view takes
        // the key.
        CKPBase* pShown = pBrowser->GetCurrentPage();
        // Whether this led anywhere is seen by comparing the current page with pShown, which is
        // compared by address only and not used otherwise.
        pBrowser->GoBack();
        if (pBrowser->GetCurrentPage() == pShown && ::IsWindow(pBrowser->GetSafeHwnd()))
          pBrowser->SendMessage(WM_KEYDOWN, VK_ESCAPE, pMsg->lParam);
      }
    }
    return TRUE;
  }
  const BOOL bCtrl = ::GetKeyState(VK_CONTROL) < 0;
  const BOOL bShift = ::GetKeyState(VK_SHIFT) < 0;
  if (pMsg->message == WM_KEYDOWN && bCtrl && !bShift && pMsg->wParam == 'N') {
    if (pBrowser) {
      auto* pNew = DYNAMIC_DOWNCAST(CKPIEView, reinterpret_cast<CWnd*>(pBrowser->SendMessage(WM_TABVIEW_EMPTY, 1, 0)));
      // The new tab opens the address this page is showing; if no page came back, the key is still
      // used up.
      if (pNew) pNew->NavigateTo(GetLocationURL());
    }
    return TRUE;
  }
  if (pMsg->message == WM_KEYDOWN && bCtrl && bShift && pMsg->wParam == 'X') {
    // This may destroy the page itself, so the code returns at once without touching its members.
    if (pBrowser) pBrowser->CloseCurrentTab();
    return TRUE;
  }
  if (pMsg->message == WM_CHAR) {
    // Typing in a text field of the page stays there; other characters reach the page
    // frame's keyboard search.
    CWebBrowser2* pBrowserCtl = GetApplication();
    const HWND hFocus = ::GetFocus();
    BOOL bTextField = FALSE;
    if (pBrowserCtl && hFocus == pBrowserCtl->GetDocumentWnd()) {
      const CString strTag = pBrowserCtl->GetActiveElementTag();
      const CString strType = pBrowserCtl->GetActiveElementType();
      // An INPUT without a type counts as a text field, while one of type "checkbox" does not, so
      // its characters go to the frame. The tag must match in upper case; the type may have either
      // case.
      bTextField = strTag == "TEXTAREA" ||
                   (strTag == "INPUT" && (strType.IsEmpty() || strType.CompareNoCase("text") == 0 ||
                                          strType.CompareNoCase("password") == 0 || strType.CompareNoCase("search") == 0));
    }
    if (!bTextField) {
      if (CKPChildFrame* pFrame = GetActiveChildFrame()) pFrame->SendMessage(WM_CHAR, pMsg->wParam, pMsg->lParam);
      // The character is used up even when no frame is active, so the page does not receive it as
      // well.
      return TRUE;
    }
  }
  return CMoreHtmlView::PreTranslateMessage(pMsg);
}
