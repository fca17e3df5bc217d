// The road from the report to the chart pages as a person takes it, after the main journeys
// on the program they leave: the keyboard wizard opens the security typed, the main title
// names the security and the page shown, and F10 shows the row's company data.
#include <string>
#include <vector>

#include "ChartRoad.h"

namespace journeys {

// The wizard opens the chosen security's chart, and the title names it: two codes, two titles,
// neither the report's.
TEST_F(ChartRoad, WizardOpensTheSecurityNamedInTheTitle) {
  ASSERT_TRUE(EnsureRunning());
  const std::string first = OpenByWizard("600038");
  Shot("wizard-600038");
  Check(nullptr, !first.empty(), "Enter in the keyboard wizard opens 600038's page");
  const std::string second = OpenByWizard("600007");
  Check(nullptr, !second.empty(), "Enter in the keyboard wizard opens 600007's page");
  Check(nullptr, first.empty() || second.empty() || first != second,
        "the main title names the security the wizard opened (600038 and 600007 give one title)");
  OnReport();
  ExpectNoErrors("wizard to a chart");
}

// F5 turns the chart page to the other chart and the title follows: another title, and the
// first one again after a second F5.
TEST_F(ChartRoad, TitleFollowsF5) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_FALSE(OpenByWizard("600038").empty()) << "the wizard opened no page";
  // The title to be met again is the one the page keeps.
  const std::string intraday = SettledCaption();
  Screen().Key("F5");
  const bool renamed = WaitFor([&] { return Caption() != intraday; }, kPatience);
  Shot("title-after-f5");
  Check(nullptr, renamed, "after F5 the main title names the other chart");
  Screen().Key("F5");
  Check(nullptr, WaitFor([&] { return Caption() == intraday; }, kPatience),
        "a second F5 brings the first chart's title back");
  OnReport();
  ExpectNoErrors("F5 and the title");
}

// F10 on a report row shows that security's company data on a page: no box about a missing
// page, the report left, text drawn at the page's top left.
TEST_F(ChartRoad, F10ShowsTheRowsCompanyData) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(OnReport()) << "not back on the report";
  const std::vector<TopWindow> before = Others();
  Screen().Key("F10");
  const Rect page = PageArea();
  const Rect text{page.x, page.y + 10, page.w / 4, 60};
  const bool shown = WaitFor([&] { return !IsReport() && Screen().Grab(text).Drawn(text) > 200; }, kPatience);
  std::string boxes;
  for (const TopWindow& w : NewSince(before))
    if (!IsCommentaryPopup(w)) boxes += " '" + w.title + "'";
  Shot("f10");
  Check(nullptr, shown && boxes.empty(),
        "F10 on the report shows the row's company data" + (boxes.empty() ? std::string() : ": a box opened instead:" + boxes));
  CloseOthers();
  OnReport();
  ExpectNoErrors("F10 on the report");
}

}  // namespace journeys
