// Queues, sending across threads, nested loops, timers, registered messages, hooks and
// subclassing.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "WinTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

// The window is made without WS_VISIBLE, so painting and activation do not mix into the message
// lists. Tests that need the focus show it themselves.
class Queue : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindows();
    wnd_ = CreateWindowEx(0, RecorderClass(), "w", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    Recorded().clear();
  }
  void TearDown() override { ResetWindows(); }
  HWND wnd_ = nullptr;
};

// Empties the queue, dispatching as it goes, and returns the messages in the order they were
// taken. With a null filter, thread messages and timers are included.
std::vector<UINT> TakeAll(HWND filter = nullptr) {
  std::vector<UINT> got;
  MSG m;
  while (PeekMessage(&m, filter, 0, 0, PM_REMOVE)) {
    got.push_back(m.message);
    DispatchMessage(&m);
  }
  return got;
}

TEST_F(Queue, PeekFiltersAndNoRemove) {
  PostMessage(wnd_, WM_USER, 1, 0);
  PostMessage(wnd_, WM_USER + 2, 2, 0);
  // The queue now holds WM_USER, WM_USER + 2 and a thread message. The range filter takes the
  // second, -1 takes the third, and WM_USER is what remains for TakeAll.
  PostThreadMessage(GetCurrentThreadId(), WM_USER + 1, 3, 0);
  MSG m;
  // A range filter skips over earlier messages and leaves them queued.
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE));
  EXPECT_EQ(m.wParam, 2u);
  // PM_NOREMOVE looks without taking.
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
  // Thread messages have no window; (HWND)-1 asks for them only.
  ASSERT_TRUE(PeekMessage(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 1));
  EXPECT_EQ(m.hwnd, nullptr);
  EXPECT_EQ(TakeAll(), (std::vector<UINT>{WM_USER}));
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(Queue, QuitComesAfterPostedMessages) {
  // PostQuitMessage sets a mark rather than queuing a message, so the WM_USER posted after it
  // still comes out first.
  PostQuitMessage(3);
  PostMessage(wnd_, WM_USER, 0, 0);
  MSG m;
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));
  // GetMessage returns FALSE for WM_QUIT but still fills in the message, with the exit code in
  // wParam.
  EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(m.wParam, 3u);
}

TEST_F(Queue, PostedBeforeTimers) {
  QScopedFakeClock clock;
  SetTimer(wnd_, 1, 50, nullptr);
  // The timer is due at 50, before either message is posted, and still comes last: WM_TIMER is
  // made only when no posted message is waiting.
  clock.Advance(60);
  PostMessage(wnd_, WM_USER, 0, 0);
  PostMessage(wnd_, WM_USER + 1, 0, 0);
  EXPECT_EQ(TakeAll(), (std::vector<UINT>{WM_USER, WM_USER + 1, WM_TIMER}));
  KillTimer(wnd_, 1);
}

TEST_F(Queue, TimersWithAFakeClock) {
  QScopedFakeClock clock;
  ASSERT_EQ(SetTimer(wnd_, 7, 100, nullptr), 7u);
  struct Step {
    DWORD advance;
    int timers;  // WM_TIMER messages expected after the step
  };
  // The clock reads 99, 100, 150, 500, 600 and 600 after the steps. At 500 several periods have
  // passed since the tick at 100, yet they merge into one message, and the next follows 100 later.
  const Step steps[] = {{99, 0}, {1, 1}, {50, 0}, {350, 1} /* late: still one */, {100, 1}, {0, 0}};
  int i = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(i++);
    clock.Advance(s.advance);
    // Cleared after the clock moves and before pumping, so the count belongs to this step alone.
    Recorded().clear();
    PumpUntilIdle();
    int n = 0;
    for (const auto& r : Recorded())
      if (r.message == WM_TIMER) {
        ++n;
        EXPECT_EQ(r.wParam, 7u);
      }
    EXPECT_EQ(n, s.timers);
  }
  // Setting an existing timer again restarts it.
  clock.Advance(90);
  // Set again 90 into its period, the timer starts a full 100 anew. The 20 that follow would have
  // been enough for the old one, so an empty queue proves the restart.
  SetTimer(wnd_, 7, 100, nullptr);
  clock.Advance(20);
  EXPECT_EQ(TakeAll(), std::vector<UINT>{});
  EXPECT_TRUE(KillTimer(wnd_, 7));
  EXPECT_FALSE(KillTimer(wnd_, 7));
  clock.Advance(1000);
  EXPECT_EQ(TakeAll(), std::vector<UINT>{});
  // Ids are pointer-sized: programs use addresses as ids.
  const UINT_PTR big = static_cast<UINT_PTR>(0x123456789ABCull);
  ASSERT_EQ(SetTimer(wnd_, big, 10, nullptr), big);
  clock.Advance(10);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, wnd_, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_EQ(m.wParam, big);
  EXPECT_TRUE(KillTimer(wnd_, big));
}

TEST_F(Queue, TimerProcAndThreadTimers) {
  QScopedFakeClock clock;
  // Static so that the callback, which must be a captureless lambda, can reach it.
  static std::vector<UINT_PTR> fired;
  fired.clear();
  auto proc = [](HWND, UINT, UINT_PTR id, DWORD) { fired.push_back(id); };
  // Without a window the id passed in does not count: the system picks a fresh one and returns it,
  // and that is the id KillTimer needs.
  UINT_PTR a = SetTimer(nullptr, 0, 10, proc);
  UINT_PTR b = SetTimer(nullptr, 0, 10, proc);
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  SetTimer(wnd_, 5, 10, proc);
  clock.Advance(10);
  PumpUntilIdle();
  EXPECT_EQ(fired.size(), 3u);
  KillTimer(nullptr, a);
  KillTimer(nullptr, b);
  // A timer killed after its message was taken is not called back.
  clock.Advance(10);
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  // The message is already out of the queue, so killing the timer cannot withdraw it. The check
  // has to happen when it is dispatched.
  KillTimer(wnd_, 5);
  fired.clear();
  DispatchMessage(&m);
  EXPECT_TRUE(fired.empty());
  // Timers of a destroyed window are gone with it.
  SetTimer(wnd_, 6, 10, nullptr);
  DestroyWindow(wnd_);
  clock.Advance(100);
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

// A nested loop (as a modal dialog or a capture loop runs) ends when its flag is cleared
// by a message it dispatches, and the outer loop goes on with what is left.
TEST_F(Queue, NestedLoopEndsOnFlag) {
  // Both are static because the window procedure below cannot capture locals.
  static bool running;
  static std::vector<std::string> trace;
  trace.clear();
  WNDCLASS wc{};
  wc.lpszClassName = "NestedLoop";
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_USER) {
      trace.push_back("enter");
      running = true;
      // Posted before the loop starts, so the nested loop has something to take and does not block
      // at once.
      PostMessage(h, WM_USER + 2, 0, 0);
      MSG msg;
      while (running && GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
      trace.push_back("leave");
      return 0;
    }
    if (m == WM_USER + 1) {
      trace.push_back("stop");
      // The loop tests the flag only after this dispatch returns, and tests it before GetMessage,
      // so it leaves without waiting for another message.
      running = false;
      return 0;
    }
    if (m == WM_USER + 2) {
      trace.push_back("inner");
      PostMessage(h, WM_USER + 1, 0, 0);
      // Posted behind the stop message, so it is still queued when the nested loop ends. The outer
      // pump delivers it, which is why "after" follows "leave".
      PostMessage(h, WM_USER + 3, 0, 0);
      return 0;
    }
    if (m == WM_USER + 3) {
      trace.push_back("after");
      return 0;
    }
    return DefWindowProc(h, m, w, l);
  };
  RegisterClass(&wc);
  HWND h = CreateWindowEx(0, "NestedLoop", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  PostMessage(h, WM_USER, 0, 0);
  PumpUntilIdle();
  EXPECT_EQ(trace, (std::vector<std::string>{"enter", "inner", "stop", "leave", "after"}));
  DestroyWindow(h);
}

// Another thread sends to a window whose thread sits in a nested loop: the send is handled
// inside that loop and the sender gets the answer.
TEST_F(Queue, SendAcrossThreadsIntoAModalLoop) {
  static std::atomic<DWORD> handledOn{0};
  static bool modal;
  WNDCLASS wc{};
  wc.lpszClassName = "SendTarget";
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_USER) {
      // A window procedure runs on the thread that made the window, whichever thread sends. The id
      // stored here is compared with the main thread's below.
      handledOn = GetCurrentThreadId();
      EXPECT_TRUE(InSendMessage());
      return static_cast<LRESULT>(w * 2);
    }
    // Posted by the worker but handled on the window's own thread, so modal is read and written by
    // one thread and need not be atomic.
    if (m == WM_USER + 1) {
      modal = false;
      return 0;
    }
    return DefWindowProc(h, m, w, l);
  };
  RegisterClass(&wc);
  HWND target = CreateWindowEx(0, "SendTarget", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  std::atomic<LRESULT> answer{0};
  std::thread worker([&] {
    // The worker waits here until the loop below has handled the send. Only then does it post the
    // message that ends the loop, so the answer is ready by that time.
    answer = SendMessage(target, WM_USER, 21, 0);
    PostMessage(target, WM_USER + 1, 0, 0);
  });
  // Set after the worker starts without a race: the handler that clears it can only run once this
  // thread begins to take messages.
  modal = true;
  MSG msg;
  while (modal && GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
  worker.join();
  EXPECT_EQ(answer.load(), 42);
  EXPECT_EQ(handledOn.load(), GetCurrentThreadId());
  EXPECT_FALSE(InSendMessage());
  DestroyWindow(target);
}

// Two threads send to each other's windows: the one waiting for an answer handles the
// send that arrives meanwhile, so neither locks up.
TEST_F(Queue, SendBackWhileWaiting) {
  // Set before the worker starts, so the worker's handler finds a valid window.
  static HWND mainWnd;
  WNDCLASS wc{};
  wc.lpszClassName = "PingPong";
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    // With w = 1 the worker sends 2 to the main window, gets 102 and answers 1020. The main thread
    // is then itself waiting in SendMessage and must handle this send there.
    if (m == WM_USER) return SendMessage(mainWnd, WM_USER + 1, w + 1, 0) * 10;  // on the worker
    if (m == WM_USER + 1) return static_cast<LRESULT>(w + 100);                // on the main thread
    if (m == WM_USER + 2) {
      // PostQuitMessage works on the calling thread, so the quit has to be asked for through a
      // message that the worker handles.
      PostQuitMessage(0);
      return 0;
    }
    return DefWindowProc(h, m, w, l);
  };
  RegisterClass(&wc);
  mainWnd = CreateWindowEx(0, "PingPong", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  std::atomic<HWND> workerWnd{nullptr};
  std::thread worker([&] {
    HWND w = CreateWindowEx(0, "PingPong", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    workerWnd = w;
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
    // A window can be destroyed only by the thread that made it, so the worker does it after its
    // loop.
    DestroyWindow(w);
  });
  while (!workerWnd.load()) std::this_thread::yield();
  EXPECT_EQ(SendMessage(workerWnd, WM_USER, 1, 0), 1020);
  DWORD_PTR result = 0;
  EXPECT_TRUE(SendMessageTimeout(workerWnd, WM_USER, 2, 0, SMTO_NORMAL, 5000, &result));
  // The same path with w = 2: 3 + 100 is 103, times 10 is 1030.
  EXPECT_EQ(result, 1030u);
  PostMessage(workerWnd, WM_USER + 2, 0, 0);
  worker.join();
  DestroyWindow(mainWnd);
}

// A receiver on another thread can answer early (ReplyMessage); notifications do not wait;
// a send that times out before the receiver took it is never handled, since what its
// parameters point to is gone.
TEST_F(Queue, ReplyEarlyNotifyAndTimeOut) {
  static std::atomic<int> handled{0};
  static std::atomic<bool> release{false};
  WNDCLASS wc{};
  wc.lpszClassName = "SlowReceiver";
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_USER) {  // answers, then goes on working
      // The first reply releases the sender with 7. The second fails because the answer has been
      // given, and the 9 returned at the end goes nowhere.
      EXPECT_TRUE(ReplyMessage(7));
      EXPECT_FALSE(ReplyMessage(8));
      while (!release.load()) std::this_thread::yield();
      return 9;
    }
    if (m == WM_USER + 1) {
      ++handled;
      *reinterpret_cast<int*>(l) = 1;
      return 0;
    }
    if (m == WM_USER + 2) {
      EXPECT_FALSE(InSendMessage());  // a notification has no waiting sender
      ++handled;
      return 0;
    }
    if (m == WM_USER + 3) {
      PostQuitMessage(0);
      return 0;
    }
    return DefWindowProc(h, m, w, l);
  };
  RegisterClass(&wc);
  std::atomic<HWND> target{nullptr};
  // busy asks the worker to stop taking messages, deaf says that it has, and pump lets it go on.
  // Waiting for deaf makes sure the timed send below finds nobody listening.
  std::atomic<bool> busy{false}, deaf{false}, pump{false};
  std::thread worker([&] {
    HWND w = CreateWindowEx(0, "SlowReceiver", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    target = w;
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) {
      DispatchMessage(&msg);
      // Looked at only after a dispatch, so a message is needed to bring the worker here; the
      // WM_NULL posted below does that.
      if (busy.load()) {  // deaf for a while
        deaf = true;
        while (!pump.load()) std::this_thread::yield();
      }
    }
    DestroyWindow(w);
  });
  while (!target.load()) std::this_thread::yield();

  // The procedure spins on release, which is still false, so this call can return only because of
  // the early reply.
  EXPECT_EQ(SendMessage(target, WM_USER, 0, 0), 7);  // back before the procedure ends
  release = true;

  handled = 0;
  busy = true;
  PostMessage(target, WM_NULL, 0, 0);
  while (!deaf.load()) std::this_thread::yield();
  {
    int flag = 0;
    // A marker value, to show that a send that times out leaves the result untouched.
    DWORD_PTR result = 99;
    // flag lives only in this block. Handling the message after the sender gave up would write
    // into a dead stack slot, so the send must be withdrawn.
    EXPECT_FALSE(SendMessageTimeout(target, WM_USER + 1, 0, reinterpret_cast<LPARAM>(&flag), SMTO_NORMAL, 50, &result));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    EXPECT_EQ(result, 99u);
  }
  busy = false;
  pump = true;
  EXPECT_TRUE(SendNotifyMessage(target, WM_USER + 2, 0, 0));
  DWORD_PTR r = 0;
  // Sent after the notification, so its answer means the notification has been handled and the
  // count below is final.
  EXPECT_TRUE(SendMessageTimeout(target, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &r));  // the queue has moved on
  EXPECT_EQ(handled.load(), 1);  // the notification, not the withdrawn send
  PostMessage(target, WM_USER + 3, 0, 0);
  worker.join();
}

// An object that a thread destroys after its window-system state (as a library unloaded at
// exit does) may still make, message and destroy a window without touching freed state.
TEST_F(Queue, WindowsStillWorkAfterTheThreadsStateIsGone) {
  // The destructor reports through this, as it runs while the thread ends and outlives anything
  // the thread could return. It is read only after the join.
  static bool s_destroyed;
  s_destroyed = false;
  struct UsesWindowsLast {
    ~UsesWindowsLast() {
      HWND hwnd = CreateWindowEx(0, RecorderClass(), "late", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
      PostMessage(hwnd, WM_USER, 0, 0);
      MSG msg;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
      // True only if the late window was really made and destroyed: DestroyWindow fails on a null
      // handle.
      s_destroyed = DestroyWindow(hwnd) != FALSE;
    }
  };
  std::thread([] {
    // Made before the thread's window-system state, so destroyed after it.
    thread_local UsesWindowsLast late;
    (void)late;
    HWND hwnd = CreateWindowEx(0, RecorderClass(), "w", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(hwnd, nullptr);
  }).join();
  EXPECT_TRUE(s_destroyed);
}

TEST_F(Queue, PostFromOtherThreadsWakesGetMessage) {
  // The main thread may already be waiting in GetMessage when a post arrives, so each post has to
  // wake it.
  std::thread poster([&] {
    for (int i = 0; i < 100; ++i) PostMessage(wnd_, WM_USER, i, 0);
    PostMessage(wnd_, WM_USER + 1, 0, 0);
  });
  std::vector<WPARAM> seen;
  MSG m;
  while (GetMessage(&m, nullptr, 0, 0)) {
    // The end marker is posted last by the same thread, and posts from one thread keep their
    // order, so the 100 values are in when it shows up.
    if (m.message == WM_USER + 1) break;
    if (m.message == WM_USER) seen.push_back(m.wParam);
  }
  poster.join();
  ASSERT_EQ(seen.size(), 100u);
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], i);
}

TEST(RegisteredMessages, OneNumberPerName) {
  UINT a = RegisterWindowMessage("QEV Comm Data");
  UINT b = RegisterWindowMessage("qev comm data");
  UINT c = RegisterWindowMessage("QEV_PARENT_MSG");
  EXPECT_GE(a, 0xC000u);
  // Registered messages lie between 0xC000 and 0xFFFF, clear of WM_USER and WM_APP numbers. Names
  // are matched without regard to case, and an empty name is refused with 0.
  EXPECT_LE(a, 0xFFFFu);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

// ---- Hooks ----

struct HookLog {
  static std::vector<std::string>& Get() {
    static std::vector<std::string> v;
    return v;
  }
};
HHOOK g_older, g_newer;
bool g_newerEats, g_olderEats;

// Returning nonzero without calling the next hook swallows the key; passing it on lets the rest of
// the chain decide.
LRESULT CALLBACK OlderHook(int code, WPARAM w, LPARAM l) {
  HookLog::Get().push_back("older");
  if (g_olderEats) return 1;
  return CallNextHookEx(g_older, code, w, l);
}
// Installed last, so it is called first. When it eats the key, OlderHook is not called at all, as
// the second case expects.
LRESULT CALLBACK NewerHook(int code, WPARAM w, LPARAM l) {
  HookLog::Get().push_back("newer");
  if (g_newerEats) return 1;
  return CallNextHookEx(g_newer, code, w, l);
}

TEST_F(Queue, KeyboardHookChain) {
  struct Case {
    bool newerEats, olderEats;
    std::vector<std::string> hooks;
    bool keyArrives;
  };
  const Case cases[] = {
      {false, false, {"newer", "older"}, true},
      {true, false, {"newer"}, false},
      {false, true, {"newer", "older"}, false},
  };
  ShowWindow(wnd_, SW_SHOW);
  // Keys go to the focus window, and the fixture's window starts hidden, so it is shown and given
  // the focus first.
  SetFocus(wnd_);
  g_older = SetWindowsHookEx(WH_KEYBOARD, OlderHook, nullptr, GetCurrentThreadId());
  g_newer = SetWindowsHookEx(WH_KEYBOARD, NewerHook, nullptr, GetCurrentThreadId());
  for (const auto& c : cases) {
    g_newerEats = c.newerEats;
    g_olderEats = c.olderEats;
    HookLog::Get().clear();
    Recorded().clear();
    InjectKey(VK_F5, true);
    PumpUntilIdle();
    EXPECT_EQ(HookLog::Get(), c.hooks);
    bool arrived = false;
    for (const auto& r : Recorded()) arrived |= r.message == WM_KEYDOWN && r.wParam == VK_F5;
    EXPECT_EQ(arrived, c.keyArrives);
    // Lets the key go so that the next press is a fresh one. The hooks run for the release too,
    // but the log is cleared at the start of each case.
    InjectKey(VK_F5, false);
    PumpUntilIdle();
  }
  EXPECT_TRUE(UnhookWindowsHookEx(g_newer));
  EXPECT_TRUE(UnhookWindowsHookEx(g_older));
  // The handle died with the first call, so a second one must fail.
  EXPECT_FALSE(UnhookWindowsHookEx(g_older));
  HookLog::Get().clear();
  InjectKeyPress(VK_F5);
  PumpUntilIdle();
  EXPECT_TRUE(HookLog::Get().empty());
}

TEST_F(Queue, CbtHookCanRefuseCreation) {
  static HHOOK hook;
  hook = SetWindowsHookEx(
      WH_CBT,
      [](int code, WPARAM w, LPARAM l) -> LRESULT {
        if (code == HCBT_CREATEWND) {
          auto* cbt = reinterpret_cast<CBT_CREATEWND*>(l);
          // The title may be null, and std::string must not be built from a null pointer.
          // Returning 1 makes CreateWindowEx give back null.
          if (cbt->lpcs->lpszName && std::string(cbt->lpcs->lpszName) == "refused") return 1;
        }
        return CallNextHookEx(hook, code, w, l);
      },
      nullptr, GetCurrentThreadId());
  EXPECT_EQ(CreateWindowEx(0, RecorderClass(), "refused", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  HWND ok = CreateWindowEx(0, RecorderClass(), "fine", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(ok, nullptr);
  UnhookWindowsHookEx(hook);
  DestroyWindow(ok);
}

TEST_F(Queue, CallWndProcHookSeesSentMessages) {
  static std::vector<UINT> seen;
  seen.clear();
  HHOOK h = SetWindowsHookEx(
      WH_CALLWNDPROC,
      [](int code, WPARAM w, LPARAM l) -> LRESULT {
        seen.push_back(reinterpret_cast<CWPSTRUCT*>(l)->message);
        // CallNextHookEx ignores its first argument, so null will do here.
        return CallNextHookEx(nullptr, code, w, l);
      },
      nullptr, GetCurrentThreadId());
  SendMessage(wnd_, WM_USER + 2, 0, 0);
  UnhookWindowsHookEx(h);
  // Sent after the hook is gone, so it must not join the list.
  SendMessage(wnd_, WM_USER + 1, 0, 0);
  EXPECT_EQ(seen, std::vector<UINT>{WM_USER + 2});
}

// ---- Subclassing ----

WNDPROC g_base;
LRESULT CALLBACK SubProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // Answered without calling g_base, so the recorder underneath does not see WM_USER.
  if (m == WM_USER) return 42;
  return CallWindowProc(g_base, h, m, w, l);
}

TEST_F(Queue, SubclassAndUnsubclass) {
  // SetWindowLongPtr returns the former procedure. It must be kept, both to pass messages on and
  // to put it back later.
  g_base = reinterpret_cast<WNDPROC>(SetWindowLongPtr(wnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubProc)));
  ASSERT_NE(g_base, nullptr);
  EXPECT_EQ(GetWindowLongPtr(wnd_, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(SubProc));
  EXPECT_EQ(SendMessage(wnd_, WM_USER, 0, 0), 42);
  EXPECT_TRUE(Recorded().empty());  // the subclass answered alone
  SetWindowText(wnd_, "renamed");   // other messages reach the original procedure
  char buf[32];
  GetWindowText(wnd_, buf, sizeof buf);
  EXPECT_STREQ(buf, "renamed");
  EXPECT_FALSE(Recorded().empty());
  SetWindowLongPtr(wnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_base));
  EXPECT_EQ(SendMessage(wnd_, WM_USER, 0, 0), 0);
  // Posted messages find the current procedure when dispatched.
  PostMessage(wnd_, WM_USER, 0, 0);
  // The procedure changes between the post and the dispatch. The 42 below shows it is looked up at
  // dispatch, not stored with the message.
  SetWindowLongPtr(wnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubProc));
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, wnd_, 0, 0, PM_REMOVE));
  EXPECT_EQ(DispatchMessage(&m), 42);
}

TEST_F(Queue, WindowDataAndProperties) {
  WNDCLASS wc{};
  wc.lpszClassName = "WithExtra";
  wc.lpfnWndProc = DefWindowProc;
  // Room for two 8-byte values, at offsets 0 and 8. A value at 12 would end at 20, past the 16
  // bytes, so reading there gives 0.
  wc.cbWndExtra = 16;
  RegisterClass(&wc);
  HWND h = CreateWindowEx(0, "WithExtra", "x", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(SetWindowLongPtr(h, 8, 0x1234567890LL), 0);
  EXPECT_EQ(GetWindowLongPtr(h, 8), 0x1234567890LL);
  EXPECT_EQ(GetWindowLongPtr(h, 12), 0);  // out of the extra bytes
  SetWindowLongPtr(h, GWLP_USERDATA, 77);
  EXPECT_EQ(GetWindowLongPtr(h, GWLP_USERDATA), 77);
  EXPECT_TRUE(SetProp(h, "Tag", reinterpret_cast<HANDLE>(5)));
  // Property names ignore case, so one entry answers to "Tag", "tag" and "TAG".
  EXPECT_EQ(GetProp(h, "tag"), reinterpret_cast<HANDLE>(5));
  EXPECT_EQ(RemoveProp(h, "TAG"), reinterpret_cast<HANDLE>(5));
  EXPECT_EQ(GetProp(h, "Tag"), nullptr);
  char cls[32];
  // The length returned leaves out the closing null: "WithExtra" has 9 letters.
  EXPECT_EQ(GetClassName(h, cls, sizeof cls), 9);
  EXPECT_STREQ(cls, "WithExtra");
  WNDCLASS back{};
  EXPECT_TRUE(GetClassInfo(nullptr, "withextra", &back));
  EXPECT_EQ(back.cbWndExtra, 16);
  EXPECT_EQ(RegisterClass(&wc), 0);  // already there
  DestroyWindow(h);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(GetWindowLongPtr(h, GWLP_USERDATA), 0);
}

}  // namespace
