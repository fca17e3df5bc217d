// The quote report made narrower by the info-tree bar: its columns keep their values whole.
#include <string>
#include <vector>

#include "Journey.h"

namespace journeys {
namespace {

class ReportWidthJourneys : public Journey {};

// The left edge of the report beside the info-tree bar: the column just right of the bar's
// splitter, a line of one colour over the page's height where the report's background would
// show through; the page's left edge when no bar is shown.
int ReportLeft(const Image& img, const Rect& page) {
  const int top = page.y + 200, bottom = page.y + 400;
  const uint32_t background = img.At(page.Right() - 30, top);
  for (int x = page.x + 300; x > page.x; --x) {
    bool splitter = true;
    for (int y = top; y < bottom && splitter; ++y) splitter = img.At(x, y) != background;
    if (splitter) return x + 1;
  }
  return page.x;
}

// Ctrl+F1 shows the info-tree bar and the report beside it narrows: every row of 上证A股
// still shows as many separate texts as the header has titles (a value wider than its column
// would be clipped and run into its neighbour); the rest of a row is reached by scrolling.
TEST_F(ReportWidthJourneys, NarrowedReportKeepsItsValuesWhole) {
  ASSERT_TRUE(EnsureRunning());
  const Rect page = PageArea();
  // Back to the report from whatever page an earlier journey left open, by keys only: the
  // report's keys go to its grid, and Ctrl+F1 is to reach the frame.
  ASSERT_TRUE(ReportByKeys()) << "the report is not shown";
  ASSERT_EQ(ReportLeft(Screen().Grab(page), page), page.x) << "the info-tree bar is shown already";
  const int tabY = page.Bottom() + 12;
  // The index tab first, its quotes shown at the full width: its prices and amounts are the
  // market's widest values, and the narrowed page is refilled from the quotes pushed after.
  const std::vector<int> tabs = MarketTabs(page.x);
  ASSERT_GE(tabs.size(), 10u) << "market tabs at the bottom";
  Screen().Click(tabs[8], tabY);
  const Rect indexRows{page.x + page.w / 3, page.y + 32, page.w / 3, 100};
  WaitFor([&] { return Screen().Grab(page).Drawn(indexRows) > indexRows.w * indexRows.h / 40; }, kPatience);
  FocusMain();
  const std::vector<TopWindow> before = Others();
  Screen().Key("F1", {"ctrl"});
  // The bar opens its first item's list (今日公告) at its own place over the page's top left:
  // Escape closes it, and the report beside the bar is judged once it is gone.
  const auto list = [&] {
    for (const TopWindow& w : NewSince(before))
      if (w.title == "今日公告") return true;
    return false;
  };
  EXPECT_TRUE(WaitFor(list, kPatience)) << "Ctrl+F1 opens no list of the bar's first item";
  if (list()) {
    Screen().Key("Escape");
    EXPECT_TRUE(WaitFor([&] { return !list(); }, kPatience)) << "Escape closes the list of the bar's first item";
  }
  int left = page.x;
  ASSERT_TRUE(WaitFor([&] { return (left = ReportLeft(Screen().Grab(page), page)) > page.x + 40; }, kPatience))
      << "Ctrl+F1 shows no info-tree bar";
  // Judges the tab shown once every row shows as many texts as there are titles (the page is
  // filled again at its new width, its quotes a moment later), or when the time is up.
  auto judge = [&](const std::string& tab) {
    int titles = 0;
    std::vector<std::string> shortRows;
    WaitFor([&] {
      const Image img = Screen().Grab(page);
      left = ReportLeft(img, page);
      shortRows = ShortReportRows(img, left, &titles);
      return titles > 5 && shortRows.empty();
    }, kPatience);
    std::string which;
    for (const std::string& s : shortRows) which += s + "; ";
    if (!shortRows.empty()) Shot("narrowed-report");
    EXPECT_GT(titles, 5) << tab << ": column titles of the narrowed report";
    EXPECT_TRUE(shortRows.empty()) << tab << " beside the info-tree bar, under " << titles << " column titles: "
                                   << which;
  };
  judge("上证指数");
  // The shares' tab, filled anew at the narrowed width.
  const std::vector<int> narrowedTabs = MarketTabs(left);
  ASSERT_GE(narrowedTabs.size(), 10u) << "market tabs beside the info-tree bar";
  Screen().Click(narrowedTabs[0], tabY);
  judge("上证A股");
  // A second Ctrl+F1 hides the bar again.
  FocusMain();
  Screen().Key("F1", {"ctrl"});
  EXPECT_TRUE(WaitFor([&] { return ReportLeft(Screen().Grab(page), page) == page.x; }, kPatience))
      << "a second Ctrl+F1 hides the info-tree bar";
  EXPECT_TRUE(IsReport()) << "the report is still shown";
  ExpectNoErrors("narrowed report");
}

}  // namespace
}  // namespace journeys
