// The K-line page and its right-hand column as a person meets them: the small panes of the
// column show the page's bars, and narrow bars get their thumbnail beside the cursor.
#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Journey.h"

namespace journeys {
namespace {

class PanelJourneys : public Journey {
 protected:
  // The right-hand column of a stock page, and the band of its tab bar under the page.
  Rect Column() {
    // The page area stops 20 pixels short of the window's visible right edge.
    const Rect page = PageArea();
    return {page.Right() + 20 - 220, page.y, 220, page.h};
  }
  // The tabs of the column (their inked runs at least a character wide), left to right. A
  // commentary pop-up comes of its own at the lower right of the screen, over the strip: a
  // person closes it to see the tabs (counted under it, the K-line page's tabs look fewer than
  // the intraday page's, and a second F5 turns the K-line page back).
  std::vector<std::pair<int, int>> Tabs() {
    if (ClosePopups())
      WaitFor([&] {
        const std::vector<TopWindow> open = Others();
        return std::none_of(open.begin(), open.end(), IsCommentaryPopup);
      }, kRetryPatience);
    const Rect col = Column();
    // The texts' rows only: the bar's edges run across the whole column.
    const Rect band{col.x, col.Bottom() + 6, col.w, 10};
    std::vector<std::pair<int, int>> tabs;
    for (const auto& run : InkClusters(Screen().Grab(band), band, 3))
      if (run.second - run.first >= 8) tabs.push_back(run);
    return tabs;
  }
  int TabY() { return Column().Bottom() + 11; }
  // Chooses a tab of the column and waits for its pane below the quote table (about 320
  // pixels high) to show something; whether it did.
  bool ChooseColumnTab(const std::pair<int, int>& tab) {
    const Rect col = Column();
    const Rect below{col.x + 2, col.y + 320, col.w - 4, 240};
    const Image before = Screen().Grab(below);
    Screen().Click((tab.first + tab.second) / 2, TabY());
    return WaitFor([&] { return ShowsNewPane(below, before); }, kPatience);
  }
  // Whether the area below the quote table shows another pane than before (a security's column
  // shows its trade details there from the page's start): something is drawn there, and not
  // what was.
  bool ShowsNewPane(const Rect& below, const Image& before) {
    const Image now = Screen().Grab(below);
    return now.Drawn(below) > 300 && now.Changed(before, below) > 300;
  }
  // The strip's tabs in their places, the current one's ground left out: its first tab starts
  // where it started (a tab's width off is a strip scrolled).
  static bool SamePlace(int a, int b) { return std::abs(a - b) <= 6; }

  // A click into the intraday page, on its volume bars: a click on the price chart opens the
  // info item of a marked minute near the point (its browser then takes the keys).
  void ClickIntradayVolume() {
    const Rect page = PageArea();
    Screen().Click(page.x + page.w / 3, page.y + page.h * 4 / 5);
  }

  // A security's K-line page from the report: its first row, Enter (the intraday page), then
  // F5 until the column offers the K-line page's tabs (one more: the cost distribution).
  bool OpenKLine() {
    const Rect page = PageArea();
    // A program started for these journeys shows the default market's report first.
    const Rect rows = FirstRows(page);
    if (s_reportCaption.empty() && WaitFor([&] { return Screen().Grab(page).Drawn(rows) > 2000; }, kPatience) &&
        CloseOthers())
      s_reportCaption = Caption();
    CloseOthers();
    FocusMain();
    if (!EscapeToReport(false)) return false;
    // The first row chosen away from where BackToReport clicks it (a suite that takes the
    // program over has just done so): two clicks on one spot make a double click, which
    // opens the row's page under the keys that follow.
    Screen().Click(page.x + 250, page.y + 40);
    Screen().Key("Return");
    if (!WaitFor([&] { return !IsReport() && Tabs().size() >= 4; }, kPatience)) return false;
    const size_t intraday = Tabs().size();
    // The keys go to the page the person clicked into.
    ClickIntradayVolume();
    // A second F5 only once the first has surely been taken: it would turn back.
    Screen().Key("F5");
    if (WaitFor([&] { return Tabs().size() > intraday; }, kRetryPatience)) return true;
    Screen().Key("F5");
    return WaitFor([&] { return Tabs().size() > intraday; }, kPatience);
  }
};

// The cost-distribution pane of the column (its last tab on a K-line page) is filled from the
// page's bars: its statistics of the last bar show below the quote table.
TEST_F(PanelJourneys, TheColumnsCostPaneShowsThePagesBars) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(OpenKLine()) << "no K-line page with its column's tabs";
  const std::vector<std::pair<int, int>> tabs = Tabs();
  const Rect col = Column();
  // Under the quote table (about 320 pixels high), where the pane's statistics stand.
  const Rect below{col.x + 2, col.y + 320, col.w - 4, 240};
  const Image before = Screen().Grab(below);
  Screen().Click((tabs.back().first + tabs.back().second) / 2, TabY());
  const bool shown = WaitFor([&] { return ShowsNewPane(below, before); }, kPatience);
  Shot("column-cost-pane");
  EXPECT_TRUE(shown) << "the cost pane shows nothing of the page's bars";
  ExpectNoErrors("the column's cost pane");
}

// Weekly bars zoomed out to their narrowest: the cursor brings the thumbnail of the bars
// around it at the top left of the chart.
TEST_F(PanelJourneys, NarrowBarsGetTheirThumbnailBesideTheCursor) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(OpenKLine()) << "no K-line page with its column's tabs";
  NarrowWeeklyBars();
  const Rect page = PageArea();
  const Rect corner{page.x + 4, page.y + 20, 136, 110};
  const Image before = Screen().Grab(corner);
  Screen().Key("Left");
  const bool shown = WaitFor([&] { return Screen().Grab(corner).Changed(before, corner) > 1000; }, kPatience);
  Shot("kline-thumbnail");
  EXPECT_TRUE(shown) << "no thumbnail beside the cursor over the narrow bars";
  Screen().Key("Escape");
  ExpectNoErrors("the K-line thumbnail");
}

// The K-line page's list of indicators under the chart (VOL, MACD, ... 其他指标...) shows its
// labels whole: its second list, not shown, must not take half of the list's row.
TEST_F(PanelJourneys, TheIndicatorListUnderTheChartShowsItsLabelsWhole) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(OpenKLine()) << "no K-line page with its column's tabs";
  const Rect page = PageArea();
  const Rect band{page.x + 20, page.Bottom(), 300, 24};
  // The labels' height: the longest run of rows that hold some ink but are no rule across the
  // band (the bar's edges).
  const auto labelRows = [&] {
    const Image img = Screen().Grab(band);
    int best = 0, run = 0;
    for (int y = band.y; y < band.Bottom(); ++y) {
      std::map<uint32_t, int> counts;
      for (int x = band.x; x < band.Right(); ++x) ++counts[img.At(x, y)];
      const int most = std::max_element(counts.begin(), counts.end(),
                                         [](auto& a, auto& b) { return a.second < b.second; })->second;
      const bool text = counts.size() > 1 && most < band.w * 95 / 100;
      run = text ? run + 1 : 0;
      best = std::max(best, run);
    }
    return best;
  };
  int rows = 0;
  WaitFor([&] { return (rows = labelRows()) >= 9; }, kRetryPatience);
  Shot("kline-indicator-list");
  EXPECT_GE(rows, 9) << "the indicator list's labels are cut: " << rows << " rows of them show";
  ExpectNoErrors("the K-line indicator list");
}

// The intraday page as it first shows: its title strip (name, code, 分时 均线 成交量) and its
// price axis's top label stand whole below the tool bar, the strip's text rows beginning under
// the bar's bottom edge; the price axis's lowest label stands whole above the white bar between
// the price and the volume figures; its time axis under the volume bars names the day's times
// (09:30 ... 15:00) in the strip below the bars' bottom line; and in the volume-ratio mode the
// ratio figure's axis labels differ from each other.
TEST_F(PanelJourneys, TheIntradayPageShowsItsTitleStripScalesAndTimeAxisWhole) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(OpenKLine()) << "no K-line page with its column's tabs";
  const size_t kline = Tabs().size();
  Screen().Key("F5");
  ASSERT_TRUE(WaitFor([&] { return Tabs().size() < kline; }, kPatience)) << "F5 does not turn to the intraday page";
  const Rect page = PageArea();
  // The page's first row: the first one below the bar whose most common colour is the page's
  // background (taken well inside the page).
  const Rect scan{page.x, page.y - 12, 500, 140};
  const auto dominant = [&](const Image& img, int y) {
    std::map<uint32_t, int> counts;
    for (int x = scan.x; x < scan.Right(); ++x) ++counts[img.At(x, y)];
    return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
  };
  // Ink: bright pixels (the texts), not the dark red of the grid's dotted lines.
  const auto inkRows = [&](const Image& img, int top, int x0, int x1) {
    std::vector<int> rows;
    for (int y = top; y < top + 30; ++y) {
      int n = 0;
      for (int x = x0; x < x1; ++x) {
        const uint32_t c = img.At(x, y);
        n += std::max({(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF}) > 160;
      }
      rows.push_back(n);
    }
    return rows;
  };
  int top = 0, strip = 0;
  bool axisWhole = false;
  const auto whole = [&] {
    const Image img = Screen().Grab(scan);
    const uint32_t bg = dominant(img, scan.Bottom() - 1);
    top = scan.y;
    while (top < scan.y + 40 && dominant(img, top) != bg) ++top;
    // The strip from the plot's left (past the axis labels); the axis's labels left of it.
    const std::vector<int> text = inkRows(img, top, page.x + 70, page.x + 500), axis = inkRows(img, top, page.x, page.x + 62);
    int run = 0;
    strip = 0;
    for (int n : text) strip = std::max(strip, run = n > 0 ? run + 1 : 0);
    axisWhole = axis[0] == 0 && std::count_if(axis.begin(), axis.end(), [](int n) { return n > 0; }) >= 6;
    return text[0] == 0 && strip >= 9 && axisWhole;
  };
  const bool shown = WaitFor(whole, kPatience);
  // The time axis: left of the right-hand column, from the bottom of the page up to the bars'
  // bottom line, the lowest row drawn in red across the band.
  const Rect band{page.x + 40, page.Bottom() - 70, page.w - 300, 70};
  int labels = 0;
  const auto named = [&] {
    const Image img = Screen().Grab(band);
    int line = -1;
    for (int y = band.Bottom() - 1; y >= band.y && line < 0; --y) {
      int red = 0;
      for (int x = band.x; x < band.Right(); ++x) {
        const uint32_t c = img.At(x, y);
        red += ((c >> 16) & 0xFF) >= 0x60 && ((c >> 8) & 0xFF) < 0x30 && (c & 0xFF) < 0x30;
      }
      if (red > band.w * 8 / 10) line = y;
    }
    if (line < 0) return false;
    // The labels' strip: below the ticks that hang from the line.
    labels = (int)InkClusters(img, Rect{band.x, line + 5, band.w, 13}, 6).size();
    return labels >= 5;
  };
  const bool timed = WaitFor(named, kPatience);
  // The lowest price label: the run of inked rows of the axis column that ends above the white
  // bar (its first row white across the plot), clear of the bar.
  const Rect mid{page.x, page.y + page.h / 4, 500, page.h / 2};
  int lowest = 0;
  bool clear = false;
  const auto above = [&] {
    const Image img = Screen().Grab(mid);
    int bar = -1;
    for (int y = mid.y; y < mid.Bottom() && bar < 0; ++y) {
      int white = 0;
      for (int x = page.x + 70; x < mid.Right(); ++x) white += img.At(x, y) == 0xFFFFFFu;
      if (white > (mid.Right() - page.x - 70) * 9 / 10) bar = y;
    }
    if (bar < 0) return false;
    const std::vector<int> axis = inkRows(img, bar - 30, page.x, page.x + 62);
    clear = axis.back() == 0;
    lowest = 0;
    for (int k = (int)axis.size() - 1; k >= 0 && (axis[k] > 0 || lowest == 0); --k)
      if (axis[k] > 0) ++lowest;
    return clear && lowest >= 9;
  };
  const bool lowestWhole = WaitFor(above, kPatience);
  Shot("intraday-title-and-time-axis");
  // The volume-ratio figure (the page's tab 量比指标, between 分时走势 and 买卖力道 under the
  // page; the separators are thinner) labels its axis with the ratios to two decimals.
  const Rect bar{page.x, page.Bottom() + 8, 400, 8};
  std::vector<std::pair<int, int>> modes;
  WaitFor([&] {
    modes.clear();
    for (const auto& run : InkClusters(Screen().Grab(bar), bar, 3))
      if (run.second - run.first >= 20) modes.push_back(run);
    return modes.size() >= 3;
  }, kPatience);
  const bool tabbed = modes.size() >= 3;
  if (tabbed) Screen().Click((modes[1].first + modes[1].second) / 2, bar.y + bar.h / 2);
  // The lowest figure's axis: below the second white bar across the page, left of the plot.
  int ratioLabels = 0, distinct = 0;
  const auto read = [&] {
    const Image img = Screen().Grab(page);
    std::vector<int> bars;
    for (int y = page.y; y < page.Bottom(); ++y) {
      int white = 0;
      for (int x = page.x + 70; x < page.x + 500; ++x) white += img.At(x, y) == 0xFFFFFFu;
      if (white > 430 * 9 / 10 && (bars.empty() || y > bars.back() + 8)) bars.push_back(y);
    }
    if (bars.size() < 2) return false;
    // Each label: a run of inked rows of the axis column, its pixels as its signature.
    std::set<std::string> seen;
    ratioLabels = 0;
    std::string run;
    for (int y = bars[1] + 8; y < page.Bottom(); ++y) {
      std::string row;
      bool ink = false;
      for (int x = page.x; x < page.x + 60; ++x) {
        const uint32_t c = img.At(x, y);
        const bool on = std::max({(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF}) > 160;
        row += on ? '#' : '.';
        ink |= on;
      }
      if (ink) {
        run += row;
      } else if (!run.empty()) {
        ++ratioLabels;
        seen.insert(run);
        run.clear();
      }
    }
    distinct = (int)seen.size();
    return ratioLabels >= 3 && distinct == ratioLabels;
  };
  const bool ratios = tabbed && WaitFor(read, kPatience);
  Shot("intraday-volume-ratio-axis");
  EXPECT_TRUE(shown) << "the intraday title strip is cut under the tool bar: the page begins at y " << top
                     << ", " << strip << " rows of the strip show" << (axisWhole ? "" : ", the top price label is cut");
  EXPECT_TRUE(timed) << "the intraday time axis shows " << labels << " labels";
  EXPECT_TRUE(lowestWhole) << "the lowest price label is cut by the bar under the price figure: " << lowest
                           << " rows of it show" << (clear ? "" : ", touching the bar");
  EXPECT_TRUE(tabbed) << "no mode tabs under the intraday page";
  EXPECT_TRUE(ratios) << "the volume-ratio axis shows " << ratioLabels << " labels, " << distinct << " of them different";
  ExpectNoErrors("the intraday page's title strip, scales and time axis");
}

// The column's related-values tab (值, next to last on a K-line page) asks its panel's host for
// the values and shows them below the quote table; the program lives on.
TEST_F(PanelJourneys, TheColumnsRelatedValuesTabShowsItsValues) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(OpenKLine()) << "no K-line page with its column's tabs";
  const std::vector<std::pair<int, int>> tabs = Tabs();
  ASSERT_GE(tabs.size(), 8u) << "the K-line page's column has its eight tabs";
  const Rect col = Column();
  const Rect below{col.x + 2, col.y + 320, col.w - 4, 240};
  const Image before = Screen().Grab(below);
  const auto& values = tabs[tabs.size() - 2];
  Screen().Click((values.first + values.second) / 2, TabY());
  const bool shown = WaitFor([&] { return !App().Running() || ShowsNewPane(below, before); }, kPatience);
  Shot("column-related-values");
  ASSERT_TRUE(App().Running()) << "the program ended on the related-values tab";
  EXPECT_TRUE(shown) << "the related-values panel shows nothing";
  ExpectNoErrors("the column's related values");
}

// The column's tab strip keeps every tab in sight: choosing its last tab (成, the cost
// distribution) scrolls nothing out while the strip has room for all eight, and the next
// K-line page's strip starts at its first tab (笔) as well.
TEST_F(PanelJourneys, TheColumnsTabStripKeepsItsFirstTabInSight) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(OpenKLine()) << "no K-line page with its column's tabs";
  const std::vector<std::pair<int, int>> tabs = Tabs();
  ASSERT_GE(tabs.size(), 8u) << "the K-line page's column has its eight tabs";
  // Once the cost pane is drawn the strip has been painted with its new current tab.
  ChooseColumnTab(tabs.back());
  const std::vector<std::pair<int, int>> chosen = Tabs();
  Shot("column-tabs-last-chosen");
  Check(nullptr, chosen.size() == tabs.size() && SamePlace(chosen.front().first, tabs.front().first),
        "after 成 the strip shows " + std::to_string(chosen.size()) + " of its " + std::to_string(tabs.size()) +
            " tabs" + (chosen.empty() || SamePlace(chosen.front().first, tabs.front().first) ? "" : ", its first one moved"));
  // The next chart page: the report again, the security's intraday page, then its K-line.
  ASSERT_TRUE(OpenKLine()) << "no second K-line page with its column's tabs";
  std::vector<std::pair<int, int>> next;
  WaitFor([&] { return (next = Tabs()).size() >= tabs.size(); }, kRetryPatience);
  Shot("column-tabs-next-page");
  Check(nullptr, next.size() == tabs.size() && SamePlace(next.front().first, tabs.front().first),
        "the next K-line page's strip shows " + std::to_string(next.size()) + " of its " +
            std::to_string(tabs.size()) + " tabs" +
            (next.empty() || SamePlace(next.front().first, tabs.front().first) ? "" : ", not from its first one"));
  ExpectNoErrors("the column's tab strip");
}

// The multi-stock page (Ctrl+M on a K-line page) opened after the ranking lists ("81" Enter)
// names its own page in the caption, not the ranking page it took the place of; and the
// ranking lists asked for again take the page back from its charts.
TEST_F(PanelJourneys, TheMultiStockPageAfterTheRankingListsNamesItself) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(OpenKLine()) << "no K-line page with its column's tabs";
  const std::string kline = Caption();
  ASSERT_TRUE(EscapeToReport(false)) << "the report does not come back";
  const Rect page = PageArea();
  Screen().Type("81");
  Settle(1);
  Screen().Key("Return");
  std::string ranking;
  ASSERT_TRUE(WaitFor([&] { return !IsReport() && (ranking = Caption()) != kline; }, kPatience))
      << "81 Enter shows no ranking page";
  // A security of the first list (its second row), on its intraday page, then its K-line page.
  WaitFor([&] { return Screen().Grab(page).Drawn(FirstRows(page)) > 2000; }, kPatience);
  Screen().DoubleClick(page.x + 80, page.y + 62);
  std::string intraday;
  ASSERT_TRUE(WaitFor([&] { return (intraday = Caption()) != ranking && !IsReport(); }, kPatience))
      << "a double click on a ranking row opens no page";
  ClickIntradayVolume();
  Screen().Key("F5");
  std::string chart;
  ASSERT_TRUE(WaitFor([&] { return (chart = Caption()) != intraday; }, kPatience)) << "F5 does not turn the page";
  Screen().Key("m", {"ctrl"});
  // The caption is judged once the page has turned and its panes have come.
  const bool turned = WaitFor([&] { return Caption() != chart; }, kPatience);
  Settle(1);
  const std::string multi = Caption();
  Shot("multi-stock-caption");
  EXPECT_TRUE(turned) << "Ctrl+M shows no multi-stock page";
  Check(nullptr, multi != ranking, "the multi-stock page keeps the ranking page's caption");
  Check(nullptr, multi != chart, "the multi-stock page keeps the K-line page's caption");
  // "81" Enter again shows the nine ranking lists, not the chart grid that took their page:
  // no candles (cyan) are left on it. The report comes from the menu (Escape goes back through
  // the pages seen, the multi-stock page among them).
  const auto toReport = [&] { return ChooseMenuItem(1, "行情报价(R)") && WaitFor([&] { return IsReport(); }, kPatience); };
  ASSERT_TRUE(toReport()) << "报价 → 行情报价 does not bring the report back";
  Screen().Type("81");
  Settle(1);
  Screen().Key("Return");
  const auto candles = [&] {
    const Image img = Screen().Grab(page);
    return std::count_if(img.px.begin(), img.px.end(), [](uint32_t c) {
      return ((c >> 16) & 0xFF) < 0x80 && ((c >> 8) & 0xFF) > 0xC0 && (c & 0xFF) > 0xC0;
    });
  };
  ASSERT_TRUE(WaitFor([&] { return !IsReport(); }, kPatience)) << "81 Enter shows no ranking page again";
  // The lists as the page stands once it holds still: a chart grid left over paints over the
  // lists a moment after they come.
  auto since = std::chrono::steady_clock::now();
  const bool lists = WaitFor([&] {
    if (candles() >= 200 || Screen().Grab(page).Drawn(FirstRows(page)) <= 2000) since = std::chrono::steady_clock::now();
    return std::chrono::steady_clock::now() - since >= std::chrono::seconds(2);
  }, kPatience);
  Shot("ranking-lists-again");
  Check(nullptr, lists, "81 Enter after the multi-stock page shows its charts (" + std::to_string(candles()) +
                            " candle pixels), not the ranking lists");
  EXPECT_TRUE(toReport()) << "报价 → 行情报价 does not bring the report back";
  ExpectNoErrors("the multi-stock page's caption");
}

// The 涨幅排名 tab of the report shows the server's ranking: pushes change the rows' prices in
// place, and the rows keep their securities until the ranking is asked for again (a page turn,
// the tab chosen again), so that a row a person looks at does not turn into another.
TEST_F(PanelJourneys, TheRiseRankingKeepsItsRowsUnderPushes) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(ReportByKeys()) << "the report does not come back";
  const Rect page = PageArea();
  const std::vector<int> tabs = MarketTabs(page.x + page.w / 3), first = MarketTabs(page.x);
  ASSERT_FALSE(tabs.empty() || first.empty()) << "no report tabs";
  Screen().Click(tabs.back(), page.Bottom() + 12);
  const Rect rows{page.x + 240, page.y + 32, page.w - 260, 5 * 20};
  ASSERT_TRUE(WaitFor([&] { return !IsReport() && Screen().Grab(rows).Drawn(rows) > 2000; }, kPatience))
      << "the 涨幅排名 tab shows no rows";
  const auto codes = [&] {
    std::vector<std::string> out;
    for (int r = 0; r < 5; ++r) {
      Screen().Click(page.x + 60, page.y + 42 + 20 * r);
      out.push_back(CopyFocusedCode());
    }
    return out;
  };
  const std::vector<std::string> ranked = codes();
  for (const std::string& code : ranked) ASSERT_TRUE(IsCode(code)) << "a ranking row copies no code: '" << code << "'";
  // A few pushes: the prices of the rows change each time.
  int pushes = 0;
  for (int k = 0; k < 3; ++k) {
    const Image before = Screen().Grab(rows);
    pushes += WaitFor([&] { return Screen().Grab(rows).Changed(before, rows) > 50; }, kPatience);
  }
  const std::vector<std::string> later = codes();
  Shot("rise-ranking-under-pushes");
  EXPECT_EQ(3, pushes) << "the ranking's prices do not change under pushes";
  auto join = [](const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& c : v) s += (s.empty() ? "" : " ") + c;
    return s;
  };
  Check(nullptr, later == ranked, "the ranking's rows changed securities between two sort answers: " + join(ranked) +
                                     " became " + join(later));
  // The default market's tab again, for the journeys after this one.
  Screen().Click(first.front(), page.Bottom() + 12);
  EXPECT_TRUE(WaitFor([&] { return IsReport(); }, kPatience)) << "the first tab does not bring the report back";
  ExpectNoErrors("the rise ranking under pushes");
}

// Info marks (信息地雷): a day of the K-line page and a minute of the intraday page that have
// info items show the mark's picture at the top of the chart, and a click on it opens the
// browser "<name>-信息地雷" with the item's text. Today's items mark the K-line page's last day
// and the minutes at which they were published.
TEST_F(PanelJourneys, InfoMarksShowOnTheChartsAndOpenTheirItems) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(OpenKLine()) << "no K-line page with its column's tabs";
  const Rect page = PageArea();
  // The marks' band along the top of the price chart, left of the column.
  const Rect band{page.x, page.y, page.w - 240, 60};
  // The mark's picture: a yellow ball (0xFFD700), the last one from the left.
  const auto findMark = [&](int* x, int* y) {
    const Image img = Screen().Grab(band);
    *x = -1;
    for (int yy = band.y; yy < band.Bottom(); ++yy)
      for (int xx = band.x; xx < band.Right(); ++xx)
        if (img.At(xx, yy) == 0xFFD700u && xx > *x) *x = xx, *y = yy;
    return *x >= 0;
  };
  // Opens the mark clicked at (x, y): the browser's title and whether its text view shows text.
  const std::string kSuffix = "-信息地雷";
  const auto open = [&](int x, int y, const std::string& shot) {
    const std::vector<TopWindow> before = Others();
    Screen().Click(x, y);
    TopWindow browser;
    WaitFor([&] {
      for (const TopWindow& w : NewSince(before))
        if (w.title.size() > kSuffix.size() && w.title.compare(w.title.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0)
          return browser = w, true;
      return false;
    }, kPatience);
    bool text = false;
    if (browser.id) {
      browser = Placed(browser);
      // The text view: the lower part of the browser, yellow text on black.
      const Rect view{browser.rect.x + 10, browser.rect.y + browser.rect.h / 3, browser.rect.w - 20, 60};
      text = WaitFor([&] {
        const Image img = Screen().Grab(view);
        return std::count_if(img.px.begin(), img.px.end(), [](uint32_t c) {
                 return ((c >> 16) & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) > 0xC0 && (c & 0xFF) < 0x60;
               }) > 40;
      }, kPatience);
    }
    Shot(shot);
    CloseOthers();
    return std::make_pair(browser.title, text);
  };

  int x = 0, y = 0;
  const bool dayMark = WaitFor([&] { return findMark(&x, &y); }, kPatience);
  Shot("kline-info-mark");
  Check(nullptr, dayMark, "no info mark on the K-line page's days");
  if (dayMark) {
    const auto [title, text] = open(x, y, "kline-info-mark-opened");
    Check(nullptr, !title.empty(), "a click on the K-line page's info mark opens no 信息地雷 browser");
    Check(nullptr, title.empty() || text, "the K-line info mark's browser '" + title + "' shows no text");
  }

  FocusMain();
  Screen().Click(page.x + page.w / 3, page.y + page.h / 2);
  const size_t kline = Tabs().size();
  Screen().Key("F5");
  ASSERT_TRUE(WaitFor([&] { return Tabs().size() < kline; }, kPatience)) << "F5 does not turn to the intraday page";
  const bool minuteMark = WaitFor([&] { return findMark(&x, &y); }, kPatience);
  Shot("intraday-info-mark");
  Check(nullptr, minuteMark, "no info mark on the intraday page's minutes");
  if (minuteMark) {
    // The minute's mark stands a few pixels left of its minute; the click goes under it, on
    // the price chart.
    const auto [title, text] = open(x + 5, y + 20, "intraday-info-mark-opened");
    Check(nullptr, !title.empty(), "a click on the intraday page's info mark opens no 信息地雷 browser");
    Check(nullptr, title.empty() || text, "the intraday info mark's browser '" + title + "' shows no text");
  }
  ExpectNoErrors("the info marks");
  // Back on the default market's report for the next suite, which takes the program over.
  ReportByQuickKey();
}

}  // namespace
}  // namespace journeys
