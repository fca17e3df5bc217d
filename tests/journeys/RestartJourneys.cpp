// Closing the program through its menu (系统 > 退出, answered 是) and starting it again on the
// same installation: the main window writes its bar layout as it closes, and the program comes
// up again.
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Journey.h"

namespace fs = std::filesystem;

namespace journeys {
namespace {

class RestartJourneys : public Journey {
 protected:
  // After a start: the tip of the day closed with Escape and the commentary pop-ups with their
  // close boxes, as a person closes them, each given the time it needs (keys that reach the
  // report instead would open the keyboard wizard), then the report. On a program that has just
  // started (bStarted) the tip of the day is waited for; on one that ran before it is not
  // coming, and is looked for a moment only.
  bool StartedToReport(bool bStarted) {
    // The report's rows come first, the tip of the day a moment after them.
    const Rect page = PageArea();
    const Rect rows{page.x, page.y + 32, page.w / 3, 200};
    WaitFor([&] { return Screen().Grab(rows).Drawn(rows) > 3000; }, kPatience);
    WaitFor([&] {
      for (const TopWindow& w : Others())
        if (w.title == "每日提示") return true;
      return false;
    }, bStarted ? kPatience : 5);
    // Each window is answered once, and again only when it stays long after: a second Escape
    // that a busy program takes after the tip has gone would reach the report.
    std::map<unsigned long, std::chrono::steady_clock::time_point> answered;
    WaitFor([&] {
      const std::vector<TopWindow> open = Others();
      const auto now = std::chrono::steady_clock::now();
      for (const TopWindow& w : open) {
        const auto it = answered.find(w.id);
        if (it != answered.end() && now - it->second < std::chrono::duration<double>(kRetryPatience)) continue;
        if (w.title == "每日提示") {
          Screen().Focus(w.id);
          Screen().Key("Escape");
        } else if (IsCommentaryPopup(w)) {
          Screen().Click(w.rect.Right() - 15, w.rect.y + 10);
        } else {
          continue;
        }
        answered[w.id] = now;
      }
      return open.empty();
    }, kPatience);
    return BackToReport();
  }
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
