// The page of one tab of the tabbed web browser: refuses blocked addresses, closes its tab on
// request, offers the info marker words, opens new windows as tabs, falls back to a local page
// after a network error, and gives its tab a short title.
#pragma once

#include <functional>

#include "info/web/KPHtmlView.h"

class CKPHtmlManView;

// The registered message "OnTitleChange": to a page, show the fallback page; to the browser's
// parent, the page's new title (lParam: the text).
extern const UINT g_nMsgOnTitleChange;

// The attachment download of a "KPINFOKPURL" address (address, file name): by default the one
// attachment download window, made anew for each link; a test may put an observer in its place.
using AttachmentDownloadFn = std::function<void(LPCSTR pszUrl, LPCSTR pszFileName)>;
AttachmentDownloadFn& AttachmentDownloader();

// The browser commands of the pages and the tabbed browser.
constexpr UINT ID_BROWSER_BACK = 16130;
constexpr UINT ID_BROWSER_FORWARD = 16131;
constexpr UINT ID_BROWSER_STOP = 16132;
constexpr UINT ID_BROWSER_REFRESH = 16133;

class CKPIEView : public CMoreHtmlView {
  DECLARE_DYNCREATE(CKPIEView)
 public:
  CString GetTitle() const { return m_strTitle; }
  void NavigateTo(LPCSTR pszUrl) { Navigate2(pszUrl); }
  void PrintPage();
  // The address of an Internet shortcut file: "DEFAULT"/"BASEURL", else
  // "InternetShortcut"/"URL"; empty when neither is set.
  static CString ReadUrlShortcut(LPCSTR pszPath);
  // The settings folder's "default.htm", upper case.
  static const CString& FallbackPageUrl();

  void OnInitialUpdate() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnBeforeNavigate2(LPCSTR lpszURL, DWORD nFlags, LPCSTR lpszTargetFrameName, CByteArray& baPostedData,
                         LPCSTR lpszHeaders, BOOL* pbCancel) override;
  void OnNewWindow2(CWebBrowser2** ppDisp, BOOL* pbCancel) override;
  void OnNavigateError(LPCSTR lpszURL, LPCSTR lpszFrame, DWORD dwError, BOOL* pbCancel) override;
  void OnNavigateComplete2(LPCSTR strURL) override;
  void OnTitleChange(LPCSTR lpszText) override;
  void OnStatusTextChange(LPCSTR lpszText) override;
  void OnCommandStateChange(long nCommand, BOOL bEnable) override;
  void OnDocumentComplete(LPCSTR lpszURL) override;
  void OnDownloadBegin() override {}
  void OnDownloadComplete() override {}
  HRESULT OnShowContextMenu(DWORD dwID, LPPOINT ppt) override;

  // The tabbed browser the page belongs to, else null.
  CKPHtmlManView* GetBrowser() const;
  // Whether the tabbed browser sits in a dialog.
  BOOL IsInDialog() const;
  CWnd* GetEnclosingDialog() const;

  CString m_strTitle;
  CString m_strStatus;
  BYTE m_bBackEnabled = 0;
  BYTE m_bForwardEnabled = 0;
  int m_nBackOnEsc = 0;

 protected:
  afx_msg LRESULT OnShowFallbackPage(WPARAM wParam, LPARAM lParam);
  afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  afx_msg void OnBrowserCommand(UINT nID);
  afx_msg void OnUpdateBack(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bBackEnabled); }
  afx_msg void OnUpdateForward(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bForwardEnabled); }
  afx_msg void OnBrowserMenuCommand(UINT) {}
  DECLARE_MESSAGE_MAP()
};
