// A list of text items laid out in a grid of cells inside a chart page (menu pages,
// indicator and period lists), with a current item, optional multiple selection, and
// keyboard and mouse navigation.
#pragma once

#include "chartlib/objects/KPDrawObj.h"

class ColorItem;
class FontItem;

// Style bits of a list, with the keywords of a menu page's list description.
enum : DWORD {
  LISTSTYLE_MARKER_ICON = 0x100,  // "CUR": an icon left of the current item, not a frame
  LISTSTYLE_ALTERNATE = 0x200,    // "INV": text colours alternate by cell parity
  LISTSTYLE_FIT_TEXT = 0x400,     // "CDF": the cell is as wide as the widest text
  LISTSTYLE_MULTI = 0x800,        // "MUL": multiple selection
  LISTSTYLE_BY_COLUMN = 0x1000,   // "COL": items run down the columns
  LISTSTYLE_CENTRE = 0x2000,      // "CEN": texts centred across their cells
  LISTSTYLE_VCENTRE = 0x4000,     // "VCE": texts centred down their cells
  LISTSTYLE_COMPACT = 0x8000,     // "RHF": compact rows
};

// The resource of the current item's icon.
constexpr UINT IDI_LIST_CURRENT = 28603;

// The catalogue colours a list draws with.
struct ListColours {
  ColorItem* text = nullptr;
  ColorItem* alternate = nullptr;
  ColorItem* selectedText = nullptr;
  ColorItem* background = nullptr;
};

class CDrawList : public CKPDrawObj {
  DECLARE_DYNAMIC(CDrawList)

 public:
  CDrawList(const RECT& rect, int nColumns, int nRows, FontItem* pFont, const ListColours& colours, DWORD dwStyle);

  void SetItems(const CStringArray& items, CViewObject* pView);
  int ResizeTo(SIZE size, CViewObject* pView) override;
  // 0 for a negative column or row.
  BOOL CellRect(int nColumn, int nRow, RECT* pRect) const;
  // (-1, -1) for an index out of range.
  POINT ItemToCell(int nIndex) const;
  // -1 for negative input.
  int CellToItem(int nColumn, int nRow) const;
  int GetCurrentItem() const;
  int IsItemSelected(int nItem) const;
  int SelectItem(int nItem, CViewObject* pView);
  void ClearSelection(CViewObject* pView);
  // Arrow keys, Enter and Alt+C; lArg is the view. 1 when handled.
  int OnKey(UINT nChar, UINT nRepCnt, UINT nFlags, LPARAM lArg) override;
  // The item under the point: item + 1, or 0.
  int HitTestHandles(int x, int y, CViewObject* pView) override;
  int HitTestItems(int x, int y, CViewObject* pView, BOOL bSelect);
  BOOL TextRect(RECT* pRect, int nItem, CDC* pDC) const;
  // Sends Enter to the view's window; lArg is the view.
  void OnActivate(WPARAM wArg, LPARAM lArg) override;
  void Draw(CDC* pDC, int nFlags) override;

  int GetItemCount() const { return (int)m_Items.GetSize(); }
  int GetCellWidth() const { return m_nCellWidth; }
  int GetCellHeight() const { return m_nCellHeight; }
  POINT GetCurrentCell() const { return {m_nCurColumn, m_nCurRow}; }
  int GetSelectionCount() const { return (int)m_Selection.GetSize(); }

 private:
  // The grid's column and row counts for the items.
  void GridSize(int* pColumns, int* pRows) const;
  // The cell of an index, whether or not it holds an item.
  POINT CellOf(int nIndex) const;
  void RedrawCell(int nColumn, int nRow, CViewObject* pView);
  // The text extent of an item with the list font.
  CSize MeasureText(const CString& strText, CDC* pDC) const;
  int FontHeight() const;
  int IconOffset() const;

  CStringArray m_Items;
  CDWordArray m_Selection;
  int m_nColumns;
  int m_nRows;
  int m_nCellWidth = 0;
  int m_nCellHeight = 0;
  int m_nWidestText = 0;
  int m_nLineHeight = 0;
  int m_nCurColumn = -1;
  int m_nCurRow = 0;
  int m_nTextOffsetY = 0;
  int m_nTextOffsetX = 0;
  int m_nIconWidth;
  HICON m_hMarkerIcon = nullptr;
  FontItem* m_pFont;
  ListColours m_Colours;
};
