// The looks a person chooses from 工具: 配色方案 lists the installation's colour schemes,
// 字体风格 its font styles and 界面风格 its page styles; a choice changes the page at once, and
// 缺省 brings it back.
#include <algorithm>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "Journey.h"
#include "MenuScript.h"

namespace journeys {

class LooksJourneys : public Journey {
 public:
  // The looks chosen are kept in the installation: the suites after this one start anew.
  static void TearDownTestSuite() {
    if (s_program) {
      s_program->Stop();
      s_program->Install();
    }
    Journey::TearDownTestSuite();
  }

 protected:
  // The rows of 工具's sub-menu `label` that can be chosen (its separators left out), with the
  // sub-menu's panel; empty when the sub-menu did not open.
  std::vector<int> SubMenuRows(const std::string& label, Rect* panel) {
    const std::vector<MenuEntry> script = ReadMenuScript(QUELBO_SOURCE_DIR "/app/res/MainMenus.rc", 24101);
    const std::vector<int> titles = MenuTitles();
    if (titles.size() < 5 || script.size() < 5) return {};
    const TopWindow menu = OpenMenu(titles[4]);
    if (!menu.id) return {};
    const Image img = StillPicture(Screen(), menu.rect, 3);
    const std::vector<PanelRow> rows = ReadPanelRows(img, menu.rect);
    const std::vector<const MenuEntry*> entries = AlignRows(script[4].items, rows);
    int y = -1;
    for (size_t r = 0; r < rows.size(); ++r)
      if (entries[r] && entries[r]->Label() == label) y = rows[r].y;
    if (y < 0) {
      Shot("no-row-" + label);
      return {};
    }
    // Resting on the row opens its sub-menu at the menu's right edge.
    // Near the screen's foot it opens upwards: the area reaches from well above the row to the
    // foot of the screen.
    const int top = std::max(0, y - 300);
    const Rect right{menu.rect.Right() - 4, top, std::min(320, Screen().Width() - menu.rect.Right() + 4),
                     Screen().Height() - top};
    m_hover = {menu.rect.x + menu.rect.w / 2, y};
    Screen().MoveTo(m_hover.first, m_hover.second);
    const Rect sub = WaitForMenu(Screen(), right, menu.rect.Right() + 30, y + 4, kPatience);
    if (!sub.w) {
      Shot("no-sub-menu-" + label);
      return {};
    }
    *panel = sub;
    std::vector<int> ys;
    for (const PanelRow& row : ReadPanelRows(StillPicture(Screen(), sub, 3), sub))
      if (!row.separator) ys.push_back(row.y);
    return ys;
  }
  // Chooses the n-th choosable row of the sub-menu with a click. The rows are read the first
  // time the sub-menu opens (over the dark report); later it opens at the same place with the
  // same rows, which a light colour scheme makes hard to tell from the report beneath.
  bool ChooseLook(const std::string& label, size_t n, size_t* count) {
    Opened& opened = m_opened[label];
    if (opened.rows.empty()) {
      // A menu read while it still faded in shows no rows that follow the script: it is opened
      // again, as a person looks again.
      for (int attempt = 0; attempt < 3 && opened.rows.empty(); ++attempt) {
        if (attempt) {
          Screen().Key("Escape");
          Screen().Key("Escape");
          Settle(1);
        }
        opened.rows = SubMenuRows(label, &opened.sub);
        opened.hover = m_hover;
      }
    } else {
      // The menu and its sub-menu as they opened the first time (their faces are light over a
      // light report): the title clicked, the row rested on, each given its time.
      const std::vector<int> titles = MenuTitles();
      if (titles.size() < 5) return false;
      Screen().Click(titles[4], MenuBar().y + MenuBar().h / 2);
      Settle(2);
      Screen().MoveTo(opened.hover.first, opened.hover.second);
      Settle(2);
    }
    if (count) *count = opened.rows.size();
    if (n >= opened.rows.size()) {
      Screen().Key("Escape");
      Screen().Key("Escape");
      return false;
    }
    const int x = opened.sub.x + opened.sub.w / 2;
    Screen().MoveTo(x, opened.rows[n]);
    Settle(0.3);
    Screen().Click(x, opened.rows[n]);
    return true;
  }
  struct Opened {
    std::pair<int, int> hover;  // the sub-menu's row in 工具's menu
    Rect sub;
    std::vector<int> rows;
  };
  std::map<std::string, Opened> m_opened;
  std::pair<int, int> m_hover;
  // The share of the report's first rows that is of a light colour (a light background).
  double LightShare() {
    const Image img = Screen().Grab(FirstRows(PageArea()));
    if (img.Empty()) return 0;
    size_t light = 0;
    for (uint32_t c : img.px) light += ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) > 200;
    return double(light) / double(img.px.size());
  }
};

// 界面风格 lists the installation's page styles: 菜单导航 opens its page, the main menu, in
// place of the report; 行情报价 and 缺省 bring the report back.
TEST_F(LooksJourneys, APageStyleChosenInTheMenuOpensItsPage) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  NewErrors();
  size_t count = 0;
  ASSERT_TRUE(ChooseLook("界面风格", 1, &count)) << "界面风格 offers " << count << " styles";
  EXPECT_EQ(count, 3u) << "界面风格 lists the installation's three page styles";
  EXPECT_TRUE(WaitFor([&] { return !IsReport(); }, kPatience)) << "菜单导航 opens the main menu page";
  Shot("page-style-menu");
  const std::string menuPage = Caption();
  // The report a style opens is named by its page (动态显示牌) in the caption: it is known by
  // its rows, whose focused code it copies.
  auto reportShown = [&] { return Caption() != menuPage && IsCode(CopyFocusedCode()); };
  ASSERT_TRUE(ChooseLook("界面风格", 2, nullptr));
  EXPECT_TRUE(WaitFor(reportShown, kPatience)) << "行情报价 brings the report back";
  ASSERT_TRUE(ChooseLook("界面风格", 0, nullptr));
  Settle(1);
  EXPECT_TRUE(WaitFor([&] { return IsCode(CopyFocusedCode()); }, kPatience)) << "缺省 shows the report";
  ExpectNoErrors("page styles");
  // The journeys after this one start from the report as the program starts on it.
  StartAgain();
}

// 配色方案 lists 缺省, 白底 and 蓝底: 白底 turns the report's background light, 缺省 dark again.
TEST_F(LooksJourneys, AColourSchemeChosenInTheMenuRecoloursTheReport) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  NewErrors();
  ASSERT_LT(LightShare(), 0.3) << "the report starts on its dark background";
  size_t count = 0;
  ASSERT_TRUE(ChooseLook("配色方案", 1, &count)) << "配色方案 offers " << count << " schemes";
  EXPECT_EQ(count, 3u) << "配色方案 lists the installation's three schemes";
  EXPECT_TRUE(WaitFor([&] { return LightShare() > 0.6; }, kPatience)) << "白底 gives the report a light background";
  Shot("colour-scheme-white");
  ASSERT_TRUE(ChooseLook("配色方案", 0, nullptr));
  EXPECT_TRUE(WaitFor([&] { return LightShare() < 0.3; }, kPatience)) << "缺省 brings the dark background back";
  ExpectNoErrors("colour schemes");
}

// 字体风格 lists 缺省, 大字体 and 小字体: 大字体 draws the report's rows larger.
TEST_F(LooksJourneys, AFontStyleChosenInTheMenuResizesTheReportsTexts) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  NewErrors();
  const Rect rows = FirstRows(PageArea());
  const Image before = Screen().Grab(rows);
  size_t count = 0;
  ASSERT_TRUE(ChooseLook("字体风格", 1, &count)) << "字体风格 offers " << count << " styles";
  EXPECT_EQ(count, 3u) << "字体风格 lists the installation's three styles";
  // The pushes change a few cells of their own; larger texts change most of the rows' ink.
  EXPECT_TRUE(WaitFor([&] { return Screen().Grab(rows).Changed(before, rows) > rows.w * rows.h / 8; }, kPatience))
      << "大字体 draws the report's rows anew, larger";
  Shot("font-style-large");
  ASSERT_TRUE(ChooseLook("字体风格", 0, nullptr));
  Settle(1);
  ExpectNoErrors("font styles");
}

}  // namespace journeys
