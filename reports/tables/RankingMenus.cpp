/*
 * Fills the ranking, market, sub-type and block menus of the report tabs and shows two of them as
 * popups. The functions that fill or append put items into a menu the caller hands in and report
 * what they added, while BuildRankingMenu and TrackMarketTabMenu make a popup, have those
 * functions fill it, and track it at a screen point. Ranking items come from the profile by way of
 * ReadRankingItems and are checked against the state GetFrameRanking takes from the frame's grid.
 * The result of tracking is not used here, so nothing in these functions acts on the user's
 * choice.
 */
#include "reports/tables/RankingMenus.h"

#include "chartlib/display/PublicData.h"
#include "core/securities/StockManager.h"
#include "chartlib/data/PageFrame.h"
#include "chartlib/views/PageView.h"
#include "grid/KPGridTable.h"
#include "reports/quote/GridTableReport.h"
#include "reports/tables/ReportTabRecord.h"
#include "reports/tables/TableBaseWnd.h"
#include "toolkit/menus/popup/TkTrackPopupMenu.h"

namespace {

constexpr UINT kPopupFlags = 0x801;
constexpr int kMaxBlocks = 241;

UINT ShowMenu(CWnd* pWnd, CMenu* pMenu, CPoint point) {
  return TrackToolkitPopupMenu(pWnd, pMenu->GetSafeHmenu(), point.x, point.y, kPopupFlags);
}

// A name field that may fill its whole width.
CString ShownSubTypeName(LPCSTR raw, int nLength) {
  // The constructor with a length copies every byte of the field, zeros included, so a field
  // without a terminator is read no further than its width. The cast to LPCSTR then cuts the copy
  // at its first zero: a field of 'A', 'B', 0, 0 gives length 4 and then 2. Without the cut an
  // all-zero field would not count as empty for the callers.
  CString name(raw, nLength);
  return RenamedClass(CString(LPCSTR(name)));
}

BOOL IsExcluded(const CWordArray* pExcluded, WORD wKind) {
  // A null list stops the loop at once, so nothing is excluded.
  for (INT_PTR i = 0; pExcluded && i < pExcluded->GetSize(); ++i)
    if ((*pExcluded)[i] == wKind) return TRUE;
  return FALSE;
}

}  // namespace

int FindRankingCommand(int nColumnId) {
  CArray<RankingMenuItem, const RankingMenuItem&> items;
  ReadRankingItems(items);
  for (INT_PTR i = 0; i < items.GetSize(); ++i) {
    if (items[i].columnId != nColumnId) continue;
    if (items[i].firstCommand) return items[i].firstCommand;
    // The search ends at the first item of the column, so a later item with the same column is not
    // tried even when this one has no command.
    return items[i].secondCommand ? items[i].secondCommand : -1;
  }
  return -1;
}

RankingState GetFrameRanking(CPageFrame* pFrame) {
  RankingState state;
  // Each link of the chain may be missing; the state then keeps its defaults, column -1 and
  // direction 0.
  IPageView* pView = pFrame ? pFrame->GetCurrentPageView() : nullptr;
  auto* pTable = pView ? DYNAMIC_DOWNCAST(CTableBaseWnd, pView->GetTableWindow()) : nullptr;
  CKPGridTable* pGrid = pTable ? pTable->GetGrid() : nullptr;
  if (pGrid) {
    state.nColumnId = pGrid->GetSortKind();
    state.byDirection = pGrid->m_bySortDirection;
  }
  return state;
}

int FillRankingMenu(CMenu* pMenu, RankingMenuUpdate* pUpdate, const RankingState& state) {
  if (!pMenu) return 0;
  CArray<RankingMenuItem, const RankingMenuItem&> items;
  CStringArray keys;
  const int nItems = ReadRankingItems(items, &keys);
  // Each profile item can take two commands, so twice the item count of ids is deleted from
  // nCommand on: 5 items clear 10 ids. The lower bound of 1 removes the placeholder even when the
  // profile is empty.
  if (pUpdate) {
    // The placeholder and the items of the last fill go.
    for (int i = 0; i < std::max(1, nItems * 2); ++i) pMenu->DeleteMenu(pUpdate->nCommand + UINT(i), MF_BYCOMMAND);
  }
  int nNumber = 0, nAdded = 0;
  // The number in the label runs on over both directions of all items. When inserting, nIndex
  // moves on with each item, which keeps the list in profile order instead of reversing it.
  auto add = [&](UINT nCommand, LPCSTR text, BOOL bChecked, UINT nBreak) {
    CString label;
    label.Format("%i\xA1\xA2%s", ++nNumber, text);  // "%i、%s"
    const UINT nFlags = MF_STRING | (bChecked ? MF_CHECKED : 0) | nBreak;
    if (pUpdate) pMenu->InsertMenu(pUpdate->nIndex++, MF_BYPOSITION | nFlags, nCommand, label);
    else pMenu->AppendMenu(nFlags, nCommand, label);
    ++nAdded;
  };
  for (int i = 0; i < nItems; ++i) {
    const RankingMenuItem& item = items[i];
    const BOOL bCurrent = item.columnId == state.nColumnId;
    if (item.firstCommand) {
      UINT nBreak = 0;
      // The two modes count differently: an insertion breaks the column by profile item, a popup
      // by menu items already added. With both commands in every item, the insertion breaks before
      // item index 15, the popup before index 10, when 20 entries are in.
      if (pUpdate) nBreak = (i > 0 && i % 15 == 0) ? MF_MENUBREAK : 0;
      else nBreak = (nAdded > 0 && nAdded % 20 == 0) ? MF_MENUBARBREAK : 0;
      add(UINT(item.firstCommand), item.firstText, bCurrent && state.byDirection == 0, nBreak);
    }
    if (item.secondCommand) {
      // Here added entries count in both modes. With both commands in every item, 15 entries are
      // in before the second command of item index 7, so that one starts a column.
      const UINT nBreak = (nAdded > 0 && nAdded % 15 == 0) ? MF_MENUBREAK : 0;
      add(UINT(item.secondCommand), item.secondText, bCurrent && state.byDirection != 0, nBreak);
    }
  }
  if (pUpdate) {
    if (nItems > 0) {
      // The separator lies inside the list's range: after its last item.
      pMenu->InsertMenu(pUpdate->nIndex++, MF_BYPOSITION | MF_SEPARATOR);
      ++nAdded;
    }
    // nIndex is left on the last entry inserted, so a caller that steps it by one goes on behind
    // the list. Placeholder at 3 and 4 entries: the separator goes in at 7, nIndex becomes 8 and
    // then 7. The test keeps the unsigned index from wrapping below zero.
    if (pUpdate->nIndex > 0) --pUpdate->nIndex;
    pUpdate->nIndexMax = UINT(pMenu->GetMenuItemCount());
  }
  return nAdded;
}

int BuildRankingMenu(CWnd* pWnd, CPoint point, CPageFrame* pFrame, RankingMenuUpdate* pUpdate) {
  const RankingState state = GetFrameRanking(pFrame);
  if (pUpdate) {
    if (!pUpdate->pMenu) return 0;
    FillRankingMenu(pUpdate->pMenu, pUpdate, state);
    // The answer is 1 even when the profile gave no items; only a missing menu gives 0 in this
    // mode.
    return 1;
  }
  CMenu menu;
  if (!menu.CreatePopupMenu()) return 0;
  FillRankingMenu(&menu, nullptr, state);
  ShowMenu(pWnd, &menu, point);
  return 1;
}

BOOL AppendMarketSubTypeMenu(CMenu* pMenu, WORD wMarketType, int nCurrent, const CWordArray* pExcluded) {
  if (!pMenu) return FALSE;
  // 0x1140 has no table of its own here: its sub-types are read from the table of 0x1100. Other
  // types lose their low four bits, so 0x1112 looks up 0x1110.
  const WORD wMarket = WORD(wMarketType == 0x1140 ? 0x1100 : wMarketType & 0xFFF0);
  MarketInfo* pInfo = GetMarketInfoOfType(wMarket);
  if (!pInfo || pInfo->m_nSubTypeCount <= 0) return FALSE;
  BOOL bAdded = FALSE;
  // For 0x1140 the slots from 30 on are offered: with 45 sub-types these are 30 to 44, and with 30
  // or fewer nCount becomes 0 and the loop does not run.
  const int nFirst = wMarketType == 0x1140 ? 30 : 0;
  const int nCount = wMarketType == 0x1140 ? (pInfo->m_nSubTypeCount > 30 ? pInfo->m_nSubTypeCount : 0)
                                           : pInfo->m_nSubTypeCount;
  for (int i = nFirst; i < nCount && i < MARKET_MAX_SUBTYPES; ++i) {
    const MarketSubType& sub = pInfo->m_SubTypes[i];
    const CString name = ShownSubTypeName(pInfo->m_szDisplayNames[i], sizeof pInfo->m_szDisplayNames[i]);
    if (name.IsEmpty() || sub.m_nStockCount <= 0 || IsExcluded(pExcluded, sub.m_wType)) continue;
    const int nCommand = pInfo->m_nCommandIds[i];
    if (nCommand <= 0) continue;
    // A current kind of -1 turns into 0xFFFF here, so it checks no item unless a sub-type has that
    // very kind.
    pMenu->AppendMenu(MF_STRING | (sub.m_wType == WORD(nCurrent) ? MF_CHECKED : 0), UINT(nCommand), name);
    bAdded = TRUE;
  }
  return bAdded;
}

int AppendMarketGroupMenu(CMenu* pMenu, WORD wGroup, BOOL bNewColumn, BOOL bSeparateMarkets, BOOL bSeparatorBefore) {
  if (!pMenu) return 0;
  std::vector<MarketInfo*> markets;
  // Only the top four bits name the group, so 0x1140 asks for the markets of 0x1000.
  GetMarketInfosOfGroup(WORD(wGroup & 0xF000), markets);
  if (markets.empty()) {
    pMenu->AppendMenu(MF_STRING, 0, "\xCE\xDE");  // 无
    return 0;
  }
  int nAdded = 0;
  // A new column already brings its own dividing bar, so the separator is left out then.
  if (bSeparatorBefore && !bNewColumn) {
    pMenu->AppendMenu(MF_SEPARATOR);
    ++nAdded;
  }
  BOOL bFirst = TRUE;
  for (size_t m = 0; m < markets.size(); ++m) {
    MarketInfo* pInfo = markets[m];
    int nOfMarket = 0;
    for (int i = 0; i < pInfo->m_nSubTypeCount && i < MARKET_MAX_SUBTYPES; ++i) {
      const MarketSubType& sub = pInfo->m_SubTypes[i];
      const CString name = ShownSubTypeName(sub.m_szName, sizeof sub.m_szName);
      if (name.IsEmpty() || sub.m_nStockCount <= 0) continue;
      UINT nFlags = MF_STRING;
      // The flag goes on the first item really added, not on the first slot, because empty
      // sub-types are skipped before bFirst is cleared.
      if (bFirst && bNewColumn) nFlags |= 0x60;  // a new column with a bar
      bFirst = FALSE;
      pMenu->AppendMenu(nFlags, UINT(pInfo->m_nCommandIds[i]), name);
      ++nAdded;
      ++nOfMarket;
    }
    if (bSeparateMarkets && nOfMarket > 0 && m + 1 < markets.size()) {
      pMenu->AppendMenu(MF_SEPARATOR);
      ++nAdded;
    }
  }
  return nAdded;
}

int AppendBlockMenu(CMenu* pMenu, UINT nCommandBase, int nLimit, LPCSTR pszCurrent, LPCSTR pszLabel) {
  if (!pMenu) return 0;
  CPublicData* pData = GetPublicData();
  CStringArray names;
  // The command base also decides which list is read: 26237 takes the user blocks, any other base
  // the system blocks.
  if (pData) pData->GetBlockList(nCommandBase == 26237 ? BLOCK_LIST_USER : BLOCK_LIST_SYSTEM, &names, nullptr, "");
  CMenu popup;
  popup.CreatePopupMenu();
  popup.AppendMenu(MF_STRING, 0, "\xCE\xDE");  // 无: taken out again when blocks follow
  int nAdded = 0;
  // An item's command is the base plus its place in the list, so under base 26237 the third block
  // sends 26239. Whoever handles the command has to find the block by that same order.
  for (INT_PTR i = 0; i < names.GetSize() && nAdded < nLimit; ++i, ++nAdded)
    popup.AppendMenu(MF_STRING | (names[i] == pszCurrent ? MF_CHECKED : 0), nCommandBase + UINT(i), names[i]);
  if (popup.GetMenuItemCount() > 1) popup.DeleteMenu(0, MF_BYPOSITION);
  // Detach gives the handle up before the local CMenu ends, since its destructor would destroy the
  // submenu. From here on the parent menu owns it and destroys it with itself.
  pMenu->AppendMenu(MF_POPUP, UINT_PTR(popup.Detach()), pszLabel);
  return nAdded;
}

int TrackMarketTabMenu(int nBlockClass, CWnd* pWnd, CPoint point, CPageFrame* pFrame, const CWordArray& markets,
                       const CWordArray* pExcluded, LPCSTR pszBlockLabel) {
  IPageView* pView = pFrame ? pFrame->GetCurrentPageView() : nullptr;
  const PageParams* pCurrent = pView ? pView->GetPageParams() : nullptr;
  // Only a list report has a current sub-type to check; for blocks and for a frame without a view
  // it stays -1.
  const int nCurrent = pCurrent && ReportClassOf(*pCurrent) == REPORT_CLASS_LIST ? pCurrent->stock.m_wMarketType : -1;
  CMenu menu;
  if (!menu.CreatePopupMenu()) return 1;
  BOOL bLastAdded = FALSE;
  for (INT_PTR i = 0; i < markets.GetSize(); ++i) {
    // The separator waits until the next market is reached and depends on the market just before
    // it, so a market that added nothing is not followed by one.
    if (bLastAdded) menu.AppendMenu(MF_SEPARATOR);
    bLastAdded = AppendMarketSubTypeMenu(&menu, markets[i], nCurrent, pExcluded);
  }
  LPCSTR pszLabel = nullptr;
  UINT nBase = 0;
  if (nBlockClass == REPORT_CLASS_USER_BLOCK) {
    pszLabel = "\xD7\xD4\xB6\xA8\xD2\xE5\xB0\xE5\xBF\xE9";  // 自定义板块
    nBase = 26237;
  } else if (nBlockClass == REPORT_CLASS_BLOCK) {
    pszLabel = pszBlockLabel && *pszBlockLabel ? pszBlockLabel : "\xB2\xE9\xBF\xB4\xCF\xB5\xCD\xB3\xB0\xE5\xBF\xE9";  // 查看系统板块
    nBase = 26265;
  }
  if (nBase) {
    CString current;
    // Only these two exact selectors carry a block name to compare with; otherwise the name stays
    // empty.
    if (pCurrent && (pCurrent->selector == 0x8200 || pCurrent->selector == 0x8300)) current = pCurrent->GetName();
    if (bLastAdded) menu.AppendMenu(MF_SEPARATOR | 0x800 | MF_MENUBREAK);
    AppendBlockMenu(&menu, nBase, kMaxBlocks, current, pszLabel);
  }
  ShowMenu(pWnd, &menu, point);
  menu.DestroyMenu();
  return 1;
}
