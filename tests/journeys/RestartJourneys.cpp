// Closing the program through its menu (系统 > 退出, answered 是) and starting it again on the
// same installation: the main window writes its bar layout as it closes, and the program comes
// up again.
#include <filesystem>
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

}  // namespace
}  // namespace journeys
