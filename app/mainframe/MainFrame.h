// CMainFrame: the program's one top-level MDI frame (window class "CKPMainFrame"). It has no
// caption of its own (the menu bar paints the title), carries the menu bar, the status bar
// and the other bars, owns the boss key, starts the data-download thread one second after it
// is created, and hands every registered message on to the active page frame.
#pragma once

#include "chartlib/views/ShellCommands.h"
#include "platform/platform.h"

class CControlBar;
class CKPChildFrame;

// Process-wide state that the page frames read.
extern BOOL g_bMainFrameClosing;        // set when the main window starts to close
extern BOOL g_bClosingOtherFrames;      // set while CloseOtherFrameWindows runs
// Set at the end of the main frame's creation: from then on the relay walks the thread's
// frame list ("Compile Update Data", CloseOtherFrameWindows).
extern BOOL g_bFrameListKnown;
// Set when the one-second timer that starts the data-download thread has been started: it
// starts once per process, whatever the number of main frames.
extern BOOL g_bDownloadTimerStarted;
// The second top-level frame of past-date charts, spared by CloseOtherFrameWindows.
extern CFrameWnd* g_pHisFrameWnd;

#define MAINFRAME_CLASS_NAME "CKPMainFrame"
#define ID_BOSS_KEY 99998                  // the hot key that hides and restores the program
#define MAINFRAME_FLAGS_CREATED 5          // FrameFlags after creation
#define IDW_COMMAND_IMAGE_BAR 0xE81F       // the hidden bar that supplies command images
#define IDW_DRAW_TOOLBAR 0xE81F            // the floating line-drawing tool bar
constexpr UINT kTopTitleId = 30883;        // the top title bar
#define IDW_STATUS_DIALOGBAR 0x1003        // the status bar

class CMainFrmTopTitle;

class CMainFrame : public CMDIFrameWnd, public IShellCommands {
  DECLARE_DYNCREATE(CMainFrame)
 public:
  CMainFrame();
  ~CMainFrame() override;

  // ---- What the features ask of the shell (MainFrameShell.cpp) ----
  CPageFrame* OpenPageByTemplate(int nTemplateId, BOOL bOpen) override;
  CPageFrame* OpenPageByName(LPCSTR pszName, BOOL bActivate) override;
  CWnd* ShowKeyboardWizardForKey(CWnd* pWnd, const MSG* pMsg) override;
  void SetActivePageTitle(LPCSTR pszText, BOOL bKeep) override;
  void* OpenFormulaWindow(DWORD dwType, LPCSTR pszPrompt, void* pTarget, int nMode) override;
  CWnd* CreateHtmlView(CWnd* pParent, UINT nID, LPCSTR pszUrl) override;
  INT_PTR RunGridDisplayFields(CKPGridTable* pTable) override;
  INT_PTR RunGridColumnFormat(CKPGridTable* pTable, CGridColumn* pColumn) override;
  void ApplyMainSettings() override;
  void BroadcastSettingsChange(CPageFrame* pFrame) override;
  CWnd* FindNavToolBarButton(int nFolder) override;
  void AddPushSubscriptions(CPtrArray& packets, CWordArray& lengths) override;
  int RunExternalProgram(LPCSTR pszPath, LPCSTR pszArguments) override;
  void ShowInfoPageText(CWnd* pInfoView, LPCSTR pszText, BOOL bShow) override;
  CMenu* GetMainMenu() override;
  CNewsTreeCtrl* GetInfoTreeCtrl() override;
  void AddUserInfoItem(LPCSTR pszGroup, LPCSTR pszName, BYTE nKind, LPCSTR pszFile) override;
  void RemoveUserInfoItem(LPCSTR pszGroup, LPCSTR pszName) override;
  int RunWebPageRequest(int nCode, void* pData) override;

  BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                 CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
  using CMDIFrameWnd::Create;
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
              const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCSTR lpszMenuName = nullptr,
              DWORD dwExStyle = 0, CCreateContext* pContext = nullptr) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  CFrameWnd* GetActiveFrame() override;
  void OnUpdateFrameTitle(BOOL bAddToTitle) override;
  void OnUpdateFrameMenu(HMENU hMenuAlt) override;
  HMENU GetWindowMenuPopup(HMENU hMenuBar) override;

  // The active MDI child, looked up defensively: a dead or foreign handle, or a hidden
  // pseudo-inactive child, counts as none.
  CMDIChildWnd* MDIGetActiveSafe() const;

  // Asked before LoadFrame: the frame is made at the size it takes maximised, so that its bars
  // and start page are laid out, and its screen image made, once, at the size they are shown
  // at. ShowMaximised then shows it maximised, with the size it was first given by the system
  // as the one it is restored to.
  void MakeAtMaximisedSize() { m_bMakeMaximised = TRUE; }
  void ShowMaximised();

  // Re-reads the boss key, the tip settings and the automatic page-turn time.
  void ApplySettings();
  void SetFrameFlags(WORD wFlags);
  WORD GetFrameFlags() const { return m_wFrameFlags; }
  // Shows or hides the floating line-drawing tool bar (made on first use).
  void ToggleDrawToolBar();
  CControlBar* GetMenuBar() const { return m_pMenuBar; }
  CControlBar* GetDrawToolBar() const { return m_pDrawToolBar; }
  const CString& GetBaseTitle() const { return m_strBaseTitle; }

  // The relay's virtual operations, in slot order; a derived frame overrides a handler by
  // overriding its operation.
  virtual LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnWindowDataExchange(WPARAM wParam, LPARAM lParam);
  virtual LRESULT ReservedRelay(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnCompileData(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnCompileUpdateData(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnCompileDragData(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnDownloadMessage(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnGetMainData(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnMenuSelectMessage(WPARAM wParam, LPARAM lParam);
  virtual void OnTimer(UINT_PTR nIDEvent);
  virtual LRESULT OnActiveTabChanged(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnActiveTabRightButtonUp(WPARAM wParam, LPARAM lParam);
  virtual void ConnectMainStation();
  virtual void DisconnectAll();
  // The active page's requests (its current page view's), and those of all its views.
  virtual void BuildCurrentPageRequests(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths,
                                        CPtrArray* pStocks, int nFlags, LPARAM lArg);
  virtual int CollectPageRequests(CPtrArray* pPackets, int* pCount, CPtrArray* pStocks, CWordArray* pLengths);
  virtual int GetRecordValue(const void* pRecord, int, int, int);
  virtual int ReservedQuery(int);

  // ---- The menu built from settings files ----
  // The menu bar shows the variant of the main menu for the current page's market, without
  // the items of market groups that have no market and those FilterMenu.cfg removes; FALSE
  // without a page frame or a current security.
  BOOL RebuildMainMenu();
  // FALSE when FilterMenu.cfg does not exist.
  BOOL ApplyFilterMenu();
  // Null menu: the menu bar's menu.
  BOOL RemoveMenuItemByText(LPCSTR pszText, int nPopup, CMenu* pMenu = nullptr);
  // The address of the top title bar's web button (after a login, from TopTitleButton.cfg);
  // the bar's HTML pane goes there.
  void SetWebButtonAddress(LPCSTR pszUrl);
  const CString& GetWebButtonAddress() const { return m_strWebButtonUrl; }
  // The menu bar's menu, or null.
  CMenu* GetMenuBarMenu();
  // Update handlers of the settings-built menus; the page frames call them from theirs.
  afx_msg void OnUpdateNewsMenu(CCmdUI* pCmdUI);
  afx_msg void OnUpdateCustomMenus(CCmdUI* pCmdUI);
  afx_msg void OnUpdateToolsMenu(CCmdUI* pCmdUI);
  void OnUpdateStyleMenus(CCmdUI* pCmdUI, UINT nPlaceholder);
  afx_msg void OnUpdateWindowArrange(CCmdUI* pCmdUI);
  afx_msg void OnUpdateFontStyles(CCmdUI* pCmdUI) { OnUpdateStyleMenus(pCmdUI, 28878); }
  afx_msg void OnUpdateNothing(CCmdUI*) {}

  // The relay's common body: the same message to the active page frame, its answer; 0 and
  // nothing sent when there is none or it would be this frame.
  LRESULT RelayToActivePageFrame(UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  void InitTitleAndIcons();
  void LoadBaseTitle();
  // Binds the window to the application's command profile and imports its menu.
  void SetUpCommandProfile();
  void CreateCommandImageBar();
  int CreateMenuBar();
  // The top title bar under the menu bar: the title buttons and the web button.
  void CreateTopTitle();
  // The main tool bar (29796), docked at the top and hidden until its command shows it.
  void CreateMainToolBar();
  void PaintMaximizedBorder();

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnClose();
  // The close without the question: the layout is saved and the program ends. A request to
  // end from outside (a log-out, a kill) comes here.
  void CloseProgram();
  // Writes the docking layout and the command profile into the bar-layout file.
  void SaveBarLayout();
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg void OnEnable(BOOL bEnable);
  afx_msg LRESULT OnHotKey(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShowSecurity(WPARAM wParam, LPARAM lParam);
  afx_msg void OnHelpTopics();
  afx_msg void OnContextHelp();
  afx_msg LRESULT OnCommDataMsg(WPARAM wParam, LPARAM lParam) { return OnCommData(wParam, lParam); }
  afx_msg LRESULT OnWindowDataExchangeMsg(WPARAM wParam, LPARAM lParam) { return OnWindowDataExchange(wParam, lParam); }
  afx_msg LRESULT OnCompileDataMsg(WPARAM wParam, LPARAM lParam) { return OnCompileData(wParam, lParam); }
  afx_msg LRESULT OnCompileUpdateDataMsg(WPARAM wParam, LPARAM lParam) { return OnCompileUpdateData(wParam, lParam); }
  afx_msg LRESULT OnCompileDragDataMsg(WPARAM wParam, LPARAM lParam) { return OnCompileDragData(wParam, lParam); }
  afx_msg LRESULT OnDownloadMessageMsg(WPARAM wParam, LPARAM lParam) { return OnDownloadMessage(wParam, lParam); }
  afx_msg LRESULT OnGetMainDataMsg(WPARAM wParam, LPARAM lParam) { return OnGetMainData(wParam, lParam); }
  afx_msg LRESULT OnMenuSelectMessageMsg(WPARAM wParam, LPARAM lParam) { return OnMenuSelectMessage(wParam, lParam); }
  afx_msg LRESULT OnDownloadDataMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDownloadDataOtherMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnZiXunDataRequestMsg(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAllMenuMsg(WPARAM wParam, LPARAM lParam);
  // The workspace dialog (window menu).
  afx_msg void OnManageWorkspaces();
  afx_msg LRESULT OnActiveTabChangedMsg(WPARAM wParam, LPARAM lParam) { return OnActiveTabChanged(wParam, lParam); }
  afx_msg LRESULT OnActiveTabRightButtonUpMsg(WPARAM wParam, LPARAM lParam) {
    return OnActiveTabRightButtonUp(wParam, lParam);
  }
  afx_msg void OnTimerMsg(UINT_PTR nIDEvent) { OnTimer(nIDEvent); }

  DECLARE_MESSAGE_MAP()

 public:
  CControlBar* m_pMenuBar = nullptr;      // the menu bar, also the painted caption
  CControlBar* m_pDrawToolBar = nullptr;  // made on first use by ToggleDrawToolBar
  CMainFrmTopTitle* m_pTopTitle = nullptr;  // the top title bar (owned by its window)
  CMapWordToPtr m_DialogBars;             // dialog bars by 16-bit id
  WORD m_wFrameFlags = 0;                 // FrameFlags: 0 after construction, 5 after creation
  CString m_strBaseTitle;                 // string 128: the only window text the frame takes
  BOOL m_bLastNcActive = FALSE;           // the activation state last drawn
  CString m_strWebButtonUrl;              // the top title bar's web button address
  DWORD m_dwMenuSignature = 0;            // the menu variant and market groups the bar shows
  BOOL m_bPageEditMode = FALSE;           // Ctrl+Alt+Shift+Enter: pages may be edited
  BOOL m_bPageEditCompanion = FALSE;      // flipped together with the page-edit switch

 private:
  void TakeMaximisedSize();
  BOOL m_bMakeMaximised = FALSE;          // MakeAtMaximisedSize was asked
  CRect m_rcRestored;                     // the first size, to restore to; empty: none kept
};

// The active page frame of a frame (null: the thread's main window), else the fallback page
// frame; null when neither is there.
CKPChildFrame* GetActiveChildFrame(CFrameWnd* pFrame = nullptr);
// The main window as the main frame, or null.
CMainFrame* GetMainFrame();
void SetMainFrameFlags(WORD wFlags);
// 0 when the thread has no main frame.
WORD TestMainFrameFlags(WORD wMask);
void DetachWindowTabs();

// Hands a key to the current page view of the active page frame when that view is not
// already the frame's active view; TRUE when it was handed on.
BOOL PassKeyToActiveView(UINT nChar, UINT nFlags);
// The active page frame's display title: "page-text", or the text alone without a page name.
void SetActivePageTitle(LPCSTR pszText, BOOL bKeep);
// Sends WM_CLOSE to every frame window but the main window, pWndSpare and the past-date frame.
BOOL CloseOtherFrameWindows(CFrameWnd* pWndSpare);

// ShowWindow only when the visibility changes; the command, 0 for a null window.
int ShowWindowIfChanged(CWnd* pWnd, int nCmdShow);
// The folder dialog owned by the main window: the chosen folder with a trailing backslash,
// or an empty text.
CString BrowseForFolder(LPCSTR pszTitle, UINT nFlags);
// The modifiers and key of a boss-key setting ("131194" is Ctrl+F11): the high word holds
// the hot-key control's flags (1 Shift, 2 Ctrl, 4 Alt), the low word the key.
void ConvertBossKey(DWORD dwValue, UINT& fsModifiers, UINT& vk);

// The market groups (stocks, Hong Kong, futures, overseas, foreign exchange) that have markets,
// one bit each: a main menu holds the market items of these groups only.
DWORD MarketGroupsPresent();
