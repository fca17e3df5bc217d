// The program's web browser: a tabbed view container whose tabs are browser pages. Opens
// addresses in the active tab or a new one, makes tabs for the pages' new windows and closes
// tabs on the pages' request.
#pragma once

#include "info/web/KPTabManagerView.h"

class CKPIEView;

// What a page sends its browser after a document completed.
constexpr UINT WM_BROWSER_DOCUMENT_DONE = WM_USER + 21;

class CKPHtmlManView : public CKPTabManagerView {
  DECLARE_DYNCREATE(CKPHtmlManView)
 public:
  CKPHtmlManView();

  // The active page goes to the address (a new tab "请稍候……" when there is none); an empty
  // address means the page's own, and with none at all its home page; the shown address is
  // not loaded again.
  void Navigate(LPCSTR pszUrl, DWORD dwFlags = 0, LPCSTR pszTarget = nullptr, LPCSTR pszHeaders = nullptr,
                LPVOID pPostData = nullptr, DWORD dwPostLength = 0);
  void NavigateOrOpen(LPCSTR pszUrl);
  // The container's; when the last tab made way for a fresh page, that page shows a blank one.
  int CloseCurrentTab() override;
  // A page's new location.
  virtual void OnAddressChanged(LPCSTR pszUrl) { m_strAddress = pszUrl; }
  CKPIEView* GetActivePage() const;
  // A new browser page tab, active when asked or by the activate-new-tabs setting; null on
  // failure.
  CKPIEView* OpenNewTab(BOOL bActivate);

  // The address pattern ("%s" for the security code) by which an info page follows its
  // security; empty when none was learnt.
  CString GetAssociationString() const { return m_strAssociation; }

  CString m_strAddress;
  CString m_strAssociation;
  // The info kind of the page that hosts the browser.
  int m_nInfoKind = 1;

 protected:
  CKPIEView* AddPageTab(BOOL bSelect, int nImage);
  afx_msg LRESULT OnNewTabMessage(WPARAM wParam, LPARAM) { return LRESULT(OpenNewTab(BOOL(wParam))); }
  afx_msg LRESULT OnPageRequest(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnEmptyMessage(WPARAM, LPARAM) { return 0; }
  afx_msg void OnBrowserCommand(UINT nID);
  afx_msg void OnUpdateBrowserCommand(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()
};
