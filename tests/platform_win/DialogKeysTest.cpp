// IsDialogMessage gives any window holding controls the keyboard interface of a dialog:
// Tab and Shift+Tab, Enter and Esc as commands, mnemonics.
#include <gtest/gtest.h>

#include "WinTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

class DialogKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindows();
    host_ = CreateWindowEx(0, RecorderClass(), "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                           nullptr, nullptr, nullptr);
    label_ = Child("Static", "&Name:", 0, 9);
    first_ = Child("Edit", "abc", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 10);
    second_ = Child("Edit", "hello", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 11);
    button_ = Child("Button", "&Apply", WS_TABSTOP | BS_PUSHBUTTON, 12);
    other_ = CreateWindowEx(0, RecorderClass(), "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 100, 200, 100, nullptr,
                            nullptr, nullptr, nullptr);
    SetForegroundWindow(host_);
    SetFocus(first_);
    PumpUntilIdle();
    Recorded().clear();
  }
  void TearDown() override { ResetWindows(); }

  HWND Child(const char* cls, const char* text, DWORD style, int id) {
    y_ += 30;
    return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, y_, 120, 24, host_,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }

  // The loop of a window with controls: keys go through IsDialogMessage first.
  void Pump() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (IsDialogMessage(host_, &msg)) continue;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
  void Press(UINT vk, bool shift = false, bool alt = false) {
    if (shift) InjectKey(VK_SHIFT, true);
    if (alt) InjectKey(VK_MENU, true);
    InjectKeyPress(vk);
    if (alt) InjectKey(VK_MENU, false);
    if (shift) InjectKey(VK_SHIFT, false);
    Pump();
  }
  // Command ids the host received.
  std::vector<int> Commands() {
    std::vector<int> out;
    for (const auto& r : Recorded())
      if (r.hwnd == host_ && r.message == WM_COMMAND) out.push_back(LOWORD(r.wParam));
    return out;
  }

  int y_ = 0;
  HWND host_ = nullptr, label_ = nullptr, first_ = nullptr, second_ = nullptr, button_ = nullptr, other_ = nullptr;
};

TEST_F(DialogKeys, TabCyclesOverTabStopsBothWays) {
  ASSERT_EQ(GetFocus(), first_);
  Press(VK_TAB);
  EXPECT_EQ(GetFocus(), second_);
  // An edit tabbed into selects all its text.
  DWORD start = 0, end = 0;
  SendMessage(second_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 5u);
  Press(VK_TAB);
  EXPECT_EQ(GetFocus(), button_);
  Press(VK_TAB);
  EXPECT_EQ(GetFocus(), first_);  // round again, past the label
  Press(VK_TAB, true);
  EXPECT_EQ(GetFocus(), button_);
  Press(VK_TAB, true);
  EXPECT_EQ(GetFocus(), second_);
  // A plain window is not asked for a default button (DM_GETDEFID is WM_USER there).
  for (const auto& r : Recorded()) EXPECT_NE(r.message, static_cast<UINT>(WM_USER));
}

TEST_F(DialogKeys, EnterEscapeAndMnemonicsBecomeCommands) {
  Press(VK_RETURN);
  Press(VK_ESCAPE);
  EXPECT_EQ(Commands(), (std::vector<int>{IDOK, IDCANCEL}));
  // The edit saw neither key as a character.
  char text[32];
  GetWindowText(first_, text, sizeof text);
  EXPECT_STREQ(text, "abc");

  // Alt+A clicks the button; Alt+N passes from the label to the edit after it.
  Recorded().clear();
  Press('A', false, true);
  EXPECT_EQ(Commands(), (std::vector<int>{12}));
  SetFocus(second_);
  Press('N', false, true);
  EXPECT_EQ(GetFocus(), first_);

  // Enter on a focused push button is that button.
  SetFocus(button_);
  Recorded().clear();
  Press(VK_RETURN);
  EXPECT_EQ(Commands(), (std::vector<int>{12}));

  // Typing still reaches the focused edit.
  SetFocus(second_);
  SendMessage(second_, EM_SETSEL, 5, 5);
  Press('X');
  GetWindowText(second_, text, sizeof text);
  EXPECT_STREQ(text, "hellox");
}

TEST_F(DialogKeys, MessagesOfOtherWindowsAreLeftAlone) {
  MSG msg{other_, WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
  EXPECT_FALSE(IsDialogMessage(host_, &msg));
  EXPECT_FALSE(IsDialogMessage(nullptr, &msg));
  EXPECT_FALSE(IsDialogMessage(host_, nullptr));
  EXPECT_EQ(GetFocus(), first_);
}

}  // namespace
