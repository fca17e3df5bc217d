// Closing the program through its menu (系统 > 退出, answered 是) and starting it again on the
// same installation: the main window writes its bar layout as it closes, and the program comes
// up again. Ended from outside (a log-out's SIGTERM) it closes the same way. Started on a
// damaged connection settings file, it says so, keeps the file aside and comes up.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Journey.h"

namespace fs = std::filesystem;

namespace journeys {
namespace {

class RestartJourneys : public Journey {
 protected:
  // 系统 > 退出(&X), and 是 to the question whether to leave: the program ends by itself.
  bool ExitThroughTheMenu() {
    CloseOthers();
    const std::vector<int> titles = MenuTitles();
    if (titles.empty() || !OpenMenu(titles.front()).id) return false;
    Screen().Key("x");
    TopWindow question;
    WaitFor([&] {
      if (!App().Running()) return true;
      for (const TopWindow& w : Others())
        if (w.title == "提示") question = w;
      return question.id != 0;
    }, kPatience);
    Shot("exit-question");
    if (question.id) {
      Screen().Focus(question.id);
      Screen().Key("y");
    }
    return WaitFor([&] { return !App().Running(); }, kPatience);
  }
};

TEST_F(RestartJourneys, ExitThroughTheMenuWritesTheBarLayoutAndTheProgramStartsAgain) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(StartedToReport(false));
  const std::string layout = App().Home() + "/Setting/Zindle.UIstate";
  std::error_code ec;
  const auto before = fs::exists(layout, ec) ? fs::last_write_time(layout, ec) : fs::file_time_type::min();
  ASSERT_TRUE(ExitThroughTheMenu()) << "系统 > 退出, answered 是, left the program running";
  EXPECT_TRUE(fs::exists(layout, ec) && fs::last_write_time(layout, ec) > before)
      << "the main window wrote no bar layout (Setting/Zindle.UIstate) as it closed";
  ExpectNoErrors("exit");
  // The same installation starts again on its report.
  ASSERT_TRUE(StartAgain());
  EXPECT_TRUE(StartedToReport(true)) << "the program started again shows no report";
  Shot("started-again");
  ExpectNoErrors("start again");
}

TEST_F(RestartJourneys, ALogOutsTerminationClosesAsTheMenuDoes) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(StartedToReport(false));
  const std::string layout = App().Home() + "/Setting/Zindle.UIstate";
  std::error_code ec;
  fs::remove(layout, ec);
  App().Mark();
  ASSERT_EQ(0, ::kill(App().Pid(), SIGTERM));
  ASSERT_TRUE(WaitFor([&] { return !App().Running(); }, kPatience)) << "SIGTERM left the program running";
  EXPECT_TRUE(fs::exists(layout, ec)) << "ended by SIGTERM, the program wrote no bar layout";
  bool said = false;
  for (const std::string& line : App().LogSinceMark()) said |= line.find("收到结束请求") != std::string::npos;
  EXPECT_TRUE(said) << App().RunLogText();
  ExpectNoErrors("SIGTERM");
}

TEST_F(RestartJourneys, ADamagedConnectionSettingsFileIsToldOfAndKeptAside) {
  ASSERT_TRUE(EnsureRunning());
  App().Stop();
  const std::string settings = App().Home() + "/Setting/Communication.ini";
  std::string damaged;
  {
    std::ifstream in(settings, std::ios::binary);
    damaged = std::string(std::istreambuf_iterator<char>(in), {});
  }
  damaged.resize(damaged.size() / 2);  // cut short, as by a power loss while it was written
  std::ofstream(settings, std::ios::binary | std::ios::trunc) << damaged;
  App().Mark();
  ASSERT_TRUE(App().Install(false) && App().Start());
  // The start tells the user before the main window comes.
  TopWindow box;
  WaitFor([&] {
    for (const TopWindow& w : Screen().Windows(App().Pid()))
      if (w.mapped && w.title == "提示") box = w;
    return box.id != 0;
  }, 2 * kPatience);
  Shot("damaged-settings-box");
  ASSERT_NE(0u, box.id) << "nothing told the user that Communication.ini is damaged";
  Screen().Focus(box.id);
  Screen().Key("Return");
  // Without servers to connect to there is no report to wait for: the main window is enough.
  EXPECT_TRUE(WaitForMainWindow([] { return true; }));
  Shot("damaged-settings-started");
  const std::string log = App().RunLogText();
  EXPECT_NE(log.find("Communication.ini 已损坏"), std::string::npos) << log;
  // Kept aside as it was (the start script points its servers at the simulator first).
  std::error_code ec;
  EXPECT_EQ(damaged.size(), fs::file_size(settings + ".damaged", ec)) << "the damaged file was not kept aside";
  // The journeys after this one start on a fresh installation.
  App().Stop();
}

}  // namespace
}  // namespace journeys
