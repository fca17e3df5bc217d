// The table base: items, cells, geometry and drawing. Mouse, keys and requests are in
// DrawRTableInput.cpp.
#include "platform/platform.h"
#include "charts/panels/tables/DrawRTable.h"

#include <algorithm>
#include <cstring>

#include "chartlib/display/DrawHelpers.h"
#include "chartlib/display/NumberFormat.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/views/ViewObject.h"
#include "charts/panels/tables/PanelRecords.h"
#include "core/securities/StockRecord.h"
#include "formula/values/FontItem.h"
#include "platform/afx/wnd/DC.h"
#include "platform/afx/wnd/GdiObjects.h"

// Lays out and paints a grid of texts on a chart page. InitTable copies the item descriptors,
// measures their texts with the table font, sizes the cell array and ends in SetRect, where
// ContentRectFromRect, FitItemsToSize and RectFromContentRect settle the item sizes and the outer
// rectangle. SetStockList and SetCellText then fill m_CellTexts, which is stored row by row, and
// Draw paints the frame first and the values over it. Drawing and redraw requests both place cells
// through GetCellRect, so InitTable has to run before cells can be stored or drawn.
IMPLEMENT_SERIAL(CDrawRTable, CKPDrawObj, 0)

// ---- RTableItem ----

RTableItem::RTableItem() : hLineColour(SharedBlackColour()), vLineColour(SharedBlackColour()) {}

// Resets every field, so an item can be used again. The label and value colours may be null, but
// the line colours are set to the shared black because DrawFrame dereferences them as soon as a
// line style is given.
void RTableItem::Init(int nSize, LPCSTR pszText, WORD wFlags, WORD wFormat, const COLORREF* pLabel,
                      const COLORREF* pValue, BYTE cSpare) {
  flags = wFlags;
  spare = cSpare;
  size = nSize;
  minSize = 0;
  lineStyle = PS_NULL;
  lineWidthX = lineWidthY = 1;
  hLineColour = vLineColour = SharedBlackColour();
  labelColour = pLabel;
  valueColour = pValue;
  format = wFormat;
  SetText(pszText);
}

// A null text leaves the item blank. The buffer is cleared before the source is read, so pszText
// must not point into this item's own text.
void RTableItem::SetText(LPCSTR pszText) {
  std::memset(text, 0, sizeof text);
  if (!pszText) return;
  CString loaded;
  // A resource id arrives disguised as a pointer and must not be read as a string. The loaded
  // string is declared outside this block because pszText points into it until the copy below is
  // done.
  if (IS_INTRESOURCE(pszText)) {
    loaded.LoadString((UINT)(ULONG_PTR)pszText);
    pszText = loaded;
  }
  // Copies at most 63 characters. The last byte stays zero from the memset, so longer texts are
  // cut but still terminated.
  std::strncpy(text, pszText, sizeof text - 1);
}

// Both colours must be non-null unless nStyle is PS_NULL: DrawFrame reads the vertical one for
// columns and the horizontal one for rows without a check.
void RTableItem::SetLine(int nStyle, const COLORREF* pHorizontal, const COLORREF* pVertical) {
  lineStyle = nStyle;
  lineWidthX = lineWidthY = 1;
  hLineColour = pHorizontal;
  vLineColour = pVertical;
}

// ---- Helpers ----

namespace {

// A device context of the view's window (the screen without one) with the table font in it.
class CTableDC {
 public:
  // Without a font the context keeps its own, and m_pOld stays null so that the destructor has
  // nothing to put back.
  CTableDC(CViewObject* pView, CFont* pFont) : m_dc(pView ? pView->GetWindow() : nullptr) {
    if (pFont) m_pOld = m_dc.SelectObject(pFont);
  }
  // This body runs before m_dc is destroyed, so the table font is out of the context by the time
  // the context is released.
  ~CTableDC() {
    if (m_pOld) m_dc.SelectObject(m_pOld);
  }
  CDC* operator->() { return &m_dc; }
  CDC* Get() { return &m_dc; }

 private:
  CClientDC m_dc;
  CFont* m_pOld = nullptr;
};

// Maps the first character of a stored text to a colour id. Any character not listed, a blank
// included, counts as level.
short MarkerColourId(char c) {
  switch (c) {
    case '+': return PCOL_RISE;
    case '-': return PCOL_FALL;
    case '^': return PCOL_BROKER_THREE;
    case '`': return PCOL_BROKER_TWO;
    case '~': return PCOL_BROKER_ONE;
    default: return PCOL_LEVEL;
  }
}

// The part of a stored text that is shown: the marker is dropped unless the item keeps signs
// and the marker is not '+'.
CString ShownText(const CString& text, const RTableItem* pItem) {
  // Stored texts carry one marker character in front, and a text stored without one would lose its
  // first character here. "+1.25" is shown as "1.25"; "-0.30" is shown as "-0.30" with
  // RTI_KEEP_SIGN and as "0.30" without it.
  if (text.IsEmpty()) return text;
  const BOOL bKeep = pItem && (pItem->flags & RTI_KEEP_SIGN) && text[0] != '+';
  return bKeep ? text : text.Mid(1);
}

}  // namespace

// ---- CDrawRTable ----

CDrawRTable::CDrawRTable() : m_pHBorderColour(SharedBlackColour()), m_pVBorderColour(SharedBlackColour()) {}

// The border colours start at the shared black and InitTable replaces null ones the same way, so
// DrawFrame can dereference them unchecked.
CDrawRTable::CDrawRTable(const RECT& rect)
    : CKPDrawObj(rect), m_pHBorderColour(SharedBlackColour()), m_pVBorderColour(SharedBlackColour()) {}

// The column and row arrays delete their items themselves. The font item is only pointed at and is
// not deleted here, so it has to outlive the table's use of it.
CDrawRTable::~CDrawRTable() = default;

void CDrawRTable::Serialize(CArchive&) {}


CFont* CDrawRTable::TableFont() const { return m_pFontItem ? m_pFontItem->font : nullptr; }

// Values use the shared right-hand table font when there is one and otherwise the table's own. The
// result can still be null, which Draw checks before selecting it.
CFont* CDrawRTable::ValueFont() const {
  CFont* pFont = GetPublicData()->m_RightTableFont.font;
  return pFont ? pFont : TableFont();
}

// Can be called again to change the layout. The descriptors are copied, so the caller's vectors
// may go afterwards, but the font item and the colours are kept as pointers and must stay valid.
int CDrawRTable::InitTable(WORD wStyleBits, int nColumns, int nRowsPerGroup, int nGroups, FontItem* pFont,
                           int nBorderPenStyle, int nVBorder, int nHBorder, const COLORREF* pHBorderColour,
                           const COLORREF* pVBorderColour, const std::vector<RTableItem>& columns,
                           const std::vector<RTableItem>& rows, CViewObject* pView) {
  // Pointers obtained earlier from GetColumn or GetRow dangle from here on.
  DeleteOwnedItems(m_Rows);
  DeleteOwnedItems(m_Columns);
  if (wStyleBits != 0xFFFF) AddStyle(wStyleBits);
  m_nColumnCount = std::max(0, nColumns);
  m_nRowsPerGroup = nRowsPerGroup;
  // At least one group, because the group count is a divisor in the geometry and in DrawFrame.
  m_nGroupCount = std::max(1, nGroups);
  m_pFontItem = pFont;
  m_nBorderPenStyle = nBorderPenStyle;
  m_nVBorder = nVBorder;
  m_nHBorder = nHBorder;
  m_pHBorderColour = pHBorderColour ? pHBorderColour : SharedBlackColour();
  m_pVBorderColour = pVBorderColour ? pVBorderColour : SharedBlackColour();

  // Measures in the given view's window, else in the table's own view, else on the screen.
  CTableDC dc(pView ? pView : m_pView, TableFont());
  TEXTMETRIC tm{};
  dc->GetTextMetrics(&tm);
  m_nLabelWidth = 0;
  m_LabelWidths.clear();
  for (const RTableItem& t : rows) {
    auto* p = new RTableItem(t);
    // The label is measured with one character more, so that it never touches its cell.
    const CSize sz = dc->GetTextExtent(p->text, (int)std::strlen(p->text) + 1);
    // The exact width, without the extra character, is kept for each row; DrawFrame uses it as the
    // width of the label's rectangle.
    m_LabelWidths.push_back((int)dc->GetTextExtent(p->text, (int)std::strlen(p->text)).cx);
    // A row declared lower than the font gets the text height plus a fifth above and below, in
    // whole pixels: a height of 16 gives 16 + 2 * 3 = 22, with a minimum of 17. Taller declared
    // sizes are kept.
    if (p->size < tm.tmHeight) {
      p->size = sz.cy + 2 * (sz.cy / 5);
      p->minSize = sz.cy + 1;
    }
    if (HasStyle(RTS_LABELS)) m_nLabelWidth = std::max(m_nLabelWidth, (int)sz.cx);
    m_Rows.Add(p);
  }
  // Several row descriptors fix the number of rows, overriding nRowsPerGroup. The division rounds
  // up so that no row is left out: 7 rows in 2 groups give 4 per group.
  if (rows.size() > 1) {
    AddStyle(RTS_FIXED_ROWS);
    m_nRowsPerGroup = ((int)rows.size() + m_nGroupCount - 1) / m_nGroupCount;
  }
  for (const RTableItem& t : columns) {
    auto* p = new RTableItem(t);
    // The declared column size is replaced by the header text's width plus 8. FitItemsToSize may
    // change it again for percentage, equal and fill columns.
    p->size = dc->GetTextExtent(p->text, (int)std::strlen(p->text)).cx + 8;
    m_Columns.Add(p);
  }
  // With at most one descriptor and no fixed rows, the count follows from how many rows of that
  // height fit the current rectangle.
  if (!HasStyle(RTS_FIXED_ROWS)) {
    const RTableItem* pFirst = m_Rows.GetAtClamped(0);
    m_nRowsPerGroup = pFirst && pFirst->size > 0 ? m_rcCurrent.Height() / pFirst->size : 0;
  }
  // GetCellRect refuses every cell when there are no rows per group, so even a table of no height
  // keeps one.
  m_nRowsPerGroup = std::max(1, m_nRowsPerGroup);
  const RTableItem* pFirst = m_Rows.GetAtClamped(0);
  m_nTitleHeight = HasStyle(RTS_TITLE) && pFirst ? pFirst->size : 0;
  // Resizing keeps the texts already stored at indices that still exist. They are not rearranged
  // if the column count has changed.
  m_CellTexts.resize((size_t)m_nRowsPerGroup * m_nGroupCount * m_nColumnCount);
  // Comes last because the fitting reads the label width, title height, borders and row count set
  // above.
  CRect rc = m_rcCurrent;
  SetRect(&rc, pView);
  return 1;
}

// A null list changes nothing, while a count of zero or less empties the table's copy. The source
// must not lie inside m_Stocks, which may be reallocated before it is read.
void CDrawRTable::SetStockList(const StockRecord* pRecords, int nCount, CViewObject* pView) {
  if (!pRecords) return;
  nCount = std::max(0, nCount);
  if (nCount != m_nStockCount || (int)m_Stocks.size() != nCount) {
    m_Stocks.assign((size_t)nCount, StockRecord());
    m_nStockCount = nCount;
  }
  for (int i = 0; i < nCount; ++i) m_Stocks[(size_t)i] = pRecords[i];
  if (nCount > 0) SetStockRecord(&pRecords[0]);
  // Drops the old texts, including rows that AddRows had appended, so the cell count is back to
  // rows * groups * columns.
  m_CellTexts.assign((size_t)m_nRowsPerGroup * m_nGroupCount * m_nColumnCount, CString());
  const RTableItem* pFirst = GetColumn(0);
  // The name column is recognised by the address of its value colour, not by the colour itself. A
  // column with an equal colour from another variable is not filled.
  if (pFirst && pFirst->valueColour == PanelColour(PCOL_NAME_TEXT) && HasStyle(RTS_TITLE)) {
    // Records beyond the cells are kept in m_Stocks but get no row: 30 records in 2 groups of 10
    // use 20 rows.
    m_nUsedRowCount = std::min(nCount, m_nRowsPerGroup * m_nGroupCount);
    for (int i = 0; i < m_nUsedRowCount; ++i) {
      // One byte longer than the 16 copied and zeroed first, so a name that fills its whole field
      // is still terminated.
      char name[17] = {};
      std::memcpy(name, pRecords[i].m_szName, 16);
      SetCellText(0, i, name, nullptr);
    }
  }
  // SetCellText has narrowed the drawn rectangle to the last name cell, so it is widened to the
  // whole table before the redraw.
  SetFirstVisibleCell(pView, 0, 0);
  m_rcDrawn = m_rcCurrent;
  RedrawTable(pView);
}

// ---- Cells ----

void CDrawRTable::SetCellText(int nColumn, int nRow, LPCSTR pszText, CDC*) {
  if (nColumn < 0 || nRow < 0 || nColumn >= m_nColumnCount) return;
  // The index is computed in 64 bits so that a huge row number cannot wrap round into a valid
  // cell. With 4 columns, column 1 of row 3 is index 13.
  const long long nIndex = (long long)nRow * m_nColumnCount + nColumn;
  if (nIndex >= (long long)m_CellTexts.size()) return;
  m_CellTexts[(size_t)nIndex] = pszText ? pszText : "";
  // In a labelled table, a row beyond the descriptors takes the rectangle of row 0.
  const int nRectRow = HasStyle(RTS_LABELS) && nRow >= m_Rows.GetSize() ? 0 : nRow;
  RECT rc;
  // For a cell scrolled out of view GetCellRect leaves an empty rectangle, and that becomes the
  // drawn one. The text is stored all the same, and no redraw is requested here.
  GetCellRect(nColumn, nRectRow, &rc);
  m_rcDrawn = rc;
}

// An index outside the cells leaves *pOut as it was, so callers should set it beforehand.
void CDrawRTable::GetCellText(int nIndex, CString* pOut) const {
  if (pOut && nIndex >= 0 && nIndex < (int)m_CellTexts.size()) *pOut = m_CellTexts[(size_t)nIndex];
}

CPoint CDrawRTable::CellFromIndex(int nIndex) const {
  if (nIndex < 0 || nIndex > (int)m_CellTexts.size() || m_nColumnCount <= 0) return CPoint(-1, -1);
  return CPoint(nIndex % m_nColumnCount, nIndex / m_nColumnCount);
}

// Appends empty cells at the end only. The used row count and the rows per group stay as they are,
// so the new rows are not drawn until the used count covers them.
void CDrawRTable::AddRows(int n) {
  if (n > 0) m_CellTexts.resize(m_CellTexts.size() + (size_t)n * m_nColumnCount);
}

void CDrawRTable::SetFirstVisibleCell(CViewObject*, int nColumn, int nRow) {
  // Clamped to the counts themselves, so one past the last column is accepted; StartCell answers
  // that with -1. Set the used row count before calling this, as it limits the row.
  m_nFirstColumn = std::clamp(nColumn, 0, std::max(0, m_nColumnCount));
  m_nFirstRow = std::clamp(nRow, 0, std::max(0, m_nUsedRowCount));
  m_rcDrawn = m_rcCurrent;
}

int CDrawRTable::SelectCellByIndex(int nIndex, CViewObject* pView) {
  if (!HasStyle(RTS_SELECTABLE)) return -1;
  // The old cell has to be handed over before the mark's fields are overwritten, or its frame
  // would stay on the screen.
  RedrawCell(m_nMarkedColumn, m_nMarkedRow, pView);
  // An index outside the cells clears the mark, which makes this the way to deselect.
  if (nIndex < 0 || nIndex >= (int)m_CellTexts.size()) {
    m_nMarkedColumn = m_nMarkedRow = -1;
    return -1;
  }
  const CPoint cell = CellFromIndex(nIndex);
  m_nMarkedColumn = cell.x;
  m_nMarkedRow = cell.y;
  RedrawCell(m_nMarkedColumn, m_nMarkedRow, pView);
  return nIndex;
}

// With labels, a row beyond the descriptors falls back to row 0, so the answer is null only when
// there are no rows. Without labels, a column out of range gives null.
RTableItem* CDrawRTable::GoverningItem(int nColumn, int nRow) const {
  if (HasStyle(RTS_LABELS)) return m_Rows.GetAtClamped(nRow);
  return nColumn >= 0 && nColumn < m_Columns.GetSize() ? m_Columns[nColumn] : nullptr;
}

void CDrawRTable::RedrawCell(int nColumn, int nRow, CViewObject* pView) {
  if (nColumn < 0 || nRow < 0) return;
  RECT rc;
  // A cell that is not in view needs no redraw, and the drawn rectangle is left untouched.
  if (!GetCellRect(nColumn, nRow, &rc)) return;
  m_rcDrawn = rc;
  if (CViewObject* p = pView ? pView : m_pView) p->RedrawObject(this);
}

void CDrawRTable::RedrawTable(CViewObject* pView) {
  m_rcDrawn = m_rcCurrent;
  if (CViewObject* p = pView ? pView : m_pView) p->RedrawObject(this);
}

// ---- Geometry ----

RECT CDrawRTable::ContentRectFromRect(const RECT& rect) const {
  // Takes off the borders and the title, then narrows the rest to the first group and cuts off its
  // label strip, because FitItemsToSize works on one group.
  RECT r = rect;
  if (HasStyle(RTS_BORDER_LEFT)) r.left += m_nVBorder;
  if (HasStyle(RTS_BORDER_TOP)) r.top += m_nHBorder;
  if (HasStyle(RTS_BORDER_RIGHT)) r.right -= m_nVBorder;
  if (HasStyle(RTS_BORDER_BOTTOM)) r.bottom -= m_nHBorder;
  if (HasStyle(RTS_TITLE)) r.top += m_nHBorder + m_nTitleHeight;
  // For 0..200 with side borders of 1, two groups and labels 30 wide, the inner span is 1..199, a
  // group is 99 wide, and the content runs from 32 to 99.
  r.right = r.left + (r.right - r.left) / m_nGroupCount - m_nVBorder;
  if (HasStyle(RTS_LABELS)) r.left += m_nLabelWidth + m_nVBorder;
  return r;
}

RECT CDrawRTable::RectFromContentRect(const RECT& rect) const {
  // Takes the steps of ContentRectFromRect in reverse order, and with a single group gives back
  // the same rectangle. A change to one of the two needs its counterpart in the other.
  RECT r = rect;
  if (HasStyle(RTS_LABELS)) r.left -= m_nLabelWidth + m_nVBorder;
  r.right = r.left + (r.right - r.left) * m_nGroupCount + m_nVBorder;
  if (HasStyle(RTS_TITLE)) r.top -= m_nHBorder + m_nTitleHeight;
  if (HasStyle(RTS_BORDER_BOTTOM)) r.bottom += m_nHBorder;
  if (HasStyle(RTS_BORDER_RIGHT)) r.right += m_nVBorder;
  if (HasStyle(RTS_BORDER_TOP)) r.top -= m_nHBorder;
  if (HasStyle(RTS_BORDER_LEFT)) r.left -= m_nVBorder;
  return r;
}

int CDrawRTable::GroupWidth(const RECT& rect) const { return (rect.right - rect.left) / m_nGroupCount; }

// Answers FALSE with an empty rectangle for a cell out of view. Columns are checked against
// m_nColumnCount alone, so InitTable must receive at least that many descriptors.
BOOL CDrawRTable::GetCellRect(int nColumn, int nRow, RECT* pOut) const {
  if (!pOut) return FALSE;
  *pOut = RECT{0, 0, 0, 0};
  // Rows are counted from the first visible one and fill one group before the next: with 10 rows
  // per group and first row 5, row 17 is n = 12, the third line of the second group.
  const int n = nRow - m_nFirstRow;
  if (nColumn < 0 || nColumn >= m_nColumnCount || m_nRowsPerGroup <= 0 || n < 0 ||
      n >= m_nGroupCount * m_nRowsPerGroup)
    return FALSE;
  const int g = n / m_nRowsPerGroup;
  const int k = n % m_nRowsPerGroup;
  RECT r = ContentRectFromRect(m_rcCurrent);
  for (int c = 0; c < nColumn; ++c) r.left += m_Columns[c]->size;
  auto rowSize = [this](int i) {
    // A table with a single row descriptor uses its height for every line, through the clamped
    // lookup.
    const RTableItem* p = m_Rows.GetAtClamped(i);
    return p ? p->size : 0;
  };
  for (int i = g * m_nRowsPerGroup; i < g * m_nRowsPerGroup + k; ++i) r.top += rowSize(i);
  r.left += g * GroupWidth(m_rcCurrent);
  r.right = r.left + m_Columns[nColumn]->size;
  r.bottom = r.top + rowSize(g * m_nRowsPerGroup + k);
  *pOut = r;
  return TRUE;
}

// Changes the item sizes in place and returns the size they need, which can be more or less than
// was offered.
SIZE CDrawRTable::FitItemsToSize(SIZE size) {
  int width = size.cx;
  int height = size.cy;
  if (m_Rows.GetSize() == 1) {
    const int nItem = m_Rows[0]->size;
    if (!HasStyle(RTS_FIXED_ROWS)) {
      // A last line lacking up to 10 pixels still counts: a height of 95 with rows of 20 gives 105
      // / 20 = 5 lines, and the height then becomes 100.
      const int nLines = std::max(1, nItem > 0 ? (height + 10) / nItem : height + 10);
      if (nLines > m_nRowsPerGroup) {
        // Rows the cells hold already count: a table made smaller and larger again (a page
        // restored and maximised at each visit) gained the same rows each time, without end.
        const int nHeld = m_nColumnCount > 0 ? int(m_CellTexts.size() / size_t(m_nColumnCount)) : 0;
        const int nGrow = nLines - std::max({m_nUsedRowCount, m_nRowsPerGroup, nHeld});
        if (nGrow > 0) AddRows(nGrow);
      }
      m_nRowsPerGroup = nLines;
    }
    height = std::max(height, nItem * m_nRowsPerGroup);
  } else if (m_Rows.GetSize() > 1) {
    int nLargest = 0;
    for (int g = 0; g < m_nGroupCount; ++g) {
      int nSum = 0;
      for (int k = 0; k < m_nRowsPerGroup; ++k) {
        RTableItem* p = m_Rows.GetAtClamped(g * m_nRowsPerGroup + k);
        // Equal rows share the height but do not go below their minimum, so a group can outgrow
        // the space offered. The tallest group decides the result.
        if (p->flags & RTI_EQUAL) p->size = std::max(height / std::max(1, m_nRowsPerGroup), p->minSize);
        if (!(p->flags & RTI_FILL)) nSum += p->size;
      }
      nLargest = std::max(nLargest, nSum);
    }
    height = nLargest;
  }
  int nSum = 0;
  RTableItem* pFill = nullptr;
  for (int c = 0; c < m_Columns.GetSize(); ++c) {
    RTableItem* p = m_Columns[c];
    if (p->flags & RTI_PERCENT) {
      // A share that does not exceed the minimum leaves the size as it was, so the column keeps
      // its measured header width.
      const int n = p->Percentage() * width / 100;
      if (n > p->minSize) p->size = n;
    } else if (p->flags & RTI_EQUAL) {
      const int n = width / std::max(1, m_nColumnCount);
      if (n > p->minSize) p->size = n;
    }
    if (p->flags & RTI_FILL) {
      // Only the last fill column takes the remaining space; an earlier one is counted at its
      // present size.
      if (pFill) nSum += pFill->size;
      pFill = p;
    } else {
      nSum += p->size;
    }
  }
  int nFill = 0;
  // With 200 pixels offered and 150 taken by the others, the fill column gets 50. If nothing is
  // left it still gets its minimum, and the table becomes wider than asked.
  if (pFill) nFill = pFill->size = std::max(width - nSum, pFill->minSize);
  return SIZE{nSum + nFill, height};
}

int CDrawRTable::SetRect(const RECT* pRect, CViewObject* pView) {
  if (!pRect) return 0;
  // A table not set up yet has nothing to fit: it takes the rectangle as it is.
  if (m_Columns.GetSize() == 0 && m_Rows.GetSize() == 0) return CKPDrawObj::SetRect(pRect, pView);
  // The content's top left corner stays put and only its extent is replaced by what the items
  // need, so the final rectangle can differ from the requested one.
  const RECT content = ContentRectFromRect(*pRect);
  const SIZE need = FitItemsToSize(SIZE{content.right - content.left, content.bottom - content.top});
  const RECT fitted{content.left, content.top, content.left + need.cx, content.top + need.cy};
  const RECT object = RectFromContentRect(fitted);
  return CKPDrawObj::SetRect(&object, pView);
}

RECT CDrawRTable::GetFittedRect() {
  RECT r = m_rcCurrent;
  int nRow = 20;
  if (m_pView) {
    CTableDC dc(m_pView, TableFont());
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    nRow = tm.tmHeight;
  }
  // Counts text lines only: the font height for each row of a group, or 20 pixels without a view.
  r.bottom = r.top + m_nRowsPerGroup * nRow;
  return r;
}

void CDrawRTable::ColumnSpanByFraction(int nColumn, RECT* pOut) const {
  if (!pOut || m_ColumnFractions.empty() || nColumn < 0 || nColumn >= m_nColumnCount ||
      nColumn >= (int)m_ColumnFractions.size())
    return;
  // Counted from the table's own left edge, wherever the table stands in its view.
  const int nWidth = m_rcCurrent.Width();
  int nLeft = m_rcCurrent.left;
  // Each width is cut to whole pixels before it is added. For a table at 10, 200 wide, with
  // fractions 0.25 and 0.5, column 1 runs from 60 to 160. Top and bottom of the result are left
  // alone.
  for (int c = 0; c < nColumn; ++c) nLeft += (int)(nWidth * m_ColumnFractions[(size_t)c]);
  pOut->left = nLeft;
  pOut->right = (int)(nLeft + nWidth * m_ColumnFractions[(size_t)nColumn]);
}

void CDrawRTable::AdjustCellTextRect(RECT* pRect, int nIndex, CDC* pDC) {
  if (!pRect || nIndex < 0 || nIndex >= (int)m_CellTexts.size()) return;
  CString& text = m_CellTexts[(size_t)nIndex];
  // The placeholder is written into the cell itself, so measuring an empty cell changes what
  // GetCellText answers later.
  if (text.IsEmpty()) text = PLACEHOLDER_TEXT;
  const CPoint cell = CellFromIndex(nIndex);
  const RTableItem* pItem = GoverningItem(cell.x, cell.y);
  const CString shown = ShownText(text, pItem);
  const CSize sz = pDC ? pDC->GetTextExtent(shown) : CSize(0, 0);
  const int w = pRect->right - pRect->left;
  const int h = pRect->bottom - pRect->top;
  const WORD format = pItem ? pItem->format : 0;
  // A text 40 wide in a cell from 100 to 160 ends up at 120..160, or at 110..150 with RTI_ARROW,
  // which leaves room for the arrow that Draw puts right of it.
  if (format & DT_RIGHT) {
    pRect->left += w - sz.cx;
    if (pItem->flags & RTI_ARROW) {
      pRect->left -= 10;
      pRect->right -= 10;
    }
  } else if (format & DT_CENTER) {
    pRect->left += (w - sz.cx) / 2;
    pRect->right -= (w - sz.cx) / 2;
  }
  // Centres the text vertically, then moves it down by one pixel without changing its height.
  pRect->top += (h - sz.cy) / 2;
  pRect->bottom -= (h - sz.cy) / 2;
  pRect->top += 1;
  pRect->bottom += 1;
}

// ---- Drawing ----

void CDrawRTable::DrawFrame(CDC* pDC, const RECT*) {
  // This copy shrinks as each border is drawn, and the headers, bands and labels below are placed
  // in what remains.
  CRect r = m_rcCurrent;
  if (HasStyle(RTS_BACKGROUND)) pDC->FillSolidRect(&r, *PanelColour(PCOL_BACKGROUND));
  if (HasStyle(RTS_BORDERS)) {
    {
      CPen pen(m_nBorderPenStyle, m_nVBorder, *m_pVBorderColour);
      CPen* pOld = pDC->SelectObject(&pen);
      if (HasStyle(RTS_BORDER_LEFT)) {
        pDC->MoveTo(r.left, r.top);
        pDC->LineTo(r.left, r.bottom);
        r.left += m_nVBorder;
      }
      if (HasStyle(RTS_BORDER_RIGHT)) {
        pDC->MoveTo(r.right, r.top);
        pDC->LineTo(r.right, r.bottom);
        r.right -= m_nVBorder;
      }
      // The pen is taken out of the context before the block ends and destroys it.
      pDC->SelectObject(pOld);
    }
    CPen pen(m_nBorderPenStyle, m_nVBorder, *m_pHBorderColour);
    CPen* pOld = pDC->SelectObject(&pen);
    if (HasStyle(RTS_BORDER_TOP)) {
      pDC->MoveTo(r.left, r.top);
      // LineTo does not paint its end point, hence the extra pixel.
      pDC->LineTo(r.right + 1, r.top);
      r.top += m_nHBorder;
    }
    if (HasStyle(RTS_BORDER_BOTTOM)) {
      pDC->MoveTo(r.left, r.bottom);
      pDC->LineTo(r.right + 1, r.bottom);
      r.bottom -= m_nHBorder;
    }
    pDC->SelectObject(pOld);
  }
  const int nGroupWidth = r.Width() / m_nGroupCount;
  // Column headers and column lines.
  for (int g = 0; g < m_nGroupCount; ++g) {
    // Later groups repeat the headers and column lines only with RTS_GROUP_BANDS.
    if (g > 0 && !HasStyle(RTS_GROUP_BANDS)) break;
    int x = r.left + g * nGroupWidth + (HasStyle(RTS_LABELS) ? m_nLabelWidth + m_nVBorder : 0);
    // PatBlt paints with the brush selected in the context. Only pens are selected here, so bands
    // and separators take whatever brush the caller left there.
    if (g > 0) pDC->PatBlt(r.left + g * nGroupWidth - m_nVBorder, r.top, m_nVBorder, r.Height(), PATCOPY);
    for (int c = 0; c < m_Columns.GetSize(); ++c) {
      const RTableItem* p = m_Columns[c];
      CRect header(x, r.top, x + p->size, r.top + m_nTitleHeight);
      const COLORREF crOld = pDC->GetTextColor();
      if (p->labelColour) pDC->SetTextColor(*p->labelColour);
      if (m_nTitleHeight > 0) pDC->DrawText(p->text, -1, &header, p->format | DT_SINGLELINE | DT_VCENTER);
      // No line follows the last column.
      if (c + 1 < m_Columns.GetSize() && p->lineStyle != PS_NULL) {
        CPen pen(p->lineStyle, p->lineWidthX, *p->vLineColour);
        CPen* pOld = pDC->SelectObject(&pen);
        pDC->MoveTo(x + p->size, r.top);
        pDC->LineTo(x + p->size, r.bottom);
        pDC->SelectObject(pOld);
      }
      pDC->SetTextColor(crOld);
      x += p->size;
    }
  }
  if (HasStyle(RTS_TITLE)) {
    if (HasStyle(RTS_SEPARATORS)) pDC->PatBlt(r.left, r.top + m_nTitleHeight, r.Width(), m_nHBorder, PATCOPY);
    r.top += m_nTitleHeight + m_nHBorder;
  }
  // Row labels and row lines.
  for (int g = 0; g < m_nGroupCount; ++g) {
    const int nAreaLeft = r.left + g * nGroupWidth;
    if (HasStyle(RTS_LABELS) && HasStyle(RTS_SEPARATORS) && g == 0)
      pDC->PatBlt(r.left + m_nLabelWidth, r.top, m_nVBorder, r.Height(), PATCOPY);
    int y = r.top;
    for (int k = 0; k < m_nRowsPerGroup; ++k) {
      // The scrolled row number only decides whether the line is in use. Descriptors are taken by
      // position on the page, as for the row heights in GetCellRect.
      const int nRow = m_nFirstRow + g * m_nRowsPerGroup + k;
      if (nRow >= m_nUsedRowCount) break;
      const RTableItem* p = m_Rows.GetAtClamped(g * m_nRowsPerGroup + k);
      if (!p) break;
      if (HasStyle(RTS_LABELS)) {
        // The labels were measured with the table font when the table was set up.
        const int nItem = g * m_nRowsPerGroup + k < (int)m_LabelWidths.size() ? g * m_nRowsPerGroup + k : 0;
        const int cx = m_LabelWidths.empty() ? 0 : m_LabelWidths[(size_t)nItem];
        CRect label(nAreaLeft + 2, y, nAreaLeft + 2 + cx, y + p->size);
        const COLORREF crOld = pDC->GetTextColor();
        if (p->labelColour) pDC->SetTextColor(*p->labelColour);
        pDC->DrawText(p->text, -1, &label, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
        pDC->SetTextColor(crOld);
      }
      if (k + 1 < m_nRowsPerGroup && p->lineStyle != PS_NULL) {
        CPen pen(p->lineStyle, p->lineWidthX, *p->hLineColour);
        CPen* pOld = pDC->SelectObject(&pen);
        pDC->MoveTo(nAreaLeft, y + p->size - 2);
        pDC->LineTo(nAreaLeft + nGroupWidth + 4, y + p->size - 2);
        pDC->SelectObject(pOld);
      }
      y += p->size;
    }
  }
}

// Answers -1 when the first visible position lies beyond the columns or cells; Draw then paints
// the frame alone.
int CDrawRTable::StartCell() const {
  if (m_nFirstColumn >= m_nColumnCount) return -1;
  const long long n = (long long)m_nFirstRow * m_nColumnCount + m_nFirstColumn;
  return n < (long long)m_CellTexts.size() ? (int)n : -1;
}

void CDrawRTable::Draw(CDC* pDC, int) {
  if (!pDC || !IsVisible()) return;
  CFont* pOldFont = TableFont() ? pDC->SelectObject(TableFont()) : nullptr;
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  DrawFrame(pDC, nullptr);
  const int nStart = StartCell();
  const COLORREF crOld = pDC->GetTextColor();
  if (m_nUsedRowCount > 0 && nStart >= 0) {
    CRect clip;
    // With no usable clip box the whole table counts as visible.
    if (pDC->GetClipBox(&clip) == NULLREGION || clip.IsRectEmpty()) clip = m_rcCurrent;
    if (ValueFont()) pDC->SelectObject(ValueFont());
    for (int i = nStart; i < (int)m_CellTexts.size(); ++i) {
      const CPoint cell = CellFromIndex(i);
      // Cells run row by row, so the first one past the used rows ends the walk. A failing
      // GetCellRect ends it likewise once the groups are full.
      if (cell.y >= m_nUsedRowCount) break;
      CRect rc;
      if (!GetCellRect(cell.x, cell.y, &rc)) break;
      // The full cell is kept because the next call narrows rc to the text, while the hover frame
      // is placed from the cell's own edges.
      const CRect kept = rc;
      // Has to precede the reading of the text, since it puts the placeholder into an empty cell.
      AdjustCellTextRect(&rc, i, pDC);
      CRect meet;
      // Skips instead of stopping, because the next group starts again at the top and may still
      // meet the clip.
      if (!meet.IntersectRect(&rc, &clip) || rc.top > clip.bottom) continue;
      const RTableItem* pItem = GoverningItem(cell.x, cell.y);
      if (!pItem || !(pItem->flags & RTI_VALUES)) continue;
      const CString& text = m_CellTexts[(size_t)i];
      const char cMarker = text.IsEmpty() ? ' ' : text[0];
      // A fixed value colour wins over the marker.
      const COLORREF crValue = pItem->valueColour ? *pItem->valueColour : *PanelColour(MarkerColourId(cMarker));
      pDC->SetTextColor(crValue);
      const BOOL bPlaceholder = text == PLACEHOLDER_TEXT;
      if ((pItem->flags & RTI_MARK) && !bPlaceholder)
        DrawArrowMarker(pDC, rc.left - 10, rc.top + (rc.Height() - 10) / 2, crValue,
                        (!pItem->valueColour && cMarker == '-') ? MakeMarkerShape(0, FALSE) : MakeMarkerShape(0, TRUE));
      const CString shown = ShownText(text, pItem);
      if (i == m_nHoverCell) {
        const CSize sz = pDC->GetTextExtent(shown);
        CRect frame(kept.right - sz.cx - 1, kept.top + 2, kept.right + 1, kept.bottom + 1);
        CBrush blue(RGB(0, 0, 255));
        pDC->FrameRect(&frame, &blue);
      }
      pDC->DrawText(shown, &rc, pItem->format | DT_SINGLELINE);
      // A shown text that begins with a blank gets no arrow, while an empty one does.
      if ((pItem->flags & RTI_ARROW) && !(!shown.IsEmpty() && shown[0] == ' ')) {
        if (cMarker == '+')
          DrawArrowMarker(pDC, rc.right + 2, rc.top + 2, *PanelColour(PCOL_RISE), MakeMarkerShape(0, TRUE));
        else if (cMarker == '-')
          DrawArrowMarker(pDC, rc.right + 2, rc.top + 2, *PanelColour(PCOL_FALL), MakeMarkerShape(0, FALSE));
        else
          DrawArrowMarker(pDC, rc.right + 2, rc.top + 2, *PanelColour(PCOL_LEVEL), 0x40001);
      }
      if (HasStyle(RTS_SELECTABLE) && cell.x == m_nMarkedColumn && cell.y == m_nMarkedRow) {
        CPen red(PS_SOLID, 1, RGB(255, 0, 0));
        CPen* pOldPen = pDC->SelectObject(&red);
        CGdiObject* pOldBrush = pDC->SelectStockObject(HOLLOW_BRUSH);
        CRect frame = rc;
        frame.InflateRect(1, 1);
        pDC->Rectangle(&frame);
        // Both objects go back before the pen is destroyed at the end of the block.
        pDC->SelectObject(pOldPen);
        pDC->SelectObject(pOldBrush);
      }
    }
  }
  pDC->SetTextColor(crOld);
  if (pOldFont) pDC->SelectObject(pOldFont);
  pDC->SetBkMode(nOldMode);
}

void RedrawDrawObj(CKPDrawObj* pObject, CViewObject* pView, CDC* pDC) {
  // The view is required even when a context is given, though the direct path does not use it.
  if (!pObject || !pView) return;
  if (pDC)
    pObject->Draw(pDC, 0);
  else
    pView->RedrawObject(nullptr);
}
