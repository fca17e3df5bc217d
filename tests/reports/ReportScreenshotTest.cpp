// The whole program against quelbo-sim, as ./run.sh starts it: the report page opens on the
// Shanghai A tab with the simulator's securities, prices coloured by their change.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ReportsFixture.h"

namespace fs = std::filesystem;

namespace {

TEST(ReportScreenshot, TheReportPageShowsLiveQuotesOfTheSimulator) {
  const fs::path home = fs::temp_directory_path() / ("quelbo_reports_" + std::to_string(::getpid()));
  fs::remove_all(home);
  fs::copy(QUELBO_BINARY_DIR "/home", home, fs::copy_options::recursive);
  const fs::path shot = home / "shot.png";
  const int port = 20000 + ::getpid() % 20000;
  // The program ends as ./run.sh's does, at once after the picture.
  const std::string command = "env QUELBO_BACKEND=headless QUELBO_HOME='" + home.string() +
                              "' QUELBO_SIM_PORT=" +
                              std::to_string(port) + " bash " QUELBO_SOURCE_DIR "/scripts/start.sh " QUELBO_BINARY_DIR
                              " --screenshot '" + shot.string() + "' >/dev/null 2>&1";
  ASSERT_EQ(0, std::system(command.c_str()));
  HBITMAP picture = QLoadImageFile(shot.string().c_str());
  ASSERT_NE(nullptr, picture);
  BITMAP info{};
  GetObject(picture, sizeof info, &info);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, picture);
  // Rows of text in the rise (red) or fall (green) colours: the quotes of many securities.
  int colouredRows = 0;
  for (int y = 60; y < info.bmHeight - 60; y += 4) {
    bool coloured = false;
    for (int x = 0; x < info.bmWidth && !coloured; x += 2) {
      const COLORREF c = GetPixel(dc, x, y);
      coloured = (GetRValue(c) > 200 && GetGValue(c) < 80 && GetBValue(c) < 80) ||
                 (GetGValue(c) > 200 && GetRValue(c) < 80 && GetBValue(c) < 80);
    }
    colouredRows += coloured;
  }
  EXPECT_GT(colouredRows, 60) << "rows of live quotes";
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(picture);
  fs::remove_all(home);
}

}  // namespace
