/*
 * Drives the version dialog in its two forms: the list of modules with their versions, and the
 * splash window with a picture. Each test creates a real window, has it painted and reads back
 * control texts, sizes or single pixels. Module files go into a scratch folder handed to the
 * dialog, while the splash picture is put into the Setting folder of a home directory that is
 * chosen through an environment variable before the tests run.
 */
#include "controls/dialogs/VerInfoDlg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "FilesTestUtil.h"
#include "controls/res/VerInfoIds.h"
#include "core/files/ModuleIdentification.h"

namespace {

// The installation folder of this test program, set before any path is asked for.
const ScratchDir& Home() {
  // Built on the first call, so it already exists when the constructor of g_homeSetter asks for it
  // during static initialisation, and it is removed at program exit.
  static const ScratchDir home;
  return home;
}
const struct HomeSetter {
  HomeSetter() {
    std::filesystem::create_directories(Home().Path() / "Setting");
    setenv("QUELBO_HOME", Home().Path().c_str(), 1);
  }
} g_homeSetter;

Bytes SolidBmp(int width, int height, BYTE r, BYTE g, BYTE b) {
  // Pixels of 32 bits fill whole rows without padding, so 54 + 4 * width * height is the full
  // size.
  Bytes bmp(54 + 4 * width * height, 0);
  bmp[0] = 'B', bmp[1] = 'M';
  Put32(bmp, 2, unsigned(bmp.size())), Put32(bmp, 10, 54), Put32(bmp, 14, 40);
  Put32(bmp, 18, width), Put32(bmp, 22, height), Put16(bmp, 26, 1), Put16(bmp, 28, 32);
  // A pixel is stored as blue, green, red, the reverse of the parameter order.
  for (size_t at = 54; at < bmp.size(); at += 4) bmp[at] = b, bmp[at + 1] = g, bmp[at + 2] = r;
  return bmp;
}

void WriteModule(const std::string& path, const std::string& description, const std::string& version, bool exe) {
  std::string text = "head" + std::string(GetModuleMarker().GetString()) + '\0' + description + '\0' + version + '\0';
  WriteBytes(path, Bytes(text.begin(), text.end()));
  ::chmod(path.c_str(), exe ? 0755 : 0644);
}

bool HasPixel(HWND hwnd, const CRect& rect, COLORREF colour) {
  HDC dc = ::GetDC(hwnd);
  // Both loops stop at the first match; the comparison is exact, so a blended shade does not
  // count.
  bool found = false;
  for (int y = rect.top; y < rect.bottom && !found; ++y)
    for (int x = rect.left; x < rect.right && !found; ++x) found = ::GetPixel(dc, x, y) == colour;
  ::ReleaseDC(hwnd, dc);
  return found;
}

TEST(VerInfoDlg, ListsTheModulesInBlue) {
  ScratchDir modules;
  WriteModule(modules.File("libcomm.so"), "Comm", "V: 2.0.1", false);
  WriteModule(modules.File("quote"), "Quote", "V: 1.2", true);
  CVerInfoDlg dlg(IDD_VERINFO);
  // Set before Create, so that the folder is known when the dialog is built.
  dlg.m_strModuleFolder = modules.Path().c_str();
  ASSERT_TRUE(dlg.Create(IDD_VERINFO, nullptr));
  dlg.ShowWindow(SW_SHOWNA);
  // Paints at once instead of waiting for the message loop, which these tests do not run.
  dlg.UpdateWindow();
  auto* list = static_cast<CListCtrl*>(dlg.GetDlgItem(IDC_VERINFO_LIST));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetItemCount(), 2);
  // The executable comes first, although libcomm.so would precede it by name; the running number
  // and the file name are added to the description.
  EXPECT_EQ(list->GetItemText(0, 0), CString("1\xA1\xA2Quote(quote)"));  // 1、
  // The column shows the version without the "V: " that the module file carries.
  EXPECT_EQ(list->GetItemText(0, 1), CString("1.2"));
  // The literal is split because the C of "Comm" is a hex digit.
  EXPECT_EQ(list->GetItemText(1, 0), CString("2\xA1\xA2" "Comm(libcomm.so)"));
  EXPECT_EQ(list->GetItemText(1, 1), CString("2.0.1"));
  CString caption;
  dlg.GetDlgItemText(IDC_VERINFO_CAPTION, caption);
  EXPECT_EQ(caption, CString("\xB0\xE6\xB1\xBE\xD0\xC5\xCF\xA2:"));  // 版本信息:
  CString text;
  dlg.GetWindowText(text);
  EXPECT_EQ(text, CString("\xB9\xD8\xD3\xDA..."));  // 关于...
  // The read-only edits are drawn in blue (the disabled statics are greyed by the system).
  for (UINT id : {IDC_VERINFO_PRODUCT, IDC_VERINFO_CAPTION}) {
    CWnd* item = dlg.GetDlgItem(id);
    ASSERT_NE(item, nullptr);
    CRect rect;
    item->GetClientRect(&rect);
    item->UpdateWindow();
    EXPECT_TRUE(HasPixel(item->GetSafeHwnd(), rect, RGB(0, 0, 0xFF))) << id;
  }
  dlg.DestroyWindow();
}

TEST(VerInfoDlg, SplashShowsThePictureAndClosesOnClick) {
  const std::string splash = (Home().Path() / "Setting" / "Splash.bmp").string();
  struct Case {
    const char* name;
    Bytes picture;  // empty: no file
  } cases[] = {{"picture", SolidBmp(40, 30, 0xFF, 0, 0)}, {"unreadable picture", Bytes{'B', 'M', 1}}};
  for (const Case& c : cases) {
    WriteBytes(splash, c.picture);
    CVerInfoDlg dlg(IDD_SPLASH);
    ASSERT_TRUE(dlg.Create(IDD_SPLASH, nullptr)) << c.name;
    dlg.ShowWindow(SW_SHOWNA);
    dlg.UpdateWindow();
    // The unreadable picture has just 3 bytes, so the size tells the two cases apart.
    const bool loaded = c.picture.size() > 3;
    EXPECT_EQ(dlg.m_bmpSplash.GetSafeHandle() != nullptr, loaded) << c.name;
    if (loaded) {
      CRect rect;
      dlg.GetWindowRect(&rect);
      // The window takes the size of the picture.
      EXPECT_EQ(rect.Size(), CSize(40, 30)) << c.name;
      // A rectangle of one pixel, so exactly the point (5, 5) is tested.
      EXPECT_TRUE(HasPixel(dlg.GetSafeHwnd(), CRect(5, 5, 6, 6), RGB(0xFF, 0, 0))) << c.name;
    }
    EXPECT_FALSE(dlg.GetDlgItem(IDC_VERINFO_LIST)->IsWindowVisible()) << c.name;
    // SendMessage returns after the click has been handled, so visibility can be checked right
    // away.
    dlg.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    EXPECT_FALSE(dlg.IsWindowVisible()) << c.name;
    dlg.DestroyWindow();
  }
  // The home folder is shared by the whole program, so the picture would otherwise remain for
  // other tests.
  std::filesystem::remove(splash);
}

}  // namespace
