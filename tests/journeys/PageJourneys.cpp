// Pages as a person opens them through a day: a row's chart page opened with Enter and left with
// Escape, over and over, is one window that shows the row's security each time, listed by name
// in the 窗口 menu, not a new window each time.
#include <string>
#include <vector>

#include "ChartRoad.h"

namespace journeys {
namespace {

class PageJourneys : public ChartRoad {
 protected:
  // The 窗口 menu's height: it grows by a row with every page window it lists. 0 when it does
  // not open.
  int WindowMenuHeight(const std::string& shot) {
    const std::vector<int> titles = MenuTitles();
    if (titles.size() < 6) return 0;
    const TopWindow menu = OpenMenu(titles[5]);
    if (!menu.id) return 0;
    Shot(shot);
    // Escape closes the menu and leaves the menu bar in keyboard mode (a Down there would open
    // the menu again, a Return choose its first item, 新建窗口): a second Escape leaves it, once
    // the first has surely taken the menu away.
    const Image open = Screen().Grab(menu.rect);
    const auto gone = [&] { return Screen().Grab(menu.rect).Changed(open, menu.rect) > menu.rect.w * menu.rect.h / 4; };
    for (int attempt = 0; attempt < 2 && !gone(); ++attempt) {
      Screen().Key("Escape");
      WaitFor(gone, kRetryPatience);
    }
    Screen().Key("Escape");
    Settle(0.5);
    return gone() ? menu.rect.h : 0;
  }

  // Enter on the report's next row opens its page; Escape leads back to the report.
  bool RowPageAndBack() {
    Screen().Key("Down");
    Settle(0.3);
    const std::string report = Caption();
    Screen().Key("Return");
    if (!WaitFor([&] { return Caption() != report; }, kPatience)) return false;
    SettledCaption();
    return EscapeToReport(true);
  }
};

TEST_F(PageJourneys, ARowsPageOpenedAgainAndAgainIsOneWindow) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  // The first Enter opens the chart page beside the report.
  ASSERT_TRUE(RowPageAndBack()) << "Enter on a row opened no page, or Escape did not lead back";
  const int listed = WindowMenuHeight("pages-window-menu-first");
  ASSERT_GT(listed, 0) << "the 窗口 menu did not open";
  for (int round = 0; round < 4; ++round)
    ASSERT_TRUE(RowPageAndBack()) << "round " << round << ": Enter on a row opened no page";
  const int after = WindowMenuHeight("pages-window-menu-after");
  Check(nullptr, after == listed,
        "four more rows opened with Enter and left with Escape add no window to the 窗口 menu (" +
            std::to_string(listed) + " pixels high before, " + std::to_string(after) + " after)");
  ExpectNoErrors("rows' pages opened again and again");
}

}  // namespace
}  // namespace journeys
