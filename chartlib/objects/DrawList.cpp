/*
 * Lays out strings in a grid of equal cells and tracks which cell is current. SetItems measures
 * the texts and settles the cell size; GridSize, CellOf and CellToItem then translate between item
 * index and cell, and drawing, hit testing and the arrow keys all depend on them. The current item
 * is held as a column and a row, while a multiple selection is a separate array of item indices. A
 * move of the current cell repaints just the cells left and entered, by lending their rectangles
 * to m_rcDrawn while the view redraws.
 */
#include "platform/platform.h"
#include "chartlib/objects/DrawList.h"

#include <algorithm>
#include <cstdlib>

#include "chartlib/views/ViewObject.h"
#include "formula/values/ColorItem.h"
#include "formula/values/FontItem.h"
#include "platform/afx/wnd/DC.h"
#include "platform/afx/wnd/GdiObjects.h"
#include "platform/win/Input.h"

IMPLEMENT_DYNAMIC(CDrawList, CKPDrawObj)

CDrawList::CDrawList(const RECT& rect, int nColumns, int nRows, FontItem* pFont, const ListColours& colours,
                     DWORD dwStyle)
    : CKPDrawObj(rect),
      m_nColumns(nColumns < 1 && nRows < 1 ? 1 : nColumns),
      m_nRows(nRows),
      m_nIconWidth(::GetSystemMetrics(SM_CXICON)),
      m_pFont(pFont),
      m_Colours(colours) {
  m_dwStyle |= dwStyle;
  const int nFontHeight = FontHeight();
  // These sizes are estimates from the font's nominal height until SetItems measures the real
  // metrics. A font height of 12 gives a line of 14; 10 rows in a height of 200 give cells of 20,
  // and vertical centring then moves the text down by 3.
  m_nLineHeight = nFontHeight + 2;
  const CRect rc = m_rcCurrent;
  m_nCellWidth = m_nColumns < 1 ? rc.Width() : rc.Width() / m_nColumns;
  m_nCellHeight = m_nRows < 1 ? m_nLineHeight : std::max(rc.Height() / m_nRows, m_nLineHeight);
  if (m_dwStyle & LISTSTYLE_COMPACT) m_nCellHeight = nFontHeight + 6;
  if (m_dwStyle & LISTSTYLE_VCENTRE) m_nTextOffsetY = (m_nCellHeight - m_nLineHeight) / 2;
  if (m_dwStyle & LISTSTYLE_MARKER_ICON) {
    // LoadIcon hands out a shared icon, so the list has no handle to destroy.
    m_hMarkerIcon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(IDI_LIST_CURRENT));
    m_nTextOffsetX += m_nIconWidth;
  }
}

int CDrawList::FontHeight() const {
  LOGFONT lf{};
  // lfHeight is negative when it states the character height and positive for the cell height,
  // hence the absolute value.
  if (m_pFont && m_pFont->font && m_pFont->font->GetLogFont(&lf)) return std::abs((int)lf.lfHeight);
  return 12;
}

CSize CDrawList::MeasureText(const CString& strText, CDC* pDC) const {
  // Hit tests come without a device context, so the screen's is borrowed; it must get its old font
  // back before it is released.
  HDC hDC = pDC ? pDC->GetSafeHdc() : ::GetDC(nullptr);
  HGDIOBJ hOld = m_pFont && m_pFont->font ? ::SelectObject(hDC, m_pFont->font->GetSafeHandle()) : nullptr;
  SIZE size{0, 0};
  ::GetTextExtentPoint32(hDC, strText, strText.GetLength(), &size);
  if (hOld) ::SelectObject(hDC, hOld);
  if (!pDC) ::ReleaseDC(nullptr, hDC);
  return CSize(size.cx, size.cy);
}

// A dimension below 1 is derived from the item count, rounded up: 7 items in 3 rows need (7 - 1) /
// 3 + 1 = 3 columns. Both results are at least 1 even for an empty list, which lets CellOf divide
// by them.
void CDrawList::GridSize(int* pColumns, int* pRows) const {
  const int nCount = (int)m_Items.GetSize();
  int nColumns = m_nColumns, nRows = m_nRows;
  if (nColumns < 1) nColumns = nRows > 0 ? (nCount - 1) / nRows + 1 : 1;
  if (nRows < 1) nRows = (nCount - 1) / nColumns + 1;
  *pColumns = std::max(nColumns, 1);
  *pRows = std::max(nRows, 1);
}

void CDrawList::SetItems(const CStringArray& items, CViewObject* pView) {
  m_Items.Copy(items);
  HDC hDC = ::GetDC(nullptr);
  HGDIOBJ hOld = m_pFont && m_pFont->font ? ::SelectObject(hDC, m_pFont->font->GetSafeHandle()) : nullptr;
  TEXTMETRIC tm{};
  ::GetTextMetrics(hDC, &tm);
  m_nWidestText = 0;
  for (INT_PTR i = 0; i < m_Items.GetSize(); ++i) {
    SIZE size{0, 0};
    ::GetTextExtentPoint32(hDC, m_Items[i], m_Items[i].GetLength(), &size);
    m_nWidestText = std::max(m_nWidestText, (int)size.cx);
  }
  if (hOld) ::SelectObject(hDC, hOld);
  ::ReleaseDC(nullptr, hDC);

  m_nLineHeight = tm.tmHeight + tm.tmExternalLeading;
  // Fitting to the text can narrow the cell, while the other case only widens it: a cell of 80
  // with a widest text of 95 becomes 95, and a cell of 120 stays as it is.
  m_nCellWidth = (m_dwStyle & LISTSTYLE_FIT_TEXT) ? m_nWidestText : std::max(m_nCellWidth, m_nWidestText);
  m_nCellHeight = std::max(m_nCellHeight, m_nLineHeight);
  // The compact height has to come after the maximum above, because it replaces a taller cell
  // instead of competing with it.
  if (m_dwStyle & LISTSTYLE_COMPACT) m_nCellHeight = m_nLineHeight + 4;
  int nColumns, nRows;
  GridSize(&nColumns, &nRows);
  // The top left corner stays fixed and the rectangle is rebuilt around whole cells.
  m_rcCurrent.right = m_rcCurrent.left + nColumns * m_nCellWidth;
  m_rcCurrent.bottom = m_rcCurrent.top + nRows * m_nCellHeight;
  // This drops the icon width that the constructor added; from here on IconOffset and TextRect
  // make the room for the icon.
  m_nTextOffsetX = (m_dwStyle & LISTSTYLE_CENTRE) ? (m_nCellWidth - m_nWidestText) / 2 : 0;
  m_nTextOffsetY = (m_dwStyle & LISTSTYLE_VCENTRE) ? (m_nCellHeight - m_nLineHeight) / 2 : 0;

  // A list larger than the view makes room for the scroll bars and is laid out again.
  CRect rcClient;
  if (pView && pView->GetClientArea(&rcClient)) {
    CSize size = m_rcCurrent.Size();
    BOOL bShrink = FALSE;
    if (m_rcCurrent.right > rcClient.right) {
      // A list that is too wide needs a horizontal bar, which costs height, and one that is too
      // tall needs a vertical bar, which costs width. The floor of 0 covers a list that starts
      // beyond the client area.
      size.cy = std::max(0, (int)(rcClient.bottom - m_rcCurrent.top - ::GetSystemMetrics(SM_CYHSCROLL)));
      bShrink = TRUE;
    }
    if (m_rcCurrent.bottom > rcClient.bottom) {
      size.cx = std::max(0, (int)(rcClient.right - m_rcCurrent.left - ::GetSystemMetrics(SM_CXVSCROLL)));
      bShrink = TRUE;
    }
    if (bShrink) ResizeTo(size, pView);
  }
}

// Integer division decides the final size, so the list can end up smaller than asked: a width of
// 100 over 3 fixed columns gives cells of 33 and a list 99 wide. Rows never get lower than a line
// of text, except that the compact style sets its own height.
int CDrawList::ResizeTo(SIZE size, CViewObject*) {
  int nColumns, nRows;
  GridSize(&nColumns, &nRows);
  m_nCellWidth = m_nColumns < 1 ? size.cx : size.cx / m_nColumns;
  m_nCellHeight = m_nRows < 1 ? m_nLineHeight : std::max((int)size.cy / m_nRows, m_nLineHeight);
  if (m_dwStyle & LISTSTYLE_COMPACT) m_nCellHeight = m_nLineHeight + 4;
  m_rcCurrent.right = m_rcCurrent.left + nColumns * m_nCellWidth;
  m_rcCurrent.bottom = m_rcCurrent.top + nRows * m_nCellHeight;
  return 1;
}

// The part of the icon that does not fit into the left text margin. CellRect extends the cell to
// the left by this amount and TextRect adds the full icon width, so the text itself stays put:
// with an icon of 32 and a margin of 10, the cell starts 22 further left and the text at -22 + 32
// = 10.
int CDrawList::IconOffset() const {
  if ((m_dwStyle & LISTSTYLE_MARKER_ICON) && m_nTextOffsetX < m_nIconWidth) return m_nIconWidth - m_nTextOffsetX;
  return 0;
}

BOOL CDrawList::CellRect(int nColumn, int nRow, RECT* pRect) const {
  // The initial current column of -1 is rejected here, so RedrawCell does nothing while there is
  // no current item.
  if (nColumn < 0 || nRow < 0 || !pRect) return FALSE;
  const int nLeft = m_rcCurrent.left + nColumn * m_nCellWidth;
  const int nTop = m_rcCurrent.top + 10 + nRow * m_nCellHeight;
  ::SetRect(pRect, nLeft - IconOffset(), nTop, nLeft + m_nCellWidth, nTop + m_nCellHeight);
  return TRUE;
}

// Index 5 lies at column 1, row 2 when items run down 3 rows, and at column 1, row 1 when they run
// across 4 columns. The index is not checked, since OnKey also asks for the cell after the last
// item.
POINT CDrawList::CellOf(int nIndex) const {
  int nColumns, nRows;
  GridSize(&nColumns, &nRows);
  if (m_dwStyle & LISTSTYLE_BY_COLUMN) return {nIndex / nRows, nIndex % nRows};
  return {nIndex % nColumns, nIndex / nColumns};
}

POINT CDrawList::ItemToCell(int nIndex) const {
  if (nIndex < 0 || nIndex >= m_Items.GetSize()) return {-1, -1};
  return CellOf(nIndex);
}

// Reverses CellOf. An empty cell of the last row or column yields an index at or past the item
// count, which callers have to compare themselves.
int CDrawList::CellToItem(int nColumn, int nRow) const {
  if (nColumn < 0 || nRow < 0) return -1;
  int nColumns, nRows;
  GridSize(&nColumns, &nRows);
  return (m_dwStyle & LISTSTYLE_BY_COLUMN) ? nColumn * nRows + nRow : nRow * nColumns + nColumn;
}

int CDrawList::GetCurrentItem() const {
  if (m_dwStyle & LISTSTYLE_MULTI) return -1;
  const int nItem = CellToItem(m_nCurColumn, m_nCurRow);
  return nItem < m_Items.GetSize() ? nItem : -1;
}

// A hit is any result of 0 or more. In a multiple-selection list it is the position within
// m_Selection, which SelectItem uses to remove the entry; otherwise it is the item index itself.
int CDrawList::IsItemSelected(int nItem) const {
  if (m_dwStyle & LISTSTYLE_MULTI) {
    for (INT_PTR i = 0; i < m_Selection.GetSize(); ++i)
      if ((int)m_Selection[i] == nItem) return (int)i;
    return -1;
  }
  return nItem >= 0 && nItem == GetCurrentItem() ? nItem : -1;
}

void CDrawList::RedrawCell(int nColumn, int nRow, CViewObject* pView) {
  CRect rc;
  if (!pView || !CellRect(nColumn, nRow, &rc)) return;
  // The full draw rectangle is put back at once, so the view has to take the cell's rectangle
  // during the call.
  const CRect rcKept = m_rcDrawn;
  m_rcDrawn = rc;
  pView->RedrawObject(this);
  m_rcDrawn = rcKept;
}

// In a multiple-selection list, choosing a selected item again deselects it. The item becomes
// current in either case.
int CDrawList::SelectItem(int nItem, CViewObject* pView) {
  if (nItem < 0 || nItem >= m_Items.GetSize()) return -1;
  if (m_dwStyle & LISTSTYLE_MULTI) {
    const int nAt = IsItemSelected(nItem);
    if (nAt >= 0)
      m_Selection.RemoveAt(nAt);
    else
      m_Selection.Add((DWORD)nItem);
  }
  // The old cell must be redrawn before its coordinates are overwritten.
  RedrawCell(m_nCurColumn, m_nCurRow, pView);
  const POINT cell = CellOf(nItem);
  m_nCurColumn = cell.x;
  m_nCurRow = cell.y;
  RedrawCell(m_nCurColumn, m_nCurRow, pView);
  return nItem;
}

void CDrawList::ClearSelection(CViewObject* pView) {
  m_Selection.RemoveAll();
  if (pView) pView->RedrawObject(this);
}

// A return of 0 leaves the key to the caller; that covers Enter in a single-selection list, where
// choosing an item is not handled here.
int CDrawList::OnKey(UINT nChar, UINT, UINT, LPARAM lArg) {
  auto* pView = reinterpret_cast<CViewObject*>(lArg);
  RedrawCell(m_nCurColumn, m_nCurRow, pView);
  const int nCount = (int)m_Items.GetSize();
  if (nCount == 0) return 0;
  const BOOL bMulti = (m_dwStyle & LISTSTYLE_MULTI) != 0;
  if (nChar == VK_RETURN) {
    if (!bMulti) return 0;
    SelectItem(CellToItem(m_nCurColumn, m_nCurRow), pView);
    return 1;
  }
  if (nChar == 'C' || nChar == 'c') {
    // GetKeyState is negative while the key is down, so this demands that Alt is held.
    if (!bMulti || ::GetKeyState(VK_MENU) >= 0) return 0;
    ClearSelection(pView);
    return 1;
  }
  if (nChar != VK_LEFT && nChar != VK_RIGHT && nChar != VK_UP && nChar != VK_DOWN) return 0;

  int nColumns, nRows;
  GridSize(&nColumns, &nRows);
  // The empty cells of the last partial row (or column) start at the cell after the last item.
  const POINT end = CellOf(nCount);
  auto isEmpty = [&](int c, int r) { return CellToItem(c, r) >= nCount; };
  int c = m_nCurColumn, r = m_nCurRow;
  if (c < 0) {  // no current item yet: the arrows start at the first one
    c = 0;
    r = 0;
  } else if (nChar == VK_LEFT) {
    c = c - 1 < 0 ? nColumns - 1 : c - 1;
    // Wrapping must not land on an empty cell. With 8 items across 3 columns, end is column 2, row
    // 2; Left from column 0 of row 2 wraps to column 2 and is pulled back to column 1, item 7.
    if (r >= end.y && c >= end.x) c = std::max((int)end.x - 1, 0);
  } else if (nChar == VK_UP) {
    r = r - 1 < 0 ? nRows - 1 : r - 1;
    // In the same grid, Up from column 2 of row 0 wraps to row 2, which is empty there, and
    // settles on row 1, item 5.
    if (c >= end.x && r >= end.y) r = std::max((int)end.y - 1, 0);
  } else if (nChar == VK_RIGHT) {
    c = c + 1;
    // Right and Down wrap to 0 as soon as the next cell is empty, so a partial row is cycled
    // within its own items.
    if (c >= nColumns || isEmpty(c, r)) c = 0;
  } else {
    r = r + 1;
    if (r >= nRows || isEmpty(c, r)) r = 0;
  }
  m_nCurColumn = c;
  m_nCurRow = r;
  RedrawCell(c, r, pView);
  return 1;
}

// Covers the extent of the text, not the whole cell, so a click on the padding of a cell hits
// nothing.
BOOL CDrawList::TextRect(RECT* pRect, int nItem, CDC* pDC) const {
  const POINT cell = ItemToCell(nItem);
  CRect rcCell;
  if (!pRect || !CellRect(cell.x, cell.y, &rcCell)) return FALSE;
  const CSize size = MeasureText(m_Items[nItem], pDC);
  int nOffset = m_nTextOffsetX;
  if ((m_dwStyle & LISTSTYLE_MARKER_ICON) && nOffset < m_nIconWidth) nOffset = m_nIconWidth;
  const int nLeft = rcCell.left + nOffset, nTop = rcCell.top + m_nTextOffsetY;
  ::SetRect(pRect, nLeft, nTop, nLeft + size.cx, nTop + size.cy);
  return TRUE;
}

int CDrawList::HitTestHandles(int x, int y, CViewObject* pView) { return HitTestItems(x, y, pView, FALSE); }

// The result is the index plus one, so that 0 can mean a miss. Without bSelect a hit still moves
// the current cell, but leaves the multiple selection alone.
int CDrawList::HitTestItems(int x, int y, CViewObject* pView, BOOL bSelect) {
  const POINT pt{x, y};
  for (int i = 0; i < m_Items.GetSize(); ++i) {
    CRect rc;
    if (!TextRect(&rc, i, nullptr) || !rc.PtInRect(pt)) continue;
    if (bSelect) {
      SelectItem(i, pView);
    } else if (i != CellToItem(m_nCurColumn, m_nCurRow)) {
      RedrawCell(m_nCurColumn, m_nCurRow, pView);
      const POINT cell = CellOf(i);
      m_nCurColumn = cell.x;
      m_nCurRow = cell.y;
      RedrawCell(m_nCurColumn, m_nCurRow, pView);
    }
    return i + 1;
  }
  return 0;
}

void CDrawList::OnActivate(WPARAM, LPARAM lArg) {
  auto* pView = reinterpret_cast<CViewObject*>(lArg);
  HWND hWnd = pView ? pView->GetSafeHwnd() : nullptr;
  // SendMessage returns after the window has handled the key, so activating an item takes the same
  // path as pressing Enter.
  if (hWnd) ::SendMessage(hWnd, WM_KEYDOWN, VK_RETURN, 0);
}

void CDrawList::Draw(CDC* pDC, int) {
  if (!pDC) return;
  CRect rcClip;
  pDC->GetClipBox(&rcClip);
  CFont* pOldFont = m_pFont && m_pFont->font ? pDC->SelectObject(m_pFont->font) : nullptr;
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  const BOOL bMulti = (m_dwStyle & LISTSTYLE_MULTI) != 0;
  // GetCurrentItem would answer -1 in a multiple-selection list, where the current cell must be
  // marked as well. With no current cell the value is -1 and matches no item.
  const int nCurrent = CellToItem(m_nCurColumn, m_nCurRow);
  auto colourOf = [](const ColorItem* p, COLORREF crDefault) { return p ? p->GetColor() : crDefault; };
  for (int i = 0; i < m_Items.GetSize(); ++i) {
    const POINT cell = CellOf(i);
    CRect rcCell, rcBoth;
    CellRect(cell.x, cell.y, &rcCell);
    // Skipping cells outside the clip box keeps a single-cell redraw from painting the whole list.
    if (!rcBoth.IntersectRect(&rcCell, &rcClip)) continue;
    COLORREF crText = colourOf(m_Colours.text, RGB(255, 255, 255));
    // Cells whose column and row add up to an odd number take the alternate colour, which gives a
    // chequered pattern; without an alternate colour the normal one stays.
    if ((m_dwStyle & LISTSTYLE_ALTERNATE) && ((cell.x + cell.y) & 1))
      crText = colourOf(m_Colours.alternate, crText);
    if (bMulti && IsItemSelected(i) >= 0) {
      // The fill has to precede the text, which is drawn transparently over it.
      pDC->FillSolidRect(&rcCell, colourOf(m_Colours.background, RGB(0, 0, 0)));
      crText = colourOf(m_Colours.selectedText, crText);
    }
    CRect rcText;
    TextRect(&rcText, i, pDC);
    pDC->SetTextColor(crText);
    pDC->TextOut(rcText.left, rcText.top, m_Items[i]);
    if (i != nCurrent) continue;
    if (m_dwStyle & LISTSTYLE_MARKER_ICON) {
      // The icon goes into the space that CellRect opened to the left of the text.
      if (m_hMarkerIcon) pDC->DrawIcon(rcCell.left, rcCell.top, m_hMarkerIcon);
    } else {
      CBrush red(RGB(255, 0, 0));
      CRect rcFrame = rcCell;
      rcFrame.InflateRect(1, 1);
      pDC->FrameRect(&rcFrame, &red);
    }
  }
  pDC->SetBkMode(nOldMode);
  if (pOldFont) pDC->SelectObject(pOldFont);
}
