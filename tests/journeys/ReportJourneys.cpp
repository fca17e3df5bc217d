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
  // The rows, not only the header: the market tabs come with the markets' initialisation.
  const Rect rows{page.x, page.y + 32, page.w / 3, 200};
  ASSERT_TRUE(WaitFor([&] { return Screen().Grab(page).Drawn(rows) > rows.w * rows.h / 20; }, 30));
  CloseOthers();
  if (s_reportCaption.empty()) s_reportCaption = Caption();  // a fresh start shows the report
  // Back to the report from whatever page an earlier journey left open.
  for (int i = 0; i < 4 && !IsReport(); ++i) {
    Screen().Key("Escape");
    WaitFor([&] { return IsReport(); }, 2);
  }
  ASSERT_TRUE(IsReport()) << "the report is not shown";
  const int tabY = page.Bottom() + 12;
  std::vector<int> tabs;
  const Image band = Screen().Grab({page.x, tabY - 7, page.w / 2, 14});
  for (auto [a, b] : InkClusters(band, {page.x, tabY - 7, page.w / 2, 14}, 3))
    if (b - a >= 20) tabs.push_back((a + b) / 2);
  ASSERT_GE(tabs.size(), 10u) << "market tabs at the bottom";
  const int headerY = page.y + 19, firstRowY = page.y + 42;
  for (size_t t = 0; t < tabs.size(); ++t) {
    CloseOthers();
    Screen().Click(tabs[t], tabY);
    // The quotes come a moment after the rows: the rows are judged once every row shows as
    // many texts as there are titles, or when the time is up.
    int titles = 0;
    std::vector<std::string> shortRows;
    WaitFor([&] {
      const Image img = Screen().Grab(page);
      titles = 0;
      for (auto [a, b] : InkClusters(img, {page.x, headerY - 8, page.w, 16}, 10)) titles += b - a >= 12;
      shortRows.clear();
      for (int r = 0; r < 5; ++r) {
        const Rect row{page.x, firstRowY + 20 * r - 8, page.w, 16};
        if (img.Drawn(row) == 0) break;  // a tab of fewer rows
        const int texts = int(InkClusters(img, row, 6).size());
        if (texts < titles - 1)
          shortRows.push_back("row " + std::to_string(r + 1) + ": " + std::to_string(texts) + " texts");
      }
      return titles > 0 && shortRows.empty();
    }, 6);
    std::string which;
    for (const std::string& s : shortRows) which += s + "; ";
    EXPECT_TRUE(shortRows.empty()) << "tab " << t + 1 << ", under " << titles << " column titles: " << which;
  }
  Screen().Click(tabs.front(), tabY);
  ExpectNoErrors("market tabs");
}

}  // namespace
}  // namespace journeys
