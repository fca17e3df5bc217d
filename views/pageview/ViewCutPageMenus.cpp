// The right-button menus of the page view: the report-table menu, the chart menus by page
// kind, the page-kind popup that other windows ask for, the flat item list of that popup and
// the three indicator sub-menus of the K-line menu.
#include "app/mainframe/MainFrame.h"
#include "app/startup/prompts/ClientWindowInfo.h"
#include "app/startup/prompts/DlgTip.h"
#include "app/startup/app/KPDocManager.h"
#include "app/startup/app/KPMultiDocTemplate.h"
#include "app/startup/app/PageTemplateMap.h"
#include "app/startup/app/QuelboDoc.h"
#include "views/pages/ViewMulti.h"
#include "views/pages/ViewQuote.h"
#include "views/pages/ViewRight.h"
#include "views/pages/ViewSearch.h"
#include "views/pages/ViewSmall.h"
#include "views/info/KPSplitViewBase.h"
#include "app/views/ViewNewSplit.h"
#include "frames/ChildFrame.h"
#include "views/info/InfoTreeDisp.h"
#include "views/info/ViewInfo.h"
#include "views/info/NewsLibraryView.h"
#include "info/web/KPHtmlView.h"
#include "platform/platform.h"
#include "app/views/KPBaseView.h"
#include "chartlib/display/Favorites.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/objects/KPBase.h"
#include "chartlib/panes/IndicatorListMap.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockRecord.h"
#include "formula/values/ExpValue.h"
#include "formula/evaluation/Expression.h"
#include "frames/FrameUtilities.h"
#include "frames/KPChildFrame.h"
#include "grid/KPGridCtrl.h"
#include "reports/right/GridHisBuySellOrder.h"
#include "reports/tables/TableBaseWnd.h"
#include "views/pagefiles/PageMenus.h"
#include "views/tabs/SuperTitle.h"
#include "views/pageview/ViewCutPage.h"
#include "toolkit/menus/popup/TkTrackPopupMenu.h"

namespace {
// The texts are kept as escaped bytes, so they do not depend on the encoding of the source file.
// Several serve as search keys against the loaded menus; if a byte differs from the resource text,
// the sub-menu is not found and stays unfilled.
#define TEXT_ADD_TO_BLOCK "\xBC\xD3\xC8\xEB\xB5\xBD\xB0\xE5\xBF\xE9"                        // 加入到板块
#define TEXT_OWN_BLOCK "\xD7\xD4\xD1\xA1\xB0\xE5\xBF\xE9"                                  // 自选板块
// The tab before Ins makes Windows draw the key name in the menu's right-hand shortcut column.
#define TEXT_REMOVE_FROM_OWN "\xB4\xD3\xD7\xD4\xD1\xA1\xB0\xE5\xBF\xE9\xC9\xBE\xB3\xFD\tIns"  // 从自选板块删除
#define TEXT_IMPORT "\xB4\xD3\xCE\xC4\xBC\xFE\xB5\xBC\xC8\xEB..."                          // 从文件导入...
#define TEXT_REMOVE_FROM_BLOCK "\xB4\xD3\xB0\xE5\xBF\xE9\xD6\xD0\xC9\xBE\xB3\xFD"          // 从板块中删除
#define TEXT_EXPORT "\xB5\xBC\xB3\xF6"                                                     // 导出
#define TEXT_COMMON_INDICATORS "\xB3\xA3\xD3\xC3\xD6\xB8\xB1\xEA"                          // 常用指标
#define TEXT_MA_GROUPS "\xBE\xF9\xCF\xDF\xD7\xE9\xC7\xD0\xBB\xBB"                          // 均线组切换
#define TEXT_INDICATOR_CHARTS "\xD6\xB8\xB1\xEA\xCD\xBC\xD1\xA1\xD4\xF1"                   // 指标图选择
// Must stay a plain literal without a percent sign: FillMaGroupMenu joins it with "%d" at compile
// time and uses the result as a format string.
#define TEXT_MA_GROUP "\xBE\xF9\xCF\xDF\xD7\xE9"                                           // 均线组
#define TEXT_NO_MA "\xCE\xDE\xBE\xF9\xCF\xDF"                                              // 无均线
#define TEXT_DEFAULT_SET "\xC8\xB1\xCA\xA1"                                                // 缺省

constexpr UINT ID_BACK = 30009;
constexpr UINT ID_COMPANY_INFO = 30014;
constexpr UINT ID_BATCH_ADD = 30039;
constexpr UINT ID_SHOW_FIELDS = 30033;
constexpr UINT ID_ADD_TO_OWN = 29997;
constexpr UINT ID_IMPORT = 30066;
constexpr UINT ID_REMOVE_FROM_BLOCK = 30044;
constexpr UINT ID_EXPORT_BLOCK = 30064;
// The page type is added to this base, so type 17 gives command 28466.
constexpr UINT ID_INDEX_PAGE_BASE = 28449;
// Entries are numbered upward from here to 28856 at most, which gives 30 commands, one below the
// range of the indicator charts.
constexpr UINT ID_COMMON_INDICATOR_FIRST = 28827;
// The range ends at 28877, so at most 20 sets can be offered.
constexpr UINT ID_INDICATOR_CHART_FIRST = 28858;
// The group number is added to this, giving 29233 to 29242 for groups 0 to 9; the "no average"
// command lies beyond them.
constexpr UINT ID_MA_GROUP_FIRST = 29233;
constexpr UINT ID_NO_MA = 29244;
constexpr int kItemsPerColumn = 15;
// The value of the Windows flag MF_MENUBREAK: an item appended with it starts a new column.
constexpr UINT kNewColumn = 64;
// A page with this style gets no chart menu; ShowChartContextMenu treats it as if there were no
// page object.
constexpr DWORD kPastDateStyle = 0x800000;

// The market word of a security for a menu family: its group, the stock group without one.
int MenuMarketWord(const StockRecord* pStock) {
  // Without a security the menu of group 0x1000 is used, so the right button still works on an
  // empty page.
  if (!pStock) return 0x1000;
  // The cast to SHORT extends the sign before the low twelve bits are cleared: 0x1101 gives
  // 0x1000, but 0x8100 gives the negative 0xFFFF8000. GetMarketCommandId receives words in this
  // signed form.
  return int(SHORT(pStock->m_Key.m_wMarketType)) & int(0xFFFFF000);
}

// These ids stand for a family with variants by market and go through GetMarketCommandId; other
// ids are loaded as they are.
BOOL IsFamilyMenu(UINT nId) {
  return nId == MENU_TABLE_PAGE || nId == MENU_INTRADAY_PAGE || nId == MENU_KLINE_PAGE;
}

// A position at or past the end appends, so callers may use fixed positions on menus that turn out
// shorter. The position must not be negative.
BOOL InsertItemAt(CMenu* pMenu, int nPos, UINT nFlags, UINT nId, LPCSTR pszText) {
  const int nCount = int(pMenu->GetMenuItemCount());
  if (nPos >= nCount) return pMenu->AppendMenu(nFlags, nId, pszText);
  return pMenu->InsertMenu(UINT(nPos), MF_BYPOSITION | nFlags, nId, pszText);
}

// Items that open a sub-menu are skipped because they have no command id. The first match wins,
// and -1 means that the command is absent.
int PositionOf(CMenu* pMenu, UINT nId) {
  for (int i = 0; i < int(pMenu->GetMenuItemCount()); ++i)
    if (!pMenu->GetSubMenu(i) && pMenu->GetMenuItemID(i) == nId) return i;
  return -1;
}

// When the anchor is absent the item goes to the end. Since the anchor moves down with each
// insertion, successive calls with the same anchor leave the items in call order.
void InsertBefore(CMenu* pMenu, UINT nBeforeId, UINT nId, LPCSTR pszText) {
  const int nPos = PositionOf(pMenu, nBeforeId);
  InsertItemAt(pMenu, nPos < 0 ? int(pMenu->GetMenuItemCount()) : nPos, MF_STRING, nId, pszText);
}

// Positions outside the menu, negative ones included, are ignored, so callers can compute a
// position without checking the menu's length first. DeleteMenu also destroys a sub-menu attached
// at that position.
void DeleteAt(CMenu* pMenu, int nPos) {
  if (nPos >= 0 && nPos < int(pMenu->GetMenuItemCount())) pMenu->DeleteMenu(UINT(nPos), MF_BYPOSITION);
}

struct GridItem {
  UINT nId;
  const char* pszText;
};

// Empty by default and shared by all page views. Once set, it replaces the toolkit menu, and
// TrackPageMenu runs the command it returns.
std::function<UINT(CViewCutPage*, CMenu*, CPoint)> s_fnTrackPageMenu;
}  // namespace

// Returns a reference, so a caller can both install a tracker and clear it again.
std::function<UINT(CViewCutPage*, CMenu*, CPoint)>& CViewCutPage::PageMenuTracker() { return s_fnTrackPageMenu; }

int CViewCutPage::PlaceCaptionStrip(CWnd* pContent) { return CSuperTitle::PlaceUnitStrip(this, pContent); }

// Shows the menu and returns the tracker's or the toolkit's result. With a tracker installed, the
// chosen command has already been run by the time this returns; 0 from the tracker means that
// nothing is run.
UINT CViewCutPage::TrackPageMenu(CMenu* pPopup, CPoint point) {
  if (!pPopup) return 0;
  if (s_fnTrackPageMenu) {
    const UINT nCommand = s_fnTrackPageMenu(this, pPopup, point);
    if (nCommand != 0) RunMenuCommand(nCommand);
    return nCommand;
  }
  // The chosen command reaches the page frame, which offers it to its active view (the view
  // the click activated) before its own handlers.
  CWnd* pTarget = GetPageFrame();
  // The view itself receives the command when it has no page frame.
  return TrackToolkitPopupMenu(pTarget ? pTarget : this, pPopup->GetSafeHmenu(), point.x, point.y, 0x801);
}

// A nonzero result from OnCmdMsg means the command was handled, and the return then keeps the
// frame from running it a second time.
void CViewCutPage::RunMenuCommand(UINT nCommand) {
  // The view's own handlers first, then the page frame's (which also reach the active view).
  if (OnCmdMsg(nCommand, CN_COMMAND, nullptr, nullptr)) return;
  if (CKPChildFrame* pFrame = GetPageFrame()) pFrame->SendMessage(WM_COMMAND, nCommand, 0);
}

// TRUE means that a menu was shown, even if the user closed it without choosing; FALSE leaves the
// caller free to show another one.
BOOL CViewCutPage::ShowPageRecordMenu(CPoint point) {
  CKPChildFrame* pFrame = GetPageFrame();
  if (!pFrame || pFrame->m_PageRecord.m_nMenuId <= 0) return FALSE;
  // Owns the loaded menu and destroys it on return, so it has to outlive the tracking of its
  // popup.
  CMenu menu;
  if (!menu.LoadMenu(UINT(pFrame->m_PageRecord.m_nMenuId))) return FALSE;
  CMenu* pPopup = menu.GetSubMenu(0);
  if (!pPopup) return FALSE;
  // The states are set before display, against the page frame that also serves as command target.
  UpdateMenuCommandStates(pPopup, pFrame, TRUE);
  TrackPageMenu(pPopup, point);
  return TRUE;
}

// Loads a menu and returns its first popup, which still belongs to the caller's CMenu: that object
// must live as long as the popup is used. Null means no variant for the market, a failed load or
// an empty menu.
CMenu* CViewCutPage::LoadPageMenu(CMenu& menu, UINT nId) {
  UINT nLoad = nId;
  if (IsFamilyMenu(nId)) {
    const int nVariant = GetMarketCommandId(int(nId), MenuMarketWord(GetCurrentStock()));
    // A negative answer means that the family has no menu for this market.
    if (nVariant < 0) return nullptr;
    nLoad = UINT(nVariant);
  }
  if (!menu.LoadMenu(nLoad)) return nullptr;
  return menu.GetSubMenu(0);
}

// Looks the item up by its text, since an item that opens a sub-menu has no id to search for. Null
// also results when the item has that text but no sub-menu.
CMenu* CViewCutPage::FindAddToBlockMenu(CMenu* pPopup) {
  const int nPos = FindMenuItemByText(pPopup, TEXT_ADD_TO_BLOCK, TRUE, FALSE);
  return nPos >= 0 ? pPopup->GetSubMenu(nPos) : nullptr;
}

// Turns the "add to own block" item into "remove" when the security is already in the own block.
// The command id stays the same, so the handler cannot tell from the id which of the two was
// shown.
void CViewCutPage::ApplyWatchListRule(CMenu* pPopup) {
  StockRecord* pStock = GetCurrentStock();
  CPublicData* pData = GetPublicData();
  // The item may have been removed earlier, as ShowTableContextMenu does for block tables, so this
  // has to run after such deletions.
  if (!pStock || !pData || PositionOf(pPopup, ID_ADD_TO_OWN) < 0) return;
  CString own = pData->GetCurrentText();
  // The current block name may be empty; the standard own block then stands in.
  if (own.IsEmpty()) own = TEXT_OWN_BLOCK;
  // A positive result for this key is taken to mean that the block contains the security.
  if (pData->ReadBlockFile(nullptr, own, TRUE, &pStock->m_Key, nullptr, nullptr) > 0)
    pPopup->ModifyMenu(ID_ADD_TO_OWN, MF_BYCOMMAND | MF_STRING, ID_ADD_TO_OWN, TEXT_REMOVE_FROM_OWN);
}

// Builds the menu in steps that depend on each other: load, fill the block sub-menu, adapt the
// items to the table and grid, rename the own-block item, add the split items, then track. The
// coordinates are screen coordinates.
void CViewCutPage::ShowTableContextMenu(UINT nHint, int x, int y) {
  UINT nMenu;
  if (nHint == MENU_TABLE_ALONE)
    nMenu = IsLinkedOrUnitView() ? MENU_TABLE_PAGE : MENU_TABLE_ALONE;
  else
    nMenu = IsKindOfClassName(this, "CKPGraphicFinanceView") ? MENU_TABLE_FINANCE : MENU_TABLE_PAGE;
  CMenu menu;
  CMenu* pPopup = LoadPageMenu(menu, nMenu);
  if (!pPopup) return;
  // Collects the sub-menus that AppendBlockMenu creates, so that they can be freed after the menu
  // has closed.
  CPtrArray made;
  if (CMenu* pAdd = FindAddToBlockMenu(pPopup))
    AppendBlockMenu(nullptr, pAdd, BLOCK_CMD_ADD_FIRST, &made, BLOCK_MENU_ADD_TO, nullptr, 0, "", "block.def");
  // Stays null when no table is shown, and AddGridItems then adds no grid items.
  CWnd* pGrid = nullptr;
  if (IsTableShown()) {
    pGrid = IsLiveWnd(m_pTableWnd) ? m_pTableWnd->GetTableGrid() : nullptr;
    auto* pGridCtrl = dynamic_cast<CKPGridCtrl*>(pGrid);
    const PageParams* pTable = m_pTableWnd->GetPageParams();
    if (!pGridCtrl || pGridCtrl->GetRowCount() <= 0) {
      // In a table without rows, import takes the place of batch add. The insertion must come
      // first because batch add is its anchor.
      InsertBefore(pPopup, ID_BATCH_ADD, ID_IMPORT, TEXT_IMPORT);
      pPopup->DeleteMenu(ID_BATCH_ADD, MF_BYCOMMAND);
    } else if (pTable && (pTable->selector & 0xF00) == 0x300) {
      // A table whose selector has 3 in bits 8 to 11, such as 0x30312, gets the block commands.
      // The block's name comes from the current page of the active frame, with the own block as
      // fallback.
      CKPChildFrame* pFrame = GetActiveChildFrame();
      CViewCutPage* pCurrent = pFrame ? pFrame->GetCurrentCutPage() : nullptr;
      const CString name = pCurrent ? pCurrent->GetContentName() : CString(TEXT_OWN_BLOCK);
      // All three items go directly before batch add, so they appear as remove, export, import.
      InsertBefore(pPopup, ID_BATCH_ADD, ID_REMOVE_FROM_BLOCK, TEXT_REMOVE_FROM_BLOCK);
      InsertBefore(pPopup, ID_BATCH_ADD, ID_EXPORT_BLOCK, CString(TEXT_EXPORT) + name);
      InsertBefore(pPopup, ID_BATCH_ADD, ID_IMPORT, TEXT_IMPORT);
      // Deleting this item also makes ApplyWatchListRule below do nothing for such a table.
      pPopup->DeleteMenu(ID_ADD_TO_OWN, MF_BYCOMMAND);
    }
  }
  if (IsKindOfClassName(this, "CViewDetail")) pPopup->DeleteMenu(ID_BATCH_ADD, MF_BYCOMMAND);
  // This edits by fixed positions, some counted from the end, so it has to run before the split
  // items are added.
  AddGridItems(pPopup, pGrid, nHint);
  ApplyWatchListRule(pPopup);
  if (CKPChildFrame* pFrame = GetPageFrame()) pFrame->AppendPageSplitMenu(pPopup, this, FALSE);
  TrackPageMenu(pPopup, CPoint(x, y));
  // The sub-menus must exist while the menu is open, so they are freed only after tracking.
  DeleteMadeMenus(made);
}

// Fits the menu to the class of the grid. Positions such as 1, 9 and 10 assume the item order of
// the menu resources, so a change in either needs a check of the other.
void CViewCutPage::AddGridItems(CMenu* pPopup, CWnd* pGrid, UINT nHint) {
  // The command numbers are reused with different texts: 29921 sets the intensity parameters here,
  // changes the analysis indicator in kTechSort and chooses the stock class in kBlock. The number
  // alone does not tell which is meant.
  static const GridItem kIntensity[] = {{29920, "\xCA\xB1\xBC\xE4\xB9\xC9\xC6\xB1\xC9\xE8\xD6\xC3"},   // 时间股票设置
                                        {29921, "\xC9\xE8\xB6\xA8\xC7\xBF\xB6\xC8\xB2\xCE\xCA\xFD"}};  // 设定强度参数
  static const GridItem kPhase[] = {{29918, "\xB8\xFC\xB8\xC4\xB2\xCE\xCA\xFD\xC9\xE8\xD6\xC3"}};      // 更改参数设置
  static const GridItem kTechSort[] = {{29920, "\xCA\xB1\xBC\xE4\xB9\xC9\xC6\xB1\xC9\xE8\xD6\xC3"},    // 时间股票设置
                                       {29921, "\xB8\xFC\xB8\xC4\xB7\xD6\xCE\xF6\xD6\xB8\xB1\xEA"},    // 更改分析指标
                                       {29919, "\xCC\xED\xBC\xD3\xB7\xD6\xCE\xF6\xD6\xB8\xB1\xEA"}};   // 添加分析指标
  static const GridItem kBlock[] = {{29935, "\xB4\xF2\xBF\xAA\xC1\xEC\xD5\xC7\xB9\xC9\xC6\xB1"},       // 打开领涨股票
                                    {29936, "\xB4\xF2\xBF\xAA\xC1\xEC\xB5\xF8\xB9\xC9\xC6\xB1"},       // 打开领跌股票
                                    {29872, "\xD6\xD8\xD0\xC2\xBC\xC6\xCB\xE3"},                       // 重新计算
                                    {29921, "\xD1\xA1\xD4\xF1\xB9\xC9\xC6\xB1\xB7\xD6\xC0\xE0"}};      // 选择股票分类
  // Picks entries of kBlock by index, so reordering that table changes this menu too.
  static const GridItem kBlockAlone[] = {kBlock[3], kBlock[2]};
  const BOOL bAlone = nHint == MENU_TABLE_ALONE;
  const GridItem* pItems = nullptr;
  int nItems = 0;
  const BOOL bBlockGrid = pGrid && IsKindOfClassName(pGrid, "CGridBlockReport");
  if (pGrid && IsKindOfClassName(pGrid, "CGridIntensityReport")) {
    pItems = kIntensity;
    nItems = 2;
  } else if (pGrid && IsKindOfClassName(pGrid, "CGridPhaseReport")) {
    pItems = kPhase;
    nItems = 1;
  } else if (pGrid && IsKindOfClassName(pGrid, "CGridTechSortResult")) {
    pItems = kTechSort;
    nItems = 3;
  } else if (bBlockGrid) {
    pItems = bAlone ? kBlockAlone : kBlock;
    nItems = bAlone ? 2 : 4;
  }
  if (!bAlone) {
    // The display-field item and the separator before it are the grid's own business.
    const int nFields = PositionOf(pPopup, ID_SHOW_FIELDS);
    // The separator goes first, while the position just found is still right. The test for more
    // than 0 covers both an absent item and one with nothing before it.
    if (nFields > 0) DeleteAt(pPopup, nFields - 1);
    pPopup->DeleteMenu(ID_SHOW_FIELDS, MF_BYCOMMAND);
    // Position 9 is counted after the two deletions above.
    if (!pGrid || (!pItems && !bBlockGrid)) DeleteAt(pPopup, 9);
  }
  // The loop deletes at position 1 each time because the remaining items move up. The last
  // deletion then counts from the end: with 12 items left it removes position 9 and keeps 10 and
  // 11.
  if (bBlockGrid) {
    // Seven items after the first and the item before the last two make room.
    for (int i = 0; i < 7; ++i) DeleteAt(pPopup, 1);
    DeleteAt(pPopup, int(pPopup->GetMenuItemCount()) - 3);
    if (!bAlone) pPopup->DeleteMenu(ID_BATCH_ADD, MF_BYCOMMAND);
  }
  // If the page menu has 10 items or fewer by now, InsertItemAt appends, and the items still come
  // out in table order.
  const int nAt = bAlone ? 1 : 10;
  for (int i = 0; i < nItems; ++i) InsertItemAt(pPopup, nAt + i, MF_STRING, pItems[i].nId, pItems[i].pszText);
  // Inserted last at the same position, the separator pushes the new items down and divides them
  // from the first item.
  if (bAlone && nItems > 0) InsertItemAt(pPopup, 1, MF_SEPARATOR, 0, nullptr);
  if (!bAlone && pGrid)
    if (auto* pBook = dynamic_cast<CGridHisBuySellOrder*>(pGrid)) {
      // The running position closes the gap when "next day" is left out: on the market date,
      // "previous day" is at 3, "choose date" at 4 and the separator at 5. On an earlier date the
      // last two move down by one.
      int nPos = 3;
      InsertItemAt(pPopup, nPos++, MF_STRING, 26234, "\xC7\xB0\xD2\xBB\xC8\xD5");  // 前一日
      // There is no later day to go to once the grid shows the market date.
      if (pBook->GetDate() < pBook->MarketDate())
        InsertItemAt(pPopup, nPos++, MF_STRING, 26235, "\xBA\xF3\xD2\xBB\xC8\xD5");  // 后一日
      InsertItemAt(pPopup, nPos++, MF_STRING, 26217, "\xD1\xA1\xD4\xF1\xC8\xD5\xC6\xDA");  // 选择日期
      InsertItemAt(pPopup, nPos, MF_SEPARATOR, 0, nullptr);
    }
}

// Returns the page object's answer for a screen point, or -1 without a page. The page may already
// have shown a menu of its own during this call.
int CViewCutPage::PageObjectMenuId(int x, int y) {
  if (!m_pCurrentPage) return -1;
  CPoint pt(x, y);
  // The order matters: screen to client pixels first, then to the logical units in which the page
  // object works.
  ScreenToClient(&pt);
  DPtoLP(&pt);
  return m_pCurrentPage->ShowContextMenu(this, pt.x, pt.y);
}

// Picks a menu by page kind and by the page object's answer, fills and trims it, then tracks it.
// nExtra affects nothing but the buy and sell items of the right panel.
void CViewCutPage::ShowChartContextMenu(int x, int y, int nExtra) {
  // Without a usable page object, a report or detail view falls back to its table menu, and other
  // views show nothing.
  if (!m_pCurrentPage || m_pCurrentPage->HasStyle(kPastDateStyle)) {
    if (IsKindOfClassName(this, "CViewReport") || IsKindOfClassName(this, "CViewDetail"))
      ShowTableContextMenu(0, x, y);
    return;
  }
  // The page object may show a menu of its own at the point (a pane's title, a figure, the
  // period strip); 0 asks for the page's menu, -1 for none, another value names the menu.
  const int nAnswer = PageObjectMenuId(x, y);
  // With these answers nothing more is shown here.
  if (nAnswer < -1 || nAnswer == 1) return;
  UINT nMenu = 0;
  const int nKind = GetPageKind(nullptr);
  // Selection mode overrides whatever the page object answered.
  if (IsLinkedOrUnitView() && IsPageMode2()) {
    nMenu = MENU_SELECTION_MODE;
  } else {
    switch (nKind) {
      case 3:
        // An answer of -1 briefly becomes a huge number here and is replaced on the next line.
        nMenu = nAnswer == 0 ? UINT(MENU_INTRADAY_PAGE) : UINT(nAnswer);
        if (nAnswer == -1) nMenu = IsLinkedOrUnitView() ? UINT(MENU_RIGHT_PANEL) : 0u;
        break;
      case 4:
      case 5:
        nMenu = nAnswer == 0 ? UINT(MENU_KLINE_PAGE) : UINT(nAnswer);
        // Of the two K-line kinds, only 4 can get the right panel menu; kind 5 shows nothing for
        // -1.
        if (nAnswer == -1) nMenu = nKind == 4 && IsLinkedOrUnitView() ? UINT(MENU_RIGHT_PANEL) : 0u;
        if (nMenu == MENU_PERIODS) return;
        break;
      case 6: case 7: case 8: case 9:
        nMenu = MENU_INDEX_PAGE;
        break;
      case 15:
        nMenu = IsLinkedOrUnitView() ? UINT(MENU_RIGHT_PANEL) : nAnswer > 0 ? UINT(nAnswer) : 0u;
        break;
      case 17:
        nMenu = nAnswer > 0 ? UINT(nAnswer) : 0;
        break;
      default: {
        CKPChildFrame* pFrame = GetPageFrame();
        // Other kinds pass the click to the frame's current page. The test against this view keeps
        // the call from recursing into itself.
        CViewCutPage* pOther = pFrame ? pFrame->GetCurrentCutPage() : nullptr;
        if (pOther && pOther != this && IsLiveWnd(pOther)) pOther->ShowChartContextMenu(x, y, nExtra);
        return;
      }
    }
  }
  if (nMenu == 0) return;
  CMenu menu;
  CMenu* pPopup = LoadPageMenu(menu, nMenu);
  if (!pPopup) return;
  // The comparison works because LoadPageMenu picks the market variant internally and leaves nMenu
  // as the family id.
  if (nMenu == MENU_KLINE_PAGE) FillIndicatorSubMenus(pPopup);
  if (nMenu == MENU_INDEX_PAGE)
    pPopup->CheckMenuItem(ID_INDEX_PAGE_BASE + UINT(GetPageType()), MF_BYCOMMAND | MF_CHECKED);
  CMenu* pAdd = FindAddToBlockMenu(pPopup);
  m_pCurrentPage->PrepareMenu(pPopup);
  if (CKPChildFrame* pFrame = GetPageFrame()) pFrame->AppendPageSplitMenu(pPopup, this, FALSE);
  const StockRecord* pStock = GetCurrentStock();
  // The company item is dropped without a security, for kind 5 and for an index.
  if (!pStock || nKind == 5 || IsStockIndexType(pStock->m_Key.m_wMarketType))
    pPopup->DeleteMenu(ID_COMPANY_INFO, MF_BYCOMMAND);
  if (nMenu == MENU_RIGHT_PANEL) {
    // These items go to the top, in order, above what the resource holds.
    int nPos = 0;
    InsertItemAt(pPopup, nPos++, MF_STRING, 29820, "\xC9\xC1\xB5\xE7\xC2\xF2\xC8\xEB");  // 闪电买入
    InsertItemAt(pPopup, nPos++, MF_STRING, 29821, "\xC9\xC1\xB5\xE7\xC2\xF4\xB3\xF6");  // 闪电卖出
    InsertItemAt(pPopup, nPos++, MF_SEPARATOR, 0, nullptr);
    CWnd* pTrading = nullptr;
    if (auto* pMain = dynamic_cast<CFrameWnd*>(AfxGetMainWnd())) pTrading = pMain->GetControlBar(4103);
    // Plain buy and sell need both the caller's nExtra and a visible control bar 4103; a main
    // window that is not a CFrameWnd counts as having no bar.
    if (nExtra && pTrading && pTrading->IsWindowVisible()) {
      InsertItemAt(pPopup, nPos++, MF_STRING, 29822, "\xC2\xF2\xC8\xEB");  // 买入
      InsertItemAt(pPopup, nPos++, MF_STRING, 29823, "\xC2\xF4\xB3\xF6");  // 卖出
      InsertItemAt(pPopup, nPos, MF_SEPARATOR, 0, nullptr);
    }
  }
  ApplyWatchListRule(pPopup);
  CPtrArray made;
  if (pAdd) AppendBlockMenu(nullptr, pAdd, BLOCK_CMD_ADD_FIRST, &made, BLOCK_MENU_ADD_TO, nullptr, 0, "", "block.def");
  // Done after the insertions, so the added items get their states as well.
  if (CKPChildFrame* pFrame = GetPageFrame()) UpdateMenuCommandStates(pPopup, pFrame, TRUE);
  TrackPageMenu(pPopup, CPoint(x, y));
  DeleteMadeMenus(made);
}

// Loads the popup of the page kind into the caller's menu and returns that menu's handle, which
// stays owned by pMenu. Sub-menus made on the way go into pMadeMenus, and the caller frees them
// after use. Kinds outside 1 to 9 give null.
HMENU CViewCutPage::BuildPageKindMenu(CMenu* pMenu, CPtrArray* pMadeMenus) {
  if (!pMenu) return nullptr;
  const int nKind = GetPageKind(nullptr);
  UINT nId = 0;
  if (nKind == 1 || nKind == 2) nId = MENU_KIND_TABLE;
  else if (nKind == 3) nId = MENU_KIND_INTRADAY;
  else if (nKind == 4 || nKind == 5) nId = MENU_KIND_KLINE;
  else if (nKind >= 6 && nKind <= 9) nId = MENU_KIND_INDEX;
  if (nId == 0 || !pMenu->LoadMenu(nId)) return nullptr;
  CMenu* pPopup = pMenu->GetSubMenu(0);
  if (!pPopup) return pMenu->GetSafeHmenu();
  if (nId == MENU_KIND_KLINE) FillIndicatorSubMenus(pPopup);
  if (CMenu* pAdd = FindAddToBlockMenu(pPopup))
    AppendBlockMenu(nullptr, pAdd, BLOCK_CMD_ADD_FIRST, pMadeMenus, BLOCK_MENU_ADD_TO, nullptr, 0, "", "block.def");
  return pMenu->GetSafeHmenu();
}

// Works in two ways. With a page object it shows the menu itself and returns null with a count of
// 0. Without one it returns an array of MenuItemRecord that the view owns and that stays valid
// until the next such call.
BYTE* CViewCutPage::GetMenuItemList(POINT* pPoint, int* pCount) {
  if (pCount) *pCount = 0;
  if (m_pCurrentPage) {
    CPoint pt = pPoint ? CPoint(*pPoint) : CPoint(0, 0);
    DPtoLP(&pt);
    // The page object gets the mouse move and the right button first, so its state matches the
    // point before it is asked for a menu.
    m_pCurrentPage->OnMouseMove(0, pt.x, pt.y, 0);
    m_pCurrentPage->OnRButtonDown(MK_RBUTTON, pt.x, pt.y, 0);
    // PageObjectMenuId expects screen coordinates and converts them back itself, so the logical
    // point above cannot be reused.
    CPoint screen = pPoint ? CPoint(*pPoint) : CPoint(0, 0);
    ClientToScreen(&screen);
    const int nMenu = PageObjectMenuId(screen.x, screen.y);
    // Answers up to 1 name no menu to load.
    if (nMenu > 1) {
      CMenu menu;
      if (menu.LoadMenu(UINT(nMenu)))
        if (CMenu* pPopup = menu.GetSubMenu(0)) TrackPageMenu(pPopup, screen);
    }
    SetFocus();
    return nullptr;
  }
  // Pointer and count are cleared at once, so the early returns below leave no dangling buffer.
  delete[] m_pMenuItems;
  m_pMenuItems = nullptr;
  m_nMenuItems = 0;
  CMenu menu;
  CPtrArray made;
  if (!BuildPageKindMenu(&menu, &made)) return nullptr;
  if (CKPChildFrame* pFrame = GetActiveChildFrame()) UpdateMenuCommandStates(&menu, pFrame, TRUE);
  CArray<MenuItemRecord, const MenuItemRecord&> items;
  FlattenMenu(&menu, 0, items);
  // Flattening was the last use of the made sub-menus, so they can go here.
  DeleteMadeMenus(made);
  if (items.GetSize() == 0) return nullptr;
  m_nMenuItems = int(items.GetSize());
  m_pMenuItems = new BYTE[sizeof(MenuItemRecord) * size_t(m_nMenuItems)];
  // The records are copied as raw bytes, so MenuItemRecord has to stay a type without owning
  // members.
  memcpy(m_pMenuItems, items.GetData(), sizeof(MenuItemRecord) * size_t(m_nMenuItems));
  if (pCount) *pCount = m_nMenuItems;
  return m_pMenuItems;
}

// The item follows the page object's own answer and is greyed when there is no listed page object.
void CViewCutPage::IsPageObjectCommandEnabled(CCmdUI* pCmdUI) {
  if (m_pCurrentPage && IsOneOf(m_pCurrentPage, nullptr, nullptr))
    pCmdUI->Enable(m_pCurrentPage->OnScrollCommand(this, 6, 1) != 0);
  else
    pCmdUI->Enable(FALSE);
}

// Each sub-menu is found by its text, and one that the loaded menu lacks is skipped.
void CViewCutPage::FillIndicatorSubMenus(CMenu* pMenu) {
  if (!m_pCurrentPage || !pMenu) return;
  CString first, unused;
  // The back item takes the page's title text when there is one; otherwise it keeps the resource
  // text. Its command id does not change.
  if (m_pCurrentPage->GetTitleTexts(&first, &unused, ID_BACK) > 0 && !first.IsEmpty())
    pMenu->ModifyMenu(ID_BACK, MF_BYCOMMAND | MF_STRING, ID_BACK, first);
  if (CMenu* pSub = FindSubMenuByText(pMenu, TEXT_COMMON_INDICATORS)) FillCommonIndicatorMenu(pSub);
  if (CMenu* pSub = FindSubMenuByText(pMenu, TEXT_MA_GROUPS)) FillMaGroupMenu(pSub);
  if (CMenu* pSub = FindSubMenuByText(pMenu, TEXT_INDICATOR_CHARTS)) FillIndicatorChartMenu(pSub);
}

// Appends the listed indicators that have a formula, after a separator, and does nothing when the
// list is empty.
void CViewCutPage::FillCommonIndicatorMenu(CMenu* pMenu) {
  CIndicatorListMap* pMap = GetIndicatorListMap();
  CPtrArray* pOrder = pMap ? pMap->GetOrder() : nullptr;
  if (!pMenu || !pOrder || pOrder->GetSize() == 0) return;
  pMenu->AppendMenu(MF_SEPARATOR);
  CPublicData* pData = GetPublicData();
  UINT nId = ID_COMMON_INDICATOR_FIRST;
  int nEntry = 0;
  for (INT_PTR i = 0; i < pOrder->GetSize() && nId <= 28856; ++i) {
    auto* pHolder = static_cast<CExpValue*>(pOrder->GetAt(i));
    // Skipped entries use up no id. If the second of three names has no formula, the third gets
    // 28828, so whoever turns an id back into an indicator must skip the same entries.
    if (!pHolder || !pData) continue;
    const CString name = pHolder->GetName();
    auto* pFormula = static_cast<CExpression*>(pData->FindNamedItem(name, 1));
    if (!pFormula) continue;
    ++nEntry;
    CString text;
    text.Format("%s %s", LPCSTR(pFormula->GetName()), LPCSTR(pFormula->GetFullName()));
    // The break falls on entries 15 and 30, so the first column holds 14 of them below the items
    // already there.
    pMenu->AppendMenu(MF_STRING | (nEntry % kItemsPerColumn == 0 ? kNewColumn : 0), nId++, text);
  }
}

// Lists the average groups that exist as formulas "ma" and "ma1" to "ma9". The first item of the
// loaded sub-menu is removed beforehand.
void CViewCutPage::FillMaGroupMenu(CMenu* pMenu) {
  if (!pMenu) return;
  pMenu->DeleteMenu(0, MF_BYPOSITION);
  CPublicData* pData = GetPublicData();
  int nAdded = 0;
  for (int i = 0; i < 10 && pData; ++i) {
    CString name = "ma", text = TEXT_MA_GROUP;
    if (i > 0) {
      name.Format("ma%d", i);
      text.Format(TEXT_MA_GROUP "%d", i);
    }
    if (!pData->FindNamedItem(name, 1)) continue;
    // The id follows the group number, not the count of items shown: with just "ma" and "ma3"
    // present, the ids are 29233 and 29236.
    pMenu->AppendMenu(MF_STRING, ID_MA_GROUP_FIRST + UINT(i), text);
    ++nAdded;
  }
  // Keeps the sub-menu from being empty when no group exists.
  if (nAdded == 0) pMenu->AppendMenu(MF_STRING, ID_NO_MA, TEXT_NO_MA);
}

// Lists the stored indicator sets. Opening the menu can write to the favorites, because a missing
// default set is created here.
void CViewCutPage::FillIndicatorChartMenu(CMenu* pMenu) {
  if (!pMenu) return;
  CStringArray names;
  ReadFavoriteNames(names);
  BOOL bHasDefault = FALSE;
  for (INT_PTR i = 0; i < names.GetSize(); ++i)
    if (names[i] == TEXT_DEFAULT_SET) bHasDefault = TRUE;
  if (!bHasDefault) {
    WriteFavoriteEntry(TEXT_DEFAULT_SET, "VOL;MACD");
    // Read again so that the new set appears where the store places it; appending to the old list
    // would not guarantee that.
    names.RemoveAll();
    ReadFavoriteNames(names);
  }
  if (names.GetSize() > 0) pMenu->AppendMenu(MF_SEPARATOR);
  UINT nId = ID_INDICATOR_CHART_FIRST;
  int nShown = 0;
  for (INT_PTR i = 0; i < names.GetSize() && nId <= 28877; ++i) {
    // Empty names are passed over without using an id, so the ids number the items shown.
    if (names[i].IsEmpty()) continue;
    ++nShown;
    pMenu->AppendMenu(MF_STRING | (nShown % kItemsPerColumn == 0 ? kNewColumn : 0), nId++, names[i]);
  }
}
