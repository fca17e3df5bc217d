// CMiniFrameWnd and CMiniDockFrameWnd: small-caption frames, and the floating frame of
// docked bars.
#include "platform/afx/frames/MiniFrameWnd.h"

#include "platform/afx/frames/DockContext.h"
#include "platform/afx/controls/Menu.h"
#include "platform/win/win.h"

// ---- CMiniFrameWnd ----

IMPLEMENT_DYNCREATE(CMiniFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMiniFrameWnd, CFrameWnd)
END_MESSAGE_MAP()

CMiniFrameWnd::CMiniFrameWnd() = default;
CMiniFrameWnd::~CMiniFrameWnd() = default;

BOOL CMiniFrameWnd::Create(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, const RECT& rect,
                           CWnd* pParentWnd, UINT nID) {
  return CreateEx(0, lpClassName, lpWindowName, dwStyle, rect, pParentWnd, nID);
}

BOOL CMiniFrameWnd::CreateEx(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                             const RECT& rect, CWnd* pParentWnd, UINT nID) {
  m_strCaption = lpWindowName != nullptr ? lpWindowName : "";
  if (lpClassName == nullptr)
    lpClassName = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                      reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  // A mini frame floats above its parent frame: the parent is its owner, not its parent.
  return CWnd::CreateEx(dwExStyle, lpClassName, lpWindowName, dwStyle, rect.left, rect.top,
                        rect.right - rect.left, rect.bottom - rect.top, AfxHwndOf(pParentWnd),
                        (HMENU)(UINT_PTR)nID, nullptr);
}

void CMiniFrameWnd::CalcBorders(LPRECT lpClientRect, DWORD dwStyle, DWORD dwExStyle) {
  if (dwStyle & (MFS_4THICKFRAME | MFS_THICKFRAME)) dwStyle |= WS_THICKFRAME;
  if (dwStyle & WS_CAPTION) dwExStyle |= WS_EX_TOOLWINDOW;
  ::AdjustWindowRectEx(lpClientRect, dwStyle & ~(MFS_SYNCACTIVE | MFS_4THICKFRAME | MFS_THICKFRAME | MFS_MOVEFRAME |
                                                 MFS_BLOCKSYSMENU | FWS_SNAPTOBARS),
                       FALSE, dwExStyle);
}

BOOL CMiniFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  // The MFS_ sizing styles mean a sizing frame; a caption makes it a tool window.
  if (cs.style & (MFS_4THICKFRAME | MFS_THICKFRAME)) cs.style |= WS_THICKFRAME;
  if (cs.style & WS_CAPTION) cs.dwExStyle |= WS_EX_TOOLWINDOW;
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  return TRUE;
}

// ---- CMiniDockFrameWnd ----

IMPLEMENT_DYNCREATE(CMiniDockFrameWnd, CMiniFrameWnd)

BEGIN_MESSAGE_MAP(CMiniDockFrameWnd, CMiniFrameWnd)
  ON_WM_CLOSE()
  ON_WM_NCLBUTTONDOWN()
  ON_WM_NCLBUTTONDBLCLK()
  ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

CMiniDockFrameWnd::CMiniDockFrameWnd() : m_wndDockBar(TRUE) {
  m_wndDockBar.m_bAutoDelete = FALSE;  // a member, not a heap object
}

CMiniDockFrameWnd::~CMiniDockFrameWnd() = default;

BOOL CMiniDockFrameWnd::Create(CWnd* pParent, DWORD dwBarStyle) {
  // No layout until a bar is docked.
  m_bInRecalcLayout = TRUE;
  DWORD dwStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | MFS_MOVEFRAME | MFS_4THICKFRAME | MFS_SYNCACTIVE |
                  MFS_BLOCKSYSMENU | FWS_SNAPTOBARS;
  if (dwBarStyle & CBRS_SIZE_DYNAMIC) dwStyle &= ~MFS_MOVEFRAME;
  if (!CMiniFrameWnd::CreateEx(0, nullptr, "", dwStyle, CRect(0, 0, 0, 0), pParent)) {
    m_bInRecalcLayout = FALSE;
    return FALSE;
  }
  if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
    pSysMenu->DeleteMenu(SC_SIZE, MF_BYCOMMAND);
    pSysMenu->DeleteMenu(SC_MINIMIZE, MF_BYCOMMAND);
    pSysMenu->DeleteMenu(SC_MAXIMIZE, MF_BYCOMMAND);
    pSysMenu->DeleteMenu(SC_RESTORE, MF_BYCOMMAND);
  }
  DWORD dwDockStyle = (dwBarStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) ? CBRS_ALIGN_LEFT : CBRS_ALIGN_TOP;
  dwDockStyle |= dwBarStyle & CBRS_FLOAT_MULTI;
  // Made in the dock site first, so that it knows its dock site, then moved in here.
  if (!m_wndDockBar.Create(pParent, WS_CHILD | WS_VISIBLE | dwDockStyle, AFX_IDW_DOCKBAR_FLOAT)) {
    m_bInRecalcLayout = FALSE;
    return FALSE;
  }
  m_wndDockBar.SetParent(this);
  m_bInRecalcLayout = FALSE;
  return TRUE;
}

void CMiniDockFrameWnd::RecalcLayout(BOOL bNotify) {
  if (m_bInRecalcLayout) return;
  CMiniFrameWnd::RecalcLayout(bNotify);
  // The caption shows the docked bar's title.
  CString title;
  m_wndDockBar.GetWindowText(title);
  CString current;
  GetWindowText(current);
  if (current != title) SetWindowText(title);
}

CControlBar* CMiniDockFrameWnd::FirstBar() {
  for (int nPos = 1; nPos < m_wndDockBar.m_arrBars.GetSize(); nPos++)
    if (CControlBar* pBar = m_wndDockBar.GetDockedControlBar(nPos)) return pBar;
  return nullptr;
}

void CMiniDockFrameWnd::OnClose() {
  // Closing hides the bars; they come back with ShowControlBar.
  m_wndDockBar.ShowAll(FALSE);
}

void CMiniDockFrameWnd::OnNcLButtonDown(UINT nHitTest, CPoint point) {
  if (nHitTest == HTCAPTION && (m_wndDockBar.m_dwStyle & CBRS_FLOAT_MULTI) == 0) {
    // The caption drags the bar, which may dock again.
    CControlBar* pBar = FirstBar();
    if (pBar != nullptr && pBar->m_pDockContext != nullptr) {
      pBar->m_pDockContext->StartDrag(point);
      return;
    }
  } else if (nHitTest >= HTSIZEFIRST && nHitTest <= HTSIZELAST) {
    CControlBar* pBar = FirstBar();
    if (pBar != nullptr && pBar->m_pDockContext != nullptr && (pBar->m_dwStyle & CBRS_SIZE_DYNAMIC)) {
      pBar->m_pDockContext->StartResize(nHitTest, point);
      return;
    }
  }
  CMiniFrameWnd::OnNcLButtonDown(nHitTest, point);
}

void CMiniDockFrameWnd::OnNcLButtonDblClk(UINT nHitTest, CPoint point) {
  if (nHitTest == HTCAPTION && (m_wndDockBar.m_dwStyle & CBRS_FLOAT_MULTI) == 0) {
    CControlBar* pBar = FirstBar();
    if (pBar != nullptr && pBar->m_pDockContext != nullptr) {
      pBar->m_pDockContext->ToggleDocking();
      return;
    }
  }
  CMiniFrameWnd::OnNcLButtonDblClk(nHitTest, point);
}

int CMiniDockFrameWnd::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  // The owner frame stays the active window; the floating frame never takes activation.
  (void)pDesktopWnd, (void)nHitTest, (void)message;
  if (CWnd* pOwner = GetOwner()) {
    CWnd* pTop = pOwner->GetTopLevelParent();
    if (pTop != nullptr && ::GetActiveWindow() != pTop->m_hWnd) pTop->SetActiveWindow();
  }
  return MA_NOACTIVATE;
}
