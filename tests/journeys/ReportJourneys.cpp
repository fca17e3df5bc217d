// The quote report's market tabs as a person reads them: every value stands in its own column.
#include <string>
#include <vector>

#include "Journey.h"

namespace journeys {
namespace {

class ReportJourneys : public Journey {};

// Each market tab's rows, index prices among them (the 上证指数 and 深证指数 tabs), show every
// value whole in its column: a value wider than its column is clipped at the border and runs
// into its neighbour, so that a row shows fewer separate texts than the header has titles.
TEST_F(ReportJourneys, EveryTabsValuesStandInTheirColumns) {
  // A new start: the report as it first comes, whatever page an earlier journey left.
  App().Stop();
  ASSERT_TRUE(EnsureRunning());
  const Rect page = PageArea();
  // Back to the report from whatever page an earlier journey left open.
  ASSERT_TRUE(ReportByKeys()) << "the report is not shown";
  const int tabY = page.Bottom() + 12;
  const std::vector<int> tabs = MarketTabs(page.x);
  ASSERT_GE(tabs.size(), 10u) << "market tabs at the bottom";
  for (size_t t = 0; t < tabs.size(); ++t) {
    CloseOthers();
    Screen().Click(tabs[t], tabY);
    // The quotes come a moment after the rows: the rows are judged once every row shows as
    // many texts as there are titles, or when the time is up.
    int titles = 0;
    std::vector<std::string> shortRows;
    WaitFor([&] {
      shortRows = ShortReportRows(Screen().Grab(page), page.x, &titles);
      return titles > 0 && shortRows.empty();
    }, kPatience);
    std::string which;
    for (const std::string& s : shortRows) which += s + "; ";
    EXPECT_TRUE(shortRows.empty()) << "tab " << t + 1 << ", under " << titles << " column titles: " << which;
  }
  Screen().Click(tabs.front(), tabY);
  ExpectNoErrors("market tabs");
}

}  // namespace
}  // namespace journeys
