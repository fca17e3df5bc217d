// The program's embedded web page: an HTML view whose browser sits in a host window of its
// own, and whose navigation filter turns link addresses and URL command words into terminal
// actions (report pages, named pages, files and addresses for the page frame, express and
// add-user requests through the owner dialog, the info-server connect command).
#pragma once

#include <functional>
#include <vector>

#include "core/securities/PageParams.h"
#include "platform/html/HtmlView.h"
#include "platform/platform.h"

class CPageFrame;

// The window that holds the browser control (child id 0xE900) inside the view.
class CKPBrowseWnd : public CWnd {
  DECLARE_DYNAMIC(CKPBrowseWnd)
 public:
  // The address of the navigation in progress, of every view.
  static CString& NavigationUrl();
  // Set after the first before-navigate event of the process.
  static BOOL& FirstEventSeen();

 protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  DECLARE_MESSAGE_MAP()
};

// What the owner dialog of a view (the info-index dialog) answers to.
class CKPHtmlOwner {
 public:
  virtual ~CKPHtmlOwner() = default;
  virtual CWnd* GetOwnerWnd() = 0;
  virtual void RunExpressCommand(LPCSTR pszArgument) = 0;
  virtual void RunAddUserCommand(LPCSTR pszArgument) = 0;
};

// The select-stock dialog's answer for a query page: fills the parameters' security in a mode
// (0x800, 0x1000); FALSE when cancelled. By default the select-stock dialog over the active
// page; a test may put an observer in its place.
using SelectStockFn = std::function<BOOL(UINT nMode, PageParams* pParams)>;
SelectStockFn& QueryPageStockChooser();

class CKPHtmlView : public CHtmlView {
  DECLARE_DYNCREATE(CKPHtmlView)
 public:
  CKPHtmlView();
  ~CKPHtmlView() override;

  using CHtmlView::Create;
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID, void* pContext = nullptr) override;
  void OnInitialUpdate() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The navigation filter.
  void OnBeforeNavigate2(LPCSTR lpszURL, DWORD nFlags, LPCSTR lpszTargetFrameName, CByteArray& baPostedData,
                         LPCSTR lpszHeaders, BOOL* pbCancel) override;
  void OnDocumentComplete(LPCSTR lpszURL) override;

  // 1 when the address was a link and was handled (the navigation is then cancelled).
  virtual int HandleLinkUrl(LPCSTR pszUrl);
  // Opens the page a ';'-separated query describes ("type;market"): 1 when one was opened.
  virtual int OpenPageFromQuery(LPCSTR pszQuery);
  void SetFocusToBrowser();
  // The document's title becomes "主菜单".
  void SetMenuTitle();

  // The shared home-page address.
  static CString& HomePageUrl();

  CKPBrowseWnd* m_pBrowseWnd = nullptr;
  CKPHtmlOwner* m_pOwner = nullptr;
  CString m_strOwnUrl;
  BYTE m_bPassFunctionKeys = 0;

 protected:
  // The page frame that link actions go to.
  virtual CPageFrame* GetTargetFrame();
  int OpenReportLink(const std::vector<CString>& parts);

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg void OnDestroy();
  afx_msg void OnPageCommand(UINT nID);
  DECLARE_MESSAGE_MAP()
};

// The base of the browser tab pages: an HTML view created by its runtime class.
class CMoreHtmlView : public CHtmlView {
  DECLARE_DYNCREATE(CMoreHtmlView)
 public:
  void OnDownloadComplete() override {}
  void OnDocumentComplete(LPCSTR lpszURL) override { CHtmlView::OnDocumentComplete(lpszURL); }
};
