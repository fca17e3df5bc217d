// Showing a window paints it and its visible children whole: whatever changed while it was
// hidden is on the screen after the show, and nothing drawn before a hide is lost.
#include <gtest/gtest.h>

#include "WinTestUtil.h"

namespace {

class ShowRepaint : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindows();
    WNDCLASS wc{};
    wc.lpfnWndProc = FillWithUserColour;
    wc.lpszClassName = "ShowFiller";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClass(&wc);
  }
  void TearDown() override { ResetWindows(); }

  HWND Make(DWORD style, int x, int y, int cx, int cy, HWND parent, COLORREF colour) {
    HWND h = CreateWindowEx(0, "ShowFiller", "", style, x, y, cx, cy, parent, nullptr, nullptr, nullptr);
    SetWindowLongPtr(h, GWLP_USERDATA, colour);
    return h;
  }
  // A change of state the window shows only when it paints again.
  static void Recolour(HWND h, COLORREF colour) {
    SetWindowLongPtr(h, GWLP_USERDATA, colour);
    InvalidateRect(h, nullptr, TRUE);
  }
  static void Drain() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  }
};

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0);

// A dialog-like popup built hidden, its child's state set before the first show (and painted
// once already while hidden, as an UpdateWindow in the initialisation does).
TEST_F(ShowRepaint, ChildStateSetWhileParentHiddenShowsAfterTheShow) {
  for (bool paintedHidden : {false, true}) {
    SCOPED_TRACE(paintedHidden);
    HWND top = Make(WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN, 100, 100, 200, 150, nullptr, kRed);
    HWND child = Make(WS_CHILD | WS_VISIBLE, 10, 10, 40, 30, top, kBlue);
    Drain();
    Recolour(child, kGreen);
    if (paintedHidden) UpdateWindow(child);
    Drain();
    ShowWindow(top, SW_SHOW);
    Drain();
    EXPECT_EQ(ClientPixel(child, 5, 5), kGreen);
    EXPECT_EQ(ClientPixel(top, 100, 80), kRed);
    DestroyWindow(top);
    Drain();
  }
}

// A child made visible later inside a parent already on the screen.
TEST_F(ShowRepaint, ChildShownLaterInsideAVisibleParent) {
  HWND top = Make(WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 100, 100, 200, 150, nullptr, kRed);
  HWND child = Make(WS_CHILD, 10, 10, 40, 30, top, kBlue);
  ShowWindow(top, SW_SHOW);
  Drain();
  Recolour(child, kGreen);
  Drain();
  ShowWindow(child, SW_SHOW);
  Drain();
  EXPECT_EQ(ClientPixel(child, 5, 5), kGreen);
  EXPECT_EQ(ClientPixel(top, 100, 80), kRed);
}

// Hidden then shown again: the contents are there, including a change made while hidden. Like
// a dialog, the parent does not clip its children: its erasing covers them until they paint.
TEST_F(ShowRepaint, HiddenThenShownAgainKeepsItsContents) {
  HWND top = Make(WS_POPUP | WS_CAPTION, 100, 100, 200, 150, nullptr, kRed);
  HWND child = Make(WS_CHILD | WS_VISIBLE, 10, 10, 40, 30, top, kBlue);
  HWND other = Make(WS_CHILD | WS_VISIBLE, 60, 10, 40, 30, top, kBlue);
  ShowWindow(top, SW_SHOW);
  Drain();
  ShowWindow(top, SW_HIDE);
  Drain();
  Recolour(other, kGreen);
  Drain();
  SetWindowPos(top, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
  Drain();
  EXPECT_EQ(ClientPixel(top, 100, 80), kRed);
  EXPECT_EQ(ClientPixel(child, 5, 5), kBlue);
  EXPECT_EQ(ClientPixel(other, 5, 5), kGreen);
}

// Pages stacked in one place, as maximised frames are: the one brought to the front shows its
// own contents and its children's, not what the page in front of it had drawn there. (The
// pixels are read through the parent, which does not clip its children.)
TEST_F(ShowRepaint, AChildRaisedPastItsSiblingsPaintsWhatTheyCovered) {
  constexpr COLORREF kYellow = RGB(255, 255, 0);
  HWND top = Make(WS_POPUP, 100, 100, 200, 150, nullptr, kRed);
  const DWORD page = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  HWND back = Make(page, 0, 0, 120, 100, top, kBlue);
  Make(WS_CHILD | WS_VISIBLE, 80, 60, 30, 20, back, kGreen);
  HWND front = Make(page, 20, 20, 120, 100, top, kYellow);
  SetWindowPos(front, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(top, SW_SHOW);
  Drain();
  ASSERT_EQ(ClientPixel(top, 90, 70), kYellow);  // the front page covers the back page's button
  SetWindowPos(back, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Drain();
  EXPECT_EQ(ClientPixel(top, 40, 40), kBlue);
  EXPECT_EQ(ClientPixel(top, 90, 70), kGreen);
  EXPECT_EQ(ClientPixel(top, 130, 110), kYellow);  // the part of the front page left uncovered
}

// A top-level window that goes away, or moves off, invalidates what it uncovered in the
// windows beneath it, children included: they are sent WM_PAINT for that part.
TEST_F(ShowRepaint, AWindowGoneInvalidatesWhatItUncoveredBeneath) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy);
    HWND page = Make(WS_OVERLAPPED | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100, 300, 200, nullptr, kRed);
    HWND view = Make(WS_CHILD | WS_VISIBLE, 10, 10, 200, 150, page, kBlue);
    HWND popup = Make(WS_POPUP | WS_VISIBLE, 150, 150, 80, 60, nullptr, kGreen);
    SetWindowPos(popup, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Drain();
    RECT r;
    ASSERT_FALSE(GetUpdateRect(view, &r, FALSE));
    if (destroy) DestroyWindow(popup);
    else ShowWindow(popup, SW_HIDE);
    // The view's part under the pop-up (screen 150..230 x 150..210; the view's client starts
    // near 110, 110 plus the page's frame): invalid, and nothing outside it.
    ASSERT_TRUE(GetUpdateRect(view, &r, FALSE));
    POINT at{r.left, r.top};
    ClientToScreen(view, &at);
    EXPECT_GE(at.x, 150);
    EXPECT_GE(at.y, 150);
    EXPECT_LE(at.x + (r.right - r.left), 230);
    EXPECT_LE(at.y + (r.bottom - r.top), 210);
    EXPECT_TRUE(GetUpdateRect(page, &r, FALSE)) << "the page's part beside the view";
    Drain();
    EXPECT_FALSE(GetUpdateRect(view, &r, FALSE));
    if (!destroy) DestroyWindow(popup);
    DestroyWindow(page);
    Drain();
  }
}

}  // namespace
