// The paint cycle: WM_PAINT comes last, after posted messages and timers; frames, erasing
// and painting in order; update regions; device contexts that clip to what a window owns.
#include <gtest/gtest.h>

#include <cstdint>

#include "WinTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

class Paint : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindows();
    WNDCLASS wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      Recorded().push_back({h, m, w, l});
      return FillWithUserColour(h, m, w, l);
    };
    wc.lpszClassName = "Painter";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClass(&wc);
    top_ = CreateWindowEx(0, "Painter", "top", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 100, 100, 200, 150, nullptr,
                          nullptr, nullptr, nullptr);
    SetWindowLongPtr(top_, GWLP_USERDATA, RGB(255, 0, 0));
    child_ = CreateWindowEx(0, "Painter", "child", WS_CHILD | WS_VISIBLE, 10, 10, 40, 30, top_, nullptr, nullptr,
                            nullptr);
    SetWindowLongPtr(child_, GWLP_USERDATA, RGB(0, 0, 255));
    NameWindow(top_, "top");
    NameWindow(child_, "child");
    ShowWindow(top_, SW_SHOW);
    Recorded().clear();
  }
  void TearDown() override { ResetWindows(); }

  std::vector<std::pair<HWND, UINT>> Drain() {
    std::vector<std::pair<HWND, UINT>> out;
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
      out.push_back({m.hwnd, m.message});
      DispatchMessage(&m);
    }
    return out;
  }

  HWND top_ = nullptr, child_ = nullptr;
};

TEST_F(Paint, PostedThenTimerThenPaint) {
  QScopedFakeClock clock;
  SetTimer(top_, 1, 10, nullptr);
  clock.Advance(10);
  PostMessage(top_, WM_USER, 0, 0);
  std::vector<UINT> order;
  for (auto& [h, m] : Drain()) order.push_back(m);
  // The window was shown: it and its child are painted once everything else is done.
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_TIMER, WM_PAINT, WM_PAINT}));
  KillTimer(top_, 1);
}

// The frame is painted when WM_PAINT is taken; BeginPaint erases.
TEST_F(Paint, FrameThenPaintWhichErases) {
  Drain();
  Recorded().clear();
  RedrawWindow(top_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
  Drain();
  EXPECT_EQ(RecordedNames({WM_SETCURSOR}),
            (std::vector<std::string>{"top:WM_NCPAINT", "top:WM_PAINT", "top:WM_ERASEBKGND"}));
  // The parent clips its children, so they were not asked to paint.
  Recorded().clear();
  InvalidateRect(top_, nullptr, FALSE);
  Drain();
  EXPECT_EQ(RecordedNames(), (std::vector<std::string>{"top:WM_PAINT"}));
}

TEST_F(Paint, UpdateRegionsAccumulateAndValidate) {
  Drain();
  RECT r;
  EXPECT_FALSE(GetUpdateRect(top_, &r, FALSE));
  RECT a{0, 0, 10, 10}, b{50, 40, 60, 50};
  InvalidateRect(top_, &a, FALSE);
  InvalidateRect(top_, &b, FALSE);
  EXPECT_TRUE(GetUpdateRect(top_, &r, FALSE));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.bottom, 50);
  ValidateRect(top_, &a);
  GetUpdateRect(top_, &r, FALSE);
  EXPECT_EQ(r.left, 50);
  ValidateRect(top_, nullptr);
  EXPECT_FALSE(GetUpdateRect(top_, &r, FALSE));
  std::vector<UINT> order;
  for (auto& [h, m] : Drain()) order.push_back(m);
  EXPECT_TRUE(order.empty());
  // Hidden windows are not painted until shown.
  ShowWindow(top_, SW_HIDE);
  InvalidateRect(top_, nullptr, TRUE);
  EXPECT_TRUE(Drain().empty());
  ShowWindow(top_, SW_SHOW);
  EXPECT_FALSE(Drain().empty());
}

TEST_F(Paint, PixelsLandInTheTopLevelImageClippedToChildren) {
  Drain();
  // The child covers its own area of the parent's client; the parent paints around it.
  EXPECT_EQ(ClientPixel(child_, 5, 5), RGB(0, 0, 255));
  EXPECT_EQ(ClientPixel(top_, 5, 5), RGB(255, 0, 0));
  // The parent clips its child out of what it may touch.
  EXPECT_EQ(ClientPixel(top_, 15, 15), CLR_INVALID);
  // UpdateWindow paints at once, without the loop.
  SetWindowLongPtr(top_, GWLP_USERDATA, RGB(0, 255, 0));
  InvalidateRect(top_, nullptr, TRUE);
  UpdateWindow(top_);
  EXPECT_EQ(ClientPixel(top_, 5, 5), RGB(0, 255, 0));
  EXPECT_EQ(ClientPixel(child_, 5, 5), RGB(0, 0, 255));
  // A DC never reaches outside its window.
  HDC hdc = GetDC(child_);
  RECT huge{-100, -100, 1000, 1000};
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  FillRect(hdc, &huge, black);
  ReleaseDC(child_, hdc);
  EXPECT_EQ(ClientPixel(top_, 5, 5), RGB(0, 255, 0));
  EXPECT_EQ(ClientPixel(child_, 5, 5), RGB(0, 0, 0));
}

// A window may be given a size and place no screen has (a saved layout can carry any
// numbers): its edges do not wrap around, and it paints the part of it that shows.
TEST_F(Paint, AChildOfAnySizeStillPaintsWhatShows) {
  Drain();
  SetWindowPos(child_, nullptr, 10, 10, 0x7FFFFFF0, 0x7FFFFFF0, SWP_NOZORDER);
  InvalidateRect(child_, nullptr, TRUE);
  Drain();
  EXPECT_EQ(ClientPixel(child_, 5, 5), RGB(0, 0, 255));
  RECT r;
  GetWindowRect(child_, &r);
  POINT at{10, 10};
  ClientToScreen(top_, &at);
  EXPECT_EQ(r.left, at.x);
  EXPECT_GT(r.right, r.left + 100000);
  // Far up and to the left, it covers none of its parent.
  SetWindowPos(child_, nullptr, -0x7FFFFFF0, -0x7FFFFFF0, 0x7FFFFFF0, 0x7FFFFFF0, SWP_NOZORDER);
  InvalidateRect(top_, nullptr, TRUE);
  Drain();
  EXPECT_EQ(ClientPixel(top_, 5, 5), RGB(255, 0, 0));
  GetWindowRect(child_, &r);
  EXPECT_LE(r.right, at.x - 10);  // the parent's client area starts there
  // A region or a scroll as far out neither wraps nor reaches the window.
  HRGN farAway = CreateRectRgn(0x7FFFFF00, 0x7FFFFF00, 0x7FFFFFFF, 0x7FFFFFFF);
  SetWindowRgn(top_, farAway, TRUE);
  Drain();
  SetWindowRgn(top_, nullptr, TRUE);
  ScrollWindowEx(top_, 0x7FFFFFF0, -0x7FFFFFF0, nullptr, nullptr, nullptr, nullptr,
                 SW_INVALIDATE | SW_ERASE | SW_SCROLLCHILDREN);
  Drain();
  EXPECT_EQ(ClientPixel(top_, 5, 5), RGB(255, 0, 0));
  // Mapping a point only adds, as OffsetRect does: a point at int's bounds wraps around.
  POINT edge{0x7FFFFFFF, LONG(0x80000000)};
  ClientToScreen(top_, &edge);
  EXPECT_EQ(edge.x, LONG(uint32_t(0x7FFFFFFF) + uint32_t(at.x - 10)));
  ScreenToClient(top_, &edge);
  EXPECT_EQ(edge.x, 0x7FFFFFFF);
  EXPECT_EQ(edge.y, LONG(0x80000000));
  MapWindowPoints(top_, nullptr, &edge, 1);
  MapWindowPoints(nullptr, top_, &edge, 1);
  EXPECT_EQ(edge.x, 0x7FFFFFFF);
}

// A top-level window as large keeps an image of a few screens (not terabytes) and paints
// its top-left part.
TEST_F(Paint, ATopLevelWindowOfAnySizePaintsWhatShows) {
  HWND pop = CreateWindowEx(0, "Painter", "pop", WS_POPUP | WS_VISIBLE, 0, 0, 0x7FFFFFF0, 0x7FFFFFF0, nullptr,
                            nullptr, nullptr, nullptr);
  SetWindowLongPtr(pop, GWLP_USERDATA, RGB(0, 255, 0));
  InvalidateRect(pop, nullptr, TRUE);
  Drain();
  EXPECT_EQ(ClientPixel(pop, 5, 5), RGB(0, 255, 0));
  SetWindowPos(pop, nullptr, -0x7FFFFFF0, 0x7FFFFFF0, 0x7FFFFFF0, 0x7FFFFFF0, SWP_NOZORDER | SWP_NOACTIVATE);
  Drain();
  RECT r;
  GetWindowRect(pop, &r);
  EXPECT_LT(r.left, r.right);
  EXPECT_LT(r.top, r.bottom);
  DestroyWindow(pop);
}

TEST_F(Paint, WindowRegionCutsDrawingAndTheMouse) {
  Drain();
  // The child keeps only its left half.
  ASSERT_TRUE(SetWindowRgn(child_, CreateRectRgn(0, 0, 20, 30), TRUE));
  Drain();
  EXPECT_EQ(ClientPixel(child_, 5, 5), RGB(0, 0, 255));
  EXPECT_EQ(ClientPixel(child_, 30, 5), CLR_INVALID);
  EXPECT_EQ(ClientPixel(top_, 10 + 30, 10 + 5), RGB(255, 0, 0));  // the parent shows there again
  POINT in{10 + 5, 10 + 5}, out{10 + 30, 10 + 5};
  ClientToScreen(top_, &in);
  ClientToScreen(top_, &out);
  EXPECT_EQ(WindowFromPoint(in), child_);
  EXPECT_EQ(WindowFromPoint(out), top_);
  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(child_, copy), SIMPLEREGION);
  RECT box{};
  GetRgnBox(copy, &box);
  EXPECT_EQ(box.right, 20);

  // A null region gives the whole rectangle back.
  SetWindowRgn(child_, nullptr, TRUE);
  Drain();
  EXPECT_EQ(GetWindowRgn(child_, copy), ERROR);
  EXPECT_EQ(ClientPixel(child_, 30, 5), RGB(0, 0, 255));
  EXPECT_EQ(WindowFromPoint(out), child_);
  DeleteObject(copy);
}

TEST_F(Paint, WindowImagesAreWritten) {
  Drain();
  std::string path = std::string(QUELBO_BINARY_DIR) + "/paint_top.png";
  EXPECT_TRUE(QSaveWindowImage(top_, path.c_str()));
  std::string screen = std::string(QUELBO_BINARY_DIR) + "/paint_screen.png";
  EXPECT_TRUE(QSaveWindowImage(nullptr, screen.c_str()));
  QSurface s;
  ASSERT_TRUE(QLoadPng(path.c_str(), &s));
  EXPECT_EQ(s.width, 200);
  EXPECT_EQ(s.height, 150);
  QFreeSurface(&s);
}

// Scrolling moves the pixels and leaves what they uncover to be painted.
TEST_F(Paint, ScrollMovesPixelsAndInvalidatesTheRest) {
  DestroyWindow(child_);
  Drain();
  HDC hdc = GetDC(top_);
  RECT band{0, 5, 50, 10};
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  FillRect(hdc, &band, green);
  DeleteObject(green);
  ReleaseDC(top_, hdc);
  RECT uncovered{};
  EXPECT_NE(ScrollWindowEx(top_, 0, 20, nullptr, nullptr, nullptr, &uncovered, SW_INVALIDATE), ERROR);
  EXPECT_EQ(ClientPixel(top_, 10, 27), RGB(0, 255, 0));
  EXPECT_EQ(ClientPixel(top_, 10, 12), RGB(255, 0, 0));
  RECT client;
  GetClientRect(top_, &client);
  EXPECT_EQ(uncovered.top, 0);
  EXPECT_EQ(uncovered.bottom, 20);
  EXPECT_EQ(uncovered.right, client.right);
  RECT upd;
  ASSERT_TRUE(GetUpdateRect(top_, &upd, FALSE));
  EXPECT_TRUE(EqualRect(&upd, &uncovered));
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetUpdateRgn(top_, rgn, FALSE), SIMPLEREGION);
  DeleteObject(rgn);
}

// Child windows scrolled with their parent move by exactly (dx, dy) in its client coordinates,
// wherever the parent itself sits; with a scroll rectangle only the children it touches move.
TEST_F(Paint, ScrollChildrenMovesThemByTheScrollAmount) {
  struct Case {
    const char* name;
    int dx, dy;
    bool withRect;     // scroll only {0, 0, 50, 50} of the container
    POINT first, second;  // where the two children end up
  };
  const Case cases[] = {
      {"down and right", 7, 12, false, {12, 17}, {67, 72}},
      {"up and left", -3, -20, false, {2, -15}, {57, 40}},
      {"only what the rectangle touches", 0, 10, true, {5, 15}, {60, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A container away from its parent's corner, inside a framed top-level window: neither
    // offset may leak into the children's moves.
    HWND box = CreateWindowEx(0, "Painter", "box", WS_CHILD | WS_VISIBLE, 30, 20, 150, 100, top_, nullptr, nullptr,
                              nullptr);
    HWND first = CreateWindowEx(0, "Painter", "a", WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, box, nullptr, nullptr, nullptr);
    HWND second =
        CreateWindowEx(0, "Painter", "b", WS_CHILD | WS_VISIBLE, 60, 60, 20, 20, box, nullptr, nullptr, nullptr);
    RECT part{0, 0, 50, 50};
    ScrollWindowEx(box, c.dx, c.dy, c.withRect ? &part : nullptr, nullptr, nullptr, nullptr,
                   SW_SCROLLCHILDREN | SW_INVALIDATE);
    for (auto [h, want] : {std::pair{first, c.first}, std::pair{second, c.second}}) {
      RECT r;
      GetWindowRect(h, &r);
      MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&r), 2);
      EXPECT_EQ(r.left, want.x);
      EXPECT_EQ(r.top, want.y);
      EXPECT_EQ(r.right - r.left, 20);
    }
    DestroyWindow(box);
    Drain();
  }
}

// UpdateWindow paints only a window that is on the screen: one whose parent is hidden
// waits for the parent's show, as do its own hidden children.
TEST_F(Paint, UpdateWindowPaintsOnlyWhatIsOnTheScreen) {
  struct Case {
    const char* name;
    bool parentShown, childShown;
    bool painted;
  };
  const Case cases[] = {
      {"both shown", true, true, true},
      {"parent hidden", false, true, false},
      {"child hidden", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowWindow(top_, c.parentShown ? SW_SHOW : SW_HIDE);
    ShowWindow(child_, c.childShown ? SW_SHOWNA : SW_HIDE);
    Drain();
    Recorded().clear();
    InvalidateRect(child_, nullptr, TRUE);
    UpdateWindow(child_);
    bool painted = false;
    for (const MsgRecord& r : Recorded()) painted |= r.hwnd == child_ && r.message == WM_PAINT;
    EXPECT_EQ(painted, c.painted);
  }
}

// WM_SETREDRAW and LockWindowUpdate hold painting back; it comes once they let go.
TEST_F(Paint, RedrawOffAndLockedWindowsWait) {
  Drain();
  SendMessage(top_, WM_SETREDRAW, FALSE, 0);
  InvalidateRect(top_, nullptr, TRUE);
  EXPECT_TRUE(Drain().empty());
  SendMessage(top_, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(top_, nullptr, TRUE);
  EXPECT_FALSE(Drain().empty());

  ASSERT_TRUE(LockWindowUpdate(top_));
  EXPECT_FALSE(LockWindowUpdate(child_));  // one at a time
  HDC hdc = GetDC(top_);
  RECT all{0, 0, 200, 150};
  FillRect(hdc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(top_, hdc);
  EXPECT_TRUE(Drain().empty());
  ASSERT_TRUE(LockWindowUpdate(nullptr));
  EXPECT_EQ(ClientPixel(top_, 5, 5), RGB(255, 0, 0));  // the drawing went nowhere
  EXPECT_FALSE(Drain().empty());                   // and the window is painted again

  // A locked window that goes away frees the lock.
  ASSERT_TRUE(LockWindowUpdate(child_));
  DestroyWindow(child_);
  EXPECT_TRUE(LockWindowUpdate(top_));
  LockWindowUpdate(nullptr);
}

}  // namespace
