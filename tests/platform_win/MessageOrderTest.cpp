// The order of the messages a window receives as it is created, shown, moved, resized,
// hidden and destroyed: framework code relies on it (WM_CREATE before WM_SIZE, children
// destroyed after their parent's WM_DESTROY...).
#include <gtest/gtest.h>

#include <functional>

#include "WinTestUtil.h"

namespace {

// The expected entries read "window title:message name". Messages in skip are left out of the
// recorded list before comparing, and most cases leave it empty.
struct OrderCase {
  const char* name;
  std::function<void(HWND top, HWND child)> action;
  std::vector<std::string> expected;
  std::vector<UINT> skip = {};
};

// The table depends on these exact windows: the "same position" case repeats the child's 5, 5, 50,
// 40, so changing them here turns it into a move.
class MessageOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindows();
    top_ = CreateWindowEx(0, RecorderClass(), "top", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10,
                          300, 200, nullptr, nullptr, nullptr, nullptr);
    child_ = CreateWindowEx(0, RecorderClass(), "child", WS_CHILD | WS_VISIBLE, 5, 5, 50, 40, top_,
                            reinterpret_cast<HMENU>(7), nullptr, nullptr);
    // Creation has its own test, so its messages are dropped here and each case sees only what its
    // action causes.
    Recorded().clear();
  }
  void TearDown() override { ResetWindows(); }
  HWND top_ = nullptr;
  HWND child_ = nullptr;
};

// A plain TEST, because the fixture would make the windows and clear their messages first. It
// therefore has to reset the windows itself at both ends.
TEST(MessageOrderCreate, VisibleTopLevelThenChild) {
  ResetWindows();
  HWND top = CreateWindowEx(0, RecorderClass(), "top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr,
                            nullptr, nullptr, nullptr);
  ASSERT_TRUE(top);
  EXPECT_EQ(RecordedNames(), (std::vector<std::string>{
                                 "top:WM_GETMINMAXINFO", "top:WM_NCCREATE", "top:WM_NCCALCSIZE", "top:WM_CREATE",
                                 "top:WM_SHOWWINDOW", "top:WM_WINDOWPOSCHANGING", "top:WM_ACTIVATEAPP",
                                 "top:WM_NCACTIVATE", "top:WM_ACTIVATE", "top:WM_SETFOCUS", "top:WM_WINDOWPOSCHANGED",
                                 "top:WM_SIZE", "top:WM_MOVE"}));
  // The child's creation also sends a message to the parent, so the list must be empty for the
  // combined order to be compared.
  Recorded().clear();
  HWND child = CreateWindowEx(0, RecorderClass(), "child", WS_CHILD | WS_VISIBLE, 5, 5, 50, 40, top,
                              reinterpret_cast<HMENU>(7), nullptr, nullptr);
  ASSERT_TRUE(child);
  // The child gets WM_SIZE and WM_MOVE while it is being created, before the parent is told. The
  // top-level window above gets them only at the end, after it has been shown and activated.
  EXPECT_EQ(RecordedNames(), (std::vector<std::string>{
                                 "child:WM_NCCREATE", "child:WM_NCCALCSIZE", "child:WM_CREATE", "child:WM_SIZE",
                                 "child:WM_MOVE", "top:WM_PARENTNOTIFY", "child:WM_SHOWWINDOW",
                                 "child:WM_WINDOWPOSCHANGING", "child:WM_WINDOWPOSCHANGED"}));
  // WM_PARENTNOTIFY carries the event, the child's id and the child.
  for (const auto& r : Recorded())
    if (r.message == WM_PARENTNOTIFY) {
      // The low word is the event and the high word the child id, the 7 passed as the menu
      // argument.
      EXPECT_EQ(r.wParam, MAKEWPARAM(WM_CREATE, 7));
      EXPECT_EQ(r.lParam, reinterpret_cast<LPARAM>(child));
    }
  ResetWindows();
}

TEST_F(MessageOrder, Table) {
  const OrderCase cases[] = {
      {"move and resize",
       [](HWND top, HWND) { MoveWindow(top, 20, 30, 320, 220, TRUE); },
       {"top:WM_WINDOWPOSCHANGING", "top:WM_GETMINMAXINFO", "top:WM_NCCALCSIZE", "top:WM_WINDOWPOSCHANGED",
        "top:WM_MOVE", "top:WM_SIZE"}},
      {"move only",
       [](HWND, HWND child) { SetWindowPos(child, nullptr, 9, 9, 0, 0, SWP_NOSIZE | SWP_NOZORDER); },
       {"child:WM_WINDOWPOSCHANGING", "child:WM_WINDOWPOSCHANGED", "child:WM_MOVE"}},
      {"same position sends no move or size",
       [](HWND, HWND child) { SetWindowPos(child, nullptr, 5, 5, 50, 40, SWP_NOZORDER); },
       {"child:WM_WINDOWPOSCHANGING", "child:WM_WINDOWPOSCHANGED"}},
      {"hide a child",
       [](HWND, HWND child) { ShowWindow(child, SW_HIDE); },
       {"child:WM_SHOWWINDOW", "child:WM_WINDOWPOSCHANGING", "child:WM_WINDOWPOSCHANGED"}},
      {"show an already visible window sends nothing", [](HWND, HWND child) { ShowWindow(child, SW_SHOW); }, {}},
      {"maximise",
       [](HWND top, HWND) { ShowWindow(top, SW_MAXIMIZE); },
       {"top:WM_GETMINMAXINFO", "top:WM_WINDOWPOSCHANGING", "top:WM_NCCALCSIZE", "top:WM_WINDOWPOSCHANGED",
        "top:WM_MOVE", "top:WM_SIZE"}},
      {"destroy the child",
       [](HWND, HWND child) { DestroyWindow(child); },
       {"top:WM_PARENTNOTIFY", "child:WM_SHOWWINDOW", "child:WM_WINDOWPOSCHANGING", "child:WM_WINDOWPOSCHANGED",
        "child:WM_DESTROY", "child:WM_NCDESTROY"}},
      {"destroy the parent: WM_DESTROY top down, WM_NCDESTROY bottom up",
       [](HWND top, HWND) { DestroyWindow(top); },
       {"top:WM_WINDOWPOSCHANGING", "top:WM_WINDOWPOSCHANGED", "top:WM_DESTROY", "child:WM_DESTROY",
        "child:WM_NCDESTROY", "top:WM_NCDESTROY"},
       {WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS}},
      {"style change",
       [](HWND, HWND child) { SetWindowLongPtr(child, GWL_STYLE, WS_CHILD | WS_VISIBLE | WS_BORDER); },
       {"child:WM_STYLECHANGING", "child:WM_STYLECHANGED"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // gtest calls SetUp once for the whole table, so the windows are rebuilt by hand for each
    // case. Otherwise a case after "destroy the child" would work on a dead handle.
    TearDown();
    SetUp();
    c.action(top_, child_);
    EXPECT_EQ(RecordedNames(c.skip), c.expected);
  }
}

TEST_F(MessageOrder, SizeMessagesCarryTheClientSize) {
  // The child has no border or caption, so its client area is the full 80 by 60, with the width in
  // the low word of lParam.
  MoveWindow(child_, 0, 0, 80, 60, TRUE);
  bool seen = false;
  for (const auto& r : Recorded())
    if (r.message == WM_SIZE) {
      seen = true;
      EXPECT_EQ(r.lParam, MAKELPARAM(80, 60));
    }
  EXPECT_TRUE(seen);
  RECT rc;
  GetClientRect(top_, &rc);
  RECT wr;
  GetWindowRect(top_, &wr);
  // A caption and a sizing frame surround the client area.
  EXPECT_EQ(rc.right, 300 - 2 * GetSystemMetrics(SM_CXFRAME));
  // The top window was made 300 by 200. Its height loses two frames and the caption, its width
  // only two frames.
  EXPECT_EQ(rc.bottom, 200 - 2 * GetSystemMetrics(SM_CYFRAME) - GetSystemMetrics(SM_CYCAPTION));
  EXPECT_EQ(wr.left, 10);
  POINT p{0, 0};
  ClientToScreen(child_, &p);
  // The child now sits at 0,0 of the parent's client area, so its left edge on screen is the
  // window's 10 plus one frame.
  EXPECT_EQ(p.x, 10 + GetSystemMetrics(SM_CXFRAME) + 0);
}

TEST_F(MessageOrder, CreateFailsWhenCreateAnswersMinusOne) {
  // Static because a lambda that captures can't be turned into a WNDPROC.
  static WNDPROC base = nullptr;
  WNDCLASS wc{};
  // Copying the recorder's class and calling on to its procedure keeps the messages recorded under
  // the new class name.
  GetClassInfo(nullptr, RecorderClass(), &wc);
  base = wc.lpfnWndProc;
  wc.lpszClassName = "RefusesCreate";
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    // Answering -1 to WM_CREATE makes CreateWindowEx destroy the half-made window and return null,
    // so the last two messages must be its destruction.
    if (m == WM_CREATE) return -1;
    return CallWindowProc(base, h, m, w, l);
  };
  RegisterClass(&wc);
  HWND h = CreateWindowEx(0, "RefusesCreate", "refuser", WS_CHILD, 0, 0, 10, 10, top_, nullptr, nullptr, nullptr);
  EXPECT_EQ(h, nullptr);
  std::vector<std::string> names = RecordedNames();
  // Stops the test when the list is too short, since size() - 2 on an unsigned size would wrap
  // round.
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[names.size() - 2], "refuser:WM_DESTROY");
  EXPECT_EQ(names.back(), "refuser:WM_NCDESTROY");
}

}  // namespace
