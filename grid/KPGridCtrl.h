// CKPGridCtrl: the owner-drawn grid window under every table of the terminal. It keeps a
// rectangle of cells: fixed rows (headings) and fixed columns (row captions) followed by data
// rows and columns, each with its own height or width; it draws itself into an off-screen
// buffer pane by pane, scrolls or pages its rows, lays a narrow list out in side-by-side
// panes, selects, sorts and copies, tracks the mouse and prints. Every handler that derived
// grids change is a virtual operation; the message map only forwards to them.
//
// The operations live in files by area: KPGridCtrl.cpp (fields, cells, rows and columns),
// KPGridGeometry.cpp (window, cell positions, scrolling, sizes fitted to texts),
// KPGridPages.cpp (row pages and column panes), KPGridPaint.cpp (the paint pass and direct
// redraws), KPGridCellDraw.cpp (the look of one cell), KPGridSelect.cpp (selection, sort,
// clipboard), KPGridMouse.cpp (mouse modes, drags, timers), KPGridKeys.cpp (keys, the left
// button, vertical scrolling), KPGridPrint.cpp (printing).
#pragma once

#include <map>
#include <vector>

#include "chartlib/objects/KPBase.h"
#include "grid/GridRecords.h"
#include "platform/platform.h"

class CChartDC;
class CPageFrame;
class IPageView;
class COleDataSource;
class COleDataObject;
class CInPlaceEdit;
struct GV_DISPINFO;
class StockRecord;
struct StockKey;
struct CPrintInfo;
struct PageParams;

// Style bits of the grid (the style word).
enum : DWORD {
  GS_NO_OUTER_LINE = 0x00000001,
  GS_LINES_HORZ = 0x00000002,
  GS_LINES_VERT = 0x00000004,
  GS_LINES_BOTH = 0x00000008,
  GS_EDITABLE = 0x00000010,
  GS_MODIFIED = 0x00000020,
  GS_DRAG_OUT = 0x00000040,
  GS_HEADER_SORTS = 0x00000080,
  GS_LIVE = 0x00000100,
  GS_SELECTABLE = 0x00000200,
  GS_SORT_ALLOWED = 0x00000400,
  GS_WANTS_TAB = 0x00000800,
  GS_MULTI_PANE = 0x00004000,
  GS_3D_HEADER = 0x00008000,
  GS_ROW_RESIZE = 0x00010000,
  GS_COL_RESIZE = 0x00020000,
  GS_NOTIFY = 0x00040000,
  GS_STRETCH = 0x00080000,
  GS_BIG_FONT = 0x00100000,
};
// The horizontal-line bits (0xA), the vertical-line bits (0xC), all grid-line bits.
constexpr DWORD GS_ANY_HORZ = GS_LINES_HORZ | GS_LINES_BOTH;
constexpr DWORD GS_ANY_VERT = GS_LINES_VERT | GS_LINES_BOTH;
constexpr DWORD GS_ANY_LINES = GS_LINES_HORZ | GS_LINES_VERT | GS_LINES_BOTH;
// The style of a new grid.
constexpr DWORD GRID_DEFAULT_STYLE = 0x27FC1;

// Mouse modes.
enum GridMouseMode : int {
  GMM_NONE = 0,
  GMM_SELECT_ALL = 1,
  GMM_SELECT_COLUMNS = 2,
  GMM_SELECT_ROWS = 3,
  GMM_SELECT_BLOCK = 4,
  GMM_OVER_ROW_BORDER = 6,
  GMM_SIZING_ROW = 7,
  GMM_OVER_COL_BORDER = 8,
  GMM_SIZING_COLUMN = 9,
  GMM_PRESSED_FOCUS = 10,
  GMM_DRAG_PENDING = 11,
  GMM_DRAG_BEGUN = 12,
  GMM_DRAG_ROW = 13,
  GMM_DRAG_HEADING = 14,
};

// Timers.
constexpr UINT_PTR GRID_TIMER_AUTOSCROLL = 513;
constexpr UINT_PTR GRID_TIMER_RELEASE = 4112;
constexpr UINT GRID_RELEASE_DELAY = 2000;
constexpr UINT GRID_PAGE_TURN_DELAY = 50;

// Notification codes sent to the parent (WM_NOTIFY) with the grid's record.
constexpr int GVN_ENDLABELEDIT = -106;
constexpr int GVN_BEGINDRAG = -109;

// The cell format of a cell without a column record: right-aligned, vertically centred, one line.
constexpr DWORD GRID_DEFAULT_FORMAT = 38;
// "No colour set" of the fixed-cell colour queries.
constexpr COLORREF GRID_DEFAULT_COLOUR = 0xFF000000;

// The notification record: {grid window, control id, code, row, column}.
struct NM_GRIDVIEW {
  NMHDR hdr;
  int iRow;
  int iColumn;
};

// The end-of-edit record of the in-place edit (code -106 from the edit with id 8) is its own,
// GV_DISPINFO in tools/common/InPlaceEdit.h.

// The record handed to the drop window of a row dropped outside the grid (WM_USER + 101).
struct GridDropRecord {
  int kind;  // 1
  CKPGridCtrl* grid;
  StockRecord* record;
};

// A window that lends a grid its scroll bars (the table window): the scroll-bar control of a
// direction (SB_HORZ 0, SB_VERT 1), whose notifications it routes to the grid; null for none.
class CGridScrollHost {
 public:
  virtual ~CGridScrollHost() = default;
  virtual CScrollBar* GetScrollBar(int nBar, CKPGridCtrl* pGrid) = 0;
  // Asked to lay itself out again after the paged bars changed.
  virtual void RelayoutScrollBars() {}
};

// What the page view of the active page frame does for the function keys of a grid row: F1
// and F2 open the row's security in two kinds of view, F10 its information page.
class CGridKeyTarget {
 public:
  virtual ~CGridKeyTarget() = default;
  virtual void OnGridF1(PageParams* pParams) = 0;
  virtual void OnGridF2(PageParams* pParams) = 0;
  virtual void OnGridF10() = 0;
};

class CKPGridCtrl : public CWnd, public CNamedObject {
  DECLARE_DYNCREATE(CKPGridCtrl)
 public:
  CKPGridCtrl() : CKPGridCtrl(0, 0, 0, 0) {}
  CKPGridCtrl(int nRows, int nCols, int nFixedRows, int nFixedCols);
  ~CKPGridCtrl() override;
  CKPGridCtrl(const CKPGridCtrl&) = delete;
  CKPGridCtrl& operator=(const CKPGridCtrl&) = delete;

  // ---- Window ----
  // Creates the window of class "QEVGridCtrl"; an id of 0 takes the next of a counter that
  // starts at 1001. The id used, or 0.
  int Create(const RECT& rect, CWnd* pParent, UINT nID = 0, DWORD dwStyle = WS_CHILD | WS_TABSTOP | WS_VISIBLE);
  static void RegisterGridClass();
  void PostNcDestroy() override;

  // ---- Counts and sizes ----
  int GetRowCount() const { return m_nRows; }
  int GetColumnCount() const { return m_nCols; }
  int GetFixedRowCount() const { return m_nFixedRows; }
  int GetFixedColumnCount() const { return m_nFixedCols; }
  BOOL SetRowCount(int nRows);
  BOOL SetColumnCount(int nCols);
  BOOL SetFixedRowCount(int nFixedRows);
  BOOL SetFixedColumnCount(int nFixedCols);
  int GetRowHeight(int nRow) const;
  int GetColumnWidth(int nCol) const;
  BOOL SetRowHeight(int nRow, int nHeight);
  // -1 for the first means the first row, -1 for the end the row count.
  void SetRowHeightRange(int nFirst, int nEnd, int nHeight);
  BOOL SetColumnWidth(int nCol, int nWidth);
  int GetTotalColumnWidth() const;
  int GetTotalRowHeight() const;
  int GetFixedRowHeight() const;
  int GetFixedColumnWidth() const;
  int GetDefaultColWidthValue() const { return m_nDefColWidth; }
  int GetDefaultRowHeightValue() const { return m_nDefRowHeight; }
  void SetDefaultRowHeightValue(int n) { m_nDefRowHeight = n; }
  void SetDefaultColWidthValue(int n) { m_nDefColWidth = n; }
  int GetHeaderHeightValue() const { return m_nHeaderHeight; }
  void SetHeaderHeightValue(int n) { m_nHeaderHeight = n; }

  // ---- Rows, columns and cells ----
  BOOL IsValid(int nRow, int nCol) const { return nRow >= 0 && nRow < m_nRows && nCol >= 0 && nCol < m_nCols; }
  BOOL IsValid(const CGridCellPos& c) const { return IsValid(c.row, c.col); }
  BOOL IsValid(const CGridCellRange& r) const { return r.IsValid(m_nRows, m_nCols); }
  CGridCell* GetCell(int nRow, int nCol) const;
  UINT GetItemState(int nRow, int nCol) const;
  BOOL SetItemState(int nRow, int nCol, UINT state);
  UINT* GetItemStateAddress(int nRow, int nCol) const;
  int FindRowOfItemData(DWORD_PTR value, int nCol) const;
  DWORD GetItemFormat(int nRow, int nCol);
  BOOL SetItemFormat(int nRow, int nCol, DWORD format);
  COLORREF GetFixedBkColour(int nRow, int nCol);
  COLORREF GetFixedTextColour(int nRow, int nCol);
  int DeleteColumn(int nCol, BOOL bResetBars);
  int InsertRow(LPCSTR text, int nBefore = -1);
  int InsertColumnWithItem(int nColumnId, int nBefore = -1, BOOL bRedraw = TRUE);
  int InsertColumnCopy(int nSource, int nBefore = -1, BOOL bRedraw = TRUE);
  BOOL DeleteRow(int nRow);
  void DeleteDataRows();
  void DeleteAll(BOOL bRedraw);
  // Flag 4 redraws the cell (and the row's fixed cells) at once, `hint` being the change record
  // (a CGridChangeRecord*) the drawing shows it with, or 0.
  BOOL SetItemText(int nRow, int nCol, LPCSTR text, UINT flags = 0, LPARAM hint = 0);
  BOOL GetItem(CGridColumn* pItem);
  BOOL GetItemEx(CGridColumn* pItem, CGridColumn* pColumn, DWORD* pAlignSource);
  BOOL SetItem(const CGridColumn* pItem);
  BOOL SetCellItemAt(int nRow, int nCol, const CGridColumn* pItem);
  BOOL SetColumnWidthFromId(int nColumnId);
  BOOL SetColumnWidthFromDef(int nCol);
  void ToggleBigFont();
  // The big-font setting: bit 0x100000 of the cached profile value (read once); a non-zero
  // value, once the cache is loaded, is stored and written back.
  static DWORD BigFontSetting(DWORD value = 0);
  void SetHeaderTextOverride(WORD columnId, LPCSTR text);

  // ---- Style ----
  DWORD GetStyleFlags() const { return m_dwStyle; }
  void AddStyleFlags(DWORD bits, BOOL bRedraw = FALSE);
  void RemoveStyleFlags(DWORD bits, BOOL bRedraw = FALSE);
  BOOL IsLive() const { return (m_dwStyle & GS_LIVE) && ::IsWindow(m_hWnd); }
  void SetVirtualRows(BOOL b) { m_bVirtualRows = b ? 1 : 0; }
  BOOL IsVirtualRows() const { return m_bVirtualRows; }
  void SetEmbedded(BOOL b) { m_bEmbedded = b ? 1 : 0; }
  BOOL IsEmbedded() const { return m_bEmbedded; }
  void SetDropWindow(CWnd* pWnd) { m_pDropWnd = pWnd; }
  void SetAutoDelete(BOOL b) { m_bAutoDelete = b ? 1 : 0; }
  void SetWheelLines(int n) { m_nWheelLines = n; }
  int GetMouseMode() const { return m_nMouseMode; }
  void SetMouseMode(int n) { m_nMouseMode = n; }

  // ---- Geometry (KPGridGeometry.cpp) ----
  void GetGridClientRect(CRect* pRect);
  void InvalidateGrid();
  void InvalidateGridRect(LPCRECT pRect, BOOL bErase);
  CDC* GetGridDC();
  void ReleaseGridDC(CDC* pDC);
  void GetTopLeftNonFixedCell(CGridCellPos* pCell);
  BOOL GetCellOrigin(int nRow, int nCol, CPoint* pPoint);
  BOOL GetCellRect(int nRow, int nCol, CRect* pRect);
  BOOL IsCellVisible(int nRow, int nCol);
  // What a cell's place depends on besides the sizes: the scrolled-to cell and the pane.
  // Taken once for many cells whose places are asked while nothing scrolls or resizes.
  struct CellFrame {
    CGridCellPos top;
    CRect pane;
  };
  void TakeCellFrame(CellFrame* pFrame);
  BOOL GetCellOriginIn(const CellFrame& frame, int nRow, int nCol, CPoint* pPoint);
  BOOL GetCellRectIn(const CellFrame& frame, int nRow, int nCol, CRect* pRect);
  BOOL IsCellVisibleIn(const CellFrame& frame, int nRow, int nCol);
  CGridCellPos CellFromPoint(int x, int y, BOOL bAllowFixed = TRUE);
  int GetTopVisibleRowIndex();
  int GetVisibleRowCount();
  // The table window's scroll bar of the direction (0 horizontal, 1 vertical), or null.
  CScrollBar* GetHostScrollBar(int nBar);
  int GetScrollPos(int nBar, BOOL bTracking = FALSE);
  BOOL SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);
  int GetScrollLimit(int nBar) const { return nBar == SB_VERT ? m_nVScrollMax : m_nHScrollMax; }
  // Sets only the horizontal bar after a width pass.
  void ResetHorzScrollBarAfterWidths();
  void ScrollToRowRange(int nRow, int nBack);
  BOOL AutoSizeColumn(int nCol, BOOL bResetBars = TRUE);
  BOOL AutoSizeRow(int nRow, BOOL bResetBars = TRUE);
  void StretchColumnsToWidth();
  int GetHeadingHeight(int nRow, int nUnused, CDC* pDC);
  int GetMaxTextWidth(int nCol, int nFirstRow, int nEndRow, CDC* pDC, BOOL bResetBars);
  void AutoSizeColumnsByChars();
  void SetColumnWidthChars(int nCol, int nPixels);
  void SetColumnWidthEx(int nCol, int nPixels);
  int GetColumnWidthForId(int nColumnId);
  void AutoSizeColumnsToText(BOOL bResetBars);
  // The average character width (of "0") of a font.
  int AverageCharWidth(CFont* pFont);
  int ColumnWidthChars(CGridColumn* pColumn);

  // ---- Pages and panes (KPGridPages.cpp) ----
  void SetPaneCount(int n);
  int GetPaneCount() const { return m_nPaneCount; }
  void SetPaged(BOOL b) { m_bPaged = b ? 1 : 0; }
  BOOL IsPaged() const { return m_bPaged; }
  int GetRowsPerPane() const { return m_nRowsPerPane; }
  void SetRowsPerPane(int n) { m_nRowsPerPane = n; }
  int GetPageCount() const { return m_nPageCount; }
  int GetCurrentPageIndex() const { return m_nCurrentPage; }
  void SetCurrentPageIndex(int n) { m_nCurrentPage = n; }
  int GetPendingFocusRow() const { return m_nPendingFocusRow; }
  void SetPendingFocusRow(int n) { m_nPendingFocusRow = n; }
  int GetPagedRowCount() const { return m_nPagedRows; }
  const CRect& GetLayoutRect() const { return m_rcLayout; }
  CGridRowPage* GetPageAt(int i) const;
  int CountPages(int nTotal, int* pRowsPerPage);
  BOOL Paginate(int nTotal, int nFocusRow, DWORD flags);
  CGridRowPage* GetCurrentPage() const;
  void FindPageOfRow(int nRow);
  void GoToPageOfRow(int nRow, BOOL bScroll);
  int GetFocusListIndex() const;
  void ScrollPaged(BOOL bNoRepaginate);
  BOOL ExtendColumnPage(int n);
  void Relayout(BOOL bNotify);
  void SetRelayoutArgument(BYTE b) { m_byRelayoutArg = b; }
  // Starts the one-shot re-layout timer whose id is the grid object.
  void ScheduleRelayout(BYTE argument, UINT nDelay);
  void SetPagedScrollBars();
  void DeleteAllPages();

  // ---- Painting (KPGridPaint.cpp, KPGridCellDraw.cpp) ----
  BOOL RedrawCell(int nRow, int nCol, CDC* pDC = nullptr, LPARAM extra = 0);
  BOOL RedrawRow(int nRow);
  // Whether changed cells can wait for the next paint: a live grid of its own window in one
  // pane (an embedded grid paints in its page view, and panes redraw whole).
  BOOL CanDeferCellPaint() const;
  // Marks a shown cell to be drawn by the next paint, with the row's change record when one is
  // given (the latest record of a row wins); only the cells marked are drawn then, unless
  // something else needs painting too.
  void MarkCellForPaint(int nRow, int nCol, const CGridChangeRecord* pChange);
  // Between these the marks of a batch (one push) wait: the end invalidates each marked row
  // once, a rectangle per run of adjacent marked cells, instead of a rectangle per cell.
  void BeginCellMarks();
  void EndCellMarks();
  void RedrawFixedRows();
  void InvalidateCell(const CGridCellPos& cell);
  COLORREF GetGridBackColor();
  BOOL UsesOwnColorForPriceColumn(CGridColumn* pItem, CGridColumn* pColumn);
  void DrawSubText(CDC* pDC, LPCSTR text, const CRect& rect, UINT format);
  int DrawColumnText(CDC* pDC, int nColumnId, LPCSTR text, const CRect& rect, UINT format);
  // The marker-button bitmap (loaded once for all grids).
  static CBitmap* GetMarkerBitmap();

  // ---- Selection, sort, search (KPGridSelect.cpp) ----
  CGridCellRange GetSelectedCellRange();
  void SetSelectedRange(int r1, int c1, int r2, int c2, BOOL bDrawNow);
  void SetSelectedRange(const CGridCellRange& r, BOOL bDrawNow) {
    SetSelectedRange(r.minRow, r.minCol, r.maxRow, r.maxCol, bDrawNow);
  }
  void ClearSelection(BOOL bDrawNow = FALSE);
  void SelectColumns(const CGridCellPos& cell);
  void SelectRows(const CGridCellPos& cell);
  void SelectBlock(const CGridCellPos& cell);
  void SelectByMode(const CGridCellPos& cell);
  CGridCellPos SetFocusCell(int nRow, int nCol);
  CGridCellPos GetFocusCell() const { return m_FocusCell; }
  void SetSelectionAnchor(int nRow, int nCol) { m_SelectionStart = CGridCellPos(nRow, nCol); }
  CGridCellPos GetSelectionAnchor() const { return m_SelectionStart; }
  BOOL IsCellEditable(int nRow, int nCol);
  BOOL IsCellSelected(int nRow, int nCol) const;
  int GetSortColumn() const { return m_nSortColumn; }
  void SetSortColumn(int n) { m_nSortColumn = short(n); }
  BOOL GetSortAscending() const { return m_bySortDirection; }
  void SetSortAscending(BOOL b) { m_bySortDirection = b ? 1 : 0; }
  DWORD GetCompareFlags() const { return m_dwCompareFlags; }
  void SetCompareFlags(DWORD f) { m_dwCompareFlags = f; }
  CGridSortCache* GetSortCache() { return &m_SortCache; }
  BOOL SortByColumn(int nCol, BOOL bAscending, BOOL bKeepFocus);
  // The private clipboard format of the focus record's 8-byte key.
  static CLIPFORMAT GetStockKeyClipFormat();

  // ---- Mouse, keys and printing (KPGridMouse.cpp, KPGridKeys.cpp, KPGridPrint.cpp) ----
  void ScrollToCell(int nRow, int nCol, int nLeft = -1, int nRight = -1);
  void Print();
  // The page loop of a print job on a printer context: TRUE when every page was ended.
  BOOL RunPrintJob(CDC* pDC);
  void OnEndInPlaceEdit(GV_DISPINFO* pInfo);
  // Sends a notification record to the owner (else the parent) with the style's notify bit.
  LRESULT SendNotify(int nCode, int nRow, int nCol);
  void InvertTrackingLine(const CPoint& point, BOOL bVertical);

  // ---- Virtual operations, in declaration order ----
  virtual CGridColumn* FindColumnById(int nId, int* pIndex);
  virtual CColumnDef* FindColumnDefById(int nId);
  virtual int GetColumnIndexById(int nId);
  virtual CString GetCellText(int nRow, int nCol);
  virtual CString GetItemText(int nRow, int nCol);
  virtual DWORD_PTR GetItemData(int nRow, int nCol);
  virtual CFont* GetRowFont(int nKind);
  virtual CFont* GetCellFont(int nRow, int nCol);
  virtual CFont* GetFontOverride();
  virtual void OnSortDone();
  virtual int OnColumnInserted(int nColumnId, int nIndex);
  virtual int OnColumnCopied(int nSource, int nIndex);
  virtual CGridColumn* GetColumnDefAt(int nCol);
  virtual BOOL IsSortStale();
  virtual void FillStaticCell(int nRow, int nCol, CGridCell* pCell, StockRecord* pRecord, int nListIndex, int nRedraw,
                              CDC* pDC);
  virtual int RefreshRowCells(int nRow, StockRecord* pRecord, DWORD flags);
  virtual void RefreshVisibleRows();
  virtual StockRecord* FindRowByKey(const StockKey* pKey, int* pRow);
  virtual void ReloadAllRows(CGridRowPage* pPage);
  virtual void FillRows(int nEnd, BOOL bAll);
  virtual int RemoveColumnAt(int nCol);
  virtual int SaveToTextFile(LPCSTR lpszFileName, int nMode);
  virtual void InvalidateChangedCells();
  virtual COleDataSource* CopyToDataSource();
  virtual BOOL PasteData(int nRow, int nCol, COleDataObject* pDataObject);
  virtual void CutSelection();
  virtual void CopySelection();
  virtual void PasteAtFocus();
  virtual void SelectAll();
  virtual void PreparePrintMetrics(CDC* pDC, CPrintInfo* pInfo);
  virtual void PrintPage(CDC* pDC, CPrintInfo* pInfo);
  virtual void EndPrinting(CDC* pDC, CPrintInfo* pInfo);
  virtual void GetVisibleRowsRect(CGridCellRange* pRange, CRect* pRect = nullptr);
  virtual BOOL SortRows(int nCol, BOOL bAscending, int nFirst = -1, int nLast = -1);
  virtual void PrintColumnHeadings(CDC* pDC, CPrintInfo* pInfo);
  virtual void PrintTitle(CDC* pDC, CPrintInfo* pInfo);
  virtual void PrintPageFooter(CDC* pDC, CPrintInfo* pInfo);
  virtual CImageList* CreateDragImageList(CSize* pSize);
  virtual void SelectCellAt(const CGridCellPos& cell);
  virtual void OnFixedRowClick(const CGridCellPos& cell, int nAscending);
  virtual int PreFixedRowClick(const CGridCellPos& cell);
  virtual CSize GetCellExtent(int nRow, int nCol, LPCSTR text, CDC* pDC);
  virtual CSize GetCellTextExtent(int nRow, int nCol, CDC* pDC, int nChars);
  virtual CSize GetCellTextSize(int nRow, int nCol, CDC* pDC);
  virtual BOOL SetCellTextEx(int nRow, int nCol, LPCSTR text);
  virtual void OnEditCell(int nRow, int nCol, UINT nChar);
  virtual CInPlaceEdit* CreateInPlaceEdit(CWnd* pParent, const CRect& rect, DWORD dwStyle, UINT nID, int nRow,
                                          int nCol, LPCSTR text, UINT nFirstChar);
  virtual void DrawBackground(CDC* pPaintDC);
  virtual int DrawPlaceholder(CDC* pDC, int left, int top, int right, int bottom, CFont* pFont);
  virtual BOOL IsPlaceholderMode();
  virtual BOOL IsMarkerCell(CDC* pDC, int nRow, int nCol, const CRect& rect, CGridColumn* pItem,
                            CGridColumn* pColumn);
  virtual int DrawHeaderText(CDC* pDC, int nRow, int nCol, const CRect& rect, DWORD format, CGridColumn* pColumn);
  virtual BOOL DrawFixedCell(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBk, DWORD lineState,
                             CGridColumn* pColumn, DWORD* pFormat, CFont* pFont, CFont* pUnderlineFont);
  virtual BOOL DrawCell(CDC* pDC, int nRow, int nCol, int left, int top, int right, int bottom, double xScale,
                        double yScale, BOOL bEraseBk, DWORD lineState, CGridColumn* pColumn, DWORD* pFormat,
                        CFont* pFont, CFont* pUnderlineFont, CGridChangeRecord* pChange);
  virtual BOOL DrawCellItem(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBk, DWORD lineState,
                            CGridColumn* pColumn, DWORD* pFormat, CFont* pFont, CFont* pUnderlineFont,
                            CGridColumn* pItem, CGridChangeRecord* pChange);
  virtual int DrawBarCell(CDC* pDC, int nRow, int nCol, CRect rect, CGridColumn* pItem, CGridColumn* pColumn,
                          double dMax, double dMin);
  virtual void Hook(WPARAM a, LPARAM b);
  virtual CGridCell* GetCellFromColumnDef(int nRow, int nCol, const CGridColumn* pItem);
  virtual CGridCell* CreateCell(int nRow, int nCol);
  virtual void ClearCellData(CGridCell* pCell, int nRow, int nCol);
  virtual int GetGridLineSettingKey();
  virtual DWORD GetGridLineStyle();
  virtual void SaveGridSetting(LPCSTR text);
  virtual int GetHeaderHeight(int nRow);
  virtual int GetDefaultColumnWidth(int nCol);
  virtual int GetDefaultRowHeight(int nRow);
  virtual int CompareCells(LPCSTR a, LPCSTR b);
  virtual void FindFirstRowMatching(CGridCellPos* pPos, int nCol);
  virtual void OnSize(UINT nType, int cx, int cy);
  virtual void OnLButtonUp(UINT nFlags, CPoint point);
  virtual void OnLButtonDown(UINT nFlags, CPoint point);
  virtual void OnRButtonDown(UINT nFlags, CPoint point);
  virtual void OnRButtonUp(UINT nFlags, CPoint point);
  virtual void OnLButtonDblClk(UINT nFlags, CPoint point);
  virtual void OnMouseMove(UINT nFlags, CPoint point);
  virtual void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  virtual void OnDestroy();
  virtual CString GetGridTitle();
  virtual CString GetPrintSubTitle();
  virtual void OnPageTurned(WPARAM a, LPARAM b);
  virtual IPageView* GetHostView();
  virtual void RefreshAllCells();
  virtual void SetStyleFlags(BOOL bReload);
  virtual void DrawRowRange(CDC* pDC, int nFirstRow, int nLastRow, BOOL bSelect, UINT nKeyFlags);
  virtual BOOL GetCellClickAction(CPoint point, CGridCellPos* pCell);
  virtual void SetCellMarked(int nRow, int nCol, BOOL bUnmark);
  virtual void ResetScrollBars();
  virtual BOOL HasVertScrollBar();
  virtual BOOL HasHorzScrollBar();
  virtual StockRecord* GetRowStockAt(int nIndex);
  // The security of a data row; none in the plain grid.
  virtual StockRecord* GetRowStock(int nRow) { (void)nRow; return nullptr; }
  virtual StockRecord* GetFocusStock();
  virtual int FindColumnIndex(int nColumnId, LPCSTR code, WORD marketType, CString* pText);
  virtual int ColumnIndexOfId(int nId);
  virtual BOOL TrackCellDrag(UINT nFlags, CPoint point);
  virtual void MoveColumn(int nFrom, int nTarget);
  virtual int MoveRow(int nFromRow, int nToRow, int nFlag);
  virtual void OnColumnsMoved();
  virtual BOOL HasHostView();
  virtual void DrawGrid(CDC* pDC, int dx, int nPane);
  virtual BOOL ClearSort(int nReason = 0);
  virtual CPageFrame* GetOwnerChildFrame();
  virtual IPageView* GetOwnerCutPage();
  virtual void RequestRowData(int a, int b, int c, int d);
  virtual BOOL FitHeightToParent();
  virtual void TurnPageByKey(UINT nKey);
  virtual void RedrawVisibleCells();
  virtual CString GetTabHeading();
  virtual int SelectColumnSet(LPCSTR name);
  virtual int GetGridKindFlag();
  virtual int CanActivateRow(UINT nCode, int x, int y);
  virtual int AcceptsInfoRows(int nCount);
  virtual int SetFrameFocusView(CWnd* pView);
  virtual BOOL PaintOffscreen(LPCSTR lpszFileName);
  virtual BOOL CanResizeColumn(int nRow, int nCol);
  virtual BOOL CanSortColumn(int nUnused, int nCol);
  virtual BOOL OnMarkerCellClick(UINT nFlags, CPoint point);
  // Handles the vertical scroll of the window or of the table window's bar.
  virtual void VScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  // What the drawing needs of a column's catalogue definition; FALSE without one (always in
  // the base: it has no column records).
  virtual BOOL GetColumnDefInfo(CGridColumn* pColumn, CGridColumnDefInfo* pInfo);

 protected:
  // ---- Message stubs: each forwards to the operation of the same meaning ----
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSettingChange(UINT uFlags, LPCSTR lpszSection);
  afx_msg void OnSysColorChange();
  afx_msg UINT OnGetDlgCode();
  afx_msg void OnSizeStub(UINT nType, int cx, int cy) { OnSize(nType, cx, cy); }
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScrollStub(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) { VScroll(nSBCode, nPos, pScrollBar); }
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnCaptureChanged(CWnd* pWnd);
  afx_msg void OnLButtonUpStub(UINT nFlags, CPoint point) { OnLButtonUp(nFlags, point); }
  afx_msg void OnLButtonDownStub(UINT nFlags, CPoint point) { OnLButtonDown(nFlags, point); }
  afx_msg void OnRButtonDownStub(UINT nFlags, CPoint point) { OnRButtonDown(nFlags, point); }
  afx_msg void OnRButtonUpStub(UINT nFlags, CPoint point) { OnRButtonUp(nFlags, point); }
  afx_msg void OnLButtonDblClkStub(UINT nFlags, CPoint point) { OnLButtonDblClk(nFlags, point); }
  afx_msg void OnMouseMoveStub(UINT nFlags, CPoint point) { OnMouseMove(nFlags, point); }
  afx_msg void OnCharStub(UINT nChar, UINT nRepCnt, UINT nFlags) { OnChar(nChar, nRepCnt, nFlags); }
  afx_msg void OnKeyDownStub(UINT nChar, UINT nRepCnt, UINT nFlags) { OnKeyDown(nChar, nRepCnt, nFlags); }
  afx_msg void OnDestroyStub() { OnDestroy(); }
  afx_msg void OnUpdateEditCopy(CCmdUI* pCmdUI);
  afx_msg void OnUpdateEditCut(CCmdUI* pCmdUI);
  afx_msg void OnUpdateEditPaste(CCmdUI* pCmdUI);
  afx_msg void OnUpdateEditSelectAll(CCmdUI* pCmdUI);
  afx_msg void OnEditCopy() { CopySelection(); }
  afx_msg void OnEditCut() { CutSelection(); }
  afx_msg void OnEditPaste() { PasteAtFocus(); }
  afx_msg void OnEditSelectAll() { SelectAll(); }
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  // The cells marked for the next paint, by row: a mark per column (kPaintPlain,
  // kPaintChanged with the row's record, kPaintHidden for a cell out of sight).
  enum : BYTE { kPaintNone = 0, kPaintHidden = 1, kPaintPlain = 2, kPaintChanged = 3 };
  struct RowToPaint {
    std::vector<BYTE> marks;
    CGridChangeRecord change;
    bool waiting = false;  // marked inside a batch, not yet invalidated
  };
  // The shown marked cells of a row as rectangles, adjacent cells joined; `pCols` takes the
  // columns of the cells.
  void MarkedRowRuns(const CellFrame& frame, int nRow, const RowToPaint& row, std::vector<CRect>& runs,
                     std::vector<int>* pCols);
  // Draws the marked cells alone when the window needs nothing else painted; FALSE otherwise.
  BOOL PaintMarkedCellsOnly();
  // The sort direction's triangle beside the sort column's heading text.
  void DrawSortMark(CDC* pDC, const CRect& rcText, DWORD format, int textWidth, COLORREF colour);
  // The change record a paint draws a data cell with: the row's, for a cell marked changed.
  CGridChangeRecord* MarkedChangeOf(int nRow, int nCol);
  void ForgetCellsToPaint();

  // Helpers shared by the files of the class.
  void DeleteReleasedRows();
  CGridRow* GetRow(int nRow) const;
  // Asks for the cells of column nCol in the rows some way after nRow (up to nLast) ahead of
  // their reads, each step of the way to a cell for a row nearer than the last.
  void PrefetchCellsAhead(int nRow, int nCol, int nLast) const;
  void ReloadGridLineBits();
  void BeginDragOut();
  void HandleAutoScrollTimer();
  void KeyToSelf(UINT vk);
  void HighlightRow(int nRow, BOOL bOn, UINT nKeyFlags = 0);
  BOOL SlidePages(int nDirection);
  void AlignPagesToEnd();
  BOOL HandleFunctionKey(UINT nChar);
  bool UsesBaseCompare();
  // Whether GetCellText is the base one, so that the sort may read the cells' texts in place.
  bool UsesBaseCellText();
  int HeaderHeightOfRows(int nRows) const;

 public:
  // ---- Members, in declaration order ----
  DWORD m_dwStyle;
  int m_nRows = 0;
  int m_nFixedRows = 0;
  int m_nCols = 0;
  int m_nFixedCols = 0;
  CUIntArray m_arRowHeights;
  CUIntArray m_arColWidths;
  int m_nHeaderHeight = 0;
  int m_nDefColWidth = 0;
  int m_nDefRowHeight = 0;
  int m_nVScrollMax = 0;
  int m_nHScrollMax = 0;
  CObArray m_RowData;
  int m_nReleasedFirst = 0;
  int m_nReleasedEnd = 0;
  CObArray m_ReleasedRows;
  int m_nMouseMode = GMM_NONE;
  CPoint m_LeftClickDownPoint;
  CPoint m_LastMousePoint;
  CGridCellPos m_LeftClickDownCell;
  CGridCellPos m_SelectionStart;
  CGridCellPos m_FocusCell;
  UINT_PTR m_nTimerID = 0;
  int m_nTimerInterval = 25;
  UINT_PTR m_nReleaseTimer = 0;
  int m_nResizeCaptureRange = 3;
  int m_nWheelLines = 1;
  CMap<DWORD, DWORD, CGridCellPos, const CGridCellPos&> m_SelectedCellMap;
  CMap<DWORD, DWORD, CGridCellPos, const CGridCellPos&> m_PrevSelectedCellMap;
  BOOL m_bOleStarted = FALSE;
  BYTE m_bySortDirection = 0;
  short m_nSortColumn = -1;
  DWORD m_dwCompareFlags = 0;
  CWnd* m_pDropWnd = nullptr;
  short m_nPaneCount = 1;
  int m_bEmbedded = 0;
  BYTE m_byRelayoutArg = 0;
  BOOL m_bVirtualRows = FALSE;
  BOOL m_bPaged = FALSE;
  CPtrArray m_Pages;
  int m_nRowsPerPane = 0;
  int m_nPageCount = 0;
  int m_nCurrentPage = 0;
  int m_nPendingFocusRow = -1;
  CRect m_rcLayout;
  int m_nPagedRows = 0;
  CGridSortCache m_SortCache;
  BYTE m_bAutoDelete = 1;
  UINT_PTR m_nPageTurnTimer = 0;
  CMap<WORD, WORD, CString, const CString&> m_HeaderTexts;
  std::map<int, RowToPaint> m_cellsToPaint;
  int m_nLastRowToPaint = -1;  // the row the last mark went to, and its entry
  RowToPaint* m_pLastRowToPaint = nullptr;
  BOOL m_bHoldCellMarks = FALSE;
  std::vector<int> m_waitingMarkRows;  // the rows marked in the open batch

  DECLARE_MESSAGE_MAP()
};

// Whether the security of a key is on the watch list (the block dialog's set, by the whole key).
BOOL IsWatchListCode(const StockKey* pKey);
