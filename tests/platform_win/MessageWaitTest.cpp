// Waiting on kernel objects and the message queue together, and sends answered through a
// callback.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "WinTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

void Drain() {
  MSG m;
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
}

TEST(MsgWait, ObjectsMessagesAndTimeouts) {
  ResetWindows();
  Drain();
  HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);

  // Nothing happens: the time-out.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 20, QS_ALLINPUT), static_cast<DWORD>(WAIT_TIMEOUT));

  // An object signalled from another thread ends the wait with its index.
  std::thread setter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    SetEvent(event);
  });
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 5000, QS_ALLINPUT), static_cast<DWORD>(WAIT_OBJECT_0));
  setter.join();

  // A message posted from another thread ends it with count; only the kinds asked for count.
  DWORD me = GetCurrentThreadId();
  std::thread poster([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    PostThreadMessage(me, WM_USER, 0, 0);
  });
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 5000, QS_POSTMESSAGE), static_cast<DWORD>(WAIT_OBJECT_0 + 1));
  poster.join();
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 20, QS_KEY), static_cast<DWORD>(WAIT_TIMEOUT));
  MSG m;
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER));

  // Injected input counts as input, and no handles at all is a plain wait for messages.
  InjectKeyPress('A');
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_KEY), static_cast<DWORD>(WAIT_OBJECT_0));
  Drain();
  CloseHandle(event);
}

struct Answer {
  std::atomic<int> calls{0};
  std::atomic<DWORD> thread{0};
  LRESULT result = 0;
  ULONG_PTR data = 0;
};
Answer g_answer;

void CALLBACK OnAnswer(HWND, UINT, ULONG_PTR data, LRESULT result) {
  g_answer.result = result;
  g_answer.data = data;
  g_answer.thread = GetCurrentThreadId();
  ++g_answer.calls;
}

LRESULT CALLBACK Doubler(HWND hwnd, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_USER) return static_cast<LRESULT>(wp * 2);
  return DefWindowProc(hwnd, m, wp, lp);
}

TEST(SendMessageCallback, ResultComesBackOnTheSendersLoop) {
  ResetWindows();
  WNDCLASS wc{};
  wc.lpfnWndProc = Doubler;
  wc.lpszClassName = "Doubler";
  RegisterClass(&wc);

  // The window's own thread: the callback runs at once.
  HWND local = CreateWindowEx(0, "Doubler", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  g_answer.calls = 0;
  ASSERT_TRUE(SendMessageCallback(local, WM_USER, 4, 0, OnAnswer, 7));
  EXPECT_EQ(g_answer.calls, 1);
  EXPECT_EQ(g_answer.result, 8);
  DestroyWindow(local);

  // A window of another thread: the send returns at once, and the callback runs on this
  // thread when it next looks at its queue.
  std::atomic<HWND> remote{nullptr};
  std::atomic<bool> stop{false};
  std::thread owner([&] {
    remote = CreateWindowEx(0, "Doubler", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    MSG m;
    while (!stop) {
      while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&m);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    DestroyWindow(remote);
  });
  while (!remote) std::this_thread::yield();
  g_answer.calls = 0;
  ASSERT_TRUE(SendMessageCallback(remote, WM_USER, 21, 0, OnAnswer, 99));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (g_answer.calls == 0 && std::chrono::steady_clock::now() < deadline) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_SENDMESSAGE);
    EXPECT_EQ(g_answer.calls, 0);  // not before this thread looks at its queue
    MSG m;
    PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
  }
  EXPECT_EQ(g_answer.calls, 1);
  EXPECT_EQ(g_answer.result, 42);
  EXPECT_EQ(g_answer.data, 99u);
  EXPECT_EQ(g_answer.thread, GetCurrentThreadId());
  stop = true;
  owner.join();
}

}  // namespace
