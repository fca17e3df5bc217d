// Faults a person met on the main road by hand, each with the step that shows it: Page Down and
// Page Up on the chart pages name the security they step to in the page's title and in the
// right-hand column, the K-line chart marks its ex-rights days with their picture, and a second
// analysis report chosen while the first still calculates takes its place.
#include <algorithm>
#include <cstdint>
#include <string>

#include "ChartRoad.h"

namespace journeys {
namespace {

class UserRoadJourneys : public ChartRoad {
 protected:
  // The right-hand column's first line beside a chart page: the security's code and name.
  Rect ColumnHead() {
    const Rect page = PageArea();
    return {page.Right() + 20 - 220 + 2, page.y + 2, 200, 20};
  }

  // Whether the chart page shows candles: a rising candle's red outline (not the dim red of the
  // grid lines) in a run down a column of the upper plot; the intraday page has none.
  // The program's window of that exact title (id 0 when there is none).
  TopWindow Titled(const std::string& title) {
    for (const TopWindow& w : Others())
      if (w.title == title) return w;
    return {};
  }

  // Answers the history notice ("提示") that an analysis report shows before it calculates,
  // with its default button, as a person presses Enter on it.
  bool AnswerHistoryNotice() {
    TopWindow notice;
    if (!WaitFor([&] { return (notice = Titled("提示")).id != 0; }, kPatience)) return false;
    Screen().Click(notice.rect.x + std::min(60, notice.rect.w / 3), notice.rect.y + 10);
    Screen().Key("Return");
    return WaitFor([&] { return Titled("提示").id == 0; }, kPatience);
  }

  bool ShowsCandles() {
    const Rect page = PageArea();
    const Rect plot{page.x + 60, page.y + 30, page.w * 6 / 10, page.h / 2};
    const Image img = Screen().Grab(plot);
    for (int x = plot.x; x < plot.Right(); ++x)
      for (int y = plot.y, run = 0; y < plot.Bottom(); ++y) {
        const uint32_t c = img.At(x, y);
        const bool red = (c >> 16) > 200 && ((c >> 8) & 0xFF) < 100 && (c & 0xFF) < 100;
        if ((run = red ? run + 1 : 0) >= 4) return true;
      }
    return false;
  }
};

// Page Down on a chart page shows the next security of the list: the chart, the page's title
// and the right-hand column all name it, on the intraday and on the K-line page; Page Up names
// the first one again. (The title and the column kept the security the page was opened with.)
TEST_F(UserRoadJourneys, PageKeysOnAChartPageNameTheNextSecurity) {
  ASSERT_TRUE(EnsureRunning());
  const std::string opened = OpenByWizard("600038");
  ASSERT_FALSE(opened.empty()) << "the wizard on the report opened no page";
  const Rect head = ColumnHead();
  for (const char* kind : {"the first chart page", "the other chart page (F5)"}) {
    const std::string own = SettledCaption();
    const Image column = Screen().Grab(head);
    ASSERT_GT(column.Drawn(head), 30) << "no security named at the top of the right-hand column of " << kind;
    Screen().Key("Next");
    const bool titled = WaitFor([&] { return Caption() != own; }, kPatience);
    const bool followed = WaitFor([&] { return Screen().Grab(head).Changed(column, head) > 20; }, titled ? kPatience : 2);
    Shot("page-down-on-chart");
    Check(nullptr, titled, std::string("Page Down on ") + kind + " names the next security in the page's title");
    Check(nullptr, followed, std::string("Page Down on ") + kind + " shows the next security in the right-hand column");
    if (!titled) break;
    SettledCaption();
    Screen().Key("Prior");
    const bool back = WaitFor([&] { return Caption() == own; }, kPatience);
    const bool columnBack = WaitFor([&] { return Screen().Grab(head).Changed(column, head) <= 20; }, kPatience);
    Check(nullptr, back && columnBack, std::string("Page Up on ") + kind + " names the first security again" +
                                           (back ? "" : " in the title") + (columnBack ? "" : " in the column"));
    Screen().Key("F5");
    WaitFor([&] { return Caption() != own; }, kPatience);
  }
  OnReport();
  ExpectNoErrors("Page Down and Page Up on the chart pages");
}

// The weekly K-line of 600003 (the simulator gives every tenth stock ex-rights events) marks
// each ex-rights week with its picture at the foot of the plot: a red tag, whose red no other
// drawing of the chart has. (The strip of pictures had none at that place: no mark showed.)
TEST_F(UserRoadJourneys, TheKLineMarksItsExRightsWeeks) {
  ASSERT_TRUE(EnsureRunning());
  const std::string opened = OpenByWizard("600003");
  ASSERT_FALSE(opened.empty()) << "the wizard on the report opened no page";
  // The wizard opens the chart page last used: F5 turns an intraday page.
  if (!WaitFor([&] { return ShowsCandles(); }, 5)) {
    Screen().Key("F5");
    WaitFor([&] { return Caption() != opened; }, kPatience);
    WaitFor([&] { return ShowsCandles(); }, kPatience);
  }
  NarrowWeeklyBars();
  const Rect page = PageArea();
  const Rect chart{page.x, page.y, page.w - 230, page.h};
  const auto marked = [&] {
    const Image img = Screen().Grab(chart);
    int n = 0;
    for (int y = chart.y; y < chart.Bottom(); ++y)
      for (int x = chart.x; x < chart.Right(); ++x) n += (img.At(x, y) & 0xFFFFFF) == 0xE00000;
    return n;
  };
  int red = 0;
  const bool shown = WaitFor([&] { return (red = marked()) >= 30; }, kPatience);
  Shot("kline-ex-rights-marks");
  Check(nullptr, shown, "the weekly K-line of 600003 marks its ex-rights weeks (" + std::to_string(red) +
                            " pixels of the marks' red)");
  Screen().Key("Escape");
  OnReport();
  ExpectNoErrors("the K-line's ex-rights marks");
}

// 技术 → 指标排列报表 calculates its indicator over every security with its progress window
// ("请等待..."); 技术 → 强弱分析报表 chosen meanwhile takes the page: the first calculation
// stops, its progress window goes, and the second report calculates and ends. (The second
// report opened a page of its own beside the first, whose progress window stayed on screen,
// frozen, and the second never ran.)
TEST_F(UserRoadJourneys, AnAnalysisReportChosenDuringAnotherTakesItsPlace) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(OnReport()) << "not on the report";
  // The start's own "请等待..." box (the transfer of the start) has gone first.
  ASSERT_TRUE(WaitFor([&] { return Titled("请等待...").id == 0; }, kPatience)) << "the start's box stays";
  ASSERT_TRUE(ChooseMenuItem(2, "指标排列报表(U)")) << "技术 shows no 指标排列报表";
  ASSERT_TRUE(AnswerHistoryNotice()) << "指标排列报表 showed no history notice that Enter closes";
  // The indicator: a row of the formula component's list (BIAS, the ninth below its folder),
  // then 确定, at their places in the window of 360 by 400 pixels.
  TopWindow chooser;
  ASSERT_TRUE(WaitFor([&] { return (chooser = Titled("请选择技术指标")).id != 0; }, kPatience))
      << "指标排列报表 offered no indicators to choose";
  chooser = Placed(chooser);
  Screen().Click(chooser.rect.x + 60, chooser.rect.y + 183);
  Settle(0.5);
  const auto chosen = [&] {
    Screen().Click(chooser.rect.x + 204, chooser.rect.y + 369);
    return WaitFor([&] { return Titled("请选择技术指标").id == 0; }, kRetryPatience);
  };
  ASSERT_TRUE(chosen() || chosen()) << "确定 does not close the choice of indicators";
  const bool running = WaitFor([&] { return Titled("请等待...").id != 0; }, kPatience);
  Shot("indicator-ranking-running");
  ASSERT_TRUE(running) << "the indicator ranking shows no progress";
  ASSERT_TRUE(ChooseMenuItem(2, "强弱分析报表(Q)")) << "技术 shows no 强弱分析报表 during the calculation";
  ASSERT_TRUE(AnswerHistoryNotice()) << "强弱分析报表 showed no history notice that Enter closes";
  const bool ended = WaitFor([&] { return Titled("请等待...").id == 0; }, kPatience);
  Shot("strength-report-after-ranking");
  Check(nullptr, ended, "the progress of the indicator ranking goes when 强弱分析报表 takes its place, and the new "
                        "report's calculation ends");
  CloseOthers();
  OnReport();
  ExpectNoErrors("an analysis report chosen during another");
}

}  // namespace
}  // namespace journeys
