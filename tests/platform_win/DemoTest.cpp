// A top-level window with two children, driven by injected mouse and keyboard input as a
// user would: each window sees the messages meant for it.
#include <gtest/gtest.h>

#include "WinTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

std::vector<std::string> SeenBy(HWND hwnd, const std::vector<UINT>& skip) {
  std::vector<std::string> out;
  for (const auto& r : Recorded()) {
    if (r.hwnd != hwnd) continue;
    bool skipped = false;
    for (UINT s : skip) skipped |= s == r.message;
    if (!skipped) out.push_back(MessageName(r.message));
  }
  return out;
}

TEST(Demo, MouseAndKeyboardReachTheRightWindows) {
  ResetWindows();
  HWND top = CreateWindowEx(0, RecorderClass(), "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 100, 100,
                            400, 300, nullptr, nullptr, nullptr, nullptr);
  HWND left = CreateWindowEx(0, RecorderClass(), "left", WS_CHILD | WS_VISIBLE, 0, 0, 150, 100, top,
                             reinterpret_cast<HMENU>(1), nullptr, nullptr);
  HWND right = CreateWindowEx(0, RecorderClass(), "right", WS_CHILD | WS_VISIBLE, 200, 0, 150, 100, top,
                              reinterpret_cast<HMENU>(2), nullptr, nullptr);
  PumpUntilIdle();
  ASSERT_EQ(GetActiveWindow(), top);
  Recorded().clear();

  POINT p{20, 30};
  ClientToScreen(left, &p);
  InjectMouse(p.x, p.y, WM_MOUSEMOVE);
  InjectMouse(p.x, p.y, WM_LBUTTONDOWN);
  InjectMouse(p.x, p.y, WM_LBUTTONUP);
  InjectMouse(p.x, p.y, WM_LBUTTONDOWN);  // a second click in time: a double click
  InjectMouse(p.x, p.y, WM_LBUTTONUP);
  ASSERT_TRUE(PumpUntilIdle());
  const std::vector<UINT> noise = {WM_NCHITTEST, WM_SETCURSOR, WM_PAINT, WM_NCPAINT, WM_ERASEBKGND};
  EXPECT_EQ(SeenBy(left, noise), (std::vector<std::string>{"WM_MOUSEMOVE", "WM_LBUTTONDOWN", "WM_LBUTTONUP",
                                                           "WM_LBUTTONDBLCLK", "WM_LBUTTONUP"}));
  EXPECT_EQ(SeenBy(top, noise), (std::vector<std::string>{"WM_PARENTNOTIFY", "WM_PARENTNOTIFY"}));
  EXPECT_TRUE(SeenBy(right, noise).empty());
  for (const auto& r : Recorded())
    if (r.hwnd == left && r.message == WM_LBUTTONDOWN) {
      EXPECT_EQ(r.lParam, MAKELPARAM(20, 30));  // client coordinates
      EXPECT_EQ(r.wParam, static_cast<WPARAM>(MK_LBUTTON));
    }

  // Keys go to the focus; TranslateMessage makes the characters; text input arrives as GBK.
  SetFocus(right);
  Recorded().clear();
  InjectKey(VK_SHIFT, true);
  InjectKeyPress('A');
  InjectKey(VK_SHIFT, false);
  InjectKeyPress('B');
  InjectText("\xE4\xB8\xAD");  // U+4E2D, GBK D6 D0
  ASSERT_TRUE(PumpUntilIdle());
  std::vector<WPARAM> chars;
  for (const auto& r : Recorded())
    if (r.hwnd == right && r.message == WM_CHAR) chars.push_back(r.wParam);
  EXPECT_EQ(chars, (std::vector<WPARAM>{'A', 'b', 0xD6, 0xD0}));
  EXPECT_EQ(SeenBy(right, noise),
            (std::vector<std::string>{"WM_KEYDOWN", "WM_KEYDOWN", "WM_CHAR", "WM_KEYUP", "WM_KEYUP", "WM_KEYDOWN",
                                      "WM_CHAR", "WM_KEYUP", "WM_CHAR", "WM_CHAR"}));
  EXPECT_TRUE(SeenBy(left, noise).empty());
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);

  // Capture sends every mouse message to its window, wherever the mouse is.
  SetCapture(left);
  Recorded().clear();
  POINT q{10, 10};
  ClientToScreen(right, &q);
  InjectMouse(q.x, q.y, WM_MOUSEMOVE);
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(SeenBy(left, noise), (std::vector<std::string>{"WM_MOUSEMOVE"}));
  EXPECT_TRUE(SeenBy(right, noise).empty());
  ReleaseCapture();
  ResetWindows();
}

}  // namespace
