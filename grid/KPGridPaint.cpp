// The grid's paint pass: the whole grid into an off-screen buffer on every WM_PAINT, pane by
// pane (fixed rows, the fixed cells of the data rows, the data cells, then the lines), or only
// the cells marked since the last paint when nothing else needs it; direct redraws of single
// cells and rows between paints, and the grid rendered into a bitmap file.
#include <algorithm>
#include <memory>
#include <vector>

#include "chartlib/display/ChartDC.h"
#include "chartlib/display/PublicData.h"
#include "controls/periphery/BufferedDC.h"
#include "core/files/DibFile.h"
#include "grid/GridLook.h"
#include "grid/KPGridCtrl.h"

using namespace gridlook;

namespace {

// The column id of the code column, whose caption cells use the code font.
constexpr WORD kCodeColumn = 10058;
// The marker columns.
constexpr WORD kMarkerColumn1 = 10075;
constexpr WORD kMarkerColumn2 = 10076;

// The four pens of one pass, deleted with it.
struct PassPens {
  std::unique_ptr<CPen> solidA{MakeLinePen(kHorzLine, false)};
  std::unique_ptr<CPen> dottedA{MakeLinePen(kHorzLine, true)};
  std::unique_ptr<CPen> solidB{MakeLinePen(kVertLine, false)};
  std::unique_ptr<CPen> dottedB{MakeLinePen(kVertLine, true)};
};

void Line(CDC* pDC, CPen* pPen, int x1, int y1, int x2, int y2) {
  pDC->SelectObject(pPen);
  pDC->MoveTo(x1, y1);
  pDC->LineTo(x2, y2);
}

CFont* UnderlineOf(CFont* pFont) {
  CPublicData* pData = GetPublicData();
  return pData && pFont ? pData->GetUnderlineFont(HFONT(pFont->GetSafeHandle())) : nullptr;
}

}  // namespace

// ---- Fonts ----

CFont* CKPGridCtrl::GetRowFont(int nKind) {
  if (CFont* pOverride = GetFontOverride()) return pOverride;
  if (m_dwStyle & GS_BIG_FONT) return Font(kBigFont);
  switch (nKind) {
    case 0: return Font(kHeadingFont);
    case 1: return Font(kCaptionFont);
    default: return Font(kDataFont);
  }
}

CFont* CKPGridCtrl::GetCellFont(int nRow, int nCol) {
  if (CFont* pOverride = GetFontOverride()) return pOverride;
  if (m_dwStyle & GS_BIG_FONT) return Font(kBigFont);
  if (nRow < m_nFixedRows) return Font(kHeadingFont);
  if (nCol < m_nFixedCols) {
    auto* pColumn = reinterpret_cast<CGridColumn*>(GetItemData(0, nCol));
    return Font(pColumn && pColumn->id == kCodeColumn ? kCodeFont : kCaptionFont);
  }
  return Font(kDataFont);
}

COLORREF CKPGridCtrl::GetGridBackColor() { return Colour(kBackground, RGB(0, 0, 0)); }

// ---- The paint pass ----

void CKPGridCtrl::OnPaint() {
  if (!m_cellsToPaint.empty() && PaintMarkedCellsOnly()) return;
  CPaintDC dc(this);
  DrawBackground(&dc);
  ForgetCellsToPaint();
}

void CKPGridCtrl::DrawBackground(CDC* pPaintDC) {
  CRect rcClient;
  GetClientRect(&rcClient);
  // The whole client area is filled first (the buffer covers no more than the clip box), so
  // the buffer need not start as a copy of the window; a printer is drawn on directly.
  CBufferedDC buffer(pPaintDC, CBufferedDC::kPaintedOver);
  buffer.SetBkMode(TRANSPARENT);
  if (!buffer.IsPrinting()) buffer.FillSolidRect(&rcClient, GetGridBackColor());
  CChartDC dc(&buffer);
  CRect rcClip;
  pPaintDC->GetClipBox(&rcClip);
  CRect rcTest;
  if (rcClip.IsRectEmpty() || rcTest.IntersectRect(&rcClip, &rcClient)) {
    CRect rcPane;
    GetGridClientRect(&rcPane);
    for (int k = 0; k < m_nPaneCount; ++k) DrawGrid(&dc, k * rcPane.Width(), k);
  }
}

void CKPGridCtrl::DrawGrid(CDC* pDC, int dx, int k) {
  // 1. Sizes and the visible range.
  const int H = GetFixedRowHeight();
  const int W = GetFixedColumnWidth();
  CGridCellRange vis;
  CRect rcVis;
  GetVisibleRowsRect(&vis, &rcVis);
  const int L = vis.maxRow, R = vis.maxCol;
  const int paneWidth = [this] {
    CRect rc;
    GetGridClientRect(&rc);
    return rc.Width();
  }();
  // 2. Row offset of the pane (and of the page shown).
  int rowOffset = m_bPaged ? std::max(0, vis.minRow - m_nFixedRows) : 0;
  if (k > 0) rowOffset += k * L;
  // 3. Pens, the pane rectangle, fonts.
  PassPens pens;
  CRect rcPane;
  GetGridClientRect(&rcPane);
  rcPane.bottom += ::GetSystemMetrics(SM_CYHSCROLL);
  CPen* pOldPen = pDC->GetCurrentPen();
  CFont* pHeadFont = GetRowFont(0);
  CFont* pHeadUnder = UnderlineOf(pHeadFont);
  const bool horz = (m_dwStyle & GS_ANY_HORZ) != 0;
  const bool vert = (m_dwStyle & GS_ANY_VERT) != 0;
  const bool placeholder = IsPlaceholderMode() != FALSE;
  const int paneRight = rcPane.right + dx;
  int visRight = W + dx;  // right end of the visible data columns

  // 4. Fixed rows.
  int bottom = -1;
  for (int row = 0; row < m_nFixedRows; ++row) {
    const int top = row == 0 ? 0 : bottom;
    bottom = top + GetRowHeight(row) - 1;
    if (placeholder) {
      if (DrawPlaceholder(pDC, rcPane.left + 1 + dx, top, rcPane.right - 1 + dx, bottom, pHeadFont)) {
        TEXTMETRIC tm{};
        pDC->GetTextMetrics(&tm);
        m_arRowHeights[row] = UINT(tm.tmHeight + 5);
      }
      continue;
    }
    int right = -1 + dx;
    for (int col = 0; col < m_nFixedCols; ++col) {
      CRect rc(right + 1, top, right + GetColumnWidth(col), bottom);
      right = rc.right;
      auto* pColumn = reinterpret_cast<CGridColumn*>(GetItemData(0, col));
      if (!pColumn) continue;
      DrawFixedCell(pDC, row, col, rc, FALSE, L == 0, pColumn, pColumn->alignment, nullptr, nullptr);
    }
    right = W + dx - 1;
    for (int col = vis.minCol; col <= R && col >= m_nFixedCols; ++col) {
      CRect rc(right + 1, top, right + GetColumnWidth(col), bottom);
      right = rc.right;
      auto* pColumn = reinterpret_cast<CGridColumn*>(GetItemData(0, col));
      if (!pColumn) continue;
      const DWORD f = (col == R && m_nPaneCount > 1) ? 2 : 0;
      const DWORD packed = (DWORD((k + 1) * paneWidth) << 16) | f;
      DrawFixedCell(pDC, row, col, rc, TRUE, packed, pColumn, pColumn->alignment, pHeadFont, pHeadUnder);
    }
  }
  {
    int x = W + dx;
    for (int col = vis.minCol; col <= R && col >= m_nFixedCols; ++col) x += GetColumnWidth(col);
    visRight = x;
  }

  // 5. The fixed cells of the data rows, and the row lines.
  CFont* pCaption = GetRowFont(1);
  CFont* pCaptionUnder = UnderlineOf(pCaption);
  CFont* pCodeFont = Font(kCodeFont);
  const bool bigFont = (m_dwStyle & GS_BIG_FONT) != 0;
  auto rowLine = [&](int y) {
    Line(pDC, pens.solidA.get(), W + dx, y, visRight, y);
    Line(pDC, pens.dottedA.get(), visRight, y, paneRight, y);
  };
  int top = H;
  // A grid whose heading is one title (placeholder mode) still draws its fixed columns, the
  // ranking lists' names among them, and a line along the top of its first row.
  if (placeholder && horz && vis.minRow >= m_nFixedRows) rowLine(H);
  if (vis.minRow >= m_nFixedRows) {
    for (int row = vis.minRow; row <= L; ++row) {
      const int rowBottom = top + GetRowHeight(row) - 1;
      int right = -1 + dx;
      for (int col = 0; col < m_nFixedCols; ++col) {
        CRect rc(right + 1, top, right + GetColumnWidth(col), rowBottom);
        right = rc.right;
        auto* pColumn = reinterpret_cast<CGridColumn*>(GetItemData(0, col));
        if (!pColumn) continue;
        CFont* pFont = pColumn->id == kCodeColumn && !bigFont && pCodeFont ? pCodeFont : pCaption;
        DrawFixedCell(pDC, row + rowOffset, col, rc, FALSE, row == L, pColumn, pColumn->alignment, pFont,
                      pFont == pCaption ? pCaptionUnder : UnderlineOf(pFont));
      }
      if (horz) rowLine(rowBottom);
      top = rowBottom + 1;
    }
  }

  // 6. The data cells.
  CFont* pData = GetRowFont(2);
  CFont* pDataUnder = UnderlineOf(pData);
  top = H;
  if (vis.minRow >= m_nFixedRows) {
    for (int row = vis.minRow; row <= L; ++row) {
      const int rowBottom = top + GetRowHeight(row) - 1;
      int right = W + dx - 1;
      for (int col = vis.minCol; col <= R && col >= m_nFixedCols; ++col) {
        CRect rc(right + 1, top, right + GetColumnWidth(col), rowBottom);
        right = rc.right;
        DWORD edge = row == L ? 1 : 0;
        if (col == R && m_nPaneCount > 1) {
          const int paneEdge = (k + 1) * paneWidth;
          if (paneEdge < rc.right) {
            rc.right = rcPane.right + dx - 5;
            edge = 5;
          } else {
            rc.right -= 5;
            edge = 0;
          }
          if (k == m_nPaneCount - 1) rc.right += 4;
        }
        auto* pColumn = reinterpret_cast<CGridColumn*>(GetItemData(0, col));
        if (!pColumn) continue;
        if (vert) Line(pDC, pens.solidB.get(), rc.right, H, rc.right, rowBottom);
        // A cell changed since the last paint keeps the look of its change through a full paint.
        CGridChangeRecord* pChange = m_cellsToPaint.empty() ? nullptr : MarkedChangeOf(row + rowOffset, col);
        DrawCell(pDC, row + rowOffset, col, rc.left, rc.top, rc.right, rc.bottom, 0, 0, FALSE, edge, pColumn,
                 pColumn->alignment, pData, pDataUnder, pChange);
      }
      if (horz) rowLine(rowBottom);
      top = rowBottom + 1;
    }
  }

  // 7. The column lines below the last row: dotted over a tall empty area.
  if (vert) {
    const int lastBottom = top - 1;
    const int areaBottom = rcPane.bottom;
    CPen* pPen = areaBottom - lastBottom > 19 ? pens.dottedB.get() : pens.solidB.get();
    int right = W + dx - 1;
    for (int col = vis.minCol; col <= R && col >= m_nFixedCols; ++col) {
      right += GetColumnWidth(col);
      Line(pDC, pPen, right, lastBottom, right, areaBottom);
    }
  }

  // 8. Borders.
  if (m_nFixedCols > 0) {
    if (!(m_dwStyle & GS_NO_OUTER_LINE)) Line(pDC, pens.solidA.get(), rcPane.left, rcPane.top, rcPane.right, rcPane.top);
    if (dx > 0)
      Line(pDC, pens.solidA.get(), rcPane.left + dx - 2, rcPane.top + H, rcPane.left + dx - 2, rcPane.bottom + 3);
    if (!(m_dwStyle & GS_LINES_VERT))
      Line(pDC, pens.solidA.get(), rcPane.left + dx, rcPane.top + H - 1, rcPane.right + dx, rcPane.top + H - 1);
  }
  // 9. The dc's pen back; the pens go with the pass.
  pDC->SelectObject(pOldPen);
}

// ---- Direct redraws ----

BOOL CKPGridCtrl::RedrawCell(int nRow, int nCol, CDC* pDC, LPARAM extra) {
  if (!(m_dwStyle & GS_LIVE) || !IsCellVisible(nRow, nCol)) return FALSE;
  CRect rc;
  if (!GetCellRect(nRow, nCol, &rc)) return FALSE;
  if (m_nPaneCount > 1) {
    InvalidateGridRect(&rc, FALSE);
    return TRUE;
  }
  CDC* pOwnDC = nullptr;
  if (!pDC) {
    pDC = pOwnDC = GetGridDC();
    if (!pDC) {
      InvalidateGridRect(&rc, FALSE);
      return FALSE;
    }
  }
  BOOL result;
  if (nRow < m_nFixedRows || nCol < m_nFixedCols) {
    if (IsPlaceholderMode()) {
      InvalidateGridRect(&rc, FALSE);
      if (pOwnDC) ReleaseGridDC(pOwnDC);
      return 0;
    }
    result = DrawFixedCell(pDC, nRow, nCol, rc, TRUE, 0, nullptr, nullptr, nullptr, nullptr);
  } else {
    result = DrawCell(pDC, nRow, nCol, rc.left, rc.top, rc.right, rc.bottom, 0, 0, TRUE, 0, nullptr, nullptr,
                      nullptr, nullptr, reinterpret_cast<CGridChangeRecord*>(extra));
  }
  if (m_dwStyle & GS_ANY_LINES) {
    CPen* pOld = pDC->GetCurrentPen();
    if (m_dwStyle & GS_ANY_HORZ) {
      std::unique_ptr<CPen> pen(MakeLinePen(kHorzLine, false));
      Line(pDC, pen.get(), rc.left, rc.bottom, rc.right + 1, rc.bottom);
      pDC->SelectObject(pOld);
    }
    if (m_dwStyle & GS_ANY_VERT) {
      std::unique_ptr<CPen> pen(MakeLinePen(kVertLine, false));
      Line(pDC, pen.get(), rc.right, rc.top, rc.right, rc.bottom + 1);
      pDC->SelectObject(pOld);
    }
  }
  if (pOwnDC) ReleaseGridDC(pOwnDC);
  return result;
}

// ---- Cells drawn by the next paint ----
//
// A quote push changes a few cells of many rows, many times a second: drawing each changed
// cell at once costs a device context and a draw per cell and push, while the screen shows
// only the last of them. The changed cells are marked instead, their rectangles invalidated
// once, and the next paint draws each marked cell once with the change colours of its row.

BOOL CKPGridCtrl::CanDeferCellPaint() const {
  return (m_dwStyle & GS_LIVE) && !m_bEmbedded && m_nPaneCount <= 1 && ::IsWindow(m_hWnd);
}

void CKPGridCtrl::MarkCellForPaint(int nRow, int nCol, const CGridChangeRecord* pChange) {
  if (nRow < 0 || nCol < 0 || nCol >= m_nCols) return;
  RowToPaint* pRow = m_pLastRowToPaint;
  if (nRow != m_nLastRowToPaint || !pRow) {
    pRow = &m_cellsToPaint[nRow];
    m_nLastRowToPaint = nRow;
    m_pLastRowToPaint = pRow;
  }
  if ((int)pRow->marks.size() < m_nCols) pRow->marks.resize(size_t(m_nCols), kPaintNone);
  if (pChange) pRow->change = *pChange;
  BYTE& mark = pRow->marks[size_t(nCol)];
  const BYTE wanted = pChange ? kPaintChanged : kPaintPlain;
  if (mark != kPaintNone) {
    if (mark != kPaintHidden && wanted > mark) mark = wanted;
    return;
  }
  CRect rc;
  CellFrame frame;
  TakeCellFrame(&frame);
  if (!IsCellVisibleIn(frame, nRow, nCol) || !GetCellRectIn(frame, nRow, nCol, &rc)) {
    mark = kPaintHidden;
    return;
  }
  mark = wanted;
  if (m_bHoldCellMarks) {
    if (!pRow->waiting) {
      pRow->waiting = true;
      m_waitingMarkRows.push_back(nRow);
    }
    return;
  }
  rc.right += 1;
  rc.bottom += 1;
  InvalidateGridRect(&rc, FALSE);
}

void CKPGridCtrl::BeginCellMarks() { m_bHoldCellMarks = TRUE; }

void CKPGridCtrl::EndCellMarks() {
  m_bHoldCellMarks = FALSE;
  std::vector<CRect> runs;
  CellFrame frame;
  if (!m_waitingMarkRows.empty()) TakeCellFrame(&frame);
  for (int nRow : m_waitingMarkRows) {
    auto it = m_cellsToPaint.find(nRow);
    // A row drawn whole meanwhile has no marks left.
    if (it == m_cellsToPaint.end() || !it->second.waiting) continue;
    it->second.waiting = false;
    runs.clear();
    MarkedRowRuns(frame, nRow, it->second, runs, nullptr);
    for (const CRect& rc : runs) InvalidateGridRect(&rc, FALSE);
  }
  m_waitingMarkRows.clear();
}

void CKPGridCtrl::MarkedRowRuns(const CellFrame& frame, int nRow, const RowToPaint& row, std::vector<CRect>& runs,
                                std::vector<int>* pCols) {
  if (nRow >= m_nRows) return;
  bool bJoinable = false;
  for (int c = 0; c < (int)row.marks.size() && c < m_nCols; ++c) {
    if (row.marks[size_t(c)] < kPaintPlain) {
      bJoinable = false;
      continue;
    }
    CRect rc;
    if (!IsCellVisibleIn(frame, nRow, c) || !GetCellRectIn(frame, nRow, c, &rc)) {
      bJoinable = false;
      continue;
    }
    rc.right += 1;
    rc.bottom += 1;
    if (pCols) pCols->push_back(c);
    CRect* pLast = bJoinable ? &runs.back() : nullptr;
    // The next cell starts where the last ends (or inside it): one rectangle covers both.
    if (pLast && rc.top == pLast->top && rc.bottom == pLast->bottom && rc.left >= pLast->left &&
        rc.left <= pLast->right) {
      pLast->right = std::max(pLast->right, rc.right);
    } else {
      runs.push_back(rc);
    }
    bJoinable = true;
  }
}

CGridChangeRecord* CKPGridCtrl::MarkedChangeOf(int nRow, int nCol) {
  auto it = m_cellsToPaint.find(nRow);
  if (it == m_cellsToPaint.end() || nCol < 0 || nCol >= (int)it->second.marks.size()) return nullptr;
  return it->second.marks[size_t(nCol)] == kPaintChanged ? &it->second.change : nullptr;
}

void CKPGridCtrl::ForgetCellsToPaint() {
  m_cellsToPaint.clear();
  m_nLastRowToPaint = -1;
  m_pLastRowToPaint = nullptr;
}

BOOL CKPGridCtrl::PaintMarkedCellsOnly() {
  if (!CanDeferCellPaint() || IsPlaceholderMode()) return FALSE;
  struct Marked {
    int row, col;
    CGridChangeRecord* pChange;
  };
  std::vector<Marked> cells;
  CRgn rest;
  rest.CreateRectRgn(0, 0, 0, 0);
  if (GetUpdateRgn(&rest, FALSE) == ERROR) return FALSE;
  // What needs painting must lie in the marked cells: anything else takes the full pass.
  std::vector<CRect> runs;
  std::vector<int> cols;
  CellFrame frame;
  TakeCellFrame(&frame);
  for (auto& [nRow, row] : m_cellsToPaint) {
    cols.clear();
    MarkedRowRuns(frame, nRow, row, runs, &cols);
    for (int c : cols)
      cells.push_back({nRow, c, row.marks[size_t(c)] == kPaintChanged ? &row.change : nullptr});
  }
  for (const CRect& rc : runs) {
    CRgn run;
    run.CreateRectRgnIndirect(&rc);
    rest.CombineRgn(&rest, &run, RGN_DIFF);
  }
  CRect box;
  if (rest.GetRgnBox(&box) != NULLREGION) return FALSE;
  CPaintDC dc(this);
  for (const Marked& m : cells) RedrawCell(m.row, m.col, &dc, reinterpret_cast<LPARAM>(m.pChange));
  ForgetCellsToPaint();
  return TRUE;
}

BOOL CKPGridCtrl::RedrawRow(int nRow) {
  // The row is drawn whole now: its marks are done with.
  if (m_cellsToPaint.erase(nRow)) {
    m_nLastRowToPaint = -1;
    m_pLastRowToPaint = nullptr;
  }
  CDC* pDC = GetGridDC();
  BOOL all = TRUE;
  for (int c = 0; c < m_nCols; ++c) all = RedrawCell(nRow, c, pDC) && all;
  ReleaseGridDC(pDC);
  return all;
}

void CKPGridCtrl::RedrawVisibleCells() {
  CGridCellRange vis;
  GetVisibleRowsRect(&vis);
  CDC* pDC = GetGridDC();
  for (int r = vis.minRow; r <= vis.maxRow; ++r)
    for (int c = 0; c <= vis.maxCol; ++c) RedrawCell(r, c, pDC);
  ReleaseGridDC(pDC);
}

void CKPGridCtrl::RedrawFixedRows() {
  CGridCellRange vis;
  GetVisibleRowsRect(&vis);
  CDC* pDC = GetGridDC();
  for (int r = 0; r < m_nFixedRows; ++r)
    for (int c = 0; c <= vis.maxCol; ++c) RedrawCell(r, c, pDC);
  ReleaseGridDC(pDC);
}

void CKPGridCtrl::InvalidateCell(const CGridCellPos& cell) {
  if (!::IsWindow(m_hWnd) || !(m_dwStyle & GS_LIVE) || !IsCellVisible(cell.row, cell.col)) return;
  CRect rc;
  if (!GetCellRect(cell.row, cell.col, &rc)) return;
  rc.right += 1;
  rc.bottom += 1;
  InvalidateGridRect(&rc, TRUE);
}

void CKPGridCtrl::SetCellMarked(int nRow, int nCol, BOOL bUnmark) {
  CGridCell* pCell = GetCell(nRow, nCol);
  CRect rc;
  if (!pCell || !GetCellRect(nRow, nCol, &rc)) return;
  if (bUnmark) pCell->state &= ~GVIS_MARKED;
  else pCell->state |= GVIS_MARKED;
  if (CDC* pDC = GetGridDC()) {
    DrawCell(pDC, nRow, nCol, rc.left, rc.top, rc.right, rc.bottom, 0, 0, TRUE, 0, nullptr, nullptr, nullptr,
             nullptr, nullptr);
    ReleaseGridDC(pDC);
  }
}

BOOL CKPGridCtrl::IsMarkerCell(CDC*, int nRow, int, const CRect&, CGridColumn* pItem, CGridColumn* pColumn) {
  if (!pColumn || (pColumn->id != kMarkerColumn1 && pColumn->id != kMarkerColumn2)) return FALSE;
  return nRow < m_nFixedRows || !pItem || pItem->title.IsEmpty();
}

BOOL CKPGridCtrl::UsesOwnColorForPriceColumn(CGridColumn*, CGridColumn* pColumn) {
  if (!pColumn || !TestOption(kOptionOwnPriceColours)) return FALSE;
  switch (pColumn->id) {
    case 10049: case 10050: case 10052: case 10057: case 10170: case 10175: case 10177: case 10178:
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL CKPGridCtrl::PaintOffscreen(LPCSTR lpszFileName) {
  if (!::IsWindow(m_hWnd) || !lpszFileName) return FALSE;
  CRect rc;
  GetClientRect(&rc);
  CClientDC windowDC(this);
  CDC memDC;
  if (!memDC.CreateCompatibleDC(&windowDC)) return FALSE;
  CBitmap bitmap;
  if (!bitmap.CreateCompatibleBitmap(&windowDC, std::max(1, rc.Width()), std::max(1, rc.Height()))) return FALSE;
  CBitmap* pOld = memDC.SelectObject(&bitmap);
  DrawBackground(&memDC);
  memDC.SelectObject(pOld);
  HGLOBAL hDib = CreateDibFromBitmap(HBITMAP(bitmap.GetSafeHandle()), BI_RGB, nullptr);
  if (!hDib) return FALSE;
  const BOOL ok = SaveDibFile(lpszFileName, hDib);
  ::GlobalFree(hDib);
  return ok;
}
