// CMDIFrameWnd and CMDIChildWnd: the MDI client made in OnCreateClient, commands offered to
// the active child first, the active child's menu in the frame, titles with the active
// document's name, and the window commands (tile, cascade, arrange, new window).
#include "platform/afx/frames/MDIFrameWnd.h"

#include "platform/afx/AfxRes.h"
#include "platform/afx/app/AfxState.h"
#include "platform/afx/docview/DocTemplate.h"
#include "platform/afx/docview/Document.h"
#include "platform/afx/docview/View.h"
#include "platform/afx/app/WinApp.h"
#include "platform/platform.h"

// Runs an MDI main window and its document windows as a pair joined by one MDICLIENT window, whose
// handle the main frame keeps in m_hWndMDIClient. The client must exist before a child can be
// created, and the client holds the record of which child is active, so MDIGetActive asks it
// afresh on each call. Commands, keys and help requests go from the frame down to the active child
// and come back when the child declines them. In the other direction, WM_MDIACTIVATE reaches a
// child, which then updates the frame's title and menu.
IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

// ---- CMDIFrameWnd ----

CMDIFrameWnd::CMDIFrameWnd() = default;

CMDIFrameWnd::~CMDIFrameWnd() = default;

BOOL CMDIFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  // The MDI client draws its own sunken edge.
  cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
  return TRUE;
}

// The base call creates the window, and OnCreateClient runs within that creation, so
// m_hWndMDIClient is set by the time the menu is sent to it.
BOOL CMDIFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  if (!CFrameWnd::LoadFrame(nIDResource, dwDefaultStyle, pParentWnd, pContext)) return FALSE;
  // The default menu's window menu lists the children from now on.
  if (m_hMenuDefault) ::SendMessage(m_hWndMDIClient, WM_MDISETMENU, WPARAM(m_hMenuDefault),
                                    LPARAM(GetWindowMenuPopup(m_hMenuDefault)));
  return TRUE;
}

// Picks the pop-up that will list the open children and leaves the rest to CreateClient. A frame
// without a menu bar passes null, and the client then starts with no window list.
BOOL CMDIFrameWnd::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext*) {
  CMenu* pMenu = nullptr;
  if (HMENU hMenu = ::GetMenu(m_hWnd)) {
    HMENU hWindowMenu = GetWindowMenuPopup(hMenu);
    // Without a window command the one left of the last pop-up (Help) is taken.
    if (!hWindowMenu) {
      int n = ::GetMenuItemCount(hMenu);
      // With File, Edit, Window and Help, n is 4 and index 2 is Window. A bar of fewer than two
      // items has no such neighbour and leaves the handle null.
      if (n >= 2) hWindowMenu = ::GetSubMenu(hMenu, n - 2);
    }
    pMenu = hWindowMenu ? CMenu::FromHandle(hWindowMenu) : nullptr;
  }
  return CreateClient(lpcs, pMenu);
}

BOOL CMDIFrameWnd::CreateClient(LPCREATESTRUCT lpcs, CMenu* pWindowMenu) {
  CLIENTCREATESTRUCT ccs;
  ccs.hWindowMenu = pWindowMenu ? pWindowMenu->GetSafeHmenu() : nullptr;
  // The client numbers its children upwards from this id. OnCommand works out the id of the "more
  // windows" item from the same base, so the two must stay in step.
  ccs.idFirstChild = AFX_IDM_FIRST_MDICHILD;
  DWORD dwStyle = WS_VISIBLE | WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | MDIS_ALLCHILDSTYLES;
  // The frame's scroll bars belong to the client.
  if (lpcs) {
    // The scroll bits are copied to the client and then taken off the frame; left on both, they
    // would give the window two sets of scroll bars.
    dwStyle |= DWORD(lpcs->style) & (WS_HSCROLL | WS_VSCROLL);
    if (lpcs->style & (WS_HSCROLL | WS_VSCROLL)) ModifyStyle(WS_HSCROLL | WS_VSCROLL, 0, SWP_FRAMECHANGED);
  }
  // Made with no size, since the frame's RecalcLayout places it between the bars. The extended
  // style gives it the sunken edge that PreCreateWindow took from the frame.
  m_hWndMDIClient = ::CreateWindowEx(WS_EX_CLIENTEDGE, MDICLIENT_CLASS, nullptr, dwStyle, 0, 0, 0, 0, m_hWnd,
                                     reinterpret_cast<HMENU>(UINT_PTR(AFX_IDW_PANE_FIRST)), AfxGetInstanceHandle(),
                                     &ccs);
  if (!m_hWndMDIClient) return FALSE;
  ::BringWindowToTop(m_hWndMDIClient);
  return TRUE;
}

// Looks through the bar from right to left and one level deep, so the rightmost pop-up holding a
// window command wins. Null means that no pop-up has one.
HMENU CMDIFrameWnd::GetWindowMenuPopup(HMENU hMenuBar) {
  if (!hMenuBar) return nullptr;
  for (int i = ::GetMenuItemCount(hMenuBar) - 1; i >= 0; --i) {
    HMENU hPopup = ::GetSubMenu(hMenuBar, i);
    if (!hPopup) continue;
    for (int j = 0, n = ::GetMenuItemCount(hPopup); j < n; ++j) {
      UINT id = ::GetMenuItemID(hPopup, j);
      // The range runs from ID_WINDOW_NEW to 0xE13F inclusive. Entries without an id drop out by
      // themselves: a separator gives 0 and a nested pop-up gives 0xFFFFFFFF, both outside it.
      if (id >= ID_WINDOW_NEW && id <= 0xE13F) return hPopup;  // a window command
    }
  }
  return nullptr;
}

// DefFrameProc does the frame's share of MDI, such as activating the child picked in the window
// menu, and needs the client's handle for it. OnCommand relies on this for the ids it passes down.
LRESULT CMDIFrameWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefFrameProc(m_hWnd, m_hWndMDIClient, message, wParam, lParam);
}

void CMDIFrameWnd::OnDestroy() {
  CFrameWnd::OnDestroy();
}

// Neither the base nor the default handling is called: DefFrameProc answers WM_SIZE by stretching
// the client over the frame's whole client area, control bars included.
void CMDIFrameWnd::OnSize(UINT nType, int, int) {
  // The client goes where the layout puts it, not over the bars.
  if (nType != SIZE_MINIMIZED) RecalcLayout();
}

// A command the child's route handles never reaches the frame's own handlers, so a child can
// override a frame command by handling the same id.
BOOL CMDIFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // The active child (its view, document, frame) first.
  CMDIChildWnd* pActiveChild = MDIGetActive();
  if (pActiveChild && pActiveChild->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Tries four takers in order: the window list's extra item, the active child, the frame's own
// handling, and last DefFrameProc for the ids it owns. FALSE means that none of them took the
// command.
BOOL CMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The window menu's "more windows" item, there once more windows are open than it lists
  // (it shares its id with the tenth window): the user picks any of them.
  const UINT nMoreID = AFX_IDM_FIRST_MDICHILD + AFX_MDI_WINDOWLIST_ITEMS;
  // A zero lParam rules out controls, and a high word of 1 marks an accelerator, so this accepts
  // just a menu choice.
  if (LOWORD(wParam) == nMoreID && lParam == 0 && HIWORD(wParam) != 1 && m_hWndMDIClient != nullptr) {
    int nVisible = 0;
    for (HWND h = ::GetWindow(m_hWndMDIClient, GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT))
      nVisible += ::IsWindowVisible(h) ? 1 : 0;
    // Hidden children are not counted. At or below the limit the id stands for an ordinary child,
    // and the command goes on down to DefWindowProc, which activates it.
    if (nVisible > AFX_MDI_WINDOWLIST_ITEMS) {
      if (HWND hWndChosen = QChooseMDIChild(m_hWnd, m_hWndMDIClient)) {
        if (::IsIconic(hWndChosen)) ::ShowWindow(hWndChosen, SW_RESTORE);
        ::SendMessage(m_hWndMDIClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(hWndChosen), 0);
      }
      // Handled even when no window was chosen; otherwise the same id would go on to DefFrameProc
      // and be acted on a second time.
      return TRUE;
    }
  }
  // The child sees the whole WM_COMMAND first, as if it had been sent to it.
  CMDIChildWnd* pActiveChild = MDIGetActive();
  // A nonzero result means the child took the command. Sending the message through its window
  // procedure, rather than calling OnCmdMsg, lets the child's OnCommand see control notifications
  // too.
  if (pActiveChild && AfxCallWndProc(pActiveChild, pActiveChild->m_hWnd, WM_COMMAND, wParam, lParam) != 0)
    return TRUE;
  if (CFrameWnd::OnCommand(wParam, lParam)) return TRUE;
  HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
  // Tests the top four bits of the id. SC_CLOSE, 0xF060, masks to 0xF000 and passes; a window
  // command such as 0xE13F masks to 0xE000 and is reported as not handled.
  if (!hWndCtrl && (LOWORD(wParam) & 0xF000) == 0xF000) {
    // The children's items in the window menu and a maximised child's system commands.
    DefWindowProc(WM_COMMAND, wParam, lParam);
    return TRUE;
  }
  return FALSE;
}

// The order settles who wins when tables share a key: the child's accelerators, then the frame's,
// then the system's MDI keys. TRUE means the message is used up and must not be dispatched as
// well.
BOOL CMDIFrameWnd::PreTranslateMessage(MSG* pMsg) {
  CMDIChildWnd* pActiveChild = MDIGetActive();
  // The active child's accelerators (its document's) come first.
  if (pActiveChild && pActiveChild->PreTranslateMessage(pMsg)) return TRUE;
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
    if (m_hAccelTable && ::TranslateAccelerator(m_hWnd, m_hAccelTable, pMsg)) return TRUE;
    // Then the MDI keys (Ctrl+F4, Ctrl+F6), unless the frame shows a view of its own.
    if (!GetActiveView() && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) &&
        ::TranslateMDISysAccel(m_hWndMDIClient, pMsg))
      return TRUE;
  }
  return FALSE;
}

CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
  CMDIChildWnd* pActiveChild = MDIGetActive();
  return pActiveChild ? static_cast<CFrameWnd*>(pActiveChild) : this;
}

// Chooses the name to show beside the frame's own title. A restored child supplies its document's
// title; a maximised one supplies none, because Windows itself adds a maximised child's caption to
// the frame's. With bAddToTitle FALSE the active child is not even looked up, and a null name is
// passed.
void CMDIFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  if (!(GetStyle() & FWS_ADDTOTITLE)) return;
  CMDIChildWnd* pActiveChild = nullptr;
  CDocument* pDocument = GetActiveDocument();
  if (bAddToTitle && (pActiveChild = MDIGetActive()) != nullptr && !(pActiveChild->GetStyle() & WS_MAXIMIZE) &&
      (pDocument || (pDocument = pActiveChild->GetActiveDocument()) != nullptr)) {
    UpdateFrameTitleForDocument(pDocument->GetTitle());
    return;
  }
  // A child without a document lends its own title; a maximised one shows none here.
  CString strTitle;
  LPCSTR lpstrTitle = nullptr;
  if (pActiveChild && !(pActiveChild->GetStyle() & WS_MAXIMIZE)) {
    strTitle = pActiveChild->GetTitle();
    // The pointer refers to strTitle's buffer, so strTitle is declared outside this block to stay
    // alive until the call below.
    if (!strTitle.IsEmpty()) lpstrTitle = strTitle;
  }
  UpdateFrameTitleForDocument(lpstrTitle);
}

// An active child chooses the menu itself, from its document or its shared menu when hMenuAlt is
// null. The default menu is the fallback when no child is active.
void CMDIFrameWnd::OnUpdateFrameMenu(HMENU hMenuAlt) {
  if (CMDIChildWnd* pActiveWnd = MDIGetActive()) {
    pActiveWnd->OnUpdateFrameMenu(TRUE, pActiveWnd, hMenuAlt);
  } else {
    if (!hMenuAlt) hMenuAlt = m_hMenuDefault;
    ::SendMessage(m_hWndMDIClient, WM_MDISETMENU, WPARAM(hMenuAlt), LPARAM(GetWindowMenuPopup(hMenuAlt)));
  }
}

// Records the menu for the next idle time instead of switching now, so several calls in a row cost
// one update and the last menu wins.
void CMDIFrameWnd::DelayUpdateFrameMenu(HMENU hMenuAlt) {
  m_hMenuAlt = hMenuAlt;
  m_nIdleFlags |= idleMenu;
}

void CMDIFrameWnd::MDIActivate(CWnd* pWndActivate) {
  ::SendMessage(m_hWndMDIClient, WM_MDIACTIVATE, WPARAM(AfxHwndOf(pWndActivate)), 0);
}

// Returns null for a window without a permanent CMDIChildWnd object, so callers can use the result
// without another type check. The client fills pbMaximized before those tests, so it is valid even
// when null comes back; ActivateFrame uses the call for that value alone.
CMDIChildWnd* CMDIFrameWnd::MDIGetActive(BOOL* pbMaximized) const {
  if (!m_hWndMDIClient) {
    if (pbMaximized) *pbMaximized = FALSE;
    return nullptr;
  }
  HWND hWnd = reinterpret_cast<HWND>(::SendMessage(m_hWndMDIClient, WM_MDIGETACTIVE, 0, LPARAM(pbMaximized)));
  CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
  if (!pWnd || !pWnd->IsKindOf(RUNTIME_CLASS(CMDIChildWnd))) return nullptr;
  auto* pChild = static_cast<CMDIChildWnd*>(pWnd);
  // A child hidden as the last one is no longer active as far as the frame is concerned.
  return pChild->m_bPseudoInactive ? nullptr : pChild;
}

void CMDIFrameWnd::MDIIconArrange() { ::SendMessage(m_hWndMDIClient, WM_MDIICONARRANGE, 0, 0); }

void CMDIFrameWnd::MDIMaximize(CWnd* pWnd) {
  ::SendMessage(m_hWndMDIClient, WM_MDIMAXIMIZE, WPARAM(AfxHwndOf(pWnd)), 0);
}

void CMDIFrameWnd::MDINext() { ::SendMessage(m_hWndMDIClient, WM_MDINEXT, 0, 0); }

// An lParam of 1 steps to the previous child, where MDINext's 0 steps forward. The null window in
// wParam makes the active child the starting point.
void CMDIFrameWnd::MDIPrev() { ::SendMessage(m_hWndMDIClient, WM_MDINEXT, 0, 1); }

void CMDIFrameWnd::MDIRestore(CWnd* pWnd) {
  ::SendMessage(m_hWndMDIClient, WM_MDIRESTORE, WPARAM(AfxHwndOf(pWnd)), 0);
}

// A null argument leaves the corresponding menu as it was. The message does not repaint the menu
// bar, so DrawMenuBar has to follow, as it does in OnMDIActivate.
CMenu* CMDIFrameWnd::MDISetMenu(CMenu* pFrameMenu, CMenu* pWindowMenu) {
  HMENU old = reinterpret_cast<HMENU>(::SendMessage(m_hWndMDIClient, WM_MDISETMENU,
                                                    WPARAM(pFrameMenu ? pFrameMenu->m_hMenu : nullptr),
                                                    LPARAM(pWindowMenu ? pWindowMenu->m_hMenu : nullptr)));
  return old ? CMenu::FromHandle(old) : nullptr;
}

// Flags of 0 equal MDITILE_VERTICAL, so this form sets the children side by side.
void CMDIFrameWnd::MDITile() { ::SendMessage(m_hWndMDIClient, WM_MDITILE, 0, 0); }

void CMDIFrameWnd::MDITile(int nType) { ::SendMessage(m_hWndMDIClient, WM_MDITILE, WPARAM(nType), 0); }

void CMDIFrameWnd::MDICascade() { ::SendMessage(m_hWndMDIClient, WM_MDICASCADE, 0, 0); }

void CMDIFrameWnd::MDICascade(int nType) { ::SendMessage(m_hWndMDIClient, WM_MDICASCADE, WPARAM(nType), 0); }

// Builds a child without a document template, from a class, a resource and handles given by the
// caller. Returns null when the class is null, is not a CMDIChildWnd or the window can't be made.
CMDIChildWnd* CMDIFrameWnd::CreateNewChild(CRuntimeClass* pClass, UINT nResource, HMENU hMenu, HACCEL hAccel) {
  if (!pClass) return nullptr;
  CObject* pObject = pClass->CreateObject();
  if (!pObject || !pObject->IsKindOf(RUNTIME_CLASS(CMDIChildWnd))) {
    // An object of the wrong class has no window to clean it up, so it is freed here; deleting
    // null does nothing.
    delete pObject;
    return nullptr;
  }
  auto* pFrame = static_cast<CMDIChildWnd*>(pObject);
  // Set before LoadFrame, which replaces both handles just when the context names a
  // CMultiDocTemplate. The context below names none, so these stay in force.
  pFrame->m_hMenuShared = hMenu;
  pFrame->m_hAccelTable = hAccel;
  CCreateContext context;
  context.m_pCurrentFrame = this;
  // A failed Create has already brought the frame through PostNcDestroy, so pFrame must not be
  // deleted or used here.
  if (!pFrame->LoadFrame(nResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, this, &context)) return nullptr;
  CString strFullString, strTitle;
  if (AfxLoadString(nResource, strFullString) && AfxExtractSubString(strTitle, strFullString, CDocTemplate::docName, '\n'))
    pFrame->SetWindowText(strTitle);
  pFrame->InitialUpdateFrame(nullptr, TRUE);
  return pFrame;
}

// One handler serves the four ids, since ON_COMMAND_EX passes the id along. Returning FALSE lets
// the command travel on to other handlers.
BOOL CMDIFrameWnd::OnMDIWindowCmd(UINT nID) {
  switch (nID) {
    case ID_WINDOW_ARRANGE: MDIIconArrange(); return TRUE;
    case ID_WINDOW_CASCADE: MDICascade(); return TRUE;
    case ID_WINDOW_TILE_HORZ: MDITile(MDITILE_HORIZONTAL); return TRUE;
    case ID_WINDOW_TILE_VERT: MDITile(MDITILE_VERTICAL); return TRUE;
    default: return FALSE;
  }
}

void CMDIFrameWnd::OnUpdateMDIWindowCmd(CCmdUI* pCmdUI) { pCmdUI->Enable(MDIGetActive() != nullptr); }

// The template makes the second frame, with the active child as its model, and then runs its first
// update. Without an active child, a document or a template the command does nothing.
void CMDIFrameWnd::OnWindowNew() {
  // Another frame on the active document.
  CMDIChildWnd* pActiveChild = MDIGetActive();
  CDocument* pDocument = pActiveChild ? pActiveChild->GetActiveDocument() : nullptr;
  if (!pDocument) return;
  CDocTemplate* pTemplate = pDocument->GetDocTemplate();
  if (!pTemplate) return;
  CFrameWnd* pFrame = pTemplate->CreateNewFrame(pDocument, pActiveChild);
  if (!pFrame) return;
  pTemplate->InitialUpdateFrame(pFrame, pDocument);
}

// A nonzero lParam skips the child, and a zero answer from the child falls through to the frame's
// own help.
LRESULT CMDIFrameWnd::OnCommandHelpMsg(WPARAM wParam, LPARAM lParam) {
  // The active child answers for its own help first.
  if (CMDIChildWnd* pActiveChild = MDIGetActive(); pActiveChild && lParam == 0)
    if (AfxCallWndProc(pActiveChild, pActiveChild->m_hWnd, WM_COMMANDHELP, wParam, lParam)) return TRUE;
  return CFrameWnd::OnCommandHelp(wParam, lParam);
}

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
  ON_WM_DESTROY()
  ON_WM_SIZE()
  ON_COMMAND_EX(ID_WINDOW_ARRANGE, OnMDIWindowCmd)
  ON_COMMAND_EX(ID_WINDOW_CASCADE, OnMDIWindowCmd)
  ON_COMMAND_EX(ID_WINDOW_TILE_VERT, OnMDIWindowCmd)
  ON_COMMAND_EX(ID_WINDOW_TILE_HORZ, OnMDIWindowCmd)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_ARRANGE, OnUpdateMDIWindowCmd)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_CASCADE, OnUpdateMDIWindowCmd)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_VERT, OnUpdateMDIWindowCmd)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_TILE_HORZ, OnUpdateMDIWindowCmd)
  ON_UPDATE_COMMAND_UI(ID_WINDOW_NEW, OnUpdateMDIWindowCmd)
  ON_COMMAND(ID_WINDOW_NEW, OnWindowNew)
  ON_MESSAGE(WM_COMMANDHELP, OnCommandHelpMsg)
END_MESSAGE_MAP()

// ---- CMDIChildWnd ----

CMDIChildWnd::CMDIChildWnd() = default;

CMDIChildWnd::~CMDIChildWnd() = default;

// Climbs two levels, because a child's parent is the client and the client's parent is the frame.
// Null means the window is not inside a CMDIFrameWnd, and callers test for that.
CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const {
  HWND hClient = ::GetParent(m_hWnd);
  HWND hFrame = hClient ? ::GetParent(hClient) : nullptr;
  CWnd* pFrame = CWnd::FromHandlePermanent(hFrame);
  return pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)) ? static_cast<CMDIFrameWnd*>(pFrame) : nullptr;
}

BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs) {
  cs.style |= WS_CHILD;
  return CFrameWnd::PreCreateWindow(cs);
}

// Asks the client to make the window through WM_MDICREATE instead of calling CreateWindowEx, so
// that the client knows the child. Without a parent argument the thread's main window is used if
// it is an MDI frame.
BOOL CMDIChildWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CMDIFrameWnd* pParentWnd, CCreateContext* pContext) {
  if (!pParentWnd) {
    CWinThread* pThread = AfxGetThread();
    CWnd* pMain = pThread ? pThread->m_pMainWnd : nullptr;
    if (pMain && pMain->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd))) pParentWnd = static_cast<CMDIFrameWnd*>(pMain);
  }
  if (!pParentWnd || !pParentWnd->m_hWndMDIClient) {
    // No window exists, so no WM_NCDESTROY will arrive to trigger this clean-up. After it the
    // object must not be touched, so the return follows at once.
    PostNcDestroy();
    return FALSE;
  }
  // The client has its final size before the child's default size is taken from it.
  pParentWnd->RecalcLayout();

  CREATESTRUCT cs{};
  cs.lpszClass = lpszClassName;
  cs.lpszName = lpszWindowName;
  cs.style = LONG(dwStyle);
  cs.x = rect.left;
  cs.y = rect.top;
  // CW_USEDEFAULT is a marker, not a coordinate, so no size can be computed from it and it is
  // passed on for that axis. A rectangle of 10, 20, 310, 220 gives 300 by 200.
  cs.cx = rect.left == CW_USEDEFAULT ? CW_USEDEFAULT : rect.right - rect.left;
  cs.cy = rect.top == CW_USEDEFAULT ? CW_USEDEFAULT : rect.bottom - rect.top;
  // Lets PreCreateWindow see the frame as parent. MDICREATESTRUCT has no field for a parent, a
  // menu or an extended style, so these parts of cs are not passed to the client.
  cs.hwndParent = pParentWnd->m_hWnd;
  cs.lpCreateParams = pContext;
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }
  m_strTitle = lpszWindowName ? lpszWindowName : "";
  MDICREATESTRUCT mcs{};
  mcs.szClass = cs.lpszClass;
  mcs.szTitle = cs.lpszName;
  mcs.hOwner = cs.hInstance;
  mcs.x = cs.x;
  mcs.y = cs.y;
  mcs.cx = cs.cx;
  mcs.cy = cs.cy;
  // Made hidden and shown below, so that activation follows the shown state.
  mcs.style = DWORD(cs.style) & ~(WS_MAXIMIZE | WS_VISIBLE);
  // The creation context travels inside the MDI structure; OnCreate unpacks it from there.
  mcs.lParam = reinterpret_cast<LPARAM>(cs.lpCreateParams);

  // The hook ties this object to the window while it is being made, so that WM_CREATE already
  // reaches OnCreate. Nothing that creates another window may come between the hook and the
  // message.
  AfxHookWindowCreate(this);
  HWND hWnd = reinterpret_cast<HWND>(
      ::SendMessage(pParentWnd->m_hWndMDIClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
  if (!AfxUnhookWindowCreate()) PostNcDestroy();  // the window was never made
  // With the hook used but no handle returned, the window was made and then destroyed during
  // creation. Its own destruction did the clean-up, so nothing more is done with the object.
  if (!hWnd) return FALSE;

  // Tests cs and not mcs, whose show bits were cleared. LoadFrame's default style lacks
  // WS_VISIBLE, so such a child stays hidden until ActivateFrame shows it.
  if (cs.style & WS_VISIBLE) {
    ::BringWindowToTop(hWnd);
    if (cs.style & WS_MINIMIZE)
      ShowWindow(SW_SHOWMINIMIZED);
    else if (cs.style & WS_MAXIMIZE)
      ShowWindow(SW_SHOWMAXIMIZED);
    else
      ShowWindow(SW_SHOWNORMAL);
    pParentWnd->MDIActivate(this);
    ::SendMessage(pParentWnd->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
  }
  return TRUE;
}

// Collects the child's menu, accelerators, title and window class, then calls Create. A missing
// string leaves the title empty, and a parent that is not an MDI frame becomes null, which makes
// Create fall back on the main window.
BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  m_nIDHelp = nIDResource;
  dwDefaultStyle = (dwDefaultStyle | WS_CHILD) & ~WS_POPUP;
  // The menu and accelerators of the document's kind.
  if (pContext && pContext->m_pNewDocTemplate && pContext->m_pNewDocTemplate->IsKindOf(RUNTIME_CLASS(CMultiDocTemplate))) {
    auto* pTemplate = static_cast<CMultiDocTemplate*>(pContext->m_pNewDocTemplate);
    m_hMenuShared = pTemplate->m_hMenuShared;
    m_hAccelTable = pTemplate->m_hAccelTable;
  }
  CString strFullString, strTitle;
  if (AfxLoadString(nIDResource, strFullString)) AfxExtractSubString(strTitle, strFullString, 0);
  LPCSTR lpszClass = GetIconWndClass(dwDefaultStyle, nIDResource);
  CMDIFrameWnd* pParent = nullptr;
  if (pParentWnd && pParentWnd->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd))) pParent = static_cast<CMDIFrameWnd*>(pParentWnd);
  return Create(lpszClass, strTitle, dwDefaultStyle, rectDefault, pParent, pContext);
}

// lpCreateParams of an MDI child points to the MDICREATESTRUCT, not to the caller's value. The
// context therefore lies one step further, in the lParam that Create filled.
int CMDIChildWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  auto* mcs = static_cast<MDICREATESTRUCT*>(lpCreateStruct->lpCreateParams);
  auto* pContext = mcs ? reinterpret_cast<CCreateContext*>(mcs->lParam) : nullptr;
  return OnCreateHelper(lpCreateStruct, pContext);
}

LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefMDIChildProc(m_hWnd, message, wParam, lParam);
}

BOOL CMDIChildWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  // Through the client, so that another child becomes active and the list is renumbered.
  if (CMDIFrameWnd* pFrame = GetMDIFrame(); pFrame && ::IsWindow(pFrame->m_hWndMDIClient)) {
    if (m_cModalStack) {
      // Nested modal states are cut to one level, so a single EndModalState ends them all: a count
      // of 3 becomes 1 and then 0. It comes before MDIDestroy, while the window still exists.
      m_cModalStack = 1;
      EndModalState();
    }
    MDIDestroy();
    return TRUE;
  }
  return CFrameWnd::DestroyWindow();
}

void CMDIChildWnd::OnDestroy() {
  CFrameWnd::OnDestroy();
}

// The translated command arrives at the MDI frame, whose OnCommand offers it to the active child
// first, so it still ends up here.
BOOL CMDIChildWnd::PreTranslateMessage(MSG* pMsg) {
  // A child has no menu bar: its accelerators are translated for the MDI frame.
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
    HACCEL hAccel = GetDefaultAccelerator();
    CMDIFrameWnd* pFrame = GetMDIFrame();
    return hAccel && pFrame && ::TranslateAccelerator(pFrame->m_hWnd, hAccel, pMsg);
  }
  return FALSE;
}

void CMDIChildWnd::ActivateFrame(int nCmdShow) {
  // Remembered so that the code after the base call can tell a window that has just changed its
  // visibility from one that was already shown.
  BOOL bVisibleThen = (GetStyle() & WS_VISIBLE) != 0;
  CMDIFrameWnd* pFrameWnd = GetMDIFrame();
  if (!pFrameWnd) {
    CFrameWnd::ActivateFrame(nCmdShow);
    return;
  }
  if (nCmdShow == -1) {
    // Shown the way the active child is: maximised among maximised.
    BOOL bMaximized = FALSE;
    pFrameWnd->MDIGetActive(&bMaximized);
    DWORD dwStyle = GetStyle();
    // Maximised is tested first and so wins over minimised. When neither applies, nCmdShow stays
    // -1 and the base call makes the choice.
    if (bMaximized || (dwStyle & WS_MAXIMIZE))
      nCmdShow = SW_SHOWMAXIMIZED;
    else if (dwStyle & WS_MINIMIZE)
      nCmdShow = SW_SHOWMINIMIZED;
  }
  CFrameWnd::ActivateFrame(nCmdShow);
  ::SendMessage(pFrameWnd->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
  BOOL bVisibleNow = (GetStyle() & WS_VISIBLE) != 0;
  if (bVisibleNow == bVisibleThen) {
    // Already shown: make sure it is the active one.
    if (bVisibleNow && ::SendMessage(pFrameWnd->m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0) != LRESULT(m_hWnd))
      pFrameWnd->MDIActivate(this);
    return;
  }
  if (!bVisibleNow) {
    // Hidden: when it was the active one and no other child shows, the frame acts as if
    // no child were active.
    if (::SendMessage(pFrameWnd->m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0) != LRESULT(m_hWnd)) return;
    pFrameWnd->MDINext();
    if (::SendMessage(pFrameWnd->m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0) == LRESULT(m_hWnd)) {
      m_bPseudoInactive = TRUE;
      OnMDIActivate(FALSE, nullptr, this);
    }
  } else {
    if (::SendMessage(pFrameWnd->m_hWndMDIClient, WM_MDIGETACTIVE, 0, 0) != LRESULT(m_hWnd))
      pFrameWnd->MDIActivate(this);
    else if (m_bPseudoInactive)
      OnMDIActivate(TRUE, this, nullptr);
    m_bPseudoInactive = FALSE;
  }
}

void CMDIChildWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
  // The frame's title first: it names the active document.
  if (CMDIFrameWnd* pFrame = GetMDIFrame()) pFrame->OnUpdateFrameTitle(bAddToTitle);
  if (!(GetStyle() & FWS_ADDTOTITLE)) return;
  CDocument* pDocument = GetActiveDocument();
  if (bAddToTitle && pDocument) {
    CString text = pDocument->GetTitle();
    // The second window on "Report" reads "Report:2"; an m_nWindow of -1 or 0 adds no number.
    if (m_nWindow > 0) {
      CString number;
      number.Format(":%d", m_nWindow);
      text += number;
    }
    CString old;
    GetWindowText(old);
    // Setting an unchanged caption would still send WM_SETTEXT and repaint it, so equal text is
    // skipped.
    if (old != text) SetWindowText(text);
  }
}

// When activating, the menu is hMenuAlt, else the document's, else the shared one. When
// deactivating with no successor, the frame's default returns. In the remaining cases, such as one
// child handing over to another, just the window list is refreshed, because the incoming child
// sets its own menu.
void CMDIChildWnd::OnUpdateFrameMenu(BOOL bActivate, CWnd* pActivateWnd, HMENU hMenuAlt) {
  CMDIFrameWnd* pFrame = GetMDIFrame();
  if (!pFrame) return;
  if (!hMenuAlt && bActivate) {
    if (CDocument* pDoc = GetActiveDocument()) hMenuAlt = pDoc->GetDefaultMenu();
  }
  if (!hMenuAlt && bActivate) hMenuAlt = m_hMenuShared;
  if (hMenuAlt && bActivate) {
    ::SendMessage(pFrame->m_hWndMDIClient, WM_MDISETMENU, WPARAM(hMenuAlt),
                  LPARAM(pFrame->GetWindowMenuPopup(hMenuAlt)));
  } else if (!bActivate && !pActivateWnd) {
    // The last child went: the frame's own menu comes back.
    ::SendMessage(pFrame->m_hWndMDIClient, WM_MDISETMENU, WPARAM(pFrame->m_hMenuDefault),
                  LPARAM(pFrame->GetWindowMenuPopup(pFrame->m_hMenuDefault)));
  } else {
    ::SendMessage(pFrame->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
  }
}

// In a switch the client sends this to both the child losing activation and the one gaining it.
// Comparing the activated handle with m_hWnd tells each which side it is on; a null handle means
// that no child follows.
LRESULT CMDIChildWnd::OnMDIActivateMsg(WPARAM wParam, LPARAM lParam) {
  HWND hDeactivate = reinterpret_cast<HWND>(wParam), hActivate = reinterpret_cast<HWND>(lParam);
  OnMDIActivate(hActivate == m_hWnd, hActivate ? CWnd::FromHandle(hActivate) : nullptr,
                hDeactivate ? CWnd::FromHandle(hDeactivate) : nullptr);
  return 0;
}

void CMDIChildWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd*) {
  m_bPseudoInactive = FALSE;
  CView* pActiveView = GetActiveView();
  if (!bActivate && pActiveView) pActiveView->OnActivateView(FALSE, pActiveView, pActiveView);
  // The argument stays TRUE while another child takes over, so the title does not fall back to the
  // bare frame title in between. It is FALSE when no child follows.
  OnUpdateFrameTitle(bActivate || pActivateWnd != nullptr);
  CMDIFrameWnd* pFrame = GetMDIFrame();
  // The view is told it is active just when the frame is the active window, so a child activated
  // in the background does not claim that state.
  if (bActivate && pActiveView && pFrame && CWnd::GetActiveWindow() == pFrame)
    pActiveView->OnActivateView(TRUE, pActiveView, pActiveView);
  // The frame's menu follows the active child.
  OnUpdateFrameMenu(bActivate, pActivateWnd, nullptr);
  if (pFrame) pFrame->DrawMenuBar();
}

int CMDIChildWnd::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  int nResult = CFrameWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
  // A handler's refusal to activate is honoured, so such a click leaves the active child as it is.
  if (nResult == MA_NOACTIVATE || nResult == MA_NOACTIVATEANDEAT) return nResult;
  // A click in an inactive child makes it the active one.
  if (CMDIFrameWnd* pFrame = GetMDIFrame(); pFrame && pFrame->MDIGetActive() != this) MDIActivate();
  return nResult;
}

void CMDIChildWnd::OnWindowPosChanging(WINDOWPOS* lpWndPos) {
  CFrameWnd::OnWindowPosChanging(lpWndPos);
}

// The title update is merely flagged for idle time, so the many size messages of one drag cost a
// single update.
void CMDIChildWnd::OnSize(UINT nType, int cx, int cy) {
  CFrameWnd::OnSize(nType, cx, cy);
  // Maximised or restored, the frame's title names the document or leaves it to the child.
  if (CMDIFrameWnd* pFrame = GetMDIFrame()) pFrame->DelayUpdateFrameTitle();
}

BOOL CMDIChildWnd::OnNcActivate(BOOL bActive) {
  // Only the MDI client decides which child looks active.
  return BOOL(DefWindowProc(WM_NCACTIVATE, bActive, 0));
}

// The message is synchronous, so the window is already destroyed when this returns, and the caller
// must not rely on the object afterwards. DestroyWindow returns right away for that reason.
void CMDIChildWnd::MDIDestroy() {
  CMDIFrameWnd* pFrame = GetMDIFrame();
  if (pFrame) ::SendMessage(pFrame->m_hWndMDIClient, WM_MDIDESTROY, WPARAM(m_hWnd), 0);
}

void CMDIChildWnd::MDIActivate() {
  if (CMDIFrameWnd* pFrame = GetMDIFrame()) pFrame->MDIActivate(this);
}

void CMDIChildWnd::MDIMaximize() {
  if (CMDIFrameWnd* pFrame = GetMDIFrame()) pFrame->MDIMaximize(this);
}

void CMDIChildWnd::MDIRestore() {
  if (CMDIFrameWnd* pFrame = GetMDIFrame()) pFrame->MDIRestore(this);
}

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_MOUSEACTIVATE()
  ON_WM_WINDOWPOSCHANGING()
  ON_WM_SIZE()
  ON_WM_NCACTIVATE()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_MDIACTIVATE, OnMDIActivateMsg)
END_MESSAGE_MAP()
