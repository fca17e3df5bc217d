// Pages as a person opens them through a day: a row's chart page opened with Enter, turned to
// its K-line page with F5, the report again with Escape, over and over. The same windows serve every round (none piles up behind the others), and the 窗口
// menu lists each of them by name.
#include <string>
#include <vector>

#include "ChartRoad.h"
#include "MenuScript.h"

namespace journeys {
namespace {

class PageJourneys : public ChartRoad {
 protected:
  // The windows the 窗口 menu lists (its rows below its last separator), each as the ink of
  // the name after its number: a listed window without a name shows its number alone, and none
  // there. Empty when the menu does not open.
  std::vector<int> WindowList(const std::string& shot) {
    const std::vector<int> titles = MenuTitles();
    if (titles.size() < 6) return {};
    const TopWindow menu = OpenMenu(titles[5]);
    if (!menu.id) return {};
    const Image img = StillPicture(Screen(), menu.rect, 3);
    Shot(shot);
    std::vector<int> names;
    for (const PanelRow& row : ReadPanelRows(img, menu.rect)) {
      if (row.separator) {
        names.clear();
        continue;
      }
      // Right of the icon column and of the number ("1 "), where the name stands.
      names.push_back(img.Drawn(Rect{menu.rect.x + 44, row.y - 6, 50, 12}));
    }
    CloseMenu(menu);
    return names;
  }

  // Escape closes the menu and leaves the menu bar in keyboard mode (a Down there would open
  // the menu again, a Return choose its first item, 新建窗口): a second Escape leaves it, once
  // the first has surely taken the menu away.
  void CloseMenu(const TopWindow& menu) {
    const Image open = Screen().Grab(menu.rect);
    const auto gone = [&] { return Screen().Grab(menu.rect).Changed(open, menu.rect) > menu.rect.w * menu.rect.h / 4; };
    for (int attempt = 0; attempt < 2 && !gone(); ++attempt) {
      Screen().Key("Escape");
      WaitFor(gone, kRetryPatience);
    }
    Screen().Key("Escape");
    Settle(0.5);
  }

  // A key that turns the page shown; false when the caption did not change.
  bool Turns(const std::string& key) {
    const std::string before = SettledCaption();
    FocusMain();
    Screen().Key(key);
    return WaitFor([&] { return Caption() != before; }, kPatience);
  }

  // One round of the day from the report: the next row's chart page (Enter), its K-line page
  // (F5), the report again with Escape.
  bool Round(std::string* failed) {
    Screen().Key("Down");
    Settle(0.3);
    for (const char* key : {"Return", "F5"})
      if (!Turns(key)) {
        *failed = key;
        return false;
      }
    SettledCaption();
    *failed = "the way back to the report";
    return BackToReport();
  }
};

TEST_F(PageJourneys, ADaysPagesAreTheSameWindowsEachNamedInTheWindowMenu) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  std::string failed;
  ASSERT_TRUE(Round(&failed)) << "the first round stopped at " << failed;
  const std::vector<int> first = WindowList("pages-window-menu-first");
  ASSERT_FALSE(first.empty()) << "the 窗口 menu did not open or lists no window";
  for (int round = 0; round < 4; ++round)
    ASSERT_TRUE(Round(&failed)) << "round " << round + 2 << " stopped at " << failed;
  const std::vector<int> after = WindowList("pages-window-menu-after");
  Check(nullptr, after.size() == first.size(),
        "four more rounds of Enter, F5 and the way back add no window to the 窗口 menu (" +
            std::to_string(first.size()) + " listed after the first round, " + std::to_string(after.size()) +
            " after five)");
  std::string inks;
  int unnamed = 0;
  for (int ink : after) {
    inks += std::to_string(ink) + " ";
    unnamed += ink == 0 ? 1 : 0;
  }
  Check(nullptr, !after.empty() && unnamed == 0,
        "every window the 窗口 menu lists is named (" + std::to_string(unnamed) + " of " +
            std::to_string(after.size()) + " show their number alone; the names' ink " + inks + ")");
  ExpectNoErrors("a day's pages");
}

}  // namespace
}  // namespace journeys
