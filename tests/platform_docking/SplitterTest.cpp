// CSplitterWnd: where the panes of static splitters go (ideal and minimum sizes, a thin
// custom bar), and the bars dragged with the mouse and moved from the keyboard.
#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"
#include "platform/afx/frames/SplitterWnd.h"
#include "platform/afx/docview/View.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"

namespace {

// A top-level window holding the splitter, and plain child windows as panes.
class SplitterFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                              nullptr));
  }
  void TearDown() override {
    host.DestroyWindow();
    PumpUntilIdle();
  }
  // A static splitter of rows x cols with a pane in every cell, sized cx x cy.
  void Make(CSplitterWnd& splitter, int rows, int cols, int cx, int cy) {
    ASSERT_TRUE(splitter.CreateStatic(&host, rows, cols));
    for (int r = 0; r < rows; r++)
      for (int c = 0; c < cols; c++)
        ASSERT_NE(::CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, splitter.m_hWnd,
                                   (HMENU)(UINT_PTR)splitter.IdFromRowCol(r, c), nullptr, nullptr),
                  nullptr);
    splitter.MoveWindow(0, 0, cx, cy);  // the layout follows the size
  }
  // A pane's rectangle in the splitter's client coordinates.
  static CRect PaneRect(CSplitterWnd& splitter, int row, int col) {
    CRect r;
    splitter.GetPane(row, col)->GetWindowRect(&r);
    splitter.ScreenToClient(&r);
    return r;
  }
  CWnd host;
};

TEST_F(SplitterFixture, StaticTwoRowsHonourIdealAndMinimumSizes) {
  struct Case {
    const char* name;
    int ideal0, min0, min1;
    int cur0, cur1;  // row heights after the layout
  };
  // 300 x 200 with the default look: 2-pixel borders and 7-pixel bars leave 196 pixels.
  const std::vector<Case> cases = {
      {"ideal fits", 100, 30, 20, 100, 89},
      {"ideal below its minimum hides the row", 20, 30, 0, 0, 189},
      {"second row below its minimum goes to the first", 100, 30, 120, 191, 0},
      // It leaves room for a bar that is not drawn, less the bar's own border.
      {"ideal larger than the room", 400, 0, 0, 191, 0},
  };
  for (const Case& c : cases) {
    CSplitterWnd splitter;
    Make(splitter, 2, 1, 300, 200);
    splitter.SetRowInfo(0, c.ideal0, c.min0);
    splitter.SetRowInfo(1, 0, c.min1);
    splitter.RecalcLayout();
    int cur, min;
    splitter.GetRowInfo(0, cur, min);
    EXPECT_EQ(cur, c.cur0) << c.name;
    EXPECT_EQ(min, c.min0) << c.name;
    splitter.GetRowInfo(1, cur, min);
    EXPECT_EQ(cur, c.cur1) << c.name;
    if (c.cur0 > 0 && c.cur1 > 0) {
      EXPECT_EQ(PaneRect(splitter, 0, 0), CRect(2, 2, 298, 2 + c.cur0)) << c.name;
      EXPECT_EQ(PaneRect(splitter, 1, 0), CRect(2, 2 + c.cur0 + 7, 298, 2 + c.cur0 + 7 + c.cur1)) << c.name;
    }
    splitter.DestroyWindow();
  }
}

TEST_F(SplitterFixture, StaticTwoColumnsWithAOnePixelBar) {
  // A thin look: no borders, a bar of one pixel.
  class CThinSplitter : public CSplitterWnd {
   public:
    CThinSplitter() {
      m_cxSplitter = m_cySplitter = 1;
      m_cxSplitterGap = m_cySplitterGap = 1;
      m_cxBorder = m_cyBorder = 0;
    }
    void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) override {
      if (pDC == nullptr || nType == splitBorder) return CSplitterWnd::OnDrawSplitter(pDC, nType, rect);
      pDC->FillSolidRect(&rect, RGB(255, 0, 0));
    }
  };
  CThinSplitter thin;
  Make(thin, 1, 2, 301, 100);
  thin.SetColumnInfo(0, 120, 10);
  thin.RecalcLayout();
  EXPECT_EQ(PaneRect(thin, 0, 0), CRect(0, 0, 120, 100));
  EXPECT_EQ(PaneRect(thin, 0, 1), CRect(121, 0, 301, 100));
  int cur, min;
  thin.GetColumnInfo(1, cur, min);
  EXPECT_EQ(cur, 180);
  EXPECT_EQ(thin.IdFromRowCol(0, 1), AFX_IDW_PANE_FIRST + 1);
  EXPECT_EQ(thin.GetPane(1, 0), nullptr);  // no such row

  // The bar is painted by the override: one red column between the panes.
  for (int c = 0; c < 2; c++) thin.GetPane(0, c)->ShowWindow(SW_HIDE);  // only the splitter's own pixels
  thin.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
  PumpUntilIdle();
  HDC dc = ::GetDC(thin.m_hWnd);
  EXPECT_EQ(::GetPixel(dc, 120, 50), RGB(255, 0, 0));
  EXPECT_NE(::GetPixel(dc, 119, 50), RGB(255, 0, 0));
  EXPECT_NE(::GetPixel(dc, 121, 50), RGB(255, 0, 0));
  ::ReleaseDC(thin.m_hWnd, dc);
  thin.DestroyWindow();
}

TEST_F(SplitterFixture, StaticSplitterRefusesBadShapes) {
  struct Case {
    int rows, cols;
  };
  for (Case c : std::vector<Case>{{1, 1}, {0, 2}, {2, 17}, {-1, 3}}) {
    CSplitterWnd splitter;
    EXPECT_FALSE(splitter.CreateStatic(&host, c.rows, c.cols)) << c.rows << "x" << c.cols;
    EXPECT_EQ(splitter.m_hWnd, nullptr);
  }
  CSplitterWnd splitter;
  EXPECT_FALSE(splitter.CreateStatic(&host, 2, 2, WS_CHILD | SPLS_DYNAMIC_SPLIT));
  int cur = 5, min = 5;
  splitter.GetRowInfo(3, cur, min);  // no rows at all
  EXPECT_EQ(cur, 0);
  EXPECT_EQ(min, 0);
}

// Mouse and keyboard tracking over a 1 x 2 splitter whose first column is 100 wide.
class SplitterTracking : public SplitterFixture {
 protected:
  void SetUp() override {
    SplitterFixture::SetUp();
    Make(splitter, 1, 2, 300, 200);
    splitter.SetColumnInfo(0, 100, 20);
    splitter.SetColumnInfo(1, 0, 20);
    splitter.RecalcLayout();
    PumpUntilIdle();
  }
  void TearDown() override {
    splitter.DestroyWindow();
    SplitterFixture::TearDown();
  }
  void Mouse(int x, int y, UINT message) {
    POINT p = {x, y};
    ::ClientToScreen(splitter.m_hWnd, &p);
    InjectMouse(p.x, p.y, message);
  }
  int Column0() {
    int cur, min;
    splitter.GetColumnInfo(0, cur, min);
    return cur;
  }
  CSplitterWnd splitter;
};

TEST_F(SplitterTracking, DraggingTheBarResizesTheColumns) {
  // The bar lies at x 102..108; the press holds it in its middle.
  struct Case {
    const char* name;
    int to;       // where the button comes up
    bool cancel;  // Esc before the release
    int column0;
  };
  const std::vector<Case> cases = {
      {"right by 40", 145, false, 140},
      {"left by 30", 75, false, 70},
      {"beyond the left edge: the first column goes", -50, false, 0},
      {"escape keeps the old size", 200, true, 100},
  };
  int y = 20;  // each press elsewhere on the bar, so that no two make a double click
  for (const Case& c : cases) {
    splitter.SetColumnInfo(0, 100, 20);
    splitter.RecalcLayout();
    PumpUntilIdle();
    y += 30;
    Mouse(105, y, WM_MOUSEMOVE);
    Mouse(105, y, WM_LBUTTONDOWN);
    Mouse((105 + c.to) / 2, y + 5, WM_MOUSEMOVE);
    Mouse(c.to, y + 10, WM_MOUSEMOVE);
    if (c.cancel) InjectKeyPress(VK_ESCAPE);
    Mouse(c.to, y + 10, WM_LBUTTONUP);
    PumpUntilIdle();
    EXPECT_EQ(Column0(), c.column0) << c.name;
    EXPECT_FALSE(splitter.IsTracking()) << c.name;
    EXPECT_EQ(::GetCapture(), nullptr) << c.name;
  }
}

TEST_F(SplitterTracking, TheTrackerIsInvertedAndLeavesNoTrace) {
  auto pixel = [&](int x, int y) {
    HDC dc = ::GetDC(splitter.m_hWnd);
    COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(splitter.m_hWnd, dc);
    return c;
  };
  for (int c = 0; c < 2; c++) splitter.GetPane(0, c)->ShowWindow(SW_HIDE);  // the splitter's own pixels
  PumpUntilIdle();
  // The tracker is a half-tone pattern: of two neighbours, one is inverted.
  auto row = [&] { return std::vector<COLORREF>{pixel(159, 100), pixel(160, 100), pixel(161, 100)}; };
  const std::vector<COLORREF> before = row();
  Mouse(105, 50, WM_MOUSEMOVE);
  Mouse(105, 50, WM_LBUTTONDOWN);
  Mouse(160, 50, WM_MOUSEMOVE);
  PumpUntilIdle();
  EXPECT_TRUE(splitter.IsTracking());
  EXPECT_NE(row(), before);  // the tracker shows where the bar will go
  InjectKeyPress(VK_ESCAPE);
  Mouse(160, 50, WM_LBUTTONUP);
  PumpUntilIdle();
  EXPECT_EQ(row(), before);
  EXPECT_EQ(Column0(), 100);
}

TEST_F(SplitterTracking, KeyboardMovesTheBarBySixteenOrOnePixel) {
  ASSERT_TRUE(splitter.DoKeyboardSplit());
  PumpUntilIdle();
  EXPECT_TRUE(splitter.IsTracking());
  // Each key moves the cursor; the tracker follows the mouse move that makes.
  for (UINT vk : {UINT(VK_RIGHT), UINT(VK_RIGHT)}) {
    InjectKeyPress(vk);
    PumpUntilIdle();
  }
  InjectKey(VK_CONTROL, true);
  InjectKeyPress(VK_LEFT);
  InjectKey(VK_CONTROL, false);
  PumpUntilIdle();
  InjectKeyPress(VK_DOWN);  // rows do not move in a column splitter
  PumpUntilIdle();
  InjectKeyPress(VK_RETURN);
  PumpUntilIdle();
  EXPECT_FALSE(splitter.IsTracking());
  EXPECT_EQ(Column0(), 100 + 16 + 16 - 1);
}

}  // namespace

namespace {

class CPaneView : public CView {
  DECLARE_DYNCREATE(CPaneView)
 public:
  void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CPaneView, CView)

TEST(DynamicSplitter, SplitsFromItsBoxesAndJoinsWhenABarIsDraggedAway) {
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "Split", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(100, 100, 500, 400)));
  HWND hFrame = frame->m_hWnd;
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(CPaneView);
  CSplitterWnd splitter;
  ASSERT_TRUE(splitter.Create(frame, 2, 2, CSize(20, 20), &context));
  splitter.MoveWindow(0, 0, 300, 200);
  EXPECT_EQ(splitter.GetRowCount(), 1);
  EXPECT_EQ(splitter.GetColumnCount(), 1);
  ASSERT_NE(splitter.GetPane(0, 0), nullptr);
  EXPECT_TRUE(splitter.GetPane(0, 0)->IsKindOf(RUNTIME_CLASS(CPaneView)));
  EXPECT_NE(splitter.GetDlgItem(AFX_IDW_HSCROLL_FIRST), nullptr);
  EXPECT_NE(splitter.GetDlgItem(AFX_IDW_VSCROLL_FIRST), nullptr);

  // A new row of views, with its own scroll bar.
  ASSERT_TRUE(splitter.SplitRow(80));
  EXPECT_EQ(splitter.GetRowCount(), 2);
  ASSERT_NE(splitter.GetPane(1, 0), nullptr);
  EXPECT_TRUE(splitter.GetPane(1, 0)->IsKindOf(RUNTIME_CLASS(CPaneView)));
  EXPECT_NE(splitter.GetDlgItem(AFX_IDW_VSCROLL_FIRST + 1), nullptr);
  int cur, min;
  splitter.GetRowInfo(0, cur, min);
  EXPECT_EQ(cur, 78);  // the split point less the border
  EXPECT_FALSE(splitter.SplitRow(100));  // no third row

  // A row sized below its minimum goes, and its view with it.
  splitter.SetRowInfo(0, 10, 20);
  CWnd* pOld = splitter.GetPane(1, 0);
  HWND hOld = pOld->m_hWnd;
  splitter.DeleteRow(0);
  EXPECT_EQ(splitter.GetRowCount(), 1);
  EXPECT_EQ(splitter.GetPane(0, 0)->m_hWnd, hOld);  // the second row moved up
  EXPECT_EQ(splitter.GetDlgItem(AFX_IDW_VSCROLL_FIRST + 1), nullptr);
  splitter.DestroyWindow();
  frame->DestroyWindow();
  PumpUntilIdle();
  EXPECT_FALSE(::IsWindow(hFrame));
}

}  // namespace
