// The display stacks the program's windows as the window tree does, on a plain X server without
// a window manager: a window owned by another stays over its owner when the owner changes size
// or is clicked active, also when the owned window belongs to a thread of its own (a download
// window with its own connections).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "OtherProgram.h"
#include "PrivateXServer.h"
#include "platform/backend/Backend.h"
#include "platform/platform.h"

namespace {

// Runs the calling thread's loop a while.
void Pump(DWORD ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < deadline) {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

// Whether the display shows `upper` over `lower` (both shown).
bool Over(const std::vector<std::string>& stacking, const char* upper, const char* lower) {
  auto u = std::find(stacking.begin(), stacking.end(), upper), l = std::find(stacking.begin(), stacking.end(), lower);
  return u != stacking.end() && l != stacking.end() && u > l;
}

std::string Names(const std::vector<std::string>& stacking) {
  std::string out;
  for (const std::string& n : stacking) out += (out.empty() ? "" : " < ") + n;
  return out;
}

constexpr const char* kClass = "StackedWindow";

class DisplayStacking : public ::testing::Test {
 protected:
  void SetUp() override {
    if (PrivateXServer::Display().empty()) GTEST_SKIP() << "no X server could be started (is Xvfb installed?)";
    ASSERT_STREQ(QGetBackend().Name(), "sdl");
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = kClass;
    RegisterClass(&wc);
    ASSERT_TRUE(other.Open(PrivateXServer::Display())) << "the X server has no XTEST";
    owner = CreateWindowEx(0, kClass, "owner", WS_POPUP | WS_VISIBLE, 100, 100, 500, 400, nullptr, nullptr, nullptr,
                           nullptr);
    ASSERT_TRUE(owner);
    Pump(300);
  }
  void TearDown() override {
    stop = true;
    if (worker.joinable()) {
      // The worker's window goes on its own thread, which answers the owner's messages meanwhile.
      while (!done) Pump(20);
      worker.join();
    }
    if (IsWindow(owner)) DestroyWindow(owner);
    Pump(100);
  }

  // A window owned by `owner`, made and run by a thread of its own until the test ends.
  void OpenOwnedOnItsThread() {
    worker = std::thread([this] {
      HWND owned = CreateWindowEx(0, kClass, "owned", WS_POPUP | WS_VISIBLE, 200, 200, 200, 150, owner, nullptr,
                                  nullptr, nullptr);
      made = owned != nullptr;
      tried = true;
      while (!stop) Pump(20);
      if (owned) DestroyWindow(owned);
      done = true;
    });
    while (!tried) Pump(20);
    Pump(300);
  }

  HWND owner = nullptr;
  OtherProgram other;
  std::thread worker;
  std::atomic<bool> tried{false}, made{false}, stop{false}, done{false};
};

TEST_F(DisplayStacking, AnOwnedWindowOfAnotherThreadStaysOverItsOwner) {
  OpenOwnedOnItsThread();
  ASSERT_TRUE(made);
  ASSERT_TRUE(Over(other.Stacking(), "owned", "owner")) << Names(other.Stacking());
  // Grown and shrunk, as a main window is when it is maximised or restored.
  SetWindowPos(owner, nullptr, 0, 0, 700, 560, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Pump(300);
  EXPECT_TRUE(Over(other.Stacking(), "owned", "owner")) << "grown: " << Names(other.Stacking());
  SetWindowPos(owner, nullptr, 0, 0, 450, 380, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Pump(300);
  EXPECT_TRUE(Over(other.Stacking(), "owned", "owner")) << "shrunk: " << Names(other.Stacking());
  // A click on the owner beside the owned window makes the owner active, under what it owns.
  other.Click(130, 130);
  Pump(300);
  EXPECT_EQ(GetActiveWindow(), owner);
  EXPECT_TRUE(Over(other.Stacking(), "owned", "owner")) << "clicked: " << Names(other.Stacking());
}

// A window that is not owned goes under the one clicked, whatever it was before: the rule above
// is the owner's, not a display that never restacks.
TEST_F(DisplayStacking, AWindowNotOwnedGoesUnderTheOneClicked) {
  HWND loose = CreateWindowEx(0, kClass, "loose", WS_POPUP | WS_VISIBLE, 200, 200, 200, 150, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_TRUE(loose);
  Pump(300);
  ASSERT_TRUE(Over(other.Stacking(), "loose", "owner")) << Names(other.Stacking());
  other.Click(130, 130);
  Pump(300);
  EXPECT_TRUE(Over(other.Stacking(), "owner", "loose")) << Names(other.Stacking());
  DestroyWindow(loose);
}

}  // namespace
