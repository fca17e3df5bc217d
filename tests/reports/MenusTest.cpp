// The menus of the report tabs as data: ranking items in both directions, market sub-type
// and market group menus, and the market tab menu.
#include <cstring>

#include "ReportsFixture.h"
#include "core/settings/IniSettings.h"
#include "reports/tables/RankingMenus.h"
#include "toolkit/menus/popup/TkPopupMenuTracker.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"

namespace {

// Writes ranking items and a test market into the settings, has the menu functions build from
// them, and compares the texts, commands and check marks. WriteRanking stores an item in the form
// the ranking functions read back, and Items lists a plain menu's texts by position. The market
// tab menu is a tracked pop-up window instead, so its texts are read from the tracking state while
// it is open.
class ReportMenus : public ReportsPage {
 protected:
  static void WriteRanking(LPCSTR key, int nColumn, int nFirst, int nSecond, LPCSTR first, LPCSTR second) {
    // Zeroed first because the whole struct is stored as bytes, including the unused ends of the
    // texts.
    RankingMenuItem item{};
    item.columnId = nColumn;
    item.firstCommand = nFirst;
    item.secondCommand = nSecond;
    std::strcpy(item.firstText, first);
    std::strcpy(item.secondText, second);
    WriteIniBinary(kRankingSection, key, &item, sizeof item, AfxGetApp()->m_pszProfileName);
  }
  static std::vector<std::string> Items(CMenu& menu) {
    std::vector<std::string> texts;
    for (int i = 0; i < int(menu.GetMenuItemCount()); ++i) {
      CString text;
      menu.GetMenuString(UINT(i), text, MF_BYPOSITION);
      texts.push_back(std::string(LPCSTR(text)));
    }
    return texts;
  }
};

TEST_F(ReportMenus, RankingItemsAreNumberedAcrossBothDirections) {
  // A null key deletes the whole section, so earlier ranking items cannot shift the numbering.
  WritePrivateProfileString(kRankingSection, nullptr, nullptr, AfxGetApp()->m_pszProfileName);
  // A first command of 0 means that this direction is missing: "Up" is not shown, and the lookup
  // gives 27222.
  WriteRanking("1", 10057, 0, 27222, "Up", "Down");
  WriteRanking("2", 10070, 27223, 27224, "Wide", "Narrow");
  EXPECT_EQ(27222, FindRankingCommand(10057));
  EXPECT_EQ(27223, FindRankingCommand(10070));
  EXPECT_EQ(-1, FindRankingCommand(10051));
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  RankingState state{10070, 1};
  // Two items with two directions each, less the missing one, make 3 entries. The numbers run on
  // from one item to the next.
  EXPECT_EQ(3, FillRankingMenu(&menu, nullptr, state));
  EXPECT_EQ((std::vector<std::string>{"1" + G("、") + "Down", "2" + G("、") + "Wide", "3" + G("、") + "Narrow"}),
            Items(menu));
  // The state names column 10070 with direction 1, which is its second command, so 27224 is
  // checked and 27223 is not.
  EXPECT_EQ(UINT(MF_CHECKED), menu.GetMenuState(27224, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_EQ(0u, menu.GetMenuState(27223, MF_BYCOMMAND) & MF_CHECKED);
}

TEST_F(ReportMenus, AMarketWithoutSubTypesGivesOnlyTheBlockPart) {
  AddTestMarket(0x4700, {});
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  EXPECT_FALSE(AppendMarketSubTypeMenu(&menu, 0x4700, -1, nullptr));
  EXPECT_EQ(0, menu.GetMenuItemCount());
  // A group without markets offers "无".
  EXPECT_EQ(0, AppendMarketGroupMenu(&menu, 0x6000, FALSE, FALSE, FALSE));
  EXPECT_EQ((std::vector<std::string>{G("无")}), Items(menu));
  CWordArray markets;
  markets.Add(0x4700);
  EXPECT_EQ(1, TrackMarketTabMenu(0x300, m_pView, CPoint(0, 0), m_pFrame, markets, nullptr, nullptr));
  // The menu stays open for the view; its one item, the 自定义板块 popup, opens at once.
  std::vector<std::string> shown;
  CTkPopupMenuWnd* pShown = TkPopupMenuTrackingState().m_pTopMenu;
  ASSERT_NE(pShown, nullptr);
  // The texts are copied out before the menu is cancelled, as its window may not outlive that.
  for (int i = 0; i < pShown->GetItemCount(); ++i) shown.push_back(std::string(pShown->GetItemText(i)));
  CancelPopupMenuTracking();
  PumpUntilIdle();
  EXPECT_EQ((std::vector<std::string>{G("自选板块")}), shown) << "the user blocks alone, no market sub-type";
}

}  // namespace
