// Notification-area icons under the SDL backend on X11: with no tray on the desktop an icon is
// refused; a tray that owns the desktop's tray selection is asked to dock a window for it that
// shows the icon's picture and carries its tip; clicks on it reach the icon's window as its
// callback message; a tray that ends leaves no icon on the desktop, and one that comes later
// gets the icons again. All on a private X server, with a tray of the test's own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "OtherProgram.h"
#include "PrivateXServer.h"
#include "platform/backend/Backend.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"

namespace {

constexpr UINT kCallback = WM_USER + 77;

class TrayIcons : public ::testing::Test {
 protected:
  void SetUp() override {
    if (PrivateXServer::Display().empty()) GTEST_SKIP() << "no X server could be started (is Xvfb installed?)";
    ASSERT_STREQ(QGetBackend().Name(), "sdl");
    hwnd = CreateWindowEx(0, "STATIC", "tray owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(hwnd);
    ASSERT_TRUE(other.Open(PrivateXServer::Display())) << "the X server has no XTEST";
    // A 16 by 16 icon, red but for its transparent left column.
    std::vector<DWORD> colour(16 * 16, 0xFF0000);
    std::vector<BYTE> mask(2 * 16, 0);
    for (int y = 0; y < 16; ++y) mask[y * 2] = 0x80, colour[y * 16] = 0;
    ICONINFO ii{TRUE, 0, 0, CreateBitmap(16, 16, 1, 1, mask.data()), CreateBitmap(16, 16, 1, 32, colour.data())};
    icon = CreateIconIndirect(&ii);
    DeleteObject(ii.hbmMask);
    DeleteObject(ii.hbmColor);
    ASSERT_TRUE(icon);
    memset(&nid, 0, sizeof nid);
    nid.cbSize = sizeof nid;
    nid.hWnd = hwnd;
    nid.uID = 3;
    nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    nid.uCallbackMessage = kCallback;
    nid.hIcon = icon;
    strcpy(nid.szTip, "\xd0\xd0\xc7\xe9");  // 行情 in GBK
  }
  void TearDown() override {
    if (hwnd) Shell_NotifyIcon(NIM_DELETE, &nid);
    other.GiveUpTray();
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    if (icon) DestroyIcon(icon);
    PumpUntilIdle();
  }

  // The mouse messages the icon's window got within a while, in order (expected 0: the whole
  // while).
  std::vector<LPARAM> CallbacksWithin(DWORD ms, size_t expected) {
    std::vector<LPARAM> got;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline && (!expected || got.size() < expected)) {
      MSG msg;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == kCallback && msg.hwnd == hwnd && msg.wParam == 3 && msg.lParam != WM_MOUSEMOVE)
          got.push_back(msg.lParam);
        DispatchMessage(&msg);
      }
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return got;
  }

  HWND hwnd = nullptr;
  HICON icon = nullptr;
  NOTIFYICONDATA nid;
  OtherProgram other;
};

TEST_F(TrayIcons, AreRefusedWhereTheDesktopHasNoTray) {
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &nid));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &nid));
  EXPECT_TRUE(QTrayIcons().empty());
}

TEST_F(TrayIcons, DockInTheTrayShowTheirPictureAndTipAndReportClicks) {
  other.TakeTray(600, 600);
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &nid));
  unsigned long docked = other.DockedIcon(3000);
  ASSERT_NE(docked, 0u);
  EXPECT_EQ(other.NameOf(docked), "行情");  // the tip, in UTF-8
  (void)CallbacksWithin(300, 0);  // lets the icon draw itself on its first exposure
  // The tray's notice that it came arrives after the icon was docked to it: no second request.
  EXPECT_EQ(other.DockedIcon(200), 0u) << "the tray is asked twice to hold the icon";
  EXPECT_EQ(other.PixelAt(docked, 11, 11), 0xFF0000u);  // the 16-pixel picture, centred in 22
  EXPECT_EQ(other.PixelAt(docked, 3, 11), 0x808080u);   // the transparent column shows the tray
  EXPECT_EQ(other.PixelAt(docked, 1, 1), 0x808080u);

  other.Click(611, 611);
  other.Click(611, 611);
  EXPECT_EQ(CallbacksWithin(3000, 4),
            (std::vector<LPARAM>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}));

  // A changed tip names the same window; a deleted icon leaves the tray.
  strcpy(nid.szTip, "Quelbo");
  nid.uFlags = NIF_TIP;
  ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &nid));
  EXPECT_EQ(other.NameOf(docked), "Quelbo");
  ASSERT_TRUE(Shell_NotifyIcon(NIM_DELETE, &nid));
  EXPECT_EQ(other.ParentOf(docked), 0u);  // the window is gone
  EXPECT_TRUE(QTrayIcons().empty());
}

TEST_F(TrayIcons, LeaveTheDesktopWithTheirTrayAndComeBackToTheNext) {
  other.TakeTray(600, 600);
  ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &nid));
  unsigned long docked = other.DockedIcon(3000);
  ASSERT_NE(docked, 0u);
  other.GiveUpTray();
  (void)CallbacksWithin(300, 0);
  EXPECT_FALSE(other.IsShown(docked));  // not left standing on the desktop

  other.TakeTray(600, 600);
  (void)CallbacksWithin(300, 0);
  EXPECT_EQ(other.DockedIcon(3000), docked);
}

}  // namespace
