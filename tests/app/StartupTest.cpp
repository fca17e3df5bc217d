#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

// A fresh installation folder that starts without asking: the default connection settings
// log in automatically (without them a login window comes first), and the tip of the day,
// a modal window at start-up, has been seen.
fs::path MakeHome(const std::string& name) {
  fs::path home = fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home / "Setting");
  fs::copy_file(QUELBO_SOURCE_DIR "/home/Setting/Communication.ini", home / "Setting" / "Communication.ini");
  std::ofstream(home / "Setting" / "ZindleStar.ini") << "[Tip]\r\nStartUp=1\r\n";
  return home;
}

}  // namespace

// The program starts headless on a fresh installation folder, writes its run log there and
// leaves a picture of its maximised main frame: no caption, the menu bar at the top in the
// toolkit's colours with its first item's text and the window buttons at its far end, the
// report page over the frame's client area in black with its column titles (no server
// answers: no rows), the status slot at the bottom.
TEST(Startup, ScreenshotOfTheMainWindowAndARunLog) {
  fs::path home = MakeHome("quelbo_app");
  fs::path shot = home / "shot.png";
  std::string command = "QUELBO_BACKEND=headless QUELBO_HOME='" + home.string() + "' '" QUELBO_BINARY_DIR
                        "/bin/quelbo' --screenshot '" + shot.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);

  HBITMAP picture = QLoadImageFile(shot.string().c_str());
  ASSERT_NE(picture, nullptr);
  BITMAP info{};
  GetObject(picture, sizeof info, &info);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, picture);
  // Rows of the picture: whether a row holds the colour anywhere in the given columns.
  auto rowHas = [&](int y, int x0, int x1, COLORREF colour) {
    for (int x = x0; x < x1; ++x)
      if (GetPixel(dc, x, y) == colour) return true;
    return false;
  };
  int barY = GetSystemMetrics(SM_CYMENU) / 2 + 2;
  // The free area between the menus and the window buttons: the bar's light background.
  for (int x : {info.bmWidth / 2, info.bmWidth - 200})
    EXPECT_GT(GetRValue(GetPixel(dc, x, barY)), 160) << "menu bar at the top, no caption";
  EXPECT_TRUE(rowHas(barY, 0, 80, RGB(0, 0, 0))) << "the first menu's title";
  int glyph = 0;  // dark pixels of the close box's cross
  for (int y = 2; y < 2 * barY; ++y)
    for (int x = info.bmWidth - 30; x < info.bmWidth - 4; ++x) glyph += GetRValue(GetPixel(dc, x, y)) < 96;
  EXPECT_GT(glyph, 4) << "the close box";
  EXPECT_GE(info.bmWidth, GetSystemMetrics(SM_CXSCREEN)) << "maximised";
  EXPECT_EQ(GetPixel(dc, info.bmWidth / 2, info.bmHeight / 2), RGB(0, 0, 0)) << "the report page";
  int titles = 0;  // light pixels of the report's column titles below the menu bar
  for (int y = 2 * barY; y < 2 * barY + 40; ++y)
    for (int x = 0; x < info.bmWidth; x += 2) {
      const COLORREF c = GetPixel(dc, x, y);
      titles += GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 200;
    }
  EXPECT_GT(titles, 50) << "the report's column titles";
  // The status slot: its left end in the face colour, the docked news ticker's empty strip in
  // its middle.
  EXPECT_EQ(GetPixel(dc, 20, info.bmHeight - 12), GetSysColor(COLOR_BTNFACE)) << "the status slot";
  EXPECT_EQ(GetPixel(dc, info.bmWidth / 2, info.bmHeight - 12), RGB(0, 0, 0)) << "the news ticker";
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(picture);

  std::ifstream log(home / "Setting" / "runlog.dat", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(log)), {});
  // The start line names the program and its folder ("Quelbo 启动 <folder>").
  EXPECT_NE(text.find("Quelbo \xC6\xF4\xB6\xAF "), std::string::npos) << text;
  fs::remove_all(home);
}

// A page file on the command line is the program's to open: a Linux path (which starts with
// '/', a flag to the framework's parser) reaches the page opening, and a page that cannot be
// opened ends the start with a failure instead of a start page.
TEST(Startup, APageFileThatCannotBeOpenedFailsTheStart) {
  fs::path home = MakeHome("quelbo_app_page");
  fs::path shot = home / "shot.png";
  std::string command = "QUELBO_BACKEND=headless QUELBO_HOME='" + home.string() + "' timeout 60 '" QUELBO_BINARY_DIR
                        "/bin/quelbo' --screenshot '" + shot.string() + "' '" + (home / "NoSuchPage.qte").string() + "'";
  int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_NE(WEXITSTATUS(status), 0);
  EXPECT_NE(WEXITSTATUS(status), 124) << "the start hung";
  EXPECT_FALSE(fs::exists(shot));
  std::ifstream profile(home / "Setting" / "ZindleStar.ini", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(profile)), {});
  EXPECT_NE(text.find("NoSuchPage.qte"), std::string::npos) << "the page file was asked for: " << text;
  fs::remove_all(home);
}

TEST(Startup, UnknownArgumentIsRefused) {
  std::string command = "'" QUELBO_BINARY_DIR "/bin/quelbo' --no-such-option 2>/dev/null";
  EXPECT_NE(std::system(command.c_str()), 0);
}
