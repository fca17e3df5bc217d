// CHtmlView: a view that is a web browser control. The control fills the view; its events
// reach the view's virtual handlers, and the view forwards the control's methods.
#pragma once

#include "platform/platform.h"
#include "platform/html/WebBrowser.h"

class CHtmlView : public CScrollView {
  DECLARE_DYNCREATE(CHtmlView)
 public:
  CHtmlView();
  ~CHtmlView() override;

  using CWnd::Create;
  // The view window, then the control inside it (id AFX_IDW_PANE_FIRST).
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID, void* pContext) override;
  void OnDraw(CDC* pDC) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  void Navigate(LPCSTR lpszURL, DWORD dwFlags = 0, LPCSTR lpszTargetFrameName = nullptr,
                LPCSTR lpszHeaders = nullptr, LPVOID lpvPostData = nullptr, DWORD dwPostDataLen = 0);
  void Navigate2(LPCSTR lpszURL, DWORD dwFlags = 0, LPCSTR lpszTargetFrameName = nullptr,
                 LPCSTR lpszHeaders = nullptr, LPVOID lpvPostData = nullptr, DWORD dwPostDataLen = 0);
  void Navigate2(LPCSTR lpszURL, DWORD dwFlags, CByteArray& baPostedData, LPCSTR lpszTargetFrameName = nullptr,
                 LPCSTR lpszHeader = nullptr);
  void GoBack();
  void GoForward();
  void GoHome();
  void Stop();
  void Refresh();
  void Refresh2(int nLevel);
  BOOL LoadFromResource(UINT nRes);
  BOOL LoadFromResource(LPCSTR lpszResource);
  CString GetLocationURL() const;
  CString GetLocationName() const;
  BOOL GetBusy() const;
  long GetReadyState() const;
  BOOL GetOffline() const;
  void SetOffline(BOOL bNewValue);
  void ExecWB(OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, VARIANT* pvaIn, VARIANT* pvaOut);
  long QueryStatusWB(OLECMDID cmdID) const;
  // The control's document (IHTMLDocument2 and the other document interfaces of
  // platform/html/MsHtml.h), with a reference; null without a control.
  LPDISPATCH GetHtmlDocument() const;
  // The control itself (what a new-window request is answered with).
  CWebBrowser2* GetApplication() const { return Browser(); }

  // Events of the control.
  virtual void OnBeforeNavigate2(LPCSTR lpszURL, DWORD nFlags, LPCSTR lpszTargetFrameName, CByteArray& baPostedData,
                                 LPCSTR lpszHeaders, BOOL* pbCancel);
  virtual void OnNavigateComplete2(LPCSTR strURL);
  virtual void OnDocumentComplete(LPCSTR lpszURL);
  virtual void OnNewWindow2(CWebBrowser2** ppDisp, BOOL* Cancel);
  virtual void OnNavigateError(LPCSTR lpszURL, LPCSTR lpszFrame, DWORD dwError, BOOL* pbCancel);
  virtual void OnTitleChange(LPCSTR lpszText);
  virtual void OnStatusTextChange(LPCSTR lpszText);
  virtual void OnCommandStateChange(long nCommand, BOOL bEnable);
  virtual void OnDownloadBegin();
  virtual void OnDownloadComplete();
  virtual void OnProgressChange(long nProgress, long nProgressMax);
  // S_OK: the view took care of the context menu (none is shown); S_FALSE: the browser's own.
  virtual HRESULT OnShowContextMenu(DWORD dwID, LPPOINT ppt);
  // The edited document's selection or formats changed.
  virtual void OnUpdateUI();

  mutable CWebBrowser2* m_pBrowserApp = nullptr;

 protected:
  // Makes `pBrowser` the view's control and listens to it (for views that make their
  // control themselves); null forgets it.
  void ConnectBrowser(CWebBrowser2* pBrowser);
  CWebBrowser2* Browser() const;

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  struct Sink;
  Sink* m_pSink;
  HWND m_hBrowserWnd = nullptr;
};
