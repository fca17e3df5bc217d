// Hot keys under the SDL backend on X11 work while another program has the focus: the key
// is taken from the desktop (the other program never sees it), whatever Num Lock says; a key
// that another program holds cannot be registered and says why in the run log; and the key
// is given back when it is unregistered or its window is destroyed. Everything runs on a
// private X server, never on the user's desktop.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "OtherProgram.h"
#include "PrivateXServer.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"

namespace {

[[maybe_unused]] ::testing::Environment* const g_xServer = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

class SystemHotKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    if (PrivateXServer::Display().empty()) GTEST_SKIP() << "no X server could be started (is Xvfb installed?)";
    ASSERT_STREQ(QGetBackend().Name(), "sdl");
    ASSERT_TRUE(QHotKeysAreSystemWide());
    hwnd = CreateWindowEx(0, "STATIC", "hot keys", WS_POPUP | WS_VISIBLE, 10, 10, 120, 60, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(hwnd);
    PumpUntilIdle();
    ASSERT_TRUE(other.Open(PrivateXServer::Display())) << "the X server has no XTEST";
  }
  void TearDown() override {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    PumpUntilIdle();
  }

  // The WM_HOTKEY messages that arrive within a while (the X server delivers on its own time).
  std::vector<MSG> HotKeysWithin(DWORD ms, size_t expected) {
    std::vector<MSG> hot;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline && hot.size() < expected) {
      MSG msg;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_HOTKEY) hot.push_back(msg);
        DispatchMessage(&msg);
      }
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    // Anything more would be a double delivery.
    PumpUntilIdle(300);
    MSG msg;
    while (PeekMessage(&msg, nullptr, WM_HOTKEY, WM_HOTKEY, PM_REMOVE)) hot.push_back(msg);
    return hot;
  }

  HWND hwnd = nullptr;
  OtherProgram other;
};

TEST_F(SystemHotKeys, ReachTheRegistrarWhileAnotherProgramHasTheFocus) {
  ASSERT_TRUE(RegisterHotKey(hwnd, 7, MOD_CONTROL | MOD_ALT, 'Q'));
  ASSERT_TRUE(RegisterHotKey(nullptr, 9, MOD_ALT | MOD_NOREPEAT, VK_F9));  // no window: the thread's queue
  struct Press {
    const char* name;
    bool numLock;
    std::initializer_list<const char*> keys;
    const char* key;
    HWND hwnd;
    WPARAM id;
    LPARAM lParam;
  };
  const Press presses[] = {
      {"window", false, {"Control_L", "Alt_L", "q"}, "q", hwnd, 7, MAKELPARAM(MOD_CONTROL | MOD_ALT, 'Q')},
      {"thread", false, {"Alt_L", "F9"}, "F9", nullptr, 9, MAKELPARAM(MOD_ALT, VK_F9)},
      {"window, Num Lock on", true, {"Control_L", "Alt_L", "q"}, "q", hwnd, 7, MAKELPARAM(MOD_CONTROL | MOD_ALT, 'Q')},
  };
  for (const Press& p : presses) {
    if (p.numLock) other.Tap("Num_Lock");
    other.Chord(p.keys);
    std::vector<MSG> hot = HotKeysWithin(5000, 1);
    if (p.numLock) other.Tap("Num_Lock");
    ASSERT_EQ(hot.size(), 1u) << p.name;
    EXPECT_EQ(hot[0].hwnd, p.hwnd) << p.name;
    EXPECT_EQ(hot[0].wParam, p.id) << p.name;
    EXPECT_EQ(hot[0].lParam, p.lParam) << p.name;
    EXPECT_FALSE(other.SawPress(p.key)) << p.name << ": the focused program got the hot key too";
  }
  // Keys without the hot key's modifiers stay with the program that has the focus.
  other.Chord({"Control_L", "q"});
  EXPECT_TRUE(HotKeysWithin(300, 1).empty());
  EXPECT_TRUE(other.SawPress("q"));
  EXPECT_TRUE(UnregisterHotKey(hwnd, 7));
  EXPECT_TRUE(UnregisterHotKey(nullptr, 9));
}

TEST_F(SystemHotKeys, AKeyAnotherProgramHoldsIsRefusedWithAReason) {
  ASSERT_TRUE(other.GrabCtrlAlt("w"));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(RegisterHotKey(hwnd, 3, MOD_CONTROL | MOD_ALT, 'W'));
  DWORD error = GetLastError();
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(error, 1409u);  // ERROR_HOTKEY_ALREADY_REGISTERED
  EXPECT_NE(log.find("hot key Ctrl+Alt+W"), std::string::npos) << log;
  EXPECT_NE(log.find("another program holds it"), std::string::npos) << log;
  // Nothing of the refused key stays registered: once the other program lets it go, it can be had.
  other.UngrabCtrlAlt("w");
  EXPECT_TRUE(RegisterHotKey(hwnd, 3, MOD_CONTROL | MOD_ALT, 'W'));
  EXPECT_TRUE(UnregisterHotKey(hwnd, 3));
}

TEST_F(SystemHotKeys, TheKeyIsGivenBackWhenUnregisteredOrItsWindowIsDestroyed) {
  struct Way {
    const char* name;
    void (*giveBack)(HWND);
  } ways[] = {
      {"unregistered", [](HWND h) { EXPECT_TRUE(UnregisterHotKey(h, 5)); }},
      {"window destroyed", [](HWND h) { DestroyWindow(h); }},
  };
  for (const Way& way : ways) {
    if (!IsWindow(hwnd))
      hwnd = CreateWindowEx(0, "STATIC", "again", WS_POPUP | WS_VISIBLE, 10, 10, 120, 60, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(RegisterHotKey(hwnd, 5, MOD_CONTROL | MOD_ALT, 'E')) << way.name;
    EXPECT_FALSE(other.GrabCtrlAlt("e")) << way.name << ": the key was not taken from the desktop";
    way.giveBack(hwnd);
    PumpUntilIdle();
    EXPECT_TRUE(other.GrabCtrlAlt("e")) << way.name << ": the key was kept";
    other.UngrabCtrlAlt("e");
  }
}

}  // namespace
