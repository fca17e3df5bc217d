// Another thread changes what a UI thread reads while that thread runs its loop: the timers of
// its windows, and the children of its dialog. Without the locks these races corrupt the
// lists (the sanitizers catch the use of a freed vector or node).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/platform.h"

namespace {

void PumpWhile(const std::atomic<bool>& running) {
  MSG msg;
  while (running) {
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    std::this_thread::yield();
  }
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
}

TEST(CrossThread, TimersSetFromAnotherThreadWhileTheOwnerSetsAndRunsItsOwn) {
  HWND wnd = CreateWindow("Static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(wnd, nullptr);
  constexpr int kEach = 3000;
  std::atomic<bool> running{true};
  std::thread other([&] {
    for (int i = 0; i < kEach; ++i) SetTimer(wnd, UINT_PTR(100000 + i), 1000000, nullptr);
    running = false;
  });
  MSG msg;
  for (int i = 0; i < kEach; ++i) {
    SetTimer(wnd, UINT_PTR(1 + i), 1000000, nullptr);
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  }
  PumpWhile(running);
  other.join();
  // No timer of either thread was lost in the list they share.
  int alive = 0;
  for (int i = 0; i < kEach; ++i) {
    alive += KillTimer(wnd, UINT_PTR(1 + i)) ? 1 : 0;
    alive += KillTimer(wnd, UINT_PTR(100000 + i)) ? 1 : 0;
  }
  EXPECT_EQ(alive, 2 * kEach);
  DestroyWindow(wnd);
}

TEST(CrossThread, DialogNavigationWhileAnotherThreadAddsAndRemovesControls) {
  HWND dlg = CreateWindowEx(WS_EX_CONTROLPARENT, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                            nullptr, nullptr, nullptr);
  ASSERT_NE(dlg, nullptr);
  HWND first = CreateWindow("Button", "a", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP, 0, 0, 20, 20, dlg,
                            HMENU(1), nullptr, nullptr);
  HWND second = CreateWindow("Button", "b", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 30, 0, 20, 20, dlg, HMENU(2),
                             nullptr, nullptr);
  std::atomic<bool> running{true};
  std::thread other([&] {
    for (int i = 0; i < 300; ++i) {
      HWND extra = CreateWindow("Button", "x", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 60, 0, 20, 20, dlg,
                                reinterpret_cast<HMENU>(INT_PTR(100 + i)), nullptr, nullptr);
      DestroyWindow(extra);
    }
    running = false;
  });
  MSG msg;
  while (running) {
    EXPECT_NE(GetNextDlgTabItem(dlg, first, FALSE), nullptr);
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  }
  other.join();
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  EXPECT_EQ(GetNextDlgTabItem(dlg, first, FALSE), second);
  DestroyWindow(dlg);
}

}  // namespace
