/*
 * Checks the tray's bookkeeping: Shell_NotifyIcon adds, changes and deletes entries, and
 * QTrayIcons shows what is kept. An entry is identified by its window and id together.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/platform.h"

namespace {

// Fills every field whatever the flags say, so the tests can tell which ones the call takes over.
// The zeroed struct ends the tip, since strncpy stops one byte short of the array.
NOTIFYICONDATA Icon(HWND w, UINT id, UINT flags, const char* tip = "") {
  NOTIFYICONDATA d;
  memset(&d, 0, sizeof d);
  d.cbSize = sizeof d;
  d.hWnd = w;
  d.uID = id;
  d.uFlags = flags;
  d.uCallbackMessage = WM_USER + 5;
  d.hIcon = reinterpret_cast<HICON>((uintptr_t)0x1234);
  strncpy(d.szTip, tip, sizeof d.szTip - 1);
  return d;
}

}  // namespace

TEST(Tray, KeepsIconsAndAnswersAsTheShell) {
  // A made-up handle; it serves only as part of the key.
  HWND w = reinterpret_cast<HWND>((uintptr_t)0x100);
  auto add = Icon(w, 1, NIF_MESSAGE | NIF_ICON | NIF_TIP, "行情");
  EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &add));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &add));  // the same window and id again
  auto other = Icon(w, 2, NIF_TIP, "second");
  EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &other));

  auto modify = Icon(w, 1, NIF_TIP, "new tip");
  modify.hIcon = NULL;  // not named by the flags: the icon stays
  EXPECT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &modify));
  auto icons = QTrayIcons();
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[0].tip, "new tip");
  EXPECT_EQ(icons[0].icon, add.hIcon);
  EXPECT_EQ(icons[0].callbackMessage, (UINT)WM_USER + 5);
  // The struct carried a callback message, but without NIF_MESSAGE it was not taken.
  EXPECT_EQ(icons[1].callbackMessage, 0u);

  auto unknown = Icon(w, 9, NIF_TIP, "x");
  EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &unknown));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &unknown));
  auto tooSmall = Icon(w, 3, NIF_TIP);
  // Too small to be a valid structure size, so the add is refused.
  tooSmall.cbSize = 8;
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &tooSmall));

  EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &add));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &add));
  EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &other));
  EXPECT_TRUE(QTrayIcons().empty());
}
