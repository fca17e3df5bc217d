// The page frame: the MDI child window of every page. It hosts the page's views, is the
// command hub of the whole menu set (the framework routes every command to the active child
// first), the data provider of its views and chart objects, and the sink through which the
// connection manager delivers connection events and answers. The first page frame starts
// the data side of the program (DataSide.h).
#pragma once
#include <vector>

#include "core/base/RegisteredMessages.h"
#include "core/connections/CommDataManager.h"
#include "views/pagefiles/PageRecord.h"
#include "views/pageview/ViewCutPage.h"
#include "chartlib/data/PageFrame.h"
#include "controls/bars/ToolBarEx.h"
#include "platform/platform.h"

class CCutPageBox;
class CStatusWnd;
class StockRecord;
struct CommNotify;
struct DragData;
struct StockKey;
struct ServerSettingsParams;

// Sub-commands of "QEV_GET_QEVMAIN": wParam is the message's own number plus one of these.
enum : UINT {
  GETMAIN_LOAD_COMPONENT = 0,   // load the formula component, rebuild the keyboard list
  GETMAIN_HELP_DOWNLOADED = 6,  // the help file arrived: its progress window goes
  GETMAIN_PUSH_ONLY = 100,      // the push subscriptions sent again (the securities became known)
  GETMAIN_START_TRANSFER = 103, // lParam = (connection code << 16) | rights word
  GETMAIN_REFRESH_PAGE = 104,   // the main station changed its information
  GETMAIN_SERVER_CHANGE = 105,  // lParam = a 52-byte heap record, freed by the handler
  GETMAIN_LOGIN_DONE = 112,     // lParam = the server-settings job, freed by the handler
};

// The record of sub-commands 5, 107 and 109: a heap record with a heap (new[]) text; the
// handler frees both.
struct GetMainTextRecord {
  char* pszText;
};
GetMainTextRecord* NewGetMainTextRecord(LPCSTR pszText);

class CKPChildFrame : public CPageFrame, public CommSink {
  DECLARE_DYNCREATE(CKPChildFrame)
 public:
  CKPChildFrame();
  ~CKPChildFrame() override;

  // ---- Own virtual functions, in slot order ----
  virtual LRESULT OnCompileData(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnCompileUpdateData(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnCompileDragData(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnDragDataCommand(WPARAM wParam, LPARAM lParam);
  // The keyboard wizard's choice (drag code 0x1000): kept as the last entry, then info
  // commands, keys of the info page or the security for the current view.
  LRESULT OnKeyboardEntry(DragData* pData);
  virtual LRESULT OnInitData(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnWindowDataExchange(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnDownloadMessage(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnGetMainData(WPARAM wParam, LPARAM lParam);
  virtual void PrintPreview();
  virtual void Print();
  virtual CView* GetFrameActiveView();
  // Sizes the search page's splitter; null without one.
  virtual CSplitterWnd* LayoutSearchPanes();
  virtual int ApplySettings();
  virtual int RefreshPageViews();
  virtual void OnReservedNotify(WPARAM wParam, LPARAM lParam, LPARAM lExtra);
  virtual void OnFrameReset();
  virtual BOOL OpenCommandInPage(UINT nCommand, LPARAM lParam);
  // Clears *pCount, then lets the current page view's view object build its requests.
  virtual void BuildCurrentPageRequests(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths,
                                        CPtrArray* pStocks, int nFlags, LPARAM lArg);
  virtual void ConnectMainStation();
  virtual void DisconnectAll();
  virtual void ConnectOnRequest();
  // "QEV Comm Data": the notification goes through the connection manager to this sink.
  virtual LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  virtual void PostRequest(const void* pRequest, int nLength);
  virtual void ApplyPageMenu();
  StockRecord* GetCurrentStock() override;
  virtual int ReservedQuery(WPARAM wParam, LPARAM lParam, LPARAM lArg3, LPARAM lArg4);
  BOOL IsSplitFrame() override;

  // A command of the main command switch (29794-30294); FALSE for an id outside it
  // (commands/KPChildFrameMainCommand.cpp).
  BOOL OnMainCommand(UINT nID) override;
  afx_msg void OnUpdateMainCommand(CCmdUI* pCmdUI);
  // 行情报价 and the system menu's market items: the report page on the market's first tab.
  afx_msg void OnMarketReportCommand(UINT nID);
  // The index analysis menu (28465-28483): the market-index page of type id - 28449.
  afx_msg void OnIndexPageCommand(UINT nID);

  // ---- Timers, keys, worker jobs and settings windows (commands/) ----
  // Timers 8, 9 and 10, once per process, after the first completed logins.
  void StartFrameTimers();
  // Progress (2), worker jobs (4, 5, 10), prompt texts (8) and the update command (9).
  virtual LRESULT OnDownloadDataMessage(WPARAM wParam, LPARAM lParam);
  // A job of the local data store on its worker thread; FALSE when another runs (the user
  // may stop it) or the thread could not start. The caller may free the job on return.
  BOOL StartWorkerJob(struct InstallJob* pJob);
  int OpenSystemSettings(UINT nStartPage);
  // The main frame's status bar (dialog bar 0x1003), made or found, with its status window,
  // which the process-wide pointer keeps; null when there is no main frame.
  static CStatusWnd* CreateStatusBar(CFrameWnd* pMainFrame);
  void OpenCommSettings();
  void CheckForUpdateNow();
  BOOL IsAlarmOn();
  // "Compile Data" jobs 40-43 of the alert list: switch, show, settings, watched quotes.
  LRESULT OnAlarmJob(WPARAM wParam, LPARAM lParam);
  // Appends, per connection kind, the 0x0A03 code list of the watched securities and its
  // 0x0201 copy.
  void CollectWatchedStocks(CPtrArray& requests, CWordArray& lengths);
  // ---- Steps of the "Compile Data" jobs (commands/KPChildFrameCompileData.cpp) ----
  // One 0x0201 request for the securities of a range, answered to the requester's window.
  void SendRangeQuoteRequest(const std::vector<StockRecord*>& range, CWnd* pRequester);
  // A report-analysis job of the analysis page's grid; 1 when the worker started.
  LRESULT RunReportAnalysisJob(UINT nCode, LPARAM lParam);
  // The interval report (kind 136) of the analysis page for a date-range record.
  LRESULT OpenIntervalReport(LPARAM lParam);
  // The block-statistics tree: all of it (0), or the blocks of one category.
  void BuildBlockStatisticsTree(int nCategory);
  void StartBlockStatistics(int nCategory);
  LRESULT OnBlockStatisticsRow(const struct IndicatorTableRow* pRow);
  // An alarm of the alarm worker: the monitor's flags decide sound and text; flags & 8.
  LRESULT OnAlarmHit(const struct AlertHit* pHit);
  void ActivatePreviousPage();
  void FocusWindowAfterMain();
  // The search page's right pane: 0 hidden, 1 shown (200 pixels), 2 as last asked.
  void SetSearchPaneMode(int nMode, int nArg);
  // The current window style's page for the current security, alone among the frames, with
  // the style's key template.
  void OpenCurrentStylePage();

  // ---- Frame commands (commands/KPChildFrameFrameCommand.cpp) ----
  afx_msg void OnFrameCommand(UINT nID);
  afx_msg void OnUpdateFrameCommand(CCmdUI* pCmdUI);
  afx_msg void OnUpdateToolCommand(CCmdUI* pCmdUI);
  afx_msg void OnUpdateUserCommand(CCmdUI* pCmdUI);
  afx_msg void OnUpdatePrintCommand(CCmdUI* pCmdUI);
  // The data provider's command: after-close data (3089), chart colour schemes and moving
  // cost (29858), formula windows for a named formula; without an argument the main switch.
  int DoProviderCommand(UINT nID, void* pArgument);
  LRESULT OnProviderCommand(WPARAM wParam, LPARAM lParam) override;

  // ---- Data provider ----
  CString GetServerName() override;
  CWnd* GetProviderWindow() override;
  // The requests of the page's views, as CollectRequests gathers them.
  int CollectPageRequests(CPtrArray* pPackets, int* pCount, CPtrArray* pStocks, CWordArray* pLengths) override;
  void SendRequestRouted(const void* pPacket, int nLength, int nFlags, int nKind) override;
  void SendRequest(const void* pPacket, int nLength, int nFlags, int nKind) override;
  // With a notification: whether it came from the local data interface; with null: whether
  // the quotes connection exists without a handle (the program works from local data).
  BOOL IsLocalAnswer(const CommNotify* pNotify) override;
  virtual HWND GetFrameWindowHandle() { return GetSafeHwnd(); }
  virtual CKPChildFrame* GetFrameWindow() { return this; }
  // The provider's request operation with the kind chosen from the request's header; nothing
  // while a page is being opened or when the kind is unknown.
  void SendRequestAuto(const void* pPacket, int nLength, int nFlags, int nKind);

  // ---- Connection events (the sink of the connection manager) ----
  LRESULT OnMarketNotice(WPARAM wParam, CommNotify* pNotify) override { return OnCommEvent(wParam, pNotify); }
  LRESULT OnInfoNotice(WPARAM wParam, CommNotify* pNotify) override;
  virtual LRESULT OnCommEvent(WPARAM wParam, CommNotify* pNotify);
  // 1 when the flags word has bit 0x20 (nothing further to do), else 0.
  virtual int OnLoginAnswer(CommNotify* pNotify);
  virtual LRESULT OnLoginCompleted(ServerSettingsParams* pJob);
  virtual void LoadStatusStripPage();
  virtual void OnServerNotice(const BYTE* pAnswer, CommNotify* pNotify);
  // The start-up transfer of a login type after its login (mode 0), or on request (mode 2).
  void StartInitTransfer(int nMode, WORD wLoginType);
  // Sub-command 103: the transfers of the login types that the low five bits name, else of
  // the login type in the high word.
  void OnLoginsCompleted(LPARAM lParam);

  // ---- Answers ----
  virtual void ProcessAnswer(CommNotify* pNotify);
  virtual void PreprocessAnswer(CommNotify* pNotify, int nLength, QEVHANDLE hHandle);
  // The info service's answers 0x0D04 and 0x0C0A (KPChildFrameInfoService.cpp).
  void OnInfoUserAnswer(CommNotify* pNotify, int nLength, QEVHANDLE hHandle);
  void OnServiceTableAnswer(CommNotify* pNotify, int nLength);
  virtual void RouteAnswer(CommNotify* pNotify);
  // The parts of a bundle (0x8FFE), each through ProcessAnswer; a bundle whose parts do not
  // fit in what arrived, or that nests too deep, is dropped with an error line.
  void ProcessBundle(const BYTE* pBundle, int nLength, CommNotify* pNotify);
  // The page view placed directly in the frame, else null.
  CWnd* FindPageView();
  // Asks again for the data of the current page.
  void RefreshPageData() override;
  int CollectRequests(CPtrArray* pPackets, int* pCount, CPtrArray* pSecond, CWordArray* pLengths) override;

  // ---- Start-up ----
  // Once per process, after the first page has been laid out: automatic login, or the login
  // window (command 30046) when it is not configured.
  void StartAutoConnect();

  // ---- Views ----
  CWnd* GetCurrentView() override;
  CViewCutPage* GetCurrentCutPage();
  IPageView* GetCurrentPageView() override;
  // A page of the kind was shown in the frame: stock pages (kinds 3, 4 and 15) dock the
  // right-hand bar, built on the first one, and its panels follow the security; any other kind
  // closes the bar. The bar, or null when there is none.
  CWnd* ShowRightBarForPage(int nPageKind, StockRecord* pStock);
  // The right-hand bar while its window lives, else null.
  CWnd* GetRightBar();
  // Shows or hides the right-hand bar of the page's stock pages, remembering the choice.
  void ShowRightBar(BOOL bShow);
  // The page tab bar below the page (its market tabs and the 设置 button's tab sets) while its
  // window lives, else null.
  CWnd* GetPageTabBar();
  // 页面标签栏: opens the page tab bar, built on first use, or closes it; checked while open.
  afx_msg void OnPageTabBar();
  afx_msg void OnUpdatePageTabBar(CCmdUI* pCmdUI);
  CWnd* GetMainCutPage();
  // The view of child window 4096, else the search page's right pane, as a page view.
  CViewCutPage* GetFirstPaneView();
  CKPBaseView* GetCurrentViewMember() const { return m_pCurrentView; }
  // The view that holds the page's focus, while its window lives: a view destroyed with its
  // page (a ranking grid whose page another took) is known by its handle, not by the object.
  CWnd* GetFocusView() const override {
    return m_pFocusView && ::IsWindow(m_hFocusView) && CWnd::FromHandlePermanent(m_hFocusView) == m_pFocusView
               ? m_pFocusView
               : nullptr;
  }
  void SetFocusView(CWnd* pView) override {
    m_pFocusView = pView;
    m_hFocusView = pView ? pView->GetSafeHwnd() : nullptr;
  }
  void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE) override;
  void SetActiveViewQuiet(CView* pView) override;
  void AttachCurrentView(CKPBaseView* pView, BOOL bHandOver);
  void AddFrameView(CViewCutPage* pView);
  CCutPageBox* GetPageBox();
  int PassStockToPageViews(StockRecord* pStock);
  CPtrArray* GetFrameViews() const override { return m_pFrameViews; }
  int GetTemplateId() const override { return m_nTemplateId; }
  int GetPageGroup() const override { return m_PageRecord.m_nGroup; }
  void SetTemplateId(int nTemplateId) { m_nTemplateId = nTemplateId; }

  // Takes a copy of the page's record; with bRetitle the frame's title becomes its name.
  void SetPageRecord(const CPageRecord* pRecord, BOOL bRetitle);
  // The page kind that a page view's view object reports goes to its kind switch (null: the
  // current view); 0 for a view that is not a page view.
  int SetAllViewsTypeProvider(CView* pView);

  // More than one page frame is open: this one may close.
  BOOL IsPageCloseAllowed();

  // ---- Pages (PageOpening.cpp) ----
  // Opens the page of a name for a security: the frame that shows it, this one, or null.
  CKPChildFrame* OpenPageWithStock(LPCSTR pszName, const StockKey* pKey) override;
  // 0: this page shows the item, 1: another page must, 29797: the keyboard wizard's command.
  int DragDataNeedsPage(WPARAM nCode, const DragData* pData);
  // The template that a keyboard text opens, or -1.
  int TemplateIdOfKeyText(LPCSTR pszText, WPARAM nCode);
  // Page commands 40500-40820.
  void OnPageCommand(UINT nID);
  // A new page from the page settings dialog.
  void SavePageAs();
  // The split items of the page context menu; FALSE when splitting is not permitted.
  BOOL AppendPageSplitMenu(CMenu* pMenu, CWnd* pView, BOOL bForce) override;
  BOOL IsSameMarketPage(CWnd* pView, WPARAM nCode, const DragData* pData);

  // The process-wide progress window of a help download, or null; closing it clears it.
  static CWnd* GetHelpDownloadProgress();
  static void CloseHelpDownloadProgress();

  // After colour, font or display changes: every page frame re-applies its settings.
  static int BroadcastSettingsChange(CKPChildFrame* pFrame);

  // ---- The page list, as the features ask it (PageOpening.cpp) ----
  BOOL WritePageValue(LPCSTR pszKey, LPCSTR pszValue) override;
  int ReadPageList(LPCSTR pszKey, CStringArray& list) override;

 protected:
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnClose();
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  // Formula management (command 30006, Ctrl+F).
  afx_msg void OnFormulaManager();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnFilePrint() { Print(); }
  afx_msg void OnFilePrintPreview() { PrintPreview(); }
  afx_msg void OnConnectMainStation() { ConnectMainStation(); }
  afx_msg void OnDisconnectAll() { DisconnectAll(); }
  afx_msg void OnConnectOnRequest() { ConnectOnRequest(); }
  // The help file of the installation, asked from the server when it is missing
  // (KPChildFrameMenuCommands.cpp).
  afx_msg void OnHelpTopics();
  // The online help page (InfoTree.ini, the profile's key name, or the built-in address), the
  // customer-service page in the user's browser, and the context-help mode (Shift+F1; with
  // Shift the object under the cursor is asked at once) (HelpCommands.cpp).
  afx_msg void OnUpdateOnlineHelp(CCmdUI* pCmdUI);
  afx_msg void OnOnlineHelp();
  afx_msg void OnServiceCenter();
  afx_msg void OnContextHelp();
  // Ctrl+Shift+Alt+F11: Setting\HqVersion.dat for the updater (VersionFile.cpp).
  afx_msg void OnMakeVersionFile();
  // The main frame's line-drawing bar, shown or hidden; its item is checked while it shows.
  afx_msg void OnDrawToolBar();
  afx_msg void OnUpdateDrawToolBar(CCmdUI* pCmdUI);
  // Command ranges whose handlers come with later work: they take the command and do nothing.
  afx_msg void OnLaterCommand(UINT nID);
  // ---- Report, block and indicator menus (commands/KPChildFrameReportCommands.cpp) ----
  // Report and block commands 26201-28401: a few of the frame's own, the others through the
  // report page's view (opened when the frame shows no page that takes them).
  afx_msg void OnReportCommand(UINT nID);
  afx_msg void OnUpdateReportCommand(CCmdUI* pCmdUI);
  // The placeholders 41223-41225 replaced by the blocks of block.1-block.3.
  afx_msg void OnUpdateBlockMenu(CCmdUI* pCmdUI);
  // "QEV_ALL_MENU_MSG": a block item of those menus opens its block on the report page.
  afx_msg LRESULT OnAllMenuMessageMsg(WPARAM wParam, LPARAM lParam) { return OnAllMenuMessage(wParam, lParam); }
  afx_msg void OnUpdateFinanceChart(CCmdUI* pCmdUI);
 public:
  virtual LRESULT OnAllMenuMessage(WPARAM wParam, LPARAM lParam);
  // The popup of an indicator-category button: the indicators of TechList.ini with their
  // descriptions (ids 1, 2, ...), or the Hong Kong sub-types for button 30049.
  int BuildIndicatorMenu(CMenu* pMenu, UINT nButton);
  // Command 30066: a block ("自选股" or the table's current tab) from a text file.
  void ImportBlockFromText();
  // The id of the last report command handled.
  UINT m_nLastReportCommand = 0;
 protected:
  // The information menu's commands (28490-28691): its fixed items, the news and custom items
  // of InfoTree.ini and the profile's links.
  afx_msg void OnBrowserCommandRange(UINT nID);
  void OnBrowserCommand(int nID);

 public:
  // Opens one link of InfoTree.ini or of the profile ("target;kind;..."): a program, a page
  // for the information page, or an information request for its section and key.
  void OpenWebLink(const CString& strValue, const CString& strSection, const CString& strKey) override;
  // Opens one link of ServiceTree.ini: a page, a formula, saved live commentary, or a request.
  void OpenServiceLink(const CString& strValue, const CString& strSection, const CString& strKey);
  // 28692-28712: the info-item sending dialog and the company-profile link menu.
  afx_msg void OnInfoMenuCommand(UINT nID);
  // 41122-41222: the links of ServiceTree.ini.
  afx_msg void OnServiceTreeCommand(UINT nID);

 protected:
  afx_msg void OnMainCommandRange(UINT nID);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg LRESULT OnAllMsgData(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDownloadDataMessageMsg(WPARAM wParam, LPARAM lParam) { return OnDownloadDataMessage(wParam, lParam); }
  afx_msg void OnUpdatePageList(CCmdUI* pCmdUI);
  afx_msg void OnUpdateWindowList(CCmdUI* pCmdUI);
  afx_msg void OnPageListCommand(UINT nID);
  afx_msg void OnWindowListCommand(UINT nID);
  afx_msg void OnNoCommand() {}
  afx_msg LRESULT OnRegisteredZero(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnInfoRequest(WPARAM wParam, LPARAM lParam);
  // Relays of the registered messages to the virtual functions above.
  afx_msg LRESULT OnCommDataMsg(WPARAM wParam, LPARAM lParam) { return OnCommData(wParam, lParam); }
  afx_msg LRESULT OnInitDataMsg(WPARAM wParam, LPARAM lParam) { return OnInitData(wParam, lParam); }
  afx_msg LRESULT OnWindowDataExchangeMsg(WPARAM wParam, LPARAM lParam) { return OnWindowDataExchange(wParam, lParam); }
  afx_msg LRESULT OnDownloadMessageMsg(WPARAM wParam, LPARAM lParam) { return OnDownloadMessage(wParam, lParam); }
  afx_msg LRESULT OnCompileDataMsg(WPARAM wParam, LPARAM lParam) { return OnCompileData(wParam, lParam); }
  afx_msg LRESULT OnCompileUpdateDataMsg(WPARAM wParam, LPARAM lParam) { return OnCompileUpdateData(wParam, lParam); }
  afx_msg LRESULT OnCompileDragDataMsg(WPARAM wParam, LPARAM lParam) { return OnCompileDragData(wParam, lParam); }
  afx_msg LRESULT OnGetMainDataMsg(WPARAM wParam, LPARAM lParam) { return OnGetMainData(wParam, lParam); }
  // "Info Module Operate Message": the operation 30786 asks for the page's info browser view.
  afx_msg LRESULT OnInfoModuleOperateMsg(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 public:
  // The page's main page view; set by the view itself through AttachCurrentView.
  CKPBaseView* m_pCurrentView = nullptr;
  // Every page view of the frame (CViewCutPage*); the array is owned, the views are not.
  CPtrArray* m_pFrameViews = nullptr;
  CWnd* m_pFirstView = nullptr;     // the default quote page's view (not owned)
  CWnd* m_pClientView = nullptr;    // the view OnCreateClient made (not owned)
  CSplitterWnd* m_pSplitter = nullptr;  // the search page's splitter; owned
  int m_nSearchPaneState = -1;
  int m_nTemplateId = -1;           // template command id of the page; -1 the default quote page
  CWnd* m_pFocusView = nullptr;
  HWND m_hFocusView = nullptr;
  CPageRecord m_PageRecord;         // the page's record, a copy
  CMapWordToPtr m_ChildWindows{10};  // child windows by id; 4096 is the first view
  // The page's own dialog bars by bar type (the right-hand bar of its stock pages); owned.
  CMapWordToPtr m_PageBars{10};
  BOOL m_bRightBarHidden = FALSE;   // the user hid the right-hand bar of this page
  StockRecord* m_pCurrentStock = nullptr;
  CDocument* m_pPageDocument = nullptr;
  CCutPageBox* m_pPageBox = nullptr;  // owned, made on first use by GetPageBox
  CPageToolBar m_wndPageToolBar;    // the page tool bar
  CPtrArray m_SplitViews;           // the page views of a split page, in tab order
  CString m_strPageName;            // the page record's name
  CString m_strDisplayTitle;        // the title the menu bar shows for the page

 private:
  // The steps of the main command switch.
  void DispatchMainCommand(UINT nID);
  void OnBarCommand(UINT nID);
  BOOL OnOptionOrKeyCommand(UINT nID, CViewCutPage* pPage);
  void OnPeriodCommand(UINT nID, CViewCutPage* pPage);
  BOOL OnTableCommand(UINT nID, CViewCutPage* pPage);
  void ApplyExRightsCommand(UINT nID, CViewCutPage* pPage);
  void OnFullScreenCommand();
  void ToggleWatchListEntry();
  void ReinitialiseData();
  void ShowConnectionMonitor();
  void ChangePassword();
  void RestoreDefaultTemplates();
  void OpenReportAnalysis(UINT nID, CViewCutPage* pPage);
  void BuildMultiDayMenu(CCmdUI* pCmdUI);
  LRESULT OnJobProgress(const INT32* pRecord);
  void RequestNoticeFiles();
  void ApplyWebButtonAddress();
  void OnUpdatePrompt(LPARAM lParam);
  void RefreshAllData(BOOL bWithReport);
  void OpenMarketIndexShortcut(UINT nID, CViewCutPage* pPage);
  void ShowIndicatorList(UINT nID);
  void ShowTitleBarMenu(UINT nID, CViewCutPage* pPage);
  void ChooseDisplayTemplate(UINT nID);
  void ToggleInfoTreeBar();
  void BuildStarMapAxisMenu(CCmdUI* pCmdUI);
  void BuildPageStyleMenu(CCmdUI* pCmdUI);
  void BuildHongKongIndexMenu(CCmdUI* pCmdUI);
  // The default page (template -1) with the security of the page (the current one when null)
  // loaded into it; that page, or null when it is this frame's own or did not open.
  CViewCutPage* OpenDefaultPageForStock(CViewCutPage* pPage);
  // The report's ranking items in place of a placeholder of the menu walk.
  void BuildRankingMenuItems(CCmdUI* pCmdUI);
  // The sub-types of the Hong Kong markets 0x2100 and 0x2200 appended as report commands; 0
  // when either market record is missing.
  int BuildHKRankingMenu(CMenu* pMenu);

 protected:
  // A popup of the frame's commands at a screen point; with TPM_RETURNCMD the chosen item's
  // id, 0 for none. Tests answer here.
  virtual UINT TrackFramePopup(CMenu& menu, CPoint point, UINT nFlags);

 private:

  BYTE* m_pDownloadBuffer = nullptr;  // the last inflated download block (OnDownloadMessage 1000)
};
