// CGridTableDetailBase: the base of the grids that list the details of one security (ticks,
// price levels, bars, index minutes). It keeps its own copy of the security's record, fills
// its rows page by page from the subclass's item list instead of storing them as cells, and
// lays the rows out in side-by-side panes so that a narrow list fills a wide window.
#pragma once

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "grid/KPGridTable.h"

class CPageFrame;

// A field of a record inside `nSize` bytes; zero when it lies past their end.
template <class T>
T ReadRecordField(const BYTE* p, int nOffset, int nSize) {
  T v{};
  if (p && nOffset >= 0 && nOffset + int(sizeof v) <= nSize) std::memcpy(&v, p + nOffset, sizeof v);
  return v;
}

// The grid-line setting key of every detail grid.
constexpr int DETAIL_GRID_LINE_KEY = 26190;

class CGridTableDetailBase : public CKPGridTable {
  DECLARE_DYNCREATE(CGridTableDetailBase)
 public:
  CGridTableDetailBase();
  explicit CGridTableDetailBase(CWnd* pOwner);
  ~CGridTableDetailBase() override;

  // ---- New virtual operations ----
  // Writes the cells of a grid row from the item of an item row (item index plus the fixed
  // rows); nonzero when the row was filled.
  virtual int FillItemRow(int nRow, int nItemRow, CPageFrame* pFrame, int nPriceUnit, short nDecimals,
                          int nReference);
  // Reorders the items by a column id; the base redraws the current page.
  virtual void SortItems(int nColumnId);

  // ---- Overrides ----
  void ReloadAllRows(CGridRowPage* pPage) override;
  void OnFixedRowClick(const CGridCellPos& cell, int nAscending) override;
  int GetGridLineSettingKey() override { return DETAIL_GRID_LINE_KEY; }
  StockRecord* GetFocusStock() override;
  BOOL ClearSort(int nReason = 0) override;
  void SetPageParams(const PageParams* pParams) override;
  // No report-table menus and no page opening by a double click.
  void ContextMenuAtCursor(CWnd* pWnd, CPoint point) override;
  void ContextMenu(CPoint point) override;
  void HeaderContextMenu(LPCSTR text, int x, int y) override;
  int CanActivateRow(UINT nCode, int x, int y) override;
  // Creation and the pane count the hosting frame allows (-1 when the window failed).
  virtual int OnCreateDetail(LPCREATESTRUCT lpCreateStruct);
  // The pane count a detail grid keeps in a frame: `nPanes` when the frame allows more than
  // one, else 1 (frame null: 1).
  static int PaneCountForFrame(int nPanes, CPageFrame* pFrame);

  CWnd* GetOwnerWnd() const { return m_pOwnerWnd; }
  // The setter flags of a row's cells: a page being filled is drawn once at its end, so its
  // cells are not each drawn at once.
  UINT RowCellFlags(UINT flags) const { return m_bFillingPage ? flags & ~UINT(CELL_REDRAW) : flags; }
  // Sets an item cell's text as it stands, for lists whose texts carry no subscript markup and
  // whose heading is not set through the cells: the table's setter strips markup from every text.
  int SetPlainCellText(int nRow, int nCol, LPCSTR text, UINT flags, LPARAM colours);
  // Replaces every column by the catalogue columns of the ids, then indexes them.
  void ReplaceColumns(std::initializer_list<WORD> ids, LPCSTR text);
  StockRecord* GetStock() const { return m_pStock; }
  // A screen at most 800 pixels wide: one pane whose columns fill the width; else two panes.
  void SetPanesForScreen();
  // Sorts the items by a value of each, ascending when the grid's ascending flag is set;
  // equal values keep their order.
  template <class Item, class Value>
  void SortItemsByValue(std::vector<Item>& items, Value value) {
    const bool bAscending = GetSortAscending() != FALSE;
    std::stable_sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
      return bAscending ? value(a) < value(b) : value(a) > value(b);
    });
  }
  // The row of a list's new last item, or a new page when the last one is full.
  void ShowAppendedItem(int nItems);
  // A request of the security: the header (requester, key, count word) and the key again;
  // `nSize` bytes, the rest zero; null without a security.
  BYTE* NewSecurityRequest(int nSize, WORD wType, BYTE cSequence, SHORT nCount);

 protected:
  // The price unit, decimals and reference price of the security (unit 1 without one).
  void StockScales(int& nUnit, short& nDecimals, int& nReference);
  afx_msg int OnCreateStub(LPCREATESTRUCT lpCreateStruct) { return OnCreateDetail(lpCreateStruct); }
  DECLARE_MESSAGE_MAP()

 public:
  CWnd* m_pOwnerWnd = nullptr;     // not owned
  StockRecord* m_pStock = nullptr; // owned copy
  // While the columns are replaced: the deletion's own re-indexing only indexes.
  BOOL m_bReplacingColumns = FALSE;
  BOOL m_bFillingPage = FALSE;
};
