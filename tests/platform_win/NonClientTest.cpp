// The non-client area at work: the frame drawn active and inactive, scroll bars tracked
// by the mouse, windows moved and sized by caption and frame, hover and leave tracking,
// and the caret.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "WinTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

class NonClient : public ::testing::Test {
 protected:
  void SetUp() override { ResetWindows(); }
  void TearDown() override { ResetWindows(); }

  HWND Make(DWORD style, int x = 100, int y = 100, int w = 300, int h = 200) {
    HWND hwnd = CreateWindowEx(0, RecorderClass(), "w", style | WS_VISIBLE, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
    PumpUntilIdle();
    Recorded().clear();
    return hwnd;
  }
  // (code, position) of every WM_VSCROLL the window received.
  static std::vector<std::pair<int, int>> Scrolls(HWND hwnd) {
    std::vector<std::pair<int, int>> out;
    for (const auto& r : Recorded())
      if (r.hwnd == hwnd && r.message == WM_VSCROLL) out.push_back({LOWORD(r.wParam), HIWORD(r.wParam)});
    return out;
  }
};

// Counts the arrow's line scrolls as the tracking loop has them behind it: each scroll posts
// a note to the window, and the loop only fetches it after it has set its next timer, so a
// clock moved after the count is seen always reaches that timer.
class ArrowSteps {
 public:
  explicit ArrowSteps(HWND hwnd) : hwnd_(hwnd) {
    self_ = this;
    base_ = reinterpret_cast<WNDPROC>(SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
  }
  ~ArrowSteps() {
    if (IsWindow(hwnd_)) SetWindowLongPtr(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(base_));
    self_ = nullptr;
  }
  // Waits (with a generous bound) until n scrolls are behind the loop.
  bool WaitFor(int n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return seen_.wait_for(lock, std::chrono::seconds(10), [&] { return count_ >= n; });
  }

 private:
  static constexpr UINT kNote = WM_APP + 71;
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ArrowSteps* s = self_;
    if (message == kNote) {
      {
        std::lock_guard<std::mutex> lock(s->mutex_);
        ++s->count_;
      }
      s->seen_.notify_all();
      return 0;
    }
    if (message == WM_VSCROLL && LOWORD(wParam) == SB_LINEDOWN) PostMessage(hwnd, kNote, 0, 0);
    return CallWindowProc(s->base_, hwnd, message, wParam, lParam);
  }
  static inline ArrowSteps* self_ = nullptr;
  HWND hwnd_;
  WNDPROC base_ = nullptr;
  std::mutex mutex_;
  std::condition_variable seen_;
  int count_ = 0;
};

TEST_F(NonClient, ScrollBarArrowsTrackAndThumb) {
  QScopedFakeClock clock;
  HWND w = Make(WS_OVERLAPPEDWINDOW | WS_VSCROLL);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 0, 0};
  SetScrollInfo(w, SB_VERT, &si, TRUE);
  RECT client;
  GetClientRect(w, &client);
  POINT top{client.right + 8, client.top + 8};  // the up arrow
  POINT bottom{client.right + 8, client.bottom - 8};
  ClientToScreen(w, &top);
  ClientToScreen(w, &bottom);
  // The down arrow: one line and the end.
  InjectMouse(bottom.x, bottom.y, WM_LBUTTONDOWN);
  InjectMouse(bottom.x, bottom.y, WM_LBUTTONUP);
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(Scrolls(w), (std::vector<std::pair<int, int>>{{SB_LINEDOWN, 0}, {SB_ENDSCROLL, 0}}));

  // Held down, the arrow repeats after a pause and then quickly. The tracking loop waits
  // inside the pump, so time moves and the button comes up from another thread; that
  // thread moves the clock only once the loop has sent a scroll and set its next timer.
  Recorded().clear();
  ArrowSteps steps(w);
  InjectMouse(bottom.x, bottom.y, WM_LBUTTONDOWN);
  std::thread hand([&] {
    bool ok = steps.WaitFor(1);
    clock.Advance(400);
    ok = steps.WaitFor(2) && ok;
    clock.Advance(50);
    ok = steps.WaitFor(3) && ok;
    InjectMouse(bottom.x, bottom.y, WM_LBUTTONUP);
    EXPECT_TRUE(ok);
  });
  EXPECT_TRUE(PumpUntilIdle(10000));
  hand.join();
  EXPECT_EQ(Scrolls(w).size(), 4u);  // the press, two repeats, the end

  // The track below the thumb pages.
  Recorded().clear();
  POINT track{bottom.x, bottom.y - 40};
  InjectMouse(track.x, track.y, WM_LBUTTONDOWN);
  InjectMouse(track.x, track.y, WM_LBUTTONUP);
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(Scrolls(w), (std::vector<std::pair<int, int>>{{SB_PAGEDOWN, 0}, {SB_ENDSCROLL, 0}}));

  // Dragging the thumb tracks positions and ends with the one it was dropped at.
  Recorded().clear();
  POINT thumb{top.x, top.y + 16 + 3};
  InjectMouse(thumb.x, thumb.y, WM_LBUTTONDOWN);
  InjectMouse(thumb.x, thumb.y + 60, WM_MOUSEMOVE);
  InjectMouse(thumb.x, thumb.y + 60, WM_LBUTTONUP);
  ASSERT_TRUE(PumpUntilIdle());
  auto s = Scrolls(w);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].first, SB_THUMBTRACK);
  EXPECT_GT(s[0].second, 0);
  EXPECT_EQ(s[1], std::make_pair(static_cast<int>(SB_THUMBPOSITION), s[0].second));
  EXPECT_EQ(s[2].first, SB_ENDSCROLL);
}

// A standard scroll bar is drawn again only when what it shows changes, and only when asked
// to redraw: values that leave the thumb where it was draw nothing.
TEST_F(NonClient, ScrollBarDrawnAgainOnlyWhenItsLookChanges) {
  struct Case {
    const char* name;
    SCROLLINFO si;
    BOOL redraw;
    bool drawn;
  };
  const Case cases[] = {
      {"same values", {sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 0, 0}, TRUE, false},
      {"position clamped to where it was", {sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, -5, 0}, TRUE, false},
      {"thumb moved", {sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 50, 0}, TRUE, true},
      {"page doubled", {sizeof(SCROLLINFO), SIF_PAGE, 0, 0, 20, 0, 0}, TRUE, true},
      {"thumb moved without redraw", {sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 50, 0}, FALSE, false},
  };
  HWND w = Make(WS_OVERLAPPEDWINDOW | WS_VSCROLL);
  // The bar's column in window coordinates: right of the client area.
  RECT wr, client;
  GetWindowRect(w, &wr);
  GetClientRect(w, &client);
  MapWindowPoints(w, nullptr, reinterpret_cast<POINT*>(&client), 2);
  OffsetRect(&client, -wr.left, -wr.top);
  RECT bar{client.right, client.top, client.right + GetSystemMetrics(SM_CXVSCROLL), client.bottom};
  POINT probe{(bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SCROLLINFO start{sizeof start, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 0, 0};
    SetScrollInfo(w, SB_VERT, &start, TRUE);
    PumpUntilIdle();
    HDC dc = GetWindowDC(w);
    FillRect(dc, &bar, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(w, dc);
    SetScrollInfo(w, SB_VERT, &c.si, c.redraw);
    PumpUntilIdle();
    dc = GetWindowDC(w);
    EXPECT_EQ(GetPixel(dc, probe.x, probe.y) != RGB(0, 0, 0), c.drawn);
    ReleaseDC(w, dc);
  }
}

TEST_F(NonClient, MoveAndSizeLoops) {
  HWND w = Make(WS_OVERLAPPEDWINDOW);
  RECT r0;
  GetWindowRect(w, &r0);
  struct Case {
    const char* name;
    POINT grab;    // relative to the window's top-left
    POINT by;      // how far the mouse goes
    bool escape;   // cancelled before the button goes up
    RECT expect;   // relative to where the window was
  } cases[] = {
      {"caption moves", {150, 10}, {30, 20}, false, {30, 20, 330, 220}},
      {"bottom-right corner sizes", {298, 198}, {40, 30}, false, {0, 0, 340, 230}},
      {"left edge sizes, not below the minimum", {1, 100}, {250, 0}, false, {300 - 112, 0, 300, 200}},
      {"escape puts it back", {150, 10}, {50, 50}, true, {0, 0, 300, 200}},
  };
  for (const auto& c : cases) {
    SetWindowPos(w, nullptr, r0.left, r0.top, 300, 200, SWP_NOZORDER);
    PumpUntilIdle();
    Recorded().clear();
    POINT p{r0.left + c.grab.x, r0.top + c.grab.y};
    InjectMouse(p.x, p.y, WM_MOUSEMOVE);
    InjectMouse(p.x, p.y, WM_LBUTTONDOWN);
    InjectMouse(p.x + c.by.x / 2, p.y + c.by.y / 2, WM_MOUSEMOVE);
    InjectMouse(p.x + c.by.x, p.y + c.by.y, WM_MOUSEMOVE);
    if (c.escape) InjectKeyPress(VK_ESCAPE);
    InjectMouse(p.x + c.by.x, p.y + c.by.y, WM_LBUTTONUP);
    ASSERT_TRUE(PumpUntilIdle()) << c.name;
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left - r0.left, c.expect.left) << c.name;
    EXPECT_EQ(r.top - r0.top, c.expect.top) << c.name;
    EXPECT_EQ(r.right - r0.left, c.expect.right) << c.name;
    EXPECT_EQ(r.bottom - r0.top, c.expect.bottom) << c.name;
    std::vector<std::string> loop;
    for (const auto& n : RecordedNames())
      if (n == "w:WM_ENTERSIZEMOVE" || n == "w:WM_EXITSIZEMOVE") loop.push_back(n);
    EXPECT_EQ(loop, (std::vector<std::string>{"w:WM_ENTERSIZEMOVE", "w:WM_EXITSIZEMOVE"})) << c.name;
  }
}

// A click on the caption whose press and release both became messages before the move began
// (the window's thread read them late, or a peek read past them): the release came before the
// move took the capture, as a non-client one, and it still ends the move at once.
TEST_F(NonClient, ACaptionClickReadLateEndsItsMove) {
  HWND w = Make(WS_OVERLAPPEDWINDOW);
  RECT r0;
  GetWindowRect(w, &r0);
  const POINT p{r0.left + 150, r0.top + 10};
  InjectMouse(p.x, p.y, WM_MOUSEMOVE);
  InjectMouse(p.x, p.y, WM_LBUTTONDOWN);
  InjectMouse(p.x, p.y, WM_LBUTTONUP);
  // The pointer has gone on elsewhere by the time the loop reads the release: the window stays
  // where the button went up, not where the pointer is now.
  InjectMouse(p.x + 200, p.y + 150, WM_MOUSEMOVE);
  MSG m;
  PeekMessage(&m, nullptr, WM_APP + 99, WM_APP + 99, PM_NOREMOVE);  // reads all the input, takes none
  // A move still running after a while is ended by a second click, as a user ends it.
  std::mutex mutex;
  std::condition_variable over;
  bool done = false, secondClick = false;
  std::thread hand([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (over.wait_for(lock, std::chrono::seconds(5), [&] { return done; })) return;
    secondClick = true;
    lock.unlock();
    InjectMouse(p.x, p.y, WM_LBUTTONDOWN);
    InjectMouse(p.x, p.y, WM_LBUTTONUP);
  });
  EXPECT_TRUE(PumpUntilIdle(10000));
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  over.notify_all();
  hand.join();
  EXPECT_FALSE(secondClick) << "the move ran on after the button was released";
  EXPECT_EQ(GetCapture(), nullptr);
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, r0.left);
  EXPECT_EQ(r.top, r0.top);
}

TEST_F(NonClient, HoverAndLeave) {
  QScopedFakeClock clock;
  HWND w = Make(WS_POPUP, 100, 100, 200, 200);
  InjectMouse(150, 150, WM_MOUSEMOVE);
  PumpUntilIdle();
  TRACKMOUSEEVENT tme{sizeof tme, TME_HOVER | TME_LEAVE, w, HOVER_DEFAULT};
  ASSERT_TRUE(TrackMouseEvent(&tme));
  Recorded().clear();
  auto count = [&](UINT m) {
    int n = 0;
    for (const auto& r : Recorded()) n += r.hwnd == w && r.message == m;
    return n;
  };
  // Moving more than a little restarts the wait; staying still lets it come, once.
  clock.Advance(300);
  InjectMouse(160, 150, WM_MOUSEMOVE);
  PumpUntilIdle();
  clock.Advance(300);
  PumpUntilIdle();
  EXPECT_EQ(count(WM_MOUSEHOVER), 0);
  clock.Advance(200);
  PumpUntilIdle();
  clock.Advance(1000);
  PumpUntilIdle();
  EXPECT_EQ(count(WM_MOUSEHOVER), 1);
  EXPECT_EQ(count(WM_MOUSELEAVE), 0);
  InjectMouse(10, 10, WM_MOUSEMOVE);
  PumpUntilIdle();
  EXPECT_EQ(count(WM_MOUSELEAVE), 1);
  // Tracking a window the mouse is not over reports the leave at once.
  ASSERT_TRUE(TrackMouseEvent(&tme));
  PumpUntilIdle();
  EXPECT_EQ(count(WM_MOUSELEAVE), 2);
}

TEST_F(NonClient, CaretBlinksAndSurvivesPainting) {
  QScopedFakeClock clock;
  HWND w = Make(WS_POPUP, 100, 100, 100, 100);
  auto at = [&](int x, int y) {
    HDC dc = GetDC(w);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(w, dc);
    return c;
  };
  COLORREF paper = at(20, 20);
  ASSERT_TRUE(CreateCaret(w, nullptr, 2, 12));
  SetCaretPos(20, 15);
  EXPECT_EQ(at(20, 20), paper);  // a new caret is hidden
  ShowCaret(w);
  COLORREF ink = at(20, 20);
  EXPECT_NE(ink, paper);
  EXPECT_EQ(at(22, 20), paper);  // two pixels wide
  clock.Advance(GetCaretBlinkTime());
  PumpUntilIdle();
  EXPECT_EQ(at(20, 20), paper);
  clock.Advance(GetCaretBlinkTime());
  PumpUntilIdle();
  EXPECT_EQ(at(20, 20), ink);
  // Painting over it leaves it shown once, not inverted twice.
  InvalidateRect(w, nullptr, TRUE);
  UpdateWindow(w);
  EXPECT_EQ(at(20, 20), ink);
  HideCaret(w);
  EXPECT_EQ(at(20, 20), paper);
  POINT p;
  GetCaretPos(&p);
  EXPECT_EQ(p.x, 20);
  DestroyCaret();
  EXPECT_FALSE(GetCaretPos(&p));
}

}  // namespace
