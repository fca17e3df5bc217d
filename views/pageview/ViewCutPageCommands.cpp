// The chart, indicator, right-panel and report commands that the page view handles itself:
// quick analysis and the big-order window, the page object's chart commands with their
// states, the index pages, common indicators, indicator-chart sets, moving-average groups,
// the commands passed to the target view, and the report and block pages of menu commands.
#include "app/mainframe/MainFrame.h"
#include "core/base/RegisteredMessages.h"
#include "app/startup/app/PageTemplateMap.h"
#include "app/startup/prompts/ClientWindowInfo.h"
#include "app/startup/prompts/DlgTip.h"
#include "app/startup/app/KPDocManager.h"
#include "app/startup/app/KPMultiDocTemplate.h"
#include "app/startup/app/QuelboDoc.h"
#include "views/pages/ViewMulti.h"
#include "views/pages/ViewQuote.h"
#include "views/pages/ViewRight.h"
#include "views/pages/ViewSearch.h"
#include "views/pages/ViewSmall.h"
#include "views/info/KPSplitViewBase.h"
#include "app/views/ViewNewSplit.h"
#include "frames/ChildFrame.h"
#include "grid/KPGridCtrl.h"
#include "views/info/InfoTreeDisp.h"
#include "views/info/ViewInfo.h"
#include "views/info/NewsLibraryView.h"
#include "info/web/KPHtmlView.h"
#include "platform/platform.h"
#include "blocks/DlgAddToBlock.h"
#include "charts/intraday/CutStockTrend.h"
#include "charts/techchart/DrawTechKLine.h"
#include "charts/techchart/TechAnalysisObj.h"
#include "chartlib/display/Favorites.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/objects/KPBase.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "core/base/Paths.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/PageParams.h"
#include "frames/KPChildFrame.h"
#include "reports/tables/TableBaseWnd.h"
#include "views/pagefiles/PageMenus.h"
#include "views/pageview/ViewCutPage.h"

namespace {
#define TEXT_TICK_REFUSAL \
  "\xB7\xD6\xB1\xCA\xB3\xC9\xBD\xBB\xCD\xBC\xB2\xBB\xC4\xDC\xC7\xD0\xBB\xBB,\xC7\xEB\xD4\xDA\xB7\xD6\xCA\xB1\xD7\xDF\xCA\xC6\xCF\xC2\xC7\xD0\xBB\xBB\xA1\xA3"  // 分笔成交图不能切换,请在分时走势下切换。
#define TEXT_HIDE_INDICATOR "\xD2\xFE\xB2\xD8\xD6\xB8\xB1\xEA"  // 隐藏指标
#define TEXT_SHOW_INDICATOR "\xCF\xD4\xCA\xBE\xD6\xB8\xB1\xEA"  // 显示指标
#define TEXT_SPECIAL_CLASSES "@\xB9\xC9\xC6\xB1\xCC\xD8\xB1\xF0\xB7\xD6\xC0\xE0@"  // @股票特别分类@
#define TEXT_OPTIONS "\xD1\xA1\xCF\xEE"  // 选项
#define TEXT_HYPERTEXT_KEY "\xCA\xC7\xB7\xF1\xCA\xB9\xD3\xC3\xB3\xAC\xCE\xC4\xB1\xBE\xD7\xB4\xCC\xAC\xCC\xF5_\xD7\xCA\xD1\xB6\xE4\xAF\xC0\xC0"  // 是否使用超文本状态条_资讯浏览

// The same bit as kCostFollows, but in another word: this one is tested with HasStyle on the page
// object, the three below in the display flags of the public data.
constexpr DWORD kTickChartStyle = 0x400000;
constexpr DWORD kCostShown = 0x200000;
constexpr DWORD kCostFollows = 0x400000;
constexpr DWORD kBackwardExRights = 0x80000;

// A null page and a page of another class both give null, so callers need one test before they use
// the chart.
CCutTechAnalysis* TechPageOf(CKPBase* pPage) { return dynamic_cast<CCutTechAnalysis*>(pPage); }

// The page frame that shows the default page for the view's security; null when none.
CKPChildFrame* DefaultPageFrame() { return OpenPageByTemplate(-1, TRUE); }
}  // namespace

void CViewCutPage::ShowCommandRefusal(LPCSTR pszText) { AfxMessageBox(pszText, MB_OK | MB_ICONINFORMATION); }

// ---- Quick analysis ----

void CViewCutPage::OnQuickAnalysisCommand(UINT nID) {
  // These two commands open pages of their own, so they come before the test for a page object;
  // 28403 to 28406 change the chart on the page and need one.
  if (nID == 28402) {
    OpenDetailPage(this);
    return;
  }
  if (nID == 28407) {
    OpenPriceTablePage(this);
    return;
  }
  CKPBase* pObject = m_pCurrentPage;
  if (!pObject || nID < 28403 || nID > 28406) return;
  // Tested ahead of the cast so that a tick chart gets an explanation. A page that is no
  // CCutStockTrend is left alone without a message.
  if (pObject->HasStyle(kTickChartStyle)) {
    ShowCommandRefusal(TEXT_TICK_REFUSAL);
    return;
  }
  auto* pTrend = dynamic_cast<CCutStockTrend*>(pObject);
  if (!pTrend) return;
  // The order must follow the command ids, since the offset from 28403 is the index: 28405 gives
  // entry 2, TRENDMODE_FORCE. The range test above keeps the index within the four entries.
  static const int kModes[] = {TRENDMODE_VOLUME, TRENDMODE_RATIO, TRENDMODE_FORCE, TRENDMODE_OPEN_INTEREST};
  pTrend->SetTrendMode(kModes[nID - 28403], 1);
  Invalidate();
}

// Greys the two page-opening commands on pages of type 144 and leaves the item's state untouched
// in the other cases.
void CViewCutPage::OnUpdateQuickAnalysis(CCmdUI* pCmdUI) {
  if (GetPageType() == 144 && (pCmdUI->m_nID == 28402 || pCmdUI->m_nID == 28407)) pCmdUI->Enable(FALSE);
}

// ---- Chart commands of the page object ----

void CViewCutPage::OnPageObjectCommand(UINT nID) {
  if (m_pCurrentPage) m_pCurrentPage->OnCommand(nID, 0);
}

// Each group of ids sets its state and returns, and what reaches the end is disabled, so a command
// newly routed here needs a branch of its own. Without a page object the item keeps the state it
// had.
void CViewCutPage::OnUpdateChartCommand(CCmdUI* pCmdUI) {
  if (!m_pCurrentPage) return;
  const UINT nID = pCmdUI->m_nID;
  CCutTechAnalysis* pTech = TechPageOf(m_pCurrentPage);
  CDrawTechKLine* pMain = pTech ? pTech->GetMainFigure() : nullptr;
  // The main figure's object reports its kind as a command id, so the item with the same number
  // gets the check mark. 28736 belongs to the group though it lies outside the run.
  if ((nID >= 28724 && nID <= 28730) || nID == 28736) {
    CTechAnalysisObj* pObject = pMain ? pMain->GetTechObject() : nullptr;
    pCmdUI->SetCheck(pObject && pObject->GetKind() == int(nID));
    // Item 29926 is checked through the menu itself because pCmdUI stands for another item here. A
    // toolbar button has no menu, hence the test of m_pMenu.
    if (CPublicData* pData = GetPublicData(); pData && pData->TestDisplayFlags(kBackwardExRights)) {
      // The backward adjustment shows beside the main-chart types.
      if (pCmdUI->m_pMenu) pCmdUI->m_pMenu->CheckMenuItem(29926, MF_BYCOMMAND | MF_CHECKED);
    }
    return;
  }
  if (nID == 28716) {
    const int nKind = GetPageKind(nullptr);
    pCmdUI->Enable(nKind >= 3 && nKind <= 7);
    return;
  }
  // The data mode is also kept as a command id. A page that is no technical chart gives 0, which
  // matches none of the ids compared below.
  const int nMode = pTech ? pTech->GetDataMode() : 0;
  if (nID == 28731) {
    pCmdUI->Enable(nMode == 28749);
    return;
  }
  if (nID == 28748 || nID == 28749) {
    pCmdUI->SetCheck(nMode == int(nID));
    return;
  }
  if (nID == 28735) {
    pCmdUI->Enable(pTech && pTech->GetParamsFigure() != nullptr);
    return;
  }
  // The indicator menu's 删除指标 and 区间数据复制: the page deletes the menu's pane (else its
  // first indicator pane), and copies the bars of the pane the menu was opened on.
  if (nID == 28722) {
    pCmdUI->Enable(pTech && pTech->FindIndicatorFigure(nullptr) != nullptr);
    return;
  }
  if (nID == 28739) {
    pCmdUI->Enable(pMain != nullptr);
    return;
  }
  if (nID == 28750) {
    pCmdUI->Enable(pMain && pMain->GetSignalObject() != nullptr);
    return;
  }
  if (nID == 28751) {
    // Figure 1 is the second pane, so the count must exceed 1 before it is fetched; with the main
    // figure alone the item is greyed.
    CDrawTechKLine* pIndicator = pTech && pTech->GetFigureCount() > 1 ? pTech->GetFigure(1) : nullptr;
    if (!pIndicator) {
      pCmdUI->Enable(FALSE);
      return;
    }
    // The caption names what the click will do, the opposite of the present state: a shown
    // indicator offers hiding.
    pCmdUI->SetText(pIndicator->IsShownObject() ? TEXT_HIDE_INDICATOR : TEXT_SHOW_INDICATOR);
    pCmdUI->Enable(TRUE);
    return;
  }
  pCmdUI->Enable(FALSE);
}

// ---- Index pages ----

void CViewCutPage::OnIndexPageCommand(UINT nID) {
  CPublicData* pData = GetPublicData();
  // The default page's own view takes the command there: it is handed on once, never again
  // from that view (whose page may be a report too), which would open frames without end.
  static bool s_bHandedOn = false;
  // SendMessage returns after the other view has finished, so the flag is set for just the length
  // of the nested call. The command goes out from a view that is neither linked nor a unit view,
  // from a CViewReport, or when display flag 4 is set.
  if (!s_bHandedOn &&
      (!IsLinkedOrUnitView() || IsKindOfClassName(this, "CViewReport") || (pData && pData->TestDisplayFlags(4)))) {
    CKPChildFrame* pDefault = DefaultPageFrame();
    // If the default page is missing or is this view's own frame, there is nobody to hand on to
    // and the index page is built here.
    if (pDefault && pDefault != GetPageFrame()) {
      s_bHandedOn = true;
      pDefault->SendMessage(WM_COMMAND, nID, 0);
      s_bHandedOn = false;
      return;
    }
  }
  if (nID < 28465 || nID > 28483) return;
  PageParams params = m_PageParams;
  // The id carries the page type: 28465 gives 16 and 28483 gives 34. F3's command 28467 becomes
  // type 18 and F4's 28476 type 27.
  params.type = int(nID) - 28449;
  // An index page shows the standard index of its type, whatever security the view showed.
  if (const StockRecord* pIndex = GetIndexStockOfKind(params.type)) params.stock = pIndex->m_Key;
  CreateCutPage(&params, 1, 1, 0, 0);
  Layout(CRect(0, 0, 0, 0), -1);
  Redraw();
}

// ---- Indicators ----

void CViewCutPage::OnCommonIndicatorCommand(UINT nID) {
  // A view without a chart of its own gives the command to the default page's view.
  CViewCutPage* pTarget = this;
  CKPChildFrame* pActive = GetActiveChildFrame();
  // 28826 is left out because it opens the settings and needs no chart; with it included, the
  // default page would be opened for nothing.
  if (!m_pCurrentPage && nID != 28826)
    if (CKPChildFrame* pDefault = DefaultPageFrame()) {
      pActive = pDefault;
      pTarget = pDefault->GetCurrentCutPage();
    }
  if (nID == 28826) {
    if (pActive) pActive->OpenSystemSettings(30849);
    return;
  }
  if (pTarget && pTarget->m_pCurrentPage) pTarget->m_pCurrentPage->OnCommand(nID, 0);
}

void CViewCutPage::OnIndicatorChartCommand(UINT nID) {
  // Must precede the subtraction below: nID is unsigned, and a smaller id would wrap to a huge
  // value.
  if (nID < 28858) return;
  CStringArray names;
  // The names are read afresh for each command and the id's offset picks one, 28860 being the
  // third. The menu must therefore list the favorites in the order this call gives.
  ReadFavoriteNames(names);
  const INT_PTR i = INT_PTR(nID - 28858);
  if (i >= names.GetSize()) return;
  CString name = names[i];
  // The name is passed as a pointer into a local string, which holds until SendMessage returns; a
  // receiver that wants it longer has to copy it.
  if (CKPChildFrame* pActive = GetActiveChildFrame())
    pActive->SendMessage(g_nMsgCompileDragData, 4102, reinterpret_cast<LPARAM>(name.GetString()));
}

void CViewCutPage::OnMaGroupCommand(UINT nID) {
  // Id 29233 asks for the formula MA, and each later one for a number: 29236 gives MA3. The item
  // 29244 that BuildMaGroupMenu adds when there are no groups falls outside the range and does
  // nothing.
  if (nID < 29233 || nID > 29243) return;
  CString name = "ma";
  if (nID > 29233) name.Format("ma%d", int(nID - 29233));
  name.MakeUpper();
  CPublicData* pData = GetPublicData();
  void* pFormula = pData ? pData->FindNamedItem(name, 1) : nullptr;
  // A group without a formula sends nothing. Message 4098 carries the pointer found here, unlike
  // 4102 above, which carries a name.
  if (!pFormula) return;
  if (CKPChildFrame* pActive = GetActiveChildFrame())
    pActive->SendMessage(g_nMsgCompileDragData, 4098, reinterpret_cast<LPARAM>(pFormula));
}

// ---- Right-panel commands ----

void CViewCutPage::ForwardCommandToTarget(UINT nID) {
  CViewCutPage* pTarget = GetTargetView();
  // Without a view of its own for the column, the page's own column takes the command.
  if (!pTarget || pTarget == this) {
    OnPanelCommand(nID);
    return;
  }
  // This command also has to record kCostFollows in the display flags, so it can't simply be
  // passed on like the others. With kCostShown already set, this view just redraws itself and the
  // target gets no message.
  if (nID == 40008) {
    CPublicData* pData = GetPublicData();
    if (pData && pData->TestDisplayFlags(kCostShown)) {
      // Reading with all bits set fetches the whole flag word, so the OR adds one flag and keeps
      // the rest. This relies on TestDisplayFlags returning the masked bits and not a plain TRUE.
      pData->SetDisplayFlags(pData->TestDisplayFlags(0xFFFFFFFF) | kCostFollows);
      if (m_pCurrentPage) RedrawObject(nullptr);
      Invalidate();
      return;
    }
    // The command is sent when the target's settings hook stands at 40008. The chart's cost
    // distribution is updated after SendMessage has returned, thus after the target has dealt with
    // it.
    if (pTarget->GetPageSettingsHook() == 40008) {
      pTarget->SendMessage(WM_COMMAND, 40008, 0);
      if (CCutTechAnalysis* pTech = TechPageOf(m_pCurrentPage)) pTech->UpdateCostDistribution(nullptr, -1);
    }
    if (pData) pData->SetDisplayFlags(pData->TestDisplayFlags(0xFFFFFFFF) | kCostFollows);
    return;
  }
  pTarget->SendMessage(WM_COMMAND, nID, 0);
}

void CViewCutPage::OnUpdateRightPanelCommand(CCmdUI* pCmdUI) {
  if (IsPageMode2()) return;
  CViewCutPage* pTarget = GetTargetView();
  // The view's own panel counts first, then the target's; the comparison with this saves asking
  // the same view twice.
  CKPBase* pPanel = GetIntradayManager();
  if (!pPanel && pTarget && pTarget != this) pPanel = pTarget->GetIntradayManager();
  // Without a right-hand panel the panel's commands have nothing to show.
  pCmdUI->Enable(pPanel != nullptr);
}

// ---- Report and block pages ----

void CViewCutPage::OpenReportPageByCommand(UINT nID) {
  // Works on a copy: the branches below turn the id into type, selector and market word, and the
  // view's own parameters change just where a type 114 page takes the result over at the end.
  PageParams params = m_PageParams;
  if (const PageParams* pCurrent = GetPageParams()) params = *pCurrent;
  if (params.stock.m_wMarketType != 0x5110 && params.stock.m_wMarketType != 0x5210)
    std::memset(params.tail, 0, sizeof params.tail);
  if (nID == 27332) {
    if (CWnd* pGrid = IsLiveWnd(m_pTableWnd) ? m_pTableWnd->GetTableGrid() : nullptr)
      pGrid->SendMessage(WM_COMMAND, 27332, 0);
    return;
  }
  if (nID >= 27281 && nID <= 27291) return;
  // Commands for the table already on show; they open no page and are dropped when no table is
  // shown.
  if (nID == 26217 || nID == 26234 || nID == 26235 || (nID >= 27221 && nID <= 27280)) {
    if (IsTableShown()) m_pTableWnd->SendMessage(WM_COMMAND, nID, 0);
    return;
  }
  // From here on nID may differ from the command received. The ranges below, the report's grid and
  // the control bar all see the mapped id.
  nID = MapAlternativeBlockCommand(nID);
  if (nID == BLOCK_CMD_MANAGE || nID == BLOCK_CMD_SYSTEM_DIALOG) {
    CDlgAddToBlock dialog(nID == BLOCK_CMD_MANAGE ? 8 : 4, this);
    // Cancelling leaves the page as it is. After OK the code goes on and opens a block page, so
    // the dialog's command does two things.
    if (dialog.DoModal() != IDOK) return;
  }
  // A page of type 153 keeps its type when a block or market is chosen; other pages take the type
  // given.
  const auto keepSpecialType = [&params](int nType) {
    if (params.type != 153) params.type = nType;
  };
  if (nID >= BLOCK_CMD_MANAGE && nID <= 26256) {
    params.selector = 0x8300;
    // The manage command names no block of its own, so the first user block's id stands in for it.
    // The system branch does the same with its dialog command.
    AppendBlockMenu(&params, nullptr, nID == BLOCK_CMD_MANAGE ? BLOCK_CMD_USER_FIRST : nID, nullptr, BLOCK_MENU_USER,
                    nullptr, 0, "", "block.def");
    keepSpecialType(130);
  } else if (nID >= BLOCK_CMD_SYSTEM_DIALOG && nID <= BLOCK_CMD_SYSTEM_LAST) {
    params.selector = 0x8200;
    AppendBlockMenu(&params, nullptr, nID == BLOCK_CMD_SYSTEM_DIALOG ? BLOCK_CMD_SYSTEM_FIRST : nID, nullptr,
                    BLOCK_MENU_SYSTEM, nullptr, 0, "", "block.def");
    keepSpecialType(130);
  } else if (nID >= 26576 && nID <= 26636) {
    const int nType = GetSubTypeOfCommand(int(nID));
    // Must be tested before the cast to WORD: -1 would turn into 0xFFFF, which further down is a
    // market word in its own right.
    if (nType == -1) return;
    keepSpecialType(130);
    params.selector = 0x8100;
    params.stock.m_wMarketType = WORD(nType);
  } else if (nID >= 26637 && nID <= 27037) {
    // Two ids have fixed market words; the others are looked up. A page of type 114 keeps its type
    // and selector and changes its market alone.
    int nType = nID == 26871 ? 0x5903 : nID == 26857 ? 0x5C00 : GetSubTypeOfCommand(int(nID));
    if (nType == -1) return;
    if (params.type != 114) {
      keepSpecialType(130);
      params.selector = 0x8100;
    }
    params.stock.m_wMarketType = WORD(nType);
  } else if (nID >= 27038 && nID <= 27107) {
    CStringArray entries;
    // The id's offset picks a key of this section in file order, so 27040 is the third. The range
    // has room for 70 keys; later ones have no command.
    CPublicData::ReadSectionKeys(TEXT_SPECIAL_CLASSES, entries, GetPathOfType(PATH_BLOCK) + "UsrDefblock.def", "");
    const INT_PTR i = INT_PTR(nID - 27038);
    if (i < entries.GetSize()) {
      params.SetName(entries[i]);
      CPublicData* pData = GetPublicData();
      params.selector = pData && pData->BlockExists(entries[i]) ? 0x8300 : 0x8200;
    }
    keepSpecialType(130);
  } else if (nID >= 27108 && nID <= 27188) {
    // Taking off 471 maps this range onto the one above: 27108 becomes 26637 and 27188 becomes
    // 26717, so both share one set of subtypes. The result goes to the ranking page and skips the
    // common opening below.
    const int nType = GetSubTypeOfCommand(int(nID) - 471);
    if (nType == -1) return;
    keepSpecialType(272);
    params.selector = 0x804A;
    params.stock.m_wMarketType = WORD(nType);
    ShowComprehensiveRanking(&params);
    return;
  } else if (nID >= 27209 && nID <= 27219) {
    MarketInfo* pMarket = GetMarketInfo(0x1400);
    const int i = int(nID - 27209);
    // The offset indexes the market's subtype table, 27212 being entry 3, and the count must be
    // checked first because the range may be longer than the table.
    if (!pMarket || i >= pMarket->m_nSubTypeCount) return;
    params.type = 130;
    params.selector = 0x8100;
    params.stock.m_wMarketType = pMarket->m_SubTypes[i].m_wType;
  } else if (nID >= 26202 && nID <= 26233) {
    static const struct {
      UINT nID;
      WORD wType;
    } kMarkets[] = {{26202, 0x1100}, {26203, 0x1101}, {26204, 0x1102}, {26205, 0x1104}, {26206, 0x1105},
                    {26207, 0x1103}, {26211, 0x1200}, {26212, 0x1201}, {26213, 0x1202}, {26214, 0x1204},
                    {26215, 0x1205}, {26216, 0x1203}};
    BOOL bFound = FALSE;
    for (const auto& market : kMarkets)
      if (market.nID == nID) {
        params.stock.m_wMarketType = market.wType;
        bFound = TRUE;
      }
    if (nID >= 26221 && nID <= 26226) {
      params.stock.m_wMarketType = 0xFFFF;
      bFound = TRUE;
    }
    if (bFound) {
      params.type = 130;
      params.selector = 0x8100;
    } else if (nID >= 26229 && nID <= 26232) {
      params.type = 131;
      params.stock.m_wMarketType = 0x1101;
      // The four ids give consecutive selectors, 0x8A00 for 26229 up to 0x8D00 for 26232.
      params.selector = 0x8000 | int(0xA00 + (nID - 26229) * 0x100);
    } else if (nID == 26233) {
      params.type = 104;
      // The table's row may hold another security than the view, and the detail page should open
      // on the one in the table.
      if (IsTableShown())
        if (const PageParams* pTable = m_pTableWnd->GetGridStockInfo()) params.stock = pTable->stock;
      OpenParamsInTemplate(&params, TEMPLATE_DETAIL, TRUE);
      return;
    } else {
      return;
    }
  } else if (nID >= 27292 && nID <= 27304) {
    static const struct {
      UINT nID;
      WORD wType;
    } kSpecial[] = {{27293, 0x1101}, {27294, 0x1102}, {27295, 0x1103}, {27302, 0x1201}, {27303, 0x1202}, {27304, 0x1203}};
    // These four open nothing. An id of the range that isn't in the table, such as 27292, still
    // opens the page with the market word it came with.
    if (nID >= 27298 && nID <= 27301) return;
    params.type = 272;
    params.selector = 0x140;
    for (const auto& special : kSpecial)
      if (special.nID == nID) params.stock.m_wMarketType = special.wType;
  } else if (nID >= 27321 && nID <= 27331) {
    // The offset is added to 64, so 27321 passes 64 and 27331 passes 74.
    OpenBlockPageFromTable(64 + int(nID - 27321));
    return;
  } else {
    return;
  }
  // Opening.
  if (IsKindOfClassName(this, "CViewReportAnalysis") && IsTableShown())
    if (CWnd* pGrid = m_pTableWnd->GetTableGrid())
      if (pGrid->SendMessage(WM_COMMAND, nID, reinterpret_cast<LPARAM>(&params))) return;
  // A type 114 page is switched in place. The parameters are stored first, since the switch
  // command is given none.
  if (GetPageType() == 114) {
    params.type = 114;
    SetPageParams(&params);
    SwitchPageByCommand(30024, nullptr);
    return;
  }
  OpenParamsInTemplate(&params, 0, TRUE);
  CString value;
  CPublicData::ReadProfileString(TEXT_OPTIONS, TEXT_HYPERTEXT_KEY, value, GetPathOfType(PATH_SETTING) + "FilterMenu.cfg",
                                 "");
  // The option is read again at each command, so a changed setting works at once. The bar gets the
  // command after the page has been opened, and text that is no number counts as off.
  if (AfxGetMainWnd() && atoi(value) != 0)
    if (auto* pMain = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
      if (CWnd* pBar = pMain->GetControlBar(4099)) pBar->SendMessage(WM_COMMAND, nID, 0);
}
