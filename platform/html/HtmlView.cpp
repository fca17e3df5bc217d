/*
 * Puts a browser control inside a scroll view and joins the two. Create makes the view window,
 * then the control as its child, and ConnectBrowser hooks a Sink to the control so that its events
 * arrive at the view's virtual handlers. Calls the other way go through Browser(), which checks
 * the stored pointer against the control's window before handing it out; without a control they do
 * nothing or give a neutral value. The sink is made with the view and deleted with it, and must be
 * unhooked from the control first.
 */
#include "platform/html/HtmlView.h"

#include "platform/afx/wnd/DC.h"
#include "platform/afx/frames/FrameWnd.h"

// Passes the control's events to the view's virtual handlers.
struct CHtmlView::Sink : CWebBrowserEvents {
  explicit Sink(CHtmlView* v) : view(v) {}
  // A plain back pointer: the view owns the sink, so it outlives it.
  CHtmlView* view;
  void BeforeNavigate2(CWebBrowser2*, LPCSTR url, DWORD flags, LPCSTR target, const CByteArray& post, LPCSTR headers,
                       BOOL* cancel) override {
    // The event lends the body as const, while the handler takes a changeable array. The handler
    // gets a copy, so what it alters there does not reach the control.
    CByteArray copy;
    copy.Copy(post);
    view->OnBeforeNavigate2(url, flags, target, copy, headers, cancel);
  }
  void NavigateComplete2(CWebBrowser2*, LPCSTR url) override { view->OnNavigateComplete2(url); }
  void DocumentComplete(CWebBrowser2*, LPCSTR url) override { view->OnDocumentComplete(url); }
  void NewWindow2(CWebBrowser2** pp, BOOL* cancel) override { view->OnNewWindow2(pp, cancel); }
  void NavigateError(CWebBrowser2*, LPCSTR url, LPCSTR frame, DWORD status, BOOL* cancel) override {
    view->OnNavigateError(url, frame, status, cancel);
  }
  void TitleChange(LPCSTR text) override { view->OnTitleChange(text); }
  void StatusTextChange(LPCSTR text) override { view->OnStatusTextChange(text); }
  void CommandStateChange(long cmd, BOOL enable) override { view->OnCommandStateChange(cmd, enable); }
  void DownloadBegin() override { view->OnDownloadBegin(); }
  void DownloadComplete() override { view->OnDownloadComplete(); }
  void ProgressChange(long p, long max) override { view->OnProgressChange(p, max); }
  // The handler gets the address of the by-value parameter, good only during this call.
  HRESULT ShowContextMenu(DWORD id, POINT pt) override { return view->OnShowContextMenu(id, &pt); }
  void UpdateUI() override { view->OnUpdateUI(); }
};

// Run-time creation uses the default constructor, which makes the sink alone; the windows wait for
// Create.
IMPLEMENT_DYNCREATE(CHtmlView, CScrollView)

BEGIN_MESSAGE_MAP(CHtmlView, CScrollView)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SETFOCUS()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CHtmlView::CHtmlView() : m_pSink(new Sink(this)) {}

CHtmlView::~CHtmlView() {
  // Unhooks before the delete below, or a control that is still alive would send its events to a
  // freed sink. After OnDestroy there is no control left and this only clears the fields.
  ConnectBrowser(nullptr);
  delete m_pSink;
}

BOOL CHtmlView::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, UINT nID, void* pContext) {
  // WS_CLIPCHILDREN keeps the view's own drawing off the area the control covers.
  if (!CScrollView::Create(lpszClassName, lpszWindowName, dwStyle | WS_CLIPCHILDREN, rect, pParentWnd, nID, pContext))
    return FALSE;
  RECT rc;
  GetClientRect(&rc);
  CWebBrowser2* browser = CWebBrowser2::Create(WS_CHILD | WS_VISIBLE, rc, m_hWnd, AFX_IDW_PANE_FIRST);
  if (!browser) {
    // Create succeeds with both windows or fails with neither.
    DestroyWindow();
    return FALSE;
  }
  ConnectBrowser(browser);
  return TRUE;
}

void CHtmlView::ConnectBrowser(CWebBrowser2* pBrowser) {
  // The old control is only unhooked, not destroyed. Passing the same control again unhooks and
  // rehooks it, so the sink is not registered twice.
  if (CWebBrowser2* old = Browser()) old->Unadvise(m_pSink);
  m_pBrowserApp = pBrowser;
  // Pointer and handle must change together, since Browser() compares them; a stale handle would
  // make it drop the new control.
  m_hBrowserWnd = pBrowser ? pBrowser->GetSafeHwnd() : nullptr;
  if (CWebBrowser2* b = Browser()) b->Advise(m_pSink);
}

// The control, or null once its window is gone (it is deleted with its window).
CWebBrowser2* CHtmlView::Browser() const {
  // The pointer is compared before anyone uses it, so a control freed with its window is not
  // touched. A handle that now belongs to another object fails the test too. The field is mutable
  // so that this const method can clear it.
  if (m_pBrowserApp && CWebBrowser2::FromHandle(m_hBrowserWnd) != m_pBrowserApp) m_pBrowserApp = nullptr;
  return m_pBrowserApp;
}

void CHtmlView::OnDestroy() {
  // The control goes with its window: forget it first.
  if (CWebBrowser2* b = Browser()) b->Unadvise(m_pSink);
  // From here on Browser() gives null, also to whatever the base handler calls. The sink itself
  // stays until the destructor.
  m_pBrowserApp = nullptr;
  CScrollView::OnDestroy();
}

// CView demands an OnDraw; the control covers the client area, so there is nothing to draw.
void CHtmlView::OnDraw(CDC*) {}

BOOL CHtmlView::PreTranslateMessage(MSG* pMsg) { return CScrollView::PreTranslateMessage(pMsg); }

void CHtmlView::OnSize(UINT nType, int cx, int cy) {
  CScrollView::OnSize(nType, cx, cy);
  // A WM_SIZE that comes during Create, before ConnectBrowser, finds no control and is skipped;
  // the control then starts with the client rectangle read there.
  if (CWebBrowser2* b = Browser()) ::MoveWindow(b->GetSafeHwnd(), 0, 0, cx, cy, TRUE);
}

// The default window procedure validates the update region, which stops further WM_PAINT messages
// without a call to OnDraw.
void CHtmlView::OnPaint() { Default(); }

// Claims the background as erased, which avoids a flash of it behind the control.
BOOL CHtmlView::OnEraseBkgnd(CDC*) { return TRUE; }

void CHtmlView::OnSetFocus(CWnd*) {
  // Focus goes on to the document's window, so that keys reach the page and not the empty view
  // around it.
  if (CWebBrowser2* b = Browser()) ::SetFocus(b->GetDocumentWnd());
}

void CHtmlView::Navigate(LPCSTR lpszURL, DWORD dwFlags, LPCSTR lpszTargetFrameName, LPCSTR lpszHeaders,
                         LPVOID lpvPostData, DWORD dwPostDataLen) {
  if (CWebBrowser2* b = Browser()) b->Navigate(lpszURL, dwFlags, lpszTargetFrameName, lpszHeaders, lpvPostData, dwPostDataLen);
}

void CHtmlView::Navigate2(LPCSTR lpszURL, DWORD dwFlags, LPCSTR lpszTargetFrameName, LPCSTR lpszHeaders,
                          LPVOID lpvPostData, DWORD dwPostDataLen) {
  Navigate(lpszURL, dwFlags, lpszTargetFrameName, lpszHeaders, lpvPostData, dwPostDataLen);
}

// Here the body comes before the target frame, unlike in the other overload; both end in Navigate.
void CHtmlView::Navigate2(LPCSTR lpszURL, DWORD dwFlags, CByteArray& baPostedData, LPCSTR lpszTargetFrameName,
                          LPCSTR lpszHeader) {
  Navigate(lpszURL, dwFlags, lpszTargetFrameName, lpszHeader, baPostedData.GetData(),
           static_cast<DWORD>(baPostedData.GetSize()));
}

void CHtmlView::GoBack() { if (CWebBrowser2* b = Browser()) b->GoBack(); }
void CHtmlView::GoForward() { if (CWebBrowser2* b = Browser()) b->GoForward(); }
void CHtmlView::GoHome() { if (CWebBrowser2* b = Browser()) b->GoHome(); }
void CHtmlView::Stop() { if (CWebBrowser2* b = Browser()) b->Stop(); }
void CHtmlView::Refresh() { if (CWebBrowser2* b = Browser()) b->Refresh(); }
void CHtmlView::Refresh2(int nLevel) { if (CWebBrowser2* b = Browser()) b->Refresh2(nLevel); }
// The && also turns the control's answer into plain 0 or 1.
BOOL CHtmlView::LoadFromResource(UINT nRes) { return Browser() && Browser()->LoadFromResource(nRes); }
BOOL CHtmlView::LoadFromResource(LPCSTR lpszResource) {
  return Browser() && Browser()->LoadFromResource(lpszResource);
}
CString CHtmlView::GetLocationURL() const { return Browser() ? Browser()->GetLocationURL() : CString(); }
CString CHtmlView::GetLocationName() const { return Browser() ? Browser()->GetLocationName() : CString(); }
BOOL CHtmlView::GetBusy() const { return Browser() && Browser()->GetBusy(); }
long CHtmlView::GetReadyState() const { return Browser() ? Browser()->GetReadyState() : READYSTATE_UNINITIALIZED; }
BOOL CHtmlView::GetOffline() const { return Browser() && Browser()->GetOffline(); }
void CHtmlView::SetOffline(BOOL bNewValue) { if (CWebBrowser2* b = Browser()) b->SetOffline(bNewValue); }
void CHtmlView::ExecWB(OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, VARIANT* pvaIn, VARIANT* pvaOut) {
  if (CWebBrowser2* b = Browser()) b->ExecWB(cmdID, cmdexecopt, pvaIn, pvaOut);
}
// 0 has neither the supported nor the enabled bit, so without a control a command reads as
// unavailable.
long CHtmlView::QueryStatusWB(OLECMDID cmdID) const { return Browser() ? Browser()->QueryStatusWB(cmdID) : 0; }

// The default leaves the cancel flag as the control set it; an override writes to it to stop the
// load.
void CHtmlView::OnBeforeNavigate2(LPCSTR, DWORD, LPCSTR, CByteArray&, LPCSTR, BOOL*) {}
void CHtmlView::OnNavigateComplete2(LPCSTR) {}
void CHtmlView::OnDocumentComplete(LPCSTR) {}
void CHtmlView::OnNewWindow2(CWebBrowser2**, BOOL*) {}
void CHtmlView::OnNavigateError(LPCSTR, LPCSTR, DWORD, BOOL*) {}
void CHtmlView::OnTitleChange(LPCSTR) {}
// The frame's message pane shows what the control says it is doing.
void CHtmlView::OnStatusTextChange(LPCSTR lpszText) {
  // The cast gives null when the parent frame is absent or of another class, and the text is then
  // dropped.
  if (auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, GetParentFrame())) frame->SetMessageText(lpszText);
}
void CHtmlView::OnCommandStateChange(long, BOOL) {}
void CHtmlView::OnDownloadBegin() {}
void CHtmlView::OnDownloadComplete() {}
void CHtmlView::OnProgressChange(long, long) {}
HRESULT CHtmlView::OnShowContextMenu(DWORD, LPPOINT) { return S_FALSE; }
void CHtmlView::OnUpdateUI() {}

LPDISPATCH CHtmlView::GetHtmlDocument() const {
  CWebBrowser2* b = Browser();
  return b ? b->GetDocument() : nullptr;
}
