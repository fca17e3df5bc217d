#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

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

  std::ifstream png(shot, std::ios::binary);
  char magic[8] = {};
  png.read(magic, 8);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");

  std::ifstream log(home / "Setting" / "runlog.dat", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(log)), {});
  EXPECT_NE(text.find("Quelbo"), std::string::npos) << text;
  fs::remove_all(home);
}

TEST(Startup, UnknownArgumentIsRefused) {
  std::string command = "'" QUELBO_BINARY_DIR "/bin/quelbo' --no-such-option 2>/dev/null";
  EXPECT_NE(std::system(command.c_str()), 0);
}
