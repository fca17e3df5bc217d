// The commands of the menus as a person chooses them on the running program.
#include <string>

#include "Journey.h"

namespace journeys {
namespace {

class PeriodJourneys : public Journey {
 protected:
  // The default market's report, as the program starts with it: its caption is taken at the
  // first start, and Escape leads back to it from a page opened on top.
  bool OnReport() {
    if (s_reportCaption.empty()) {
      const Rect page = PageArea();
      const bool rows =
          WaitFor([&] { return Screen().Grab(page).Drawn({page.x, page.y + 32, page.w / 3, 200}) > 2000; }, kPatience);
      if (!rows) return false;
      s_reportCaption = Caption();
    }
    CloseOthers();
    return EscapeToReport(false);
  }
};

// A period chosen from the menu while the report is shown opens the chart of the report's
// security at that period: the menu 技术 → 分析周期 → 日线, by the keyboard.
TEST_F(PeriodJourneys, APeriodChosenOnTheReportOpensTheChart) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(OnReport()) << "the report is not shown";
  FocusMain();
  const Rect page = PageArea();
  Screen().MoveTo(page.x + page.w / 2, page.y + page.h / 2);
  Screen().Key("Down");
  const Image before = Screen().Grab(page);
  Screen().Key("t", {"alt"});
  Settle(0.8);
  for (int i = 0; i < 5; ++i) Screen().Key("Down");  // 分析周期
  Screen().Key("Right");
  Settle(0.5);
  for (int i = 0; i < 5; ++i) Screen().Key("Down");  // 日线
  Screen().Key("Return");
  const bool opened = WaitFor(
      [&] { return !IsReport() && Screen().Grab(page).Changed(before, page) > page.w * page.h / 20; }, kPatience);
  Shot("period-on-report");
  EXPECT_TRUE(opened) << "日线 chosen on the report left the report in place";
  ExpectNoErrors("a period chosen on the report");
  Screen().Key("Escape");
}

}  // namespace
}  // namespace journeys
