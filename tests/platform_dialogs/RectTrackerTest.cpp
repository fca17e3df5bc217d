// CRectTracker: hit tests of its handles, moving and sizing with the mouse (Esc and the
// right button give the old rectangle back), the rubber band and what they draw.
#include <gtest/gtest.h>

#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"

namespace {

TEST(RectTracker, HitTestsFindTheHandles) {
  struct Case {
    const char* name;
    CRect rect;
    UINT style;
    CPoint point;
    int hit;
  };
  const CRect box(50, 50, 150, 130);
  const UINT inside = CRectTracker::resizeInside | CRectTracker::solidLine;
  // The solid line widens the rectangle by one pixel to (49, 49, 151, 131), whose right and bottom
  // edges lie outside. So (49, 49) and (150, 130) still hit a handle, and (151, 131) hits nothing.
  // With outer handles 45 is within reach and 40 is not.
  const std::vector<Case> cases = {
      {"top left", box, inside, {49, 49}, CRectTracker::hitTopLeft},
      {"top left inside", box, inside, {55, 55}, CRectTracker::hitTopLeft},
      {"top right", box, inside, {150, 52}, CRectTracker::hitTopRight},
      {"bottom right", box, inside, {150, 130}, CRectTracker::hitBottomRight},
      {"bottom left", box, inside, {52, 128}, CRectTracker::hitBottomLeft},
      {"top", box, inside, {100, 50}, CRectTracker::hitTop},
      {"right", box, inside, {150, 90}, CRectTracker::hitRight},
      {"bottom", box, inside, {100, 130}, CRectTracker::hitBottom},
      {"left", box, inside, {52, 90}, CRectTracker::hitLeft},
      {"middle", box, inside, {100, 100}, CRectTracker::hitMiddle},
      {"outside", box, inside, {30, 30}, CRectTracker::hitNothing},
      {"past the line", box, inside, {151, 131}, CRectTracker::hitNothing},
      {"handles outside", box, CRectTracker::resizeOutside, {45, 45}, CRectTracker::hitTopLeft},
      {"beyond outer handles", box, CRectTracker::resizeOutside, {40, 40}, CRectTracker::hitNothing},
      {"no handles", box, CRectTracker::solidLine, {50, 50}, CRectTracker::hitMiddle},
      {"small: corners only", CRect(200, 200, 210, 210), CRectTracker::resizeInside, {205, 200},
       CRectTracker::hitMiddle},
      // An inverted rectangle: the handle under the point is the one of m_rect's own corner.
      {"inverted", CRect(150, 130, 50, 50), inside, {55, 55}, CRectTracker::hitBottomRight},
  };
  for (const Case& c : cases) {
    CRectTracker t(&c.rect, c.style);
    EXPECT_EQ(t.HitTest(c.point), c.hit) << c.name;
  }
  CRectTracker inverted(CRect(150, 130, 50, 50), inside);
  // The left of m_rect is 150 and its right is 50, so its bottom right corner is what the user
  // sees at the top left. NormalizeHit translates from the one to the other.
  EXPECT_EQ(inverted.NormalizeHit(CRectTracker::hitBottomRight), CRectTracker::hitTopLeft);
  CRect truth;
  inverted.GetTrueRect(&truth);
  // Normalized first and then grown by the line's one pixel on each side.
  EXPECT_EQ(truth, CRect(49, 49, 151, 131));
}

// A tracker that notes what the window shows each time the rectangle moves.
class CNotingTracker : public CRectTracker {
 public:
  using CRectTracker::CRectTracker;
  // The window whose pixels are read; CTrackerView sets it before tracking starts.
  HWND hwnd = nullptr;
  int changes = 0;
  int bandShown = 0;  // changes with the band's frame seen on its top edge

  void OnChangedRect(const CRect&) override {
    ++changes;
    // A copy, because m_rect may be inverted during a drag and must stay so for the tracking code.
    CRect r = m_rect;
    r.NormalizeRect();
    HDC dc = ::GetDC(hwnd);
    // Two neighbouring pixels are read so that a frame with gaps of one pixel still counts as
    // shown.
    if (::GetPixel(dc, r.left, r.top) != RGB(255, 255, 255) || ::GetPixel(dc, r.left + 1, r.top) != RGB(255, 255, 255))
      ++bandShown;
    ::ReleaseDC(hwnd, dc);
  }
};

// A white window with a tracker: a press on it tracks it, elsewhere draws a rubber band.
class CTrackerView : public CWnd {
 public:
  CTrackerView() : m_tracker(CRect(50, 50, 150, 130), CRectTracker::resizeInside | CRectTracker::solidLine) {}
  CNotingTracker m_tracker;
  CNotingTracker m_band;
  // Handed to Track, where it allows dragging an edge past the opposite one.
  BOOL m_bAllowInvert = FALSE;
  // Gets one entry for each press, added only when the tracking has ended.
  std::vector<BOOL> results;

  BOOL Create() {
    // A popup without a border or caption, so client (0, 0) is screen (100, 100). The pixel checks
    // compare against its white background.
    return CreateEx(0, AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH))), "tracker",
                    WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr);
  }

 protected:
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    m_tracker.Draw(&dc);
  }
  afx_msg void OnLButtonDown(UINT, CPoint point) {
    // Set here because m_hWnd does not exist yet when the trackers are constructed.
    m_tracker.hwnd = m_band.hwnd = m_hWnd;
    if (m_tracker.HitTest(point) != CRectTracker::hitNothing) {
      // Track runs its own message loop and returns after the release or a cancel. This handler
      // therefore spans the whole drag.
      results.push_back(m_tracker.Track(this, point, m_bAllowInvert));
    } else {
      results.push_back(m_band.TrackRubberBand(this, point));
    }
    // The tracker is painted by OnPaint only, so the new rectangle needs a repaint.
    Invalidate();
  }
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    // SetCursor refuses when the mouse is not over the tracker, and the usual handling then picks
    // the cursor.
    if (pWnd == this && m_tracker.SetCursor(this, nHitTest)) return TRUE;
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTrackerView, CWnd)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

class RectTrackerMouse : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(view.Create());
    // Lets the first paint happen, since the tests read pixels straight away.
    PumpUntilIdle();
  }
  void TearDown() override {
    view.DestroyWindow();
    PumpUntilIdle();
  }
  POINT Screen(CPoint p) {
    POINT s = p;
    ::ClientToScreen(view.m_hWnd, &s);
    return s;
  }
  void Mouse(CPoint p, UINT message) {
    POINT s = Screen(p);
    InjectMouse(s.x, s.y, message);
  }
  // Presses at `from`, moves through `to` and releases there.
  void Drag(CPoint from, CPoint to) {
    Mouse(from, WM_MOUSEMOVE);
    Mouse(from, WM_LBUTTONDOWN);
    // A stop halfway, so that the drag has a move before its end point.
    Mouse(CPoint((from.x + to.x) / 2, (from.y + to.y) / 2), WM_MOUSEMOVE);
    Mouse(to, WM_MOUSEMOVE);
    Mouse(to, WM_LBUTTONUP);
    // The events wait in the queue until here. The press then enters Track or TrackRubberBand,
    // whose loop takes the moves and the release.
    PumpUntilIdle();
  }
  COLORREF Pixel(int x, int y) {
    HDC dc = ::GetDC(view.m_hWnd);
    COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(view.m_hWnd, dc);
    return c;
  }
  CTrackerView view;
};

TEST_F(RectTrackerMouse, MovesAndSizesWithTheMouse) {
  struct Case {
    const char* name;
    CPoint from, to;
    CSize sizeMin;
    BOOL allowInvert;
    CRect result;
  };
  // The rectangle changes by the distance dragged: from (147, 127) to (167, 137) adds 20 and 10 to
  // the right and bottom edges. The left handle ignores the vertical part. For the minimum size
  // the drag would leave both edges at 63, only 13 from the fixed corner, so they stop at 50 + 40
  // and 50 + 30. In the inverted case left and top become 50 + 148 = 198, past the other corner.
  const std::vector<Case> cases = {
      {"move", {100, 100}, {130, 120}, {0, 0}, FALSE, {80, 70, 180, 150}},
      {"bottom right", {147, 127}, {167, 137}, {0, 0}, FALSE, {50, 50, 170, 140}},
      {"left edge", {52, 90}, {22, 60}, {0, 0}, FALSE, {20, 50, 150, 130}},
      {"minimum size", {147, 127}, {60, 60}, {40, 30}, FALSE, {50, 50, 90, 80}},
      {"inverted", {52, 52}, {200, 200}, {0, 0}, TRUE, {198, 198, 150, 130}},
  };
  for (const Case& c : cases) {
    // All cases share one view, so each puts back the rectangle and the settings.
    view.m_tracker.m_rect.SetRect(50, 50, 150, 130);
    view.m_tracker.m_sizeMin = c.sizeMin;
    view.m_bAllowInvert = c.allowInvert;
    view.results.clear();
    Drag(c.from, c.to);
    ASSERT_EQ(view.results, std::vector<BOOL>{TRUE}) << c.name;
    EXPECT_EQ(view.m_tracker.m_rect, c.result) << c.name;
    // Capture left behind would send later mouse input to this window.
    EXPECT_EQ(::GetCapture(), nullptr) << c.name;
  }
}

TEST_F(RectTrackerMouse, EscAndTheRightButtonGiveTheOldRectangleBack) {
  for (UINT cancel : {UINT(VK_ESCAPE), UINT(WM_RBUTTONDOWN)}) {
    view.results.clear();
    Mouse({100, 100}, WM_MOUSEMOVE);
    Mouse({100, 100}, WM_LBUTTONDOWN);
    // By now the rectangle has moved by 40 each way, so the cancel has something to undo.
    Mouse({140, 140}, WM_MOUSEMOVE);
    if (cancel == VK_ESCAPE) InjectKeyPress(VK_ESCAPE);
    else Mouse({140, 140}, WM_RBUTTONDOWN);
    // Movement after the cancel must have no effect; a drag still running would end at (100, 100,
    // 200, 180).
    Mouse({150, 150}, WM_MOUSEMOVE);
    Mouse({150, 150}, WM_LBUTTONUP);
    // Pairs the injected press, so the right button is not left down for what follows.
    if (cancel != VK_ESCAPE) Mouse({150, 150}, WM_RBUTTONUP);
    PumpUntilIdle();
    EXPECT_EQ(view.results, std::vector<BOOL>{FALSE});
    EXPECT_EQ(view.m_tracker.m_rect, CRect(50, 50, 150, 130));
    EXPECT_EQ(::GetCapture(), nullptr);
  }
}

TEST_F(RectTrackerMouse, RubberBandShowsWhileDraggedAndLeavesNoTrace) {
  struct Case {
    CPoint from, to;
    CRect normalized;
  };
  // The same area dragged from opposite corners; the second leaves m_rect possibly inverted, which
  // is why it is normalized before comparing.
  for (const Case& c : {Case{{200, 150}, {260, 190}, {200, 150, 260, 190}},
                        Case{{260, 190}, {200, 150}, {200, 150, 260, 190}}}) {
    view.results.clear();
    view.m_band.changes = view.m_band.bandShown = 0;
    Drag(c.from, c.to);
    ASSERT_EQ(view.results, std::vector<BOOL>{TRUE});
    CRect r = view.m_band.m_rect;
    r.NormalizeRect();
    EXPECT_EQ(r, c.normalized);
    EXPECT_GE(view.m_band.changes, 1);  // moves waiting together come as one
    EXPECT_EQ(view.m_band.bandShown, view.m_band.changes);  // the XOR frame was on screen at each step ...
    // Scans the top edge of the band; the right edge, 260, is not part of it.
    for (int x = 200; x < 260; ++x) ASSERT_EQ(Pixel(x, 150), RGB(255, 255, 255)) << x;  // ... and is gone
  }
  // A click without a drag selects nothing.
  view.results.clear();
  Drag({300, 250}, {300, 250});
  EXPECT_EQ(view.results, std::vector<BOOL>{FALSE});
}

TEST_F(RectTrackerMouse, DrawsItsFrameAndHandlesAndSetsTheSizingCursor) {
  EXPECT_EQ(Pixel(50, 50), RGB(0, 0, 0));     // a corner handle
  EXPECT_EQ(Pixel(70, 49), RGB(0, 0, 0));     // the line just outside the rectangle
  EXPECT_EQ(Pixel(70, 51), RGB(255, 255, 255));
  EXPECT_EQ(Pixel(100, 100), RGB(255, 255, 255));
  // The last pixel inside the rectangle, as its right and bottom edges (150, 130) are exclusive.
  EXPECT_EQ(Pixel(149, 129), RGB(0, 0, 0));

  struct Case {
    CPoint at;
    LPCSTR cursor;
  };
  // The points lie on the bottom right handle, the top handle and the middle.
  for (const Case& c : {Case{{148, 128}, IDC_SIZENWSE}, Case{{100, 52}, IDC_SIZENS}, Case{{100, 100}, IDC_SIZEALL}}) {
    Mouse(c.at, WM_MOUSEMOVE);
    PumpUntilIdle();
    // Handles can be compared because LoadCursor gives the same shared handle for a standard
    // cursor each time.
    EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, c.cursor)) << c.at.x << "," << c.at.y;
  }
}

}  // namespace
