// Keys typed on a plain X server (no window manager) through the SDL backend: the program's
// active window takes the display's keyboard focus when it is shown, when it is clicked after
// another program took the focus, and a window it opens takes it in turn and gives it back;
// every typed character arrives once, and a key taken before translation types nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>

#include "OtherProgram.h"
#include "PrivateXServer.h"
#include "platform/backend/Backend.h"
#include "platform/platform.h"

namespace {

std::map<HWND, std::string>& Typed() {
  static std::map<HWND, std::string> typed;
  return typed;
}

LRESULT CALLBACK RecordChars(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CHAR) {
    Typed()[hwnd] += char(wParam);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class KeysAndFocus : public ::testing::Test {
 protected:
  void SetUp() override {
    if (PrivateXServer::Display().empty()) GTEST_SKIP() << "no X server could be started (is Xvfb installed?)";
    ASSERT_STREQ(QGetBackend().Name(), "sdl");
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordChars;
    wc.lpszClassName = "KeyRecorder";
    RegisterClass(&wc);
    Typed().clear();
    ASSERT_TRUE(other.Open(PrivateXServer::Display())) << "the X server has no XTEST";
    ASSERT_TRUE(other.HasFocus());
    main = CreateWindowEx(0, "KeyRecorder", "main", WS_POPUP | WS_VISIBLE, 300, 200, 300, 200, nullptr, nullptr,
                          nullptr, nullptr);
    ASSERT_TRUE(main);
    Pump(300);
  }
  void TearDown() override {
    if (IsWindow(main)) DestroyWindow(main);
    Pump(100);
  }

  // Runs the thread's loop a while; a key-down of `eaten` is taken before translation.
  void Pump(DWORD ms, UINT eaten = 0) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
      MSG msg;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_KEYDOWN && msg.wParam == eaten) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
  }

  // Types keys (X key names) and lets the program take them.
  void Type(std::initializer_list<std::initializer_list<const char*>> chords, UINT eaten = 0) {
    for (auto chord : chords) other.Chord(chord);
    Pump(600, eaten);
  }

  HWND main = nullptr;
  OtherProgram other;
};

TEST_F(KeysAndFocus, TheShownWindowTakesTheKeysAndEachCharacterComesOnce) {
  EXPECT_FALSE(other.HasFocus()) << "the shown window did not take the keyboard focus";
  Type({{"6"}, {"0"}, {"a"}, {"Shift_L", "b"}, {"comma"}});
  EXPECT_EQ(Typed()[main], "60aB,");
  EXPECT_FALSE(other.SawPress("6"));
  // A key whose key-down a window takes before translation (as the page frames do to open the
  // keyboard wizard) types nothing.
  Typed().clear();
  Type({{"7"}, {"8"}}, '7');
  EXPECT_EQ(Typed()[main], "8");
}

TEST_F(KeysAndFocus, AClickTakesTheFocusBackFromAnotherProgram) {
  other.TakeFocus();
  Type({{"1"}});
  EXPECT_TRUE(other.SawPress("1"));
  EXPECT_EQ(Typed()[main], "");
  other.Click(350, 250);
  Pump(300);
  EXPECT_FALSE(other.HasFocus());
  Type({{"2"}});
  EXPECT_EQ(Typed()[main], "2");
}

TEST_F(KeysAndFocus, AnOwnedWindowTakesTheFocusInTurnAndGivesItBack) {
  HWND dialog = CreateWindowEx(0, "KeyRecorder", "dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 350, 250, 150, 100,
                               main, nullptr, nullptr, nullptr);
  ASSERT_TRUE(dialog);
  Pump(300);
  Type({{"3"}});
  EXPECT_EQ(Typed()[dialog], "3");
  DestroyWindow(dialog);
  Pump(300);
  Type({{"4"}});
  EXPECT_EQ(Typed()[main], "4");
}

}  // namespace
