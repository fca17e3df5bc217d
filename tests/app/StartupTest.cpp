#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/platform.h"

namespace fs = std::filesystem;

// The program starts headless on an empty installation folder, writes its run log there and
// leaves a picture of its window.
TEST(Startup, ScreenshotOfTheMainWindowAndARunLog) {
  fs::path home = fs::temp_directory_path() / ("quelbo_app_" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::create_directories(home);
  fs::path shot = home / "shot.png";
  std::string command = "QUELBO_BACKEND=headless QUELBO_HOME='" + home.string() + "' '" QUELBO_BINARY_DIR
                        "/bin/quelbo' --screenshot '" + shot.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);

  // The frame: its menu bar in the menu colour over the black client area.
  HBITMAP picture = QLoadImageFile(shot.string().c_str());
  ASSERT_NE(picture, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, picture);
  int barY = GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU) / 2;
  EXPECT_EQ(GetPixel(dc, 300, barY), GetSysColor(COLOR_MENU));
  EXPECT_EQ(GetPixel(dc, 300, 400), RGB(0, 0, 0));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(picture);

  std::ifstream log(home / "Setting" / "runlog.dat", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(log)), {});
  EXPECT_NE(text.find("Quelbo"), std::string::npos) << text;
  fs::remove_all(home);
}

TEST(Startup, UnknownArgumentIsRefused) {
  std::string command = "'" QUELBO_BINARY_DIR "/bin/quelbo' --no-such-option 2>/dev/null";
  EXPECT_NE(std::system(command.c_str()), 0);
}
