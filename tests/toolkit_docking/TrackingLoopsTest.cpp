// The modal loops of a docked bar through injected input: resizing a row by its splitter,
// resizing within a row, dragging by the caption; what cancels each, and the trackers and
// outlines they draw.
#include <map>

#include "DockingFixture.h"
#include "toolkit/bars/docking/TkDragState.h"

namespace {

// A bar that posts a message to itself at its first step of any loop, and counts the drag steps
// that a point starts.
class CHookBar : public CTkControlBar {
 public:
  // Zero posts nothing. Step clears it after posting, so one setting gives one message.
  UINT nPostOnStep = 0;
  // Counts by screen point, filled by OnDragMove.
  std::map<std::pair<int, int>, int> steps;
  // The message is posted, not sent, so it waits in the queue until the running loop fetches it,
  // as real input would.
  void Step() {
    if (nPostOnStep) PostMessage(nPostOnStep, 0, 0);
    nPostOnStep = 0;
  }
  void OnRowResizeMove() override {
    Step();
    CTkControlBar::OnRowResizeMove();
  }
  void OnInRowResizeMove() override {
    Step();
    CTkControlBar::OnInRowResizeMove();
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Destroys the window from inside the loop that dispatched the message. It returns at once
    // because the base class would go on to handle a message for a window that is gone.
    if (message == kDestroyMe) {
      DestroyWindow();
      return 0;
    }
    return CTkControlBar::WindowProc(message, wParam, lParam);
  }
  static constexpr UINT kDestroyMe = WM_APP + 7;
  void OnDragMove(CPoint pt, bool bNoDock) override {
    // The comparison comes before the base call, so it sees the point left by the previous step. A
    // repeated call for an unchanged point is not counted.
    if (pt != m_ptLastDrag) ++steps[{pt.x, pt.y}];
    Step();
    CTkControlBar::OnDragMove(pt, bNoDock);
  }
};

// The point helpers work from the window rectangles at the time of the call and return screen
// coordinates, so they are to be called after the bars are in place. TwoRows and OneRow set a and
// b anew, which a test that calls Reset in a loop depends on.
class TrackingLoopsTest : public DockingTest {
 protected:
  // Two rows in the top dock bar: a above b.
  void TwoRows() {
    a = Docked<CHookBar>(0x7300, AFX_IDW_DOCKBAR_TOP);
    b = Docked<CHookBar>(0x7301, AFX_IDW_DOCKBAR_TOP);
  }
  // One row of the top dock bar: a then b.
  void OneRow() {
    TwoRows();
    JoinRow(b, a);
  }
  // Suits the top dock bar, where the row splitter is the bottom strip of the bar. With a splitter
  // height of 4 the point lies 2 pixels above the bar's lower edge.
  CPoint RowSplitter(CTkControlBar* bar) {
    const CRect rc = WindowRect(bar);
    return CPoint(rc.left + 50, rc.bottom - bar->m_nSplitterHeight / 2);
  }
  CPoint TrailingSplitter(CTkControlBar* bar) {
    const CRect rc = WindowRect(bar);
    return CPoint(rc.right - bar->m_nSplitterWidth / 2, rc.top + 60);
  }
  // The caption rectangle is relative to the window, not to the client area, so adding the
  // window's top gives a screen coordinate.
  CPoint Caption(CTkControlBar* bar) {
    const CRect rc = WindowRect(bar);
    return CPoint(rc.left + 30, rc.top + bar->m_rcCaption.CenterPoint().y);
  }
  // A window DC has its origin at the corner of the whole window, borders included, so the screen
  // point is shifted by the window rectangle and not by the client origin.
  COLORREF FramePixel(CPoint ptScreen) {
    const CRect rc = WindowRect(frame);
    HDC hdc = ::GetWindowDC(frame->m_hWnd);
    const COLORREF c = ::GetPixel(hdc, ptScreen.x - rc.left, ptScreen.y - rc.top);
    ::ReleaseDC(frame->m_hWnd, hdc);
    return c;
  }
  // Reads n pixels to the right of pt. They are compared as a run, so a single changed pixel is
  // enough to tell.
  std::vector<COLORREF> FramePixels(CPoint pt, int n) {
    std::vector<COLORREF> out;
    for (int i = 0; i < n; ++i) out.push_back(FramePixel(pt + CSize(i, 0)));
    return out;
  }

  CHookBar* a = nullptr;
  CHookBar* b = nullptr;
};

void PressEscape() { InjectKeyPress(VK_ESCAPE); }
// Clicks where the cursor already is, so that the click adds no movement of its own to the
// gesture.
void PressRight() {
  CPoint pt;
  ::GetCursorPos(&pt);
  InjectMouse(pt.x, pt.y, WM_RBUTTONDOWN);
  InjectMouse(pt.x, pt.y, WM_RBUTTONUP);
}

}  // namespace

TEST_F(TrackingLoopsTest, TheSplittersAnswerTheirHitCodes) {
  OneRow();
  CHookBar* c = Docked<CHookBar>(0x7302, AFX_IDW_DOCKBAR_TOP);
  (void)c;
  // WM_NCHITTEST carries screen coordinates, which is what the point helpers return.
  EXPECT_EQ(a->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(RowSplitter(a).x, RowSplitter(a).y)), HTBOTTOM);
  EXPECT_EQ(a->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(TrailingSplitter(a).x, TrailingSplitter(a).y)), HTRIGHT);
  // The last resizable bar of the row has no neighbour to resize against.
  EXPECT_EQ(b->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(TrailingSplitter(b).x, TrailingSplitter(b).y)), HTCLIENT);
  const CRect rc = WindowRect(a);
  EXPECT_EQ(a->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(rc.left + 40, rc.top + 60)), HTCLIENT);
}

// The sizes follow the distance from where the button went down, not the sum of the steps: 10 and
// then 30 gives 30, not 40. What one row gains the other loses, so their total is unchanged.
TEST_F(TrackingLoopsTest, ARowSplitterDraggedMovesTheSameDistanceBetweenTheRows) {
  TwoRows();
  const int nA = a->m_sizeHorzDocked.cy, nB = b->m_sizeHorzDocked.cy;
  const CPoint from = RowSplitter(a);
  Gesture(from, {from + CSize(0, 10), from + CSize(0, 30)});
  EXPECT_EQ(a->m_sizeHorzDocked.cy, nA + 30);
  EXPECT_EQ(b->m_sizeHorzDocked.cy, nB - 30);
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(a->m_nTrackFlags & CTkControlBar::trackRowResize, 0);
}

TEST_F(TrackingLoopsTest, AnInRowSplitterDraggedGivesTheNeighbourTheDifference) {
  OneRow();
  const int nA = a->m_sizeHorzDocked.cx, nB = b->m_sizeHorzDocked.cx;
  const CPoint from = TrailingSplitter(a);
  // Again measured from the start: stops at 20 and 40 move the border by 40.
  Gesture(from, {from + CSize(20, 0), from + CSize(40, 0)});
  EXPECT_EQ(a->m_sizeHorzDocked.cx, nA + 40);
  EXPECT_EQ(b->m_sizeHorzDocked.cx, nB - 40);
}

// A case cancels either through injected input, using the function handed to Gesture, or through a
// message that the bar posts to itself at its first step. The checks are the same for all the
// modes, because a cancelled loop has to leave sizes, rows, capture and screen as it found them.
TEST_F(TrackingLoopsTest, EveryLoopIsCancelledByItsCancelMessagesAndLeavesTheLayout) {
  enum Mode { row, inRow, drag };
  struct Case {
    const char* what;
    Mode mode;
    void (*before)();
    UINT nPosted;
  } cases[] = {
      {"row resize, Escape", row, PressEscape, 0},
      {"row resize, right button", row, PressRight, 0},
      {"row resize, non-client button release", row, nullptr, WM_NCLBUTTONUP},
      {"in-row resize, Escape", inRow, PressEscape, 0},
      {"in-row resize, right button", inRow, PressRight, 0},
      {"in-row resize, non-client button press", inRow, nullptr, WM_NCLBUTTONDOWN},
      {"drag, Escape", drag, PressEscape, 0},
      {"drag, right button", drag, PressRight, 0},
  };
  for (const Case& c : cases) {
    OneRow();
    CHookBar* below = Docked<CHookBar>(0x7303, AFX_IDW_DOCKBAR_TOP);
    (void)below;
    const std::string before = Slots(Side(AFX_IDW_DOCKBAR_TOP));
    const CSize sizeA = a->m_sizeHorzDocked, sizeB = b->m_sizeHorzDocked;
    // Each mode starts from the part of the bar that begins its loop.
    const CPoint from = c.mode == row ? RowSplitter(a) : c.mode == inRow ? TrailingSplitter(a) : Caption(a);
    // Taken before the gesture, 20 to 13 pixels left of the starting point, so a tracker left on
    // the screen there would show in the later comparison.
    const std::vector<COLORREF> pixels = FramePixels(from + CSize(-20, 0), 8);
    a->nPostOnStep = c.nPosted;
    // The points move in both directions, so the same path serves the row splitter, which follows
    // y, and the in-row splitter, which follows x.
    Gesture(from, {from + CSize(25, 25), from + CSize(200, 250)}, c.before);
    EXPECT_EQ(a->m_sizeHorzDocked, sizeA) << c.what;
    EXPECT_EQ(b->m_sizeHorzDocked, sizeB) << c.what;
    EXPECT_EQ(Slots(Side(AFX_IDW_DOCKBAR_TOP)), before) << c.what;
    EXPECT_FALSE(a->IsFloating()) << c.what;
    // Covers the three low bits of the tracking flags together, whichever mode ran.
    EXPECT_EQ(a->m_nTrackFlags & 0x07, 0) << c.what;
    EXPECT_EQ(::GetCapture(), nullptr) << c.what;
    EXPECT_EQ(CTkControlBar::GetDraggedBar(), nullptr) << c.what;
    EXPECT_EQ(FramePixels(from + CSize(-20, 0), 8), pixels) << c.what;  // no tracker left behind
    Reset();
  }
}

TEST_F(TrackingLoopsTest, ADockedBarDraggedByItsCaptionIntoTheOpenFloatsWhereItWasDropped) {
  TwoRows();
  const CPoint from = Caption(a);
  const CRect client = [&] {
    CRect rc;
    frame->GetClientRect(&rc);
    frame->ClientToScreen(&rc);
    return rc;
  }();
  // The middle of the client area, 60 pixels above its bottom, is open space away from the dock
  // bars at the edges.
  const CPoint to(client.CenterPoint().x, client.bottom - 60);
  Gesture(from, {from + CSize(40, 40), to});
  ASSERT_TRUE(a->IsFloating());
  // The floating frame keeps the grabbed point under the mouse. With a drop at (500, 400) and a
  // grab offset of (30, 8) its corner is at (470, 392).
  EXPECT_EQ(WindowRect(FloatingFrameOf(a)).TopLeft(), CPoint(to.x - a->m_ptGrabFloating.x, to.y - a->m_ptGrabFloating.y));
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(CTkControlBar::GetDraggedBar(), nullptr);
}

TEST_F(TrackingLoopsTest, CtrlPressedAndReleasedReevaluatesTheDropAtTheSamePoint) {
  TwoRows();
  const CPoint from = Caption(a), to = from + CSize(150, 200);
  // The input is injected piece by piece because the key changes have to fall between the move and
  // the release.
  InjectMouse(from.x, from.y, WM_MOUSEMOVE);
  InjectMouse(from.x, from.y, WM_LBUTTONDOWN);
  InjectMouse(to.x, to.y, WM_MOUSEMOVE);
  InjectKey(VK_CONTROL, true);
  InjectKey(VK_CONTROL, false);
  // Escape ends the drag before the button comes up, so the release does not drop the bar, and the
  // button is not left pressed for later tests.
  PressEscape();
  InjectMouse(to.x, to.y, WM_LBUTTONUP);
  PumpUntilIdle();
  EXPECT_EQ((a->steps[{to.x, to.y}]), 3);  // the move, then once for each key change
  EXPECT_FALSE(a->IsFloating());
}

TEST_F(TrackingLoopsTest, ATrackerDrawnTwiceLeavesTheScreenAsItWas) {
  TwoRows();
  const CPoint at = RowSplitter(a);
  const std::vector<COLORREF> before = FramePixels(at + CSize(-4, 0), 8);
  // No loop is running to set the position, so the test sets it by hand, as a screen coordinate.
  a->m_nTrackPosition = at.y;
  a->DrawRowResizeTracker();
  // Without this check a tracker that draws nothing would pass the test as well.
  EXPECT_NE(FramePixels(at + CSize(-4, 0), 8), before);
  a->DrawRowResizeTracker();
  EXPECT_EQ(FramePixels(at + CSize(-4, 0), 8), before);
}

TEST_F(TrackingLoopsTest, ADragOutlineThinnerThanTwoFramesIsNotDrawn) {
  TwoRows();
  const int F = ::GetSystemMetrics(SM_CXFRAME);
  const CRect rcFrame = WindowRect(frame);
  // The limit is exclusive: with a frame width of 4, an outline 8 wide is skipped and one 9 wide
  // is drawn.
  struct Case {
    int nWidth;
    bool bDrawn;
  } cases[] = {{2 * F, false}, {2 * F + 1, true}, {60, true}};
  for (const Case& c : cases) {
    CTkDragState state;
    state.Reset(a);
    state.m_nFlags = 0;
    state.m_nKind = CTkDragState::kindInnerTop;
    state.m_rcOutline = CRect(CPoint(rcFrame.left + 200, rcFrame.bottom - 150), CSize(c.nWidth, 80));
    // Starts on the outline's left edge, below its top side, so the four pixels read cross the
    // vertical side.
    const CPoint probe(state.m_rcOutline.left, state.m_rcOutline.top + 30);
    const std::vector<COLORREF> before = FramePixels(probe, 4);
    a->DrawDragOutline(state);
    EXPECT_EQ(FramePixels(probe, 4) != before, c.bDrawn) << c.nWidth;
    // A second drawing has to restore the pixels, and for the skipped width it has to leave them
    // untouched too.
    a->DrawDragOutline(state);
    EXPECT_EQ(FramePixels(probe, 4), before) << c.nWidth;
  }
}

TEST_F(TrackingLoopsTest, ABarWhoseWindowGoesDuringADragLeavesNoDragBehind) {
  TwoRows();
  // The bar destroys its own window after the first drag step, while the loop still runs. The C++
  // object has to outlive the window, since the checks below read its handle.
  a->nPostOnStep = CHookBar::kDestroyMe;
  const CPoint from = Caption(a);
  Gesture(from, {from + CSize(40, 40), from + CSize(80, 120)});
  EXPECT_FALSE(::IsWindow(a->m_hWnd));
  EXPECT_EQ(CTkControlBar::GetDraggedBar(), nullptr);
  EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(TrackingLoopsTest, ADragOrACancelledModeTakesTheTipDownForGood) {
  QScopedFakeClock clock;
  CToolPanel* bar = Docked<CToolPanel>(0x7302, AFX_IDW_DOCKBAR_TOP);
  // The second point is 60 pixels to the right of the first. Both start as client coordinates and
  // are converted below, because the mouse is placed on the screen.
  CPoint inTool(CToolPanel::kTool.left + 5, CToolPanel::kTool.top + 5), offTool(inTool.x + 60, inTool.y);
  bar->ClientToScreen(&inTool);
  bar->ClientToScreen(&offTool);
  using Texts = std::vector<CString>;
  struct Case {
    const char* what;
    void (*cancel)(CToolPanel*);
  } cases[] = {
      {"drag begins", [](CToolPanel* p) { p->OnDragBegin(); }},
      {"bar's cancel mode", [](CToolPanel* p) { p->SendMessage(WM_CANCELMODE); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both cases share one bar, so the mouse first leaves the tool. That ends the suppression left
    // by the case before and lets the tip appear again.
    RestAt(clock, offTool);
    ASSERT_EQ(RestAt(clock, inTool), Texts{"panel tool"});
    c.cancel(bar);
    EXPECT_EQ(ShownTips(), Texts{});
    // One pixel further is a real mouse move but still on the tool, so the tip must not return
    // however long the mouse rests.
    EXPECT_EQ(RestAt(clock, inTool + CSize(1, 1)), Texts{}) << "back while the mouse stays on the tool";
  }
}

TEST_F(TrackingLoopsTest, AFloatingOutlineIsDrawnOnTheScreenOverTheDesktopAndTheFrameAlike) {
  TwoRows();
  const CRect rcFrame = WindowRect(frame);
  CTkDragState state;
  state.Reset(a);
  state.m_nFlags = 0;
  state.m_nKind = CTkDragState::kindFloat;
  // Half over the frame, half over the bare desktop.
  state.m_rcOutline = CRect(CPoint(rcFrame.right - 60, rcFrame.top + 100), CSize(120, 80));
  // Reads through the desktop window's DC, which shows what is on the screen whichever window drew
  // it, while FramePixels reads through the frame's own DC.
  auto screenPixels = [&](CPoint pt) {
    std::vector<COLORREF> out;
    HDC hdc = ::GetWindowDC(::GetDesktopWindow());
    for (int i = 0; i < 4; ++i) out.push_back(::GetPixel(hdc, pt.x + i, pt.y));
    ::ReleaseDC(::GetDesktopWindow(), hdc);
    return out;
  };
  const CPoint overFrame(state.m_rcOutline.left, state.m_rcOutline.top + 40);
  // The right edge is exclusive, so these are the last four pixels of the outline, about 60 beyond
  // the frame's right edge.
  const CPoint overDesktop(state.m_rcOutline.right - 4, state.m_rcOutline.top + 40);
  const auto frameBefore = screenPixels(overFrame), desktopBefore = screenPixels(overDesktop);
  const auto frameOwn = FramePixels(overFrame, 4);
  a->DrawDragOutline(state);
  EXPECT_NE(screenPixels(overFrame), frameBefore);
  EXPECT_NE(screenPixels(overDesktop), desktopBefore);
  EXPECT_EQ(FramePixels(overFrame, 4), frameOwn) << "the outline lies over the frame, not in it";
  a->DrawDragOutline(state);
  EXPECT_EQ(screenPixels(overFrame), frameBefore);
  EXPECT_EQ(screenPixels(overDesktop), desktopBefore);
}
