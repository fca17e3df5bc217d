// CFrameWnd: loading from a resource, the client and its views, the layout of bars around
// the client, command routing through the active view, prompts in the message bar, titles
// and menus brought up to date when the thread is idle, the modal state, context help, and
// the thread's list of frames.
#include "platform/afx/frames/FrameWnd.h"

#include <vector>

#include "platform/afx/AfxRes.h"
#include "platform/afx/app/AfxState.h"
#include "platform/afx/docview/Document.h"
#include "platform/afx/docview/View.h"
#include "platform/afx/app/WinApp.h"
#include "platform/platform.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

// ---- The framework's strings ----

BOOL AfxLoadString(UINT nID, CString& rString) {
  if (rString.LoadString(nID)) return TRUE;
  rString.Empty();
  return FALSE;
}

void AfxFormatString2(CString& rString, UINT nIDS, LPCSTR lpsz1, LPCSTR lpsz2) {
  CString format;
  AfxLoadString(nIDS, format);
  rString.Empty();
  for (int i = 0; i < format.GetLength(); ++i) {
    char c = format[i];
    if (c == '%' && i + 1 < format.GetLength() && (format[i + 1] == '1' || format[i + 1] == '2')) {
      LPCSTR arg = format[i + 1] == '1' ? lpsz1 : lpsz2;
      rString += arg ? arg : "";
      ++i;
    } else {
      rString += c;
    }
  }
}

void AfxFormatString1(CString& rString, UINT nIDS, LPCSTR lpsz1) { AfxFormatString2(rString, nIDS, lpsz1, nullptr); }

// ---- The thread's frames ----

namespace {
thread_local CFrameWnd* t_frameList = nullptr;

// Sets a window's text only when it differs, so that the caption does not flicker.
void SetWindowTextIfChanged(HWND hWnd, LPCSTR lpszNew) {
  char old[512] = "";
  int len = ::GetWindowText(hWnd, old, int(sizeof old));
  if (len < int(sizeof old) - 1 && strcmp(old, lpszNew) == 0) return;
  ::SetWindowText(hWnd, lpszNew);
}

CFrameWnd* FrameOf(CWnd* pWnd) {
  return pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(pWnd) : nullptr;
}
}  // namespace

// The window class of frames and views: double clicks, redrawn when resized, arrow cursor.
LPCSTR AfxFrameOrViewClass() {
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &::DefWindowProc;
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "AfxFrameOrView";
    return AfxRegisterClass(&wc) != FALSE;
  }();
  return registered ? "AfxFrameOrView" : nullptr;
}

CFrameWnd* AfxGetFirstFrameWnd() { return t_frameList; }

void CFrameWnd::AddFrameToThreadList() {
  m_pNextFrameWnd = t_frameList;
  t_frameList = this;
}

void CFrameWnd::RemoveFrameFromThreadList() {
  for (CFrameWnd** pp = &t_frameList; *pp; pp = &(*pp)->m_pNextFrameWnd) {
    if (*pp == this) {
      *pp = m_pNextFrameWnd;
      break;
    }
  }
  m_pNextFrameWnd = nullptr;
}

// Idle update of every frame of the thread and its bars; called by CWinThread::OnIdle after
// the main window's own.
void AfxIdleUpdateFrames(CWnd* pMainWnd) {
  for (CFrameWnd* pFrame = t_frameList; pFrame; pFrame = pFrame->m_pNextFrameWnd) {
    if (!pFrame->m_hWnd || pFrame == pMainWnd) continue;
    if (pFrame->m_nShowDelay == SW_HIDE) pFrame->ShowWindow(SW_HIDE);
    if (pFrame->IsWindowVisible() || pFrame->m_nShowDelay >= 0) {
      AfxCallWndProc(pFrame, pFrame->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
      pFrame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    }
    if (pFrame->m_nShowDelay > SW_HIDE) pFrame->ShowWindow(pFrame->m_nShowDelay);
    pFrame->m_nShowDelay = -1;
  }
}

// ---- Construction ----

CFrameWnd::CFrameWnd() { AddFrameToThreadList(); }

CFrameWnd::~CFrameWnd() {
  RemoveFrameFromThreadList();
  delete[] m_phWndDisable;
  m_phWndDisable = nullptr;
}

BOOL CFrameWnd::IsFrameWnd() const { return TRUE; }

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) cs.lpszClass = AfxFrameOrViewClass();
  // The document's name leads the title, as the shell shows documents.
  if (cs.style & FWS_ADDTOTITLE) cs.style |= FWS_PREFIXTITLE;
  cs.dwExStyle |= WS_EX_CLIENTEDGE;
  return TRUE;
}

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext) {
  HMENU hMenu = nullptr;
  if (lpszMenuName) {
    hMenu = ::LoadMenu(AfxFindResourceHandle(lpszMenuName, RT_MENU), lpszMenuName);
    if (!hMenu) return FALSE;  // a frame without the menu it was made for is not made
  }
  m_strTitle = lpszWindowName ? lpszWindowName : "";
  // rectDefault's right and bottom are 0: the width and height are left to the system too.
  int cx = rect.left == CW_USEDEFAULT ? CW_USEDEFAULT : rect.right - rect.left;
  int cy = rect.top == CW_USEDEFAULT ? CW_USEDEFAULT : rect.bottom - rect.top;
  if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, cx, cy, AfxHwndOf(pParentWnd),
                hMenu, pContext)) {
    if (hMenu) ::DestroyMenu(hMenu);
    return FALSE;
  }
  return TRUE;
}

LPCSTR CFrameWnd::GetIconWndClass(DWORD dwDefaultStyle, UINT nIDResource) {
  HINSTANCE hInst = AfxFindResourceHandle(MAKEINTRESOURCE(nIDResource), RT_GROUP_ICON);
  HICON hIcon = ::LoadIcon(hInst, MAKEINTRESOURCE(nIDResource));
  if (!hIcon) return nullptr;  // the default frame class
  CREATESTRUCT cs{};
  cs.style = LONG(dwDefaultStyle);
  PreCreateWindow(cs);
  WNDCLASS wc{};
  if (cs.lpszClass && ::GetClassInfo(nullptr, cs.lpszClass, &wc) && wc.hIcon != hIcon)
    return AfxRegisterWndClass(wc.style, wc.hCursor, wc.hbrBackground, hIcon);
  return nullptr;
}

BOOL CFrameWnd::LoadAccelTable(LPCSTR lpszResourceName) {
  if (m_hAccelTable) return FALSE;  // the first table stays
  m_hAccelTable = ::LoadAccelerators(AfxFindResourceHandle(lpszResourceName, RT_ACCELERATOR), lpszResourceName);
  return m_hAccelTable != nullptr;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  m_nIDHelp = nIDResource;
  CString strFullString;
  if (AfxLoadString(nIDResource, strFullString)) AfxExtractSubString(m_strTitle, strFullString, 0);
  LPCSTR lpszClass = GetIconWndClass(dwDefaultStyle, nIDResource);
  CString strTitle = m_strTitle;
  if (!Create(lpszClass, strTitle, dwDefaultStyle, rectDefault, pParentWnd, MAKEINTRESOURCE(nIDResource), 0,
              pContext))
    return FALSE;
  m_hMenuDefault = ::GetMenu(m_hWnd);
  LoadAccelTable(MAKEINTRESOURCE(nIDResource));
  // Without a context nobody else gives the views their first update.
  if (!pContext) SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  return TRUE;
}

// ---- Creation of the client ----

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs) {
  return OnCreateHelper(lpcs, static_cast<CCreateContext*>(lpcs->lpCreateParams));
}

int CFrameWnd::OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  if (!OnCreateClient(lpcs, pContext)) return -1;
  // The message bar starts with the idle prompt once it exists.
  PostMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
  RecalcLayout();
  return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
  if (pContext && pContext->m_pNewViewClass) {
    if (!CreateView(pContext, AFX_IDW_PANE_FIRST)) return FALSE;
  }
  return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
  if (!pContext || !pContext->m_pNewViewClass) return nullptr;
  CObject* pObject = pContext->m_pNewViewClass->CreateObject();
  if (!pObject) return nullptr;
  if (!pObject->IsKindOf(RUNTIME_CLASS(CWnd))) {
    delete pObject;
    return nullptr;
  }
  CWnd* pView = static_cast<CWnd*>(pObject);
  // A view deletes itself when its window goes, including a failed creation.
  if (!pView->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, nID, pContext)) return nullptr;
  // The view draws its own sunken edge: the frame leaves out its own.
  if (pView->GetExStyle() & WS_EX_CLIENTEDGE) ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
  return pView;
}

// ---- Views and documents ----

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
  CView* pViewOld = m_pViewActive;
  if (pViewNew == pViewOld) return;
  m_pViewActive = nullptr;  // neither view is active while they are told
  if (bNotify && pViewOld) pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
  m_pViewActive = pViewNew;
  if (bNotify && pViewNew) pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
}

CDocument* CFrameWnd::GetActiveDocument() {
  CView* pView = GetActiveView();
  return pView ? pView->GetDocument() : nullptr;
}

CFrameWnd* CFrameWnd::GetActiveFrame() { return this; }

void CFrameWnd::ActivateFrame(int nCmdShow) {
  if (nCmdShow == -1) {
    if (!IsWindowVisible())
      nCmdShow = SW_SHOWNORMAL;
    else if (IsIconic())
      nCmdShow = SW_RESTORE;
  }
  if (nCmdShow == -1) {
    // Already shown: only brought forward.
    ::BringWindowToTop(::GetLastActivePopup(m_hWnd));
    return;
  }
  ShowWindow(nCmdShow);
  if (nCmdShow != SW_HIDE && nCmdShow != SW_MINIMIZE && nCmdShow != SW_SHOWMINNOACTIVE && nCmdShow != SW_SHOWNA &&
      nCmdShow != SW_SHOWNOACTIVATE)
    ::BringWindowToTop(::GetLastActivePopup(m_hWnd));
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
  CView* pView = nullptr;
  if (!GetActiveView()) {
    CWnd* pWnd = GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
    if (pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CView))) {
      pView = static_cast<CView*>(pWnd);
      SetActiveView(pView, FALSE);
    }
  }
  if (bMakeVisible) {
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    if (pView) pView->OnActivateFrame(WA_INACTIVE, this);
    int nCmdShow = -1;
    CWinApp* pApp = AfxGetApp();
    // The program's first frame shows the way the program was started.
    if (pApp && !pApp->m_pMainWnd && !(GetStyle() & WS_CHILD)) {
      nCmdShow = pApp->m_nCmdShow;
      pApp->m_nCmdShow = -1;
    }
    ActivateFrame(nCmdShow);
    if (pView) pView->OnActivateView(TRUE, pView, pView);
  }
  if (pDoc) pDoc->UpdateFrameCounts();
  OnUpdateFrameTitle(TRUE);
}

// ---- Layout ----

void AfxRepositionWindow(AFX_SIZEPARENTPARAMS* lpLayout, HWND hWnd, LPCRECT lpRect) {
  HWND hWndParent = ::GetParent(hWnd);
  CRect rectOld;
  ::GetWindowRect(hWnd, &rectOld);
  if (hWndParent) ::MapWindowPoints(nullptr, hWndParent, reinterpret_cast<POINT*>(&rectOld), 2);
  if (::EqualRect(&rectOld, lpRect)) return;
  if (lpLayout && lpLayout->hDWP)
    lpLayout->hDWP = ::DeferWindowPos(lpLayout->hDWP, hWnd, nullptr, lpRect->left, lpRect->top,
                                      lpRect->right - lpRect->left, lpRect->bottom - lpRect->top,
                                      SWP_NOACTIVATE | SWP_NOZORDER);
  else
    ::SetWindowPos(hWnd, nullptr, lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                   lpRect->bottom - lpRect->top, SWP_NOACTIVATE | SWP_NOZORDER);
}

void CWnd::RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlags, LPRECT lpRectParam,
                          LPCRECT lpRectClient, BOOL bStretch) {
  AFX_SIZEPARENTPARAMS layout;
  layout.bStretch = bStretch;
  if (lpRectClient)
    layout.rect = *lpRectClient;
  else
    ::GetClientRect(m_hWnd, &layout.rect);
  const UINT mode = nFlags & ~UINT(reposNoPosLeftOver);
  layout.hDWP = mode != reposQuery ? ::BeginDeferWindowPos(8) : nullptr;

  HWND hWndLeftOver = nullptr;
  for (HWND hWndChild = ::GetTopWindow(m_hWnd); hWndChild; hWndChild = ::GetNextWindow(hWndChild, GW_HWNDNEXT)) {
    UINT nIDC = UINT(::GetDlgCtrlID(hWndChild));
    if (nIDC == nIDLeftOver)
      hWndLeftOver = hWndChild;
    else if (nIDC >= nIDFirst && nIDC <= nIDLast && FromHandlePermanent(hWndChild))
      ::SendMessage(hWndChild, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
  }

  if (mode == reposQuery) {
    if (!lpRectParam) return;
    if (bStretch) {
      *lpRectParam = layout.rect;
    } else {
      lpRectParam->left = lpRectParam->top = 0;
      lpRectParam->right = layout.sizeTotal.cx;
      lpRectParam->bottom = layout.sizeTotal.cy;
    }
    return;
  }

  if (nIDLeftOver != 0 && hWndLeftOver) {
    if (mode == reposExtra && lpRectParam) {
      // Space kept around the pane (in-place borders) comes off it.
      layout.rect.left += lpRectParam->left;
      layout.rect.top += lpRectParam->top;
      layout.rect.right -= lpRectParam->right;
      layout.rect.bottom -= lpRectParam->bottom;
    }
    if (!(nFlags & reposNoPosLeftOver)) {
      CWnd* pLeftOver = FromHandle(hWndLeftOver);
      pLeftOver->CalcWindowRect(&layout.rect);
      if (layout.rect.right < layout.rect.left) layout.rect.right = layout.rect.left;
      if (layout.rect.bottom < layout.rect.top) layout.rect.bottom = layout.rect.top;
      AfxRepositionWindow(&layout, hWndLeftOver, &layout.rect);
    }
  }
  if (layout.hDWP) ::EndDeferWindowPos(layout.hDWP);
}

void CFrameWnd::RecalcLayout(BOOL bNotify) {
  if (m_bInRecalcLayout || !m_hWnd) return;
  m_bInRecalcLayout = TRUE;
  if (m_nIdleFlags & idleNotify) bNotify = TRUE;
  (void)bNotify;
  m_nIdleFlags &= ~(idleLayout | idleNotify);
  if (GetStyle() & FWS_SNAPTOBARS) {
    // A frame that fits its bars (a floating bar's frame): measure them, then size to them.
    CRect rect(0, 0, 32767, 32767);
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &rect, &rect, FALSE);
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposExtra, &m_rectBorder, &rect, TRUE);
    CalcWindowRect(&rect);
    SetWindowPos(nullptr, 0, 0, rect.Width(), rect.Height(), SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOZORDER);
  } else {
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposExtra, &m_rectBorder);
  }
  m_bInRecalcLayout = FALSE;
}

void CFrameWnd::DelayRecalcLayout(BOOL bNotify) { m_nIdleFlags |= (idleLayout | (bNotify ? idleNotify : 0)); }

BOOL CFrameWnd::NegotiateBorderSpace(UINT nBorderCmd, LPRECT lpRectBorder) {
  enum { borderGet = 1, borderRequest = 2, borderSet = 3 };
  CRect border, request;
  switch (nBorderCmd) {
    case borderGet:
      GetClientRect(lpRectBorder);
      RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &request, lpRectBorder);
      *lpRectBorder = request;
      return TRUE;
    case borderRequest:
      return TRUE;
    case borderSet:
      if (!lpRectBorder) {
        if (!m_rectBorder.IsRectNull()) {
          m_rectBorder.SetRectEmpty();
          RecalcLayout(FALSE);
        }
      } else if (!::EqualRect(&m_rectBorder, lpRectBorder)) {
        m_rectBorder = *lpRectBorder;
        RecalcLayout(FALSE);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* pDC) {
  // The view covers the client: erasing under it would only flicker.
  if (m_pViewActive) return TRUE;
  return CWnd::OnEraseBkgnd(pDC);
}

// ---- Title and menus ----

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  if (!(GetStyle() & FWS_ADDTOTITLE)) return;
  CDocument* pDocument = GetActiveDocument();
  if (bAddToTitle && pDocument)
    UpdateFrameTitleForDocument(pDocument->GetTitle());
  else
    UpdateFrameTitleForDocument(nullptr);
}

void CFrameWnd::UpdateFrameTitleForDocument(LPCSTR lpszDocName) { UpdateFrameTitleForDocumentImpl(lpszDocName); }

void CFrameWnd::UpdateFrameTitleForDocumentImpl(LPCSTR lpszDocName) {
  CString text;
  CString docPart;
  if (lpszDocName) {
    docPart = lpszDocName;
    if (m_nWindow > 0) {
      CString number;
      number.Format(":%d", m_nWindow);
      docPart += number;
    }
  }
  if (GetStyle() & FWS_PREFIXTITLE) {
    if (lpszDocName) {
      text = docPart;
      text += " - ";
    }
    text += m_strTitle;
  } else {
    text = m_strTitle;
    if (lpszDocName) {
      text += " - ";
      text += docPart;
    }
  }
  SetWindowTextIfChanged(m_hWnd, text);
}

void CFrameWnd::OnUpdateFrameMenu(HMENU hMenuAlt) {
  if (!hMenuAlt) {
    if (CDocument* pDoc = GetActiveDocument()) hMenuAlt = pDoc->GetDefaultMenu();
    if (!hMenuAlt) hMenuAlt = m_hMenuDefault;
  }
  if (::GetMenu(m_hWnd) != hMenuAlt) ::SetMenu(m_hWnd, hMenuAlt);
}

HACCEL CFrameWnd::GetDefaultAccelerator() {
  HACCEL hAccel = m_hAccelTable;
  if (CDocument* pDoc = GetActiveDocument())
    if (HACCEL hDoc = pDoc->GetDefaultAccelerator()) hAccel = hDoc;
  return hAccel;
}

// ---- Message bar and prompts ----

CWnd* CFrameWnd::GetMessageBar() { return GetDescendantWindow(AFX_IDW_STATUS_BAR, FALSE); }

void CFrameWnd::GetMessageString(UINT nID, CString& rMessage) const {
  CString full;
  if (AfxLoadString(nID, full))
    AfxExtractSubString(rMessage, full, 0);
  else
    rMessage.Empty();
}

void CFrameWnd::SetMessageText(LPCSTR lpszText) {
  SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(lpszText));
}

void CFrameWnd::SetMessageText(UINT nID) { SendMessage(WM_SETMESSAGESTRING, nID); }

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
  UINT nIDLast = m_nIDLastMessage;
  m_nFlags &= ~WF_NOPOPMSG;
  if (CWnd* pMessageBar = GetMessageBar()) {
    CString strMessage;
    LPCSTR lpsz = nullptr;
    if (lParam) {
      lpsz = reinterpret_cast<LPCSTR>(lParam);
    } else if (wParam) {
      UINT nID = UINT(wParam);
      // In help mode the bar says how to leave it, not that the program is ready.
      if (nID == AFX_IDS_IDLEMESSAGE) {
        CWnd* top = GetTopLevelFrame();
        if (CFrameWnd* pTop = FrameOf(top); pTop && pTop->m_bHelpMode) nID = AFX_IDS_HELPMODEMESSAGE;
      }
      GetMessageString(nID, strMessage);
      lpsz = strMessage;
    }
    pMessageBar->SetWindowText(lpsz ? lpsz : "");
    // The bar's own frame (a floating status bar, an MDI child's) keeps the same state.
    if (CFrameWnd* pBarFrame = FrameOf(pMessageBar->GetParentFrame()); pBarFrame && pBarFrame != this) {
      pBarFrame->m_nIDLastMessage = UINT(wParam);
      pBarFrame->m_nIDTracking = UINT(wParam);
    }
  }
  m_nIDLastMessage = UINT(wParam);
  m_nIDTracking = UINT(wParam);
  return LRESULT(nIDLast);
}

LRESULT CFrameWnd::OnPopMessageString(WPARAM wParam, LPARAM lParam) {
  if (m_nFlags & WF_NOPOPMSG) return 0;
  return SendMessage(WM_SETMESSAGESTRING, wParam, lParam);
}

LRESULT CFrameWnd::OnHelpPromptAddr(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(&m_dwPromptContext); }

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu) {
  CFrameWnd* pFrameWnd = FrameOf(GetTopLevelFrame());
  if (!pFrameWnd) pFrameWnd = this;
  if (nFlags == 0xFFFF && !hSysMenu) {
    // The menu closed: back to the idle prompt now.
    m_nFlags &= ~WF_NOPOPMSG;
    m_nIDTracking = pFrameWnd->m_bHelpMode ? AFX_IDS_HELPMODEMESSAGE : AFX_IDS_IDLEMESSAGE;
    SendMessage(WM_SETMESSAGESTRING, m_nIDTracking);
    return;
  }
  if (nItemID == 0 || (nFlags & (MF_SEPARATOR | MF_POPUP)))
    m_nIDTracking = 0;  // nothing to say
  else if (nItemID >= 0xF000 && nItemID < 0xF1F0)
    m_nIDTracking = ((nItemID - 0xF000) >> 4) + AFX_IDS_SCFIRST;  // the system commands' prompts
  else if (nItemID >= AFX_IDM_FIRST_MDICHILD)
    m_nIDTracking = AFX_IDS_MDICHILD;  // every child in the window menu has one prompt
  else
    m_nIDTracking = nItemID;
  pFrameWnd->m_nFlags |= WF_NOPOPMSG;
  // The prompt follows the highlighted item at once.
  if (m_nIDTracking != m_nIDLastMessage) SetMessageText(m_nIDTracking);
}

void CFrameWnd::OnEnterIdle(UINT nWhy, CWnd* pWho) {
  CWnd::OnEnterIdle(nWhy, pWho);
  if (nWhy != MSGF_MENU || m_nIDTracking == m_nIDLastMessage) return;
  SetMessageText(m_nIDTracking);
}

BOOL CFrameWnd::OnToolTipText(UINT, NMHDR* pNMHDR, LRESULT* pResult) {
  auto* pTTT = reinterpret_cast<NMTTDISPINFO*>(pNMHDR);
  UINT_PTR nID = pNMHDR->idFrom;
  if (pTTT->uFlags & TTF_IDISHWND) nID = UINT_PTR(::GetDlgCtrlID(reinterpret_cast<HWND>(nID)));
  if (nID == 0) return FALSE;
  // The tip is the string's second "\n" part; the first is the prompt.
  CString full, tip;
  if (AfxLoadString(UINT(nID), full)) AfxExtractSubString(tip, full, 1);
  lstrcpyn(pTTT->szText, tip, int(sizeof pTTT->szText));
  pTTT->lpszText = pTTT->szText;
  *pResult = 0;
  // The tip may cover the window it names: keep it above.
  ::SetWindowPos(pNMHDR->hwndFrom, HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOMOVE | SWP_NOOWNERZORDER);
  return TRUE;
}

// ---- Command routing ----

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The active view first (it passes on to its document), then the frame, then the program.
  if (CView* pView = GetActiveView(); pView && pView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  if (CWinApp* pApp = AfxGetApp(); pApp && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return FALSE;
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
  UINT nID = LOWORD(wParam);
  CFrameWnd* pFrameWnd = FrameOf(GetTopLevelFrame());
  if (pFrameWnd && pFrameWnd->m_bHelpMode && !hWndCtrl && nID != ID_HELP && nID != ID_DEFAULT_HELP &&
      nID != ID_CONTEXT_HELP) {
    // In help mode a command asks for its help instead of running.
    if (!SendMessage(WM_COMMANDHELP, 0, LPARAM(0x10000 + nID))) SendMessage(WM_COMMAND, ID_DEFAULT_HELP);
    return TRUE;
  }
  return CWnd::OnCommand(wParam, lParam);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
    if (m_bHelpMode && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
      ExitHelpMode();
      return TRUE;
    }
    HACCEL hAccel = GetDefaultAccelerator();
    return hAccel && ::TranslateAccelerator(m_hWnd, hAccel, pMsg);
  }
  return FALSE;
}

BOOL CWnd::PreTranslateInput(LPMSG lpMsg) {
  // Keys and mouse messages for this window or its controls go through the dialog manager.
  if ((lpMsg->message < WM_KEYFIRST || lpMsg->message > WM_KEYLAST) &&
      (lpMsg->message < WM_MOUSEFIRST || lpMsg->message > WM_MOUSELAST))
    return FALSE;
  return ::IsDialogMessage(m_hWnd, lpMsg);
}

// ---- Menus: command updates of the pop-ups ----

void CFrameWnd::OnInitMenu(CMenu* pMenu) {
  CWnd::OnInitMenu(pMenu);
}

void CFrameWnd::OnInitMenuPopup(CMenu* pMenu, UINT nIndex, BOOL bSysMenu) {
  if (bSysMenu || !pMenu || !::IsMenu(pMenu->m_hMenu)) {
    CWnd::OnInitMenuPopup(pMenu, nIndex, bSysMenu);
    return;
  }
  Default();
  CCmdUI state;
  state.m_pMenu = pMenu;
  // The pop-up's parent: the menu bar of the top frame (MDI children have none of their own).
  CWnd* pTop = GetTopLevelParent();
  if (HMENU hParentMenu = pTop ? ::GetMenu(pTop->m_hWnd) : nullptr) {
    for (int i = 0, n = ::GetMenuItemCount(hParentMenu); i < n; ++i)
      if (::GetSubMenu(hParentMenu, i) == pMenu->m_hMenu) {
        state.m_pParentMenu = CMenu::FromHandle(hParentMenu);
        break;
      }
  }
  state.m_nIndexMax = pMenu->GetMenuItemCount();
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
    state.m_nID = pMenu->GetMenuItemID(int(state.m_nIndex));
    if (!AfxUpdateMenuItemUI(state, this, m_bAutoMenuEnable)) continue;
    // A handler may have added or removed items (and moved m_nIndex and m_nID to say where
    // it stopped): go on after the item it updated.
    if (!::IsMenu(pMenu->m_hMenu)) return;
    UINT nCount = pMenu->GetMenuItemCount();
    if (nCount < state.m_nIndexMax) {
      state.m_nIndex -= (state.m_nIndexMax - nCount);
      while (state.m_nIndex < nCount && pMenu->GetMenuItemID(int(state.m_nIndex)) == state.m_nID) state.m_nIndex++;
    }
    state.m_nIndexMax = nCount;
  }
}

// ---- Idle updates ----

LRESULT CFrameWnd::OnIdleUpdateCmdUIMsg(WPARAM, LPARAM) {
  OnIdleUpdateCmdUI();
  return 0;
}

void CFrameWnd::OnIdleUpdateCmdUI() {
  if (m_nIdleFlags & idleMenu) {
    m_nIdleFlags &= ~idleMenu;
    OnUpdateFrameMenu(m_hMenuAlt);
  }
  if (m_nIdleFlags & idleTitle) OnUpdateFrameTitle(TRUE);
  if (m_nIdleFlags & idleLayout) {
    RecalcLayout((m_nIdleFlags & idleNotify) != 0);
    UpdateWindow();
  }
  if (m_nIDTracking != m_nIDLastMessage) SetMessageText(m_nIDTracking);
  m_nIdleFlags = 0;
}

// ---- Activation ----

void CFrameWnd::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CWnd::OnActivate(nState, pWndOther, bMinimized);
  CView* pActiveView = GetActiveView();
  if (nState != WA_INACTIVE && !bMinimized) {
    // The view (or bar) that had the focus gets it back.
    if (m_hWndLastFocus && ::IsWindow(m_hWndLastFocus) && ::IsChild(m_hWnd, m_hWndLastFocus))
      ::SetFocus(m_hWndLastFocus);
    else if (pActiveView)
      pActiveView->SetFocus();
    NotifyFloatingWindows(FS_ACTIVATE);
  } else if (nState == WA_INACTIVE) {
    HWND focus = ::GetFocus();
    if (focus && ::IsChild(m_hWnd, focus)) m_hWndLastFocus = focus;
    NotifyFloatingWindows(FS_DEACTIVATE);
  }
  if (pActiveView) pActiveView->OnActivateFrame(nState, this);
}

BOOL CFrameWnd::OnNcActivate(BOOL bActive) {
  // While a modal state is on, the frame keeps looking active.
  if (m_nFlags & WF_STAYACTIVE) bActive = TRUE;
  if (!IsWindowEnabled()) bActive = FALSE;
  return BOOL(DefWindowProc(WM_NCACTIVATE, bActive, 0));
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd) {
  if (m_pViewActive)
    m_pViewActive->SetFocus();
  else
    CWnd::OnSetFocus(pOldWnd);
}

void CFrameWnd::OnEnable(BOOL bEnable) {
  if (bEnable && (m_nFlags & WF_STAYDISABLED)) {
    // Stays disabled while the modal state lasts.
    EnableWindow(FALSE);
    ::SetFocus(nullptr);
    return;
  }
  CWnd::OnEnable(bEnable);
  if (!bEnable && !InModalState()) ExitHelpMode();
  NotifyFloatingWindows(bEnable ? FS_ENABLE : FS_DISABLE);
}

// ---- Closing ----

void CFrameWnd::OnClose() {
  if (m_lpfnCloseProc && !(*m_lpfnCloseProc)(this)) return;
  CDocument* pDocument = GetActiveDocument();
  CWinApp* pApp = AfxGetApp();
  if (pDocument && !pDocument->CanCloseFrame(this)) return;
  if (pApp && pApp->m_pMainWnd == this) {
    // The main window closes the program: every document may veto.
    if (pDocument && !pDocument->m_bAutoDelete) pDocument = nullptr;  // kept by its owner
    if (!pApp->SaveAllModified()) return;
    pApp->CloseAllDocuments(FALSE);
    // Closing the documents may have closed this window already.
    if (!::IsWindow(m_hWnd) || !FromHandlePermanent(m_hWnd)) return;
  }
  if (pDocument && pDocument->m_bAutoDelete) {
    // The last frame of its document: the document closes (and the frame with it).
    BOOL bOtherFrame = FALSE;
    for (POSITION pos = pDocument->GetFirstViewPosition(); pos;) {
      CView* pView = pDocument->GetNextView(pos);
      if (pView->GetParentFrame() != this) {
        bOtherFrame = TRUE;
        break;
      }
    }
    if (!bOtherFrame) {
      pDocument->OnCloseDocument();
      return;
    }
    pDocument->PreCloseFrame(this);
  }
  DestroyWindow();
}

BOOL CFrameWnd::OnQueryEndSession() {
  CWinApp* pApp = AfxGetApp();
  if (pApp && pApp->m_pMainWnd == this) return pApp->SaveAllModified();
  return TRUE;
}

void CFrameWnd::OnEndSession(BOOL bEnding) {
  if (!bEnding) return;
  CWinApp* pApp = AfxGetApp();
  if (pApp && pApp->m_pMainWnd == this) {
    pApp->CloseAllDocuments(TRUE);
    pApp->ExitInstance();
  }
}

void CFrameWnd::OnDestroy() {
  DestroyDockBars();
  // The shared menu of a document must survive this window: the frame's own default menu is
  // the one that goes with it.
  if (m_hMenuDefault && ::GetMenu(m_hWnd) != m_hMenuDefault) ::SetMenu(m_hWnd, m_hMenuDefault);
  CWnd::OnDestroy();
}

BOOL CFrameWnd::DestroyWindow() {
  // The modal state is undone before the windows it disabled could be left so.
  if (m_cModalStack) {
    m_cModalStack = 1;
    EndModalState();
  }
  return CWnd::DestroyWindow();
}

void CFrameWnd::PostNcDestroy() {
  // Frames are made with new and live as long as their windows.
  delete this;
}

void CFrameWnd::OnSysCommand(UINT nID, LPARAM lParam) {
  CFrameWnd* pFrameWnd = FrameOf(GetTopLevelFrame());
  if (pFrameWnd && pFrameWnd->m_bHelpMode) {
    // Help for a system command instead of the command (size, move, close...).
    switch (nID & 0xFFF0) {
      case SC_SIZE:
      case SC_MOVE:
      case SC_MINIMIZE:
      case SC_MAXIMIZE:
      case SC_NEXTWINDOW:
      case SC_PREVWINDOW:
      case SC_CLOSE:
      case SC_RESTORE:
      case SC_TASKLIST:
        if (!SendMessage(WM_COMMANDHELP, 0, LPARAM(0x20000 + ((nID & 0xFFF0) - 0xF000) / 16 + AFX_IDS_SCFIRST)))
          SendMessage(WM_COMMAND, ID_DEFAULT_HELP);
        return;
      default:
        break;
    }
  }
  CWnd::OnSysCommand(nID, lParam);
}

// ---- Modal state ----

void CFrameWnd::BeginModalState() {
  if (m_cModalStack++ > 0) return;
  // Disable the frame's other top-level windows (its floating bars, owned pop-ups) and the
  // frame itself, remembering which were enabled.
  std::vector<HWND> disabled;
  HWND hWndTop = CWnd::GetSafeOwner_(m_hWnd, nullptr);
  for (HWND hWnd = ::GetTopWindow(nullptr); hWnd; hWnd = ::GetNextWindow(hWnd, GW_HWNDNEXT)) {
    if (::IsWindowEnabled(hWnd) && CWnd::FromHandlePermanent(hWnd) &&
        (hWnd == m_hWnd || ::GetWindow(hWnd, GW_OWNER) == m_hWnd) && hWnd != hWndTop) {
      ::EnableWindow(hWnd, FALSE);
      disabled.push_back(hWnd);
    }
  }
  if (::IsWindowEnabled(m_hWnd)) {
    ::EnableWindow(m_hWnd, FALSE);
    disabled.push_back(m_hWnd);
  }
  delete[] m_phWndDisable;
  m_phWndDisable = new HWND[disabled.size() + 1];
  for (size_t i = 0; i < disabled.size(); ++i) m_phWndDisable[i] = disabled[i];
  m_phWndDisable[disabled.size()] = nullptr;
  m_nFlags |= WF_STAYDISABLED;
}

void CFrameWnd::EndModalState() {
  if (m_cModalStack == 0 || --m_cModalStack > 0) return;
  m_nFlags &= ~WF_STAYDISABLED;
  if (m_phWndDisable) {
    for (HWND* p = m_phWndDisable; *p; ++p)
      if (::IsWindow(*p)) ::EnableWindow(*p, TRUE);
    delete[] m_phWndDisable;
    m_phWndDisable = nullptr;
  }
}

void CFrameWnd::ShowOwnedWindows(BOOL bShow) {
  for (HWND hWnd = ::GetTopWindow(nullptr); hWnd; hWnd = ::GetNextWindow(hWnd, GW_HWNDNEXT)) {
    if (::GetWindow(hWnd, GW_OWNER) != m_hWnd) continue;
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (!pWnd) continue;
    if (bShow && (pWnd->m_nFlags & WF_TEMPHIDE)) {
      pWnd->ShowWindow(SW_SHOWNOACTIVATE);
      pWnd->m_nFlags &= ~WF_TEMPHIDE;
    } else if (!bShow && (pWnd->GetStyle() & WS_VISIBLE)) {
      pWnd->ShowWindow(SW_HIDE);
      pWnd->m_nFlags |= WF_TEMPHIDE;
    }
  }
}

// ---- Context help ----

BOOL CFrameWnd::IsTracking() const {
  return m_nIDTracking != 0 && m_nIDTracking != AFX_IDS_HELPMODEMESSAGE && m_nIDTracking != AFX_IDS_IDLEMESSAGE;
}

BOOL CFrameWnd::CanEnterHelpMode() { return !m_bHelpMode && ::GetCapture() == nullptr; }

void CFrameWnd::OnUpdateContextHelp(CCmdUI* pCmdUI) {
  CFrameWnd* pTop = FrameOf(GetTopLevelFrame());
  pCmdUI->SetCheck(pTop && pTop->m_bHelpMode);
}

void CFrameWnd::OnContextHelp() {
  CFrameWnd* pTop = FrameOf(GetTopLevelFrame());
  if (pTop && pTop != this) {
    pTop->OnContextHelp();
    return;
  }
  if (!CanEnterHelpMode()) return;
  // Help mode: the next click names the window (or item) whose help is shown; Escape, a
  // click outside or losing the capture leaves it.
  m_bHelpMode = TRUE;
  SetMessageText(AFX_IDS_HELPMODEMESSAGE);
  SetCapture();
  MSG msg;
  while (m_bHelpMode && ::IsWindow(m_hWnd)) {
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
      ::PostQuitMessage(int(msg.wParam));
      break;
    }
    if (::GetCapture() != m_hWnd) break;
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) break;
    if (msg.message == WM_LBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN) {
      POINT pt = msg.pt;
      HWND hWndHit = ::WindowFromPoint(pt);
      DWORD_PTR context = hWndHit && (hWndHit == m_hWnd || ::IsChild(m_hWnd, hWndHit)) ? MapClientArea(hWndHit, pt)
                                                                                          : DWORD_PTR(-1);
      ExitHelpMode();
      if (context != DWORD_PTR(-1)) {
        if (!SendMessage(WM_COMMANDHELP, 0, LPARAM(context))) SendMessage(WM_COMMAND, ID_DEFAULT_HELP);
      }
      return;
    }
    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) continue;  // clicks go nowhere else
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  ExitHelpMode();
}

DWORD_PTR CFrameWnd::MapClientArea(HWND hWnd, POINT point) {
  // The innermost window that answers WM_HELPHITTEST with a context decides.
  for (HWND h = hWnd; h && h != ::GetParent(m_hWnd); h = ::GetParent(h)) {
    POINT local = point;
    ::ScreenToClient(h, &local);
    LRESULT context = ::SendMessage(h, WM_HELPHITTEST, 0, MAKELPARAM(local.x, local.y));
    if (context != 0) return DWORD_PTR(context);
    if (h == m_hWnd) break;
  }
  return DWORD_PTR(0x20000 + m_nIDHelp);
}

void CFrameWnd::ExitHelpMode() {
  if (!m_bHelpMode) return;
  m_bHelpMode = FALSE;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  SetMessageText(AFX_IDS_IDLEMESSAGE);
  PostMessage(WM_KICKIDLE);
}

LRESULT CFrameWnd::OnCommandHelp(WPARAM, LPARAM lParam) {
  // The active view's or this frame's help context (lParam), else the frame's resource id.
  if (lParam == 0) lParam = LPARAM(0x20000 + m_nIDHelp);
  WinHelp(DWORD_PTR(lParam), 0x0001 /* HELP_CONTEXT */);
  return TRUE;
}

LRESULT CFrameWnd::OnHelpHitTest(WPARAM, LPARAM) {
  return m_nIDHelp ? LRESULT(0x20000 + m_nIDHelp) : 0;
}

LRESULT CFrameWnd::OnExitHelpMode(WPARAM, LPARAM) {
  ExitHelpMode();
  return 0;
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* pCmdUI) {
  UINT nVK = 0;
  switch (pCmdUI->m_nID) {
    case ID_INDICATOR_CAPS: nVK = VK_CAPITAL; break;
    case ID_INDICATOR_NUM: nVK = VK_NUMLOCK; break;
    case ID_INDICATOR_SCRL: nVK = VK_SCROLL; break;
    default:
      pCmdUI->ContinueRouting();
      return;
  }
  pCmdUI->Enable(::GetKeyState(int(nVK)) & 1);
}

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_CLOSE()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_ACTIVATE()
  ON_WM_NCACTIVATE()
  ON_WM_SETFOCUS()
  ON_WM_INITMENU()
  ON_WM_INITMENUPOPUP()
  ON_WM_MENUSELECT()
  ON_WM_ENTERIDLE()
  ON_WM_SYSCOMMAND()
  ON_WM_QUERYENDSESSION()
  ON_WM_ENDSESSION()
  ON_WM_ENABLE()
  ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
  ON_MESSAGE(WM_POPMESSAGESTRING, OnPopMessageString)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUIMsg)
  ON_MESSAGE(WM_HELPPROMPTADDR, OnHelpPromptAddr)
  ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
  ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
  ON_MESSAGE(WM_EXITHELPMODE, OnExitHelpMode)
  ON_COMMAND(ID_CONTEXT_HELP, OnContextHelp)
  ON_UPDATE_COMMAND_UI(ID_CONTEXT_HELP, OnUpdateContextHelp)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, OnUpdateKeyIndicator)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_NUM, OnUpdateKeyIndicator)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_SCRL, OnUpdateKeyIndicator)
  ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
  ON_COMMAND_EX(ID_VIEW_STATUS_BAR, OnBarCheck)
  ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
  ON_COMMAND_EX(ID_VIEW_TOOLBAR, OnBarCheck)
  ON_UPDATE_COMMAND_UI(ID_VIEW_REBAR, OnUpdateControlBarMenu)
  ON_COMMAND_EX(ID_VIEW_REBAR, OnBarCheck)
  ON_NOTIFY_EX_RANGE(TTN_NEEDTEXT, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()
