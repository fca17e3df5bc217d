// Input details the system relies on: where a point falls on a window's frame, mouse and
// get-message hooks, key states, a cursor confined to a rectangle, and the input's own times.
#include <gtest/gtest.h>

#include "WinTestUtil.h"
#include "platform/backend/Backend.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/win/TimerClock.h"

namespace {

class Input : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindows();
    w_ = CreateWindowEx(0, RecorderClass(), "w", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL | WS_VISIBLE, 100, 100,
                        300, 200, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(w_);
    SetFocus(w_);
    PumpUntilIdle();
    Recorded().clear();
  }
  void TearDown() override {
    ClipCursor(nullptr);
    ResetWindows();
  }
  int Count(UINT message) {
    int n = 0;
    for (const auto& r : Recorded()) n += r.hwnd == w_ && r.message == message;
    return n;
  }
  HWND w_ = nullptr;
};

TEST_F(Input, HitTestCodesOfTheFrame) {
  RECT wr, cr;
  GetWindowRect(w_, &wr);
  GetClientRect(w_, &cr);
  POINT c{0, 0};
  ClientToScreen(w_, &c);
  int frame = GetSystemMetrics(SM_CXFRAME), sb = GetSystemMetrics(SM_CXVSCROLL);
  int captionY = wr.top + frame + GetSystemMetrics(SM_CYCAPTION) / 2;
  struct Case {
    int x, y;
    LRESULT hit;
  } cases[] = {
      {c.x + 20, c.y + 20, HTCLIENT},
      {(wr.left + wr.right) / 2, captionY, HTCAPTION},
      {wr.right - frame - 6, captionY, HTCLOSE},
      {wr.left + frame + 4, captionY, HTSYSMENU},
      {wr.left + 1, (wr.top + wr.bottom) / 2, HTLEFT},
      {wr.right - 1, (wr.top + wr.bottom) / 2, HTRIGHT},
      {(wr.left + wr.right) / 2, wr.top + 1, HTTOP},
      {(wr.left + wr.right) / 2, wr.bottom - 1, HTBOTTOM},
      {wr.left + 1, wr.top + 1, HTTOPLEFT},
      {wr.right - 1, wr.bottom - 1, HTBOTTOMRIGHT},
      {c.x + cr.right + sb / 2, c.y + 30, HTVSCROLL},
      {c.x + 30, c.y + cr.bottom + sb / 2, HTHSCROLL},
      {c.x + cr.right + sb / 2, c.y + cr.bottom + sb / 2, HTBOTTOMRIGHT},  // the size box
      {wr.right + 5, wr.bottom + 5, HTNOWHERE},
  };
  for (const Case& k : cases)
    EXPECT_EQ(SendMessage(w_, WM_NCHITTEST, 0, MAKELPARAM(k.x, k.y)), k.hit) << k.x << "," << k.y;
  // A maximised window cannot be sized by its edges.
  ShowWindow(w_, SW_MAXIMIZE);
  GetWindowRect(w_, &wr);
  LRESULT edge = SendMessage(w_, WM_NCHITTEST, 0, MAKELPARAM(wr.left + 1, (wr.top + wr.bottom) / 2));
  EXPECT_NE(edge, HTLEFT);
}

HHOOK g_mouseHook = nullptr;
LRESULT CALLBACK EatRightClicks(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && (wParam == WM_RBUTTONDOWN || wParam == WM_RBUTTONUP)) return 1;
  return CallNextHookEx(g_mouseHook, code, wParam, lParam);
}
HHOOK g_getHook = nullptr;
LRESULT CALLBACK RenumberUserMessages(int code, WPARAM wParam, LPARAM lParam) {
  auto* msg = reinterpret_cast<MSG*>(lParam);
  if (code == HC_ACTION && wParam == PM_REMOVE && msg->message == WM_USER + 1) msg->message = WM_USER + 2;
  return CallNextHookEx(g_getHook, code, wParam, lParam);
}

TEST_F(Input, MouseAndGetMessageHooks) {
  POINT p{40, 40};
  ClientToScreen(w_, &p);
  g_mouseHook = SetWindowsHookEx(WH_MOUSE, EatRightClicks, nullptr, GetCurrentThreadId());
  ASSERT_NE(g_mouseHook, nullptr);
  InjectMouse(p.x, p.y, WM_RBUTTONDOWN);
  InjectMouse(p.x, p.y, WM_RBUTTONUP);
  InjectMouse(p.x, p.y, WM_LBUTTONDOWN);
  InjectMouse(p.x, p.y, WM_LBUTTONUP);
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(Count(WM_RBUTTONDOWN), 0);
  EXPECT_EQ(Count(WM_LBUTTONDOWN), 1);
  EXPECT_TRUE(UnhookWindowsHookEx(g_mouseHook));
  Recorded().clear();
  InjectMouse(p.x, p.y, WM_RBUTTONDOWN);
  InjectMouse(p.x, p.y, WM_RBUTTONUP);
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(Count(WM_RBUTTONDOWN), 1);

  // A get-message hook may change the message before the loop sees it; a peek that
  // leaves the message in the queue shows it unchanged.
  g_getHook = SetWindowsHookEx(WH_GETMESSAGE, RenumberUserMessages, nullptr, GetCurrentThreadId());
  PostMessage(w_, WM_USER + 1, 0, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, w_, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
  ASSERT_TRUE(PeekMessage(&msg, w_, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
  EXPECT_TRUE(UnhookWindowsHookEx(g_getHook));
}

// The wheel turns the focused window wherever the mouse is; what a child leaves to
// DefWindowProc goes up to its parent.
TEST_F(Input, WheelGoesToTheFocusAndUp) {
  HWND child = CreateWindowEx(0, RecorderClass(), "child", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, w_, nullptr, nullptr,
                              nullptr);
  SetFocus(child);
  Recorded().clear();
  POINT away{250, 150};
  ClientToScreen(w_, &away);
  InjectMouse(away.x, away.y, WM_MOUSEWHEEL, -WHEEL_DELTA);
  ASSERT_TRUE(PumpUntilIdle());
  std::vector<HWND> got;
  for (const auto& r : Recorded())
    if (r.message == WM_MOUSEWHEEL) {
      got.push_back(r.hwnd);
      EXPECT_EQ(static_cast<SHORT>(HIWORD(r.wParam)), -WHEEL_DELTA);
      EXPECT_EQ(r.lParam, MAKELPARAM(away.x, away.y));  // screen coordinates
    }
  EXPECT_EQ(got, (std::vector<HWND>{child, w_}));
}

// The display may stack the windows otherwise than the Z-order (a window manager or a task
// bar raised one): a button pressed in the window the display shows reaches it, which comes
// to the front and is activated; a disabled window stays behind and the click goes to the
// window in front.
TEST_F(Input, AClickInTheWindowTheDisplayShowsReachesIt) {
  HWND front = CreateWindowEx(0, RecorderClass(), "front", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200,
                              nullptr, nullptr, nullptr, nullptr);
  SetForegroundWindow(front);
  PumpUntilIdle();
  POINT p{150, 100};
  ClientToScreen(w_, &p);
  auto clickShown = [&](HWND shown) {
    Recorded().clear();
    QInputMouse(p.x, p.y, WM_LBUTTONDOWN, 0, shown);
    QInputMouse(p.x, p.y, WM_LBUTTONUP, 0, shown);
    ASSERT_TRUE(PumpUntilIdle());
  };
  auto frontOfTheTwo = [&] {
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
      if (h == w_ || h == front) return h;
    return HWND{};
  };
  clickShown(w_);
  EXPECT_EQ(Count(WM_LBUTTONDOWN), 1);
  EXPECT_EQ(frontOfTheTwo(), w_);
  EXPECT_EQ(GetActiveWindow(), w_);

  EnableWindow(front, FALSE);
  clickShown(front);
  EXPECT_EQ(frontOfTheTwo(), w_);
  for (const auto& r : Recorded()) EXPECT_NE(r.hwnd, front) << r.message;
  DestroyWindow(front);
}

// Escape typed on a window that covers another, and a click right behind it: the click goes
// where the state at its own turn sends it (the window below, once Escape closed the cover),
// even when a look for other messages (a paint pump) came before either was taken.
TEST_F(Input, InputBehindAKeyGoesWhereTheStateAtItsTurnSendsIt) {
  static bool registered = [] {
    WNDCLASS wc{};
    wc.lpszClassName = "EscapeCloses";
    wc.lpfnWndProc = [](HWND h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
      if (msg == WM_KEYDOWN && wp == VK_ESCAPE) {
        DestroyWindow(h);
        return 0;
      }
      return DefWindowProc(h, msg, wp, lp);
    };
    return RegisterClass(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
  RECT r;
  GetWindowRect(w_, &r);
  POINT p{50, 100};
  ClientToScreen(w_, &p);
  const struct {
    const char* look;
    UINT lo, hi;
  } cases[] = {{"no look", 0, 0}, {"a paint pump's look", WM_PAINT, WM_PAINT}, {"a look for timers", WM_TIMER, WM_TIMER}};
  for (const auto& c : cases) {
    p.x += 40;  // clicks apart, so that none is taken for a double click
    HWND cover = CreateWindowEx(WS_EX_TOPMOST, "EscapeCloses", "", WS_POPUP | WS_VISIBLE, r.left, r.top,
                                r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(cover);
    SetFocus(cover);
    PumpUntilIdle();
    Recorded().clear();
    InjectKeyPress(VK_ESCAPE);
    QInputMouse(p.x, p.y, WM_LBUTTONDOWN, 0, nullptr);
    QInputMouse(p.x, p.y, WM_LBUTTONUP, 0, nullptr);
    MSG msg;
    if (c.lo) PeekMessage(&msg, nullptr, c.lo, c.hi, PM_NOREMOVE);
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_FALSE(IsWindow(cover)) << c.look;
    EXPECT_EQ(Count(WM_LBUTTONDOWN), 1) << c.look << ": the click behind the Escape was lost";
    if (IsWindow(cover)) DestroyWindow(cover);
  }
  // A look for keys takes the key behind a click, and a look for mouse messages the click, as
  // the state stands then.
  HWND cover = CreateWindowEx(WS_EX_TOPMOST, "EscapeCloses", "", WS_POPUP | WS_VISIBLE, r.left, r.top,
                              r.right - r.left, r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
  SetForegroundWindow(cover);
  SetFocus(cover);
  PumpUntilIdle();
  QInputMouse(p.x + 40, p.y, WM_LBUTTONDOWN, 0, nullptr);
  QInputKey(VK_ESCAPE, true);
  MSG msg;
  ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, cover);
  EXPECT_EQ(msg.message, UINT(WM_KEYDOWN));
  ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, cover);
  EXPECT_EQ(msg.message, UINT(WM_LBUTTONDOWN));
  DestroyWindow(cover);
  QInputMouse(p.x + 40, p.y, WM_LBUTTONUP, 0, nullptr);
  QInputKey(VK_ESCAPE, false);
  PumpUntilIdle();
}

// A child that holds the mouse (a menu bar tracking its titles) loses it when its top-level
// window is disabled for a modal box, and moves and clicks there then reach neither of them.
TEST_F(Input, ADisabledWindowAndItsChildrenHearNothingOfTheMouse) {
  HWND child = CreateWindowEx(0, RecorderClass(), "bar", WS_CHILD | WS_VISIBLE, 0, 0, 200, 30, w_, nullptr, nullptr,
                              nullptr);
  SetCapture(child);
  ASSERT_EQ(GetCapture(), child);
  EnableWindow(w_, FALSE);
  EXPECT_EQ(GetCapture(), nullptr);
  POINT p{20, 10};
  ClientToScreen(child, &p);
  Recorded().clear();
  QInputMouse(p.x + 5, p.y, WM_MOUSEMOVE);
  QInputMouse(p.x, p.y, WM_LBUTTONDOWN);
  QInputMouse(p.x, p.y, WM_LBUTTONUP);
  ASSERT_TRUE(PumpUntilIdle());
  for (const auto& r : Recorded())
    EXPECT_FALSE((r.hwnd == child || r.hwnd == w_) && r.message >= WM_MOUSEFIRST && r.message <= WM_MOUSELAST)
        << std::hex << r.message;
  EnableWindow(w_, TRUE);
  // Another window's capture stays.
  HWND other = CreateWindowEx(0, RecorderClass(), "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 100, 200, 100,
                              nullptr, nullptr, nullptr, nullptr);
  SetCapture(other);
  EnableWindow(w_, FALSE);
  EXPECT_EQ(GetCapture(), other);
  ReleaseCapture();
  EnableWindow(w_, TRUE);
  DestroyWindow(other);
}

// A click on the window a modal box disables (its menu bar, its page) leaves the keys with
// the box, though the window owns another popup that stays enabled in front (a floating
// commentary window): Escape and Enter still reach the button that has the focus.
TEST_F(Input, AClickOnTheDisabledOwnerLeavesTheFocusInItsModalBox) {
  HWND bar = CreateWindowEx(0, RecorderClass(), "bar", WS_CHILD | WS_VISIBLE, 0, 0, 200, 30, w_, nullptr, nullptr,
                            nullptr);
  HWND floating = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, RecorderClass(), "float", WS_POPUP | WS_VISIBLE,
                                 320, 250, 80, 40, w_, nullptr, nullptr, nullptr);
  HWND box = CreateWindowEx(0, RecorderClass(), "box", WS_POPUP | WS_CAPTION | WS_VISIBLE, 150, 150, 120, 80, w_,
                            nullptr, nullptr, nullptr);
  HWND ok = CreateWindowEx(0, RecorderClass(), "ok", WS_CHILD | WS_VISIBLE, 10, 10, 60, 20, box, nullptr, nullptr,
                           nullptr);
  EnableWindow(w_, FALSE);
  SetActiveWindow(box);
  SetFocus(ok);
  ASSERT_TRUE(PumpUntilIdle());
  ASSERT_EQ(GetFocus(), ok);
  POINT p{20, 10};
  ClientToScreen(bar, &p);
  QInputMouse(p.x, p.y, WM_LBUTTONDOWN);
  QInputMouse(p.x, p.y, WM_LBUTTONUP);
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(GetActiveWindow(), box);
  EXPECT_EQ(GetFocus(), ok);
  Recorded().clear();
  QInputKey(VK_ESCAPE, true);
  QInputKey(VK_ESCAPE, false);
  ASSERT_TRUE(PumpUntilIdle());
  int escapes = 0;
  for (const auto& r : Recorded()) escapes += r.hwnd == ok && r.message == WM_KEYDOWN && r.wParam == VK_ESCAPE;
  EXPECT_EQ(escapes, 1);
  EnableWindow(w_, TRUE);
  DestroyWindow(box);
  DestroyWindow(floating);
}

// A window that greys its system menu's Close item (a message box without Cancel) keeps its
// close box but the box does nothing; with the item enabled again a click closes the window.
TEST_F(Input, TheCloseBoxFollowsTheSystemMenusCloseItem) {
  RECT wr;
  GetWindowRect(w_, &wr);
  const int frame = GetSystemMetrics(SM_CXFRAME);
  const int x = wr.right - frame - 6, y = wr.top + frame + GetSystemMetrics(SM_CYCAPTION) / 2;
  ASSERT_EQ(SendMessage(w_, WM_NCHITTEST, 0, MAKELPARAM(x, y)), HTCLOSE);
  auto clickCloseBox = [&] {
    Recorded().clear();
    QInputMouse(x, y, WM_LBUTTONDOWN);
    QInputMouse(x, y, WM_LBUTTONUP);
    ASSERT_TRUE(PumpUntilIdle());
  };
  EnableMenuItem(GetSystemMenu(w_, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
  clickCloseBox();
  EXPECT_EQ(Count(WM_CLOSE), 0);
  EXPECT_EQ(Count(WM_SYSCOMMAND), 0);
  EnableMenuItem(GetSystemMenu(w_, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_ENABLED);
  // A click elsewhere first: the next click on the box is a click, not the second of a double click.
  QInputMouse(wr.left + 50, wr.bottom - 50, WM_LBUTTONDOWN);
  QInputMouse(wr.left + 50, wr.bottom - 50, WM_LBUTTONUP);
  clickCloseBox();
  EXPECT_EQ(Count(WM_CLOSE), 1);
}

TEST_F(Input, KeyStatesAndToggles) {
  BYTE keys[256];
  InjectKey(VK_SHIFT, true);
  ASSERT_TRUE(PumpUntilIdle());
  ASSERT_TRUE(GetKeyboardState(keys));
  EXPECT_TRUE(keys[VK_SHIFT] & 0x80);
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
  InjectKey(VK_SHIFT, false);
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);

  // Caps Lock toggles on each press.
  int before = GetKeyState(VK_CAPITAL) & 1;
  InjectKeyPress(VK_CAPITAL);
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, before ^ 1);
  InjectKeyPress(VK_CAPITAL);
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, before);

  // A program may set the state the next messages see.
  GetKeyboardState(keys);
  keys[VK_CONTROL] = 0x80;
  ASSERT_TRUE(SetKeyboardState(keys));
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
}

TEST_F(Input, ClipCursorConfinesTheMouse) {
  RECT box{200, 200, 300, 260};
  ASSERT_TRUE(ClipCursor(&box));
  RECT got;
  ASSERT_TRUE(GetClipCursor(&got));
  EXPECT_TRUE(EqualRect(&got, &box));
  POINT p;
  SetCursorPos(10, 500);
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 200);
  EXPECT_EQ(p.y, 259);
  InjectMouse(900, 100, WM_MOUSEMOVE);
  ASSERT_TRUE(PumpUntilIdle());
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 299);
  EXPECT_EQ(p.y, 200);
  ClipCursor(nullptr);
  SetCursorPos(10, 500);
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 10);
}

// A double click goes by the clicks' own times and places, not by when the program reads them:
// the second press within the double-click time and rectangle of the first. A program busy
// between two quick clicks still sees a double click, and one that reads two slow clicks
// together sees two clicks. Each message's time (GetMessageTime) is its input's.
TEST_F(Input, DoubleClicksGoByTheClicksOwnTimes) {
  QScopedFakeClock clock(100000);
  const DWORD dbl = GetDoubleClickTime();
  const int halfWidth = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
  POINT p{40, 40};
  ClientToScreen(w_, &p);
  struct Taken {
    UINT message;
    DWORD time;
  };
  std::vector<Taken> taken;
  auto take = [&] {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.hwnd == w_ && msg.message >= WM_LBUTTONDOWN && msg.message <= WM_LBUTTONDBLCLK) {
        taken.push_back({msg.message, msg.time});
        EXPECT_EQ(DWORD(GetMessageTime()), msg.time);
      }
      DispatchMessage(&msg);
    }
  };
  auto click = [&](int dx, DWORD at) {
    QInputMouse(p.x + dx, p.y, WM_LBUTTONDOWN, 0, nullptr, at);
    QInputMouse(p.x + dx, p.y, WM_LBUTTONUP, 0, nullptr, at + 30);
  };
  struct Case {
    const char* what;
    DWORD gap;        // from the first press to the second
    int dx;           // the second click's distance from the first
    bool readBetween; // the first click is read before the second comes, the second late
    bool doubleClick;
  } cases[] = {
      {"quick clicks, the second read long after", 150, 0, true, true},
      {"slow clicks read together", dbl + 150, 0, false, false},
      {"the second at the double-click time", dbl, 0, false, true},
      {"the second off the first's rectangle", 150, halfWidth + 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clock.Advance(10 * dbl);  // the case's first click comes long after the last one
    taken.clear();
    const DWORD t0 = clock.Now();
    click(0, t0);
    if (c.readBetween) {
      take();
      clock.Advance(c.gap + 3 * dbl);  // the program is busy
    } else {
      clock.Advance(c.gap + 30);
    }
    click(c.dx, t0 + c.gap);
    take();
    const UINT second = c.doubleClick ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    ASSERT_EQ(taken.size(), 4u);
    EXPECT_EQ(taken[0].message, UINT(WM_LBUTTONDOWN));
    EXPECT_EQ(taken[2].message, second);
    EXPECT_EQ(taken[0].time, t0);
    EXPECT_EQ(taken[1].time, t0 + 30);
    EXPECT_EQ(taken[2].time, t0 + c.gap);
  }
  // A key read late keeps its time too.
  clock.Advance(1000);
  const DWORD pressed = clock.Now() - 700;
  QInputKeyWithText('A', true, "a", pressed);
  QInputKeyWithText('A', false, nullptr, pressed + 40);
  MSG msg;
  std::vector<DWORD> keyTimes;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) keyTimes.push_back(msg.time);
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  EXPECT_EQ(keyTimes, (std::vector<DWORD>{pressed, pressed + 40}));
}

}  // namespace
