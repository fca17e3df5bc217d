// The quote report's market tabs as a person reads them: every value stands in its own column;
// a right click on a tab offers its market's classes; the page tab bar below the page edits the
// tabs of its category; the futures items of 系统 show their markets' reports.
#include <map>
#include <string>
#include <vector>

#include "Journey.h"
#include "MenuScript.h"

namespace journeys {
namespace {

class ReportJourneys : public Journey {
 protected:
  // The text lines in a band of rows, top down: runs of pixel rows with ink at least a glyph
  // high (a rule under the header is not one).
  static int TextLines(const Image& img, const Rect& band) {
    int lines = 0, run = 0;
    for (int y = band.y; y <= band.Bottom(); ++y) {
      const bool ink = y < band.Bottom() && img.Drawn(Rect{band.x, y, band.w, 1}) > 0;
      if (ink) {
        ++run;
        continue;
      }
      if (run >= 6) ++lines;
      run = 0;
    }
    return lines;
  }
  // End on the report shown shows its last rows as a full page, down to the foot of the page
  // as the first page's rows go, with the scroll bar still at the page's right edge (its
  // picture kept as `shot`); Home goes back to the first page.
  void EndShowsAFullLastPage(const std::string& shot) {
    const Rect page = PageArea();
    // The lowest fifth of the rows, clear of the market tabs along the page's foot and of the
    // commentary pop-up that comes over the page's lower right corner of its own, and the
    // column of the scroll bar (its grey face) right of the page.
    const Rect foot{page.x, page.y + page.h * 3 / 4, page.w * 2 / 3, page.h / 5};
    const Rect bar{page.Right() + 6, page.y + 20, 8, page.h - 60};
    auto grey = [&] {
      const Image img = Screen().Grab(bar);
      size_t n = 0;
      for (uint32_t c : img.px) {
        const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
        n += r == g && g == b && r >= 160 ? 1 : 0;
      }
      return img.px.empty() ? 0.0 : double(n) / double(img.px.size());
    };
    int lines = 0;
    WaitFor([&] { return (lines = TextLines(Screen().Grab(foot), foot)) >= 3; }, kRetryPatience);
    ASSERT_GE(lines, 3) << "the report's first page has rows down to its foot";
    ASSERT_GT(grey(), 0.3) << "the report has its scroll bar";
    FocusMain();
    const Image before = Screen().Grab(foot);
    Screen().Key("End");
    ASSERT_TRUE(WaitFor([&] { return Screen().Grab(foot).Changed(before, foot) > foot.w * foot.h / 50; }, kPatience))
        << "End turned to no other page";
    // A loaded program may draw the rows' texts after the page's first change.
    int last = 0;
    WaitFor([&] { return (last = TextLines(Screen().Grab(foot), foot)) >= lines - 1; }, kRetryPatience);
    Shot(shot);
    EXPECT_GE(last, lines - 1) << "End shows a short last page: " << last << " text lines at the page's foot where the "
                               << "first page has " << lines;
    EXPECT_GT(grey(), 0.3) << "End leaves the report without its scroll bar";
    Screen().Key("Home");
  }
  // '定义常用TAB页' comes among the windows new since `before` (what the choice of `opener` opens),
  // its picture kept as `shot` unless that is empty, and Escape closes it.
  void TabManagerComesAndGoes(const std::vector<TopWindow>& before, const std::string& opener,
                              const std::string& shot) {
    TopWindow manager;
    WaitFor([&] {
      for (const TopWindow& w : NewSince(before))
        if (w.title == "定义常用TAB页") manager = w;
      return manager.id != 0;
    }, kPatience);
    EXPECT_NE(0u, manager.id) << opener << " opens no '定义常用TAB页'";
    if (!manager.id) return;
    if (!shot.empty()) Shot(shot);
    Screen().Focus(manager.id);
    Screen().Key("Escape");
    EXPECT_TRUE(WaitFor([&] {
      for (const TopWindow& w : Others())
        if (w.id == manager.id) return false;
      return true;
    }, kRetryPatience)) << "'定义常用TAB页' stays open after Escape";
  }
};

// End on the report shows its last rows as a full page, down to the foot of the page as the
// first page's rows go, with the scroll bar still at the page's right edge; Home goes back.
TEST_F(ReportJourneys, EndShowsTheLastRowsAsAFullPage) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  ClosePopups();
  EndShowsAFullLastPage("report-end");
}

// The same on the report sorted by a column the server ranks (a header click): the last page
// of the ranking is a full page too. (It showed as many rows as the short page has, the rest
// black, as the ranking's last page was asked for in the short page's length.)
TEST_F(ReportJourneys, EndOnASortedReportShowsAFullPage) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  ClosePopups();
  const Rect page = PageArea();
  // The column headers along the header row; the sixth on is a quote the server ranks by (the
  // name and the code are sorted by the terminal itself).
  const int headerY = page.y + 19;
  std::vector<int> columns;
  for (auto [a, b] : InkClusters(Screen().Grab(page), {page.x, headerY - 8, page.w, 16}, 10))
    if (b - a >= 12) columns.push_back((a + b) / 2);
  ASSERT_GE(columns.size(), 8u) << "no column headers found";
  const Rect rows{page.x, page.y + 32, page.w - 30, page.h / 2};
  const Image unsorted = Screen().Grab(rows);
  Screen().Click(columns[6], headerY);
  ASSERT_TRUE(WaitFor([&] { return Screen().Grab(rows).Changed(unsorted, rows) > rows.w * rows.h / 50; }, kPatience))
      << "a header click sorted nothing";
  EndShowsAFullLastPage("sorted-report-end");
  Screen().Key("Escape");
  EXPECT_TRUE(BackToReport());
}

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

// The 设置 button right of the market tabs offers 设置Tab标签 and 设置商品分类, both choosable:
// 设置Tab标签 opens the tab manager, which Escape closes.
TEST_F(ReportJourneys, TheTabBarsSetButtonOpensTheTabManager) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(ReportByKeys()) << "the report is not shown";
  const Rect page = PageArea();
  const int buttonX = MenuBar().Right() - 165, buttonY = page.Bottom() + 10;
  // The menu stands above the button, the screen's bottom edge below it.
  const Rect area{buttonX - 120, buttonY - 160, 280, 160};
  CloseOthers();
  const std::vector<TopWindow> before = Others();
  Screen().Click(buttonX, buttonY);
  const Rect panel = WaitForMenu(Screen(), area, buttonX + 35, buttonY - 25, kPatience);
  ASSERT_GT(panel.w, 0) << "设置 opens no menu";
  const std::vector<PanelRow> rows = ReadPanelRows(StillPicture(Screen(), panel, 3), panel);
  Shot("report-set-menu");
  ASSERT_EQ(2u, rows.size()) << "设置's menu holds 设置Tab标签 and 设置商品分类";
  for (const PanelRow& row : rows) EXPECT_FALSE(row.greyed) << "an item of 设置's menu is greyed";
  Screen().Click(panel.x + panel.w / 2, rows.front().y);
  TabManagerComesAndGoes(before, "设置Tab标签", "");
  CloseOthers();
  ExpectNoErrors("the tab bar's 设置 button");
}

// 报价 → 页面标签栏 opens the page tab bar below the page, its market tabs on the left and 设置 at
// its right end; 设置 lists the report-tab files' categories above 设置Tab标签 and 设置商品分类, and
// 设置Tab标签 opens '定义常用TAB页' for the page's category, which Escape closes. 页面标签栏 again
// closes the bar.
TEST_F(ReportJourneys, ThePageTabBarOpensTheTabManagerForItsCategory) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(ReportByKeys()) << "the report is not shown";
  CloseOthers();
  const Rect page = PageArea();
  const int right = MenuBar().Right();
  // The bar's market tabs are the only yellow texts below the page: the first row of them.
  const Rect below{page.x, page.Bottom(), 320, Screen().Height() - page.Bottom()};
  auto barTop = [&](const Image& img) {
    for (int y = below.y; y < below.Bottom(); ++y) {
      int yellow = 0;
      for (int x = below.x; x < below.Right(); ++x) {
        const uint32_t c = img.At(x, y);
        yellow += ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) < 80;
      }
      if (yellow >= 6) return y;
    }
    return -1;
  };
  ASSERT_EQ(-1, barTop(Screen().Grab(below))) << "yellow tab texts below the page before the bar opened";
  ASSERT_TRUE(ChooseMenuItem(1, "页面标签栏")) << "页面标签栏 is not in the 报价 menu";
  int top = -1;
  WaitFor([&] { return (top = barTop(Screen().Grab(below))) >= 0; }, kPatience);
  ASSERT_GE(top, 0) << "页面标签栏 shows no page tab bar";
  Shot("page-tab-bar");
  {
    // Its yellow tab texts stand on the bars' dark face, as the report's own tabs do.
    const Image bar = Screen().Grab(below);
    int white = 0;
    for (int x = below.x; x < below.Right(); ++x) {
      const uint32_t c = bar.At(x, top);
      white += ((c >> 16) & 0xFF) > 230 && ((c >> 8) & 0xFF) > 230 && (c & 0xFF) > 230;
    }
    Check(nullptr, white < below.w / 4, "the page tab bar's yellow tab texts stand on a white face");
  }
  const std::vector<TopWindow> before = Others();
  const int buttonX = right - 18, buttonY = top + 5;
  const Rect area{buttonX - 260, buttonY - 260, 260, 255};
  Rect panel{};
  // A commentary pop-up that comes of its own stands over the bar's right end: closed, and the
  // click given again when one came over it.
  for (int i = 0; i < 3 && panel.w == 0; ++i) {
    ClosePopups();
    Screen().Click(buttonX, buttonY);
    panel = WaitForMenu(Screen(), area, buttonX - 45, buttonY - 45, kRetryPatience);
  }
  ASSERT_GT(panel.w, 0) << "the page tab bar's 设置 opens no menu";
  const std::vector<PanelRow> rows = ReadPanelRows(StillPicture(Screen(), panel, 3), panel);
  Shot("page-tab-bar-set-menu");
  std::vector<int> items;
  for (const PanelRow& row : rows)
    if (!row.separator) items.push_back(row.y);
  // 沪深股票, 香港股市, 国内期货, 国际指数, 外汇市场, then 设置Tab标签 and 设置商品分类.
  ASSERT_GE(items.size(), 7u) << "设置 lists the five categories and the two commands";
  Screen().Click(panel.x + panel.w / 2, items[items.size() - 2]);
  TabManagerComesAndGoes(before, "设置Tab标签 of the page tab bar", "page-tab-bar-tab-manager");
  CloseOthers();
  ASSERT_TRUE(ChooseMenuItem(1, "页面标签栏"));
  EXPECT_TRUE(WaitFor([&] { return barTop(Screen().Grab(below)) < 0; }, kPatience))
      << "页面标签栏 chosen again leaves the page tab bar open";
  ExpectNoErrors("the page tab bar");
}

// A right click on a market tab makes it current and opens the classes of its market above
// it: 深证A股's menu offers 深证指数, 深证A股, 深证B股 and more, and 深证B股 chosen there shows the
// report its own tab shows.
TEST_F(ReportJourneys, ARightClickOnAMarketTabOffersItsMarketsClasses) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(ReportByKeys()) << "the report is not shown";
  const Rect page = PageArea();
  const int tabY = page.Bottom() + 12;
  const std::vector<int> tabs = MarketTabs(page.x);
  ASSERT_GE(tabs.size(), 4u) << "market tabs at the bottom";
  CloseOthers();
  // 深证B股 by its own tab, for its caption.
  Screen().Click(tabs[3], tabY);
  std::string shenzhenB;
  WaitFor([&] { return !(shenzhenB = Caption()).empty() && !IsReport(); }, kPatience);
  Screen().Click(tabs[0], tabY);
  ASSERT_TRUE(WaitFor([&] { return IsReport(); }, kPatience)) << "上证A股's tab brings no report back";

  Screen().Click(tabs[1], tabY, 3);
  const Rect area{page.x, tabY - 260, tabs[1] - page.x + 200, 250};
  const Rect panel = WaitForMenu(Screen(), area, tabs[1] + 50, tabY - 70, kPatience);
  ASSERT_GT(panel.w, 0) << "a right click on 深证A股 opens no menu";
  const std::vector<PanelRow> rows = ReadPanelRows(StillPicture(Screen(), panel, 3), panel);
  Shot("report-tab-market-menu");
  EXPECT_FALSE(IsReport()) << "the right-clicked tab did not become current";
  ASSERT_GE(rows.size(), 3u) << "深证's classes: 深证指数, 深证A股, 深证B股";
  Screen().Click(panel.x + panel.w / 2, rows[2].y);
  EXPECT_TRUE(WaitFor([&] { return Caption() == shenzhenB; }, kPatience))
      << "深证B股 chosen in the tab's menu shows another report than its tab";
  Screen().Click(tabs[0], tabY);
  CloseOthers();
  ExpectNoErrors("the market tab's right click");
}

// 系统 → 国内期货 and 股指期货 each show a report of their own: 股指期货 the stock-index futures,
// their twelve monthly contracts as its rows.
TEST_F(ReportJourneys, TheFuturesItemsOfTheSystemMenuShowTheirReports) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  NewErrors();
  const Rect page = PageArea();
  // The codes and names of the rows, under the header and its rule.
  const Rect rows{page.x + 20, page.y + 34, 180, page.h - 40};
  std::map<std::string, std::string> captions;
  for (const std::string item : {"国内期货", "股指期货"}) {
    CloseOthers();
    const std::string before = Caption();
    ASSERT_TRUE(ChooseMenuItem(0, item)) << item << " is not in the 系统 menu";
    // A busy program shows the rows before a moment longer.
    EXPECT_TRUE(WaitFor([&] { return Caption() != before && Screen().Grab(rows).Drawn(rows) > 200; }, kPatience))
        << item << " showed no report of its own (the title stayed as it was)";
    captions[item] = Caption();
    Shot(item == "股指期货" ? "index-futures-report" : "futures-report");
  }
  EXPECT_NE(captions["国内期货"], captions["股指期货"]) << "股指期货 showed 国内期货's report";
  int lines = 0;
  WaitFor([&] { return (lines = TextLines(Screen().Grab(rows), rows)) == 12; }, kRetryPatience);
  EXPECT_EQ(lines, 12) << "股指期货's report does not show the twelve monthly contracts";
  ExpectNoErrors("the futures items of 系统");
  // Back on the default market's report for the next suite, which takes the program over.
  ReportByQuickKey();
}

}  // namespace
}  // namespace journeys
