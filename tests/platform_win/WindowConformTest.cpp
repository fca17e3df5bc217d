// Window calls as Windows documents them: calls made from a thread that does not own the
// window, window states and the messages around them, and parents and owners.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "WinTestUtil.h"

namespace {

// Bits found in the flags of the WINDOWPOS that comes with WM_WINDOWPOSCHANGED. The tests read
// them there and do not pass them to SetWindowPos.
constexpr UINT kNoClientSize = 0x0800;  // SWP_NOCLIENTSIZE
constexpr UINT kNoClientMove = 0x1000;  // SWP_NOCLIENTMOVE

// Runs `work` on a new thread while this thread handles its messages, as a UI thread does.
template <class Fn>
void WhilePumping(Fn&& work) {
  // Set by the worker and read by this thread, hence atomic. It is set after `work` returns, so
  // the loop below goes on serving messages for as long as the worker may need an answer.
  std::atomic<bool> done{false};
  std::thread t([&] {
    work();
    done = true;
  });
  // A call the worker makes on this thread's window waits until this thread looks at its messages;
  // PeekMessage is where such sends are served. Joining at once instead would leave both threads
  // waiting on each other.
  while (!done) {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // After the join, whatever `work` wrote through its captures can be read here without a lock.
  t.join();
}

// Starts and ends each test with no windows and an empty log, since both outlive a single test.
// The helpers make Recorder windows at fixed places, so the tests differ in style and in parent or
// owner.
class WindowConform : public ::testing::Test {
 protected:
  void SetUp() override { ResetWindows(); }
  void TearDown() override { ResetWindows(); }
  static HWND Top(const char* name, DWORD style, HWND owner = nullptr) {
    return CreateWindowEx(0, RecorderClass(), name, style, 20, 20, 300, 200, owner, nullptr, nullptr, nullptr);
  }
  static HWND Child(const char* name, HWND parent, DWORD style = WS_CHILD | WS_VISIBLE) {
    // For a child window the menu argument is its control id, here 9.
    return CreateWindowEx(0, RecorderClass(), name, style, 5, 5, 60, 40, parent, reinterpret_cast<HMENU>(9), nullptr,
                          nullptr);
  }
  // Only the messages that tell of a change, for comparing with the documented sequences.
  static std::vector<std::string> Changes() {
    // Everything else stays in, in order, so one unexpected message to any recorded window makes a
    // comparison fail.
    return RecordedNames({WM_NCPAINT, WM_ERASEBKGND, WM_PAINT, WM_SETCURSOR, WM_NCHITTEST, WM_GETTEXT});
  }
};

// Another thread's ShowWindow, SetWindowPos, MoveWindow, EnableWindow and DestroyWindow run
// on the thread that owns the window: the caller gets the owner's answer.
TEST_F(WindowConform, CallsFromAnotherThreadRunOnTheOwner) {
  // The child has WS_VISIBLE while its parent is still hidden. ShowWindow answers from the style
  // bit, hence TRUE for the hide, and the check reads that bit too: IsWindowVisible would be false
  // before the call as well, because of the parent. EnableWindow answers whether the window was
  // disabled before, so FALSE is the right answer for an enabled one.
  struct Case {
    const char* name;
    std::function<BOOL(HWND top, HWND child)> call;  // on the worker thread
    BOOL result;
    std::function<bool(HWND top, HWND child)> check;  // on this thread afterwards
  } cases[] = {
      {"ShowWindow hide answers it was visible", [](HWND, HWND c) { return ShowWindow(c, SW_HIDE); }, TRUE,
       [](HWND, HWND c) { return !(GetWindowLong(c, GWL_STYLE) & WS_VISIBLE); }},
      {"ShowWindow show answers it was hidden", [](HWND top, HWND) { return ShowWindow(top, SW_SHOWNA); }, FALSE,
       [](HWND top, HWND) { return IsWindowVisible(top) != FALSE; }},
      {"SetWindowPos moves", [](HWND, HWND c) { return SetWindowPos(c, nullptr, 30, 31, 70, 71, SWP_NOZORDER); },
       TRUE,
       [](HWND, HWND c) {
         // The child has no border or caption, so its client area is as large as the window: 70 by
         // 71.
         RECT r;
         GetClientRect(c, &r);
         return r.right == 70 && r.bottom == 71;
       }},
      {"MoveWindow moves", [](HWND top, HWND) { return MoveWindow(top, 40, 41, 320, 220, TRUE); }, TRUE,
       [](HWND top, HWND) {
         RECT r;
         GetWindowRect(top, &r);
         // The right edge is the new left plus the new width, 40 + 320 = 360.
         return r.left == 40 && r.top == 41 && r.right == 360;
       }},
      {"EnableWindow answers it was enabled", [](HWND, HWND c) { return EnableWindow(c, FALSE); }, FALSE,
       [](HWND, HWND c) { return !IsWindowEnabled(c); }},
      {"DestroyWindow destroys", [](HWND, HWND c) { return DestroyWindow(c); }, TRUE,
       [](HWND, HWND c) { return !IsWindow(c); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // New windows for each case, so that a child hidden, disabled or destroyed by one does not
    // change the answer of the next.
    ResetWindows();
    HWND top = Top("top", WS_OVERLAPPEDWINDOW);
    HWND child = Child("child", top);
    Recorded().clear();
    // Neither TRUE nor FALSE, so a call that did not store its answer fails the comparison below.
    BOOL got = -1;
    WhilePumping([&] { got = c.call(top, child); });
    EXPECT_EQ(got, c.result);
    EXPECT_TRUE(c.check(top, child));
  }
  // The hidden window's first show went through the owner with its whole sequence.
  ResetWindows();
  HWND top = Top("top", WS_OVERLAPPEDWINDOW);
  // Drops the creation messages, leaving only what the show itself sends. SW_SHOWNA does not
  // activate, so no activation or focus messages are expected.
  Recorded().clear();
  WhilePumping([&] { ShowWindow(top, SW_SHOWNA); });
  EXPECT_EQ(Changes(), (std::vector<std::string>{"top:WM_SHOWWINDOW", "top:WM_WINDOWPOSCHANGING",
                                                 "top:WM_WINDOWPOSCHANGED", "top:WM_SIZE", "top:WM_MOVE"}));
}

// The owner may itself be waiting on the caller (a SendMessage to the worker's window): the
// handed-over call is run while it waits, and both answers arrive.
LRESULT CALLBACK HideOnAsk(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Runs on the worker, with the main thread's window in wParam. 7 means that window was visible
  // before, 5 that it was not; both differ from the 0 of an unhandled message or a failed send.
  if (message == WM_APP) return ShowWindow(reinterpret_cast<HWND>(wParam), SW_HIDE) ? 7 : 5;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(WindowConform, OwnerWaitingOnTheCallerDoesNotLockUp) {
  // Static, so the class is registered once even if the test is run repeatedly in one process.
  static bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = HideOnAsk;
    wc.lpszClassName = "ConformHideOnAsk";
    return RegisterClass(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
  HWND top = Top("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // Tells the main thread that the window exists. The worker makes it itself, because a window
  // belongs to the thread that created it.
  std::atomic<HWND> workerWnd{nullptr};
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    HWND w = CreateWindow("ConformHideOnAsk", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    workerWnd = w;
    while (!stop) {
      MSG m;
      while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    DestroyWindow(w);
  });
  while (!workerWnd) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The main thread waits in this send while the worker's procedure calls ShowWindow on `top`,
  // which this same thread owns. The hide has to run inside the wait; otherwise each thread would
  // wait for the other. 7 shows that ShowWindow's answer came back to the worker and the worker's
  // answer came back here.
  EXPECT_EQ(SendMessage(workerWnd, WM_APP, reinterpret_cast<WPARAM>(top), 0), 7);
  EXPECT_FALSE(IsWindowVisible(top));
  // Set after the send has returned, since the worker's loop is what serves it.
  stop = true;
  worker.join();
}

// Capture the WINDOWPOS flags of WM_WINDOWPOSCHANGED.
UINT g_changedFlags = 0;
LRESULT CALLBACK KeepChangedFlags(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The WINDOWPOS is valid only while the message is handled, so the flags are copied out. A later
  // message overwrites them.
  if (message == WM_WINDOWPOSCHANGED) g_changedFlags = reinterpret_cast<WINDOWPOS*>(lParam)->flags;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(WindowConform, ChangedMessageTellsWhatTheClientKept) {
  static bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = KeepChangedFlags;
    wc.lpszClassName = "ConformFlags";
    return RegisterClass(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
  HWND top = Top("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND w = CreateWindow("ConformFlags", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top, nullptr, nullptr, nullptr);
  // Each case starts where the one before left the window. From 10,10 and 50x50 it moves to 20,20,
  // then grows to 60x70 in place, then goes to 5,6 and 30x30, and at last is given the same
  // rectangle again. Reordering the rows would change what each one tests.
  struct Case {
    const char* name;
    int x, y, cx, cy;
    UINT has, hasNot;
  } cases[] = {
      {"moved only: the client kept its size", 20, 20, 50, 50, kNoClientSize, kNoClientMove},
      {"sized only: the client kept its place", 20, 20, 60, 70, kNoClientMove, kNoClientSize},
      {"moved and sized", 5, 6, 30, 30, 0, kNoClientMove | kNoClientSize},
      {"nothing changed", 5, 6, 30, 30, kNoClientMove | kNoClientSize, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this a case could pass on the flags of the previous call.
    g_changedFlags = 0;
    // Neither SWP_NOMOVE nor SWP_NOSIZE is given, so the bits looked for must come from comparing
    // the old and new rectangles, not from the caller.
    SetWindowPos(w, nullptr, c.x, c.y, c.cx, c.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(g_changedFlags & c.has, c.has);
    EXPECT_EQ(g_changedFlags & c.hasNot, 0u);
  }
}

TEST_F(WindowConform, StatesAndTheirMessages) {
  // Visible and active throughout the cases. It is recorded too, so a case that took activation
  // away from it would show extra messages.
  HWND other = Top("other", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_EQ(GetActiveWindow(), other);
  struct Case {
    const char* name;
    std::function<void()> action;
    std::vector<std::string> expected;
  };
  // Shared by the cases through their captures: the window made hidden by the first is the one the
  // next two show. The rows therefore have to run in this order.
  HWND made = nullptr;
  const Case cases[] = {
      {"hidden overlapped window: no WM_SIZE or WM_MOVE at creation",
       [&] { made = Top("w", WS_OVERLAPPEDWINDOW); },
       {"w:WM_GETMINMAXINFO", "w:WM_NCCREATE", "w:WM_NCCALCSIZE", "w:WM_CREATE"}},
      {"its first ShowWindow brings them after WM_WINDOWPOSCHANGED",
       [&] { ShowWindow(made, SW_SHOWNOACTIVATE); },
       {"w:WM_SHOWWINDOW", "w:WM_WINDOWPOSCHANGING", "w:WM_WINDOWPOSCHANGED", "w:WM_SIZE", "w:WM_MOVE"}},
      {"later showings do not", [&] {
         ShowWindow(made, SW_HIDE);
         // The hide is only preparation; clearing here leaves the second show alone in the log.
         Recorded().clear();
         ShowWindow(made, SW_SHOWNOACTIVATE);
       },
       {"w:WM_SHOWWINDOW", "w:WM_WINDOWPOSCHANGING", "w:WM_WINDOWPOSCHANGED"}},
      {"pop-ups hear of size and place at creation",
       [&] { made = Top("p", WS_POPUP); },
       {"p:WM_NCCREATE", "p:WM_NCCALCSIZE", "p:WM_CREATE", "p:WM_SIZE", "p:WM_MOVE"}},
      {"WS_MAXIMIZE without WS_VISIBLE: zoomed, not shown, not activated",
       [&] { made = Top("m", WS_OVERLAPPEDWINDOW | WS_MAXIMIZE); },
       {"m:WM_GETMINMAXINFO", "m:WM_NCCREATE", "m:WM_NCCALCSIZE", "m:WM_CREATE", "m:WM_GETMINMAXINFO",
        "m:WM_WINDOWPOSCHANGING", "m:WM_NCCALCSIZE", "m:WM_WINDOWPOSCHANGED", "m:WM_MOVE", "m:WM_SIZE"}},
      {"destroying a visible child: WM_SHOWWINDOW(FALSE) first", [&] {
         HWND c = Child("c", other);
         // Forgets the child's creation, including what it told its parent, so that the list
         // starts with the destruction.
         Recorded().clear();
         DestroyWindow(c);
       },
       {"other:WM_PARENTNOTIFY", "c:WM_SHOWWINDOW", "c:WM_WINDOWPOSCHANGING", "c:WM_WINDOWPOSCHANGED",
        "c:WM_DESTROY", "c:WM_NCDESTROY"}},
      {"EnableWindow(FALSE): WM_CANCELMODE, then WM_ENABLE", [&] { EnableWindow(other, FALSE); },
       {"other:WM_CANCELMODE", "other:WM_KILLFOCUS", "other:WM_ENABLE"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Recorded().clear();
    c.action();
    EXPECT_EQ(Changes(), c.expected);
  }
  // The last case left it disabled.
  EnableWindow(other, TRUE);

  // The window made zoomed and hidden.
  HWND zoomed = Top("z", WS_OVERLAPPEDWINDOW | WS_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(zoomed));
  EXPECT_FALSE(IsWindowVisible(zoomed));
  EXPECT_EQ(GetActiveWindow(), other);
  EXPECT_NE(GetFocus(), zoomed);
  RECT max;
  // The maximised rectangle, taken before the window is resized, as the one to compare with later.
  GetWindowRect(zoomed, &max);
  // Resized while hidden (a placement being restored), it is maximised again when shown so.
  SetWindowPos(zoomed, nullptr, 50, 50, 200, 150, SWP_NOZORDER | SWP_NOACTIVATE);
  // The window already counts as zoomed, but its rectangle is now 200x150 at 50,50. A show that
  // did nothing more for a zoomed window would leave it that size. Unlike its creation, this show
  // also activates it.
  ShowWindow(zoomed, SW_SHOWMAXIMIZED);
  RECT now;
  GetWindowRect(zoomed, &now);
  EXPECT_TRUE(EqualRect(&now, &max));
  EXPECT_TRUE(IsWindowVisible(zoomed));
  EXPECT_EQ(GetActiveWindow(), zoomed);
}

// `b` is made last and so is active, with `a` left as the window that can take over.
TEST_F(WindowConform, HidingWithSetWindowPosKeepsActivation) {
  HWND a = Top("a", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND b = Top("b", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_EQ(GetActiveWindow(), b);
  SetWindowPos(b, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_FALSE(IsWindowVisible(b));
  EXPECT_EQ(GetActiveWindow(), b);
  // ShowWindow(SW_HIDE) passes activation on.
  ShowWindow(b, SW_SHOW);
  // Shown again just before, because hiding a window that is already hidden would not test the
  // hand-over.
  ShowWindow(b, SW_HIDE);
  EXPECT_EQ(GetActiveWindow(), a);
}

TEST_F(WindowConform, SetRedrawSwitchesTheVisibleStyle) {
  HWND top = Top("top", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  // A list box has its own window procedure, so the loop below checks a control as well as a
  // window that relies on DefWindowProc. LBS_NOINTEGRALHEIGHT keeps it from shrinking its height
  // to whole lines.
  HWND list = CreateWindow(WC_LISTBOX, "", WS_CHILD | WS_VISIBLE | LBS_NOINTEGRALHEIGHT, 0, 0, 100, 100, top,
                           nullptr, nullptr, nullptr);
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
  // Paints what creation and the added string left invalid; otherwise the update regions checked
  // at the end would not be empty to begin with.
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
  for (HWND w : {top, list}) {
    SendMessage(w, WM_SETREDRAW, FALSE, 0);
    EXPECT_FALSE(GetWindowLong(w, GWL_STYLE) & WS_VISIBLE);
    SendMessage(w, WM_SETREDRAW, TRUE, 0);
    EXPECT_TRUE(GetWindowLong(w, GWL_STYLE) & WS_VISIBLE);
  }
  // Switching redrawing back on paints nothing by itself.
  RECT r;
  // GetUpdateRect answers FALSE when nothing is invalid. A caller that wants the changes drawn has
  // to invalidate the window itself after turning redrawing on.
  EXPECT_FALSE(GetUpdateRect(list, &r, FALSE));
  EXPECT_FALSE(GetUpdateRect(top, &r, FALSE));
}

TEST_F(WindowConform, ParentsAndOwners) {
  HWND a = Top("a", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND b = Top("b", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND popup = Top("popup", WS_POPUP, a);
  HWND child = Child("child", a);
  HWND grandchild = Child("grandchild", child);

  // `got` is worked out when a row is added, while the comparison waits until the end. Each row
  // therefore holds the answer for the styles and owners of that moment and must be added before
  // the next change.
  struct Case {
    const char* name;
    HWND got, want;
  };
  // The windows form the chain grandchild, child, `a`, with `popup` owned by `a` and `b` standing
  // apart.
  std::vector<Case> cases = {
      {"child: its parent", GetParent(child), a},
      {"pop-up: its owner", GetParent(popup), a},
      {"overlapped: none", GetParent(a), nullptr},
      {"root owner of a pop-up is its owner", GetAncestor(popup, GA_ROOTOWNER), a},
      {"root owner of a grandchild is the top", GetAncestor(grandchild, GA_ROOTOWNER), a},
  };
  // Styles changed afterwards decide.
  SetWindowLong(popup, GWL_STYLE, GetWindowLong(popup, GWL_STYLE) & ~WS_POPUP);
  // GetParent goes by the style bits: the parent for WS_CHILD, the owner for WS_POPUP, and null
  // with neither, even though the owner is still set.
  cases.push_back({"owned overlapped window: no parent", GetParent(popup), nullptr});
  cases.push_back({"its root owner is itself: owners of overlapped windows are not followed",
                   GetAncestor(popup, GA_ROOTOWNER), popup});
  cases.push_back({"its GWLP_HWNDPARENT is its owner",
                   reinterpret_cast<HWND>(GetWindowLongPtr(popup, GWLP_HWNDPARENT)), a});
  SetWindowLong(popup, GWL_STYLE, GetWindowLong(popup, GWL_STYLE) | WS_POPUP);
  auto hwndParent = [](HWND h) { return reinterpret_cast<HWND>(GetWindowLongPtr(h, GWLP_HWNDPARENT)); };
  cases.push_back({"child: GWLP_HWNDPARENT is its parent", hwndParent(child), a});
  cases.push_back({"pop-up: GWLP_HWNDPARENT is its owner", hwndParent(popup), a});
  // Only the style changes here; the window stays where it is in the tree. As a pop-up it is asked
  // for its owner, and it has none.
  SetWindowLong(child, GWL_STYLE, (GetWindowLong(child, GWL_STYLE) & ~WS_CHILD) | WS_POPUP);
  cases.push_back({"child made a pop-up answers its owner (none)", GetParent(child), nullptr});
  SetWindowLong(child, GWL_STYLE, GetWindowLong(child, GWL_STYLE) & ~(WS_CHILD | WS_POPUP));
  cases.push_back({"child without WS_CHILD: no parent", GetParent(child), nullptr});
  cases.push_back({"its GWLP_HWNDPARENT is its owner (none)", hwndParent(child), nullptr});
  cases.push_back({"it is its own root", GetAncestor(child, GA_ROOT), child});
  cases.push_back({"and its own root owner", GetAncestor(child, GA_ROOTOWNER), child});
  cases.push_back({"but still sits in its parent", GetAncestor(child, GA_PARENT), a});
  // The climb ends at the first window without WS_CHILD, which is now `child` and no longer `a`.
  cases.push_back({"its child's root stops at it", GetAncestor(grandchild, GA_ROOT), child});
  // Needed further down: with `child` a child again, the root of `grandchild` is `a` once more.
  SetWindowLong(child, GWL_STYLE, GetWindowLong(child, GWL_STYLE) | WS_CHILD);

  // SetParent keeps a pop-up's owner.
  SetParent(popup, b);
  // SetParent changes where the pop-up sits, not who owns it; a null parent then puts it back on
  // the desktop.
  cases.push_back({"re-parented pop-up keeps its owner", GetWindow(popup, GW_OWNER), a});
  SetParent(popup, nullptr);
  cases.push_back({"back on the desktop, still owned", GetWindow(popup, GW_OWNER), a});
  cases.push_back({"and its parent is its owner", GetParent(popup), a});

  // GWLP_HWNDPARENT sets a top-level window's owner (the root of the window given).
  HWND c = Top("c", WS_POPUP);
  // The handle given is a grandchild, but a child window cannot be an owner, so its root `a`
  // becomes the owner. The call returns the previous value, 0 here because `c` was made without an
  // owner.
  LONG_PTR old = SetWindowLongPtr(c, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(grandchild));
  cases.push_back({"GWLP_HWNDPARENT answers the old owner", reinterpret_cast<HWND>(old), nullptr});
  cases.push_back({"and owns by the root", GetWindow(c, GW_OWNER), a});
  cases.push_back({"GetParent follows", GetParent(c), a});
  SetWindowLongPtr(c, GWLP_HWNDPARENT, 0);
  cases.push_back({"owner removed", GetWindow(c, GW_OWNER), nullptr});

  // EXPECT_EQ goes on after a failure, so one run reports every wrong row by its name.
  for (const auto& k : cases) EXPECT_EQ(k.got, k.want) << k.name;

  // WS_POPUP|WS_CHILD without a parent is a top-level pop-up; WS_CHILD alone needs a parent.
  HWND both = Top("both", WS_POPUP | WS_CHILD);
  ASSERT_TRUE(both);
  EXPECT_EQ(GetAncestor(both, GA_PARENT), GetDesktopWindow());
  // Cleared first, so that the code read below must come from the failed creation.
  SetLastError(0);
  EXPECT_EQ(Top("orphan", WS_CHILD), nullptr);
  EXPECT_EQ(GetLastError(), 1406u);  // ERROR_TLW_WITH_WSCHILD
}

}  // namespace
