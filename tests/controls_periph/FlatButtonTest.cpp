// The flat button's hot state and the hover tracker's leave requests.
#include <gtest/gtest.h>

#include <map>

#include "ControlsTestUtil.h"
#include "controls/buttons/FlatButton.h"
#include "controls/bars/MenuXP.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

struct CountingButton : CFlatButton {
  int paints = 0;
  // Counts calls of the owner-draw handler, which stand for repaints, and leaves the painting to
  // the base class.
  void DrawItem(LPDRAWITEMSTRUCT lpDis) override {
    ++paints;
    CFlatButton::DrawItem(lpDis);
  }
};

TEST(FlatButton, LightsUpWhileTheMouseIsOver) {
  CHostWnd host;
  ASSERT_TRUE(host.Make());
  CountingButton button;
  ASSERT_TRUE(button.Create("Close", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(20, 20, 120, 44), &host, 3));
  // The button was asked for as BS_PUSHBUTTON; Create must swap the type, or DrawItem would never
  // be called.
  EXPECT_EQ(button.GetStyle() & BS_TYPEMASK, DWORD(BS_OWNERDRAW));
  // The first paint has to be over before pixels are read and before the paint count is taken as a
  // base.
  PumpUntilIdle();
  COLORREF normal = AdjustColorHls(GetSysColor(COLOR_BTNFACE), 20, 0);
  COLORREF hot = AdjustColorHls(GetSysColor(COLOR_HIGHLIGHT), 80, -66);
  EXPECT_EQ(PixelOf(button.m_hWnd, 4, 4), normal);

  int before = button.paints;
  MoveTo(button.m_hWnd, 50, 12);
  MoveTo(button.m_hWnd, 52, 13);
  EXPECT_TRUE(button.IsHot());
  EXPECT_EQ(button.paints, before + 1) << "one repaint on entering, none on moving inside";
  EXPECT_EQ(PixelOf(button.m_hWnd, 4, 4), hot);
  EXPECT_EQ(PixelOf(button.m_hWnd, 0, 0), GetSysColor(COLOR_HIGHLIGHT));
  ASSERT_TRUE(QSaveWindowImage(host.m_hWnd, OutputPath("flat_button_hot.png").c_str()));

  // Moving over the host makes the mouse leave the button, which must end the hot state and
  // repaint the face.
  MoveTo(host.m_hWnd, 200, 150);
  EXPECT_FALSE(button.IsHot());
  EXPECT_EQ(PixelOf(button.m_hWnd, 4, 4), normal);
  ResetAll();
}

// Indexing the map adds a zero for an unknown window, so a window that got no leave message simply
// reads 0.
std::map<HWND, int>& Leaves() {
  static std::map<HWND, int> m;
  return m;
}

LRESULT CALLBACK LeaveProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_MOUSELEAVE) ++Leaves()[h];
  return DefWindowProc(h, m, w, l);
}

HWND MakeLeaveWindow(int x) {
  static bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = LeaveProc;
    wc.lpszClassName = "LeaveCounter";
    return RegisterClass(&wc) != 0;
  }();
  (void)registered;
  return CreateWindowEx(0, "LeaveCounter", "", WS_POPUP | WS_VISIBLE, x, 300, 100, 100, nullptr, nullptr, nullptr,
                        nullptr);
}

TEST(HoverTracker, TheLeaveRequestMovesToTheNewWindow) {
  // The windows are 100 wide, so a and b touch at x = 400, while the third, from 600, overlaps
  // neither.
  HWND a = MakeLeaveWindow(300), b = MakeLeaveWindow(400), away = MakeLeaveWindow(600);
  PumpUntilIdle();
  Leaves().clear();
  CHoverTracker tracker;
  tracker.Init(a, 0);
  MoveTo(a, 50, 50);
  EXPECT_TRUE(tracker.OnMouseMove());
  EXPECT_FALSE(tracker.OnMouseMove()) << "already hot";
  // The return value reports only the change from cold to hot. Moving the tracking to another
  // window gives FALSE, though the tracked window does change.
  EXPECT_FALSE(tracker.OnMouseMove(b));
  EXPECT_EQ(tracker.GetTrackedWindow(), b);
  EXPECT_TRUE(tracker.IsHot());
  MoveTo(away, 50, 50);
  EXPECT_EQ(Leaves()[a], 0) << "the request for the old window was cancelled";
  EXPECT_EQ(Leaves()[b], 1) << "the new window has the request";
  // LeaveProc only counts messages and passes nothing to the tracker, so the test has to report
  // each leave by hand.
  tracker.OnMouseLeave(a);
  EXPECT_TRUE(tracker.IsHot()) << "a leave of a window no longer tracked changes nothing";
  tracker.OnMouseLeave(b);
  EXPECT_FALSE(tracker.IsHot());
  ResetAll();
}

}  // namespace
