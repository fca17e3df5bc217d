/*
 * Gives the page views their item lists, keys, drops and double clicks on top of CViewCutPage. The
 * quote view holds a map from page kind to tab list: AfterPageChange leads to UpdateItemList,
 * which makes, refills or reuses the list for m_PageParams.type, and ShowItemList then makes it
 * m_pTabBar and lays it out. A click comes back through OnItemListNotice, which turns it into an
 * item command or a WM_COMMAND to the page frame. The report view passes focus, relayed keys and
 * ranking commands on to the table window it hosts. The map owns its lists, so m_pTabBar must be
 * cleared before the base class shuts down.
 */
#include "views/pages/ViewQuote.h"

#include <cstring>

#include "app/mainframe/MainFrame.h"
#include "core/base/RegisteredMessages.h"
#include "chartlib/data/DataProvider.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/display/ProfileHelpers.h"
#include "chartlib/panes/IndicatorListMap.h"
#include "core/securities/StockRecord.h"
#include "core/securities/DragData.h"
#include "frames/FrameUtilities.h"
#include "frames/PageOpening.h"
#include "frames/commands/FrameCommands.h"
#include "frames/KPChildFrame.h"
#include "frames/ReportPageCommands.h"
#include "reports/tables/RankingMenus.h"
#include "reports/tables/TableBaseWnd.h"
#include "reports/tables/TableBaseWndDetail.h"
#include "reports/tables/QevCoolTab.h"
#include "views/tabs/STSplitterWnd.h"
#include "views/tabs/SuperTitle.h"
#include "views/pages/ViewRight.h"
#include "views/pages/ViewSmall.h"

IMPLEMENT_DYNCREATE(CViewQuote, CViewCutPage)
IMPLEMENT_DYNCREATE(CViewReport, CViewCutPage)
IMPLEMENT_DYNCREATE(CViewReportAnalysis, CViewCutPage)
IMPLEMENT_DYNCREATE(CViewFinanceAnalysis, CViewCutPage)

namespace {
struct MenuItemText {
  UINT command;
  const char* text;
};
// The item lists' menus: 31907 of the intraday kinds, 31912 of the special kinds.
const MenuItemText kMenu31907[] = {
    {28403, "\xB7\xD6\xCA\xB1\xD7\xDF\xCA\xC6"},  // 分时走势
    {28404, "\xC1\xBF\xB1\xC8\xD6\xB8\xB1\xEA"},  // 量比指标
    {28405, "\xC2\xF2\xC2\xF4\xC1\xA6\xB5\xC0"},  // 买卖力道
};
// The caption of 28696 is split before "F10" because F, 1 and 0 are hex digits and would otherwise
// be read as part of the \xCF escape.
const MenuItemText kMenu31912[] = {
    {30013, "\xB7\xD6\xCA\xB1\xD7\xDF\xCA\xC6"},        // 分时走势
    {30012, "\xBC\xBC\xCA\xF5\xB7\xD6\xCE\xF6"},        // 技术分析
    {30014, "\xB8\xF6\xB9\xC9\xD7\xCA\xC1\xCF"},        // 个股资料
    {28696, "\xCD\xF8\xC9\xCF" "F10"},                     // 网上F10
    {30045, "\xCB\xF9\xCA\xF4\xB0\xE5\xBF\xE9..."},     // 所属板块...
    {29804, "\xB1\xB8\xCD\xFC\xC2\xBC..."},             // 备忘录...
    {29998, "\xB5\xBD\xB0\xE5\xBF\xE9..."},             // 到板块...
};

constexpr UINT kMenuIntraday = 31907;
constexpr UINT kMenuSpecial = 31912;
constexpr DWORD kListStyle = 0x88000;
// The items of a filled list: their insert flags (text, key, value, notified again when
// clicked; 0x1000 opens the item's menu) and their kinds (the item's key).
constexpr UINT kListItemStyle = 8203;
// 12299 is 8203 + 4096, so it differs from the plain style by the 0x1000 menu bit alone.
constexpr UINT kListItemStyleMenu = 12299;
// Here 4096 is an item key, unrelated to the 0x1000 insert flag of the same value.
constexpr int kListItemHeading = 4096;
// The keys of formulas and commands must differ from -1, the key of menu items, because
// OnItemListNotice picks its route by that value.
constexpr int kListItemFormula = -3;
constexpr int kListItemCommand = -2;
constexpr DWORD_PTR kListOtherIndicators = 29862;

// Keep this in step with the cases of FillItemList: a kind accepted here without a case there gets
// a list that stays empty.
BOOL IsListKind(int nKind) { return nKind == 36 || nKind == 96 || nKind == 105 || (nKind >= 113 && nKind <= 116); }

// Takes null and lists whose window is already gone. The linked bar is a window of its own and has
// to be hidden separately.
void HideList(CQevCoolTab* pList) {
  if (pList && ::IsWindow(pList->GetSafeHwnd())) pList->ShowWindow(SW_HIDE);
  if (CWnd* pLinked = pList ? pList->m_pLinkedBar : nullptr; pLinked && ::IsWindow(pLinked->GetSafeHwnd()))
    pLinked->ShowWindow(SW_HIDE);
}
}  // namespace

// ---- CViewQuote ----

BEGIN_MESSAGE_MAP(CViewQuote, CViewCutPage)
  ON_COMMAND(57607, OnFilePrintCmd)
  ON_COMMAND(57608, OnFilePrintCmd)
  ON_COMMAND(57609, OnFilePrintPreviewCmd)
  ON_REGISTERED_MESSAGE(g_nMsgTabChangeActive, OnItemListNotice)
END_MESSAGE_MAP()

CViewQuote::CViewQuote() = default;

// Compares pointers and does not dereference pWnd. A null pWnd matches a list without a linked
// bar; the callers then just set m_pTabBar to null, and HideList accepts null.
BOOL CViewQuote::IsOwnList(const CWnd* pWnd) const {
  for (const auto& [k, p] : m_ItemLists)
    if (p && (p == pWnd || p->m_pLinkedBar == pWnd)) return TRUE;
  return FALSE;
}

void CViewQuote::OnDestroy() {
  // The lists are the view's own: the base's shut-down must not delete the one it shows.
  if (IsOwnList(m_pTabBar)) m_pTabBar = nullptr;
  CViewCutPage::OnDestroy();
}

// The base destructor runs after this body, so m_pTabBar must not point to a list deleted here.
CViewQuote::~CViewQuote() {
  if (IsOwnList(m_pTabBar)) m_pTabBar = nullptr;
  for (auto& [nKind, pList] : m_ItemLists) {
    if (pList && pList->m_pLinkedBar) {
      // The companion's pointer lives in the list, so the companion goes first. The window tests
      // cover bars whose windows were already destroyed along with the view's window.
      CWnd* pLinked = pList->m_pLinkedBar;
      if (::IsWindow(pLinked->GetSafeHwnd())) pLinked->DestroyWindow();
      delete pLinked;
    }
    if (pList && ::IsWindow(pList->GetSafeHwnd())) pList->DestroyWindow();
    delete pList;
  }
  m_ItemLists.clear();
}

int CViewQuote::OnCreate(LPCREATESTRUCT lpCreateStruct) { return CViewCutPage::OnCreate(lpCreateStruct) == -1 ? -1 : 0; }

// Keys are the low 16 bits of the page type. Looking up with find keeps a miss from adding an
// empty entry, as operator[] would.
CQevCoolTab* CViewQuote::FindItemList(int nKind) const {
  auto it = m_ItemLists.find(WORD(nKind));
  return it == m_ItemLists.end() ? nullptr : it->second;
}

// More than a getter: when the current kind has a list, the lists of the other kinds are hidden.
// When it has none, it returns before hiding anything.
CQevCoolTab* CViewQuote::GetItemList() {
  const WORD wKind = WORD(m_PageParams.type & 0xFFFF);
  CQevCoolTab* pFound = FindItemList(wKind);
  if (!pFound) return nullptr;
  for (auto& [nKind, pList] : m_ItemLists)
    if (pList != pFound) HideList(pList);
  return pFound;
}

void CViewQuote::AfterPageChange() {
  CViewCutPage::AfterPageChange();
  UpdateItemList();
  // The page frame's own page (not a unit of a split page) keeps the right-hand bar beside
  // its stock pages.
  CKPChildFrame* pFrame = GetPageFrame();
  // A unit of a split page has the splitter as its parent, so this comparison tells it from the
  // frame's own page.
  if (pFrame && GetParent() == pFrame) {
    // GetPageKind gets a zeroed record carrying just the low 16 bits of the type, so the view's
    // other parameters and the high type bits have no influence.
    PageParams kind{};
    kind.type = m_PageParams.type & 0xFFFF;
    pFrame->ShowRightBarForPage(GetPageKind(&kind), GetCurrentStock());
  }
}

void CViewQuote::ShowRightColumn(StockRecord* pStock) {
  CKPChildFrame* pFrame = GetPageFrame();
  // The same test as in AfterPageChange, so the view that asks for the frame's bar is the one that
  // gives up its own column.
  if (pFrame && GetParent() == pFrame) {
    m_bRightColumn = 0;
    return;
  }
  CViewCutPage::ShowRightColumn(pStock);
}

// Example for kind 36: the first visit creates the list and its companion and fills the list; a
// second visit with the same market class shows it again unchanged; a visit with another class
// empties both and refills the same window.
void CViewQuote::UpdateItemList() {
  if (TestStateFlags(2) || !m_hWnd) return;
  const int nKind = int(m_PageParams.type & 0xFFFF);
  // Hiding the windows is not enough: ShowItemList(0) also releases m_pTabBar and clears the shown
  // flag, so OnSize stops laying the bar out.
  if (!IsListKind(nKind)) {
    for (auto& [k, pList] : m_ItemLists) HideList(pList);
    ShowItemList(0);
    return;
  }
  CQevCoolTab* pList = GetItemList();
  const int nMarket = CurrentMarketClass();
  if (pList) {
    // A list met again keeps its items while the market class it was filled for holds.
    if (pList->GetItemCount() > 0 && nMarket == m_ListMarkets[WORD(nKind)]) {
      // The reused list comes back without the selection left from its last showing.
      pList->SetCurSel(-1, FALSE);
      ShowItemList(pList->GetItemCount() > 0 ? 16 : 0);
      return;
    }
    m_pLastList = pList;
    m_nLastMarket = nMarket;
    pList->DeleteAllItems();
    if (auto* pLinked = dynamic_cast<CQevCoolTab*>(pList->m_pLinkedBar)) pLinked->DeleteAllItems();
  } else {
    pList = CQevCoolTab::CreateTabBar(this, kListStyle);
    // A failed creation leaves no map entry, so the next page change tries again.
    if (!pList) return;
    if ((nKind == 36 || nKind == 105) && !pList->m_pLinkedBar) {
      pList->m_pLinkedBar = CQevCoolTab::CreateTabBar(this, kListStyle);
      // The second list stays out of sight until the list shows its companion.
      if (pList->m_pLinkedBar) pList->m_pLinkedBar->ShowWindow(SW_HIDE);
    }
    // The list must be in the map before ShowItemList runs, because that finds it through
    // GetItemList.
    m_ItemLists[WORD(nKind)] = pList;
    m_pLastList = pList;
    m_nLastMarket = nMarket;
  }
  FillItemList(pList, nKind);
  // Recorded for the reuse test above. A list that came out empty is filled again next time
  // whatever its market class, since that test also asks for items.
  m_ListMarkets[WORD(nKind)] = nMarket;
  ++m_nFills;
  ShowItemList(pList->GetItemCount() > 0 ? 16 : 0);
}

int CViewQuote::CurrentMarketClass() { return GetCurrentMarketType(-1); }

void CViewQuote::FillItemList(CQevCoolTab* pList, int nKind) {
  switch (nKind) {
    case 36:
    case 105: {
      // A longer profile text is cut to 1023 characters. A missing entry gives the empty default
      // and leads to the formula list below.
      char szText[1024] = "";
      ::GetPrivateProfileString("\xC8\xD5\xCF\xDF\xB7\xD6\xCE\xF6",  // 日线分析
                                "\xB5\xD7\xB2\xBF\xBC\xBC\xCA\xF5\xD6\xB8\xB1\xEA\xC1\xD0\xB1\xED",  // 底部技术指标列表
                                "", szText, sizeof szText, GetProgramProfilePath());
      if (szText[0])
        FillListFromTexts(pList, szText);
      else
        FillListFromFormulas(pList);
      break;
    }
    case 96:
    case 113:
    case 115: FillListFromMenu(pList, kMenuIntraday); break;
    case 114:
      // The one kind with two sources: market tabs, then the same menu items as kind 116.
      pList->AddMarketTabs(0x100061);
      FillListFromMenu(pList, kMenuSpecial);
      break;
    case 116: FillListFromMenu(pList, kMenuSpecial); break;
    default: break;
  }
}

int CViewQuote::FillListFromTexts(CQevCoolTab* pList, const CString& strTexts) {
  if (!pList || strTexts.IsEmpty()) return -1;
  CPublicData* pData = GetPublicData();
  BOOL bHeading = TRUE;
  CString strLast;
  // The bound is inclusive so that a trailing separator yields one last empty piece. "A;B;" has
  // length 4: A at 0, B at 2, then an empty piece at 4, and the result is 0; "A;B" ends on B and
  // gives 1.
  for (int nPos = 0; nPos <= strTexts.GetLength();) {
    int nEnd = strTexts.Find(';', nPos);
    if (nEnd < 0) nEnd = strTexts.GetLength();
    strLast = strTexts.Mid(nPos, nEnd - nPos);
    nPos = nEnd + 1;
    if (strLast.IsEmpty()) continue;
    // "^" after the first character marks an item that opens its menu.
    const UINT nStyle = strLast.Find('^') > 0 ? kListItemStyleMenu : kListItemStyle;
    // Empty pieces were skipped above, so the heading is the first piece with text: in ";A;B" it
    // is A.
    if (bHeading) {
      bHeading = FALSE;
      pList->InsertItem(nStyle | COOLTAB_FIXED, -1, strLast, kListItemHeading, 0, 0);
      continue;
    }
    // A name without a formula is still listed, with 0 as its item data.
    void* pFormula = pData ? pData->FindNamedItem(strLast, 1) : nullptr;
    pList->InsertItem(nStyle, -1, strLast, kListItemFormula, DWORD_PTR(pFormula), 0);
  }
  pList->InsertItem(kListItemStyle, -1, "\xB8\xFC\xB6\xE0...", kListItemCommand, kListOtherIndicators, 0);  // 更多...
  return strLast.IsEmpty() ? 0 : 1;
}

// Unlike FillListFromTexts it adds no heading and no items that open a menu. Both end with command
// 29862 under different captions.
void CViewQuote::FillListFromFormulas(CQevCoolTab* pList) {
  if (!pList) return;
  CPublicData* pData = GetPublicData();
  CStringArray names;
  GetListedIndicatorNames(names);
  for (INT_PTR i = 0; i < names.GetSize(); ++i) {
    void* pFormula = pData ? pData->FindNamedItem(names[i], 1) : nullptr;
    pList->InsertItem(kListItemStyle, -1, names[i], kListItemFormula, DWORD_PTR(pFormula), 0);
  }
  pList->InsertItem(kListItemStyle, -1, "\xC6\xE4\xCB\xFB\xD6\xB8\xB1\xEA...", kListItemCommand, kListOtherIndicators, 0);  // 其他指标...
}

void CViewQuote::FillListFromMenu(CQevCoolTab* pList, UINT nMenu) {
  if (!pList) return;
  // A generic lambda because the two tables differ in length: each arrives as its own array type,
  // which the range-for needs.
  auto fill = [pList](const auto& items) {
    // Key -1 together with COOLTAB_PARAM is what OnItemListNotice recognises as a menu item whose
    // data is its command.
    for (const MenuItemText& m : items) pList->InsertItem(COOLTAB_TEXT | COOLTAB_PARAM, -1, m.text, -1, m.command, 0);
  };
  if (nMenu == kMenuIntraday) fill(kMenu31907);
  else if (nMenu == kMenuSpecial) fill(kMenu31912);
}

// Flag 16 for a kind without a list ends like a hide. A tab bar that is not one of the view's own
// lists stays in m_pTabBar.
void CViewQuote::ShowItemList(int nFlags) {
  CQevCoolTab* pList = nFlags & 16 ? GetItemList() : nullptr;
  if (!pList) {
    if (IsOwnList(m_pTabBar)) {
      HideList(static_cast<CQevCoolTab*>(m_pTabBar));
      m_pTabBar = nullptr;
    }
    ClearStateFlags(VIEW_STYLE_TAB_SHOWN, FALSE);
    return;
  }
  // The bar and both flags are set before LayoutTabBar, which takes no arguments and has just the
  // view's state to go by.
  m_pTabBar = pList;
  SetStateFlags(VIEW_STYLE_TAB_SHOWN, FALSE);
  ClearStateFlags(VIEW_STYLE_TAB_TOP, FALSE);
  LayoutTabBar();
}

LRESULT CViewQuote::OnItemListNotice(WPARAM wParam, LPARAM lParam) {
  const auto* pNotice = reinterpret_cast<const CoolTabNotice*>(lParam);
  if (!pNotice || pNotice->code != COOLTAB_CLICK) return 0;
  auto* pList = dynamic_cast<CQevCoolTab*>(pNotice->pBar);
  // Drops clicks from a list that does not belong to the current page kind.
  if (!pList || pList != GetItemList()) return 0;
  const int nIndex = int(wParam);
  if (nIndex < 0 || nIndex >= pList->GetItemCount()) return 0;
  // Formulas, the list's commands and named items go through the view's item command.
  if (const CoolTabRecord* pItem = pList->GetTabRecord(nIndex); pItem && pItem->key != -1)
    return OnTabItemCommand(nIndex, pList);
  // For example, the first item of kind 113 carries 28403, so the frame receives WM_COMMAND with
  // 28403; the high word is 0, as for a menu choice.
  if (pList->GetItemMask(nIndex) & COOLTAB_PARAM) {
    // A menu item: its command, as the menu would have sent it.
    if (CKPChildFrame* pFrame = GetPageFrame()) pFrame->SendMessage(WM_COMMAND, WPARAM(pList->GetItemData(nIndex)), 0);
    return 1;
  }
  return 0;
}

void CViewQuote::OnSize(UINT nType, int cx, int cy) {
  CViewCutPage::OnSize(nType, cx, cy);
  if (TestStateFlags(VIEW_STYLE_TAB_SHOWN)) LayoutTabBar();
}

int CViewQuote::OnDropData(int nCode, void* pData) { return DropSecurityAsEnter(this, nCode, pData); }

BOOL ToggleSplitPaneZoom(CViewCutPage* pView) {
  auto* pSplitter = pView ? dynamic_cast<ST_SplitterWnd*>(pView->GetParent()) : nullptr;
  if (!pSplitter || !::IsWindow(pSplitter->GetSafeHwnd())) return FALSE;
  CWnd* pFirst = pSplitter->GetPane(0, 0);
  if (!pFirst) return FALSE;
  // With the second pane hidden the row count no longer tells the orientation, so the splitter is
  // asked for it.
  const BOOL bRows = pSplitter->GetRowCount() > 1 || (pSplitter->IsHidden(1) && !pSplitter->IsColumnOrientation());
  CRect rcFirst, rcView;
  pFirst->GetWindowRect(&rcFirst);
  pView->GetWindowRect(&rcView);
  // Both rectangles are in screen coordinates. With rows and a first pane ending at 400, a view
  // ending at 400 is the first pane and pane 1 is toggled; one ending at 800 is the second and
  // pane 0 is toggled.
  const BOOL bInFirst = bRows ? rcFirst.bottom >= rcView.bottom : rcFirst.right >= rcView.right;
  pSplitter->ToggleZoom(bInFirst ? 1 : 0);
  return TRUE;
}

// The cases exclude each other in order: state 0x8000 becomes Escape, a drawing or drag in
// progress goes to the base, a split page zooms, and what remains tries the way back to a
// multi-window page.
void CViewQuote::OnLButtonDblClk(UINT nFlags, CPoint point) {
  if (TestStateFlags(0x8000)) {
    SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    return;
  }
  const int nKind = int(m_PageParams.type & 0xFFFF);
  // Kinds 80 and 113-116 skip this test, so a selected drawing tool does not hold up their double
  // click.
  if (nKind != 80 && (nKind < 113 || nKind > 116) && (GetDrawTool() != 0 || m_nDragMode != 0)) {
    CViewCutPage::OnLButtonDblClk(nFlags, point);
    return;
  }
  CKPChildFrame* pFrame = GetActiveChildFrame();
  const int nTemplate = pFrame ? pFrame->GetTemplateId() : 0;
  if ((nTemplate == TEMPLATE_SPLIT_PAGE || nTemplate == TEMPLATE_MULTI_CHART) && ToggleSplitPaneZoom(this)) return;
  ReturnToMultiWindowPage();
  // The chart takes the double click only on the default page; a page the user came back from
  // above is no longer the active one.
  pFrame = GetActiveChildFrame();
  if (pFrame && pFrame->GetTemplateId() == -1) CViewCutPage::OnLButtonDblClk(nFlags, point);
}

BOOL ReturnToMultiWindowPage() {
  // The page opened from a multi-window page: a double click goes back to that page.
  const CStringArray& history = PageHistory();
  const INT_PTR nCount = history.GetSize();
  if (nCount < 2) return FALSE;
  // A reference into the history itself, last used for the frame lookup, before the activation
  // that may change the history.
  const CString& strPrevious = history[nCount - 2];
  if (strPrevious != "\xB6\xE0\xB4\xB0\xBF\xB4\xC5\xCC" &&  // 多窗看盘
      strPrevious != "\xB6\xE0\xCD\xBC\xD7\xE9\xBA\xCF")     // 多图组合
    return FALSE;
  CKPChildFrame* pFrame = FindPageFrameByName(strPrevious);
  if (!pFrame || !::IsWindow(pFrame->GetSafeHwnd())) return FALSE;
  pFrame->ActivateFrame();
  pFrame->RefreshPageData();
  return TRUE;
}

// ---- CViewReport ----

BEGIN_MESSAGE_MAP(CViewReport, CViewCutPage)
  ON_WM_SETFOCUS()
  ON_COMMAND_RANGE(ID_RANKING_FIRST, ID_RANKING_LAST, OnRankingCommand)
  ON_UPDATE_COMMAND_UI_RANGE(ID_RANKING_FIRST, ID_RANKING_LAST, OnUpdateRankingCommand)
  ON_MESSAGE(WM_REPORT_SHOW_MARKET, OnShowMarket)
END_MESSAGE_MAP()

void CViewReport::OnInitialUpdate() {
  CViewCutPage::OnInitialUpdate();
  // The base's initial update may already have made the table; then its report and parameters are
  // left as they are.
  if (!GetTableWnd()) {
    PageParams pp = m_PageParams;
    if (pp.type != 0x82 && pp.type != 0x84 && pp.type != 0x85 && pp.type != 0x110) {
      // Shanghai A.
      pp.Clear();
      // 0x82 is 130, the type that OpenReportKind sets too.
      pp.type = 0x82;
      pp.selector = 0x100;
      pp.stock.m_wMarketType = 0x1101;
      // A page opened by its template alone (行情报价 beside the start page) is a report page
      // as one opened from its record is: Enter, F5 and the row commands take the table's row.
      m_PageParams = pp;
      SetPageKind(1);
    }
    ShowReportTable(&pp);
    if (CTableBaseWnd* pTable = GetTableWnd()) pTable->RequestData(-1, -1, 0, 0);
  }
  if (CKPChildFrame* pFrame = GetPageFrame(); pFrame && GetTableWnd()) {
    // GetTitle answers a single blank when no table is shown; the test keeps that from replacing
    // the frame's caption.
    const CString strTitle = GetTitle();
    if (!strTitle.IsEmpty() && strTitle != " ") pFrame->SetWindowText(strTitle);
  }
}

CString CViewReport::GetTitle() {
  CTableBaseWnd* pTable = IsTableShown() ? GetTableWnd() : nullptr;
  return pTable ? pTable->GetTitle() : CString(" ");
}

int CViewReport::ShowMarketReport(WORD wMarketGroup) {
  PageParams pp{};
  pp.type = 0x82;
  pp.selector = 0x100;
  // Keeps the group bits alone: 0x1101 becomes 0x1000.
  pp.stock.m_wMarketType = WORD(wMarketGroup & 0xF000);
  CTableBaseWnd* pTable = GetTableWnd();
  if (!pTable) return ShowReportTable(&pp);
  pTable->ShowReport(&pp, 0, 1);
  pTable->RequestData(-1, -1, 0, 0);
  return 1;
}

void CViewReport::OnSetFocus(CWnd*) {
  if (CTableBaseWnd* pTable = GetTableWnd())
    if (CWnd* pGrid = pTable->GetTableGrid()) pGrid->SetFocus();
}

void CViewReport::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // A repeat count of 4096 with zero flags marks a key relayed by the program rather than typed.
  if (nRepCnt == 4096 && nFlags == 0) {
    // A key of the keyboard wizard: "01"-"06" and Enter are F1-F6 of the report.
    DragData* pDrag = GetSharedDragData();
    const char* pszText = pDrag ? pDrag->text : "";
    if (nChar == VK_RETURN && GetActiveChildFrame() && std::strlen(pszText) == 2) {
      // "03" gives n = 3 and VK_F1 + 2, which is VK_F3. Text that is not a number gives 0 and goes
      // on to the base, as do 9 and above.
      const int n = atoi(pszText);
      if (n >= 1 && n <= 6) {
        SendWizardKey(VK_F1 + UINT(n) - 1);
        return;
      }
      if (n == 7 || n == 8) return;
    }
    CViewCutPage::OnKeyDown(nChar, nRepCnt, nFlags);
    return;
  }
  // The page view's key dispatch hands the table its keys, after the keys that are the page
  // frame's whatever the table (Ctrl+F1).
  CViewCutPage::OnKeyDown(nChar, nRepCnt, nFlags);
}

// In WM_KEYDOWN the low word of lParam is the repeat count, so 4096 reaches the grid as the same
// relay mark that OnKeyDown tests.
void CViewReport::SendWizardKey(UINT nKey) {
  CTableBaseWnd* pTable = GetTableWnd();
  if (CWnd* pGrid = pTable ? pTable->GetTableGrid() : nullptr)
    pGrid->SendMessage(WM_KEYDOWN, nKey, 4096);
  else
    CViewCutPage::OnKeyDown(nKey, 4096, 0);
}

int CViewReport::OnDropData(int nCode, void* pData) {
  const auto* pDrag = static_cast<const DragData*>(pData);
  if (!pDrag || (nCode != 4096 && nCode != 4097)) return 0;
  // pData serves just as a null check here: the relayed Enter makes OnKeyDown read the shared drag
  // data instead.
  if (nCode == 4097) {
    OnKeyDown(VK_RETURN, 4096, 0);
    return 1;
  }
  return DropSecurityAsEnter(this, nCode, pData);
}

LRESULT CViewReport::OnDragData(WPARAM wCode, LPARAM lData) {
  // A block dropped on the report opens it in the report.
  if (wCode == 4097 && lData) return OnDropData(4097, reinterpret_cast<void*>(lData));
  return CViewCutPage::OnDragData(wCode, lData);
}

LRESULT CViewReport::SendToView(UINT message, WPARAM wParam, LPARAM lParam) {
  CTableBaseWnd* pTable = GetTableWnd();
  CWnd* pGrid = pTable ? pTable->GetTableGrid() : nullptr;
  return pGrid ? pGrid->SendMessage(message, wParam, lParam) : 0;
}

void CViewReport::OpenReportKind(int nHow) {
  // The name is cleared in the view's own parameters as well as in the copy; the type changes in
  // the copy alone.
  m_PageParams.name[0] = 0;
  PageParams pp = m_PageParams;
  pp.type = 130;
  if (nHow != 1) {
    CreateCutPage(&pp, 0, 1, 0, 0);
    return;
  }
  if (CTableBaseWnd* pTable = GetTableWnd()) {
    pTable->SetPageParams(&pp, 1, 0);
    pTable->ShowReport(&pp, 0, 1);
    pTable->Repaint(-1, -1, 0, 0);
  }
}


// The detail page shows the row's security in the kind of the key: a detail page already open
// switches its list.
static void OpenDetailOfRow(CViewCutPage* pFrom, const PageParams* pRow, UINT nKey) {
  if (!pRow) return;
  // SwitchDetailKind rewrites the parameters, so it works on a copy and the grid's row stays
  // unchanged.
  PageParams params = *pRow;
  if (!CTableBaseWndDetail::SwitchDetailKind(&params, nKey)) return;
  CKPChildFrame* pFrame = pFrom->OpenTemplatePage(TEMPLATE_DETAIL);
  auto* pDetail = pFrame ? dynamic_cast<CViewDetail*>(pFrame->GetCurrentCutPage()) : nullptr;
  // A detail page with a table just switches its list; without one, the parameters are opened in
  // the template below.
  if (pDetail && pDetail->GetTableWnd()) {
    pDetail->SwitchKind(&params, 0);
    return;
  }
  pFrom->OpenParamsInTemplate(&params, TEMPLATE_DETAIL, TRUE);
}

void CViewReport::OnGridF1(PageParams* pParams) { OpenDetailOfRow(this, pParams, VK_F1); }

void CViewReport::OnGridF2(PageParams* pParams) { OpenDetailOfRow(this, pParams, VK_F2); }

void CViewReport::OnRankingCommand(UINT nID) {
  if (CTableBaseWnd* pTable = GetTableWnd()) pTable->OnRankingCommand(nID);
}

// Matches OnRankingCommand, which does nothing without a table.
void CViewReport::OnUpdateRankingCommand(CCmdUI* pCmdUI) { pCmdUI->Enable(GetTableWnd() != nullptr); }

// ---- CViewReportAnalysis ----

BEGIN_MESSAGE_MAP(CViewReportAnalysis, CViewCutPage)
  ON_MESSAGE(WM_USER + 10, OnTableMessage)
END_MESSAGE_MAP()

int CViewReportAnalysis::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CViewCutPage::OnCreate(lpCreateStruct) == -1) return -1;
  // The title bar is made with this view as its parent, so the base must have created the view's
  // window first.
  CSuperTitle::MakeTitleBar(this, DLG_ANALYSIS_TITLE);
  return 0;
}

void CViewReportAnalysis::OnInitialUpdate() {
  CViewCutPage::OnInitialUpdate();
  SetViewScrollSizes(100, 100, 1);
}

LRESULT CViewReportAnalysis::OnTableMessage(WPARAM wParam, LPARAM lParam) {
  // A table that exists but is not shown gets no message, and the sender receives 0.
  CTableBaseWnd* pTable = IsTableShown() ? GetTableWnd() : nullptr;
  return pTable ? pTable->SendMessage(WM_USER + 10, wParam, lParam) : 0;
}
