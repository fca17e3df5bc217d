// Top-level windows made, shown, moved and destroyed by two UI threads at once, each with
// its own queue: the screen they share stays whole.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr int kRounds = 80;

std::atomic<int> g_failures{0};

void Pump() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

// Runs the calling thread's loop, waiting for messages, until `done` is set.
void PumpUntil(HANDLE done) {
  while (MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) Pump();
}

UINT WindowsOnThisThread(LPVOID param) {
  int seed = static_cast<int>(reinterpret_cast<intptr_t>(param));
  for (int i = 0; i < kRounds; ++i) {
    // Popups take their first image from the screen beneath them; the overlapped ones do not.
    DWORD style = (i % 2 ? WS_POPUP : WS_OVERLAPPEDWINDOW);
    HWND a = CreateWindowEx(0, "TwoThreadsWnd", "a", style, 10 * seed, 10 * seed, 60 + i % 7, 40, nullptr, nullptr,
                            nullptr, nullptr);
    HWND b = CreateWindowEx(WS_EX_TOPMOST, "TwoThreadsWnd", "b", WS_POPUP, 5, 5 + seed, 30, 30 + i % 5, nullptr,
                            nullptr, nullptr, nullptr);
    if (!a || !b) {
      ++g_failures;
      return 1;
    }
    ShowWindow(a, SW_SHOW);
    ShowWindow(b, SW_SHOWNOACTIVATE);
    Pump();
    SetWindowPos(a, HWND_TOP, 20 + i % 13, 15 + seed, 70 + i % 11, 50, SWP_NOACTIVATE);
    MoveWindow(b, 40 + seed, 30 + i % 9, 35, 25, TRUE);
    // Drawing on the screen, and reading it back, compose every window of both threads.
    if (HDC screen = GetDC(nullptr)) {
      PatBlt(screen, i % 50, seed, 8, 8, DSTINVERT);
      ReleaseDC(nullptr, screen);
    }
    Pump();
    SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(a, SW_HIDE);
    DestroyWindow(b);
    DestroyWindow(a);
    Pump();
  }
  return 0;
}

TEST(TwoUiThreads, MakeShowMoveAndDestroyWindowsAtOnce) {
  WNDCLASS wc{};
  wc.lpszClassName = "TwoThreadsWnd";
  wc.lpfnWndProc = DefWindowProc;
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  RegisterClass(&wc);
  g_failures = 0;
  CWinThread* threads[2];
  for (int t = 0; t < 2; ++t) {
    threads[t] = AfxBeginThread(WindowsOnThisThread, reinterpret_cast<LPVOID>(intptr_t(t + 1)),
                                THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(threads[t], nullptr);
    threads[t]->m_bAutoDelete = FALSE;
  }
  for (CWinThread* t : threads) t->ResumeThread();
  // The main thread shows the screen meanwhile, as the input thread does.
  for (int i = 0; i < kRounds; ++i) {
    if (HDC screen = GetDC(nullptr)) ReleaseDC(nullptr, screen);
    Pump();
  }
  for (CWinThread* t : threads) {
    EXPECT_EQ(WaitForSingleObject(t->m_hThread, 60000), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeThread(t->m_hThread, &code);
    EXPECT_EQ(code, 0u);
    delete t;
  }
  EXPECT_EQ(g_failures.load(), 0);
  EXPECT_EQ(FindWindow("TwoThreadsWnd", nullptr), nullptr) << "every window made was destroyed";
}

// A thread that ends with a message sent to it not yet taken releases the sender with 0 (the
// sender found the window just before the thread went), rather than leaving it waiting.
struct Ending {
  HANDLE ready = nullptr;
  HWND hwnd = nullptr;
};

UINT EndWithASendWaiting(LPVOID param) {
  auto* e = static_cast<Ending*>(param);
  e->hwnd = CreateWindowEx(0, "TwoThreadsAnswer", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  SetEvent(e->ready);
  // Returns once the send is queued, without taking it.
  MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_SENDMESSAGE);
  return 0;
}

TEST(TwoUiThreads, SendToAThreadThatEndsReturnsZero) {
  WNDCLASS wc{};
  wc.lpszClassName = "TwoThreadsAnswer";
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    return m == WM_USER ? 7 : DefWindowProc(h, m, w, l);
  };
  RegisterClass(&wc);
  Ending e;
  e.ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  CWinThread* t = AfxBeginThread(EndWithASendWaiting, &e, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(t, nullptr);
  t->m_bAutoDelete = FALSE;
  t->ResumeThread();
  ASSERT_EQ(WaitForSingleObject(e.ready, 60000), WAIT_OBJECT_0);
  ASSERT_NE(e.hwnd, nullptr);
  // The bound only turns a sender left waiting into a failure instead of a hang.
  DWORD_PTR result = 99;
  EXPECT_NE(SendMessageTimeout(e.hwnd, WM_USER, 0, 0, SMTO_BLOCK, 60000, &result), 0);
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(WaitForSingleObject(t->m_hThread, 60000), WAIT_OBJECT_0);
  delete t;
  CloseHandle(e.ready);
  EXPECT_FALSE(IsWindow(e.hwnd));
}


// Every cross-thread send returns the receiver's own answer, with several senders at once:
// the answer is stored before the sender is let go, never read before it is written.
struct Answering {
  HANDLE ready = nullptr;
  HANDLE done = nullptr;
  HWND hwnd = nullptr;
};

UINT AnswerUntilDone(LPVOID param) {
  auto* a = static_cast<Answering*>(param);
  a->hwnd = CreateWindowEx(0, "TwoThreadsEcho", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  SetEvent(a->ready);
  PumpUntil(a->done);
  DestroyWindow(a->hwnd);
  return 0;
}

TEST(TwoUiThreads, EverySendAcrossThreadsGetsItsOwnAnswer) {
  WNDCLASS wc{};
  wc.lpszClassName = "TwoThreadsEcho";
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    return m == WM_USER + 1 ? static_cast<LRESULT>(w * 3 + 1) : DefWindowProc(h, m, w, l);
  };
  RegisterClass(&wc);
  Answering a;
  a.ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  a.done = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  CWinThread* receiver = AfxBeginThread(AnswerUntilDone, &a, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(receiver, nullptr);
  receiver->m_bAutoDelete = FALSE;
  receiver->ResumeThread();
  ASSERT_EQ(WaitForSingleObject(a.ready, 60000), WAIT_OBJECT_0);
  std::atomic<int> wrong{0};
  std::vector<std::thread> senders;
  for (int s = 0; s < 3; ++s)
    senders.emplace_back([&, s] {
      for (WPARAM i = 0; i < 3000; ++i) {
        WPARAM w = i * 4 + s;
        if (SendMessage(a.hwnd, WM_USER + 1, w, 0) != static_cast<LRESULT>(w * 3 + 1)) ++wrong;
      }
    });
  for (auto& t : senders) t.join();
  EXPECT_EQ(wrong.load(), 0);
  SetEvent(a.done);
  EXPECT_EQ(WaitForSingleObject(receiver->m_hThread, 60000), WAIT_OBJECT_0);
  delete receiver;
  CloseHandle(a.ready);
  CloseHandle(a.done);
}


// A window of one thread invalidated by another while it paints: what came after the paint
// began is painted by a WM_PAINT of its own, erased first, and the painting thread is woken
// for it from its wait (a download window on its own thread, covered and uncovered by the main
// thread's windows while it paints).
struct RacedPaint {
  HANDLE painting = nullptr;     // the first paint has begun
  HANDLE invalidated = nullptr;  // the other thread has invalidated the window
  HANDLE done = nullptr;
  HWND hwnd = nullptr;
  std::atomic<int> paints{0};
  std::atomic<int> erases{0};
};
RacedPaint* g_raced = nullptr;

LRESULT CALLBACK RacedPaintProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ERASEBKGND) {
    ++g_raced->erases;
    return 1;
  }
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    if (++g_raced->paints == 1) {
      SetEvent(g_raced->painting);
      WaitForSingleObject(g_raced->invalidated, 60000);
    }
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProc(h, m, w, l);
}

UINT PaintUntilDone(LPVOID param) {
  auto* r = static_cast<RacedPaint*>(param);
  r->hwnd = CreateWindowEx(0, "TwoThreadsPaint", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr, nullptr,
                           nullptr);
  PumpUntil(r->done);
  DestroyWindow(r->hwnd);
  return 0;
}

TEST(TwoUiThreads, AnInvalidationWhileAnotherThreadPaintsIsPaintedNext) {
  WNDCLASS wc{};
  wc.lpszClassName = "TwoThreadsPaint";
  wc.lpfnWndProc = RacedPaintProc;
  RegisterClass(&wc);
  RacedPaint r;
  g_raced = &r;
  r.painting = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  r.invalidated = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  r.done = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  CWinThread* painter = AfxBeginThread(PaintUntilDone, &r, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(painter, nullptr);
  painter->m_bAutoDelete = FALSE;
  painter->ResumeThread();
  ASSERT_EQ(WaitForSingleObject(r.painting, 60000), WAIT_OBJECT_0);
  EXPECT_TRUE(InvalidateRect(r.hwnd, nullptr, TRUE));
  SetEvent(r.invalidated);
  for (int i = 0; i < 500 && r.paints < 2; ++i) Sleep(10);
  EXPECT_EQ(r.paints.load(), 2) << "the invalidation made during the paint was not painted";
  EXPECT_EQ(r.erases.load(), 2);
  // Invalidated while its thread waits for messages, the window paints without other input.
  Sleep(50);
  EXPECT_TRUE(InvalidateRect(r.hwnd, nullptr, TRUE));
  for (int i = 0; i < 500 && r.paints < 3; ++i) Sleep(10);
  EXPECT_EQ(r.paints.load(), 3) << "the waiting thread did not paint what another thread invalidated";
  SetEvent(r.done);
  EXPECT_EQ(WaitForSingleObject(painter->m_hThread, 60000), WAIT_OBJECT_0);
  delete painter;
  g_raced = nullptr;
  for (HANDLE h : {r.painting, r.invalidated, r.done}) CloseHandle(h);
}

}  // namespace
