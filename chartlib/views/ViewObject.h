// The interface of a view that hosts chart objects, and the state every such view keeps:
// the page parameters of the open page, the list of chart objects shown, the current chart
// page, state flags, the view rectangle and the view's data provider. It is the second base
// of every page view; the window-related operations are empty here and implemented by the
// page view base.
#pragma once

#include "chartlib/views/ShortcutHandler.h"
#include "core/securities/PageParams.h"
#include "platform/base/Array.h"
#include "platform/base/List.h"

class CArchive;
class CDC;
class CDataProvider;
class CKPBase;
class CMenu;
class CWnd;
class StockRecord;
struct KLineRecord;
struct StockKey;

// The kinds of page that a view creates once and keeps, with the one it may share with
// another view.
enum ViewPagePair : int {
  VIEWPAGE_TECH_ANALYSIS,
  VIEWPAGE_STOCK_TREND,
  VIEWPAGE_INDEX_TREND,
  VIEWPAGE_INDEX_ADLBBI,
  VIEWPAGE_MULTI_INDEX_A,
  VIEWPAGE_MULTI_INDEX_B,
  VIEWPAGE_SHSZ_INDEX,
  VIEWPAGE_PAIR_COUNT,
};

// The single pages of a view.
enum ViewSinglePage : int {
  VIEWPAGE_RMAIN_MANAGER,
  VIEWPAGE_RBASIC_INFO,
  VIEWPAGE_STAR_FIELD,
  VIEWPAGE_GANN,
  VIEWPAGE_SINGLE_COUNT,
};

// One page left behind: the page object, the parameters it was opened with, and whether
// the entry owns the page object.
struct PageHistoryEntry {
  CKPBase* page = nullptr;
  PageParams params{};
  BOOL ownsPage = FALSE;
};

// Modes of TakeHistoryEntry: which neighbour of the taken entry is answered.
enum : int { HISTORY_NEXT = 0, HISTORY_PREVIOUS = 1, HISTORY_SELF = 2 };

// One item of the list handed to ShowObjectProperties (the list ends with kind 0).
struct ObjectPropertyItem {
  int kind;  // 1 drawing object, 2 style block, 3 study kind name, 4 twelve levels, 16, 32 study
  void* data;
  int size;
};

// The view hooks without a fixed meaning of their own, which page views give one; each
// answers 0 in the base. Named by the operations they follow in the interface.
enum ViewHookId : int {
  VIEWHOOK_AFTER_PERIODS_A,  // two view hooks after the period steps
  VIEWHOOK_AFTER_PERIODS_B,
  VIEWHOOK_AFTER_CLIENT,     // after GetClientArea
  VIEWHOOK_AFTER_REDRAW,     // after RedrawObject
  VIEWHOOK_AFTER_BACKGROUND_A,  // three page-view hooks after DrawBackground
  VIEWHOOK_AFTER_BACKGROUND_B,
  VIEWHOOK_AFTER_BACKGROUND_C,
  VIEWHOOK_AFTER_PAGE_EVENT,     // after OnPageEvent
  VIEWHOOK_AFTER_PAGE_EVENT_EX,  // after OnPageEventEx
  VIEWHOOK_STYLE_TEST_A,         // the three style and frame tests after IsLocked
  VIEWHOOK_STYLE_TEST_B,
  VIEWHOOK_STYLE_TEST_C,
  VIEWHOOK_AFTER_PAGE_CHANGE,    // after AfterPageChange
  VIEWHOOK_AFTER_ONE_OF_A,       // two hooks after IsOneOf
  VIEWHOOK_AFTER_ONE_OF_B,
  VIEWHOOK_BEFORE_SCROLL,        // before the six page scroll commands
  VIEWHOOK_AFTER_SAVE_PAGE,      // after SavePage
  VIEWHOOK_AFTER_TITLE_A,        // the hooks after GetTitle
  VIEWHOOK_AFTER_TITLE_B,
  VIEWHOOK_AFTER_TITLE_C,
  VIEWHOOK_LAYOUT_A,             // five layout and redraw hooks after OnPageLayout
  VIEWHOOK_LAYOUT_B,
  VIEWHOOK_LAYOUT_C,
  VIEWHOOK_LAYOUT_D,
  VIEWHOOK_LAYOUT_E,
  VIEWHOOK_AFTER_NOTIFY,         // after NotifyObjects
};


class CViewObject : public CShortcutHandler {
 public:
  CViewObject();
  virtual ~CViewObject();
  CViewObject(const CViewObject&) = delete;
  CViewObject& operator=(const CViewObject&) = delete;

  // Coordinate conversion, device to logical and back, for a point and a rectangle.
  virtual void DPtoLP(LPPOINT pPoint);
  virtual void DPtoLP(LPRECT pRect);
  virtual void LPtoDP(LPPOINT pPoint);
  virtual void LPtoDP(LPRECT pRect);
  // Copies 72 bytes into the page parameters (nothing for null).
  virtual void SetPageParams(const PageParams* pParams);
  virtual PageParams* GetPageParams();
  // The client rectangle less the view's bars; 0 in the base.
  virtual BOOL GetClientArea(LPRECT pRect);
  virtual void TrackContextMenu(POINT point);
  // Repaints the drawn rectangle of one object (the page view invalidates it).
  virtual void RedrawObject(CKPBase* pObject);
  // Appends an object unless it is listed; stores GetHostValue in it and answers it.
  virtual int AddObject(CKPBase* pObject);
  virtual void RemoveObject(CKPBase* pObject);
  virtual void RemoveAllObjects();
  virtual CPtrList* GetObjectList();
  // The two tests of the hosting frame (split panes); 0 in the base.
  virtual BOOL IsSplitPane();
  virtual BOOL IsInSplitView();
  virtual int GetHostValue();
  virtual HWND GetSafeHwnd();
  virtual CWnd* GetWindow();
  virtual UINT TrackPopupMenu(CWnd* pFrom, POINT point, CMenu* pMenu, CWnd* pOwner);
  virtual CWnd* GetDataTipOwner();
  // The current page's security, else the security of the page parameters' key (the
  // default security when the list does not hold it).
  virtual StockRecord* FindCurrentStock();
  virtual StockRecord* GetCurrentStock();
  virtual CKPBase* GetCurrentPage();
  // The hosting view's style tests; 0 in the base.
  virtual BOOL TestHostStyle(DWORD dwStyle);
  virtual BOOL TestHostStyleEx(DWORD dwStyle);
  // TestHostStyle (2) or TestHostStyleEx (0x1000000).
  virtual BOOL IsLocked();
  // The view's settings sheet; 0 in the base.
  virtual int ShowSettings();
  // State flags: test (AND), set (OR) and clear (AND NOT), redrawing when asked.
  virtual DWORD TestStateFlags(DWORD dwFlags);
  virtual void SetStateFlags(DWORD dwFlags, BOOL bRedraw);
  virtual void ClearStateFlags(DWORD dwFlags, BOOL bRedraw);
  // Stores the rectangle and redraws when it differs.
  virtual void SetViewRect(const RECT* pRect);
  // Hands a changed security record to every object of the list; answers 1.
  virtual int NotifyObjects(const StockRecord* pRecord);
  // A view command from a chart object (30101: remove a figure's studies); 0 in the base.
  virtual int OnViewCommand(UINT nCommand, LPARAM lArg);
  // The hooks around a refresh of the page; nothing in the base.
  virtual void BeforeRefresh(int a, int b, int c, int d, int e);
  virtual void AfterRefresh();
  // The hooks that page views give a meaning (ViewHookId); 0 in the base.
  virtual LRESULT ViewHook(ViewHookId, WPARAM, LPARAM) { return 0; }
  // Page events and the page-view tests of a page; nothing or 0 in the base.
  virtual void OnPageEvent(WPARAM, LPARAM) {}
  virtual void OnPageEventEx(WPARAM, LPARAM) {}
  // Refreshes the page with an update code (page views); 0 in the base.
  virtual int RefreshPage(WPARAM, LPARAM) { return 0; }
  virtual BOOL IsPageFixedEx() { return 0; }

  // ---- Operations the page view base gives the view object ----
  // Refreshes the view's data: the current chart page's refresh, else the shown table's new
  // request.
  virtual void RefreshData();
  // The page view base runs RefreshData here; nothing in the base.
  virtual void RefreshViewData() {}
  // The shown report table asks for its data again; nothing in the base.
  virtual void RequestTableData() {}
  // Frees the view's data buffer, the K-line copy kept for the technical-analysis page.
  virtual void FreeDataBuffer();
  // The page view base runs its initial update; nothing in the base.
  virtual void InitialUpdateObject() {}
  // The view object's own form (SaveState); the page view base runs its Serialize instead.
  virtual void SerializeViewObject(CArchive& ar);
  // A sub-object of the view's top bar; none in the base.
  virtual CWnd* GetTopBarObject() { return nullptr; }
  // The property sheet of a drawing object over the items (ending with kind 0); 0.
  virtual int ShowObjectProperties(const ObjectPropertyItem*) { return 0; }
  // Repaints the place of one drawing object and its selection margin; non-zero when a
  // rectangle was invalidated (0 in the base, which has no window).
  virtual int InvalidateObject(CKPBase*) { return 0; }
  // The chosen drawing tool: 0 none, 1-4, a tool command 30081-30100 whose next press places
  // that tool, 3 the figure's own tracking, 0x75950000 a study just placed until the release.
  // Every left-button release clears it.
  int GetDrawTool() const { return m_nDrawTool; }
  void SetDrawTool(int nTool) { m_nDrawTool = nTool; }
  virtual int GetPendingTool() { return m_nDrawTool; }
  virtual void SetPendingTool(int nTool) { m_nDrawTool = nTool; }
  // The last mouse message the view took: WM_MOUSEMOVE, WM_LBUTTONDOWN or WM_LBUTTONUP
  // (0 before any).
  UINT GetLastMouseMessage() const { return m_nLastMouseMessage; }
  void SetLastMouseMessage(UINT nMessage) { m_nLastMouseMessage = nMessage; }
  // The selected drawing objects, a subset of the object list (not owning).
  CPtrList* GetSelectionList() { return &m_SecondList; }

  // ---- Pages the view keeps ----
  // Deletes the history (with the pages its entries own), the owned pages except the
  // basic-information panel, the K-line copy and the security list; then ResetMembers.
  virtual void ReleasePages();
  virtual void ResetMembers();
  CKPBase* GetOwnPage(ViewPagePair nPair) const { return m_OwnPages[nPair]; }
  CKPBase* GetSharedPage(ViewPagePair nPair) const { return m_SharedPages[nPair]; }
  // The view takes ownership of the page.
  void SetOwnPage(ViewPagePair nPair, CKPBase* pPage) { m_OwnPages[nPair] = pPage; }
  CKPBase* GetSinglePage(ViewSinglePage nWhich) const { return m_SinglePages[nWhich]; }
  void SetSinglePage(ViewSinglePage nWhich, CKPBase* pPage) { m_SinglePages[nWhich] = pPage; }
  // Takes the other view's pages, history and K-line copy as shared ones; 0 without one.
  virtual int SharePages(CViewObject* pOther);
  virtual CKPBase* GetTechAnalysisPage();
  // Whether the object is the page of the current page kind (null for other kinds).
  virtual BOOL IsCurrentPageObject(CKPBase* pObject);
  // Whether the page (or the current page) is one of the two.
  virtual BOOL IsOneOf(CKPBase* pFirst, CKPBase* pSecond, CKPBase* pPage);

  // ---- The K-line copy: 40-byte records in movable global memory ----
  BOOL SetKLineCopy(const KLineRecord* pRecords, int nCount);
  HGLOBAL GetKLineCopy() const { return m_hKLineCopy; }
  HGLOBAL GetSharedKLineCopy() const { return m_hSharedKLineCopy; }

  // ---- Periods: 1-5 minutes, 6 day, 7 week, 8 month, 9 several days, 10 180 minutes ----
  // Stores the period in the low word of the period word; answers the old low word's high
  // byte.
  virtual int SetPeriod(int nPeriod);
  virtual int GetPeriod();
  // Of the argument, or of the current period for -1: 1..9 in a ring; others give 6.
  virtual int NextPeriod(int nPeriod);
  virtual int PrevPeriod(int nPeriod);

  // ---- Securities ----
  virtual StockKey* GetCurrentKey();
  // Made on first use; an index of -1 empties it.
  virtual CPtrArray* GetStockList(int nIndex);
  // Fills the list from the array or through the data provider and finds the current
  // security in it; answers its index.
  virtual int SetStockList(CPtrArray* pStocks, const PageParams* pParams);
  // The next (bForward) or previous security, wrapping at the ends of the list.
  virtual StockRecord* NextStock(const StockRecord* pFrom, BOOL bForward);
  int GetStockIndex() const { return m_nStockIndex; }
  virtual void SetCurrentStock(const StockRecord* pRecord);
  virtual int GetSelectedStocks(CPtrArray* pStocks);
  virtual StockRecord* GetTableStock() { return nullptr; }

  // ---- Page kinds and modes ----
  // With parameters: the kind of their page type; without: the stored kind.
  virtual int GetPageKind(const PageParams* pParams);
  // The right-hand panel mode of a page type (0 for a page without a column).
  static int GetModeOfPage(int nPageType);
  virtual void SetPageKind(int nKind) { m_nPageKind = nKind; }
  virtual BOOL IsPageKind(int nKind) { return nKind == GetPageKind(nullptr); }
  virtual void SetViewKind(int nKind) { m_nViewKind = nKind; }
  virtual BOOL IsViewKind(int nKind) { return nKind == m_nViewKind; }
  virtual BOOL OnPageInstalled() { return IsViewKind(1); }
  virtual void SetPageMode(int nMode) { m_nPageMode = nMode; }
  virtual int GetPageMode() { return m_nPageMode; }
  virtual BOOL IsPageMode0() { return m_nPageMode == 0; }
  virtual BOOL IsPageMode1() { return m_nPageMode == 1; }
  virtual BOOL IsPageMode2() { return m_nPageMode == 2; }
  virtual BOOL IsTableShown() { return 0; }
  virtual void OnTableHook(WPARAM, LPARAM) {}
  virtual CWnd* GetTableWindow() { return nullptr; }
  // Types 36 and 105 outside 130-153.
  virtual BOOL AcceptsPageType(int nType);

  // ---- History ----
  // Appends an entry for a page left behind.
  PageHistoryEntry* AddHistoryEntry(CKPBase* pPage, const PageParams& params, BOOL bOwnsPage);
  // By the page's id, else by equal parameters; then in the shared history.
  virtual PageHistoryEntry* FindHistoryEntry(CPtrArray* pHistory, DWORD dwId, const PageParams* pParams);
  // Takes the entry of the id out (into *ppTaken) and answers its neighbour by mode (or the
  // entry itself); nothing is taken when that neighbour is missing.
  virtual PageHistoryEntry* TakeHistoryEntry(CPtrArray* pHistory, DWORD dwId, int nMode, PageHistoryEntry** ppTaken);
  virtual void DropCurrentEntry();
  virtual void GoBack();
  CPtrArray* GetHistory() { return &m_History; }
  CPtrArray* GetSharedHistory() const { return m_pSharedHistory; }

  // ---- The page factory ----
  // Opens the page of the parameters: resolves the security (nStockFlag), corrects the type
  // for index securities and installs the page; the provider refreshes with nRefreshFlag;
  // a and b go to OnBeforePageChange. Answers 0.
  virtual short CreateCutPage(const PageParams* pParams, int nStockFlag, int nRefreshFlag, LPARAM a, LPARAM b);
  // The same, opening the intraday page whatever the type when asked.
  short CreateCutPage(const PageParams* pParams, int nStockFlag, int nRefreshFlag, LPARAM a, LPARAM b,
                      int nForceIntraday);
  // Each keeps its page (the own one, else a shared one, else a new one), attaches it and
  // makes it the current page; 1 when installed. The view object alone installs none (0):
  // the chart view object installs the chart pages, the study view object the study pages.
  virtual int InstallTechAnalysis(StockRecord* pStock, int nArg);
  virtual int InstallStockTrend(StockRecord* pStock, int nArg);
  virtual int InstallMajorIndexTrend(StockRecord* pStock, int nArg);
  virtual int InstallMajorIndexADLBBI(StockRecord* pStock, int nArg);
  // Member 0 (A) or 1 (B).
  virtual int InstallMulIndex(StockRecord* pStock, int nMember);
  virtual int InstallSHSZIndex(StockRecord* pStock, int nArg);
  virtual int InstallRMainManager(StockRecord* pStock, int nArg);
  virtual int InstallRBasicInfo(StockRecord* pStock, int nArg);
  virtual int InstallStarField(StockRecord* pStock, int nArg);
  virtual int InstallGannAnalysis(StockRecord* pStock, int nArg);
  // The right-hand column beside the intraday page of a security that is not an exchange
  // index, in a plain page view: the panel manager, made once and given the security (the
  // chart view object shows it; the view object alone shows none).
  virtual void ShowRightColumn(StockRecord* pStock);
  // Takes the right-hand column's width off the right of a page rectangle and lays the
  // column out there, while the intraday page shows it.
  virtual void PlaceRightColumn(RECT& rect);
  // The twelve installations of the page views, by number (10 runs before the right-hand
  // manager is installed, 12 answers a window); 0 in the base.
  virtual LRESULT FactoryHook(int, StockRecord*) { return 0; }
  virtual void OnBeforePageChange(const PageParams*, int, LPARAM, LPARAM) {}
  virtual BOOL IsPageFixed() { return 0; }
  virtual int OnPageLayout() { return 0; }
  // A security page (technical analysis or intraday) asked for before the list knew its
  // security is built once the markets are known; 1 when it was built now.
  int BuildPendingPage();
  virtual void AfterPageChange() {}
  virtual void NotifyPageChanged(int) {}
  // The factory installed a page showing the given security.
  virtual void NotifyPageInstalled(CKPBase*, StockRecord*) {}
  // Reads a named indicator group into the list; answers its size (0 in the base).
  virtual int ReadIndicatorGroup(LPCSTR, LPCSTR, CStringArray*) { return 0; }

  // ---- Forwarding ----
  virtual void OpenIndexPage(int nIndexKind);
  virtual void ForwardPageCommand(LPARAM lValue);
  virtual void ForwardPageReset(LPARAM lValue);
  // Scroll command n (0-5) to the current page.
  virtual void ScrollPage(int n);
  virtual int BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths,
                           CPtrArray* pStocks, int nFlags, LPARAM lArg);
  virtual CString GetTitle() { return CString(); }
  // Deletes every object of the list (unless asked to keep them) and empties both lists.
  virtual void ClearObjects(BOOL bKeepObjects);
  virtual void OnObjectsCleared() {}
  virtual DWORD PageHasStyle(DWORD dwStyle);
  // On the current page when asked, else on every object of the list.
  virtual void AddPageStyle(DWORD dwStyle, BOOL bCurrentPage);
  virtual void RemovePageStyle(DWORD dwStyle, BOOL bCurrentPage);

  // ---- Saved state ----
  // The page kind and mode, then the page parameters.
  virtual void SaveState(CArchive& ar);
  // A byte 1 and the current page's own form, or a byte 0.
  virtual void SavePage(CArchive& ar);

  // ---- Drawing and info ----
  // Fills the rectangle (the client area when empty) with the chart background colour, or
  // draws the background gradient when the solid background is off; nothing on a printer.
  virtual void DrawBackground(CDC* pDC, LPRECT pRect);
  // Appends an info-list request (0x0502) for the current security's info path of page type
  // 105, 96, 80 or 130, with its length; 1 when one was appended.
  virtual int RequestInfoPath(int nPageType, CPtrArray* pRequests, CWordArray* pLengths, BYTE cSequence);
  virtual CKPBase* GetIntradayManager() { return m_SinglePages[VIEWPAGE_RMAIN_MANAGER]; }

  // ---- What chart pages tell their view and ask of it ----
  // The page's cross-hair cursor is shown (1) or hidden (0); nothing in the base.
  virtual void SetCursorShown(int) {}
  // Whether the view is its page frame's focus view; not in the base.
  virtual BOOL IsFocusView() { return FALSE; }
  // The page's current security; nothing in the base.
  virtual void SetCurrentRecord(const StockRecord*) {}
  // The smaller of a figure's data limit and its first shown index plus its shown points.
  virtual int GetVisibleLimit(int nLimit, int nFirst, int nShown) { return nLimit < nFirst + nShown ? nLimit : nFirst + nShown; }
  // A command of the view's panels (30010 shows a tip); 0 in the base.
  virtual LRESULT ExecutePanelCommand(int, void*) { return 0; }
  // The parameter dialog of a Gann tool over its parameter record (112 the square, 113 the
  // hexagon); 1 when the user confirmed. 0 in the base.
  virtual int OpenGannParamDialog(int, void*) { return 0; }
  // The view whose page receives the security chosen in a Gann page, and the passing of a
  // security to it; none and 0 in the base.
  virtual CViewObject* GetLinkedMainView() { return nullptr; }
  virtual int PassStockToLinkedView(const StockRecord*) { return 0; }
  // Selects an object, or clears the selection with null; nothing in the base.
  virtual void SetSelection(CKPBase*) {}
  // A view embedded in another window (a panel of its own); not in the base.
  virtual BOOL IsEmbeddedView() { return FALSE; }
  // Places (bPlace) or clears a view-level area such as an auxiliary window's; nothing here.
  virtual void SetExtraArea(BOOL, const RECT*) {}
  // Lays the page out again (bFull: with its right-hand column); nothing in the base.
  virtual void RecalcLayout(BOOL) {}
  // Tracks a popup menu for an object through the view's window; the chosen command.
  virtual UINT TrackObjectMenu(int nCode, CKPBase* pObject, UINT nFlags, CMenu* pMenu, POINT point);

  // A rectangle in logical units to screen coordinates of the view's window; FALSE without
  // a window.
  BOOL LogicalRectToScreen(LPRECT pRect);

  void SetDataProvider(CDataProvider* pProvider) { m_pDataProvider = pProvider; }
  CDataProvider* GetDataProvider() const { return m_pDataProvider; }
  void SetCurrentPage(CKPBase* pPage) { m_pCurrentPage = pPage; }
  const RECT& GetViewRect() const { return m_rcView; }
  const PageParams& GetPreviousParams() const { return m_PrevParams; }

 protected:
  short RunPageFactory(const PageParams* pParams, int nStockFlag, int nRefreshFlag, LPARAM a, LPARAM b,
                       int nForceIntraday);
  // Installs by the page type's row of the factory table.
  void InstallByType(const PageParams& params, StockRecord* pStock);
  // Attaches the page, makes it current and tells the view.
  int TakeInstalledPage(CKPBase* pPage);
  void FreeKLineCopy();

 public:

 protected:
  PageParams m_PageParams{};
  CPtrList m_ObjectList;
  CPtrList m_SecondList;
  CViewObject* m_pHost;
  INT32 m_nReserved1 = 0;
  CPtrArray* m_pStockList = nullptr;  // owned
  SHORT m_nStockIndex = -1;
  HGLOBAL m_hKLineCopy = nullptr;  // owned
  HGLOBAL m_hSharedKLineCopy = nullptr;
  CKPBase* m_OwnPages[VIEWPAGE_PAIR_COUNT] = {};  // owned
  CKPBase* m_SharedPages[VIEWPAGE_PAIR_COUNT] = {};
  CKPBase* m_SinglePages[VIEWPAGE_SINGLE_COUNT] = {};  // owned but the basic-information panel
  CPtrArray m_History;                                 // PageHistoryEntry*, owned
  CPtrArray* m_pSharedHistory = nullptr;
  int m_nPageMode = 0;
  int m_nPageKind = 0;
  int m_nViewKind = 1;
  CKPBase* m_pCurrentPage = nullptr;
  PageParams m_PrevParams{};
  DWORD m_dwStateFlags = 0x30;
  RECT m_rcView{};
  BYTE m_bEnabled = 1;
  INT32 m_nReserved2 = 0;
  CDataProvider* m_pDataProvider = nullptr;
  BYTE m_bRightColumn = 0;  // the intraday page shows the right-hand column
  int m_nDrawTool = 0;
  UINT m_nLastMouseMessage = 0;
};

// The chart background: the display settings' colour "背景" (black without them).
COLORREF GetChartBackgroundColour();
