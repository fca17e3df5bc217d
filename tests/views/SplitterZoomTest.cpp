// The page views' splitter: a pane's zoom hides a row or column and shows it again as it was,
// a proportional split keeps a dragged proportion, a drag stops at a pane's minimum, and the
// communication answers reach every pane.
#include <gtest/gtest.h>

#include <vector>

#include "core/base/RegisteredMessages.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "views/tabs/STSplitterWnd.h"

namespace {

// A pane that records the communication answers it gets.
class CAnswerPane : public CWnd {
 public:
  // The lParam of each answer, in order of arrival. It is kept as a plain value and never
  // dereferenced.
  std::vector<LPARAM> answers;

 protected:
  // The pane consumes an answer itself and returns 0; every other message takes the usual CWnd
  // path.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == g_nMsgCommData) {
      answers.push_back(lParam);
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// A splitter whose bar drags the test gives as the mouse would end them.
class CDragSplitter : public ST_SplitterWnd {
 public:
  explicit CDragSplitter(BYTE bColumns) : ST_SplitterWnd(bColumns) {}
  // Fakes the state that a mouse drag leaves behind, then accepts it. Without m_bTracking the
  // framework's StopTracking returns at once, and m_htTrack tells it which bar moved.
  void DragColumnBar(int col, int x) {
    m_bTracking = TRUE;
    m_htTrack = hSplitterBar1 + col;
    m_rectTracker.SetRect(x, 0, x + 1, 10);
    // StopTracking takes one border width off the tracker before it reads the position. Adding it
    // here makes x the position that counts, so x = 100 gives a column of 100.
    m_rectTracker.OffsetRect(::GetSystemMetrics(SM_CXBORDER), ::GetSystemMetrics(SM_CYBORDER));
    StopTracking(TRUE);
  }
  void DragRowBar(int row, int y) {
    m_bTracking = TRUE;
    m_htTrack = vSplitterBar1 + row;
    m_rectTracker.SetRect(0, y, 10, y + 1);
    m_rectTracker.OffsetRect(::GetSystemMetrics(SM_CXBORDER), ::GetSystemMetrics(SM_CYBORDER));
    StopTracking(TRUE);
  }
};

// A 400 x 300 frame with a splitter and up to 2 x 2 panes, so nRows and nCols must not exceed 2.
struct SplitHost {
  // A framework frame window deletes its own object when its window is destroyed, so it lives on
  // the heap and is never deleted here.
  CFrameWnd* pHost = new CFrameWnd;
  CDragSplitter splitter;
  CAnswerPane panes[2][2];

  SplitHost(int nRows, int nCols, BYTE bColumns, int nMode = SPLITTER_MODE_PLAIN) : splitter(bColumns) {
    pHost->Create(nullptr, "host", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300));
    splitter.SetSplitterMode(nMode, nullptr);
    EXPECT_TRUE(splitter.CreateStatic(pHost, nRows, nCols, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST));
    // Each pane is created as a child with the id of its cell, because the splitter finds its
    // panes by id. All of them must exist before RecalcLayout runs.
    for (int r = 0; r < nRows; ++r)
      for (int c = 0; c < nCols; ++c)
        EXPECT_TRUE(panes[r][c].Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &splitter,
                                       splitter.IdFromRowCol(r, c)));
    // Equal shares without a minimum: two columns ask for 200 each, a single one for 400.
    for (int c = 0; c < nCols; ++c) splitter.SetColumnInfo(c, 400 / nCols, 0);
    for (int r = 0; r < nRows; ++r) splitter.SetRowInfo(r, 300 / nRows, 0);
    splitter.MoveWindow(0, 0, 400, 300);
    splitter.RecalcLayout();
  }
  // Destroying the frame also destroys the splitter and pane windows. This runs before the
  // members' destructors, so the C++ objects still exist while their windows go.
  ~SplitHost() {
    if (::IsWindow(pHost->GetSafeHwnd())) pHost->DestroyWindow();
  }
  // The width set by the last layout. A size given to SetColumnInfo shows up here only after
  // RecalcLayout.
  int Column(int col) {
    int cx = 0, cxMin = 0;
    splitter.GetColumnInfo(col, cx, cxMin);
    return cx;
  }
  int Row(int row) {
    int cy = 0, cyMin = 0;
    splitter.GetRowInfo(row, cy, cyMin);
    return cy;
  }
};

// A pane's id is 0xE900 + 16 * row + column. Hiding column 0 of two moves its panes to column 2
// (0xE902, 0xE912) and the right panes to column 0 (0xE900, 0xE910).
TEST(PageSplitter, HidingAColumnRenumbersItsPanesAndShowingRestoresTheSizes) {
  SplitHost host(2, 2, 1);
  host.splitter.SetColumnInfo(0, 120, 0);
  host.splitter.RecalcLayout();
  ASSERT_EQ(120, host.Column(0));
  // The second column gets what the layout leaves it, so its width is read here and compared after
  // the zoom.
  const int nSecond = host.Column(1);

  host.splitter.ToggleZoom(0);
  EXPECT_TRUE(host.splitter.IsHidden(0));
  EXPECT_TRUE(host.splitter.IsZoomed());
  EXPECT_EQ(1, host.splitter.GetColumnCount());
  // The hidden panes sit past the column count, the right panes moved one column left.
  EXPECT_EQ(0xE902, host.panes[0][0].GetDlgCtrlID());
  EXPECT_EQ(0xE912, host.panes[1][0].GetDlgCtrlID());
  EXPECT_EQ(0xE900, host.panes[0][1].GetDlgCtrlID());
  EXPECT_EQ(0xE910, host.panes[1][1].GetDlgCtrlID());
  EXPECT_FALSE(host.panes[0][0].IsWindowVisible());
  EXPECT_EQ(&host.panes[0][1], host.splitter.GetPane(0, 0));
  // With the right panes renumbered, no child has the id 0xE901 any more.
  EXPECT_EQ(nullptr, host.splitter.GetPane(0, 1));
  EXPECT_EQ(0, host.splitter.Relayout(0)) << "a zoomed splitter lays out without the proportions";

  host.splitter.ToggleZoom(0);
  EXPECT_FALSE(host.splitter.IsZoomed());
  EXPECT_EQ(2, host.splitter.GetColumnCount());
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) {
      EXPECT_EQ(int(0xE900 + 16 * r + c), host.panes[r][c].GetDlgCtrlID()) << r << c;
      EXPECT_TRUE(host.panes[r][c].IsWindowVisible());
    }
  EXPECT_EQ(120, host.Column(0));
  EXPECT_EQ(nSecond, host.Column(1));
}

// With bColumns 0 the zoom works on rows: maximizing a pane of row 1 hides the whole of row 0,
// both columns of it.
TEST(PageSplitter, AHiddenRowOfTwoColumnsReturnsWhole) {
  SplitHost host(2, 2, 0);
  host.splitter.MaximizeOrRestore(&host.panes[1][0]);
  EXPECT_EQ(0, host.splitter.GetHiddenRow());
  EXPECT_EQ(1, host.splitter.GetRowCount());
  EXPECT_EQ(&host.panes[1][0], host.splitter.GetPane(0, 0));
  EXPECT_EQ(&host.panes[1][1], host.splitter.GetPane(0, 1));
  EXPECT_FALSE(host.panes[0][1].IsWindowVisible());
  // The pane now sits in row 0, yet the same call with the same pane brings the other row back.
  host.splitter.MaximizeOrRestore(&host.panes[1][0]);
  EXPECT_EQ(-1, host.splitter.GetHiddenRow());
  EXPECT_EQ(&host.panes[0][0], host.splitter.GetPane(0, 0));
  EXPECT_EQ(&host.panes[0][1], host.splitter.GetPane(0, 1));
  EXPECT_TRUE(host.panes[0][0].IsWindowVisible());
  EXPECT_TRUE(host.panes[0][1].IsWindowVisible());
}

// With bColumns 1 the same call hides the other column instead of a row.
TEST(PageSplitter, AZoomedPaneFillsAOneRowSplitter) {
  SplitHost host(1, 2, 1);
  host.splitter.MaximizeOrRestore(&host.panes[0][1]);
  EXPECT_EQ(0, host.splitter.GetHiddenColumn());
  EXPECT_EQ(&host.panes[0][1], host.splitter.GetPane(0, 0));
  EXPECT_FALSE(host.panes[0][0].IsWindowVisible());
  host.splitter.MaximizeOrRestore(&host.panes[0][1]);
  EXPECT_EQ(-1, host.splitter.GetHiddenColumn());
  EXPECT_EQ(&host.panes[0][0], host.splitter.GetPane(0, 0));
  EXPECT_EQ(&host.panes[0][1], host.splitter.GetPane(0, 1));
  EXPECT_TRUE(host.panes[0][0].IsWindowVisible());
}

// The drag to 100 of 400 fixes a quarter, so 800 gives 200 and 200 gives 50. MoveWindow alone must
// bring the new layout; the test does not call RecalcLayout.
TEST(PageSplitter, ADraggedProportionSurvivesAResize) {
  SplitHost host(1, 2, 1, SPLITTER_MODE_BOXES);
  host.splitter.DragColumnBar(0, 100);
  ASSERT_EQ(100, host.Column(0));
  host.splitter.MoveWindow(0, 0, 800, 300);
  EXPECT_EQ(200, host.Column(0));
  host.splitter.MoveWindow(0, 0, 200, 300);
  EXPECT_EQ(50, host.Column(0));
}

TEST(PageSplitter, ADragBelowTheMinimumStaysAtIt) {
  SplitHost host(2, 1, 0);
  host.splitter.SetRowInfo(0, 150, 80);
  host.splitter.RecalcLayout();
  // The drag asks for 20 where the minimum is 80, so the row ends at 80.
  host.splitter.DragRowBar(0, 20);
  EXPECT_EQ(2, host.splitter.GetRowCount()) << "a static splitter keeps its rows";
  EXPECT_EQ(80, host.Row(0));
  // Dragging past the next row's minimum leaves the next row at its minimum.
  host.splitter.SetRowInfo(1, 150, 60);
  // A bar at 290 of 300 would leave the lower row about 10, below its minimum of 60. The bar
  // itself takes some height too, so only the upper limit of 240 is checked.
  host.splitter.DragRowBar(0, 290);
  EXPECT_EQ(2, host.splitter.GetRowCount());
  EXPECT_LE(host.Row(0), 300 - 60);
}

TEST(PageSplitter, AnswersReachEveryPane) {
  SplitHost host(2, 1, 0);
  int record = 0;
  // SendMessage returns after the panes have handled the answer, so the address of a local
  // variable is good enough.
  EXPECT_EQ(0, host.splitter.SendMessage(g_nMsgCommData, 0, reinterpret_cast<LPARAM>(&record)));
  EXPECT_EQ(1u, host.panes[0][0].answers.size());
  EXPECT_EQ(1u, host.panes[1][0].answers.size());
  host.splitter.SendMessage(g_nMsgCommData, 0, 0);
  EXPECT_EQ(1u, host.panes[0][0].answers.size()) << "an empty answer goes nowhere";
}

TEST(PageSplitter, PaneSizeFlagsSetTheMinimumOfTheOrientation) {
  SplitHost host(1, 2, 1);
  int size = 70;
  // The 70 becomes the minimum of the column that holds the pane, here column 1.
  EXPECT_EQ(1, host.splitter.SetPaneSize(&host.panes[0][1], &size, ST_SplitterWnd::SETPANE_COLUMN_MIN, TRUE));
  int cx = 0, cxMin = 0;
  host.splitter.GetColumnInfo(1, cx, cxMin);
  EXPECT_EQ(70, cxMin);
  size = 0;
  // The size is also written back: the 0 passed in returns as column 0's width plus the 70 set
  // above.
  host.splitter.SetPaneSize(&host.panes[0][0], &size, ST_SplitterWnd::SETPANE_COLUMN_MIN, TRUE);
  EXPECT_EQ(host.Column(0) + 70, size);
  // Without a flag the minimum goes back to 0, although size still holds a nonzero value.
  host.splitter.SetPaneSize(&host.panes[0][1], &size, 0, TRUE);
  host.splitter.GetColumnInfo(1, cx, cxMin);
  EXPECT_EQ(0, cxMin);
}

}  // namespace
