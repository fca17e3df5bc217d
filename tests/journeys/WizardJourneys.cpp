// The keyboard wizard on the chart pages as a person uses it: Enter keeps the kind of chart
// shown, a short command's digits run that command, an indicator's name puts the indicator on
// the chart, and the multi-stock page's title names the page rather than a placeholder.
#include <string>
#include <vector>

#include "ChartRoad.h"

namespace journeys {
namespace {

class WizardJourneys : public ChartRoad {
 protected:

  // The chart page of a code as the wizard opens it from the report (the intraday page), then
  // turned with F5 (the K-line page); its caption, "" when it did not open or turn.
  std::string KLineOf(const std::string& code) {
    const std::string intraday = OpenByWizard(code);
    if (intraday.empty()) return "";
    Screen().Key("F5");
    if (!WaitFor([&] { return Caption() != intraday; }, kPatience)) return "";
    return SettledCaption();
  }

  // Types in the wizard on the page shown and takes its first row with Enter; false when no
  // wizard came up.
  bool ChooseInWizard(const std::string& text) {
    if (!WizardOpens(text)) return false;
    Screen().Key("Return");
    return true;
  }

  // The lower band of a chart page, left of its right-hand column and clear of the axis texts.
  Rect LowerBand() {
    const Rect page = PageArea();
    return {page.x + 70, page.y + page.h * 68 / 100, page.w * 55 / 100, page.h * 22 / 100};
  }

  // Pixels of the indicators' third colour (magenta): neither the grid, the volume bars, the
  // price and average lines nor the axis texts of an intraday chart have it.
  int MagentaPixels(const Rect& r) {
    return Screen().Grab(r).Count(r, [](int red, int green, int blue) { return red > 150 && blue > 150 && green < 90; });
  }

  // The width of the caption's text, light on the title bar's dark gradient: from its first to
  // its last column with a light pixel.
  int CaptionWidth() {
    const Rect r = CaptionRect();
    const Image img = Screen().Grab(r);
    int first = -1, last = -1;
    for (int x = r.x; x < r.Right(); ++x)
      for (int y = r.y; y < r.Bottom(); ++y) {
        const uint32_t c = img.At(x, y);
        if ((c >> 16 & 0xFF) > 200 && (c >> 8 & 0xFF) > 200 && (c & 0xFF) > 200) {
          if (first < 0) first = x;
          last = x;
          break;
        }
      }
    return first < 0 ? 0 : last - first;
  }
};

// On the K-line page, Enter in the wizard shows the chosen security's K-line page, as F5 on
// that security's intraday page does, not its intraday page.
TEST_F(WizardJourneys, EnterOnTheKLinePageKeepsTheKLine) {
  ASSERT_TRUE(EnsureRunning());
  const std::string other = KLineOf("600007");
  ASSERT_FALSE(other.empty()) << "no K-line page of 600007";
  const std::string own = KLineOf("600038");
  ASSERT_FALSE(own.empty()) << "no K-line page of 600038";
  ASSERT_NE(own, other);
  ASSERT_TRUE(ChooseInWizard("600007")) << "typing on the K-line page opened no wizard";
  WaitFor([&] { return Caption() != own; }, kPatience);
  const std::string shown = SettledCaption();
  Shot("wizard-on-kline");
  Check(nullptr, shown == other, "Enter in the wizard on 600038's K-line page shows 600007's K-line page");
  OnReport();
  ExpectNoErrors("wizard on the K-line page");
}


// "kdj" in the wizard lists the indicator, and Enter draws it on the intraday chart shown.
TEST_F(WizardJourneys, AnIndicatorsNamePutsItOnTheChart) {
  ASSERT_TRUE(EnsureRunning());
  const std::string chart = OpenByWizard("600038");
  ASSERT_FALSE(chart.empty()) << "the wizard on the report opened no page";
  const Rect band = LowerBand();
  ASSERT_LT(MagentaPixels(band), 20) << "the intraday chart has the indicator's colour already";
  const std::vector<TopWindow> before = Others();
  Screen().Type("kdj");
  TopWindow wizard;
  WaitFor([&] {
    for (const TopWindow& w : NewSince(before))
      if (IsWizard(w)) wizard = w;
    return wizard.id != 0;
  }, kPatience);
  ASSERT_NE(0u, wizard.id) << "typing kdj on the chart page opened no wizard";
  // The first row of its list, below the edit.
  const Rect row{wizard.rect.x + 4, wizard.rect.y + wizard.rect.h / 5, wizard.rect.w - 24, 16};
  const bool listed = WaitFor([&] { return Screen().Grab(row).Drawn(row) > 30; }, kPatience);
  Shot("wizard-kdj");
  Check(nullptr, listed, "the wizard lists a row for \"kdj\"");
  Screen().Key("Return");
  int shown = 0;
  const bool drawn = WaitFor([&] { return (shown = MagentaPixels(band)) > 60; }, kPatience);
  Shot("wizard-kdj-drawn");
  Check(nullptr, drawn && SettledCaption() == chart,
        "Enter on \"kdj\" draws the indicator on the intraday chart (" + std::to_string(shown) + " pixels of its lines)");
  OnReport();
  ExpectNoErrors("an indicator from the wizard");
}

// The multi-stock page (Ctrl+M on the K-line page) names the page in the title, not the
// placeholder "-000001 上证" of a page without a security. The caption's text is measured
// against the report's ("[上证A股]"): the page's name with its kind ("[多图组合-多股票组合]")
// is about 100 pixels wider, the placeholder some 50.
TEST_F(WizardJourneys, TheMultiStockPageIsNamed) {
  ASSERT_TRUE(EnsureRunning());
  // By keys: the journey before ended with a click on the report's first row, and a second one
  // there at once (OnReport's) makes a double click that opens the row's intraday page, whose
  // caption would be measured as the report's.
  ASSERT_TRUE(ReportByKeys()) << "not on the report";
  const int report = CaptionWidth();
  const std::string kline = KLineOf("600038");
  ASSERT_FALSE(kline.empty()) << "no K-line page of 600038";
  Screen().Key("m", {"ctrl"});
  ASSERT_TRUE(WaitFor([&] { return Caption() != kline; }, kPatience)) << "Ctrl+M left the K-line page";
  SettledCaption();
  const int titled = CaptionWidth();
  Shot("multi-stock-title");
  Check(nullptr, report > 0 && titled - report > 80 && titled - report < 130,
        "the multi-stock page's title is a page name (its caption " + std::to_string(titled - report) +
            " pixels wider than the report's)");
  OnReport();
  ExpectNoErrors("the multi-stock page's title");
}

// "81" and Enter on the report shows the Shanghai A shares' comprehensive ranking: its nine
// lists, three by three, each with its rows of figures. The multi-chart page it opens is found
// again the next time, not made anew and left black.
TEST_F(WizardJourneys, EightyOneShowsTheNineRankings) {
  ASSERT_TRUE(EnsureRunning());
  const Rect page = PageArea();
  // The lists that show rows: the lower half of each of the nine cells holds their figures.
  const auto filled = [&] {
    ClosePopups();
    int n = 0;
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        const Rect cell{page.x + col * page.w / 3, page.y + row * page.h / 3 + page.h / 6, page.w / 3, page.h / 6};
        n += Screen().Grab(cell).Drawn(cell) > 300 ? 1 : 0;
      }
    return n;
  };
  int shown = 0;
  for (int time = 1; time <= 2; ++time) {
    ASSERT_TRUE(OnReport()) << "not on the report";
    ASSERT_TRUE(ChooseInWizard("81")) << "typing 81 on the report opened no wizard";
    // An answer overtaken by the page's own refresh is asked for again by the 5 s timer.
    // The report's rows fill the cells as well: only another page counts.
    WaitFor([&] { return !IsReport() && (shown = filled()) == 9; }, kPatience);
    shown = IsReport() ? 0 : shown;
    Shot("wizard-81");
    Check(nullptr, shown == 9, "\"81\" and Enter shows the nine ranking lists (" + std::to_string(shown) +
                                   " of 9 show rows, time " + std::to_string(time) + ")");
  }
  OnReport();
  ExpectNoErrors("81 in the wizard");
}

// "0" and Enter on a chart page opens the start page (主菜单, links on a black page), not the
// first security that the wizard lists for "0".
TEST_F(WizardJourneys, ZeroAndEnterOpensTheStartPage) {
  ASSERT_TRUE(EnsureRunning());
  const std::string chart = OpenByWizard("600038");
  ASSERT_FALSE(chart.empty()) << "the wizard on the report opened no page";
  const Rect band = LowerBand();
  ASSERT_TRUE(WaitFor([&] { return Screen().Grab(band).Drawn(band) > 500; }, kPatience))
      << "the intraday chart draws nothing in its lower band";
  ASSERT_TRUE(ChooseInWizard("0")) << "typing 0 on the chart page opened no wizard";
  WaitFor([&] { return Caption() != chart; }, kPatience);
  SettledCaption();
  int drawn = 0;
  const bool start = WaitFor([&] { return (drawn = Screen().Grab(band).Drawn(band)) < 50; }, kPatience);
  Shot("wizard-zero");
  Check(nullptr, start, "\"0\" and Enter opens the start page (" + std::to_string(drawn) +
                            " drawn pixels where a chart has its lower band)");
  ExpectNoErrors("0 in the wizard");
  // Escape does not leave the start page: the last of its suite, so that no other journey
  // starts a new program for it.
  App().Stop();
}

}  // namespace
}  // namespace journeys
