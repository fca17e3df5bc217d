// CKPGridTable: the report table, base of every report and detail grid. On top of the grid
// window it keeps the securities behind the rows, one column record per column made from the
// column catalogue, the parameters of the hosting page, named column sets, style records that
// re-shape the grid, signed cell values and the saving, export and paste of its texts.
#pragma once

#include <functional>
#include <vector>

#include "formula/batch/PageParams.h"
#include "grid/ColumnCatalogue.h"
#include "grid/GridTextFiles.h"
#include "grid/KPGridCtrl.h"
#include "grid/RowFeed.h"

class CMenu;
class CKPGridTable;

// The dialogs the table opens: the display fields (10002), the column properties (10003) and
// the file name of a security-list export. Each answers IDOK or IDCANCEL; tests answer them.
extern std::function<INT_PTR(CKPGridTable* pTable)> g_fnDisplayFieldsDialog;
extern std::function<INT_PTR(CKPGridTable* pTable, CGridColumn* pColumn)> g_fnColumnFormatDialog;
// The save dialog of a security-list file: FALSE when cancelled, else the chosen path.
extern std::function<BOOL(CString& strPath, LPCSTR pszDefaultName)> g_fnGridExportListDialog;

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
  CELL_BY_INDEX = 0x08,
  CELL_GROWS_WIDTH = 0x10,
  CELL_PAINT_CHANGE = 0x40,
};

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
  CViewCutPage* GetHostView() override;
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
  // The context menu the host view was asked for last: 0 its default, 31906 the general one.
  int m_nLastContextMenu = 0;
  GridDropRecord m_dropRecord{};

  // ---- Until the requests, answers and sorting of the report table land ----
  // (KPGridTableInterim.cpp; their real forms replace these lines.)
  virtual int RequestSortPage(int nColumn, int nMode, BOOL bRepeat);
  virtual BYTE* BuildRowRequests(StockKey* pKey, BYTE cSequence, int* pLength, int nMode, CPtrArray* pStocks,
                                 CPtrArray* pRequests, CWordArray* pLengths);
  void ClearRowStocks();
  void StartAutoScroll(int nMode);
  virtual int ReportTabHeadings(CString& strText, CString* pUnused);
  void SetTabKey(LPCSTR key) { m_tabKey = key ? key : ""; }
  CString GetTabKey() const { return m_tabKey; }
  void Serialize(CArchive& ar) override;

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
  int SaveToTextFile(LPCSTR lpszFileName, int nMode) override;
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
  virtual StockRecord* GetRowStock(int nRow);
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
  virtual int SetCellValue(int nRow, int nCol, int nValue, int nReference, int nDivisor, short nDigits, UINT flags,
                           int nColourStyle);
  virtual int SetCellText(int nRow, int nCol, LPCSTR text, UINT flags, int nColourStyle);
  virtual int SetCellValueText(int nRow, int nCol, const double* pValue, int nReference, int nDivisor, short nDigits,
                               UINT flags, int nColourStyle);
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
  void LoadListRows(int nCount);
  void EndDeferredLoad();
  void LoadCursors();

 public:
  // ---- Members, in declaration order ----
  CRowFeedSource m_feed;
  int m_reservedInt = 0;
  WORD m_marketType = 0xFFFF;
  int m_requestRowCount = 0;
  CPtrArray m_rowStocks;  // StockRecord*, the fixed rows' entries empty
  int m_requestFirstRow = 0;
  int m_requestEndRow = 0;
  CArray<CGridColumn*, CGridColumn*> m_columns;
  CMap<WORD, WORD, int, int> m_columnIndex;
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

  int m_nContextColumn = -1;
  // The local sort's records of a name or code sort and the direction they are in.
  std::vector<SecurityTextKey> m_sortKeys;
  int m_nSortKeyColumn = -1;
  CPtrArray* m_pSortKeyList = nullptr;
  int m_nSortKeyAscending = -1;
  // The finance-data source of the local sort, and the list entries it keeps out of the sort.
  void* m_pFinanceSource = nullptr;
  int m_nLeadingEntries = 0;

  // The three cursors of the table, loaded once for all tables.
  static HCURSOR s_hDragInsideCursor;
  static HCURSOR s_hDragOutsideCursor;
  static HCURSOR s_hNoDropCursor;
  static BOOL s_bDragging;

  DECLARE_MESSAGE_MAP()
};
