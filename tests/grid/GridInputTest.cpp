// The grid driven by keys and the mouse: paging with wrap-around, Escape, Tab, Shift+arrows,
// the pages sliding under Up and Down, F1; sizing cursors, double clicks, row heights kept in
// the profile, Ctrl+click, the right button, marker buttons, drops, the in-place edit; the
// selection modes, command states and the clipboard.
#include <fstream>
#include <sstream>

#include "GridTestUtil.h"
#include "grid/CellDragWnd.h"
#include "views/pageview/ViewCutPage.h"
#include "core/securities/StockRecord.h"
#include "core/securities/PageParams.h"
#include "frames/KPChildFrame.h"
#include "controls/periphery/InPlaceEdit.h"

extern CWinApp g_gridTestApp;

namespace {

// A page frame that only records the commands it receives.
class CRecordingFrame : public CKPChildFrame {
 public:
  // The qualified call goes straight to CWnd::CreateEx, so a bare popup window is made without any
  // creation steps a frame class adds.
  BOOL Make() {
    return CWnd::CreateEx(0, AfxRegisterWndClass(0), "frame", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 640,
                          440, nullptr, nullptr);
  }
  std::vector<UINT> m_commands;

 protected:
  // Commands are noted by the low word of wParam, which holds the command id, and stop here.
  // WM_CREATE is answered with 0, which lets the creation go on without running a creation handler
  // of the base class. Other messages go to CWnd as usual.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND) {
      m_commands.push_back(UINT(LOWORD(wParam)));
      return 0;
    }
    if (message == WM_CREATE) return 0;
    return CWnd::WindowProc(message, wParam, lParam);
  }
  // An MFC frame deletes itself here by default. This one is a member of the fixture, so it must
  // outlive its window without being deleted.
  void PostNcDestroy() override {}
};

// A page view that records what the function keys hand it.
class CRecordingPage : public CViewCutPage, public CGridKeyTarget {
 public:
  // The parameters are copied during the call, so the test can read them after the grid's own have
  // gone. A null pointer is recorded as blank parameters.
  void OnGridF1(PageParams* p) override { m_calls.emplace_back(1, p ? *p : PageParams{}); }
  void OnGridF2(PageParams* p) override { m_calls.emplace_back(2, p ? *p : PageParams{}); }
  void OnGridF10() override { m_calls.emplace_back(10, PageParams{}); }
  std::vector<std::pair<int, PageParams>> m_calls;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CREATE) return 0;
    return CWnd::WindowProc(message, wParam, lParam);
  }
  // A view, too, deletes itself here by default, and the test keeps its page on the stack.
  void PostNcDestroy() override {}
};

// Adds a recording frame that serves as the application's main window and as the parent of the
// grids. Commands the grid sends to the page frame therefore end up in m_frame.m_commands.
class GridInput : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    ASSERT_TRUE(m_frame.Make());
    g_gridTestApp.m_pMainWnd = &m_frame;
    PumpUntilIdle();
  }
  // The order matters: the main window pointer is cleared first, then the grids go while their
  // parent window still exists, then the frame, and the base fixture last.
  void TearDown() override {
    g_gridTestApp.m_pMainWnd = nullptr;
    m_grids.clear();
    if (::IsWindow(m_frame.m_hWnd)) m_frame.DestroyWindow();
    GridTest::TearDown();
  }
  // A grid in the frame: 1 fixed row, 1 fixed column, rows of 20 pixels, 10 data rows visible.
  CTestGrid* MakeFramed(int rows, int cols = 4, CRect rc = CRect(0, 0, 400, 20 + 10 * 20)) {
    auto* grid = new CTestGrid(rows, cols, 1, 1);
    m_grids.emplace_back(grid);
    // This is an EXPECT because a gtest ASSERT returns without a value and cannot be used in a
    // function that returns a pointer.
    EXPECT_NE(grid->Create(rc, &m_frame, 0), 0);
    // Column 1 gets the id 10047 and the others 20000 + c, so no id appears twice.
    for (int c = 0; c < cols; ++c) grid->AddColumnRecord(c, WORD(c == 1 ? 10047 : 20000 + c), "h");
    grid->ResetScrollBars();
    PumpUntilIdle();
    return grid;
  }
  // The held keys are injected and pumped first, so that the key state already shows them as down
  // when the grid handles the message. SendMessage returns after the handler has run, which is why
  // they can be released straight afterwards. The last pump delivers whatever the grid posted.
  static void Key(CKPGridCtrl* grid, UINT vk, std::initializer_list<UINT> held = {}) {
    for (UINT m : held) InjectKey(m, true);
    PumpUntilIdle();
    grid->SendMessage(WM_KEYDOWN, vk, 0);
    for (UINT m : held) InjectKey(m, false);
    PumpUntilIdle();
  }
  // Packs client coordinates, x in the low word and y in the high word, as the mouse messages
  // carry them.
  static LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

  CRecordingFrame m_frame;
  // Tests point the grid's m_pFocusStock here. As a fixture member it is still alive when TearDown
  // clears the grids.
  StockRecord m_stock;
};

TEST_F(GridInput, PagingWrapsAtBothEnds) {
  CTestGrid* grid = MakeFramed(31);  // 30 data rows, 10 visible
  grid->SetFocusCell(30, 1);
  Key(grid, VK_NEXT);
  EXPECT_EQ(grid->GetFocusCell().row, 1) << "PgDn on the last row goes to the first data row";
  Key(grid, VK_PRIOR);
  EXPECT_EQ(grid->GetFocusCell().row, 30) << "PgUp at the top goes to the last row";
  Key(grid, VK_HOME);
  EXPECT_EQ(grid->GetFocusCell().row, 1);
  // The exact landing row of a plain page step is left open: it has to move on from row 1 without
  // reaching the end at row 30.
  Key(grid, VK_NEXT);
  EXPECT_GT(grid->GetFocusCell().row, 1);
  EXPECT_LT(grid->GetFocusCell().row, 30);
  Key(grid, VK_END);
  EXPECT_EQ(grid->GetFocusCell().row, 30);
}

TEST_F(GridInput, EscapeWithoutASortGoesToThePageFrame) {
  CTestGrid* grid = MakeFramed(5);
  // A sort column is set first, so the first Escape is used up by resetting it to -1. With no sort
  // left, the second one reaches the frame as command 30009.
  grid->SetSortColumn(2);
  Key(grid, VK_ESCAPE);
  EXPECT_EQ(grid->GetSortColumn(), -1);
  EXPECT_TRUE(m_frame.m_commands.empty()) << "the sort took the key";
  Key(grid, VK_ESCAPE);
  EXPECT_EQ(m_frame.m_commands, std::vector<UINT>{30009});
}

TEST_F(GridInput, TabSwitchesColumnSetsOnlyForStocks) {
  // The overrides keep the chosen set's name in m_set and hand it back as the heading. This gives
  // the grid the current set to switch from, without any columns being rebuilt.
  class CSetGrid : public CTestGrid {
   public:
    using CTestGrid::CTestGrid;
    CString GetTabHeading() override { return m_set; }
    int SelectColumnSet(LPCSTR name) override {
      m_set = name;
      return 1;
    }
    CString m_set = "x";
  };
  auto* grid = new CSetGrid(5, 4, 1, 1);
  m_grids.emplace_back(grid);
  grid->Create(CRect(0, 0, 300, 200), &m_frame, 0);
  grid->SetFocusCell(2, 3);
  m_stock.m_Key.Set(0x4100, "IF0001");  // a future
  // The grid holds a pointer to m_stock, so changing the key below changes the focused stock
  // without setting the pointer again.
  grid->m_pFocusStock = &m_stock;
  Key(grid, VK_TAB);
  EXPECT_EQ(grid->m_set, CString("x")) << "not a stock";
  EXPECT_EQ(grid->GetFocusCell(), CGridCellPos(2, 3));
  m_stock.m_Key.Set(0x1100, "600000");
  Key(grid, VK_TAB);
  EXPECT_EQ(grid->m_set, CString("\xB9\xC9\xC6\xB1"));
  // The second accepted Tab finds the first set as the heading and goes on to the other one. The
  // focus stays in row 2 but moves from column 3 to column 1.
  Key(grid, VK_TAB);
  EXPECT_EQ(grid->m_set, CString("\xB2\xC6\xCE\xF1"));
  EXPECT_EQ(grid->GetFocusCell(), CGridCellPos(2, 1));
}

// The focus goes 3, 4, 5, 6 and then back to 5. The plain Down puts the anchor at 4, and from
// there the selection is the span between anchor and focus: 4 to 6 after two Shift+Down, 4 to 5
// after Shift+Up.
TEST_F(GridInput, ShiftArrowsExtendFromTheAnchor) {
  CTestGrid* grid = MakeFramed(12);
  grid->SetFocusCell(3, 1);
  Key(grid, VK_DOWN);
  EXPECT_EQ(grid->GetSelectionAnchor().row, 4) << "an arrow without Shift moves the anchor";
  Key(grid, VK_DOWN, {VK_SHIFT});
  Key(grid, VK_DOWN, {VK_SHIFT});
  EXPECT_EQ(grid->GetSelectionAnchor().row, 4);
  EXPECT_EQ(grid->GetFocusCell().row, 6);
  const CGridCellRange range = grid->GetSelectedCellRange();
  EXPECT_EQ(range.minRow, 4);
  EXPECT_EQ(range.maxRow, 6);
  Key(grid, VK_UP, {VK_SHIFT});
  EXPECT_EQ(grid->GetSelectedCellRange().maxRow, 5);
}

TEST_F(GridInput, UpAndDownSlideThePagesOfAThreePageList) {
  // 2 panes of 5 rows: pages of 10 list rows; 25 data rows make three pages.
  // The grid holds the heading and the rows of the page shown.
  CTestGrid* grid = MakeFramed(11, 3, CRect(0, 0, 400, 20 + 5 * 20));
  grid->SetPaged(TRUE);
  grid->SetPaneCount(2);
  // The count of 26 takes in the heading, which leaves list rows 1 to 25 for the pages.
  ASSERT_TRUE(grid->Paginate(26, -1, 0));
  // Reads the pages as pairs of first and last list row, so that a whole layout can be compared at
  // once.
  auto pages = [&] {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < grid->GetPageCount(); ++i) out.emplace_back(grid->GetPageAt(i)->first, grid->GetPageAt(i)->last);
    return out;
  };
  ASSERT_EQ(pages(), (std::vector<std::pair<int, int>>{{1, 10}, {11, 20}, {21, 25}}));
  grid->SetFocusCell(10, 1);  // the last row of page 0
  // Going down from list row 10 slides the view by one row instead of turning a full page. The new
  // page is 2 to 11, with the focus on its last row, and the rows after it are split again from
  // 12: 12 to 21 and 22 to 25.
  Key(grid, VK_DOWN);
  EXPECT_EQ(pages(), (std::vector<std::pair<int, int>>{{1, 10}, {2, 11}, {12, 21}, {22, 25}}));
  EXPECT_EQ(grid->GetCurrentPageIndex(), 1);
  EXPECT_EQ(grid->GetFocusListIndex(), 11);
  const int turns = grid->m_pageTurns;
  // Grid row 1 now shows list row 2, the first of page 2 to 11, so Up has to leave the page to
  // reach list row 1.
  grid->SetFocusCell(1, 1);
  Key(grid, VK_UP);
  EXPECT_EQ(grid->GetCurrentPageIndex(), 0);
  EXPECT_EQ(grid->GetFocusListIndex(), 1);
  EXPECT_GT(grid->m_pageTurns, turns);
}

TEST_F(GridInput, F1HandsTheRowsKeyToThePage) {
  CTestGrid* grid = MakeFramed(5);
  CRecordingPage page;
  ASSERT_TRUE(page.CWnd::CreateEx(0, AfxRegisterWndClass(0), "page", WS_CHILD, CRect(0, 0, 10, 10), &m_frame, 77));
  // The page is made the frame's active view before a key is sent, because the key calls are
  // expected to arrive at that view.
  m_frame.SetActiveView(&page, FALSE);
  PageParams params{};
  params.type = 5;
  page.SetPageParams(&params);
  m_stock.m_Key.Set(0x1200, "000001");
  grid->m_pFocusStock = &m_stock;
  grid->SetFocusCell(2, 1);
  Key(grid, VK_F1);
  Key(grid, VK_F10);
  ASSERT_EQ(page.m_calls.size(), 2u);
  EXPECT_EQ(page.m_calls[0].first, 1);
  // The call combines two sources: the type 5 comes from the page's parameters, the stock key from
  // the grid's focused stock.
  EXPECT_EQ(page.m_calls[0].second.stock, m_stock.m_Key);
  EXPECT_EQ(page.m_calls[0].second.type, 5);
  EXPECT_EQ(page.m_calls[1].first, 10);
  EXPECT_EQ(page.GetPageParams()->stock.m_wMarketType, 0) << "the page's own parameters are untouched";
  // The frame must let go of the view before it is destroyed, since the page is a local object and
  // the frame lives on until TearDown.
  m_frame.SetActiveView(nullptr, FALSE);
  page.DestroyWindow();
}

TEST_F(GridInput, SizingCursorsAndModesOverHeadingBorders) {
  CTestGrid* grid = MakeFramed(5);
  grid->AddStyleFlags(GS_ROW_RESIZE);
  // This is the last pixel of column 1. One pixel left of it still counts as the border, 20 pixels
  // left does not.
  const int right = grid->GetColumnWidth(0) + grid->GetColumnWidth(1) - 1;  // column 1's right edge
  grid->SendMessage(WM_MOUSEMOVE, 0, At(right - 1, 10));
  EXPECT_EQ(grid->GetMouseMode(), GMM_OVER_COL_BORDER);
  EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_SIZEWE));
  grid->SendMessage(WM_MOUSEMOVE, 0, At(right - 20, 10));
  EXPECT_EQ(grid->GetMouseMode(), GMM_NONE);
  EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, IDC_ARROW));
  // Row 1 covers y from 20 to 39, so 39 is its lower border. Row borders are looked for in the
  // fixed column, column borders in the heading.
  grid->SendMessage(WM_MOUSEMOVE, 0, At(10, 2 * 20 - 1));  // a row border in the fixed column
  EXPECT_EQ(grid->GetMouseMode(), GMM_OVER_ROW_BORDER);
}

TEST_F(GridInput, ADoubleClickOnALeftBorderFitsTheColumnToItsLeft) {
  CTestGrid* grid = MakeFramed(5);
  grid->SetItemText(2, 1, "a rather long text for the name column");
  const int left = grid->GetColumnWidth(0) + grid->GetColumnWidth(1);  // column 2's left edge
  const int width2 = grid->GetColumnWidth(2);
  // The move comes first to put the grid in the border mode, and the ASSERT stops the test if the
  // point missed. The point lies inside column 2, yet column 1 is the one to be fitted.
  grid->SendMessage(WM_MOUSEMOVE, 0, At(left + 1, 10));
  ASSERT_EQ(grid->GetMouseMode(), GMM_OVER_COL_BORDER);
  grid->SendMessage(WM_LBUTTONDBLCLK, 0, At(left + 1, 10));
  EXPECT_GT(grid->GetColumnWidth(1), 100);
  EXPECT_EQ(grid->GetColumnWidth(2), width2);
}

TEST_F(GridInput, ARowDraggedShortGetsTwentyPixelsAndTheProfileKeepsIt) {
  CTestGrid* grid = MakeFramed(5);
  grid->AddStyleFlags(GS_ROW_RESIZE);
  // Row 1 now covers y from 20 to 49, so its border is grabbed at 49. Releasing at 35 would leave
  // 15 pixels, and the height is raised to 20. Row 3 shows that the new height goes to other rows
  // as well, not just the dragged one.
  grid->SetRowHeightRange(1, -1, 30);
  grid->SendMessage(WM_MOUSEMOVE, 0, At(10, 20 + 30 - 1));
  ASSERT_EQ(grid->GetMouseMode(), GMM_OVER_ROW_BORDER);
  grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 20 + 30 - 1));
  ASSERT_EQ(grid->GetMouseMode(), GMM_SIZING_ROW);
  grid->SendMessage(WM_LBUTTONUP, 0, At(10, 20 + 15));
  EXPECT_EQ(grid->GetRowHeight(1), 20);
  EXPECT_EQ(grid->GetRowHeight(3), 20);
  // The height is stored under the same profile key from which TheProfileSetsTheDefaultSizes in
  // GridModelTest.cpp has the default row height read.
  EXPECT_EQ(g_gridTestApp.GetProfileInt("system", "\xB1\xED\xB8\xF1\xD0\xD0\xB8\xDF\xB6\xC8", 0), 20u);
}

TEST_F(GridInput, CtrlClickKeepsTheSelectionAndTheRightButtonClearsIt) {
  CTestGrid* grid = MakeFramed(8);
  // Five pixels into column 1, past the fixed column. In the clicks below, n * 20 + 5 is a point
  // in row n, as the heading takes the first 20 pixels.
  const int x = grid->GetColumnWidth(0) + 5;
  grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(x, 20 + 5));  // row 1
  grid->SendMessage(WM_LBUTTONUP, 0, At(x, 20 + 5));
  EXPECT_TRUE(grid->IsCellSelected(1, 1));
  grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, At(x, 3 * 20 + 5));  // row 3
  grid->SendMessage(WM_LBUTTONUP, MK_CONTROL, At(x, 3 * 20 + 5));
  EXPECT_TRUE(grid->IsCellSelected(1, 1)) << "Ctrl keeps the earlier selection";
  EXPECT_TRUE(grid->IsCellSelected(3, 1));
  grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(x, 5 * 20 + 5));  // row 5, no Ctrl
  grid->SendMessage(WM_LBUTTONUP, 0, At(x, 5 * 20 + 5));
  EXPECT_FALSE(grid->IsCellSelected(1, 1));
  EXPECT_TRUE(grid->IsCellSelected(5, 1));
  // The right button is given as held in the flags of a left press. The earlier selection goes,
  // row 6 takes the focus, and no selection mode is entered.
  grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, At(x, 6 * 20 + 5));
  EXPECT_EQ(grid->GetSelectedCellRange().minRow, 6) << "only the focus row is shown selected";
  EXPECT_FALSE(grid->IsCellSelected(5, 1));
  EXPECT_EQ(grid->GetMouseMode(), GMM_NONE) << "no selection started";
}

TEST_F(GridInput, MarkerButtonsPostTheirCommands) {
  CTestGrid* grid = MakeFramed(5);
  // Column 0 is given the id 10076 in place of the one from MakeFramed, which turns its cells into
  // marker cells.
  grid->AddColumnRecord(0, 10076, "");
  grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(4, 20 + 5));
  grid->SendMessage(WM_LBUTTONUP, 0, At(4, 20 + 5));
  // The x position picks the button: 4 falls on the first, which posts 30012, 20 on the second,
  // which posts 30013, and 40 on neither.
  EXPECT_TRUE(grid->OnMarkerCellClick(0, CPoint(4, 2 * 20 + 5)));
  EXPECT_TRUE(grid->OnMarkerCellClick(0, CPoint(20, 2 * 20 + 5)));
  EXPECT_FALSE(grid->OnMarkerCellClick(0, CPoint(40, 2 * 20 + 5))) << "past the two buttons";
  PumpUntilIdle();
  std::vector<UINT> markers;
  // The frame may have received other commands, and the click in row 1 may add markers of its own.
  // Hence the filter, and the check of just the last two.
  for (UINT c : m_frame.m_commands)
    if (c == 30012 || c == 30013) markers.push_back(c);
  ASSERT_GE(markers.size(), 2u);
  EXPECT_EQ(markers[markers.size() - 2], 30012u);
  EXPECT_EQ(markers.back(), 30013u);
}

TEST_F(GridInput, ARowDroppedOutsideWithoutADropWindowDoesNothing) {
  CTestGrid* grid = MakeFramed(5);
  grid->AddColumnRecord(0, 10047, "name");  // rows are dragged by their name
  m_stock.m_Key.Set(0x1100, "600000");
  grid->m_pFocusStock = &m_stock;
  grid->SetItemText(2, 0, "name");
  CPoint press(10, 2 * 20 + 5);
  CPoint screen = press;
  // The injected mouse events take screen coordinates, while the button message further down takes
  // client ones, so both forms of the point are kept.
  grid->ClientToScreen(&screen);
  // The drag loop reads the moves and the release that are already queued.
  InjectMouse(screen.x + 5, screen.y + 5, WM_MOUSEMOVE);
  InjectMouse(screen.x + 500, screen.y + 300, WM_MOUSEMOVE);
  InjectMouse(screen.x + 500, screen.y + 300, WM_LBUTTONUP);
  grid->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(press.x, press.y));
  PumpUntilIdle();
  EXPECT_EQ(grid->GetMouseMode(), GMM_NONE);
  EXPECT_TRUE(m_parent.m_drops.empty());
  EXPECT_EQ(::GetCapture(), nullptr);
}

// The drag window of a cell keeps the pointer to the grid's width and the given rows while it
// lives, lets it go when it is destroyed, and leaves it free when told not to confine it.
TEST_F(GridInput, TheCellDragWindowConfinesThePointerOnlyWhileItLives) {
  CTestGrid* grid = MakeFramed(5);
  CRect rcGrid;
  grid->GetWindowRect(&rcGrid);
  // The clip rectangle from before the window exists is what the pointer must get back, and also
  // what it must keep when bNoClip is set.
  RECT screen{};
  ::GetClipCursor(&screen);
  const CRect rcCell(rcGrid.left + 100, rcGrid.top, rcGrid.left + 200, rcGrid.top + 20);
  for (BOOL bNoClip : {FALSE, TRUE}) {
    auto* pWnd = new CCellDragWnd;
    ASSERT_TRUE(pWnd->Create(rcCell, rcCell, grid, 0, 2, bNoClip, 0));
    const HWND hWnd = pWnd->GetSafeHwnd();
    char cls[32] = "";
    ::GetClassName(hWnd, cls, sizeof cls);
    EXPECT_STREQ(cls, "QEVDragWnd");
    EXPECT_FALSE(::IsWindowVisible(hWnd)) << "the grid shows it once the pointer moves";
    RECT clip{};
    ::GetClipCursor(&clip);
    if (bNoClip) EXPECT_EQ(CRect(clip), CRect(screen));
    else EXPECT_EQ(CRect(clip), CRect(rcGrid.left, rcCell.top, rcGrid.right, rcCell.bottom));
    ::DestroyWindow(hWnd);  // the object goes with its window
    ::GetClipCursor(&clip);
    EXPECT_EQ(CRect(clip), CRect(screen)) << bNoClip;
  }
}

TEST_F(GridInput, AnEditEndedWithDownOpensTheCellBelow) {
  // The override records the request to edit a cell instead of opening another editor, so the test
  // sees which cell would come next and with which key.
  class CEditGrid : public CTestGrid {
   public:
    using CTestGrid::CTestGrid;
    void OnEditCell(int nRow, int nCol, UINT nChar) override { m_edits.emplace_back(nRow, nCol, nChar); }
    std::vector<std::tuple<int, int, UINT>> m_edits;
  };
  auto* grid = new CEditGrid(6, 3, 1, 1);
  m_grids.emplace_back(grid);
  grid->Create(CRect(0, 0, 300, 200), &m_frame, 0);
  grid->AddStyleFlags(GS_EDITABLE | GS_NOTIFY);
  grid->SetFocusCell(2, 1);
  auto* edit = grid->CreateInPlaceEdit(grid, CRect(50, 40, 100, 60), 0, CInPlaceEdit::kEditId, 2, 1, "old", VK_RETURN);
  ASSERT_TRUE(edit && ::IsWindow(edit->m_hWnd));
  edit->SetWindowText("new");
  // Down ends the edit of cell (2, 1). The text is stored, the grid is marked as modified, the
  // focus moves to row 3, and the edit request for (3, 1) carries the key that ended the previous
  // one.
  edit->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
  PumpUntilIdle();
  EXPECT_EQ(grid->GetCellText(2, 1), CString("new"));
  EXPECT_TRUE(grid->GetStyleFlags() & GS_MODIFIED);
  EXPECT_EQ(grid->GetFocusCell().row, 3);
  ASSERT_EQ(grid->m_edits.size(), 1u);
  EXPECT_EQ(grid->m_edits[0], std::make_tuple(3, 1, UINT(VK_DOWN)));
}

TEST_F(GridInput, SelectionModesAndCommandStates) {
  CTestGrid* grid = MakeFramed(6, 5);
  // The anchor is (2, 2) and the data cells run from (1, 1) to (5, 4). Columns mode to (4, 3)
  // spans columns 2 to 3 over all data rows, rows mode spans rows 2 to 4 over all data columns. A
  // block to (4, 1) ends left of the anchor, so its columns are put in order as 1 to 2.
  grid->SetSelectionAnchor(2, 2);
  const struct {
    int mode;
    CGridCellPos cell;
    CGridCellRange range;
  } cases[] = {
      {GMM_SELECT_ALL, {3, 3}, {1, 1, 5, 4}},
      {GMM_SELECT_COLUMNS, {4, 3}, {1, 2, 5, 3}},
      {GMM_SELECT_ROWS, {4, 3}, {2, 1, 4, 4}},
      {GMM_SELECT_BLOCK, {4, 1}, {2, 1, 4, 2}},
  };
  for (const auto& c : cases) {
    grid->SetMouseMode(c.mode);
    grid->SelectByMode(c.cell);
    EXPECT_EQ(grid->GetSelectedCellRange(), c.range) << c.mode;
  }
  grid->SetMouseMode(GMM_NONE);
  // Enable is overridden to keep the state in a field, so no menu or button is needed.
  struct CState : CCmdUI {
    void Enable(BOOL on) override { enabled = on; }
    BOOL enabled = -1;
  };
  CState copy, cut;
  copy.m_nID = 57634;
  cut.m_nID = 57635;
  // FALSE tells DoUpdate not to disable a command that has no handler, so a disabled state has to
  // come from the grid itself.
  copy.DoUpdate(grid, FALSE);
  cut.DoUpdate(grid, FALSE);
  EXPECT_TRUE(copy.enabled);
  EXPECT_FALSE(cut.enabled) << "cut needs an editable grid";
  grid->ClearSelection();
  copy.DoUpdate(grid, FALSE);
  EXPECT_FALSE(copy.enabled);
}

TEST_F(GridInput, TheClipboardHoldsTheCodeAsTextAndTheKeyPrivately) {
  CTestGrid* grid = MakeFramed(5);
  m_stock.m_Key.Set(0x1100, "600036");
  grid->m_pFocusStock = &m_stock;
  grid->CopySelection();
  ASSERT_TRUE(::OpenClipboard(grid->m_hWnd));
  HANDLE text = ::GetClipboardData(CF_TEXT);
  ASSERT_NE(text, nullptr);
  const char* p = static_cast<const char*>(::GlobalLock(text));
  ASSERT_NE(p, nullptr);
  // Six characters of code and the terminating zero make 7 bytes.
  EXPECT_EQ(::GlobalSize(text), 7u);
  EXPECT_STREQ(p, "600036") << "terminated code text";
  ::GlobalUnlock(text);
  // The second format holds the bytes of a StockKey, market type included, which the plain code
  // text cannot give. The clipboard owns both handles, so they are unlocked but not freed.
  HANDLE key = ::GetClipboardData(CKPGridCtrl::GetStockKeyClipFormat());
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(::GlobalSize(key), sizeof(StockKey));
  EXPECT_EQ(*static_cast<const StockKey*>(::GlobalLock(key)), m_stock.m_Key);
  ::GlobalUnlock(key);
  ::CloseClipboard();
}

}  // namespace
