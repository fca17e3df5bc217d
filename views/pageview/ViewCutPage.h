// The page view of a page window: the view that a page frame creates for its page template
// and that hosts the page's content, one of a chart page object made by the chart library's
// page factory, a report table window, or two child page views split by a splitter (the
// page's units). It routes mouse, key, timer and data events to its content, keeps the
// page's data box, and is the base of most views of the program.
//
// The operations that derived views refine are virtual; the message map only forwards to
// them. Every handler first asks whether a table is shown, whether a page object exists and
// whether the windows it refers to are still windows, and otherwise does nothing.
#pragma once

#include <functional>

#include "app/views/KPBaseView.h"
#include "chartlib/views/PageView.h"

class CCutPageBox;
class CDlgFinanceExRight;
class CKPBase;
class CKPSplitViewBase;
class CQevCoolTab;
class CTableBaseWnd;
class ST_SplitterWnd;
class CKPChildFrame;
class StockRecord;
struct StockKey;

// The standard page name of a security's market for a page command (26201 report, 28402
// trade details, 28407 price table, 30012 technical analysis, 30013 intraday, 30014 company
// information) in the page naming style of the display options; 0 when the command has no
// standard page for the security (a stock-exchange index, or names switched off): the view
// then switches in place.
int GetMarketPageName(const StockKey* pKey, UINT nCommand, CString& strName);
// The commodity letters of a futures code; 0 outside the futures group or without letters.
BOOL GetFuturesCommodityCode(const StockKey* pKey, char* pOut, int nSize);

// The view's user messages.
enum : UINT {
  WM_PAGEVIEW_OPEN_REPORT = WM_USER + 100,  // wParam a report code: the report page opens
  WM_PAGEVIEW_SHIFT_MODE = WM_USER + 101,
  WM_PAGEVIEW_TO_PAGE = WM_USER + 102,      // to the page object's message handler
  WM_PAGEVIEW_DETACH_UNITS = WM_USER + 103,
  WM_PAGEVIEW_REDRAW = WM_USER + 104,
  WM_PAGEVIEW_IS_ACTIVE_FRAME = WM_USER + 105,
};

// Timers of the view: the automatic page turn (the other timer's id is the view's address).
enum : UINT_PTR { PAGEVIEW_TIMER_PAGE_TURN = 29803 };

// Templates of the table pages.
enum : int {
  TEMPLATE_REPORT = 26201,
  TEMPLATE_DETAIL = 26023,
  TEMPLATE_REPORT_ANALYSIS = 26024,
  TEMPLATE_SPLIT_PAGE = 26043,
  TEMPLATE_MULTI_CHART = 29856,
  TEMPLATE_INFO = 28491,
};

// The page-document format from which a page's units are kept with what they show: an
// analysis unit's flags and further tabs, a multi-chart page's grid.
constexpr short PAGE_FORMAT_UNIT_CONTENT = 5;

// The block that goes with a "Compile Drag Data" code other than 4103 to the page object.
#pragma pack(push, 1)
struct PageDragBlock {
  INT32 nSize;        // 14
  UINT16 nCode;       // the drag code
  const void* pData;  // the sender's data
};
#pragma pack(pop)

// A group of tab items: its name and its members, from a profile text "name,a,b;name2,c".
struct TabGroup {
  CString strName;
  CStringArray members;
};

class CViewCutPage : public CKPBaseView, public IPageView {
  DECLARE_DYNCREATE(CViewCutPage)
 public:
  CViewCutPage();
  ~CViewCutPage() override;

  // ---- Process-wide state ----
  // The view clicked last (cleared when a view detaches its units or is destroyed).
  static CViewCutPage* GetLastClickedView() { return s_pLastClicked; }
  // The modeless ex-rights dialog (owned) and a popup window that a click into a view closes.
  static CDlgFinanceExRight*& ExRightsDialog() { return s_pExRightsDialog; }
  static CWnd*& PopupWindow() { return s_pPopupWindow; }
  // The splitter's minimum row height and column width.
  static int s_nSplitMinRow;
  static int s_nSplitMinCol;

  // ---- View state ----
  // Clears the view's own members (the view object's part is the chart library's).
  virtual void InitViewState();
  // Frees the menu items, detaches the table, empties the object lists, releases the chart
  // pages, destroys the splitter, deletes the title strip and destroys the table windows.
  virtual void ReleaseViewState();
  // A split unit shut down by its splitter lets its pages go through the view state first:
  // the object list shows the pages the view owns, and they must be deleted once.
  void ShutdownViewObject() override;

  // ---- Accessors ----
  // The table window when a table is shown, else null.
  CTableBaseWnd* GetTableWnd();
  // The page frame's array of page views, or null outside a page frame.
  virtual CPtrArray* GetFrameViewList();
  // The main frame above the page frame, else null.
  CWnd* GetMainFrame();
  // The table's data request with the value for page kinds 1 and 2, else 0.
  int RequestTableData(int nValue);
  void RequestTableData() override { RequestTableData(0); }
  // The view that a command about the page's security acts on: the linked view, else this
  // view when it is auxiliary, else the page frame's first view.
  CViewCutPage* GetTargetView();
  CViewCutPage* GetFirstPane() const { return m_pFirstPane; }
  CViewCutPage* GetSecondPane() const { return m_pSecondPane; }
  ST_SplitterWnd* GetSplitter() const { return m_pSplitter; }
  CViewCutPage* GetLinkedView() const { return m_pLinkedView; }
  IPageView* GetLinkedPageView() override { return m_pLinkedView; }
  CWnd* GetPageWnd() override { return this; }
  CViewObject* GetPageObject() override { return this; }
  // Links the two views both ways; null unlinks both sides (a destroyed view unlinks first).
  CViewCutPage* SetLinkedView(CViewCutPage* pView);
  // The view's own data box when its view object is linked (styles 2, 0x1000000), else the
  // page frame's; null without either.
  CCutPageBox* GetDataBox();
  int GetPageId() const { return m_nPageId; }
  void SetPageId(int nId) { m_nPageId = nId; }
  // Takes a splitter and its two units (the view owns the splitter).
  void AttachUnits(ST_SplitterWnd* pSplitter, CViewCutPage* pFirst, CViewCutPage* pSecond, int nLayoutKind);
  int GetLayoutKind() const { return m_nLayoutKind; }

  // ---- Window-table operations ----
  // A pane's zoom request (WM_KEYDOWN with key 0x400 or 0x401, lParam the address of its
  // first request node) goes whole to the page's notification operation: the key message's
  // repeat count and flags could not carry the address.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnInitialUpdate() override;
  void OnDraw(CDC* pDC) override;
  void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
  void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  void OnLButtonDblClk(UINT nFlags, CPoint point) override;
  void OnRButtonDown(UINT nFlags, CPoint point) override;
  // The requests of the hosted pages: 30010 a tip with a title and a text, 28716 the period
  // statistics of the page, "QEV_OPEN_DETAIL_REPORT" the detail (kind 97, or 101 from a K-line
  // page) or price table (kind 98) of the page's security; others as the base.
  LRESULT ExecutePanelCommand(int nCommand, void* pRecord) override;
  // After the base, the release asks for the context menu as the system does.
  void OnRButtonUp(UINT nFlags, CPoint point) override;
  void OnContextMenu(CWnd* pWnd, CPoint point) override;
  // "QEV Comm Data" reaches the content through OnDataPacket.
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam) override;
  // Offers the data to this view, then to every other live view of the frame, then to the
  // linked view; exceptions are dropped.
  virtual void BroadcastData(WPARAM wValue, LPARAM lRecord);
  // The walk up to the page frame: the window just below it when that is a page view.
  CKPBaseView* GetOwnerCutPage() override;

  // ---- Own operations ----
  virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);
  virtual void OnDestroy();
  virtual void OnMouseMove(UINT nFlags, CPoint point);
  virtual void OnSize(UINT nType, int cx, int cy);
  virtual void OnTimer(UINT_PTR nIDEvent);
  // The wheel: passed to the page view under the mouse (marked 0xF000 so that it is not
  // passed on again); on a chart page one PageUp or PageDown per notch, on a table one Up or
  // Down.
  virtual BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  // Starts (1) or stops (any other value) the automatic page turn: timer 29803 with the period
  // of setting 26165 in seconds. 0 without a page object.
  int EnableAutoPageTurn(int nOn);
  virtual int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  // System keys without Alt are the page's own keys (WM_KEYDOWN to the view, as a key handed
  // on); keys held with Alt stay the system's. F10 is offered to the objects and the page frame
  // first, as in every view; when neither hands it on, the view opens the company information.
  virtual void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  // "Compile Drag Data". Code 4103 hands a K-line page an indicator combination (a
  // CFavoriteItemArray).
  virtual LRESULT OnDragData(WPARAM wCode, LPARAM lData);
  // The bands of an indicator set saved in the program's profile ("KLINE,MA;VOL;MACD;"), one
  // description per band; their number.
  int ReadIndicatorGroup(LPCSTR pszSection, LPCSTR pszKey, CStringArray* pList) override;
  // The context menu at a screen point (key or button).
  void OnContextMenuAt(CPoint point) override;
  // The general context menu of the view; nothing here.
  // Without a page object: on a table page, the detail commands of its security ("买卖盘明细"
  // and, on the bid/ask history, its day commands).
  virtual void ShowGeneralContextMenu(CPoint point);
  // 26233 (Ctrl+P): the bid/ask history of the table's security (else the view's) in the
  // detail page.
  virtual int OpenBookDetail();
  // 26217, 26234, 26235 for a bid/ask history shown in the view's table; FALSE otherwise.
  virtual BOOL OnBookDayCommand(UINT nID);
  // WM_USER+100 to +105.
  virtual LRESULT OnOpenReportByCode(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnShiftModeMessage(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnPageObjectMessage(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnDetachUnits(WPARAM wParam, LPARAM lParam);
  // Opens the report page of a report command (26201-26221); 1 when opened.
  virtual int OpenReportPage(UINT nCommand);
  // Commands 57602-57604 for the page's printable figure: handled only when there is one.
  virtual BOOL OnFilePrintCommand(UINT nID);
  // The page's printable figure; none until the page objects offer one.
  virtual CKPBase* GetPrintFigure() { return nullptr; }
  // The frame's view list again: empties it and registers the document's page views of the
  // frame, numbers the units and gives the frame an active view again.
  virtual void ReattachFrameViews();
  virtual CKPChildFrame* GetParentChildFrame();
  virtual CKPChildFrame* GetPageFrame() { return GetParentChildFrame(); }
  // The page frame's content view, else null.
  virtual CWnd* GetFrameContentView();
  // Data for the content: a connection-3 notice of code 4 goes to every object as a notice;
  // any other record to the shown table (its answer), or to every object that takes data
  // (-2); -2 without a page object.
  int OnDataPacket(WPARAM wValue, LPARAM lRecord) override;
  // Whether the record is a notice of the info-service connection (connection 3).
  virtual BOOL IsInfoNotice(LPARAM lRecord);
  virtual BOOL IsChartPage();
  virtual BOOL IsChartPageOf() { return IsChartPage(); }
  BOOL IsActiveUnit() override;
  virtual BOOL IsEmptyView();
  virtual BOOL AreAllUnitsActive();
  // 1 when the splitter is a live window; a splitter whose window is gone is deleted.
  virtual BOOL HasSplitter();
  // A unit whose row or column is at its minimum, or inside such a container.
  virtual BOOL IsHiddenUnit();
  void RefreshView(CPoint point) override;
  // Removes the first view of the array whose self key is the key; that view or null.
  static CViewCutPage* RemoveFromList(CPtrArray* pViews, void* pKey);
  // The page-kind menu of the page type, -1 when none.
  virtual int GetPageMenuId();
  // Installs the view's own page parameters, lays out and repaints.
  virtual void ApplyPageParams();
  // The table grid when the view is the frame's focus view.
  virtual CWnd* GetTableGrid();
  virtual int ForwardTableCommand(int a, int b, int c, int d);
  virtual BOOL IsAuxiliaryView() { return FALSE; }
  BOOL IsFocusView() override;
  virtual BOOL IsLinkedOrUnitView();
  // Page frame commands the keys send; 1024 (handled), nothing without a frame.
  int SendTradeCommand();
  int SendWatchListCommand();

  // ---- View-object operations ----
  PageParams* GetPageParams() override;
  BOOL AcceptsPageType(int) override { return TRUE; }
  int GetPageKind(const PageParams* pParams) override;
  BOOL IsTableShown() override;
  // The shown table's focus row security (null without a table or a focus row): what the
  // page's commands (F10, the intraday and the technical page) act on over a report.
  StockRecord* GetTableStock() override;
  CWnd* GetTableWindow() override;
  void SetViewTitle(LPCSTR pszText, const StockKey* pKey) override;
  CWnd* GetTitleStrip() override { return m_pTitleStrip; }
  CWnd* GetTabPageWnd(DWORD_PTR dwData) override { return GetTabPage(dwData); }
  BOOL CollapseListPane() override { return FALSE; }
  // Passes two values to the shown table; nothing for a page object.
  void OnTableHook(WPARAM wParam, LPARAM lParam) override;
  CPtrArray* GetStockList(int nIndex) override;
  int BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths, CPtrArray* pStocks,
                   int nFlags, LPARAM lArg) override;
  // The factory's table pages (1-5, 7: report tables; 9: the comprehensive ranking; 11: the
  // multi-stock page; 12: the information page's window).
  LRESULT FactoryHook(int nHook, StockRecord* pStock) override;
  // The page object takes the rectangle (empty: the client area), or the shown table is moved
  // to the client area less the margins when its size changed.
  virtual void Layout(const CRect& rect, int nFlags);
  void Relayout() override { Layout(CRect(0, 0, 0, 0), 0); }
  void Redraw() override;
  virtual void DetachTable(int nArg);
  virtual void OnActivateTable();
  virtual void OnShowContent(int nShow);
  int OpenGannParamDialog(int nRequest, void* pParams) override;
  CViewObject* GetLinkedMainView() override { return m_pLinkedView; }
  int PassStockToLinkedView(const StockRecord* pRecord) override;
  // The views that follow this one (its link group, or the page's views when the host
  // broadcasts) show its current security; nothing for a view that follows a linked view.
  void PassStockToFollowers();
  // A chart page tells the view the security it now shows (a Page Up or Down of its own, a
  // security chosen in it): the page parameters name it, so that the page commands, the saved
  // page and the way back open that security; the page title follows.
  void SetCurrentRecord(const StockRecord* pRecord) override;
  virtual int ShowMultiStockPage(const PageParams* pParams);
  // Builds a grid of units of a class for a command; 0 here (the multi-chart view builds).
  virtual int CreateUnitGrid(UINT nCommand, const PageParams* pParams);
  virtual CString GetContentName();
  virtual BOOL CanShowPageParams(const PageParams*) { return TRUE; }
  virtual BOOL IsSpecialPage() { return m_PageParams.type == 272; }
  virtual BOOL IsNotSelectionMode() { return !IsPageMode2(); }
  // The data box: the view's own for styles 2 and 0x1000000, else the frame's.
  virtual CCutPageBox* ShowDataBox(const CStringArray* pTexts, const StockRecord* pRecord, DWORD dwFlags);
  CCutPageBox* GetOwnDataBox() const { return m_pDataBox; }

  // ---- Table pages ----
  virtual int ShowReportTable(const PageParams* pParams);
  virtual int ShowDetailTable(const PageParams* pParams);
  virtual int ShowAnalysisTable(const PageParams* pParams);
  virtual int ShowReportTableB(const PageParams* pParams);
  virtual CViewCutPage* OpenMultiChartPage(const PageParams* pParams);
  virtual int OpenParamsInTemplate(const PageParams* pParams, int nTemplate, BOOL bRedraw);
  virtual int ShowParamsInDetailTemplate(const PageParams* pParams, int nTemplate, BOOL bRedraw);
  virtual CViewCutPage* ShowComprehensiveRanking(const PageParams* pParams);
  virtual CViewObject* ShowInfoPage(const PageParams* pParams);
  virtual void OpenBlockPageFromTable(int nCode);
  // Shows the parameters in a table window of the member (reused when still a window, else
  // made of the class); 1 when shown.
  int InstallTablePage(CTableBaseWnd*& pMember, CRuntimeClass* pClass, int nTemplate, const PageParams* pParams);
  void DestroyTableWindows();
  // The unit view that the multi-chart view gives for its pane set-up; null here.
  virtual CViewCutPage* GetUnitView() { return nullptr; }
  // The page frame of a template, opened or activated (created when needed); null on failure.
  CKPChildFrame* OpenTemplatePage(int nTemplate) { return OpenTemplateFrame(nTemplate, TRUE); }

  // ---- Page kinds and securities ----
  // Command 30012: the technical-analysis page of a security (null: the view's), in its
  // market's standard page when there is one, else in place or in the default page.
  int OpenPageFile(StockRecord* pRecord) override;
  // The moving-average groups of the formulas "ma", "ma1" ... "ma9" as items 29233 upward in
  // place of the menu's items from the walk's position; "无均线" (29244) when there is none.
  virtual void BuildMaGroupMenu(CCmdUI* pCmdUI);
  // Command 30013: the intraday page of the view's security.
  virtual void OnIntradayCommand();
  // The page kind of a command (30013, 30024, 30038, 30074-30080, 29858, 29937-29947) for a
  // security (null: the view's), in the frame given, else in the default page.
  virtual BOOL SwitchStockPage(StockRecord* pRecord, UINT nCommand, CKPChildFrame* pFrame);
  BOOL SwitchPageByCommand(UINT nCommand, CKPChildFrame* pFrame) { return SwitchStockPage(nullptr, nCommand, pFrame); }
  // The view shows another security; the page kind follows it where the page type says.
  // 0 while a table is shown or without a record.
  int ChangeStock(StockRecord* pRecord, DWORD dwFlags, int nIgnored, CPtrArray* pStocks) override;
  // F7 and F8: the technical page of the view's security one period back or on.
  virtual int MakeTechPageParamsPrev(int nIgnored, int a, int b);
  virtual int MakeTechPageParamsNext(int nIgnored, int a, int b);
  // The index pages in their order, and the index pages of one exchange in a ring.
  virtual int NextIndexPage(CViewCutPage* pView);
  virtual int PrevIndexPage(CViewCutPage* pView);
  virtual int NextExchangePage(CViewCutPage* pView);
  virtual int PrevExchangePage(CViewCutPage* pView);
  CString GetTitle() override;
  // A printed page is headed by what the page shows: its security and kind of page.
  CString GetPrintTitle() override;
  // A new page (another security, chart kind or period) renames the main title when this is
  // the page the active frame shows.
  void AfterPageChange() override;
  // The page frames show a security's technical page in the view.
  virtual void ShowTechPageForStock(const StockRecord* pRecord);

  // ---- Keys ----
  int OnViewKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  // A key for the page object; -40003 from it is F5.
  virtual int OnPageKey(UINT nChar, UINT nRepCnt, UINT nFlags);
  // F5: the intraday page and the technical page of the security in turn. 1024 when another
  // page opened, -1 after the intraday command, 1 when the view's page parameters changed
  // (the caller rebuilds the page), 0 when the page type has none.
  virtual int ToggleChartKind(int nIgnored);
  // F6: the watch-list report; 1024.
  virtual int OpenWatchListPage();
  // F10: the company information of the security; 1024.
  virtual int OpenCompanyInfo();
  // Enter: what the user typed into the keyboard wizard. A result code for OnViewKeyDown.
  virtual int ExecuteWizardInput();
  // F1 and F2: the detail page and the price table of the security; 1024.
  virtual int OpenDetailPage(CViewCutPage* pCur);
  virtual int OpenPriceTablePage(CViewCutPage* pCur);
  // F3 and F4: the Shanghai and Shenzhen leading indicators; 1024.
  virtual int OnHotKeyF3();
  virtual int OnHotKeyF4();
  // Esc after the keys had nothing to do, the first step that applies: hiding a shown data
  // box, a table's Esc, company information back to its market's report, else the next page
  // window. Non-zero when something took the key.
  virtual int OnEscapeKey(int nArg);
  // Shortcut-key actions that are the page view's keys.
  int OnToggleDayIntraday(UINT) override { return ToggleChartKind(0); }
  int OnWatchListBlock(UINT) override { return OpenWatchListPage(); }
  int OnSecurityProfile(UINT) override { return OpenCompanyInfo(); }

  // ---- Units ----
  // The view becomes a container of two page views (1 above each other, 2 side by side):
  // the first shows the view's page, a second column gets 180 pixels. 1 when made.
  virtual int CreateDefaultSplit(int nLayoutKind);
  // An empty view is cut into two equal empty units. 1 when made.
  virtual int SplitUnit(int nLayoutKind);
  // The container's unit pointer to the old view points at the new one; 1 when replaced.
  virtual int ReplacePane(CViewCutPage* pOld, CViewCutPage* pNew);
  // The pane takes the whole container (flag 1), or gives it to the other unit (0).
  virtual int MaximisePane(CViewCutPage* pPane, int nFlag);
  // Every container up from the view maximises the unit the view is in.
  virtual void MaximiseUnitChain();
  // The container closes: the remaining unit takes its place and the other goes.
  virtual int CloseUnit(CViewCutPage* pRemaining);
  // The view cut in two with its page moved into the unit that stays (first when bAfter);
  // the new empty unit, or null.
  virtual CViewCutPage* InsertUnit(int nLayoutKind, BOOL bAfter);
  // The unit goes and the other unit of its container takes the container's place.
  virtual int DeleteUnit();
  // The unit is maximised, or restored, in every splitter up to the page frame.
  void ToggleUnitMaximised();
  // The unit menu (29982 left, 29983 right, 29984 above, 29985 below, 29986 delete, 29987
  // maximise or restore) on the unit the user clicked last in this page, else this view.
  virtual int OnUnitCommand(UINT nCommand);
  // The units depth first, first before second: numbered from nCounter + 1 and listed (or
  // taken off the frame's view list).
  // A unit without units of its own then makes the page it shows the frame's active view
  // when that page is an intraday or K-line chart or a report of type 130.
  void AttachUnitsTo(CPtrArray* pList, BOOL bAttach, int& nCounter);
  // Makes the page-parameter source view the frame's active view (only a chart of page type
  // 96, 105 or 130 with bChartsOnly); FALSE when nothing changed hands.
  BOOL ActivateSourceView(BOOL bChartsOnly);
  // The multi-stock grid setting "rows*columns": fewer than two numbers give 2 x 3, a
  // single cell 1 x 2. FALSE when the setting was not two numbers.
  static BOOL ParseGridSetting(const CString& strSetting, int& nRows, int& nCols);
  // The rows and columns of a unit-grid command (26227/27331 3 x 3, 29856 setting 26187,
  // 29857 2 x 4); FALSE for other commands.
  static BOOL GetUnitGridSize(UINT nCommand, int& nRows, int& nCols);

  // ---- Services ----
  // The export dialog, the confirmation, then the table's text, the view's picture or the
  // page's own export.
  void ExportToFile() override;
  // Command 30072 on a K-line page: the local file of the period is deleted and asked anew.
  afx_msg void OnRebuildPeriodData();
  // The local data type and multiplier of a period; FALSE for periods without a file.
  static BOOL GetPeriodDataType(int nPeriod, WORD& wType, WORD& wMultiplier);
  // The neighbouring security: a security of the gold block steps through that block, any
  // other through the page's list.
  StockRecord* NextStock(const StockRecord* pFrom, BOOL bForward) override;
  // The groups of a profile text under a section and key, appended as TabGroup objects;
  // the number of groups.
  virtual int LoadTabGroups(LPCSTR pszSection, LPCSTR pszKey, CPtrArray* pGroups);
  static int ParseTabGroups(const CString& strText, CPtrArray* pGroups);
  // Mode 1: the finance and ex-rights dialog, modal; else the one modeless "高级复权"
  // window of the program, given the security. 0 without a security.
  virtual int ShowExRightsDialog(int nMode, StockRecord* pStock);
  // The page frame's data request for the view's page (page kind 0: the view's own); with a
  // flag only while display option 0x20000000 is on. 1 when asked.
  virtual int RequestPageData(int nFlag, int nIgnored, int nPageKind);
  // The requests of the page objects that need the view (they come as view commands and as
  // panel commands): 28741 the indicator list of a pane's title button (32 a menu, 128 the
  // title icons, 256 the list), 30018 the trading window's place, 40003 the past-date window,
  // 40007 the right-hand web window, 28729 the data maintenance of a security. TRUE when the
  // code is one of them, with its answer.
  virtual BOOL OnPageObjectRequest(int nCode, void* pData, LRESULT& lResult);
  // The trading window (the outside library's), made over the target view on first use,
  // else shown or hidden. 1 when there is one.
  virtual int ToggleTradeWindow();
  static HWND& TradeWindow();
  // A chosen item of the view's item list: a formula goes to the page frame (4098), a command
  // to the page frame, an item with a menu shows it; any other item applies the formula
  // groups stored for its name under "Tab公式分组". 1 when something was done.
  virtual int OnTabItemCommand(int nItem, CQevCoolTab* pList);
  // The view's own item list, null without one.
  virtual CQevCoolTab* GetOwnItemList() { return nullptr; }
  // Appends an item (style: the bar's item flags; kind: its key; data: its value) to the list
  // (the view's own when none is given), selecting it on request; 1, or 0 without a list.
  int AppendListItem(LPCSTR pszText, DWORD_PTR dwData, int nKind, BOOL bSelect, UINT nStyle, CQevCoolTab* pList);
  // The figure of a right-hand panel of the target view (40004; 40008 and 40041 through their
  // sub-panel), or for an auxiliary view without one its K-line page (40003); else null.
  CKPBase* FindFigure(int nId);
  // The active page frame's title: the page's name with the view's content, or
  // "基本面分析" in the fundamental-analysis title mode.
  virtual void UpdatePageTitle(int nMode);
  // A page's request to its view: 30019 the ex-rights window, 26006/26009/26080 a menu at
  // the cursor; others as the base.
  int OnViewCommand(UINT nCommand, LPARAM lArg) override;
  static void FreeTabGroups(CPtrArray& groups);

  // ---- Context menus ----
  // The report-table menu (hint 31906: the menu of a table asked for on its own) at a screen
  // point.
  virtual void ShowTableContextMenu(UINT nHint, int x, int y);
  // The chart menu of the page kind at a screen point; nExtra lets the right-panel menu offer
  // the trading window's orders.
  virtual void ShowChartContextMenu(int x, int y, int nExtra);
  // The popup of the page kind loaded into the menu (block lists made go into the list); the
  // menu's handle, or null when the kind has none.
  virtual HMENU BuildPageKindMenu(CMenu* pMenu, CPtrArray* pMadeMenus);
  // The page-kind popup as MenuItemRecord entries (kept by the view until the next call);
  // with a page object its own menu is shown at the point instead and null comes back.
  virtual BYTE* GetMenuItemList(POINT* pPoint, int* pCount);
  // Enabled by the page object's answer while it is the view's object.
  virtual void IsPageObjectCommandEnabled(CCmdUI* pCmdUI);
  virtual void FillIndicatorSubMenus(CMenu* pMenu);
  virtual void FillCommonIndicatorMenu(CMenu* pMenu);
  virtual void FillMaGroupMenu(CMenu* pMenu);
  virtual void FillIndicatorChartMenu(CMenu* pMenu);
  // Tracks a page menu at a screen point and runs the chosen command through the view, then
  // the page frame; tests take the menu instead through the tracker.
  UINT TrackPageMenu(CMenu* pPopup, CPoint point);
  void RunMenuCommand(UINT nCommand);
  static std::function<UINT(CViewCutPage*, CMenu*, CPoint)>& PageMenuTracker();
  // The caption strip of a split unit over the unit's content; the pixels it takes.
  int PlaceCaptionStrip(CWnd* pContent);

  // ---- Chart, indicator and report commands ----
  // Market, block, category and special reports, ranking pages and their page commands.
  virtual void OpenReportPageByCommand(UINT nID);
  virtual void OnQuickAnalysisCommand(UINT nID);
  virtual void OnUpdateQuickAnalysis(CCmdUI* pCmdUI);
  virtual void OnPageObjectCommand(UINT nID);
  virtual void OnUpdateChartCommand(CCmdUI* pCmdUI);
  virtual void OnIndexPageCommand(UINT nID);
  virtual void OnCommonIndicatorCommand(UINT nID);
  virtual void OnIndicatorChartCommand(UINT nID);
  virtual void OnMaGroupCommand(UINT nID);
  virtual void ForwardCommandToTarget(UINT nID);
  virtual void OnUpdateRightPanelCommand(CCmdUI* pCmdUI);
  // The settings hook of the right-panel commands: -1 here, 40008 in the right-panel view.
  virtual int GetPageSettingsHook() { return -1; }
  // Shows the tick-chart refusal; tests answer it.
  virtual void ShowCommandRefusal(LPCSTR pszText);

  // ---- Page documents ----
  void Serialize(CArchive& ar) override;
  virtual void SerializeViewState(CArchive& ar);
  virtual void SerializeUnit(CArchive& ar);
  // Reads a content class name and shows content of that class; the created view or null.
  virtual CViewCutPage* CreateContentFromArchive(CArchive& ar, int nFlag);
  virtual int BuildSplitterFromArchive(CArchive& ar, int nLayoutKind);
  // The view whose page parameters the document keeps; none here.
  virtual CViewCutPage* GetParamSourceView() { return nullptr; }
  // A child view of a named class; none here (the tabbed views make one).
  virtual CViewCutPage* CreateChildViewByClass(CRuntimeClass*, LPCSTR) { return nullptr; }
  // The page view of a tab-bar item's data when the view keeps tab pages in page documents
  // and the data is one of its tabs; null otherwise.
  virtual CViewCutPage* GetTabPage(DWORD_PTR) { return nullptr; }
  // A tab of the view's tab bar in a page document: storing writes the tab's page (pTab),
  // loading makes the tab again with its caption and reads its page. FALSE when the view
  // keeps no pages in tabs (nothing is written or read then).
  BOOL SerializeTabPage(CArchive&, CWnd*, LPCSTR) override { return FALSE; }
  // The enclosing split view's link group, 0xFFFF without one.
  virtual WORD GetLinkGroup();
  virtual void SetLinkGroup(WORD wGroup);

  // ---- Link groups ----
  // The analysis unit the view belongs to: the view itself or its nearest ancestor of the
  // split-view class, looked for up to the first splitter window; null outside a unit.
  CKPSplitViewBase* GetEnclosingSplitView();
  // Whether the view's unit carries the group number (the low 16 bits of n).
  virtual BOOL IsInLinkGroup(int nGroup);
  // The numbers of the views that follow this view's security, as decimal texts: the page's
  // member list under the view's group number when the page settings hold one, else every
  // view of the page frame that takes part in linking (each number once). Their count.
  virtual int GetGroupMembers(CStringArray& members);
  // The first view of the frame's list that takes part in linking, shows something of its
  // own (a unit cut in two keeps the number it had) and carries the number.
  virtual CViewCutPage* FindGroupView(LPCSTR pszNumber);
  // Every member's shown page view runs the broker display command; the member count.
  virtual int BroadcastToGroup(int a, int b, int c);
  // The members change to the security (codes 13 and 34; 41 changes nothing) and their data
  // requests go out together, with nSend as one batch sent at once; the member count, 0
  // without a page frame.
  virtual int BroadcastStockToGroup(int nCode, StockRecord* pRecord, int nSend);
  // A view linked to this one follows a security chosen here, with its right-hand panel in
  // a panel mode. The page frame's focus view becomes pWindow first. With a panel on the
  // target view: a new market group or another mode switches the panel (on a chart page),
  // the page asks for its data again, and without nFlag a security the panel does not show
  // yet is shown there (1); with nFlag the answer is 1 when a chart page's panel changed.
  // Without a panel the target view installs the security and is laid out (0). The frame's
  // data window (4096) takes the security too. 0 without a linked view.
  virtual int SyncLinkedView(int nPanelMode, StockRecord* pRecord, int nFlag, CWnd* pWindow);
  // The right-hand panel's part in linking (the view object's panel manager): whether there
  // is one, its mode, its security, showing a security and switching its mode.
  virtual BOOL HasLinkPanel();
  virtual int GetLinkPanelMode();
  virtual StockRecord* GetLinkPanelStock();
  virtual void ShowInLinkPanel(StockRecord* pRecord);
  virtual void SetLinkPanelMode(int nMode);
  // Commands 29988-29990 go to the view's right-hand column; 1.
  virtual int OnBrokerDisplayCommand(int nCommand, int b, int c);
  // Whether the view broadcasts its security to its link group: its view object keeps its
  // own data box (style 2 or 0x1000000), as the units of a split page do.
  BOOL IsGroupLinked();
  // Whether the view is left out of link groups (style 2048 on it or its unit).
  BOOL IsLeftOutOfGroups();

  // ---- Kept by earlier callers ----
  int RefreshPage(WPARAM wCode, LPARAM lData) override;
  virtual int SwitchPageKind(int nKind);
  virtual int GetPageType() { return m_PageParams.type; }
  BOOL IsPageType(int nType) { return GetPageType() == nType; }

  // ---- What the page's content asks of its view (IPageView) ----
  BOOL ShowStockPage(StockRecord* pRecord) override { return SwitchStockPage(pRecord, 0, nullptr); }
  void GetViewClientRect(CRect* pRect) override { CKPBaseView::GetViewClientRect(pRect); }
  BOOL IsZoomedSplitUnit() override;

 protected:
  // The page frame that shows a template: the open one (activated), else a new one.
  virtual CKPChildFrame* OpenTemplateFrame(int nTemplate, BOOL bCreate);
  // Whether the context-help mode of the display options is on.
  static BOOL IsContextHelpMode();
  static BOOL IsLiveWnd(const CWnd* pWnd) { return pWnd && ::IsWindow(pWnd->GetSafeHwnd()); }

  afx_msg int OnCreateStub(LPCREATESTRUCT lpCreateStruct) { return OnCreate(lpCreateStruct); }
  afx_msg void OnDestroyStub() { OnDestroy(); }
  afx_msg void OnMouseMoveStub(UINT nFlags, CPoint point) { OnMouseMove(nFlags, point); }
  afx_msg void OnRButtonDownStub(UINT nFlags, CPoint point) { OnRButtonDown(nFlags, point); }
  afx_msg void OnSizeStub(UINT nType, int cx, int cy) { OnSize(nType, cx, cy); }
  afx_msg void OnTimerStub(UINT_PTR nIDEvent) { OnTimer(nIDEvent); }
  afx_msg BOOL OnMouseWheelStub(UINT nFlags, short zDelta, CPoint pt) { return OnMouseWheel(nFlags, zDelta, pt); }
  afx_msg void OnSetFocusStub(CWnd* pOld) { CKPBaseView::OnSetFocus(pOld); }
  afx_msg void OnSysKeyDownStub(UINT nChar, UINT nRepCnt, UINT nFlags) { OnSysKeyDown(nChar, nRepCnt, nFlags); }
  afx_msg int OnMouseActivateStub(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
    return OnMouseActivate(pDesktopWnd, nHitTest, message);
  }
  afx_msg LRESULT OnDragDataStub(WPARAM wParam, LPARAM lParam) { return OnDragData(wParam, lParam); }
  afx_msg BOOL OnFilePrintCommandStub(UINT nID) { return OnFilePrintCommand(nID); }
  afx_msg LRESULT OnOpenReportStub(WPARAM wParam, LPARAM lParam) { return OnOpenReportByCode(wParam, lParam); }
  afx_msg LRESULT OnShiftModeStub(WPARAM wParam, LPARAM lParam) { return OnShiftModeMessage(wParam, lParam); }
  afx_msg LRESULT OnPageObjectStub(WPARAM wParam, LPARAM lParam) { return OnPageObjectMessage(wParam, lParam); }
  afx_msg LRESULT OnDetachUnitsStub(WPARAM wParam, LPARAM lParam) { return OnDetachUnits(wParam, lParam); }
  afx_msg LRESULT OnRedrawMessage(WPARAM, LPARAM) {
    Redraw();
    return 0;
  }
  afx_msg LRESULT OnIsActiveFrameMessage(WPARAM, LPARAM);
  afx_msg void OnTechAnalysisCommand() { OpenPageFile(nullptr); }
  afx_msg void OnBookDetailCommand() { OpenBookDetail(); }
  // 28408 "大单...": the one big-order window.
  afx_msg void OnMassDataCommand();
  afx_msg BOOL OnBookDayCommandStub(UINT nID) { return OnBookDayCommand(nID); }
  afx_msg void OnUpdateBookDayCommand(CCmdUI* pCmdUI);
  afx_msg void OnIntradayCommandStub() { OnIntradayCommand(); }
  afx_msg void OnPageKindCommand(UINT nID);
  afx_msg void OnPanelCommand(UINT nID);
  // Installs switched page parameters in this view with the trend styles of a command.
  void InstallSwitchedPage(const PageParams& params, UINT nCommand, BOOL bTrendStyles, BOOL bAllowTick);
  // The view's page parameters rebuilt in another view (the keys' result), keeping its list.
  void RebuildPageIn(CViewCutPage* pCur);
  BOOL SwitchStockPageFrom(StockRecord* pRecord, UINT nCommand, CKPChildFrame* pFrame, CKPChildFrame* pActive);
  // Enter with a security chosen in the keyboard wizard: the page of that security.
  int ShowWizardStock(CViewCutPage* pCur, StockRecord* pStock);
  void DeliverStockToLinks(StockRecord* pStock);
  // After a key stepped the page to another security than `before`: the page's title and the
  // linked views (the right-hand column) show the new one.
  void FollowSteppedStock(const StockKey& before);
  // A splitter of two page views in the view (the first of the class); null on failure.
  ST_SplitterWnd* MakeUnitSplitter(int nLayoutKind, CRuntimeClass* pFirstClass);
  // The class of the units the view is cut into.
  CRuntimeClass* GetUnitClass();
  // The indicator popup of a pane's title button, at the cursor.
  void ShowIndicatorListMenu();
  // The right-hand web window (id 10163) showing the page "右边小图htm" of FilterMenu.cfg.
  HWND CreateRightWebView();
  // The export's file dialog and its confirmation; tests answer them.
  virtual BOOL AskExportFile(CString& strPath, int& nType);
  virtual int AskExportQuestion(const CString& strQuestion);
  virtual void ShowShiftModePrompt();
  // The securities of the gold block, read once.
  CPtrArray& GoldList();
  // Opens a standard page by name for a security; the frame, or null after the message.
  CKPChildFrame* OpenNamedPage(const CString& strName, const StockKey& key);
  // The page record's own menu shown by the page frame; FALSE when it names none.
  BOOL ShowPageRecordMenu(CPoint point);
  CMenu* LoadPageMenu(CMenu& menu, UINT nId);
  CMenu* FindAddToBlockMenu(CMenu* pPopup);
  void ApplyWatchListRule(CMenu* pPopup);
  void AddGridItems(CMenu* pPopup, CWnd* pGrid, UINT nHint);
  int PageObjectMenuId(int x, int y);
  afx_msg void OnQuickAnalysisStub(UINT nID) { OnQuickAnalysisCommand(nID); }
  afx_msg void OnUpdateQuickAnalysisStub(CCmdUI* pCmdUI) { OnUpdateQuickAnalysis(pCmdUI); }
  afx_msg void OnPageObjectCommandStub(UINT nID) { OnPageObjectCommand(nID); }
  afx_msg void OnUpdateChartCommandStub(CCmdUI* pCmdUI) { OnUpdateChartCommand(pCmdUI); }
  afx_msg void OnIndexPageCommandStub(UINT nID) { OnIndexPageCommand(nID); }
  afx_msg void OnCommonIndicatorStub(UINT nID) { OnCommonIndicatorCommand(nID); }
  afx_msg void OnIndicatorChartStub(UINT nID) { OnIndicatorChartCommand(nID); }
  afx_msg void OnMaGroupStub(UINT nID) { OnMaGroupCommand(nID); }
  afx_msg void OnRightPanelStub(UINT nID) { ForwardCommandToTarget(nID); }
  afx_msg void OnUpdateRightPanelStub(CCmdUI* pCmdUI) { OnUpdateRightPanelCommand(pCmdUI); }
  DECLARE_MESSAGE_MAP()

 public:
  // ---- Members, in order ----
  DWORD m_splitInfo[4] = {};       // the splitter geometry saved in the page document
  void* m_pSelfKey = nullptr;      // the view's identity in view lists
  CViewCutPage* m_pFirstPane = nullptr;   // first unit (top or left); owned by the splitter
  CViewCutPage* m_pSecondPane = nullptr;  // second unit (bottom or right)
  CViewCutPage* m_pLinkedView = nullptr;  // a view of another frame that follows this one
  CTableBaseWnd* m_pTableWnd = nullptr;   // the table window shown, or null
  ST_SplitterWnd* m_pSplitter = nullptr;  // owned
  CCutPageBox* m_pDataBox = nullptr;      // the view's own data box (owned)
  CTableBaseWnd* m_pReportTableB = nullptr;   // page type 131 (owned)
  CTableBaseWnd* m_pReportTableA = nullptr;   // page types 130, 272 and 153 (owned)
  CTableBaseWnd* m_pExtraTable = nullptr;     // owned
  CTableBaseWnd* m_pDetailTable = nullptr;    // detail pages (owned)
  CTableBaseWnd* m_pAnalysisTable = nullptr;  // report analyses (owned)
  BYTE m_bAutoPageTurn = 0;
  CWnd* m_pTitleStrip = nullptr;   // made by derived views; deleted at release
  int m_nPageId = -1;
  BYTE* m_pMenuItems = nullptr;    // owned
  int m_nMenuItems = 0;
  int m_nLayoutKind = 0;           // 0 single content, 1 units above each other, 2 side by side
  CPtrArray m_GoldList;            // the gold block's securities (not owned)
  BYTE m_bGoldListRead = 0;

 private:
  static CViewCutPage* s_pLastClicked;
  static CDlgFinanceExRight* s_pExRightsDialog;
  static CWnd* s_pPopupWindow;
};
