// The menus of the report tabs: the ranking menu of the profile's ranking items (a popup, or
// the dynamic part of a menu at a placeholder item), the market sub-type menu and the menu of
// a market group's sub-types, and the market tab menu with its block choices.
#pragma once

#include <functional>

#include "platform/platform.h"

class CPageFrame;
class CMenu;

// The command of the first profile item of the column: its first command when set, else its
// second; -1 when no item matches or it has neither.
int FindRankingCommand(int nColumnId);

// The placeholder record of a menu's dynamic ranking list: the menu, the placeholder's
// position (advanced past the items added) and command, and the menu's item count after.
struct RankingMenuUpdate {
  CMenu* pMenu = nullptr;
  UINT nIndex = 0;
  UINT nCommand = 0;
  UINT nIndexMax = 0;
};
// The current ranking that the items are checked by: a column id (-1 none) and direction.
struct RankingState {
  int nColumnId = -1;
  BYTE byDirection = 0;
};
// The current ranking of the frame's report (its current cut page's table grid).
RankingState GetFrameRanking(CPageFrame* pFrame);
// Fills the menu as a popup (append) or at the placeholder of pUpdate (insert): "%i、%s"
// items of the profile's ranking items, both directions. The number of items added.
int FillRankingMenu(CMenu* pMenu, RankingMenuUpdate* pUpdate, const RankingState& state);
// With pUpdate: fills the menu's dynamic list; without: shows the popup for the window at the
// screen point. 1 when a menu was shown or filled.
int BuildRankingMenu(CWnd* pWnd, CPoint point, CPageFrame* pFrame, RankingMenuUpdate* pUpdate);

// The sub-types of a market with securities (checked: the one of kind `nCurrent`); sub-types
// whose kind is in the excluded list are left out. Whether any item was added.
BOOL AppendMarketSubTypeMenu(CMenu* pMenu, WORD wMarketType, int nCurrent, const CWordArray* pExcluded);
// Every sub-type of every market of the group; "无" (command 0) when the group has no
// market. The number of items added, separators counted.
int AppendMarketGroupMenu(CMenu* pMenu, WORD wGroup, BOOL bNewColumn, BOOL bSeparateMarkets, BOOL bSeparatorBefore);
// The block choices of block.def under a command base (at most nLimit); the items added.
int AppendBlockMenu(CMenu* pMenu, UINT nCommandBase, int nLimit, LPCSTR pszCurrent, LPCSTR pszLabel);
// The market tab menu: the markets' sub-types, then the block part of the block class (0x300
// user blocks from 26237 "自定义板块", 0x200 system blocks from 26265 "查看系统板块"). 1.
int TrackMarketTabMenu(int nBlockClass, CWnd* pWnd, CPoint point, CPageFrame* pFrame, const CWordArray& markets,
                       const CWordArray* pExcluded, LPCSTR pszBlockLabel);
