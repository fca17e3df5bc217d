// What a thread's end does to its windows and its queue: the windows destroyed at its end
// still answer sends while the thread waits on its own, no window made at or after its end
// outlives the thread, and one ended thread's posts stay its own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "WinTestUtil.h"

namespace {
HWND g_endMain, g_w1, g_w2;
std::atomic<int> g_endHandled{0};
BOOL g_endSentOk = -1;
LRESULT CALLBACK EndMainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_USER + 1) {
    DWORD_PTR r = 0;
    g_endSentOk = SendMessageTimeout(g_w2, WM_USER + 2, 0, 0, SMTO_NORMAL, 3000, &r) != 0;
    g_endHandled = 1;
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}
LRESULT CALLBACK EndThreadProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_DESTROY && h == g_w1) SendMessage(g_endMain, WM_USER + 1, 0, 0);
  if (m == WM_USER + 2) return 7;
  return DefWindowProc(h, m, w, l);
}
const char* EndClass(const char* name, WNDPROC p) {
  WNDCLASS wc{};
  wc.lpfnWndProc = p;
  wc.lpszClassName = name;
  RegisterClass(&wc);
  return name;
}

// A thread's windows destroyed at its end still answer what is sent to them meanwhile: a
// thread waiting on its own send serves the sends made to it.
TEST(ThreadEnd, WindowsDestroyedAtThreadEndStillServeSends) {
  ResetWindows();
  g_endMain = CreateWindowEx(0, EndClass("ThreadEndMain", EndMainProc), "m", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  std::thread t([] {
    g_w1 = CreateWindowEx(0, EndClass("ThreadEndT", EndThreadProc), "w1", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    g_w2 = CreateWindowEx(0, "ThreadEndT", "w2", WS_CHILD, 0, 0, 5, 5, g_w1, nullptr, nullptr, nullptr);
  });
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  MSG msg;
  while (!g_endHandled && std::chrono::steady_clock::now() < end) {
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  t.join();
  EXPECT_EQ(g_endHandled, 1);
  EXPECT_EQ(g_endSentOk, TRUE) << "the ending thread did not answer a send while it waited on its own send";
  DestroyWindow(g_endMain);
}

// A window made by an object destroyed after the thread's state is not left behind.
TEST(ThreadEnd, LateWindowIsNotLeftBehind) {
  static HWND s_late;
  struct Late {
    ~Late() { s_late = CreateWindowEx(0, "ThreadEndT", "late", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr); }
  };
  std::thread([] {
    thread_local Late late;
    (void)late;
    CreateWindowEx(0, EndClass("ThreadEndT", EndThreadProc), "w", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }).join();
  ASSERT_NE(s_late, nullptr);
  EXPECT_FALSE(IsWindow(s_late)) << "window of an ended thread still exists";
}

// A window made by another window's WM_DESTROY while the thread's windows are destroyed at
// its end goes with them.
TEST(ThreadEnd, WindowMadeWhileTheWindowsGoIsNotLeftBehind) {
  static HWND s_made;
  struct Maker {
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
      if (m == WM_DESTROY)
        s_made = CreateWindowEx(0, "ThreadEndT", "made", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
      return DefWindowProc(h, m, w, l);
    }
  };
  std::thread([] {
    EndClass("ThreadEndT", EndThreadProc);
    CreateWindowEx(0, EndClass("ThreadEndMaker", Maker::Proc), "maker", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                   nullptr, nullptr);
  }).join();
  ASSERT_NE(s_made, nullptr);
  EXPECT_FALSE(IsWindow(s_made)) << "a window made at the thread's end outlived it";
}

// What one ended thread posts to itself is not taken by another ended thread.
TEST(ThreadEnd, PostsOfEndedThreadsStayApart) {
  static UINT s_got;
  struct Poster {
    ~Poster() { PostMessage(nullptr, WM_USER + 55, 1, 0); }
  };
  struct Taker {
    ~Taker() {
      MSG m;
      s_got = PeekMessage(&m, nullptr, 0, 0, PM_REMOVE) ? m.message : 0;
    }
  };
  std::thread([] {
    thread_local Poster p;
    (void)p;
    CreateWindowEx(0, EndClass("ThreadEndT", EndThreadProc), "a", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                   nullptr);
  }).join();
  std::thread([] {
    thread_local Taker k;
    (void)k;
    CreateWindowEx(0, EndClass("ThreadEndT", EndThreadProc), "b", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                   nullptr);
  }).join();
  EXPECT_NE(s_got, UINT(WM_USER + 55)) << "thread B took thread A's posted message";
}
}  // namespace
