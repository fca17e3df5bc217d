// The floating frame as its own window: its hit zones, its resize loop for resizable bars and
// tool bars, and its caption kept on the work area.
#include <algorithm>

#include "DockingFixture.h"
#include "toolkit/bars/controlbar/TkBarNcAreaButton.h"
#include "toolkit/bars/paint/TkDrawHelpers.h"

namespace {

// A tool bar of twelve 20 x 20 buttons that wraps them to the length it is given.
class CWrappingBar : public CTkControlBar {
 public:
  bool DocksWhileDragging() const override { return true; }
  // Only a committed request with a length wraps the buttons; otherwise the answer is the current
  // floating size. With LM_LENGTHY the length is a height and the columns follow from the rows
  // that fit. The rows are then counted again from the columns: a height of 100 gives 5 rows, so 3
  // columns, which need only 4 rows, and the result is 60 x 80.
  CSize CalcDynamicLayout(int nLength, DWORD nMode) override {
    if (!(nMode & LM_COMMIT) || nLength < 0) return m_sizeFloating;
    int nColumns;
    if (nMode & LM_LENGTHY) {
      const int nRows = std::clamp(nLength / 20, 1, 12);
      nColumns = (12 + nRows - 1) / nRows;
    } else {
      nColumns = std::clamp(nLength / 20, 1, 12);
    }
    return CSize(nColumns * 20, (12 + nColumns - 1) / nColumns * 20);
  }
};

class FloatingFrameTest : public DockingTest {
 protected:
  // Bar is deduced from the pointer passed in, which receives the new bar. The result is null if
  // the bar did not end up in a toolkit floating frame, so callers assert it before use.
  template <class Bar = CTkControlBar>
  CTkMiniDockFrameWnd* Floating(Bar*& bar, bool bFixed = false) {
    bar = NewBar<Bar>(0x7200, bFixed);
    // Six columns in two rows, exactly the twelve buttons of a CWrappingBar. It is set before
    // floating because that bar answers uncommitted layout requests with this size.
    if (bFixed) bar->m_sizeFloating = CSize(120, 40);
    bar->FloatAt(300, 200, CBRS_ALIGN_TOP);
    PumpUntilIdle();
    return FloatingFrameOf(bar);
  }
  static CRect WorkArea(CWnd* pWnd) {
    TkMonitorArea area;
    GetMonitorAreaFromWindow(area, pWnd->m_hWnd);
    return area.rcWork;
  }
};

// The expected hit zones and caption limits are built from these metrics rather than from fixed
// pixel counts.
const int F = ::GetSystemMetrics(SM_CXFRAME);
const int B = ::GetSystemMetrics(SM_CYFRAME);
const int C = ::GetSystemMetrics(SM_CYSMCAPTION);

}  // namespace

TEST_F(FloatingFrameTest, TheFrameHitTestsItsOwnBordersAndCaption) {
  CTkControlBar* bar = nullptr;
  CTkMiniDockFrameWnd* mini = Floating(bar);
  ASSERT_NE(mini, nullptr);
  const CRect rc = WindowRect(mini);
  // One table serves both kinds of frame. A resizable bar's frame has corner zones, while a tool
  // bar's reports the plain top or bottom border there. Right and bottom are exclusive in a CRect,
  // so right - 1 is the last column inside the frame.
  struct Case {
    CPoint pt;
    LRESULT nResizable, nToolBar;
  } cases[] = {
      {{rc.left + 40, rc.top}, HTTOP, HTTOP},
      {{rc.left + C - 1, rc.top}, HTTOPLEFT, HTTOP},  // the top-left corner zone is C wide
      {{rc.left + C + 1, rc.top}, HTTOP, HTTOP},
      {{rc.right - B, rc.top}, HTTOPRIGHT, HTTOP},    // the top-right one only B wide
      {{rc.right - B - 1, rc.top}, HTTOP, HTTOP},
      {{rc.left, rc.top + C + 2}, HTLEFT, HTLEFT},
      {{rc.right - 1, rc.bottom - 1}, HTBOTTOMRIGHT, HTBOTTOM},
      {{rc.left, rc.bottom - C}, HTBOTTOMLEFT, HTBOTTOM},
      {{rc.left + F + 5, rc.top + B + 1}, HTCAPTION, HTCAPTION},
      {rc.CenterPoint(), HTCLIENT, HTCLIENT},
      {{rc.right + 5, rc.top}, HTNOWHERE, HTNOWHERE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mini->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(c.pt.x, c.pt.y)), c.nResizable)
        << c.pt.x - rc.left << "," << c.pt.y - rc.top;
  // Both bars use the same id, so the first world is torn down before the second is made. The old
  // bar and frame pointers are dead from here on, but rc and the cases are plain values and stay
  // usable.
  Reset();
  CWrappingBar* tool = nullptr;
  mini = Floating(tool, true);
  ASSERT_NE(mini, nullptr);
  const CRect rt = WindowRect(mini);
  for (const Case& c : cases) {
    const CPoint pt(c.pt.x - rc.left + rt.left, c.pt.y - rc.top + rt.top);
    // Points are carried over by their offset from the top-left corner, so those taken from the
    // right or bottom edge can fall outside a smaller frame and are skipped. The first frame's
    // centre is skipped too, as its offset need not be in the client area here.
    if (c.pt == rc.CenterPoint() || !rt.PtInRect(pt)) continue;
    EXPECT_EQ(mini->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)), c.nToolBar)
        << pt.x - rt.left << "," << pt.y - rt.top;
  }
}

TEST_F(FloatingFrameTest, DraggingAToolBarsLeftOrTopBorderKeepsItsRightAndBottomEdges) {
  CWrappingBar* tool = nullptr;
  CTkMiniDockFrameWnd* mini = Floating(tool, true);
  ASSERT_NE(mini, nullptr);
  struct Case {
    const char* what;
    int dx, dy;  // the border's move
    bool bLeft;
  } cases[] = {
      {"left border out: wider, fewer rows", -60, 0, true},
      {"left border in: narrower, more rows", 50, 0, true},
      {"top border up: more rows", 0, -50, false},
  };
  // The cases build on each other: every drag starts from the size and place the one before it
  // left.
  for (const Case& c : cases) {
    const CRect before = WindowRect(mini);
    const CSize sizeBefore = tool->m_sizeFloating;
    // One pixel inside the frame, so that the press lands on the border. The moves then go by way
    // of the halfway point, giving the resize an intermediate step.
    const CPoint from = c.bLeft ? CPoint(before.left + 1, before.CenterPoint().y)
                                : CPoint(before.CenterPoint().x, before.top + 1);
    Gesture(from, {from + CSize(c.dx / 2, c.dy / 2), from + CSize(c.dx, c.dy)});
    const CRect after = WindowRect(mini);
    EXPECT_NE(tool->m_sizeFloating, sizeBefore) << c.what;
    EXPECT_EQ(after.right, before.right) << c.what;
    EXPECT_EQ(after.bottom, before.bottom) << c.what;
    EXPECT_EQ(::GetCapture(), nullptr);
  }
}

TEST_F(FloatingFrameTest, AResizableBarsFrameKeepsBetweenTheMinimumAndTheWorkArea) {
  CTkControlBar* bar = nullptr;
  CTkMiniDockFrameWnd* mini = Floating(bar);
  ASSERT_NE(mini, nullptr);
  const CRect rc = WindowRect(mini);
  const CPoint corner(rc.right - 1, rc.bottom - 1);
  Gesture(corner, {CPoint(rc.left + 5, rc.top + 5)});
  // The drag asks for only a few pixels each way, and the frame stops at its minimum of 80 x 60.
  EXPECT_EQ(WindowRect(mini).Size(), CSize(80, 60));
  const CRect work = WorkArea(mini);
  const CRect small = WindowRect(mini);
  // From the work area's own corner, the largest size allowed and the room left to the right and
  // below are the same, so the drag 300 pixels past the far corner must end at exactly the work
  // area's size.
  mini->SetWindowPos(nullptr, work.left, work.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Gesture(CPoint(work.left + small.Width() - 1, work.top + small.Height() - 1), {CPoint(work.right + 300, work.bottom + 300)});
  EXPECT_EQ(WindowRect(mini).Size(), work.Size());
}

TEST_F(FloatingFrameTest, TheCaptionStaysOnTheWorkAreaVerticallyOnly) {
  CTkControlBar* bar = nullptr;
  CTkMiniDockFrameWnd* mini = Floating(bar);
  ASSERT_NE(mini, nullptr);
  const CRect work = WorkArea(mini);
  // A top edge put 4 pixels above the work area's bottom is moved up until C pixels, the small
  // caption's height, remain. A top edge above the work area comes down to its top. The x
  // coordinate is kept in all cases, even at -150.
  struct Case {
    CPoint to, expected;
  } cases[] = {
      {{100, work.bottom - 4}, {100, work.bottom - C}},
      {{100, work.top - 40}, {100, work.top}},
      {{work.right - 10, 200}, {work.right - 10, 200}},  // sideways off the screen is allowed
      {{-150, 200}, {-150, 200}},
  };
  for (const Case& c : cases) {
    mini->SetWindowPos(nullptr, c.to.x, c.to.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpUntilIdle();
    EXPECT_EQ(WindowRect(mini).TopLeft(), c.expected) << c.to.x << "," << c.to.y;
  }
}

TEST_F(FloatingFrameTest, AKeyDuringAResizeEndsItAtTheLastSize) {
  CTkControlBar* bar = nullptr;
  CTkMiniDockFrameWnd* mini = Floating(bar);
  ASSERT_NE(mini, nullptr);
  const CRect rc = WindowRect(mini);
  const CPoint from(rc.right - 1, rc.CenterPoint().y);
  // Gesture cannot play this, since its hook runs after the last move; here a move and the release
  // must follow the key to show that they no longer resize.
  InjectMouse(from.x, from.y, WM_MOUSEMOVE);
  InjectMouse(from.x, from.y, WM_LBUTTONDOWN);
  InjectMouse(from.x + 40, from.y, WM_MOUSEMOVE);
  InjectKeyPress(VK_ESCAPE);
  InjectMouse(from.x + 90, from.y, WM_MOUSEMOVE);
  InjectMouse(from.x + 90, from.y, WM_LBUTTONUP);
  PumpUntilIdle();
  // The right edge lands on the point itself, not on the old edge plus 40: with the edge at 500
  // the press is at 499, and the edge ends at 539. Escape keeps that size instead of restoring the
  // first one.
  EXPECT_EQ(WindowRect(mini).right, from.x + 40);  // the border followed the point until the key
  EXPECT_FALSE(mini->IsResizing());
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(FloatingFrameTest, TheCloseButtonInTheCaptionHidesTheBar) {
  CTkControlBar* bar = nullptr;
  CTkMiniDockFrameWnd* mini = Floating(bar);
  ASSERT_NE(mini, nullptr);
  ASSERT_FALSE(bar->m_ncButtons.empty());
  const CRect rc = WindowRect(mini);
  const CRect close = bar->m_ncButtons.front()->m_rect;
  ASSERT_FALSE(close.IsRectEmpty());
  // While the bar floats, its button rectangle is relative to the floating frame's window corner,
  // so the window position alone turns it into screen coordinates.
  const CPoint pt(rc.left + close.CenterPoint().x, rc.top + close.CenterPoint().y);
  InjectMouse(pt.x, pt.y, WM_MOUSEMOVE);
  InjectMouse(pt.x, pt.y, WM_LBUTTONDOWN);
  InjectMouse(pt.x, pt.y, WM_LBUTTONUP);
  PumpUntilIdle();
  EXPECT_FALSE(bar->IsWindowVisible());
}

namespace {

TEST_F(FloatingFrameTest, TheTipsOfAFloatingBarShowOnceOverItsClientAndInTheFramesCaption) {
  QScopedFakeClock clock;
  CToolPanel* bar = nullptr;
  CTkMiniDockFrameWnd* mini = Floating(bar);
  ASSERT_NE(mini, nullptr);
  auto restAt = [&](CPoint pt) { return RestAt(clock, pt); };
  using Texts = std::vector<CString>;
  // Client point (15, 15) is inside the tool's rectangle, and (70, 15) below is past its right
  // edge at 50.
  CPoint inTool(CToolPanel::kTool.left + 5, CToolPanel::kTool.top + 5);
  bar->ClientToScreen(&inTool);
  // ShownTips collects from every visible tip control, so a second control showing the same tip
  // would give two entries and fail here.
  EXPECT_EQ(restAt(inTool), Texts{"panel tool"});
  CPoint offTool(CToolPanel::kTool.right + 20, CToolPanel::kTool.top + 5);
  bar->ClientToScreen(&offTool);
  EXPECT_EQ(restAt(offTool), Texts{});

  // The caption's close button: the frame's own control shows it, the bar giving the button in
  // the frame's coordinates.
  ASSERT_FALSE(bar->m_ncButtons.empty());
  const CRect close = bar->m_ncButtons.front()->m_rect;
  const CRect rc = WindowRect(mini);
  const CPoint overClose(rc.left + close.CenterPoint().x, rc.top + close.CenterPoint().y);
  EXPECT_EQ(restAt(overClose), Texts{"\xB9\xD8\xB1\xD5"});  // 关闭
  EXPECT_TRUE(mini->m_toolTip.IsWindowVisible());
  TOOLINFO ti{};
  ti.cbSize = sizeof ti;
  EXPECT_EQ(mini->OnToolHitTest(CPoint(0, 0), &ti), -1);  // never the thread's control's tool

  // A bar without CBRS_TOOLTIPS gives the frame no tips.
  EXPECT_EQ(restAt(offTool), Texts{});
  // The rest off the tool just before has taken the close button's tip down, so a tip seen after
  // this change would have to be a new one.
  bar->m_dwStyle &= ~CBRS_TOOLTIPS;
  EXPECT_EQ(restAt(overClose), Texts{});
}

}  // namespace
