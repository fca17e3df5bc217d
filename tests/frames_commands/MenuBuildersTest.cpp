// The main menu cut down and filled in from the installation's files: FilterMenu.cfg, the
// market groups that have no market, InfoTree.ini's news and custom popups, the external
// programs and the colour and font templates; the market menus of the page frames.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "CommandTestUtil.h"
#include "app/mainframe/MainMenuBuilders.h"
#include "app/res/resource.h"
#include "chartlib/display/ProfileHelpers.h"
#include "core/securities/StockManager.h"

namespace cmdtest {
namespace {

// The texts are spelled as GBK bytes. As separate literals they can stand beside others, such as
// "[" GBK_ADD_MAIN "-Q-Mine]": a hex escape ends with its own literal and cannot swallow the next
// one's first letter.
#define GBK_TECH "\xBC\xBC\xCA\xF5(&T)"                              // 技术(&T)
#define GBK_HOT "\xC8\xC8\xC3\xC5\xB0\xE5\xBF\xE9\xB7\xD6\xCE\xF6(&R)"  // 热门板块分析(&R)
#define GBK_FUTURES "\xB9\xFA\xC4\xDA\xC6\xDA\xBB\xF5"                // 国内期货
#define GBK_INDEX_FUTURES "\xB9\xC9\xD6\xB8\xC6\xDA\xBB\xF5"          // 股指期货
#define GBK_RANKING "\xBB\xA6\xC9\xEE\xC5\xC5\xC3\xFB"                // 沪深排名
#define GBK_SEPARATOR "\xB2\xCB\xB5\xA5\xB7\xD6\xB8\xEE\xCC\xF5"      // 菜单分割条
#define GBK_ADD_MAIN "\xCC\xED\xBC\xD3\xD6\xF7\xB2\xCB\xB5\xA5"       // 添加主菜单

// Asks by position because popup items have no command id of their own to ask by.
CString Text(CMenu* menu, int pos) {
  CString s;
  menu->GetMenuString(UINT(pos), s, MF_BYPOSITION);
  return s;
}

// A record of the walk of one placeholder item.
struct Walk : CCmdUI {
  // Sets the fields as a menu-update loop would have them when it reaches the placeholder: its
  // menu, its id, its position and the item count. The builders move m_nIndex and m_nIndexMax on,
  // and the tests read them back afterwards.
  Walk(CMenu* menu, UINT id) {
    m_pMenu = menu;
    m_nID = id;
    m_nIndexMax = menu->GetMenuItemCount();
    for (UINT i = 0; i < m_nIndexMax; ++i)
      if (menu->GetMenuItemID(int(i)) == id) m_nIndex = i;
  }
};

// Keeps what a test writes to disk or registers from reaching the next one. The settings files,
// the market list and the filter's hidden sub-types outlive a test body, so TearDown resets the
// three of them.
class MenuFiles : public ::testing::Test {
 protected:
  // The files go first, so that the closing FilterMarketMenus call finds no FilterMenu.cfg,
  // returns false and drops the sub-types that the test had hidden.
  void TearDown() override {
    for (const char* name : {"FilterMenu.cfg", "InfoTree.ini", "ColorTempl.cfg", "FontTempl.cfg"})
      ::DeleteFile(GetPathOfType(PATH_SETTING) + name);
    for (WORD type : added) RemoveMarketInfo(type);
    // Without its file the filter hides nothing.
    EXPECT_FALSE(FilterMarketMenus());
  }
  void Write(LPCSTR name, const std::string& text) { WriteProgramFile(GetPathOfType(PATH_SETTING) + name, text); }
  // A market with named sub-types, each with three securities.
  MarketInfo* AddMarket(WORD type, std::vector<std::pair<WORD, const char*>> subs) {
    // The pointer is handed back after registering, so a test can look at the names and indexes
    // which the filter changes later.
    auto* market = new MarketInfo(type);
    market->m_nSubTypeCount = SHORT(subs.size());
    for (size_t i = 0; i < subs.size(); ++i) {
      market->m_SubTypes[i].m_wType = subs[i].first;
      market->m_SubTypes[i].m_nStockCount = 3;
      // The sub-types lie one after another in the market's securities: with three each, slots 0,
      // 1 and 2 start at 0, 3 and 6. The filter test relies on slot 2 not starting at 0.
      market->m_SubTypes[i].m_nFirstIndex = SHORT(3 * i);
      // The name is stored twice. The filter test watches the display name, which becomes empty
      // for a hidden sub-type.
      std::strcpy(market->m_SubTypes[i].m_szName, subs[i].second);
      std::strcpy(market->m_szDisplayNames[i], subs[i].second);
    }
    EXPECT_TRUE(AddMarketInfo(market));
    added.push_back(type);
    return market;
  }
  std::vector<WORD> added;
};

// The menu bar of the securities' variant in short: system, quotes, technical analysis.
void MakeMenuBar(CMenu& bar) {
  bar.CreateMenu();
  CMenu system, quotes, tech;
  system.CreatePopupMenu();
  system.AppendMenu(MF_STRING, ID_RANK_SHSZ, GBK_RANKING);
  system.AppendMenu(MF_STRING, ID_FUTURES, GBK_FUTURES);
  system.AppendMenu(MF_STRING, ID_INDEX_FUTURES, GBK_INDEX_FUTURES);
  // The same text stands here and in the third popup, so a removal that ignored the popup number
  // would show up as a wrong count here.
  system.AppendMenu(MF_STRING, 1, GBK_HOT);
  quotes.CreatePopupMenu();
  quotes.AppendMenu(MF_STRING, 2, "x");
  tech.CreatePopupMenu();
  tech.AppendMenu(MF_STRING, 3, "y");
  // The blanks around the text are deliberate input: the key in FilterMenu.cfg has none, and the
  // item must still be found.
  tech.AppendMenu(MF_STRING, 4, " " GBK_HOT " ");
  // Detach gives the popup's handle up to the bar. Without it the local CMenu would destroy the
  // popup on leaving this function, and the bar would hold a dead handle.
  bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(system.Detach()), "S");
  bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(quotes.Detach()), "Q");
  bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(tech.Detach()), GBK_TECH);
}

// The value after a key is the zero-based position of a popup on the bar. "=2" means the third
// one, which drops from two items to one, while the first keeps its four.
TEST_F(MenuFiles, MainMenuKeysRemoveFromTheirPopupOnly) {
  CMenu bar;
  MakeMenuBar(bar);
  EXPECT_FALSE(ApplyFilterMenuTo(&bar)) << "no FilterMenu.cfg";
  Write("FilterMenu.cfg", "[\xD6\xF7\xB2\xCB\xB5\xA5]\r\n" GBK_HOT "=2\r\n");  // [主菜单]
  EXPECT_TRUE(ApplyFilterMenuTo(&bar));
  EXPECT_EQ(bar.GetSubMenu(2)->GetMenuItemCount(), 1u) << "gone from the third popup";
  EXPECT_EQ(bar.GetSubMenu(0)->GetMenuItemCount(), 4u) << "the same text in the first stays";
  // The bar has three popups, so position 9 names none; the next call names a real popup but a
  // text that no item there has. Both report false.
  EXPECT_FALSE(RemoveMenuItemByText(&bar, GBK_HOT, 9));
  EXPECT_FALSE(RemoveMenuItemByText(&bar, "nothing", 0));
}

// With just market 0x1100 present, the two futures items go and the list shrinks from four to two.
// The ranking item stays, and so does item 1, which then moves up from position 3 to 1.
TEST_F(MenuFiles, MarketGroupsWithoutMarketsLoseTheirItems) {
  CMenu bar;
  MakeMenuBar(bar);
  AddMarket(0x1100, {{0x1101, "A"}});
  RemoveMissingMarketItems(&bar);
  CMenu* system = bar.GetSubMenu(0);
  ASSERT_EQ(system->GetMenuItemCount(), 2u);
  EXPECT_EQ(Text(system, 0), GBK_RANKING);
  EXPECT_EQ(system->GetMenuItemID(1), 1u);
}

TEST_F(MenuFiles, MarketFilterKeepsTheListedSubTypes) {
  MarketInfo* sh = AddMarket(0x1100, {{0x1101, "A"}, {0x1102, "B"}, {0x1103, "C"}});
  MarketInfo* sz = AddMarket(0x1200, {{0x1201, "D"}, {0x1203, "E"}});
  Write("FilterMenu.cfg", "[\xCA\xD0\xB3\xA1\xB2\xCB\xB5\xA5]\r\n1100=1101\r\n1203=\r\n0000=1\r\n");  // [市场菜单]
  ASSERT_TRUE(FilterMarketMenus());
  EXPECT_STREQ(sh->m_szDisplayNames[0], "A");
  EXPECT_STREQ(sh->m_szDisplayNames[1], "");
  EXPECT_STREQ(sh->m_szDisplayNames[2], "");
  // Hiding clears the index as well as the name: this slot was set up with 3 * 2 = 6.
  EXPECT_EQ(sh->m_SubTypes[2].m_nFirstIndex, 0);
  EXPECT_STREQ(sz->m_szDisplayNames[0], "D") << "a sub-type key hides only that sub-type";
  EXPECT_STREQ(sz->m_szDisplayNames[1], "");
  // This lookup takes nothing but the type, so it answers from the filter's own record of hidden
  // sub-types and not from the blanked names.
  EXPECT_TRUE(IsMarketSubTypeFiltered(0x1102));
  EXPECT_FALSE(IsMarketSubTypeFiltered(0x1101));
  EXPECT_FALSE(IsMarketSubTypeFiltered(0x1201));
  EXPECT_TRUE(IsMarketSubTypeFiltered(0x1203));
  // Read again without the sub-type key, the filter no longer holds that sub-type.
  Write("FilterMenu.cfg", "[\xCA\xD0\xB3\xA1\xB2\xCB\xB5\xA5]\r\n1100=1101\r\n");
  // The second read replaces the hidden set instead of adding to it. The checks after it use the
  // lookup alone, since the first read has already blanked the display names.
  ASSERT_TRUE(FilterMarketMenus());
  EXPECT_TRUE(IsMarketSubTypeFiltered(0x1102));
  EXPECT_FALSE(IsMarketSubTypeFiltered(0x1203));
}

// Dashes in a section name make nested popups, and sections with the same first part share it.
// Numbers run on across sections: k1 is 28514, k2 28515 and k3 28516. Separators, the system
// section and the custom section use up none of the news numbers, and the section without entries
// shows no popup.
TEST_F(MenuFiles, NewsMenuFollowsTheSectionPaths) {
  Write("InfoTree.ini",
        "[A-B]\r\nk1=u1;url\r\n" GBK_SEPARATOR "=\r\nk2=u2;url\r\n"
        "[_\xCF\xB5\xCD\xB3\xD0\xC5\xCF\xA2_]\r\nhidden=x\r\n"  // _系统信息_
        "[A-C]\r\nk3=u3;url\r\n"
        "[Empty]\r\n"
        "[" GBK_ADD_MAIN "-Q-Mine]\r\nm1=v;url\r\n");
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 28508, "tree");
  menu.AppendMenu(MF_STRING, 28513, "placeholder");
  Walk walk(&menu, 28513);
  BuildNewsMenu(&walk, GetPathOfType(PATH_SETTING) + "InfoTree.ini");
  ASSERT_EQ(menu.GetMenuItemCount(), 3u) << "tree, separator, A";
  // A separator answers with id 0, which is how these tests recognise one.
  EXPECT_EQ(menu.GetMenuItemID(1), 0u);
  EXPECT_EQ(Text(&menu, 2), "A");
  CMenu* a = menu.GetSubMenu(2);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->GetMenuItemCount(), 2u) << "B and C under the one A";
  CMenu* b = a->GetSubMenu(0);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->GetMenuItemCount(), 3u);
  EXPECT_EQ(b->GetMenuItemID(0), 28514u);
  EXPECT_EQ(b->GetMenuItemID(1), 0u);
  EXPECT_EQ(b->GetMenuItemID(2), 28515u);
  EXPECT_EQ(a->GetSubMenu(1)->GetMenuItemID(0), 28516u);
  // The placeholder was replaced by two items, a separator and A. The walk has to stand on the
  // last of them with the new count, or the loop that goes on from here would visit new items or
  // miss the menu's end.
  EXPECT_EQ(walk.m_nIndex, 2u);
  EXPECT_EQ(walk.m_nIndexMax, 3u);

  // The custom popup goes along its path from the menu bar.
  CMenu bar;
  MakeMenuBar(bar);
  CMenu* quotes = bar.GetSubMenu(1);
  quotes->AppendMenu(MF_STRING, 28573, "none");
  // The section path is followed from the bar: after its leading marker, Q finds the existing
  // quotes popup and Mine becomes a new popup in it. It takes the place of the placeholder, so the
  // count stays at two.
  Walk custom(quotes, 28573);
  BuildCustomMenus(&custom, &bar, GetPathOfType(PATH_SETTING) + "InfoTree.ini");
  ASSERT_EQ(quotes->GetMenuItemCount(), 2u);
  EXPECT_EQ(Text(quotes, 1), "Mine");
  ASSERT_NE(quotes->GetSubMenu(1), nullptr);
  EXPECT_EQ(quotes->GetSubMenu(1)->GetMenuItemID(0), 28574u);
  EXPECT_EQ(custom.m_nIndexMax, 2u);
}

// No file is written here, and TearDown has deleted any earlier one. Both builders must then leave
// the placeholder in the menu instead of removing it and adding nothing.
TEST_F(MenuFiles, WithoutInfoTreeThePlaceholdersStay) {
  CMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING, 28573, "none");
  menu.AppendMenu(MF_STRING, 28513, "nothing");
  Walk news(&menu, 28513);
  BuildNewsMenu(&news, GetPathOfType(PATH_SETTING) + "InfoTree.ini");
  Walk custom(&menu, 28573);
  BuildCustomMenus(&custom, &menu, GetPathOfType(PATH_SETTING) + "InfoTree.ini");
  EXPECT_EQ(menu.GetMenuItemCount(), 2u);
}

// Ten templates are offered to both menus. The colour menu stops at nine, ids 28880 to 28888, and
// puts a separator in front; the font menu takes ten, ids 28890 to 28899. Both therefore end with
// ten items, for different reasons, and the ids tell them apart.
TEST_F(MenuFiles, NineColourTemplatesAndTenFonts) {
  std::string sections;
  for (int i = 0; i < 10; ++i) sections += "[T" + std::to_string(i) + "]\r\nk=v\r\n";
  Write("ColorTempl.cfg", sections);
  Write("FontTempl.cfg", sections);
  for (UINT placeholder : {28879u, 28878u}) {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, placeholder, "placeholder");
    Walk walk(&menu, placeholder);
    BuildStyleMenu(&walk, placeholder);
    if (placeholder == 28879) {
      ASSERT_EQ(menu.GetMenuItemCount(), 10u) << "a separator and nine";
      EXPECT_EQ(menu.GetMenuItemID(0), 0u);
      EXPECT_EQ(menu.GetMenuItemID(1), 28880u);
      EXPECT_EQ(menu.GetMenuItemID(9), 28888u);
    } else {
      ASSERT_EQ(menu.GetMenuItemCount(), 10u);
      EXPECT_EQ(menu.GetMenuItemID(0), 28890u);
      EXPECT_EQ(menu.GetMenuItemID(9), 28899u);
    }
    // Both menus leave the walk on the last of the ten items, position 9.
    EXPECT_EQ(walk.m_nIndex, 9u);
    EXPECT_EQ(walk.m_nIndexMax, 10u);
  }
}

// The settings page keeps each program under its title: command 28902 + n is the n-th entry.
TEST_F(MenuFiles, ToolsMenuListsTheNamedVisiblePrograms) {
  // The entries go into the program's own profile, which TearDown does not delete. Dropping the
  // section near the end of the test therefore also cleans up.
  const CString profile = GetProgramProfilePath();
  const char* section = "\xCD\xE2\xB2\xBF\xB3\xCC\xD0\xF2";  // 外部程序
  ::WritePrivateProfileString(section, "Hidden", "Hidden;C:\\h.exe;\xCE\xDE;\xCE\xDE;C:\\;50", profile);
  ::WritePrivateProfileString(section, "Trade", "Trade;C:\\t\\trade.exe;\xCE\xDE;\xCE\xDE;C:\\t\\;48", profile);
  // The separator above the placeholder matters: it has to stay when programs are listed and go
  // when there are none.
  auto makeMenu = [](CMenu& menu) {
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 1, "settings");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, 28902, "none");
  };
  CMenu menu;
  makeMenu(menu);
  Walk walk(&menu, 28902);
  BuildToolsMenu(&walk);
  ASSERT_EQ(menu.GetMenuItemCount(), 3u);
  // The id counts entries in the profile and not items in the menu. Hidden is entry 0 and would be
  // 28902, so Trade, entry 1, gets 28903 although it is the first program shown.
  EXPECT_EQ(menu.GetMenuItemID(2), 28903u);
  EXPECT_EQ(Text(&menu, 2), "Trade");
  EXPECT_EQ(walk.m_nIndex, 2u);
  ExternalProgramEntry entry;
  // Reading by the same id must lead back to the same entry, so a skipped entry may not shift the
  // numbers.
  ASSERT_TRUE(ReadExternalProgramEntry(28903, entry));
  EXPECT_EQ(entry.strCommand, "C:\\t\\trade.exe");
  EXPECT_EQ(entry.strParameters, "") << "\"无\" is an empty field";

  ::WritePrivateProfileString(section, nullptr, nullptr, profile);
  // The call above passes a null key, which deletes the whole section, so this second menu is
  // built with no programs at all.
  CMenu empty;
  makeMenu(empty);
  Walk none(&empty, 28902);
  BuildToolsMenu(&none);
  EXPECT_EQ(empty.GetMenuItemCount(), 1u) << "no program: its separator goes too";
  // Placeholder and separator are both gone, so the walk must step back to the one item left, at
  // position 0, and not stay at 2.
  EXPECT_EQ(none.m_nIndex, 0u);
}

// The order of the menu is not that of the sub-types: 471 comes last, behind a separator, after
// 472 and 474, and 473 does not appear.
TEST_F(MenuFiles, MarketMenusOfTheSubTypes) {
  AddMarket(0x1100, {{0x1100, "SH index"}, {0x1101, "A"}, {0x1141, "all A"}, {0x1102, "B"}});
  AddMarket(0x1200, {{0x1201, "D"}});
  // A popup of one placeholder item, built by a market menu builder.
  auto build = [](CMenu& menu, void (*builder)(CCmdUI*)) {
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 9999, "placeholder");
    Walk walk(&menu, 9999);
    builder(&walk);
    // The two positions are copied out because the walk itself ends with the lambda.
    return std::pair{walk.m_nIndex, walk.m_nIndexMax};
  };
  CMenu menu;
  const auto walk = build(menu, BuildAShareMarketMenu);
  ASSERT_EQ(menu.GetMenuItemCount(), 4u);
  EXPECT_EQ(menu.GetMenuItemID(0), 472u);
  EXPECT_EQ(menu.GetMenuItemID(1), 474u);
  EXPECT_EQ(menu.GetMenuItemID(2), 0u);
  EXPECT_EQ(menu.GetMenuItemID(3), 471u);
  EXPECT_EQ(walk, (std::pair{3u, 4u}));

  CMenu futures;
  build(futures, BuildFuturesMarketMenu);
  // No futures market was added, so the placeholder gives way to one text item with id 0, which
  // tells the user why the list is empty and stands for no command.
  ASSERT_EQ(futures.GetMenuItemCount(), 1u);
  EXPECT_EQ(futures.GetMenuItemID(0), 0u);
  EXPECT_EQ(Text(&futures, 0), "\xB7\xFE\xCE\xF1\xB6\xCB\xB2\xBB\xD6\xA7\xB3\xD6\xC6\xDA\xBB\xF5\xCA\xFD\xBE\xDD\xD4\xB4");
}

// The placeholder at position 3 and what follows it are rebuilt, while the three items before it
// stay. Item 9 plays the remains of an earlier opening, which would otherwise pile up each time
// the menu opens.
TEST_F(MenuFiles, MarketGroupMenuListsTheGroupsAfterItsFirstItems) {
  MarketInfo* sh = AddMarket(0x1100, {{0x1101, "A"}, {0x1102, "B"}});
  MarketInfo* hk = AddMarket(0x2100, {{0x2101, "H"}});
  // The command ids are set by hand, so the test knows which number to look for per sub-type.
  sh->m_nCommandIds[0] = 471;
  sh->m_nCommandIds[1] = 472;
  hk->m_nCommandIds[0] = 480;
  CMenu menu;
  menu.CreatePopupMenu();
  for (UINT id : {1u, 2u, 3u}) menu.AppendMenu(MF_STRING, id, "fixed");
  menu.AppendMenu(MF_STRING, 30047, "placeholder");
  menu.AppendMenu(MF_STRING, 9, "left from the last fill");
  Walk walk(&menu, 30047);
  BuildMarketGroupMenu(&walk);
  std::vector<UINT> ids;
  for (UINT i = 0; i < menu.GetMenuItemCount(); ++i) ids.push_back(menu.GetMenuItemID(int(i)));
  // Three fixed items and three sub-types make six at least; the builder may add separators or
  // other items. The check also guards the begin() + 3 below.
  ASSERT_GE(ids.size(), 6u);
  EXPECT_EQ(std::vector<UINT>(ids.begin(), ids.begin() + 3), (std::vector<UINT>{1, 2, 3})) << "the first items stay";
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 9u), 0) << "the rest is rebuilt";
  for (UINT id : {471u, 472u, 480u}) EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 1) << id;
  // Comparing positions is sound because the counts above have shown both ids to be present; a
  // missing 480 would give end() and pass here.
  EXPECT_LT(std::find(ids.begin(), ids.end(), 472u), std::find(ids.begin(), ids.end(), 480u)) << "securities first";
  // The walk goes on inside the menu, never past it.
  EXPECT_EQ(walk.m_nIndexMax, menu.GetMenuItemCount());
  EXPECT_LT(walk.m_nIndex, walk.m_nIndexMax);
}

// The entry behind each news and custom item is the one the menus show under that id, also
// where the file mixes news, custom, system and separator entries.
TEST_F(MenuFiles, InfoMenuLinksFollowTheMenusNumbering) {
  // The custom section comes first in the file on purpose. News ids still start at 28514 and
  // custom ids at 28574, so the two kinds are counted apart, whatever their order in the file.
  Write("InfoTree.ini",
        "[" GBK_ADD_MAIN "-Q-Mine]\r\nm1=v1;url\r\n" GBK_SEPARATOR "=\r\nm2=v2;url\r\n"
        "[_\xCF\xB5\xCD\xB3\xD0\xC5\xCF\xA2_]\r\nhidden=x\r\n"  // _系统信息_
        "[A-B]\r\nk1=u1;url\r\n" GBK_SEPARATOR "=\r\nk2=u2;urlie\r\n"
        "[" GBK_ADD_MAIN "]\r\nnopath=v0;url\r\n"
        "[A-C]\r\nk3=u3\r\n");
  const CString file = GetPathOfType(PATH_SETTING) + "InfoTree.ini";
  CMenu news;
  news.CreatePopupMenu();
  news.AppendMenu(MF_STRING, 28513, "placeholder");
  Walk walk(&news, 28513);
  BuildNewsMenu(&walk, file);
  struct Case {
    UINT id;
    const char *section, *key, *value;
  };
  // The value comes back as it stands in the file, with its part after the semicolon, or without
  // one as for k3.
  const Case cases[] = {
      {28514, "A-B", "k1", "u1;url"},
      {28515, "A-B", "k2", "u2;urlie"},
      {28516, "A-C", "k3", "u3"},
      {28574, GBK_ADD_MAIN "-Q-Mine", "m1", "v1;url"},
      {28575, GBK_ADD_MAIN "-Q-Mine", "m2", "v2;url"},
  };
  for (const Case& c : cases) {
    CString section, key, value;
    ASSERT_TRUE(FindInfoMenuLink(c.id, file, section, key, value)) << c.id;
    EXPECT_EQ(section, c.section) << c.id;
    EXPECT_EQ(key, c.key) << c.id;
    EXPECT_EQ(value, c.value) << c.id;
  }
  // The news menu holds exactly the news ids the lookup resolves.
  std::function<bool(CMenu*, UINT)> holds = [&](CMenu* menu, UINT id) {
    // A popup item does not answer with a command id, so the search has to go down into it. The
    // lambda calls itself, which is why it is held in a std::function.
    for (UINT i = 0; i < menu->GetMenuItemCount(); ++i) {
      if (menu->GetMenuItemID(int(i)) == id) return true;
      if (CMenu* sub = menu->GetSubMenu(int(i)); sub && holds(sub, id)) return true;
    }
    return false;
  };
  for (UINT id : {28514u, 28515u, 28516u}) EXPECT_TRUE(holds(&news, id)) << id;
  EXPECT_FALSE(holds(&news, 28517u));
  CString section, key, value;
  // 28517 is one past the last news item. 28576 would be the third custom item, but the section
  // without a path is not counted.
  EXPECT_FALSE(FindInfoMenuLink(28517, file, section, key, value));
  EXPECT_FALSE(FindInfoMenuLink(28576, file, section, key, value)) << "a custom section without a path shows nothing";
  EXPECT_FALSE(FindInfoMenuLink(28513, file, section, key, value)) << "the placeholder";
}

}  // namespace
}  // namespace cmdtest
