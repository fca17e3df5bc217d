// The menu bar's menus by mouse, as a person moves through them: a sub-menu opened by resting
// the pointer on its row, then a click on that row.
#include <algorithm>
#include <string>
#include <vector>

#include "Journey.h"
#include "MenuScript.h"

namespace journeys {

class MenuJourneys : public Journey {
 protected:
  // Closes the commentary pop-ups open by their close boxes; whether there was one.
  bool ClosePopups() {
    bool any = false;
    for (const TopWindow& w : Others())
      if (IsCommentaryPopup(w)) {
        Screen().Click(w.rect.Right() - 15, w.rect.y + 10);
        any = true;
      }
    if (any)
      WaitFor([&] {
        for (const TopWindow& w : Others())
          if (IsCommentaryPopup(w)) return false;
        return true;
      }, kPatience);
    return any;
  }
};

// Each title opens its menu at the first click, also after an Escape closed the menu before:
// a busy program reads the click while the menu closed by Escape is still going, and the
// click's release while the new menu still fades in.
TEST_F(MenuJourneys, EveryClickOnATitleOpensItsMenu) {
  ASSERT_TRUE(EnsureRunning());
  // By keys: a suite that takes the program over has just clicked the report's first row, and
  // a second click there would be a double click that opens the row's page.
  ASSERT_TRUE(ReportByKeys()) << "the report does not come back";
  const std::vector<int> titles = MenuTitles();
  ASSERT_GE(titles.size(), 3u) << "menu titles on the bar";
  const Rect bar = MenuBar();
  // A program still busy with its start takes no clicks for a while, as a person sees: the
  // first menu is waited for before the clicks are judged.
  for (int attempt = 0; attempt < 2; ++attempt) {
    Screen().Click(titles[0], bar.y + bar.h / 2);
    const bool shown = WaitForMenu(Screen(), BelowTitle(titles[0]), titles[0] + 20, bar.Bottom() + 40, kPatience).w > 0;
    Screen().Key("Escape");
    if (shown) break;
  }
  // The rounds begin on the title just clicked: a second click there within the double-click
  // time (half a second) is a double click, which the bar takes as nothing (the menu shows and
  // Escape closes it well within that time). The program times the clicks as it reads them, so
  // on a busy machine the pause leaves room for a first click read late.
  Settle(1);
  for (int round = 0; round < 2; ++round)
    for (size_t t = 0; t < 3; ++t) {
      Screen().Click(titles[t], bar.y + bar.h / 2);
      Rect menu = WaitForMenu(Screen(), BelowTitle(titles[t]), titles[t] + 20, bar.Bottom() + 40, kPatience);
      // A commentary pop-up that came meanwhile took the activation, and a menu closes when its
      // window loses it: a person closes the pop-up and clicks the title again.
      if (!menu.w && ClosePopups()) {
        Screen().Click(titles[t], bar.y + bar.h / 2);
        menu = WaitForMenu(Screen(), BelowTitle(titles[t]), titles[t] + 20, bar.Bottom() + 40, kPatience);
      }
      if (!menu.w) Shot("title-opened-nothing");
      Check(nullptr, menu.w > 0,
            "a click on title " + std::to_string(t + 1) + " opens its menu (round " +
                                     std::to_string(round + 1) + ")");
      Screen().Key("Escape");
    }
  Screen().Key("Escape");
  ExpectNoErrors("menu titles");
}

// The click closes the sub-menu; Escape then closes the menu, and the next title opens its own.
TEST_F(MenuJourneys, AClickOnTheRowOfAnOpenSubMenuLeavesTheMenusClosable) {
  ASSERT_TRUE(EnsureRunning());
  BackToReport();
  const std::vector<MenuEntry> script = ReadMenuScript(QUELBO_SOURCE_DIR "/app/res/MainMenus.rc", 24101);
  const std::vector<int> titles = MenuTitles();
  ASSERT_GE(titles.size(), 2u) << "menu titles on the bar";
  ASSERT_FALSE(script.empty()) << "the main menu's script was not read";
  const Rect below = BelowTitle(titles[0]);
  const Image empty = Screen().Grab(below);
  // The first menu, read off its pixels once it holds still, and its row of 分类报价, a
  // sub-menu of sub-menus.
  const Rect bar = MenuBar();
  Rect menu{};
  // A title that opened nothing (a program still busy with its start) is clicked again.
  // A commentary pop-up that comes meanwhile closes the menu (its window loses the activation):
  // it is closed, and the title clicked again.
  int y = -1;
  for (int attempt = 0; attempt < 3 && y < 0; ++attempt) {
    menu = {};
    if (attempt) {
      Screen().Key("Escape");
      ClosePopups();
    }
    Screen().Click(titles[0], bar.y + bar.h / 2);
    menu = WaitForMenu(Screen(), below, titles[0] + 20, bar.Bottom() + 40, kPatience);
    if (!menu.w) continue;
    const Image img = StillPicture(Screen(), menu, kPatience);
    const std::vector<PanelRow> rows = ReadPanelRows(img, menu);
    const std::vector<const MenuEntry*> entries = AlignRows(script[0].items, rows);
    for (size_t r = 0; r < rows.size(); ++r)
      if (entries[r] && entries[r]->Label() == "分类报价") y = rows[r].y;
  }
  ASSERT_GT(menu.w, 0) << "the first menu did not open";
  ASSERT_GE(y, 0) << "no row 分类报价 in the first menu";
  const int x = menu.x + menu.w / 2;
  const Rect right{menu.Right(), menu.y, 240, menu.h};
  const Image beside = Screen().Grab(right);
  Screen().MoveTo(x, y);
  const bool sub = WaitFor([&] { return Screen().Grab(right).Changed(beside, right) > 2000; }, kPatience);
  ASSERT_TRUE(sub) << "resting on 分类报价 opened no sub-menu";
  Screen().Click(x, y);
  Screen().Key("Escape");
  Check(nullptr, WaitFor([&] { return MenuPanel(below, empty, 0).id == 0; }, kPatience),
        "Escape closes the menu after a click on the row of its open sub-menu");
  Screen().Key("Escape");
  Shot("menu-after-sub-menu-row-click");
  const TopWindow next = OpenMenu(titles[1]);
  Check(nullptr, next.id != 0, "the next title opens its menu");
  Screen().Key("Escape");
  Screen().Key("Escape");
  ExpectNoErrors("menus by mouse");
  // Menus that no key or click closes would hold the next journeys: they get a new program.
  if (HasFailure()) App().Stop();
}

}  // namespace journeys
