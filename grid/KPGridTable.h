// CKPGridTable: the report table, base of every report and detail grid. On top of the grid
// window it keeps the securities behind the rows, one column record per column made from the
// column catalogue, the parameters of the hosting page, named column sets, style records that
// re-shape the grid, signed cell values and the saving, export and paste of its texts.
#pragma once

#include <functional>
#include <set>
#include <unordered_map>
#include <vector>

#include "core/tables/RealTimeRecords.h"

#include "core/securities/PageParams.h"
#include "grid/ColumnCatalogue.h"
#include "grid/GridTextFiles.h"
#include "grid/KPGridCtrl.h"
#include "grid/RowFeed.h"

class CMenu;
class CKPGridTable;
class CArchive;
struct CommNotify;

class CPublicData;
class ColorItem;
// The display colour of a column's values: the one chosen for the column, else the colour
// item of the column's id; null when neither is listed.
ColorItem* FindColumnColourItem(CPublicData* pData, WORD wId, const CColumnDef* pDef);
// The save dialog of a security-list file: FALSE when cancelled, else the chosen path.
BOOL ChooseExportListPath(CString& strPath, LPCSTR pszDefaultName);

// The display-option record handed to a report grid. Flag bits: 0x10000 rebuild the columns,
// 0x20000 load the rows from the security list, 0x40000 fill the fixed columns from it, any
// of 0x780000 make empty rows for the row count.
struct CGridStyleInfo {
  DWORD flags = 0;
  int rowCount = 0;
  int columnCount = 0;  // the number of column records once applied
  int fixedRowCount = 1;
  int fixedColumnCount = 0;
  void* columnList = nullptr;
  CString text;  // the column set's name
};

enum : DWORD {
  GSI_REBUILD_COLUMNS = 0x10000,
  GSI_LOAD_ROWS = 0x20000,
  GSI_FILL_FIXED = 0x40000,
  GSI_EMPTY_ROWS = 0x780000,
};

// The timers of the table: the rest of a long list loads one second after its first rows.
constexpr UINT_PTR TABLE_TIMER_DEFER_LOAD = 4096;
constexpr UINT TABLE_DEFER_LOAD_DELAY = 1000;
constexpr int TABLE_FIRST_LOAD_ROWS = 30;
constexpr UINT_PTR TABLE_TIMER_AUTO_SCROLL = 30030;
// The grid-line and column commands of the context menu.
constexpr UINT ID_GRID_FIRST_COMMAND = 27432;
constexpr UINT ID_GRID_LAST_COMMAND = 27474;

// Setter flags: 1 the column argument is a column id (unless 8), 0x10 the text widens its
// column, 0x40 the quote report paints the change first.
enum : UINT {
  CELL_BY_ID = 0x01,
  CELL_REDRAW = 0x04,
  CELL_BY_INDEX = 0x08,
  CELL_GROWS_WIDTH = 0x10,
  CELL_COLOURED = 0x20,
  CELL_PAINT_CHANGE = 0x40,
};
// The flags of the quote fillers: an answer's cells, and a push's (redrawn with its colours).
constexpr UINT CELL_FLAGS_ANSWER = 0x18;
constexpr UINT CELL_FLAGS_PUSH = 0x3C;

// The report table's timers besides the deferred load: the flash of a pushed row (the id is
// the row, 1-99, 500 ms) and the automatic page turn.
constexpr UINT_PTR TABLE_TIMER_FLASH_LAST = 99;
constexpr UINT TABLE_FLASH_DELAY = 500;
// A page sorted on the server is asked for again this long after a push changed one of its
// rows, so that it keeps its order as the values move (as the rankings ask again every five
// seconds); later pushes do not put it off.
constexpr UINT TABLE_RESORT_DELAY = 5000;
// The cell state of the focus row's cells after a refresh.
constexpr UINT TABLE_FOCUS_ROW_STATE = 0x22;
// The dispatcher options of the requests a stale sort makes the page frame collect.
constexpr int TABLE_STALE_SORT_DISPATCH = 0x402;


// "PriceOffer_Code.ini" of the settings folder, which turns the code numbers of price-offer
// records into texts.
constexpr char kPriceOfferCodeFile[] = "PriceOffer_Code.ini";

// The 24 fields of a price-offer record.
#pragma pack(push, 1)
struct PriceOfferRecord {
  INT32 open, high, low, price, volume, openInterest;
  INT32 bid, bidVolume, ask, askVolume;  // the second form: commerce and condition-1 codes in the volumes
  INT32 settle, prevSettle, settlement, histHigh, histLow, upperLimit, lowerLimit, unused;
  INT32 change;
  INT32 time;   // seconds since 1970; 0 or less: none
  INT32 place;  // the place or code number
  INT32 openVolume, closeVolume, prevClose;
};
#pragma pack(pop)
static_assert(sizeof(PriceOfferRecord) == 96);

// A key record of the local sort: a security and its name or code.
#pragma pack(push, 1)
struct SecurityTextKey {
  StockRecord* record;
  char text[64];
};
#pragma pack(pop)
static_assert(sizeof(SecurityTextKey) == 8 + 64);

class CKPGridTable : public CKPGridCtrl, public CRowFeed {
  DECLARE_DYNCREATE(CKPGridTable)
 public:
  CKPGridTable();
  ~CKPGridTable() override;

  // ---- Keys, mouse, menus, drag and block editing (KPGridTableKeys.cpp) ----
  // Keys go to the host first ("QEV_PARENT_MSG"), then to the grid, then the page keys.
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  virtual void OnGridKey(UINT nChar, UINT nRepCnt, UINT nFlags);
  // F10: the company information of the active page.
  void OnGridSysKey(UINT nChar);
  void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  virtual void ForwardCharToFrame(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnRButtonUp(UINT nFlags, CPoint point) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  virtual void ContextMenuAtCursor(CWnd* pWnd, CPoint point);
  virtual void ContextMenu(CPoint point);
  // The drag of a row's security onto the host page; 1 when handled.
  virtual int TrackDrag(UINT nFlags, CPoint point);
  // The drop at the end of a drag from start to end: 1 when dropped.
  int DropDragged(CPoint start, CPoint end, BOOL bCancelled);
  StockRecord* GetFocusStock() override;
  BOOL HasHostView() override;
  IPageView* GetHostView() override;
  // The quote of the cell at a point (the current price outside the price columns).
  struct CellQuoteRecord {
    StockKey stock;
    double price;
  };
  virtual int GetCellQuote(int x, int y, CellQuoteRecord* pRecord);
  virtual int RemoveSecurityFromList(BOOL bSave, StockRecord* pStock);
  virtual int DeleteSelectedRows(CString* pBlockName);
  int MoveRow(int nFromRow, int nToRow, int nFlag) override;
  int PushFocusToLinked(BOOL bCheck);
  virtual CString GetExportFolder();
  virtual int ExportToText();
  // The ranking of a command (the quote report's; nothing here).
  virtual void ApplyRankingCommand(UINT nCommand) { (void)nCommand; }
  // A value handed in from outside the program's windows: kept, then the cells are filled and
  // drawn again.
  virtual void ApplyExternalValue(LPARAM lValue) {
    m_lExternalValue = lValue;
    RefreshAllCells();
    if (::IsWindow(GetSafeHwnd())) Invalidate(FALSE);
  }
  LPARAM m_lExternalValue = 0;
  // The host's command and the list of another grid (the quote report's; nothing here).
  virtual void OnHostCommand(int a, int b, int c) { (void)a, (void)b, (void)c; }
  virtual void CopyRowStocksFrom(CKPGridTable* pOther, int nUnused) { (void)pOther, (void)nUnused; }
  // After an answer: subclasses refresh (unless suppressed).
  virtual BOOL IsAnswerRefreshSuppressed() { return FALSE; }
  virtual void RefreshAfterAnswer() {}
  int RefreshAfterAnswerIfAllowed() {
    if (IsAnswerRefreshSuppressed()) return 0;
    RefreshAfterAnswer();
    return 1;
  }
  // Stops a calculation job that writes into the grid and waits for its worker (the analysis
  // grids' jobs; nothing here).
  virtual void StopBackgroundJob() {}

  // ---- The row feed (RowFeed.cpp) ----
  BOOL StopFeed() override;
  void SetLineColumns(const CPtrArray* pLines) override;
  void RedrawFeed(int nOutput, FormulaLineData* pLine, PageParams* pRow, int* pState, UINT flags) override;
  void FeedOneRow(int nIndex, PageParams* pRow, UINT step) override;
  void FeedSecurities(const CPtrArray& stocks, const PageParams* pTemplate) override;
  void FeedFormulas(const CStringArray& names, const PageParams* pTemplate) override;
  // Fills the column of one output line for a row record; `pState` keeps the first row of the
  // record between its lines (0 before the first). 1 when filled.
  virtual int FillColumnFromList(int nOutput, FormulaLineData* pLine, PageParams* pRow, int* pState, int nPageHint,
                                 UINT flags);
  // Builds the line records and columns of a formula of kind 1, 2, 4 or 8 (others: nothing).
  void PrepareFormula(const CString& name, int kind);
  // Lays the rows out again after the formula columns changed (a style record with 0x200000).
  void ReshapeForFeedColumns();
  // The context menu the host view was asked for last: 0 its default, 31906 the general one.
  int m_nLastContextMenu = 0;
  GridDropRecord m_dropRecord{};

  // ---- The column catalogue ----
  static CColumnDef* GetColumnDef(WORD wId) { return LookupColumnDef(wId); }
  // Signed number texts (see chartlib/display/NumberFormat.h).
  static void FormatSignedUInt(UINT value, int reference, int divisor, short digits, char* buffer, size_t size, BYTE flags);
  static void FormatSignedDouble(double value, int reference, int divisor, short digits, char* buffer, size_t size,
                                 BYTE flags);
  static void FormatSignedNumber(int value, int reference, int divisor, short digits, char* buffer, size_t size,
                                 BYTE flags);

  // ---- Overrides of the grid window ----
  CGridColumn* FindColumnById(int nId, int* pIndex) override;
  CColumnDef* FindColumnDefById(int nId) override;
  int GetColumnIndexById(int nId) override;
  DWORD_PTR GetItemData(int nRow, int nCol) override;
  int OnColumnInserted(int nColumnId, int nIndex) override;
  int OnColumnCopied(int nSource, int nIndex) override;
  CGridColumn* GetColumnDefAt(int nCol) override;
  void FillRows(int nEnd, BOOL bAll) override;
  void SaveGridSetting(LPCSTR text) override;
  int RemoveColumnAt(int nCol) override;
  void OnDestroy() override;
  void RefreshAllCells() override;
  void SetStyleFlags(BOOL bReload) override;
  StockRecord* GetRowStockAt(int nIndex) override;
  int FindColumnIndex(int nColumnId, LPCSTR code, WORD marketType, CString* pText) override;
  int ColumnIndexOfId(int nId) override;
  int SelectColumnSet(LPCSTR name) override;
  CString GetTabHeading() override;
  BOOL GetColumnDefInfo(CGridColumn* pColumn, CGridColumnDefInfo* pInfo) override;

  // ---- New virtual operations ----
  StockRecord* GetRowStock(int nRow) override;
  virtual LRESULT OnUserRefresh(WPARAM wParam, LPARAM lParam);
  virtual LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  virtual int OnAnswer(WPARAM wParam, LPARAM lParam);
  virtual BOOL IsMarket(WORD wType);
  virtual BOOL IsSamePage(const PageParams* pParams);
  virtual int CollectRowStocks(CPtrArray& stocks);
  virtual void FitToParent(int nLeft, int nTop, int nRight, int nBottom);
  virtual void SetStocksFromArray(StockRecord* const* ppStocks, int nCount);
  virtual void SetStocks(StockRecord* pStocks, int nCount);
  virtual void AddStock(StockRecord* pStock);
  virtual void ResetRows();
  virtual void ResetColumnIndex(LPCSTR text);
  virtual void DeleteColumns(int nStart, int nEnd);
  virtual int FindColumnByData(DWORD_PTR value);
  virtual void AddCatalogueColumns(WORD wId);
  virtual void ApplyStyleInfo(CGridStyleInfo* pInfo);
  // Inserts a grid column for a record (taken over by the table; -1 index appends).
  virtual int InsertColumn(CGridColumn* pColumn, int nIndex, BOOL bRedraw, int nUnused, const CGridColumn* pSource,
                           int nUnused2);
  virtual int AddCatalogueColumn(int nPosition, WORD wId);
  // The colour argument is the change record of a push (a CGridChangeRecord*), or 0.
  virtual int SetCellValue(int nRow, int nCol, int nValue, int nReference, int nDivisor, short nDigits, UINT flags,
                           LPARAM colours);
  virtual int SetCellText(int nRow, int nCol, LPCSTR text, UINT flags, LPARAM colours);
  virtual int SetCellValueText(int nRow, int nCol, const double* pValue, int nReference, int nDivisor, short nDigits,
                               UINT flags, LPARAM colours);
  virtual int ApplyStyleDefault(const PageParams* pParams, int nExtra);
  virtual void HeaderContextMenu(LPCSTR text, int x, int y);
  virtual void GridLineMenu(UINT nCommand);
  virtual void SetPageParams(const PageParams* pParams);
  virtual void ColumnListCaption(CString& strCaption, LPCSTR name);
  virtual void SetColumnSetName(LPCSTR name);
  virtual void SaveTabHeading(LPCSTR text);
  virtual void ColumnSetListMenu(CMenu* pMenu, int nUnused);
  // The quote report paints a pushed change before the text is set; nothing in the base.
  virtual void PaintChangedCell(int nRow, int nCol, LPCSTR text, LPARAM colours);
  // TRUE for the quote report grid, whose header offers the column sets.
  virtual BOOL IsQuoteReportGrid() { return FALSE; }

  // ---- Requests, answers and pushes ----
  void RequestRowData(int a, int b, int c, int d) override;
  // Sorts by a column: on the server (0x0203), or locally for names, codes and finance
  // columns; with nothing built and `bRepeat` the visible rows are requested instead.
  virtual int RequestSortPage(int nColumn, int nMode, BOOL bRepeat);
  // The request to send first (the caller owns it), or null; further requests are appended
  // to the output arrays. Mode -1 leaves out the info request.
  virtual BYTE* BuildRowRequests(StockKey* pKey, BYTE cSequence, int* pLength, int nMode, CPtrArray* pStocks,
                                 CPtrArray* pRequests, CWordArray* pLengths);
  // The kind of a 0x0203 request for a page and column: FALSE when the page is not sorted on
  // the server; `pCount` the floats to list (turnover and price/earnings columns).
  virtual BOOL GetSortRequestKind(PageParams* pParams, int nColumnId, int* pCount, WORD* pKind);
  // Mode 1 every listed security, 2 the visible rows, others the selected rows (5 keeps the
  // selection).
  virtual int GetRequestStocks(CPtrArray& stocks, int nMode);
  virtual void FillRowsFromPacket(const RequestHeader* pHeader, const BYTE* pFirst, int nCount, const CommNotify* pNotify);
  virtual void FillSortedPage(const CommNotify* pUnused, const RequestHeader* pHeader, const CommNotify* pNotify);
  virtual void OnPushData(const RequestHeader* pHeader, const BYTE* pFirst, int nCount, const CommNotify* pNotify);
  virtual void OnPacket0509(const CommNotify* pNotify);
  virtual void FillQueueColumns(int nRow, StockRecord* pStock, int nDivisor, int nDecimals, int nReference,
                                const void* pHeader, const void* pRecord, LPARAM colours, UINT flags);
  StockRecord* FindRowByKey(const StockKey* pKey, int* pRow) override;
  // The rows FindRowByKey looks in: the visible data rows (of every pane).
  void GetKeyedRowSpan(int* pFirst, int* pLast);
  // Indexes the visible rows' keys for the entries of one answer, and drops the index again.
  void IndexVisibleRowKeys();
  void ForgetVisibleRowKeys();
  virtual BOOL IsOwnAnswer(const RequestHeader* pHeader);
  virtual BOOL IsCurrentCodeList(BYTE cSequence, WORD wType);
  // In answers of {StockKey, int32 k, k x 24 bytes} entries: the byte offset of the security's
  // entry from the first, -1 when absent (null: the focus row's security).
  virtual int FindStockOffsetInPacket(const RequestHeader* pHeader, int nLength, const StockRecord* pStock);
  // In quote answers: the index of the security's first entry (with `pCollect`, all of them
  // and their count), -1 when absent.
  virtual int FindStockRecordInPacket(const RequestHeader* pHeader, int nLength, const BYTE** ppEntry,
                                      const StockRecord* pStock, CPtrArray* pCollect);
  virtual BOOL IsStockInPacket(const RequestHeader* pHeader, const StockRecord* pStock);
  // The correlation values of an "XGX" entry's block into column 11324.
  void FillCorrelationColumn(const BYTE* pBlock, int nSize);
  // The grid's requester key: a 32-bit id from the registry of report tables.
  INT32 GetRequesterKey() const { return m_lRequesterKey; }
  static CKPGridTable* FromRequesterKey(INT32 lKey);

  // ---- Quote cells ----
  virtual void FillRowByMarket(int nRow, StockRecord* pStock, int nDivisor, int nDecimals, int nReference,
                               const BYTE* pBlock, const BYTE* pCommon, LPARAM colours, UINT flags);
  virtual void FillStockQuoteRow(int nRow, StockRecord* pStock, int nDivisor, int nDecimals, int nReference,
                                 const BYTE* pBlock, const BYTE* pCommon, LPARAM colours, UINT flags);
  virtual void FillIndexQuoteRow(int nRow, StockRecord* pStock, int nDivisor, int nDecimals, int nReference,
                                 const BYTE* pBlock, const BYTE* pCommon, LPARAM colours, UINT flags);
  virtual void FillFuturesQuoteRow(int nRow, StockRecord* pStock, int nDivisor, int nDecimals, int nReference,
                                   const BYTE* pBlock, const BYTE* pCommon, LPARAM colours, UINT flags);
  virtual void FillForexQuoteRow(int nRow, StockRecord* pStock, int nDivisor, int nDecimals, int nReference,
                                 const BYTE* pBlock, const BYTE* pCommon, LPARAM colours, UINT flags);
  virtual void FillHKQuoteRow(int nRow, StockRecord* pStock, int nDivisor, int nDecimals, int nReference,
                              const BYTE* pBlock, const BYTE* pCommon, LPARAM colours, UINT flags);
  // Price-offer rows: `pData` is a PriceOfferRecord.
  virtual void FillOfferRow(int nRow, StockRecord* pStock, int nDivisor, int nDecimals, int nReference,
                            const BYTE* pData, const void* pUnused, LPARAM colours, UINT flags);
  virtual void FillOfferRowCoded(int nRow, StockRecord* pStock, int nDivisor, int nDecimals, int nReference,
                                 const BYTE* pData, const void* pUnused, LPARAM colours, UINT flags);
  void FillStaticCell(int nRow, int nCol, CGridCell* pCell, StockRecord* pRecord, int nListIndex, int nRedraw,
                      CDC* pDC) override;
  void OnLButtonDblClk(UINT nFlags, CPoint point) override;

  // ---- Sorting, row pages, timers and tab headings ----
  virtual void SetSortKind(int nColumnId);
  virtual void SetSortState(int nColumnId, BYTE byDirection);
  BOOL ClearSort(int nReason = 0) override;
  BOOL CanSortColumn(int nRow, int nCol) override;
  void OnSortDone() override;
  void ReloadAllRows(CGridRowPage* pPage) override;
  int RefreshRowCells(int nRow, StockRecord* pRecord, DWORD flags) override;
  void RefreshVisibleRows() override;
  void ClearRowStocks();
  // The rows take other securities: the flashes of pushed rows and the changed cells waiting
  // for the next paint belonged to the rows' old securities and end now.
  void ForgetRowFlashes();
  // Refreshes only the alert-marker column of the page's rows.
  void RefreshMarkerColumn(CGridRowPage* pPage);
  // -1 off, 0 line up, 1 line down, 2 page up, 3 page down (2 and 3 at the set interval).
  void StartAutoScroll(int nMode);
  // 1 when the heading came from the column set or the profile, 0 for a default.
  virtual int ReportTabHeadings(CString& strText, CString* pUnused);
  virtual CString TabSettingsTitle();
  void SetTabKey(LPCSTR key) { m_tabKey = key ? key : ""; }
  CString GetTabKey() const { return m_tabKey; }
  void Serialize(CArchive& ar) override;
  // Starts the hosts' deferred timers.
  void StartRedrawTimer(UINT nDelay);
  void StartRequestTimer(UINT nDelay);
  void StartDeferTimer(UINT nDelay, int nArgument);

  // ---- Columns ----
  int IndexesOfColumnId(int nId, CDWordArray& indexes);
  int SetColumnWidthByChars(int nIdOrIndex, int nChars, int nExtraPixels, BOOL bByIndex);
  static int GetColumnWidthChars(CGridColumn* pColumn);
  static void SetColumnDefWidth(CGridColumn* pColumn, int nChars);
  void GrowColumnWidth(int nCol, int nTextLength);
  void RecalcColumnWidths();
  int GetColumnRecordCount() const { return (int)m_columns.GetSize(); }
  // The column of the context menu's commands (remembered when the menu opens).
  void SetContextColumn(int nCol) { m_nContextColumn = nCol; }

  // ---- Texts ----
  int ExportToCsv(LPCSTR lpszFileName);
  int ExportSecurityList();
  // The default name of a security-list file: the title of the active page.
  virtual CString GetExportListName();

  // ---- Rows ----
  const CPtrArray& GetRowStocks() const { return m_rowStocks; }
  const PageParams& GetPageParams() const { return m_pageParams; }
  WORD GetMarketType() const { return m_marketType; }
  void SetMarketType(WORD wType) { m_marketType = wType; }
  int GetSortKind() const { return m_sortKind; }
  int GetAutoScrollMode() const { return m_autoScrollMode; }
  int GetDeferArgument() const { return m_deferArg; }
  CString GetColumnSetName() const { return m_columnSetName; }
  // Whether a style record's deferred rows are still to load.
  BOOL HasDeferredLoad() const { return m_deferTimer != 0; }

  // Sorts the list (after its leading entries when a finance source is set) by name (10047),
  // code (10058) or a finance column; the key records, or null. Repeated with the same column,
  // list and direction it returns the cached records.
  void* SortSecurityList(int nFirst, int nLast, CPtrArray* pList, int nColumnId, BOOL bAscending);

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
  afx_msg void OnGridCommand(UINT nID) { GridLineMenu(nID); }
  afx_msg LRESULT OnUserRefreshMsg(WPARAM wParam, LPARAM lParam) { return OnUserRefresh(wParam, lParam); }
  afx_msg LRESULT OnCommDataMsg(WPARAM wParam, LPARAM lParam) { return OnCommData(wParam, lParam); }

  // Makes the column record of a catalogue id (10048 and 10049 compare absolute values).
  CGridColumn* NewColumnRecord(WORD wId);
  // Where a leading column goes among the present ones.
  int LeadingColumnPosition(WORD wId);
  void SetGridLineStyle(DWORD dwStyle, LPCSTR text);
  // A cell text set by the setters: with flag 4 inside a row's batch only the cell is drawn
  // now and the row's fixed cells once at EndRowRedraw.
  BOOL SetRowCellText(int nRow, int nCol, LPCSTR text, UINT flags, LPARAM colours);
  void EndRowRedraw(int nRow, LPARAM colours);
  // Notes a cell drawn in its row's flash colours: the end of the flash draws it again when
  // they made it look otherwise than its own colours do.
  void NoteFlashedCell(int nRow, int nCol);
  // Whether the flash colours draw a cell of the column otherwise than its own colours: only
  // the price columns in their own colours take them (DrawCellItem); the other cells and the
  // fixed ones look the same either way.
  BOOL FlashChangesLook(int nCol);
  // Whether a changed cell's flash is painted by the setter: not while a push's cells wait
  // for the next paint, which draws them with their flash colours.
  BOOL PaintsChangeNow() const;
  // One automatic page-turn step.
  void AutoScrollStep();
  // Whether the page frame of the grid is the active one.
  BOOL IsInActiveFrame();
  // The walk over the quote entries of an answer; see the source.
  template <class Visit>
  void WalkQuoteEntries(const BYTE* pFirst, int nCount, int nAvailable, BOOL bFirstIsHeading, Visit visit);
  void LoadListRows(int nCount);
  void EndDeferredLoad();
  void LoadCursors();
  // Runs `fn` on the thread that owns the grid: directly, or from the feed's worker by a
  // synchronous message.
  void RunOnGridThread(const std::function<void()>& fn);
  afx_msg LRESULT OnRowFeedHandOver(WPARAM wParam, LPARAM lParam);
  void FeedList(int nCount, int nLinesPerItem, const PageParams* pTemplate,
                const std::function<BOOL(int, PageParams&, RowFeedProgress&)>& prepare);

 public:
  // ---- Members, in declaration order ----
  CRowFeedSource m_feed;
  int m_reservedInt = 0;
  WORD m_marketType = 0xFFFF;
  int m_requestRowCount = 0;
  // StockRecord*, the fixed rows' entries empty: the page's list as the provider gave it (a
  // local sort reorders it). A server-sorted page names its securities in its rows' cells and
  // leaves the list alone.
  CPtrArray m_rowStocks;
  int m_requestFirstRow = 0;
  int m_requestEndRow = 0;
  CArray<CGridColumn*, CGridColumn*> m_columns;
  // Each cell of a push looks its column up by id. Column ids lie close together, so the
  // index is a plain array over the span of the shown ids: slot id - m_wColumnIndexBase holds
  // the column, or -1.
  std::vector<int> m_columnIndex;
  WORD m_wColumnIndexBase = 0;
  UINT_PTR m_redrawTimer = 0;
  UINT_PTR m_deferTimer = 0;
  int m_deferArg = 0;
  UINT_PTR m_requestTimer = 0;
  PageParams m_pageParams{};
  int m_autoScrollMode = -1;
  CString m_tabKey;
  CString m_columnSetArg;
  CString m_columnSetName;
  int m_sortKind = -1;
  void* m_linkedObject = nullptr;

  INT32 m_lRequesterKey = 0;
  // The rows that flash after a push, until their timers end.
  std::set<int> m_flashingRows;
  // The cells of a flashing row drawn in its flash colours, by row: the end of its flash draws
  // these again, not the whole row.
  std::unordered_map<int, std::vector<int>> m_flashedCells;
  // The listed securities while they are sorted here.
  CPtrArray m_localSortList;
  // Set by ClearSort: the report reloads its page's list as a new one (the same parameters
  // would otherwise keep the list as it stands).
  BOOL m_bForceReload = FALSE;
  BOOL m_bBatchRowRedraw = FALSE;
  BOOL m_bRowFixedDirty = FALSE;
  CDC* m_pBatchDC = nullptr;  // the one device context the cells of a push are drawn with
  BOOL m_bBatchToPaint = FALSE;  // the cells of a push wait for the next paint instead
  BOOL m_bFeedPassOpen = FALSE;  // a feed pass started and not yet ended
  // The data font's digit width at the last width pass (0 before the first): what a text's
  // characters take in pixels, for the texts that come between two passes.
  int m_nPassDigitWidth = 0;

  int m_nContextColumn = -1;
  // The local sort's records of a name or code sort and the direction they are in.
  std::vector<SecurityTextKey> m_sortKeys;
  int m_nSortKeyColumn = -1;
  CPtrArray* m_pSortKeyList = nullptr;
  int m_nSortKeyAscending = -1;
  // The finance-data source of the local sort, and the list entries it keeps out of the sort.
  void* m_pFinanceSource = nullptr;
  int m_nLeadingEntries = 0;
  // While an answer or push is taken: the visible rows' securities by key, so that each of its
  // entries finds its row without walking the rows.
  struct VisibleRowKey {
    UINT64 key;  // the StockKey's eight bytes
    int row;
    StockRecord* stock;
  };
  std::vector<VisibleRowKey> m_visibleRowKeys;
  BOOL m_bVisibleRowKeys = FALSE;
  // Meanwhile, what the value files' loader answered for the market group asked last: every
  // cell of a row asks, and the answer stays the same until the answer or push is taken.
  WORD m_wValueFilesGroup = 0;
  int m_nValueFiles = -1;
  // Loads the market's value files (once per market group while an answer or push is taken)
  // and gives the loader's answer.
  int LoadValueFilesOf(WORD marketType);
  // The text GetCellText gives for a data cell, in place (each cell a push sets is compared
  // with its old text first); null where it must be asked for.
  const CString* CellTextInPlace(int nRow, int nCol);
  // Whether a cell shows the text, read in place where it can be.
  template <class Text>
  bool CellTextIs(int nRow, int nCol, const Text& text) {
    const CString* pText = CellTextInPlace(nRow, nCol);
    return pText ? *pText == text : GetCellText(nRow, nCol) == text;
  }

  // The three cursors of the table, loaded once for all tables.
  static HCURSOR s_hDragInsideCursor;
  static HCURSOR s_hDragOutsideCursor;
  static HCURSOR s_hNoDropCursor;
  static BOOL s_bDragging;

  DECLARE_MESSAGE_MAP()
};
