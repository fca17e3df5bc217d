// CFrameWnd: the window that frames a program's views. It loads its menu, accelerators,
// icon and title from one resource id (LoadFrame), makes its client (a view, or the MDI
// client) in OnCreateClient from a CCreateContext, lays out its control bars around the
// client (RecalcLayout, RepositionBars with WM_SIZEPARENT), keeps the active view, routes
// commands view -> document -> frame -> application, shows prompts in its message bar, and
// updates its title, menus and bars when the thread is idle. The docking members are
// implemented in FrameDocking.cpp beside the control bars. The framework's ids (AFX_IDW_...,
// ID_FILE_NEW...) are in AfxRes.h, which resource headers include.
#pragma once

#include "platform/win/Window.h"
#include "platform/afx/wnd/Wnd.h"
#include "platform/base/List.h"

class CControlBar;
class CDockBar;
class CDockState;
class CMiniDockFrameWnd;
class CMiniFrameWnd;
class CDocTemplate;
class CDocument;
class CFrameWnd;
class CView;
struct CPrintPreviewState;

// Frame styles in the bits of WS_ that a top-level frame does not use.
#define FWS_ADDTOTITLE 0x00008000L   // the document's name goes into the title
#define FWS_PREFIXTITLE 0x00004000L  // the document's name comes first
#define FWS_SNAPTOBARS 0x00002000L   // a mini frame fits its bar

// What a frame is made with: the view class to create in its client, the document it shows,
// the template that made both, and the frame that was active before.
struct CCreateContext {
  CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CView* m_pLastView = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

// WM_SIZEPARENT's lParam: each bar takes its share of rect from the edge it sits on and, when
// hDWP is set, moves itself through it; sizeTotal adds up what the bars took.
struct AFX_SIZEPARENTPARAMS {
  HDWP hDWP = nullptr;
  RECT rect{};
  SIZE sizeTotal{};
  BOOL bStretch = TRUE;
};

// A bar's share of the layout: moves hWnd to rect (through the deferred positions of
// lpLayout when it has them).
void AfxRepositionWindow(AFX_SIZEPARENTPARAMS* lpLayout, HWND hWnd, LPCRECT lpRect);

// One of the framework's own strings (prompts, titles, questions): the program's string
// table first, then the framework's. FALSE and an empty string when neither has it.
BOOL AfxLoadString(UINT nID, CString& rString);
// String nIDS with "%1" (and "%2") replaced by the given texts.
void AfxFormatString1(CString& rString, UINT nIDS, LPCSTR lpsz1);
void AfxFormatString2(CString& rString, UINT nIDS, LPCSTR lpsz1, LPCSTR lpsz2);

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)
 public:
  static const CRect rectDefault;

  CFrameWnd();
  ~CFrameWnd() override;

  using CWnd::Create;
  virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                      const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCSTR lpszMenuName = nullptr,
                      DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
  // The frame of resource nIDResource: its menu (shared, kept as the default menu), its
  // accelerators, its icon and its title (the string's first "\n" part).
  virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                         CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);

  // ---- Views and documents ----
  CView* GetActiveView() const { return m_pViewActive; }
  void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
  virtual CDocument* GetActiveDocument();
  // The frame whose view is active: this one, or the active MDI child of an MDI frame.
  virtual CFrameWnd* GetActiveFrame();
  CWnd* CreateView(CCreateContext* pContext, UINT nID = 0xE900 /* AFX_IDW_PANE_FIRST */);
  void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
  virtual void ActivateFrame(int nCmdShow = -1);
  virtual BOOL IsFrameWnd() const override;

  // ---- Layout ----
  virtual void RecalcLayout(BOOL bNotify = TRUE);
  virtual BOOL NegotiateBorderSpace(UINT nBorderCmd, LPRECT lpRectBorder);
  void DelayRecalcLayout(BOOL bNotify = TRUE);

  // ---- Title and menus ----
  void SetTitle(LPCSTR lpszTitle) { m_strTitle = lpszTitle ? lpszTitle : ""; }
  CString GetTitle() const { return m_strTitle; }
  virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
  void UpdateFrameTitleForDocument(LPCSTR lpszDocName);
  void DelayUpdateFrameTitle() { m_nIdleFlags |= idleTitle; }
  virtual void OnUpdateFrameMenu(HMENU hMenuAlt);
  virtual HACCEL GetDefaultAccelerator();
  HMENU GetDefaultMenu() const { return m_hMenuDefault; }

  // ---- Prompts in the message bar ----
  // The window with id AFX_IDW_STATUS_BAR among the frame's children (whatever class it is).
  CWnd* GetMessageBar();
  void SetMessageText(LPCSTR lpszText);
  void SetMessageText(UINT nID);
  // The prompt of a command: the first "\n" part of its string.
  virtual void GetMessageString(UINT nID, CString& rMessage) const;

  // ---- Modal state: while a modeless pop-up of the frame behaves modally ----
  virtual void BeginModalState();
  virtual void EndModalState();
  BOOL InModalState() const { return m_cModalStack != 0; }
  void ShowOwnedWindows(BOOL bShow);

  // ---- Context help ----
  BOOL IsTracking() const;  // a menu item's prompt is showing
  virtual void ExitHelpMode();
  BOOL CanEnterHelpMode();
  // The help context of the window under a point in help mode (WM_HELPHITTEST), or -1 to end.
  DWORD_PTR MapClientArea(HWND hWnd, POINT point);

  // ---- Docking (FrameDocking.cpp) ----
  void EnableDocking(DWORD dwDockStyle);
  void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
  void DockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect = nullptr);
  void ReDockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect = nullptr);
  void FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle = 0x2000L /* CBRS_ALIGN_TOP */);
  CControlBar* GetControlBar(UINT nID);
  void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
  void SaveBarState(LPCSTR lpszProfileName) const;
  void LoadBarState(LPCSTR lpszProfileName);
  void GetDockState(CDockState& state) const;
  void SetDockState(const CDockState& state);
  // Tells the frame's floating frames (FS_ACTIVATE, FS_ENABLE and the like) what the frame did.
  void NotifyFloatingWindows(DWORD dwFlags);
  void AddControlBar(CControlBar* pBar);
  void RemoveControlBar(CControlBar* pBar);
  // The dock bar (and its side) that a rectangle in screen coordinates falls on; 0 for none.
  DWORD CanDock(CRect rect, DWORD dwDockStyle, CDockBar** ppDockBar = nullptr);
  CDockBar* GetDockBar(UINT nDockBarID);
  virtual CMiniDockFrameWnd* CreateFloatingFrame(DWORD dwStyle);
  virtual void DestroyDockBars();
  afx_msg void OnUpdateControlBarMenu(CCmdUI* pCmdUI);
  afx_msg BOOL OnBarCheck(UINT nID);

  // ---- Print preview (FramePreview.cpp) ----
  // Entering: the frame hides its control bars, takes its menu and accelerators away, keeps
  // its main pane aside (hidden, id AFX_IDW_PANE_SAVE) for the preview view to take its
  // place, and installs the state's close procedure; pState remembers what to restore.
  // Leaving: all of it comes back.
  virtual void OnSetPreviewMode(BOOL bPreview, CPrintPreviewState* pState);

  // ---- Framework ----
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL DestroyWindow() override;
  void PostNcDestroy() override;
  void OnIdleUpdateCmdUI();
  // The frame of the next window class: a window class with the icon of nIDResource.
  LPCSTR GetIconWndClass(DWORD dwDefaultStyle, UINT nIDResource);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
  int OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext);
  void UpdateFrameTitleForDocumentImpl(LPCSTR lpszDocName);
  // Loads the menu and accelerators of the resource and remembers them.
  BOOL LoadAccelTable(LPCSTR lpszResourceName);

 public:
  // m_nIdleFlags: what the next idle time must bring up to date.
  enum { idleMenu = 1, idleTitle = 2, idleNotify = 4, idleLayout = 8 };

  BOOL m_bAutoMenuEnable = TRUE;  // items without an update handler or command handler are greyed
  int m_nWindow = -1;             // the number after the document's name (":2"), -1 for none
  HMENU m_hMenuDefault = nullptr; // the menu of the resource: shared, shown when no document is
  HACCEL m_hAccelTable = nullptr;
  DWORD m_dwPromptContext = 0;
  BOOL m_bHelpMode = FALSE;       // context-help mode (ID_CONTEXT_HELP)
  CFrameWnd* m_pNextFrameWnd = nullptr;  // the thread's frame list
  CRect m_rectBorder;             // the border space the bars took in the last layout
  CPtrList m_listControlBars;     // the frame's control bars, docked and floating
  int m_nShowDelay = -1;          // a delayed ShowControlBar: SW_HIDE or SW_SHOWNA
  UINT m_nIDHelp = 0;             // the resource id LoadFrame was given
  UINT m_nIDTracking = 0;         // the id whose prompt the message bar shows
  UINT m_nIDLastMessage = 0;
  CView* m_pViewActive = nullptr;
  BOOL (*m_lpfnCloseProc)(CFrameWnd* pFrameWnd) = nullptr;
  UINT m_cModalStack = 0;
  HWND* m_phWndDisable = nullptr;  // the windows BeginModalState disabled (null-terminated)
  HMENU m_hMenuAlt = nullptr;     // a menu OnUpdateFrameMenu shows in place of the default
  CString m_strTitle;             // the title without the document's name
  BOOL m_bInRecalcLayout = FALSE;
  CRuntimeClass* m_pFloatingFrameClass = nullptr;  // the class of floating frames (a CMiniDockFrameWnd)
  UINT m_nIdleFlags = 0;
  HWND m_hWndLastFocus = nullptr;  // the view or bar that had the focus when the frame lost it

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnClose();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg BOOL OnNcActivate(BOOL bActive);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnInitMenu(CMenu* pMenu);
  afx_msg void OnInitMenuPopup(CMenu* pMenu, UINT nIndex, BOOL bSysMenu);
  afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
  afx_msg void OnEnterIdle(UINT nWhy, CWnd* pWho);
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg BOOL OnQueryEndSession();
  afx_msg void OnEndSession(BOOL bEnding);
  afx_msg void OnEnable(BOOL bEnable);
  afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPopMessageString(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnIdleUpdateCmdUIMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnHelpPromptAddr(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnHelpHitTest(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnExitHelpMode(WPARAM wParam, LPARAM lParam);
  afx_msg void OnContextHelp();
  afx_msg void OnUpdateContextHelp(CCmdUI* pCmdUI);
  afx_msg void OnUpdateKeyIndicator(CCmdUI* pCmdUI);
  afx_msg BOOL OnToolTipText(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);

  DECLARE_MESSAGE_MAP()

 private:
  void AddFrameToThreadList();
  void RemoveFrameFromThreadList();
};

// WM_IDLEUPDATECMDUI to every frame of the thread but pMainWnd and to their descendants, with
// the frames' delayed shows and hides; part of the thread's idle time.
void AfxIdleUpdateFrames(CWnd* pMainWnd);
// The first frame of the calling thread's frame list (the newest), or null; the frames link
// through m_pNextFrameWnd.
CFrameWnd* AfxGetFirstFrameWnd();

// The frame's message after a tracked menu item is left: WM_SETMESSAGESTRING with the idle prompt.
#define WM_POPMESSAGESTRING 0x0375
// The help-prompt address of a frame (WM_HELPPROMPTADDR): where the framework keeps a help id.
#define WM_HELPPROMPTADDR 0x0376

// Flags of NotifyFloatingWindows.
#define FS_SHOW 0x01
#define FS_HIDE 0x02
#define FS_ACTIVATE 0x04
#define FS_DEACTIVATE 0x08
#define FS_ENABLE 0x10
#define FS_DISABLE 0x20
#define FS_SYNCACTIVE 0x40
