// Row pages and column panes: pagination, page turns by key with wrap-around and the
// one-shot notice after them, a last page that grows, and a window lower than one row.
#include "GridTestUtil.h"
#include "platform/win/TimerClock.h"

namespace {

class GridPages : public GridTest {
 protected:
  // A paged grid of two panes, each 10 rows of 20 pixels below a 20-pixel heading.
  CTestGrid* MakePaged(int height = 20 + 10 * 20) {
    CTestGrid* grid = MakeGrid(1, 3, 1, 1, CRect(0, 0, 600, height));
    grid->SetPaged(TRUE);
    grid->SetPaneCount(2);
    return grid;
  }
  static std::vector<std::pair<int, int>> Pages(CKPGridCtrl* grid) {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < grid->GetPageCount(); ++i)
      if (CGridRowPage* p = grid->GetPageAt(i)) out.emplace_back(p->first, p->last);
    return out;
  }
};

TEST_F(GridPages, FortyFiveRowsInTwoPanesOfTen) {
  CTestGrid* grid = MakePaged();
  ASSERT_TRUE(grid->Paginate(46, -1, 0));
  EXPECT_EQ(grid->GetRowsPerPane(), 10);
  EXPECT_EQ(Pages(grid), (std::vector<std::pair<int, int>>{{1, 20}, {21, 40}, {41, 45}}));
  EXPECT_EQ(grid->GetCurrentPageIndex(), 0);
  EXPECT_EQ(grid->m_lastPage.first, 1) << "the first page was loaded";
  EXPECT_TRUE(grid->GetStyleFlags() & GS_MULTI_PANE);
  EXPECT_FALSE(grid->GetStyleFlags() & GS_ANY_LINES);
}

TEST_F(GridPages, PageKeysWrapAndNoticeTheTurn) {
  QScopedFakeClock clock;
  CTestGrid* grid = MakePaged();
  ASSERT_TRUE(grid->Paginate(46, -1, 0));
  const struct {
    UINT key;
    int page;
  } steps[] = {
      {VK_PRIOR, 2},  // from page 0 to the last page
      {VK_NEXT, 0},   // past the last page to the first
      {VK_NEXT, 1},
      {VK_END, 2},
      {VK_HOME, 0},
      {VK_NEXT, 1},
      {VK_PRIOR, 0},
  };
  for (const auto& s : steps) {
    grid->TurnPageByKey(s.key);
    EXPECT_EQ(grid->GetCurrentPageIndex(), s.page) << s.key;
    EXPECT_EQ(grid->m_lastPage.first, grid->GetPageAt(s.page)->first) << s.key;
  }
  EXPECT_EQ(grid->m_pageTurns, 0);
  clock.Advance(49);
  PumpUntilIdle();
  EXPECT_EQ(grid->m_pageTurns, 0);
  clock.Advance(1);
  PumpUntilIdle();
  EXPECT_EQ(grid->m_pageTurns, 1) << "one notice 50 ms after the last turn";
  clock.Advance(200);
  PumpUntilIdle();
  EXPECT_EQ(grid->m_pageTurns, 1) << "the timer ends itself";
}

TEST_F(GridPages, AFullLastPageOpensTheNextOne) {
  CTestGrid* grid = MakePaged();
  ASSERT_TRUE(grid->Paginate(41, -1, 0));  // 40 data rows: two full pages
  grid->TurnPageByKey(VK_END);
  ASSERT_EQ(grid->GetCurrentPageIndex(), 1);
  EXPECT_FALSE(grid->ExtendColumnPage(0)) << "a page short of full grows";
  EXPECT_TRUE(grid->ExtendColumnPage(1));
  EXPECT_EQ(Pages(grid).back(), (std::pair<int, int>{41, 41}));
  EXPECT_EQ(grid->GetCurrentPageIndex(), 2) << "the shown last page is followed";
  EXPECT_FALSE(grid->ExtendColumnPage(1));
  EXPECT_EQ(Pages(grid).back(), (std::pair<int, int>{41, 42}));
}

// End shows the list's last rows as a full page, PgUp the page of rows before them; Home
// lays the pages out from the top again.
TEST_F(GridPages, EndShowsTheLastRowsAsAFullPage) {
  CTestGrid* grid = MakePaged();
  ASSERT_TRUE(grid->Paginate(46, -1, 0));
  grid->TurnPageByKey(VK_END);
  EXPECT_EQ(Pages(grid), (std::vector<std::pair<int, int>>{{1, 5}, {6, 25}, {26, 45}}));
  EXPECT_EQ(grid->GetCurrentPageIndex(), 2);
  EXPECT_EQ(grid->m_lastPage.first, 26);
  grid->TurnPageByKey(VK_PRIOR);
  EXPECT_EQ(grid->m_lastPage.first, 6);
  grid->TurnPageByKey(VK_HOME);
  EXPECT_EQ(Pages(grid), (std::vector<std::pair<int, int>>{{1, 20}, {21, 40}, {41, 45}}));
  EXPECT_EQ(grid->m_lastPage.first, 1);
}

TEST_F(GridPages, AWindowLowerThanOneRow) {
  CTestGrid* grid = MakeGrid(1, 3, 1, 1, CRect(0, 0, 600, 30));
  grid->SetPaged(TRUE);
  int perPage = -1;
  EXPECT_EQ(grid->CountPages(6, &perPage), 6) << "five data rows: a page each, plus one";
  EXPECT_EQ(perPage, 0);
  EXPECT_EQ(grid->CountPages(0, &perPage), 0);
}

TEST_F(GridPages, TheFocusFollowsItsListRow) {
  CTestGrid* grid = MakePaged();
  ASSERT_TRUE(grid->Paginate(46, 25, 0));
  EXPECT_EQ(grid->GetCurrentPageIndex(), 1);
  EXPECT_EQ(grid->GetFocusCell(), CGridCellPos(25 - 21 + 1, 1));
  EXPECT_EQ(grid->GetFocusListIndex(), 25) << "the focus row's row in the full list";
}

}  // namespace
