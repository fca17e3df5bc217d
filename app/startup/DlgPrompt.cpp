/*
 * Shows short notices in small top-most windows and manages their lifetime. ShowLatestNoticeWindow
 * creates the shared window on first need and afterwards only replaces its text. Destroying the
 * window leads to PostNcDestroy, which resets the shared pointer, so the next call makes a new
 * one.
 */
#include "app/startup/DlgPrompt.h"

namespace {
constexpr char kNoticeCaption[] = "\xD7\xEE\xD0\xC2\xB9\xAB\xB8\xE6";  // 最新公告
constexpr int kWidth = 320;
constexpr int kHeight = 160;
}  // namespace

CDlgPrompt* CDlgHtmlNews::s_pWindow = nullptr;

BEGIN_MESSAGE_MAP(CDlgPrompt, CWnd)
  ON_WM_PAINT()
  ON_WM_CLOSE()
END_MESSAGE_MAP()

CDlgPrompt::CDlgPrompt(CWnd* pParent, LPCSTR pszText, CDlgPrompt** ppOwner)
    : m_pParent(pParent), m_ppOwner(ppOwner), m_strText(pszText ? pszText : "") {}

CDlgPrompt::~CDlgPrompt() = default;

BOOL CDlgPrompt::Create() {
  CString caption = GetCaption();
  if (caption.IsEmpty()) caption = m_strText;
  HWND hParent = m_pParent ? m_pParent->GetSafeHwnd() : nullptr;
  return CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, AfxRegisterWndClass(0), caption,
                  WS_POPUP | WS_CAPTION | WS_SYSMENU, CRect(0, 0, kWidth, kHeight),
                  hParent ? CWnd::FromHandle(hParent) : nullptr, 0);
}

void CDlgPrompt::SetNoticeText(LPCSTR pszText) {
  m_strText = pszText ? pszText : "";
  if (!GetSafeHwnd()) return;
  if (GetCaption().IsEmpty()) SetWindowText(m_strText);
  Invalidate();
}

void CDlgPrompt::SetLink(LPCSTR pszLink) {
  m_strLink = pszLink ? pszLink : "";
  if (GetSafeHwnd()) Invalidate();
}

BOOL CDlgPrompt::ShowWindow(int nCmdShow) {
  // Hiding is refused for an empty window too, which is why OnClose calls the CWnd version
  // directly.
  if (m_strText.IsEmpty() && m_strLink.IsEmpty()) return FALSE;
  return CWnd::ShowWindow(nCmdShow);
}

void CDlgPrompt::OnPaint() {
  CPaintDC dc(this);
  CRect rect;
  GetClientRect(&rect);
  rect.DeflateRect(8, 8);
  dc.SetBkMode(TRANSPARENT);
  CString shown = m_strText;
  if (!m_strLink.IsEmpty()) shown += "\n" + m_strLink;
  dc.DrawText(shown, &rect, DT_WORDBREAK);
}

void CDlgPrompt::OnClose() {
  if (m_ppOwner)
    DestroyWindow();
  else
    CWnd::ShowWindow(SW_HIDE);
}

void CDlgPrompt::ClearOwnerPointer() {
  if (m_ppOwner && *m_ppOwner == this) *m_ppOwner = nullptr;
}

void CDlgPrompt::PostNcDestroy() {
  // Without an owner pointer the object belongs to its creator and must not delete itself.
  if (!m_ppOwner) return;
  ClearOwnerPointer();
  delete this;
}

CString CDlgHtmlNews::GetCaption() const { return kNoticeCaption; }


CDlgPrompt* ShowLatestNoticeWindow(CWnd* pParent, const char* pText, int nLength) {
  // The length bounds the copy, so the text needs no terminating zero; null or a length of 0 or
  // less gives an empty notice.
  const CString text = pText && nLength > 0 ? CString(pText, nLength) : CString();
  if (!CDlgHtmlNews::s_pWindow) {
    auto* pWindow = new CDlgHtmlNews(pParent);
    if (!pWindow->Create()) {
      delete pWindow;
      return nullptr;
    }
    CDlgHtmlNews::s_pWindow = pWindow;
    pWindow->CenterWindow();
  }
  CDlgPrompt* pWindow = CDlgHtmlNews::s_pWindow;
  pWindow->SetNoticeText(text);
  // Shows the window without taking the focus. With an empty text nothing is shown, yet the window
  // is still returned.
  pWindow->ShowWindow(SW_SHOWNOACTIVATE);
  return pWindow;
}

void CloseNoticeWindows() {
  // The window clears its pointer and deletes itself when destroyed.
  if (CDlgHtmlNews::s_pWindow) CDlgHtmlNews::s_pWindow->DestroyWindow();
}
