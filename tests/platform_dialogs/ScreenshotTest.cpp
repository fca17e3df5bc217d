// A dialog from a template with the layer's own controls, as a picture.
#include <gtest/gtest.h>

#include <string>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "res/ids.h"

namespace {

// Creates a modeless dialog from a template, saves its picture and checks control state and single
// pixels. The procedure fills the controls on WM_INITDIALOG, which arrives inside
// CreateDialogParam, so the values are set before the window is shown. Messages are pumped until
// idle so that painting is done before the picture is taken.
INT_PTR CALLBACK SampleProc(HWND dialog, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) {
    SetDlgItemText(dialog, IDC_NAME, "\xD5\xC5\xC8\xFD");  // 张三
    SetDlgItemInt(dialog, IDC_AGE, 42, FALSE);
    CheckDlgButton(dialog, IDC_CHECK, 1);
    CheckRadioButton(dialog, IDC_RADIO1, IDC_RADIO2, IDC_RADIO2);
    // TRUE leaves the initial focus to the dialog manager; the GetFocus check in the test relies
    // on it.
    return TRUE;
  }
  return FALSE;
}

TEST(DialogPicture, SampleLooksLikeAClassicDialog) {
  HWND d = CreateDialogParam(nullptr, MAKEINTRESOURCE(IDD_SAMPLE), nullptr, SampleProc, 0);
  ASSERT_NE(d, nullptr);
  ShowWindow(d, SW_SHOW);
  ASSERT_TRUE(PumpUntilIdle());
  std::string path = std::string(QUELBO_BINARY_DIR) + "/dialog_sample.png";
  ASSERT_TRUE(QSaveWindowImage(d, path.c_str()));

  EXPECT_EQ(IsDlgButtonChecked(d, IDC_RADIO2), 1u);
  EXPECT_EQ(IsDlgButtonChecked(d, IDC_RADIO1), 0u);
  BOOL ok = FALSE;
  EXPECT_EQ(GetDlgItemInt(d, IDC_AGE, &ok, FALSE), 42u);
  EXPECT_TRUE(ok);
  EXPECT_EQ(GetFocus(), GetDlgItem(d, IDC_NAME));

  // The face of the dialog is the button face, and the default button has its dark frame.
  HDC dc = GetWindowDC(d);
  RECT client;
  GetClientRect(d, &client);
  // The window DC's origin is the window's outer corner, so this client point goes through screen
  // coordinates and then loses the window's origin.
  POINT inside{client.right - 3, client.bottom - 3};
  ClientToScreen(d, &inside);
  RECT win;
  GetWindowRect(d, &win);
  EXPECT_EQ(GetPixel(dc, inside.x - win.left, inside.y - win.top), GetSysColor(COLOR_BTNFACE));
  RECT ok_button;
  GetWindowRect(GetDlgItem(d, IDOK), &ok_button);
  EXPECT_EQ(GetPixel(dc, ok_button.left - win.left, ok_button.top - win.top + 5), RGB(0, 0, 0));
  ReleaseDC(d, dc);
  DestroyWindow(d);
  PumpUntilIdle();
}

}  // namespace
