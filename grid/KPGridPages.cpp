// Row pages and column panes: a long list shown one page at a time (a page is as many rows as
// fit in all panes), the page turns by key, the pages that follow a growing list, and the
// re-layout that keeps the pages in step with the window size.
#include <algorithm>

#include "chartlib/data/PageFrame.h"
#include "chartlib/views/PageView.h"
#include "grid/KPGridCtrl.h"

namespace {

// Both bounds are inclusive list rows. The caller puts the page into m_Pages, which holds plain
// pointers, so whoever removes a page must also delete it, as Paginate does.
CGridRowPage* NewPage(int first, int last) {
  auto* p = new CGridRowPage;
  p->first = short(first);
  p->last = short(last);
  return p;
}

}  // namespace

// Takes effect on the page bounds only with the next Paginate. Zero or a negative count becomes
// one pane.
void CKPGridCtrl::SetPaneCount(int n) {
  m_nPaneCount = short(std::max(1, n));
  m_dwStyle &= ~GS_ANY_LINES;
  m_dwStyle |= GS_NO_OUTER_LINE | GS_MULTI_PANE;
}

// Returns null outside the array, so callers may ask for index size - 1 of an empty list.
CGridRowPage* CKPGridCtrl::GetPageAt(int i) const {
  if (i < 0 || i >= m_Pages.GetSize()) return nullptr;
  return static_cast<CGridRowPage*>(m_Pages[i]);
}

// Sets m_rcLayout to the area below the heading and returns TRUE only if its height changed, which
// tells Relayout whether the pages must be counted again.
BOOL CKPGridCtrl::FitHeightToParent() {
  CRect rc;
  GetGridClientRect(&rc);
  if (rc.IsRectEmpty()) {
    // A grid with no area of its own yet is measured by the client area of the window three levels
    // up.
    CWnd* p = ::IsWindow(m_hWnd) ? GetParent() : nullptr;
    if (p) p = p->GetParent();
    if (p) p = p->GetParent();
    if (p) p->GetClientRect(&rc);
  }
  int heading = GetFixedRowHeight();
  if (heading == 0) heading = m_nHeaderHeight;
  const int space = rc.Height() - heading;
  // Only the height decides how many rows fit, so a change of width alone leaves m_rcLayout as it
  // was.
  if (m_rcLayout.Height() == space) return FALSE;
  m_rcLayout.SetRect(rc.left, rc.top + heading, rc.right, rc.bottom);
  return TRUE;
}

// Counts pages of a single pane; Paginate then groups them by pane count. With 251 rows, 1 of them
// fixed, and 20 rows per pane, 250 data rows give (250 + 19) / 20 = 13.
int CKPGridCtrl::CountPages(int nTotal, int* pRowsPerPage) {
  if (pRowsPerPage) *pRowsPerPage = 0;
  if (nTotal <= 0) return 0;
  FitHeightToParent();
  if (m_rcLayout.IsRectEmpty()) return 0;
  if (m_nDefRowHeight <= 0) m_nDefRowHeight = 10;
  const int perPage = m_rcLayout.Height() / m_nDefRowHeight;
  if (pRowsPerPage) *pRowsPerPage = perPage;
  const int dataRows = nTotal - m_nFixedRows;
  if (perPage <= 0) return dataRows + 1;
  if (dataRows <= 0) return 1;
  return (dataRows + perPage - 1) / perPage;
}

BOOL CKPGridCtrl::Paginate(int nTotal, int nFocusRow, DWORD flags) {
  int perPage = 0;
  const int c = CountPages(nTotal, &perPage);
  const int panes = std::max<int>(1, m_nPaneCount);
  // Rounds up so that a partly filled set of panes still gets a page: 13 single-pane pages in 3
  // panes make (13 + 2) / 3 = 5.
  const int pages = (c + panes - 1) / panes;
  if (pages < 0) return FALSE;
  m_nPagedRows = nTotal;
  m_nPageCount = pages;
  m_nRowsPerPane = perPage;
  // Surplus pages go from the end and the others are reused, so a kept page pointer survives but
  // its bounds are rewritten below.
  while (m_Pages.GetSize() > pages) {
    delete GetPageAt(int(m_Pages.GetSize() - 1));
    m_Pages.RemoveAt(m_Pages.GetSize() - 1);
  }
  while (m_Pages.GetSize() < pages) m_Pages.Add(NewPage(0, 0));
  if (m_Pages.GetSize() == 0) return FALSE;
  // A window lower than one row still shows one row per page.
  const int block = std::max(1, panes * perPage);
  int first = m_nFixedRows;
  for (int i = 0; i < pages; ++i) {
    CGridRowPage* p = GetPageAt(i);
    p->first = short(first);
    // Pages follow each other without gaps, and the last one takes whatever remains. In the
    // example a block is 60 rows: 1-60, 61-120, 121-180, 181-240, 241-250.
    p->last = short(i == pages - 1 ? nTotal - 1 : std::min(nTotal - 1, first + block - 1));
    first = p->last + 1;
  }
  // The scroll range must be set before GoToPageOfRow sets the position, which Windows clamps to
  // the range.
  SetPagedScrollBars();
  // With flag 0x1000000 the current page and the focus stay untouched and nothing is reloaded; the
  // caller does that itself.
  if (!(flags & 0x1000000)) GoToPageOfRow(nFocusRow, TRUE);
  return TRUE;
}

CGridRowPage* CKPGridCtrl::GetCurrentPage() const {
  if (m_nCurrentPage < 0 || m_nCurrentPage >= m_nPageCount) return nullptr;
  return GetPageAt(m_nCurrentPage);
}

// A row that lies in no page leaves m_nCurrentPage unchanged.
void CKPGridCtrl::FindPageOfRow(int nRow) {
  for (int i = int(m_Pages.GetSize()) - 1; i >= 0; --i) {
    CGridRowPage* p = GetPageAt(i);
    if (nRow >= p->first && nRow <= p->last) {
      m_nCurrentPage = i;
      return;
    }
  }
}

// A row of -1 means no particular row: a pending focus row is used up in its place, otherwise a
// scrolling call shows the first page.
void CKPGridCtrl::GoToPageOfRow(int nRow, BOOL bScroll) {
  if (m_nPendingFocusRow != -1 && nRow == -1) {
    nRow = m_nPendingFocusRow;
    m_nPendingFocusRow = -1;
  }
  if (bScroll) {
    if (nRow == -1) m_nCurrentPage = 0;
    else FindPageOfRow(nRow);
  }
  CGridRowPage* pPage = GetCurrentPage();
  if (pPage) {
    // The focus cell counts rows within the page, below the heading. With one fixed row, list row
    // 75 on a page starting at 61 becomes 15, and GetFocusListIndex turns it back: 15 + 61 - 1 =
    // 75.
    if (nRow != -1) m_FocusCell = CGridCellPos(nRow - pPage->first + 1, m_nFixedCols);
    if (bScroll) SetScrollPos(SB_VERT, m_nCurrentPage, TRUE);
  }
  ReloadAllRows(pPage);
}

int CKPGridCtrl::GetFocusListIndex() const {
  CGridRowPage* pPage = GetCurrentPage();
  const int first = pPage ? pPage->first : -1;
  return m_FocusCell.row + first - m_nFixedRows;
}

void CKPGridCtrl::ScrollPaged(BOOL bNoRepaginate) {
  if (!bNoRepaginate && m_nPageCount > 1) {
    // Re-pagination must not move the page the scroll chose.
    const int page = m_nCurrentPage;
    Paginate(m_nPagedRows, GetFocusListIndex(), 0x1000000);
    // The new layout may have fewer pages than the one scrolled in.
    m_nCurrentPage = std::min(page, m_nPageCount - 1);
  }
  if (m_nPendingFocusRow != -1) {
    const int row = m_nPendingFocusRow;
    m_nPendingFocusRow = -1;
    if (CGridRowPage* pPage = GetCurrentPage()) m_FocusCell = CGridCellPos(row - pPage->first + 1, m_nFixedCols);
  }
  ReloadAllRows(GetCurrentPage());
}

// Page Up and Page Down wrap around at the ends. The scroll position equals the page index, except
// that the last page uses m_nPageCount to put the thumb at the very end of the range.
void CKPGridCtrl::TurnPageByKey(UINT nKey) {
  int page = m_nCurrentPage;
  int pos = page;
  const int last = m_nPageCount - 1;
  switch (nKey) {
    case VK_PRIOR:
      page = m_nCurrentPage - 1;
      pos = page;
      if (page < 0) {
        page = last;
        pos = m_nPageCount;
      }
      break;
    case VK_NEXT:
      page = m_nCurrentPage + 1;
      if (page > last) page = 0;
      pos = page == last ? m_nPageCount : page;
      break;
    case VK_END:
      AlignPagesToEnd();
      page = last;
      pos = m_nPageCount;
      break;
    case VK_HOME:
      page = 0;
      pos = 0;
      break;
    default:
      break;
  }
  // With no pages, last is -1, so the index is held at 0.
  m_nCurrentPage = std::max(0, page);
  if (m_nCurrentPage == 0 && m_nPageCount > 1) {
    // A size change since the last pagination takes effect on the first page.
    Paginate(m_nPagedRows, GetFocusListIndex(), 0x1000000);
    m_nCurrentPage = 0;
  }
  ReloadAllRows(GetCurrentPage());
  SetScrollPos(SB_VERT, pos, TRUE);
  if (::IsWindow(m_hWnd)) {
    // Restarting the timer on each turn lets the delay run out only after the last of several
    // quick turns. The id is this + 1 because ScheduleRelayout uses this.
    if (m_nPageTurnTimer) KillTimer(m_nPageTurnTimer);
    m_nPageTurnTimer = SetTimer(reinterpret_cast<UINT_PTR>(this) + 1, GRID_PAGE_TURN_DELAY, nullptr);
  }
}

// End shows the last rows as a full page, as a list view does: the pages are counted back
// from the list's end, so that the short page is the first one (Home lays them out from the top
// again, as a size change does).
void CKPGridCtrl::AlignPagesToEnd() {
  const int count = int(m_Pages.GetSize());
  if (count <= 1 || count != m_nPageCount) return;
  const int block = std::max(1, std::max<int>(1, m_nPaneCount) * m_nRowsPerPane);
  int last = m_nPagedRows - 1;
  for (int i = count - 1; i >= 0; --i) {
    CGridRowPage* p = GetPageAt(i);
    p->last = short(last);
    // With 5 pages of 60 over rows 1-250, this gives 191-250, 131-190, 71-130, 11-70 and 1-10 for
    // the first page.
    p->first = short(i == 0 ? m_nFixedRows : std::max(int(m_nFixedRows), last - block + 1));
    last = p->first - 1;
  }
}

BOOL CKPGridCtrl::ExtendColumnPage(int n) {
  CGridRowPage* pLast = GetPageAt(int(m_Pages.GetSize()) - 1);
  if (!pLast) {
    pLast = NewPage(m_nFixedRows, m_nFixedRows);
    m_Pages.Add(pLast);
    m_nPageCount = int(m_Pages.GetSize());
  }
  const int capacity = std::max<int>(1, m_nPaneCount) * m_nRowsPerPane;
  // The difference is one less than the page's row count, so a page may fill exactly: 241-250 with
  // capacity 60 accepts 50 more rows (9 + 50 < 60).
  if ((pLast->last - pLast->first) + n < capacity) {
    pLast->last = short(pLast->last + n);
    return FALSE;
  }
  // Must be read before m_nPageCount grows. Only a user already on the last page is moved to the
  // new one.
  const bool showingLast = m_nCurrentPage == m_nPageCount - 1;
  pLast->last = short(pLast->first + capacity - 1);
  CGridRowPage* pNew = NewPage(pLast->last + 1, pLast->last + 1);
  m_Pages.Add(pNew);
  m_nPageCount = int(m_Pages.GetSize());
  if (showingLast) GoToPageOfRow(pNew->last, TRUE);
  return TRUE;
}

void CKPGridCtrl::Relayout(BOOL bNotify) {
  if (m_bPaged) {
    CPageFrame* pOwn = GetOwnerChildFrame();
    if (pOwn && GetActivePageFrame() == pOwn) {
      // A zoomed unit of a split view keeps its pages.
      bool keep = false;
      if (IPageView* pView = GetOwnerCutPage()) keep = pView->IsZoomedSplitUnit() && m_Pages.GetSize() > 0;
      // A kept unit skips the measuring too, so m_rcLayout holds the old height and the change is
      // still noticed once the unit is no longer kept.
      if (!keep && FitHeightToParent()) {
        // The focused row is worked out from the old page bounds before Paginate rewrites them,
        // then its page is shown.
        Paginate(m_nPagedRows, GetFocusListIndex(), 0);
        if (bNotify) OnPageTurned(0, 0);
      }
    }
  }
  if (m_dwStyle & GS_STRETCH) StretchColumnsToWidth();
  ResetScrollBars();
}

void CKPGridCtrl::ScheduleRelayout(BYTE argument, UINT nDelay) {
  m_byRelayoutArg = argument;
  // A repeated call replaces the running timer, so a burst of calls ends in one timer with the
  // latest argument.
  if (::IsWindow(m_hWnd)) SetTimer(reinterpret_cast<UINT_PTR>(this), nDelay, nullptr);
}

void CKPGridCtrl::SetPagedScrollBars() {
  if (!IsLive() || IsPlaceholderMode() || !HasVertScrollBar() || m_nCols <= 0) return;
  CRect rcPane;
  GetGridClientRect(&rcPane);
  const int fixedWidth = GetFixedColumnWidth(), fixedHeight = GetFixedRowHeight();
  CRect rcData(rcPane.left + fixedWidth, rcPane.top + fixedHeight, rcPane.right, rcPane.bottom);
  if (rcData.IsRectEmpty()) return;
  m_nVScrollMax = m_nPageCount;
  // The scroll maximum is inclusive, hence the - 1: 900 pixels of columns with 100 fixed give
  // 0-799.
  m_nHScrollMax = GetTotalColumnWidth() - fixedWidth - 1;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE;
  si.nMax = std::max(0, m_nHScrollMax);
  si.nPage = UINT(std::max(0, int(rcPane.right - fixedWidth)));
  if (CScrollBar* pBar = GetHostScrollBar(SB_HORZ)) pBar->SetScrollInfo(&si, TRUE);
  else if (HasHorzScrollBar()) SetScrollInfo(SB_HORZ, &si, TRUE);

  // With a page size of 1 the thumb can reach m_nPageCount itself, the end position TurnPageByKey
  // uses for the last page.
  si.nMax = m_nPageCount;
  si.nPage = 1;
  if (CScrollBar* pBar = GetHostScrollBar(SB_VERT)) {
    SCROLLINFO old{};
    old.cbSize = sizeof old;
    old.fMask = SIF_ALL;
    pBar->GetScrollInfo(&old, SIF_ALL);
    if (old.nMax != m_nPageCount || int(old.nPage) != rcData.Height()) {
      si.fMask |= SIF_POS | SIF_TRACKPOS;
      si.nPos = 0;
      si.nTrackPos = 0;
    }
    pBar->SetScrollInfo(&si, TRUE);
    if (auto* pHost = dynamic_cast<CGridScrollHost*>(GetParent())) pHost->RelayoutScrollBars();
  } else {
    SetScrollInfo(SB_VERT, &si, TRUE);
  }
}
