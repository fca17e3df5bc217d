/*
 * Zooms, sizes and tracks the panes of an MFC splitter. Hiding a row or column renumbers the pane
 * windows and parks their size record past a reduced count, so the framework's own layout handles
 * what remains; showing it undoes those moves in reverse. In boxes mode Relayout turns a ratio,
 * the minimum sizes and the split views' fixed sizes into two pane sizes, and UpdateRatio takes
 * the ratio back from the sizes after an accepted drag. The hidden indexes and saved sizes link
 * each hide to its show, which must come before the same direction can hide again.
 */
#include "views/tabs/STSplitterWnd.h"

#include <algorithm>

#include "core/base/RegisteredMessages.h"
#include "views/info/KPSplitViewBase.h"

namespace {

// DYNAMIC_DOWNCAST yields null for a null window as well as for another class, so callers can pass
// a GetPane or GetParent result straight in and test once.
CKPSplitViewBase* AsSplitView(CWnd* pWnd) { return DYNAMIC_DOWNCAST(CKPSplitViewBase, pWnd); }

// The pane id of (row, col) without the count checks of GetPane.
UINT PaneId(int row, int col) { return AFX_IDW_PANE_FIRST + 16 * row + col; }

}  // namespace

// Run-time creation uses the constructor's default arguments, which gives a splitter that works on
// rows.
IMPLEMENT_DYNCREATE(ST_SplitterWnd, CKPSplitterWnd)

BEGIN_MESSAGE_MAP(ST_SplitterWnd, CKPSplitterWnd)
  ON_REGISTERED_MESSAGE(g_nMsgCommData, OnCommData)
END_MESSAGE_MAP()

ST_SplitterWnd::ST_SplitterWnd(BYTE bColumns, int nNumber)
    : m_bColumns(bColumns), m_strName("SplitterWnd"), m_nNumber(nNumber) {}

// The nested splitters are borrowed pointers and are not deleted here.
ST_SplitterWnd::~ST_SplitterWnd() = default;

// The index is the one the row or column had before it was hidden. With nothing hidden the field
// is -1, so no index from 0 up matches.
BOOL ST_SplitterWnd::IsHidden(int nIndex) const { return nIndex == (m_bColumns ? m_nHiddenCol : m_nHiddenRow); }

// While something is hidden, an index other than the hidden one does nothing: one zoom has to end
// before another starts.
void ST_SplitterWnd::ToggleZoom(int nIndex) {
  if (m_bColumns) {
    if (m_nHiddenCol < 0)
      HideColumn(nIndex);
    else if (nIndex == m_nHiddenCol)
      ShowColumn();
  } else {
    if (m_nHiddenRow < 0)
      HideRow(nIndex);
    else if (nIndex == m_nHiddenRow)
      ShowRow();
  }
}

// A restore comes first and ignores the pane: whichever pane asks, the hidden column and row come
// back and nothing new is hidden.
void ST_SplitterWnd::MaximizeOrRestore(CWnd* pPane) {
  if (m_nHiddenCol >= 0) {
    ShowColumn();
    if (m_nHiddenRow >= 0) ShowRow();
    return;
  }
  if (m_nHiddenRow >= 0) {
    ShowRow();
    return;
  }
  int nRow = -1, nCol = -1;
  if (!pPane || !IsChildPane(pPane, &nRow, &nCol)) return;
  // The row (or column) of another pane goes, never the pane's own: the pane then fills the
  // splitter.
  if (m_nRows >= 2) {
    // Rows go before columns, and one row is hidden per call: in a 2 by 2 grid a pane in row 0
    // hides row 1 and keeps its neighbour beside it.
    for (int r = 0; r < m_nRows; ++r)
      if (r != nRow && GetPane(r, 0)) {
        HideRow(r);
        return;
      }
  } else if (m_nCols > 1) {
    for (int c = 0; c < m_nCols; ++c)
      if (c != nCol && GetPane(0, c)) {
        HideColumn(c);
        return;
      }
  }
}

// Must run before a hide moves the size records, while slots 0 and 1 still belong to the first two
// panes. With fewer than two panes the earlier saved values stay.
void ST_SplitterWnd::SaveSizes() {
  const CRowColInfo* pInfo = m_bColumns ? m_pColInfo : m_pRowInfo;
  const int nCount = m_bColumns ? m_nCols : m_nRows;
  if (pInfo && nCount >= 2) {
    m_nSaved[0] = pInfo[0].nCurSize;
    m_nSaved[1] = pInfo[1].nCurSize;
    m_nSaved[2] = pInfo[0].nMinSize;
    m_nSaved[3] = pInfo[1].nMinSize;
  }
  for (ST_SplitterWnd* pNested : m_pNested)
    if (pNested && pNested->GetSafeHwnd()) {
      const CRowColInfo* pNestedInfo = pNested->m_bColumns ? pNested->m_pColInfo : pNested->m_pRowInfo;
      // A nested two-pane splitter that is zoomed itself counts one pane here and keeps the sizes
      // saved at its own zoom.
      if ((pNested->m_bColumns ? pNested->m_nCols : pNested->m_nRows) < 2) continue;
      pNested->m_nSaved[0] = pNestedInfo[0].nCurSize;
      pNested->m_nSaved[1] = pNestedInfo[1].nCurSize;
      pNested->m_nSaved[2] = pNestedInfo[0].nMinSize;
      pNested->m_nSaved[3] = pNestedInfo[1].nMinSize;
    }
}

// Hiding column 0 of three gives its panes the ids of column 3, turns columns 1 and 2 into 0 and
// 1, and drops the count to 2. Column id 2 stays vacant, which gives ShowColumn room to shift
// back. A second hide, an index out of range or a single column is refused.
void ST_SplitterWnd::HideColumn(int nCol) {
  if (m_nHiddenCol >= 0 || nCol < 0 || nCol >= m_nCols || m_nCols < 2) return;
  SaveSizes();
  // IsZoomed tests whether this rectangle is non-empty, so storing it also marks the zoom.
  GetClientRect(&m_rcSaved);
  // The hidden panes take the ids just past the column count, the panes right of them move
  // one column left, and the hidden column's record goes to the slot past the count.
  for (int r = 0; r < m_nRows; ++r)
    if (CWnd* pPane = GetPane(r, nCol)) {
      pPane->ShowWindow(SW_HIDE);
      pPane->SetDlgCtrlID(PaneId(r, m_nCols));
    }
  // Going left to right frees each target id before a pane takes it; two panes with one id would
  // make the GetDlgItem lookups ambiguous.
  for (int r = 0; r < m_nRows; ++r)
    for (int c = nCol + 1; c < m_nCols; ++c)
      if (CWnd* pPane = GetDlgItem(PaneId(r, c))) pPane->SetDlgCtrlID(PaneId(r, c - 1));
  const CRowColInfo hidden = m_pColInfo[nCol];
  for (int c = nCol; c < m_nCols - 1; ++c) m_pColInfo[c] = m_pColInfo[c + 1];
  m_pColInfo[m_nCols - 1] = hidden;
  // The count drops after the moves because the loops and the slot for the hidden record use the
  // old count.
  --m_nCols;
  m_nHiddenCol = nCol;
  RecalcLayout();
}

void ST_SplitterWnd::ShowColumn() {
  if (m_nHiddenCol < 0) return;
  const int nCol = m_nHiddenCol;
  // The hidden panes took the ids of the column count they had, one past today's.
  CPtrArray hidden;
  // The windows are collected before any id changes. With two columns left of three, the lookup
  // uses column id 3.
  for (int r = 0; r < m_nRows; ++r) hidden.Add(GetDlgItem(PaneId(r, m_nCols + 1)));
  // The shift runs right to left, so the id one column further is already vacant when a pane takes
  // it.
  for (int r = 0; r < m_nRows; ++r)
    for (int c = m_nCols - 1; c >= nCol; --c)
      if (CWnd* pPane = GetDlgItem(PaneId(r, c))) pPane->SetDlgCtrlID(PaneId(r, c + 1));
  const CRowColInfo info = m_pColInfo[m_nCols];
  for (int c = m_nCols; c > nCol; --c) m_pColInfo[c] = m_pColInfo[c - 1];
  m_pColInfo[nCol] = info;
  ++m_nCols;
  for (int r = 0; r < m_nRows; ++r)
    if (auto* pPane = static_cast<CWnd*>(hidden[r])) {
      pPane->SetDlgCtrlID(PaneId(r, nCol));
      pPane->ShowWindow(SW_SHOWNOACTIVATE);
    }
  m_nHiddenCol = -1;
  // The framework lays out from ideal sizes, so the sizes from before the zoom go there; -1 means
  // none were saved. Columns past the second keep what their records hold.
  if (m_nCols >= 2 && m_nSaved[0] >= 0 && m_nSaved[1] >= 0) {
    m_pColInfo[0].nIdealSize = m_nSaved[0];
    m_pColInfo[1].nIdealSize = m_nSaved[1];
  }
  m_rcSaved.SetRectEmpty();
  RecalcLayout();
}

// The row counterpart of HideColumn. A row step is 16 ids: with two rows, hiding row 0 sends its
// panes to the ids of row 2 and turns row 1 into row 0.
void ST_SplitterWnd::HideRow(int nRow) {
  if (m_nHiddenRow >= 0 || nRow < 0 || nRow >= m_nRows || m_nRows < 2) return;
  SaveSizes();
  GetClientRect(&m_rcSaved);
  for (int c = 0; c < m_nCols; ++c)
    if (CWnd* pPane = GetPane(nRow, c)) {
      pPane->ShowWindow(SW_HIDE);
      pPane->SetDlgCtrlID(PaneId(m_nRows, c));
    }
  for (int r = nRow + 1; r < m_nRows; ++r)
    for (int c = 0; c < m_nCols; ++c)
      if (CWnd* pPane = GetDlgItem(PaneId(r, c))) pPane->SetDlgCtrlID(PaneId(r - 1, c));
  const CRowColInfo hidden = m_pRowInfo[nRow];
  for (int r = nRow; r < m_nRows - 1; ++r) m_pRowInfo[r] = m_pRowInfo[r + 1];
  m_pRowInfo[m_nRows - 1] = hidden;
  --m_nRows;
  m_nHiddenRow = nRow;
  RecalcLayout();
}

// Undoes HideRow: the hidden panes are fetched one row past the count, the rows from the gap down
// are shifted starting at the bottom, and the parked size record returns to its slot.
void ST_SplitterWnd::ShowRow() {
  if (m_nHiddenRow < 0) return;
  const int nRow = m_nHiddenRow;
  CPtrArray hidden;
  for (int c = 0; c < m_nCols; ++c) hidden.Add(GetDlgItem(PaneId(m_nRows + 1, c)));
  for (int r = m_nRows - 1; r >= nRow; --r)
    for (int c = 0; c < m_nCols; ++c)
      if (CWnd* pPane = GetDlgItem(PaneId(r, c))) pPane->SetDlgCtrlID(PaneId(r + 1, c));
  const CRowColInfo info = m_pRowInfo[m_nRows];
  for (int r = m_nRows; r > nRow; --r) m_pRowInfo[r] = m_pRowInfo[r - 1];
  m_pRowInfo[nRow] = info;
  ++m_nRows;
  for (int c = 0; c < m_nCols; ++c)
    if (auto* pPane = static_cast<CWnd*>(hidden[c])) {
      pPane->SetDlgCtrlID(PaneId(nRow, c));
      pPane->ShowWindow(SW_SHOWNOACTIVATE);
    }
  m_nHiddenRow = -1;
  if (m_nRows >= 2 && m_nSaved[0] >= 0 && m_nSaved[1] >= 0) {
    m_pRowInfo[0].nIdealSize = m_nSaved[0];
    m_pRowInfo[1].nIdealSize = m_nSaved[1];
  }
  m_rcSaved.SetRectEmpty();
  RecalcLayout();
}

// Without the flag for its direction the pane's minimum is cleared to 0. With it, a positive size
// becomes the minimum, provided the direction is the splitter's own orientation; otherwise the
// records stay as they are and the parent split view is still told.
int ST_SplitterWnd::SetPaneSize(CWnd* pPane, int* pSize, DWORD dwFlags, BOOL bColumn) {
  int nRow = 0, nCol = 0;
  // A null window, or one that is not a pane, stands for the pane at row 0, column 0.
  if (!pPane || !IsChildPane(pPane, &nRow, &nCol)) nRow = nCol = 0;
  const int nSize = pSize ? *pSize : 0;
  const DWORD dwNeeded = bColumn ? SETPANE_COLUMN_MIN : SETPANE_ROW_MIN;
  CRowColInfo* pInfo = bColumn ? m_pColInfo : m_pRowInfo;
  const int nIndex = bColumn ? nCol : nRow;
  const int nCount = bColumn ? m_nCols : m_nRows;
  if (pInfo && nIndex < nCount) {
    if (!(dwFlags & dwNeeded)) {
      pInfo[nIndex].nMinSize = 0;
    } else if ((m_bColumns != 0) == (bColumn != 0)) {
      if (nSize > 0) {
        pInfo[nIndex].nMinSize = nSize;
      } else {
        // Takes the current size as the minimum. Minimums of 120 and 80 return 200 in *pSize, and
        // the parent split view is not told on this path.
        pInfo[nIndex].nMinSize = pInfo[nIndex].nCurSize;
        if (pSize) *pSize = pInfo[0].nMinSize + (nCount > 1 ? pInfo[1].nMinSize : 0);
        return 1;
      }
    }
  }
  if (CKPSplitViewBase* pParent = AsSplitView(GetParent())) pParent->OnPaneSizeSet(nSize, dwFlags, bColumn);
  return 1;
}

void ST_SplitterWnd::ClearFixedSizes() {
  for (int r = 0; r < m_nRows; ++r) m_pRowInfo[r].nMinSize = 0;
  for (int c = 0; c < m_nCols; ++c) m_pColInfo[c].nMinSize = 0;
  for (int r = 0; r < m_nRows; ++r)
    for (int c = 0; c < m_nCols; ++c)
      if (CKPSplitViewBase* pView = AsSplitView(GetPane(r, c))) pView->ResetFixedSize();
}

int ST_SplitterWnd::GetFixedWidth(int row, int col) {
  CKPSplitViewBase* pView = AsSplitView(GetPane(row, col));
  return pView ? pView->GetFixedWidth() : 0;
}

int ST_SplitterWnd::GetFixedHeight(int row, int col) {
  CKPSplitViewBase* pView = AsSplitView(GetPane(row, col));
  return pView ? pView->GetFixedHeight() : 0;
}

void ST_SplitterWnd::UpdateRatio(const CRect* pRect) {
  if (m_nMode != SPLITTER_MODE_BOXES || !GetSafeHwnd()) return;
  CRowColInfo* pInfo = m_bColumns ? m_pColInfo : m_pRowInfo;
  // A zoomed two-pane split counts one pane here, so the ratio from before the zoom survives.
  if (!pInfo || (m_bColumns ? m_nCols : m_nRows) < 2) return;
  CRect rc;
  if (pRect && !pRect->IsRectEmpty())
    rc = *pRect;
  else
    GetClientRect(&rc);
  // A negative current size means that nothing has been laid out yet, so the ideal size stands in.
  const int nFirst = pInfo[0].nCurSize < 0 ? pInfo[0].nIdealSize : pInfo[0].nCurSize;
  const int nSecond = pInfo[1].nCurSize < 0 ? pInfo[1].nIdealSize : pInfo[1].nCurSize;
  int nTotal = m_bColumns ? rc.Width() : rc.Height();
  if (nTotal <= 0) nTotal = nFirst + nSecond;
  // A first pane of 300 in a client width of 1000 gives 0.3; with no extent at all the split
  // becomes even.
  m_fSplitRatio = nTotal > 0 ? float(nFirst) / float(nTotal) : 0.5f;
}

void ST_SplitterWnd::RecalcLayout() {
  // Zoomed, the counts leave the hidden row or column out: the framework's layout then lays
  // out the rest.
  CSplitterWnd::RecalcLayout();
}

// Needs two panes in the orientation, as both records and both panes are read. The ratio decides
// when neither pane has a minimum, or when just the second has one and is not fixed; in the other
// cases the minimums set the sizes.
void ST_SplitterWnd::SizeTwoPanes(int S, int* pFirst, int* pSecond) {
  const CRowColInfo* pInfo = m_bColumns ? m_pColInfo : m_pRowInfo;
  const int m0 = pInfo[0].nMinSize, m1 = pInfo[1].nMinSize;
  // The fixed sizes count as yes or no here; the pixels used below are the minimums in the
  // records.
  const BOOL F0 = (m_bColumns ? GetFixedWidth(0, 0) : GetFixedHeight(0, 0)) != 0;
  const BOOL F1 = (m_bColumns ? GetFixedWidth(0, 1) : GetFixedHeight(1, 0)) != 0;
  const int G = m_bColumns ? m_cxSplitterGap : m_cySplitterGap;
  int p0, p1;
  if (m0 == 0 && m1 == 0) {
    p0 = int(S * m_fSplitRatio + 0.5);
    p1 = S - p0;
  } else if (F0 && F1) {
    // Two fixed panes share the surplus equally: 1000 with minimums of 200 and 300 gives 450 and
    // 550. Without a surplus both keep their minimums, even if these exceed the space.
    const int h = (S - m0 - m1) / 2;
    if (h > 0) {
      p0 = m0 + h;
      p1 = S - p0;
    } else {
      p0 = m0;
      p1 = m1;
    }
  } else if (m0 > 0 && F0) {
    p0 = m0;
    // The bar gap is the floor for the other pane, so a narrow window does not push its size below
    // that.
    p1 = std::max(S - p0, G);
  } else if (m0 > 0 && F1) {
    p1 = m1;
    p0 = std::max(S - p1, G);
  } else if (m0 > 0) {
    p0 = m0;
    p1 = S - p0;
  } else if (F1) {
    p1 = m1;
    p0 = std::max(S - p1, G);
  } else {
    p0 = std::max(int(S * m_fSplitRatio + 0.5), G);
    p1 = S - p0;
    // The second pane's minimum beats the ratio: 500 at 0.8 gives 400 and 100, and a minimum of
    // 150 turns that into 350 and 150.
    if (p1 <= m1) {
      p1 = m1;
      p0 = S - p1;
    }
  }
  *pFirst = p0;
  *pSecond = p1;
}

int ST_SplitterWnd::Relayout(int bKeepSizes) {
  // While zoomed, the split sizes are left alone, because the records no longer line up with panes
  // 0 and 1.
  if (IsZoomed()) {
    CSplitterWnd::RecalcLayout();
    return 0;
  }
  if (m_nMode != SPLITTER_MODE_BOXES) {
    RecalcLayout();
    return 1;
  }
  if (!GetSafeHwnd() || m_nRows <= 0 || m_nCols <= 0) return 1;
  CRowColInfo* pInfo = m_bColumns ? m_pColInfo : m_pRowInfo;
  const int nCount = m_bColumns ? m_nCols : m_nRows;
  if (nCount >= 2) {
    // Keeping sizes, the ideal sizes (a dragged bar's among them) stay as they are.
    if (!bKeepSizes) {
      CRect rcInside;
      GetInsideRect(rcInside);
      int p0 = 0, p1 = 0;
      SizeTwoPanes(m_bColumns ? rcInside.Width() : rcInside.Height(), &p0, &p1);
      pInfo[0].nIdealSize = pInfo[0].nCurSize = p0;
      pInfo[1].nIdealSize = pInfo[1].nCurSize = p1;
    }
  }
  // The framework's placement gives each row and column but the last its ideal size and the
  // last the rest, less the bar gap.
  CSplitterWnd::RecalcLayout();
  return 1;
}

void ST_SplitterWnd::TrackRowSize(int y, int row) {
  // The last row has no bar below it and cannot be tracked.
  if (row < 0 || row >= m_nRows - 1) return;
  CPoint pt(0, y);
  ClientToScreen(&pt);
  // Turns the bar's position into a distance from the pane's own top, which is the row's new
  // height: a pane starting at 200 and a bar dropped at 350 give 150.
  if (CWnd* pPane = GetPane(row, 0))
    pPane->ScreenToClient(&pt);
  else
    pt.y = y - m_cyBorder;
  CRect rcInside;
  GetInsideRect(rcInside);
  TrackSize(m_pRowInfo, row, pt.y, rcInside.Height(), m_cySplitterGap, &CSplitterWnd::DeleteRow);
}

// Works as TrackRowSize does, measuring from the left edge of the column's pane in row 0.
void ST_SplitterWnd::TrackColumnSize(int x, int col) {
  if (col < 0 || col >= m_nCols - 1) return;
  CPoint pt(x, 0);
  ClientToScreen(&pt);
  if (CWnd* pPane = GetPane(0, col))
    pPane->ScreenToClient(&pt);
  else
    pt.x = x - m_cxBorder;
  CRect rcInside;
  GetInsideRect(rcInside);
  TrackSize(m_pColInfo, col, pt.x, rcInside.Width(), m_cxSplitterGap, &CSplitterWnd::DeleteColumn);
}

// Serves both directions; pfnDelete is the framework's delete method for the direction in hand.
// The caller must make sure that a further row or column follows, because nIndex + 1 is read.
void ST_SplitterWnd::TrackSize(CRowColInfo* pInfo, int nIndex, int nPos, int nInside, int nGap,
                               void (CSplitterWnd::*pfnDelete)(int)) {
  CRowColInfo& info = pInfo[nIndex];
  CRowColInfo& next = pInfo[nIndex + 1];
  info.nIdealSize = nPos;
  const BOOL bDynamic = (GetStyle() & SPLS_DYNAMIC_SPLIT) != 0;
  if (nPos < info.nMinSize) {
    // The row or column stays at its minimum; only a dynamic splitter removes it.
    info.nIdealSize = info.nMinSize;
    if (bDynamic) (this->*pfnDelete)(nIndex);
    return;
  }
  // With current sizes of 300 and 200 and a next minimum of 100, a drop at 450 would leave 50, so
  // the tracked size becomes 400.
  if (info.nCurSize + next.nCurSize < nPos + next.nMinSize) {
    info.nIdealSize = info.nCurSize + next.nCurSize - next.nMinSize;
    if (bDynamic) {
      (this->*pfnDelete)(nIndex + 1);
      return;
    }
  }
  if (info.nIdealSize < 1) return;
  if (info.nMinSize == 0 && next.nMinSize == 0) {
    // Without minimums the two share the inside size.
    info.nCurSize = info.nIdealSize;
    // An inside size of 500, a tracked size of 300 and a gap of 6 leave 194 for the next one.
    next.nIdealSize = next.nCurSize = std::max(0, nInside - info.nIdealSize - nGap);
  }
}

void ST_SplitterWnd::StopTracking(BOOL bAccept) {
  // The framework's end of a drag lays the panes out from the sizes the drag gave (no
  // proportional re-layout); a proportional split then takes the new proportion.
  const BOOL bWasTracking = m_bTracking;
  // This call clears m_bTracking and applies the accepted drag through TrackRowSize or
  // TrackColumnSize, so the flag is read before it and the ratio is taken after it.
  CSplitterWnd::StopTracking(bAccept);
  if (bWasTracking && bAccept) UpdateRatio(nullptr);
}

LRESULT ST_SplitterWnd::OnCommData(WPARAM wParam, LPARAM lParam) {
  if (!lParam) return 0;
  // Every pane, hidden ones too, takes the answer.
  for (CWnd* pChild = GetWindow(GW_CHILD); pChild; pChild = pChild->GetNextWindow(GW_HWNDNEXT)) {
    // Ids are tested instead of asking GetPane, which reaches no further than the current counts.
    // Children that are not panes, such as shared scroll bars, fall outside the range.
    const int nId = pChild->GetDlgCtrlID();
    if (nId >= AFX_IDW_PANE_FIRST && nId <= AFX_IDW_PANE_LAST) pChild->SendMessage(g_nMsgCommData, wParam, lParam);
  }
  return 0;
}
