// Where cells lie: panes, hit tests past the last row and in a later pane, the scroll limits
// and bars (the grid's own and a host's), and the wheel.
#include "GridTestUtil.h"

namespace {

// Records the keys and vertical scrolls that reach it.
class CKeyGrid : public CTestGrid {
 public:
  using CTestGrid::CTestGrid;
  // Neither override calls the base class, so a key or a scroll is noted and the grid does not act
  // on it.
  void OnKeyDown(UINT nChar, UINT, UINT) override { m_keys.push_back(nChar); }
  void VScroll(UINT nSBCode, UINT, CScrollBar*) override { m_scrolls.push_back(nSBCode); }
  std::vector<UINT> m_keys, m_scrolls;
};

// Data row r lies in pane (r - 1) / 20, at row (r - 1) % 20 + 1 of that pane. Row 40 gives 39 / 20
// = 1 and 19 + 1 = 20; row 41 gives 40 / 20 = 2 and 0 + 1 = 1. The 600 pixels are split into panes
// of 200, hence the offsets of 200 and 400.
TEST_F(GridTest, RowsOfLaterPanesMapIntoTheirPane) {
  // Three panes of 20 rows each, 1 fixed row, rows 20 pixels high.
  auto* grid = MakeGrid(61, 2, 1, 1, CRect(0, 0, 600, 20 * 21 + 10));
  grid->SetPaneCount(3);
  grid->SetRowsPerPane(20);
  CRect r20, r40, r41, r1;
  ASSERT_TRUE(grid->GetCellRect(20, 1, &r20));
  ASSERT_TRUE(grid->GetCellRect(40, 1, &r40));
  ASSERT_TRUE(grid->GetCellRect(41, 1, &r41));
  ASSERT_TRUE(grid->GetCellRect(1, 1, &r1));
  EXPECT_EQ(r40.top, r20.top) << "row 40 is row 20 of pane 1";
  EXPECT_EQ(r40.left, r20.left + 200);
  EXPECT_EQ(r41.top, r1.top) << "row 41 is row 1 of pane 2";
  EXPECT_EQ(r41.left, r1.left + 400);
  // The right edge is the last pixel of the cell, not one past it, so the width needs the extra 1.
  EXPECT_EQ(r41.right - r41.left + 1, grid->GetColumnWidth(1));
}

TEST_F(GridTest, HitTestsPastTheLastRowAndInALaterPane) {
  auto* grid = MakeGrid(4, 3, 1, 1);
  const int below = grid->GetTotalRowHeight() + 5;
  // Below the last row the hit carries the row count, here 4, while a point left of the grid has
  // column -1, so the two misses can be told apart.
  EXPECT_EQ(grid->CellFromPoint(grid->GetFixedColumnWidth() + 2, below).row, grid->GetRowCount());
  EXPECT_EQ(grid->CellFromPoint(-1, 5).col, -1);
  EXPECT_EQ(grid->CellFromPoint(2, 25, FALSE).col, -1) << "fixed cells not allowed";
  EXPECT_EQ(grid->CellFromPoint(2, 25, TRUE), CGridCellPos(1, 0));

  auto* panes = MakeGrid(41, 3, 1, 1, CRect(0, 0, 600, 300));
  panes->SetPaneCount(2);
  // The y of 45 used below falls between 40 and 59, which is row 2 of its pane; the 10 rows of the
  // first pane are added to it, giving row 12.
  panes->SetRowsPerPane(10);
  // A point in the second pane (x from 300), data row 2 of it.
  const CGridCellPos hit = panes->CellFromPoint(300 + panes->GetFixedColumnWidth() + 3, 20 + 20 + 5);
  EXPECT_EQ(hit, CGridCellPos(2 + 10, 1));
  EXPECT_EQ(panes->CellFromPoint(300 + 3, 5), CGridCellPos(-1, -1)) << "the heading of a later pane";
}

TEST_F(GridTest, ScrollLimitsAndBars) {
  auto* none = MakeGrid(5, 0, 1, 0);
  none->ResetScrollBars();
  EXPECT_EQ(none->GetScrollLimit(SB_VERT), 0);
  EXPECT_EQ(none->GetScrollLimit(SB_HORZ), 0);

  auto* fits = MakeGrid(5, 3, 1, 1);
  fits->ResetScrollBars();
  EXPECT_EQ(fits->GetScrollLimit(SB_VERT), 0) << "every row fits";
  EXPECT_EQ(fits->GetScrollLimit(SB_HORZ), 2 * 49 - 1) << "the data width less one, even when it fits";

  auto* tall = MakeGrid(101, 3, 1, 1);
  tall->ResetScrollBars();
  // 100 data rows of 20 pixels give a limit of 1999. The bar's page is the height of 400 less the
  // fixed row's 20, since the heading does not scroll.
  EXPECT_EQ(tall->GetScrollLimit(SB_VERT), 100 * 20 - 1);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(tall->GetScrollInfo(SB_VERT, &si));
  EXPECT_EQ(si.nMax, 100 * 20 - 1);
  EXPECT_EQ(int(si.nPage), 400 - 20);
}

TEST_F(GridTest, AHostLendsItsBars) {
  m_parent.LendBars();
  auto* grid = MakeGrid(101, 3, 1, 1);
  grid->ResetScrollBars();
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(m_parent.m_bars[1].GetScrollInfo(&si));
  EXPECT_EQ(si.nMax, 100 * 20 - 1);
  EXPECT_EQ(int(si.nPage), 400 - 20);
  ASSERT_TRUE(m_parent.m_bars[0].GetScrollInfo(&si));
  EXPECT_EQ(si.nMax, 2 * 49 - 1);
  // A position of 60 pixels hides three rows of 20, so the first data row in view is 4.
  grid->SetScrollPos(SB_VERT, 60);
  EXPECT_EQ(m_parent.m_bars[1].GetScrollPos(), 60);
  EXPECT_EQ(grid->GetScrollPos(SB_VERT), 60);
  CGridCellPos top;
  grid->GetTopLeftNonFixedCell(&top);
  EXPECT_EQ(top.row, 1 + 3);
}

TEST_F(GridTest, AWheelNotchPostsOneArrowOrOnePage) {
  auto* grid = MakeGrid<CKeyGrid>(30, 3, 1, 1);
  // The notch is the signed high word of wParam. The arrow is posted, not sent, so the queue has
  // to be pumped before the keys are read.
  grid->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  PumpUntilIdle();
  EXPECT_EQ(grid->m_keys, std::vector<UINT>{VK_UP});
  grid->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), 0);
  PumpUntilIdle();
  EXPECT_EQ(grid->m_keys, (std::vector<UINT>{VK_UP, VK_DOWN}));
  // With -1 lines a notch scrolls by a page: one scroll is recorded and the key count stays at 2.
  grid->SetWheelLines(-1);
  grid->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-WHEEL_DELTA)), 0);
  PumpUntilIdle();
  EXPECT_EQ(grid->m_scrolls, std::vector<UINT>{SB_PAGEDOWN});
  EXPECT_EQ(grid->m_keys.size(), 2u);
}

TEST_F(GridTest, HorizontalScrollingByColumns) {
  auto* grid = MakeGrid(5, 20, 1, 1);
  grid->ResetScrollBars();
  // One step moves by a whole column, here 49 pixels, which brings column 2 to the left edge.
  grid->SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
  EXPECT_EQ(grid->GetScrollPos(SB_HORZ), 49);
  CGridCellPos top;
  grid->GetTopLeftNonFixedCell(&top);
  EXPECT_EQ(top.col, 2);
  grid->SendMessage(WM_HSCROLL, SB_RIGHT, 0);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(grid->GetScrollInfo(SB_HORZ, &si));
  EXPECT_EQ(si.nMax, grid->GetScrollLimit(SB_HORZ));
  EXPECT_EQ(grid->GetScrollPos(SB_HORZ), si.nMax - int(si.nPage) + 1) << "the bar keeps its last page in view";
  grid->SendMessage(WM_HSCROLL, SB_LEFT, 0);
  EXPECT_EQ(grid->GetScrollPos(SB_HORZ), 0);
}

}  // namespace
