// The main road's last turns as a person takes them: Ctrl+F1 typed in the info browser that the
// info-tree bar opens, the report after the bar was hidden on another page, the columns of the
// comprehensive ranking's lists.
#include <string>
#include <vector>

#include "ChartRoad.h"

namespace journeys {
namespace {

class RoadLeftJourneys : public ChartRoad {
 protected:
  // On the report with the info-tree bar hidden; false when the report does not come.
  bool ReportWithoutBar() {
    if (!OnReport()) return false;
    if (InfoTreeBarShown()) {
      Screen().Key("F1", {"ctrl"});
      WaitFor([&] { return !InfoTreeBarShown(); }, kPatience);
      CloseOthers();
    }
    return !InfoTreeBarShown() && OnReport();
  }
  // Whether the report's vertical scroll bar (its light track down the rows) stands at the
  // page's right edge: the report takes the page's whole width.
  bool ScrollBarAtRight() {
    const Rect page = PageArea();
    const Rect strip{page.Right(), page.y + 200, 20, 200};
    const Image img = Screen().Grab(strip);
    for (int x = strip.x; x < strip.Right(); ++x) {
      bool light = true;
      for (int y = strip.y; y < strip.Bottom() && light; ++y) {
        const uint32_t c = img.At(x, y);
        light = (c >> 16 & 0xFF) > 190 && (c >> 8 & 0xFF) > 190 && (c & 0xFF) > 190;
      }
      if (light) return true;
    }
    return false;
  }
};

// Ctrl+F1 on the report shows the info-tree bar, which opens its chosen item in the info browser
// and gives it the keys. Ctrl+F1 typed there hides the bar again, as in the main window, and
// opens no page: the browser hands its function keys to the page, and the report's table took
// the key for F1 (成交明细).
TEST_F(RoadLeftJourneys, CtrlF1InTheInfoBrowserHidesTheBarAndOpensNoPage) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(ReportWithoutBar()) << "not on the report without the info-tree bar";
  const std::vector<TopWindow> before = Others();
  Screen().Key("F1", {"ctrl"});
  ASSERT_TRUE(WaitFor([&] { return InfoTreeBarShown(); }, kPatience)) << "Ctrl+F1 shows no info-tree bar";
  const bool browser = WaitFor([&] {
    for (const TopWindow& w : NewSince(before))
      if (!IsCommentaryPopup(w)) return true;
    return false;
  }, kPatience);
  ASSERT_TRUE(browser) << "the info-tree bar opened no info browser";
  const std::string shown = SettledCaption();
  Screen().Key("F1", {"ctrl"});
  const bool hidden = WaitFor([&] { return !InfoTreeBarShown(); }, kPatience);
  WaitFor([] { return false; }, 1.5);  // a page the key opened shows by now
  Shot("ctrl-f1-in-browser");
  Check(nullptr, hidden, "Ctrl+F1 typed in the info browser hides the info-tree bar");
  Check(nullptr, Caption() == shown, "Ctrl+F1 typed in the info browser opens no page (成交明细)");
  CloseOthers();
  ExpectNoErrors("Ctrl+F1 in the info browser");
}

// The info-tree bar shown on the report, a row's chart opened, the bar hidden there: back on the
// report, the report takes the page's whole width again (its scroll bar at the page's right
// edge), not the narrower width it had beside the bar with the chart page's pixels at its right.
TEST_F(RoadLeftJourneys, TheReportTakesTheWholeWidthAfterTheBarHidOnAChartPage) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(ReportWithoutBar()) << "not on the report without the info-tree bar";
  const bool wholeAtStart = WaitFor([&] { return ScrollBarAtRight(); }, kPatience);
  Check("report-narrow-among-journeys", wholeAtStart,
        "the report takes the page's whole width before the bar is shown (its scroll bar at the page's right edge)");
  if (!wholeAtStart) return;
  Screen().Key("F1", {"ctrl"});
  ASSERT_TRUE(WaitFor([&] { return InfoTreeBarShown(); }, kPatience)) << "Ctrl+F1 shows no info-tree bar";
  CloseOthers();
  ASSERT_TRUE(OnReport()) << "the report is not shown beside the info-tree bar";
  const std::string report = Caption();
  FocusMain();
  Screen().Key("Return");
  ASSERT_TRUE(WaitFor([&] { return Caption() != report; }, kPatience)) << "Enter on a row of the report opened no page";
  SettledCaption();
  FocusMain();
  Screen().Key("F1", {"ctrl"});
  ASSERT_TRUE(WaitFor([&] { return !InfoTreeBarShown(); }, kPatience)) << "Ctrl+F1 on the chart page leaves the bar shown";
  Screen().Key("Escape");
  ASSERT_TRUE(WaitFor([&] { return IsReport(); }, kPatience)) << "Escape on the chart page did not bring the report back";
  const bool whole = WaitFor([&] { return ScrollBarAtRight(); }, kPatience);
  Shot("report-after-bar-hidden");
  Check(nullptr, whole, "back on the report after the bar hid on a chart page, the report takes the page's width");
  ExpectNoErrors("report after the bar hid on a chart page");
}

// "81" and Enter shows the comprehensive ranking of 上证A股: each of its nine lists shows, row by
// row, the security's name at its left and the ranked value at its right, not only the price
// in between.
TEST_F(RoadLeftJourneys, TheRankingListsShowNamesAndValues) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(OnReport()) << "not on the report";
  ASSERT_TRUE(WizardOpens("81")) << "typing 81 on the report opened no wizard";
  Screen().Key("Return");
  ASSERT_TRUE(WaitFor([&] { return !IsReport(); }, kPatience)) << "\"81\" and Enter left the report shown";
  const Rect page = PageArea();
  // The lists whose rows show ink in the third of their width at the left (names) and in the
  // quarter at the right (values).
  std::string missing;
  const auto shown = [&] {
    ClosePopups();
    const Image img = Screen().Grab(page);
    missing.clear();
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        const int x = page.x + col * page.w / 3, y = page.y + row * page.h / 3 + 30, w = page.w / 3,
                  h = page.h / 3 - 40;
        const Rect names{x + 4, y, w / 3, h}, values{x + w * 3 / 4, y, w / 4 - 4, h};
        if (img.Drawn(names) < 300) missing += " names of list " + std::to_string(row * 3 + col + 1) + ";";
        if (img.Drawn(values) < 300) missing += " values of list " + std::to_string(row * 3 + col + 1) + ";";
      }
    return missing.empty();
  };
  // A busy program shows the lists once the page's 5 s timer has asked again for an answer that
  // its own refresh overtook.
  const bool all = WaitFor(shown, kPatience);
  Shot("ranking-names-values");
  Check(nullptr, all, "the nine ranking lists show their names and values (missing:" + missing + ")");
  OnReport();
  ExpectNoErrors("the ranking lists' columns");
}

}  // namespace
}  // namespace journeys
