// The base of every table of the right-hand column: a grid of labelled cells drawn on a chart
// page (not a window). It owns its column and row descriptors and one text per cell, lays
// rows out in groups side by side, draws values in the colour their leading marker names,
// answers hover, clicks, keys and the wheel, keeps a copy of a list of securities and asks
// for the real-time quote of its security. Subclasses declare the layout and fill the cells.
#pragma once

#include <vector>

#include "chartlib/objects/KPDrawObj.h"
#include "core/securities/StockRecord.h"
#include "platform/base/String.h"
#include "platform/gdi/GdiTypes.h"

class CDC;
class CFont;
class FontItem;

// Item flags: the high byte of RTableItem::flags (the low byte is a percentage).
enum : WORD {
  RTI_FILL = 0x0100,       // takes the space left over
  RTI_VALUES = 0x0200,     // its cells are drawn and can be hit
  RTI_PERCENT = 0x0400,    // the size is the low byte's percentage of the space
  RTI_EQUAL = 0x0800,      // an equal share of the space
  RTI_ARROW = 0x1000,      // a rise, fall or level arrow right of the value
  RTI_MARK = 0x2000,       // a mark left of every value that is not the placeholder
  RTI_SUBCLASS = 0x4000,   // for the subclasses
  RTI_KEEP_SIGN = 0x8000,  // the leading character is shown unless it is '+'
};

// Style bits of the table's style word.
enum : DWORD {
  RTS_SEPARATORS = 0x10,
  RTS_GROUP_BANDS = 0x20,
  RTS_BACKGROUND = 0x40,
  RTS_BORDER_LEFT = 0x100,
  RTS_BORDER_RIGHT = 0x200,
  RTS_BORDER_TOP = 0x400,
  RTS_BORDER_BOTTOM = 0x800,
  RTS_BORDERS = 0xF00,
  RTS_FIXED_ROWS = 0x1000,
  RTS_SELECTABLE = 0x2000,
  RTS_TITLE = 0x4000,
  RTS_LABELS = 0x8000,
  RTS_HISTORY = 0x800000,  // a past day is shown: live data and the mouse are ignored
};

// The command through which a table hands an order hint to its page frame.
constexpr UINT ID_PANEL_ORDER_HINT = 3344;
// The program's cursor over a table.
constexpr UINT IDC_PANEL_TABLE_CURSOR = 28550;

// One column or row label of a table. Colours are pointers to the display colours, so
// that a table follows later colour changes.
struct RTableItem {
  WORD flags = 0;  // low byte: percentage 0..100 (more counts as 0); high byte: RTI_ bits
  BYTE spare = 0;
  int size = 0;
  int minSize = 0;
  char text[64] = {};
  int lineStyle = PS_NULL;  // the grid line after this column or under this row
  int lineWidthX = 1;
  int lineWidthY = 1;
  const COLORREF* hLineColour;
  const COLORREF* vLineColour;
  const COLORREF* labelColour = nullptr;  // null: the device context's colour
  const COLORREF* valueColour = nullptr;  // null: the value's marker chooses
  WORD format = 0;                        // DT_ flags of the label and the values

  RTableItem();
  // minSize 0, no line (style 5, widths 1), black line colours, the text.
  void Init(int nSize, LPCSTR pszText, WORD wFlags, WORD wFormat, const COLORREF* pLabel, const COLORREF* pValue,
            BYTE cSpare);
  // Zeroes the text and copies at most 63 characters; a string-resource id is loaded first.
  void SetText(LPCSTR pszText);
  int Percentage() const { return (flags & 0xFF) > 100 ? 0 : (flags & 0xFF); }
  // The pen of the grid line (PS_INSIDEFRAME, width 1, the given colours).
  void SetLine(int nStyle, const COLORREF* pHorizontal, const COLORREF* pVertical);
};

// An array that deletes what it holds.
template <class T>
class COwnedPtrArray {
 public:
  COwnedPtrArray() = default;
  COwnedPtrArray(const COwnedPtrArray&) = delete;
  COwnedPtrArray& operator=(const COwnedPtrArray&) = delete;
  ~COwnedPtrArray() { DeleteAll(); }
  void Add(T* p) { m_items.push_back(p); }
  void DeleteAll() {
    for (T* p : m_items) delete p;
    m_items.clear();
  }
  int GetSize() const { return (int)m_items.size(); }
  T* operator[](int i) const { return m_items[(size_t)i]; }
  // An index outside the array reads index 0 (null for an empty array).
  T* GetAtClamped(int i) const {
    if (m_items.empty()) return nullptr;
    return i >= 0 && i < GetSize() ? m_items[(size_t)i] : m_items[0];
  }

 private:
  std::vector<T*> m_items;
};

template <class T>
void DeleteOwnedItems(COwnedPtrArray<T>& array) {
  array.DeleteAll();
}

// The process-wide black that fresh items and tables point at.
const COLORREF* SharedBlackColour();

class CDrawRTable : public CKPDrawObj {
  DECLARE_SERIAL(CDrawRTable)

 public:
  CDrawRTable();
  explicit CDrawRTable(const RECT& rect);
  ~CDrawRTable() override;

  // ---- Overrides ----
  // Tables are not stored in page documents.
  void Serialize(CArchive& ar) override;
  int SetRect(const RECT* pRect, CViewObject* pView) override;
  // Only the subclasses that want the wheel call it.
  int OnMouseWheel(UINT nFlags, short zDelta, int x, int y) override;
  int OnLButtonDown(UINT nFlags, int x, int y, LPARAM lExtra) override;
  // The order hint of a mouse action: kinds 2-5 act at the stored context point.
  int OnLButtonDblClk(UINT nFlags, int x, int y, LPARAM lExtra) override;
  int OnMouseMove(UINT nFlags, int x, int y, LPARAM lExtra) override;
  int PrepareContextMenu(CMenu* pMenu, int x, int y, UINT nFlags, LPARAM lExtra) override;
  // Appends the table's 0x0201 request to the lists.
  int BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths, CPtrArray* pStocks,
                   int nFlags, LPARAM lArg) override;
  void Draw(CDC* pDC, int nFlags) override;
  int HitTest(int x, int y, CViewObject* pView, int nByIndex, LPARAM lExtra) override;
  int OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;

  // ---- Own virtual operations ----
  // Declares the columns and rows; styleBits 0xFFFF adds no style. Answers 1.
  virtual int InitTable(WORD wStyleBits, int nColumns, int nRowsPerGroup, int nGroups, FontItem* pFont,
                        int nBorderPenStyle, int nVBorder, int nHBorder, const COLORREF* pHBorderColour,
                        const COLORREF* pVBorderColour, const std::vector<RTableItem>& columns,
                        const std::vector<RTableItem>& rows, CViewObject* pView);
  // An owned copy of the records; every cell is cleared and a name column filled.
  virtual void SetStockList(const StockRecord* pRecords, int nCount, CViewObject* pView);
  // The hit cell's index + 1, or -1; the cell's text goes to pText when given.
  virtual int HitTestCell(int x, int y, CViewObject* pView, RTableItem** ppItem, CString* pText);
  virtual BOOL IsTableStock(const StockKey* pKey);
  virtual int OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags, CViewObject* pView);
  virtual RECT GetFittedRect();
  virtual HCURSOR GetCursor();

  // ---- Cells ----
  // Stores a text (its marker included); the cell's rectangle becomes the drawn rectangle.
  void SetCellText(int nColumn, int nRow, LPCSTR pszText, CDC* pDC);
  void GetCellText(int nIndex, CString* pOut) const;
  BOOL GetCellRect(int nColumn, int nRow, RECT* pOut) const;
  // (index mod columns, index div columns); (-1, -1) outside the cells.
  CPoint CellFromIndex(int nIndex) const;
  void AddRows(int n);
  void SetFirstVisibleCell(CViewObject* pView, int nColumn, int nRow);
  int SelectCellByIndex(int nIndex, CViewObject* pView);

  // ---- Geometry and drawing ----
  RECT ContentRectFromRect(const RECT& rect) const;
  RECT RectFromContentRect(const RECT& rect) const;
  // Sizes the items for one group's content of that size; the size they need.
  SIZE FitItemsToSize(SIZE size);
  void AdjustCellTextRect(RECT* pRect, int nIndex, CDC* pDC);
  void DrawFrame(CDC* pDC, const RECT* pClip);
  // Left and right of a column sized by fractions of the width (m_ColumnFractions).
  void ColumnSpanByFraction(int nColumn, RECT* pOut) const;

  // ---- State ----
  int GetColumnCount() const { return m_nColumnCount; }
  int GetRowsPerGroup() const { return m_nRowsPerGroup; }
  int GetGroupCount() const { return m_nGroupCount; }
  int GetUsedRowCount() const { return m_nUsedRowCount; }
  void SetUsedRowCount(int n) { m_nUsedRowCount = n; }
  int GetCellCount() const { return (int)m_CellTexts.size(); }
  int GetHoverCell() const { return m_nHoverCell; }
  CPoint GetMarkedCell() const { return CPoint(m_nMarkedColumn, m_nMarkedRow); }
  void SetMarkedCell(int nColumn, int nRow) {
    m_nMarkedColumn = nColumn;
    m_nMarkedRow = nRow;
  }
  CPoint GetFirstVisibleCell() const { return CPoint(m_nFirstColumn, m_nFirstRow); }
  int GetTitleHeight() const { return m_nTitleHeight; }
  int GetLabelWidth() const { return m_nLabelWidth; }
  const RTableItem* GetColumn(int i) const { return i >= 0 && i < m_Columns.GetSize() ? m_Columns[i] : nullptr; }
  const RTableItem* GetRow(int i) const { return i >= 0 && i < m_Rows.GetSize() ? m_Rows[i] : nullptr; }
  int GetStockCount() const { return m_nStockCount; }
  const StockRecord* GetStockAt(int i) const {
    return i >= 0 && i < (int)m_Stocks.size() ? &m_Stocks[(size_t)i] : nullptr;
  }
  FontItem* GetFontItem() const { return m_pFontItem; }

 protected:
  // The item that governs a cell: its row item with row labels, else its column item.
  RTableItem* GoverningItem(int nColumn, int nRow) const;
  // The cell whose text rectangle holds the point, walking like Draw; -1 for none.
  int FindCellAt(int x, int y, CDC* pDC, BOOL bFromStart, BOOL bValuesOnly) const;
  int StartCell() const;
  int GroupWidth(const RECT& rect) const;
  CFont* TableFont() const;
  CFont* ValueFont() const;
  void RedrawCell(int nColumn, int nRow, CViewObject* pView);
  // Appends a built request to the batch's lists (1), or frees it without lists (0).
  static int AppendRequest(BYTE* pRecord, int nLength, CPtrArray* pPackets, CWordArray* pLengths);
  // The packet of a completed receive that a table of a security may take (of the current
  // batch, at least a header long), with its length; null for any other notice.
  const BYTE* TakenPacket(const CommNotify* pNotice, int* pLength) const;
  void RedrawTable(CViewObject* pView);

  std::vector<CString> m_CellTexts;
  int m_nColumnCount = 0;
  int m_nRowsPerGroup = 0;
  int m_nUsedRowCount = 0;
  int m_nGroupCount = 1;
  int m_nTitleHeight = 0;
  int m_nLabelWidth = 0;
  int m_nMarkedColumn = 0;
  int m_nMarkedRow = 0;
  int m_nFirstColumn = 0;
  int m_nFirstRow = 0;
  COwnedPtrArray<RTableItem> m_Columns;
  COwnedPtrArray<RTableItem> m_Rows;
  FontItem* m_pFontItem = nullptr;
  int m_nBorderPenStyle = PS_SOLID;
  int m_nVBorder = 0;
  int m_nHBorder = 0;
  const COLORREF* m_pHBorderColour;
  const COLORREF* m_pVBorderColour;
  int m_nStockCount = 0;
  int m_nHoverCell = -1;
  std::vector<StockRecord> m_Stocks;        // the owned list (the first also as m_pStock)
  std::vector<float> m_ColumnFractions;     // for tables that size columns by fractions
  std::vector<int> m_LabelWidths;           // of the row labels, measured by InitTable
};

// Draws a drawable on its drawn rectangle with a device context, else asks the view to redraw;
// nothing without a view.
void RedrawDrawObj(CKPDrawObj* pObject, CViewObject* pView, CDC* pDC);

// The 28-byte real-time quote request (0x0201) of a security for a requester; null without one.
BYTE* BuildQuoteRequest(const StockRecord* pStock, DWORD dwRequester, BYTE cSequence, int* pLength);

#pragma pack(push, 1)
// The order hint handed with command 3344: the order kind, the security as a 52-byte record
// (a zero slot where its leading pointer stood), the number in the hit cell and a zero.
struct PanelOrderHint {
  BYTE kind;  // 0 for mouse action 2, 1 for 3, 4 for 4, 5 otherwise
  BYTE stock[52];
  float price;
  UINT32 reserved;
};
#pragma pack(pop)
static_assert(sizeof(PanelOrderHint) == 61);

// The 52-byte form of a security record.
void WriteStockRecord52(const StockRecord& record, BYTE* pOut);
