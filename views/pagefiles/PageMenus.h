// The menu helpers of the page views: the text searches of popup menus, the block choices
// that page menus list (and the way back from a chosen block command to the block's page),
// the command-state update of a built menu and its flat item list.
#pragma once

#include "platform/platform.h"

struct PageParams;

// ---- Menus shown by the page views ----
enum : UINT {
  MENU_TABLE_PAGE = 24600,        // a market family: +1, +2, +3, +5
  MENU_INTRADAY_PAGE = 24300,     // a market family
  MENU_KLINE_PAGE = 24400,        // a market family
  MENU_TABLE_FINANCE = 26030,
  MENU_TABLE_ALONE = 31906,
  MENU_INDEX_PAGE = 26036,
  MENU_RIGHT_PANEL = 26007,
  MENU_SELECTION_MODE = 31911,
  MENU_PERIODS = 26033,           // the K-line page's period menu: no context menu
  MENU_KIND_INTRADAY = 26070,
  MENU_KIND_KLINE = 26071,
  MENU_KIND_INDEX = 26072,
  MENU_KIND_TABLE = 26073,
  MENU_UNIT_OPERATIONS = 26012,
  MENU_EXRIGHTS = 24701,
  MENU_MULTI_DAY = 24702,
  MENU_TREND_VIEW = 24703,
};

// The record of one item of GetMenuItemList: text cut at 64 bytes, the command (-1 for an
// item that opens a sub-menu), the depth (0 for the top menu; -1 on sub-menu items) and the
// menu state flags.
#pragma pack(push, 1)
struct MenuItemRecord {
  char szText[64];
  INT32 nId;
  INT16 nLevel;
  INT32 nState;
};
#pragma pack(pop)
static_assert(sizeof(MenuItemRecord) == 74);

// The position of the first item whose displayed text (trimmed) equals the text ignoring
// case (bExact) or contains it; -1 when none. With bRecurse, sub-menus are searched first
// and a position found there is returned; *ppFoundIn (when given) names the menu it is in.
int FindMenuItemByText(CMenu* pMenu, LPCSTR pszText, BOOL bExact, BOOL bRecurse, HMENU* ppFoundIn = nullptr);
// The sub-menu of the first item whose trimmed text equals the text ignoring case; null
// when none.
CMenu* FindSubMenuByText(CMenu* pMenu, LPCSTR pszText);

// Block lists of a menu.
enum : WORD {
  BLOCK_MENU_USER = 241,
  BLOCK_MENU_SYSTEM = 242,
  BLOCK_MENU_ADD_TO = 243,
};
enum : UINT {
  BLOCK_CMD_MANAGE = 26236,        // the add-to-block dialog, then a user block's page
  BLOCK_CMD_USER_FIRST = 26237,    // user blocks (at most 20)
  BLOCK_CMD_ADD_FIRST = 26258,     // add to a user block (at most 20)
  BLOCK_CMD_SYSTEM_DIALOG = 26264, // the add-to-block dialog, then a system block's page
  BLOCK_CMD_SYSTEM_FIRST = 26265,  // system blocks of block.def in file order
  BLOCK_CMD_SYSTEM_LAST = 26564,
  BLOCK_CMD_ALT_FIRST = 27475,     // the alternative numbering
  BLOCK_CMD_ALT_LAST = 27868,
};
// With a menu: appends the block choices of a command base (26237 / 26258 user blocks,
// 26265 / 26566 / 41223-41225 system blocks by category); the category popups made go into
// pMadeMenus (the caller deletes them after tracking). Without a menu: the block of the
// command nBase (kind 241 user, 242 system) is written into pParams with the market type
// of its report-tab entry.
void AppendBlockMenu(PageParams* pParams, CMenu* pMenu, UINT nBase, CPtrArray* pMadeMenus, WORD wKind,
                     LPCSTR pszChecked, int nAlternative, LPCSTR pszCategory, LPCSTR pszCategoryFile);
// Deletes the CMenu objects of a list made by AppendBlockMenu and empties it.
void DeleteMadeMenus(CPtrArray& menus);
// An id of the alternative numbering mapped back onto the ordinary one; others unchanged.
UINT MapAlternativeBlockCommand(UINT nID);

// Runs the command-update handlers of a menu's items through a command target, disabling the
// items that nobody handles: only the last item (bAll 0), or every item and, recursively, the
// items of its sub-menus.
void UpdateMenuCommandStates(CMenu* pMenu, CCmdTarget* pTarget, BOOL bAll);
// The items of a menu depth first (a sub-menu item, then its items one level deeper).
void FlattenMenu(CMenu* pMenu, int nLevel, CArray<MenuItemRecord, const MenuItemRecord&>& items);

