#include "frames/commands/MainCommandServices.h"

#include <cstdio>
#include <cstring>

#include "tools/common/FormulaDllLoader.h"
#include "app/startup/process/UpdateCheck.h"
#include "blocks/BlockBatch.h"
#include "blocks/BlockCalDlg.h"
#include "blocks/BlockIncludeDlg.h"
#include "blocks/DlgAddToBlock.h"
#include "blocks/DlgSelectRange.h"
#include "blocks/DlgSelectStock.h"
#include "tools/settings/DlgDisplayFields.h"
#include "chartlib/objects/KPBase.h"
#include "core/base/Paths.h"
#include "core/securities/StockRecord.h"
#include "views/pageview/ViewCutPage.h"
#include "grid/KPGridTable.h"
#include "grid/res/GridTableRes.h"
#include "reports/tables/TableBaseWnd.h"
#include "reports/quote/GridPhaseReport.h"
#include "tools/common/DlgClosePrompt.h"
#include "tools/common/DlgDateRange.h"
#include "views/pages/ViewQuote.h"
#include "core/base/RegisteredMessages.h"
#include "core/base/DateHelpers.h"
#include "views/tabs/WindowTabs.h"
#include "views/pages/ViewMenuPage.h"
#include "views/pages/ViewMulti.h"
#include "chartlib/display/PublicData.h"
#include "controls/dialogs/MessageBoxEx.h"
#include "datastore/download/DataDownload.h"
#include "datastore/download/DataDownloadThread.h"
#include "core/base/ComponentRecords.h"
#include "frames/KPChildFrame.h"
#include "frames/comm/FrameComm.h"
#include "frames/KeyboardWizard.h"
#include "frames/PageFrameServices.h"
#include "app/mainframe/MainFrame.h"
#include "app/startup/prompts/UserAgreement.h"
#include "app/views/IndexTicker.h"
#include "frames/commands/SystemSetProSheet.h"
#include "info/service/DlgWqZiXunInfo.h"
#include "info/service/InfoSend.h"
#include "info/service/MekStockYjbg.h"
#include "info/service/MemoInfoDataBrowseDlg.h"
#include "info/web/DlgInfoSearch.h"
#include "info/service/ZiXunUserGrade.h"
#include "info/web/KPDlgZiXunSetting.h"
#include "info/web/KPHtmlDlg.h"
#include "blocks/DlgSrvCondition.h"
#include "tools/analysis/DlgBrokerList.h"
#include "tools/analysis/DlgUniteAnalysis.h"
#include "tools/analysis/Stock2HKDlg.h"
#include "tools/analysis/AnalysisCommands.h"
#include "tools/calculators/DlgFuturesCalc.h"
#include "tools/calculators/DlgInvestCalc.h"
#include "tools/calculators/ProfitCalcDlg.h"
#include "tools/common/Advance.h"
#include "tools/common/DlgChangePassword.h"
#include "tools/common/InputMultiPeriod.h"
#include "tools/settings/DlgIndexUserDef.h"
#include "tools/settings/MoveCostDlg.h"
#include "tools/settings/TLFXdlg.h"

namespace {
#define TEXT_FULL_SCREEN                                                                                           \
  "\xBD\xAB\xC7\xD0\xBB\xBB\xB5\xBD\xC8\xAB\xC6\xC1\xD7\xB4\xCC\xAC\xA1\xA3\n\xBF\xC9\xD3\xC3" "Alt+Enter\xD7\xE9\xBA" \
  "\xCF\xBC\xFC\xBB\xF2\xCA\xC7\xB5\xA5\xBB\xF7\xD7\xF3\xCF\xC2\xBD\xC7\xB5\xC4\xA1\xB0\xB2\xCB\xB5\xA5\xA1\xB1\xB7" \
  "\xB5\xBB\xD8\xB5\xBD\xB7\xC7\xC8\xAB\xC6\xC1\xD7\xB4\xCC\xAC!"  // 将切换到全屏状态。\n可用Alt+Enter组合键或是单击左下角的“菜单”返回到非全屏状态!
#define TEXT_FULL_SCREEN_CAPTION "\xCC\xE1\xCA\xBE"  // 提示
#define TEXT_FULL_SCREEN_SECTION "\xC7\xD0\xBB\xBB\xB5\xBD\xC8\xAB\xC6\xC1\xD7\xB4\xCC\xAC"  // 切换到全屏状态

#define TEXT_WINDOW_MISSING "\xB4\xCB\xB9\xA6\xC4\xDC\xD4\xDA\xB1\xBE\xB0\xE6\xB1\xBE\xD6\xD0\xC9\xD0\xCE\xB4\xCC\xE1\xB9\xA9\xA1\xA3"  // 此功能在本版本中尚未提供。
#define TEXT_WINDOW_MISSING_LOG "\xC3\xFC\xC1\xEE %u \xB5\xC4\xB4\xB0\xBF\xDA %s \xC9\xD0\xCE\xB4\xCC\xE1\xB9\xA9"  // 命令 %u 的窗口 %s 尚未提供

#define TEXT_PAGE_OPERATION_MISSING "\xC3\xFC\xC1\xEE %u \xB5\xC4\xD2\xB3\xC3\xE6\xB2\xD9\xD7\xF7 %s \xC9\xD0\xCE\xB4\xCC\xE1\xB9\xA9"  // 命令 %u 的页面操作 %s 尚未提供

CMainCommandServices s_ownCommandServices;

// The security picker delivers to the active page frame, its current page view and the
// keyboard wizard.
const bool g_selectStockHooked = [] {
  SelectStockHooks hooks;
  hooks.activeFrame = []() -> CWnd* { return GetActiveChildFrame(); };
  hooks.currentView = []() -> CWnd* {
    CKPChildFrame* pFrame = GetActiveChildFrame();
    return pFrame ? pFrame->GetCurrentCutPage() : nullptr;
  };
  hooks.currentStock = []() -> StockRecord* {
    CKPChildFrame* pFrame = GetActiveChildFrame();
    return pFrame ? pFrame->GetCurrentStock() : nullptr;
  };
  hooks.keyboardWizard = [](CWnd* pWnd, const MSG* pMsg) -> BOOL { return ShowKeyboardWizardForKey(pWnd, pMsg) != nullptr; };
  SetSelectStockHooks(hooks);
  return true;
}();

// The grade wizard shows its agreement in the program's agreement dialog.
const bool g_infoAgreementHooked = [] {
  SetInfoAgreementBox([](CWnd* pParent, LPCSTR pszTitle, LPCSTR pszText) -> INT_PTR {
    CDlgAgreement dialog(pParent);
    return dialog.ShowModal(pszTitle, pszText);
  });
  return true;
}();

// The report table a page shows, or null.
CKPGridTable* PageReportTable(CViewCutPage* pPage) {
  CTableBaseWnd* pTable = pPage ? pPage->GetTableWnd() : nullptr;
  return pTable ? dynamic_cast<CKPGridTable*>(pTable->GetTableGrid()) : nullptr;
}

// The interval ranking's dates and range. From the menu (29918) the range ends on the last
// working day and starts thirty days before it, and an interval report on the page lends the
// dialog its securities; otherwise (29895) the dialog starts from today.
void RunDateRangeDialog(UINT nID, CKPChildFrame* pFrame) {
  CDlgDateRange dialog(pFrame);
  if (nID == 29918) {
    const int nEnd = GetPreviousWorkday(GetTodayDate());
    if (nEnd > 0) {
      dialog.m_tEnd = CTime(nEnd / 10000, nEnd / 100 % 100, nEnd % 100, 0, 0, 0);
      dialog.m_tStart = dialog.m_tEnd - CTimeSpan(30, 0, 0, 0);
    }
    CKPChildFrame* pActive = GetActiveChildFrame();
    CViewCutPage* pPage = pActive ? pActive->GetCurrentCutPage() : nullptr;
    CTableBaseWnd* pTable = pPage && pPage->IsKindOf(RUNTIME_CLASS(CViewReportAnalysis)) ? pPage->GetTableWnd() : nullptr;
    CWnd* pGrid = pTable ? pTable->GetTableGrid() : nullptr;
    if (pGrid && pGrid->IsKindOf(RUNTIME_CLASS(CGridPhaseReport)))
      if (auto* pRange = reinterpret_cast<const CPtrArray*>(pGrid->SendMessage(g_nMsgCompileData, 3, 0)))
        CDlgDateRange::SetRange(*pRange);
  }
  dialog.DoModal();
}

// The boxes and layout of a page: the broker names of its Hong Kong queues, its table's data,
// its splits and its report table's turning and list.
void RunPageBoxCommand(CViewCutPage* pPage, UINT nID) {
  switch (nID) {
    case 29988:
    case 29989:
    case 29990:
      // The page and every box of its group show their brokers by the chosen name (a choice
      // made twice changes nothing more).
      pPage->OnBrokerDisplayCommand(int(nID), 0, 0);
      pPage->BroadcastToGroup(int(nID), 0, 0);
      // The queues of a chart page stand in the frame's right-hand column, a view of its own.
      if (CViewCutPage* pRight = GetRightPanelView(pPage->GetPageFrame()); pRight && pRight != pPage)
        pRight->OnBrokerDisplayCommand(int(nID), 0, 0);
      return;
    case 29999: pPage->RequestTableData(0); return;
    case 30001: pPage->MaximiseUnitChain(); return;
    case 30002:
    case 30003: {
      // The whole page is cut in two, or a cut page becomes one again: the unit that shows the
      // page stays.
      auto* pTop = dynamic_cast<CViewCutPage*>(pPage->GetOwnerCutPage());
      if (!pTop) pTop = pPage;
      if (pTop->HasSplitter()) {
        // The container goes with the split: the unit that stays takes the keys.
        CViewCutPage* pFirst = pTop->GetFirstPane();
        CKPChildFrame* pFrame = pTop->GetPageFrame();
        if (pFirst && pTop->CloseUnit(pFirst) && pFrame && ::IsWindow(pFirst->GetSafeHwnd())) pFrame->SetActiveView(pFirst);
      } else {
        pTop->CreateDefaultSplit(nID == 30002 ? 1 : 2);
      }
      return;
    }
    default: break;
  }
  CKPGridTable* pGrid = PageReportTable(pPage);
  if (!pGrid) return;
  switch (nID) {
    case 30044:
      // The row the user is on leaves the list and the block it shows; without one nothing goes.
      if (StockRecord* pStock = pGrid->GetFocusStock()) {
        pGrid->RemoveSecurityFromList(TRUE, pStock);
        pGrid->Invalidate();
      }
      return;
    case 30027: pGrid->StartAutoScroll(-1); return;
    case 30028: pGrid->StartAutoScroll(0); return;
    case 30029: pGrid->StartAutoScroll(1); return;
    case 30031: pGrid->StartAutoScroll(2); return;
    case 30032: pGrid->StartAutoScroll(3); return;
    case 30064: pGrid->ExportSecurityList(); return;
    default: break;
  }
}
}  // namespace

CMainCommandServices& GetMainCommandServices() { return s_ownCommandServices; }

int CMainCommandServices::GetChartKind(CViewCutPage* pPage) { return pPage ? pPage->GetPageKind(nullptr) : 0; }
int CMainCommandServices::IsMultiChartPage(CViewCutPage* pPage) { return CViewMulti::ChartPageOf(pPage) ? 1 : 0; }
void CMainCommandServices::ApplyMultiChartCommand(CViewCutPage* pPage, UINT nID) {
  if (CViewMulti* pMulti = CViewMulti::ChartPageOf(pPage)) pMulti->ApplyExRights(nID);
}
// A chart page, or a chart view in its selection mode, takes the period itself; a table page
// leaves it to a chart page opened for its security.
BOOL CMainCommandServices::IsChartDisplay(CViewCutPage* pPage) {
  return pPage && (pPage->IsChartPage() || pPage->IsPageMode2());
}
void CMainCommandServices::OpenSecurityPageFile(CViewCutPage* pPage, StockRecord* pStock) {
  if (pPage) pPage->OpenPageFile(pStock);
}
void CMainCommandServices::OpenMenuPage(LPCSTR pszText) {
  RunMenuCommandText(pszText);
}
void CMainCommandServices::RunPageOperation(CViewCutPage* pPage, LPCSTR pszOperation, UINT nID) {
  const std::string operation(pszOperation);
  if (operation == "window tabs") {
    // The page style keeps the choice; the main frame shows or drops its tabs at once.
    if (CPublicData* pData = GetPublicData()) pData->m_PageStyle.SetShowTabs(-1);
    ApplyWindowTabSetting(DYNAMIC_DOWNCAST(CFrameWnd, AfxGetMainWnd()));
  } else if (pPage && (operation == "auto turn on" || operation == "auto turn off")) {
    pPage->EnableAutoPageTurn(operation == "auto turn on" ? 1 : 0);
  } else if (pPage && operation == "multi day") {
    pPage->SwitchPageByCommand(nID, pPage->GetPageFrame());
  } else if (pPage && operation == "page" && nID == 29881) {
    // The ten-percent scale of the intraday chart: asked again, it goes back.
    if (CKPBase* pCurrent = pPage->GetCurrentPage()) pCurrent->OnCommand(nID, 2);
  } else if (pPage && operation == "page" && nID >= 29982 && nID <= 29987) {
    pPage->OnUnitCommand(nID);
  } else if (pPage && operation == "page") {
    RunPageBoxCommand(pPage, nID);
  } else if (pPage && operation == "column settings") {
    // The report table opens its column sets; a page without one has no columns to set.
    if (CKPGridTable* pGrid = PageReportTable(pPage)) pGrid->SendMessage(WM_COMMAND, ID_GRID_SHOW_FIELDS, 0);
  } else if (pPage && operation == "escape") {
    pPage->OnEscapeKey(0);
  } else if (pPage && operation == "report command") {
    // The analysis table of the page hands the report's commands to its grid.
    if (CWnd* pTable = pPage->GetDlgItem(101)) pTable->SendMessage(WM_COMMAND, nID, 0);
  } else if (pPage && operation == "set up page" && pPage->CreateUnitGrid(nID, nullptr)) {
    // The multi-chart page made the combination of the command.
  } else if (operation == "multi day menu") {
    // A menu being opened: its multi-day items stand in the menu script already, so the page
    // has nothing to add.
  } else {
    // An operation no page view carries: the run log names it.
    char szLine[160];
    std::snprintf(szLine, sizeof szLine, TEXT_PAGE_OPERATION_MISSING, nID, pszOperation);
    WriteQuelboError("KPChildFrame", __LINE__, szLine);
  }
}
int CMainCommandServices::GetAutoTurnState(CViewCutPage* pPage) { return pPage ? pPage->m_bAutoPageTurn : 0; }

void CMainCommandServices::OpenWindow(UINT nID, LPCSTR pszClass, CKPChildFrame* pFrame) {
  if (OpenAnalysisWindow(nID, pFrame)) return;
  if (nID == 28509) {
    // The info search: one modeless dialog, shown again when open.
    if (!CDlgInfoSearch::s_pWindow) new CDlgInfoSearch(pFrame, &CDlgInfoSearch::s_pWindow);
    if (CDlgInfoSearch::s_pWindow) CDlgInfoSearch::s_pWindow->AnimateShowWindow(SW_SHOW);
    return;
  }
  if (nID == 111) {
    if (StockRecord* pStock = TakePendingReportStock()) {
      CArray<StockRecord*, StockRecord*> stocks;
      stocks.Add(pStock);
      ShowResearchReportSearch(&stocks);
    }
    return;
  }
  if (nID == 29804) {
    // The memo notes of the page's security.
    StockKey key{};
    if (StockRecord* pStock = pFrame ? pFrame->GetCurrentStock() : nullptr) key.SetFromRecord(pStock);
    ShowStockMemoDialog(pFrame, key.m_wMarketType ? &key : nullptr, FALSE);
    return;
  }
  if (nID == 108 || nID == 30034) {
    // The info grade application: "连接到资讯...", the update prompt and the container's asking.
    OpenInfoGradeWizard(pFrame, FALSE);
    return;
  }
  if (nID == 28694) {
    // The info composer: a new one for every use, owned by the main window.
    ShowInfoSendDialog(AfxGetMainWnd());
    return;
  }
  if (nID == 30067) {
    // The info columns' reservation.
    CDlgWqZiXunInfo dialog(pFrame);
    dialog.m_nMode = 2;
    dialog.DoModal();
    return;
  }
  if (nID == 28793) {
    // The feedback names the program and the site it came through.
    CAdvance dialog(pFrame);
    dialog.m_strHeader = CQevBaseDialog::GetModuleShortName();
    if (pFrame) dialog.m_strHeader += " " + pFrame->GetServerName();
    dialog.DoModal();
    return;
  }
  if (nID == 30058) {
    // Arbitrage between two futures, without an owner.
    CTLFXdlg dialog(nullptr);
    dialog.DoModal();
    return;
  }
  if (nID == 29878 || nID == 29879) {
    // Show or overlay a security, offered from the current security's market group.
    CDlgSelectStock dialog(pFrame);
    dialog.m_flags = nID == 29878 ? SELECT_SHOW : SELECT_OVERLAY;
    const StockRecord* pStock = pFrame ? pFrame->GetCurrentStock() : nullptr;
    dialog.m_marketFilter = pStock ? WORD(pStock->m_Key.m_wMarketType & 0xF000) : 0;
    dialog.DoModal();
    return;
  }
  if (nID == 29998 || nID == 30023) {
    // Add to a block (the current view's securities on OK) or keep the user's blocks.
    CDlgAddToBlock dialog(nID == 29998 ? 2 : 8, nullptr);
    dialog.DoModal();
    return;
  }
  if (nID == 29810) {
    // Blocks combined into a result that can be saved as a block.
    CBlockCalDlg dialog(nullptr);
    dialog.DoModal();
    return;
  }
  if (nID == 30045) {
    // The blocks of the current security, in the one window kept for them.
    CBlockIncludeDlg::ShowFor(pFrame ? pFrame->GetCurrentStock() : nullptr, pFrame);
    return;
  }
  if (nID == 30039) {
    // Ticked rows of the active report added to a block: the rows the active page's report
    // shows on the screen.
    CPtrArray rows;
    CKPChildFrame* pActive = GetActiveChildFrame();
    CViewCutPage* pPage = pActive ? pActive->GetCurrentCutPage() : nullptr;
    if (auto* pTable = pPage ? dynamic_cast<CKPGridTable*>(pPage->GetTableGrid()) : nullptr)
      pTable->GetRequestStocks(rows, 2);
    CBlockBatch dialog(rows, nullptr);
    dialog.DoModal();
    return;
  }
  if (nID == 29890) {
    // The user's common blocks.
    CDlgSelectRange dialog(pFrame);
    dialog.m_mode = CDlgSelectRange::kModeCommonBlocks;
    dialog.DoModal();
    return;
  }
  if (nID == 30059) {
    // Floating profit and loss, modal without an owner.
    CProfitCalcDlg dialog(nullptr);
    dialog.DoModal();
    return;
  }
  if (nID == 29815) {
    // The stock calculator exists once: asked again, it comes to the top.
    CWnd*& pCalc = InvestCalcWindow();
    if (pCalc && ::IsWindow(pCalc->GetSafeHwnd())) {
      pCalc->ShowWindow(SW_SHOW);
      pCalc->BringWindowToTop();
      return;
    }
    auto* pNew = new CDlgInvestCalc(pFrame);
    if (!::IsWindow(pNew->GetSafeHwnd())) {
      delete pNew;
      return;
    }
    pCalc = pNew;
    pNew->SetOwnerReference(&pCalc);
    pNew->ShowWindow(SW_SHOW);
    return;
  }
  if (nID == 10138 || nID == 30842) {
    // The star-field chart's axes, or the fields and texts of the ranking menu.
    CDlgDisplayFields dialog(pFrame, nID);
    dialog.DoModal();
    return;
  }
  if (nID == 27189) {
    // The provider's condition selection: one window, which a second command leaves alone.
    if (!SrvConditionSlot()) new MekDlgSrvCondition(pFrame, &SrvConditionSlot());
    return;
  }
  if (nID == 28792) {
    if (!Stock2HKSlot()) new CStock2HKDlg(pFrame, &Stock2HKSlot());
    return;
  }
  if (nID == 29991) {
    // The broker seat list exists once; asked again it is only shown.
    CDlgBrokerList*& pList = CDlgBrokerList::Instance();
    if (!pList) {
      pList = new CDlgBrokerList(pFrame);
      if (!::IsWindow(pList->GetSafeHwnd())) {
        delete pList;
        return;
      }
      pList->CenterWindow(pFrame);
    }
    pList->ShowWindow(SW_SHOW);
    return;
  }
  if (nID == 29809) {
    // The linked-share analysis lives until shut-down, under the main window so that closing a
    // page keeps it.
    CDlgUniteAnalysis*& pUnite = CDlgUniteAnalysis::Instance();
    if (pUnite && !::IsWindow(pUnite->GetSafeHwnd())) ReleaseUniteAnalysisWindow();
    if (!pUnite) {
      CWnd* pMain = AfxGetMainWnd();
      pUnite = new CDlgUniteAnalysis(pMain ? pMain : pFrame);
      if (!::IsWindow(pUnite->GetSafeHwnd())) {
        ReleaseUniteAnalysisWindow();
        return;
      }
    }
    pUnite->AnimateShowWindow(SW_SHOW);
    return;
  }
  if (nID == 29858) {
    // The cost distribution's settings, modal without an owner.
    CMoveCostDlg dialog(nullptr);
    dialog.DoModal();
    return;
  }
  if (nID == 29992) {
    // The index bar's groups from the menu: the interval stays the status window's. The
    // record is kept on disk at once, as the status window keeps its own changes.
    CDlgIndexUserDef dialog(pFrame);
    if (g_pIndexTickerConfig) {
      dialog.m_bShow1 = g_pIndexTickerConfig->m_bShow[0];
      dialog.m_bShow2 = g_pIndexTickerConfig->m_bShow[1];
      dialog.m_bShow3 = g_pIndexTickerConfig->m_bShow[2];
      dialog.m_bShow4 = g_pIndexTickerConfig->m_bShow[3];
    }
    if (dialog.DoModal() == IDOK && g_pIndexTickerConfig) {
      TickerConfigFile(g_pIndexTickerConfig, FALSE);
      RequestTickerData();
      if (g_pfnInvalidateTickers) g_pfnInvalidateTickers();
    }
    return;
  }
  if (nID == 29811) {
    // The info-index dialog exists once; asked again it is shown.
    ShowHtmlDialog(1);
    return;
  }
  if (nID == 28502) {
    ShowInfoProviderSettings(pFrame);
    return;
  }
  if (nID == 29918 || nID == 29895) {
    RunDateRangeDialog(nID, pFrame);
    return;
  }
  if (nID == 29818) {
    // The futures round trip; its fee table is written back when it closes.
    CDlgFuturesCalc dialog(nullptr);
    dialog.DoModal();
    return;
  }
  // A window this build does not hold: the user is told so, the run log names it.
  char szLine[160];
  std::snprintf(szLine, sizeof szLine, TEXT_WINDOW_MISSING_LOG, nID, pszClass ? pszClass : "");
  WriteQuelboError("KPChildFrame", __LINE__, szLine);
  CWnd* pMain = AfxGetMainWnd();
  ::MessageBox(pMain ? pMain->GetSafeHwnd() : nullptr, TEXT_WINDOW_MISSING, TEXT_FULL_SCREEN_CAPTION,
               MB_OK | MB_ICONINFORMATION);
}

int CMainCommandServices::RunMultiDayPrompt(CWnd* pParent) {
  if (!MultiPeriodPromptFlag()) return 0;
  CInputMultiPeriod dialog(pParent);
  return int(dialog.DoModal());
}

int CMainCommandServices::RunUpdatePrompt(CWnd* pParent, LPCSTR pszText, int* pnNoRepeat) {
  // Long enough that the user decides; the update starts by itself only when nobody does.
  constexpr int kUpdatePromptWaitMs = 1000000;
  CDlgClosePrompt dialog(pszText, kUpdatePromptWaitMs, pParent);
  const int nResult = int(dialog.DoModal());
  if (pnNoRepeat) *pnNoRepeat = dialog.m_bNoRepeat;
  return nResult;
}

INT_PTR CMainCommandServices::RunChangePassword(CWnd* pParent, LPCSTR pszUser, BYTE block[192]) {
  // Owned by the main window, the dialog comes up centred on it: without an owner it would go
  // over the window last active, a commentary pop-up in a corner of the screen as well.
  CWnd* pOwner = pParent ? pParent->GetTopLevelParent() : nullptr;
  CDlgChangePassword dialog(pOwner ? pOwner : AfxGetMainWnd());
  if (pszUser) std::memcpy(dialog.m_block.user, pszUser, strnlen(pszUser, sizeof dialog.m_block.user));
  const INT_PTR nResult = dialog.DoModal();
  if (nResult == IDOK) std::memcpy(block, &dialog.m_block, sizeof dialog.m_block);
  return nResult;
}

INT_PTR CMainCommandServices::RunSystemSettings(CWnd* pParent, UINT nStartPage) {
  return CSystemSetProSheet::Run(pParent, nStartPage);
}

int CMainCommandServices::ShowMessage(CWnd* pOwner, LPCSTR pszText, LPCSTR pszCaption, UINT nType) {
  return ::MessageBox(pOwner ? pOwner->GetSafeHwnd() : nullptr, pszText, pszCaption, nType);
}

void CMainCommandServices::ShowFullScreenNotice(CWnd* pParent) {
  ShowMessageBoxEx(pParent ? pParent->GetSafeHwnd() : nullptr, TEXT_FULL_SCREEN, TEXT_FULL_SCREEN_CAPTION,
                   MB_OK | MB_ICONINFORMATION | MB_EX_DONTSHOWAGAIN, 0, 0, TEXT_FULL_SCREEN_SECTION);
}

void* CMainCommandServices::OpenFormulaWindow(DWORD dwType, LPCSTR pszPrompt, void* pTarget, int nMode) {
  CFormulaDllLoader& loader = GetFormulaDllLoader();
  if (!loader.Load() || !loader.m_pfnOpenExpress) return nullptr;
  CString strPrompt(pszPrompt ? pszPrompt : "");
  KestromOpenInfo info;
  info.Init(static_cast<WORD>(dwType));
  info.windowType = dwType;
  info.text = pszPrompt ? &strPrompt : nullptr;
  info.window = pTarget;
  // The record goes second: the component reads its request there.
  return loader.OpenExpress(reinterpret_cast<void*>(static_cast<INT_PTR>(nMode)), &info);
}

void CMainCommandServices::OpenFormulaManagement(CWnd* pTarget) {
  CFormulaDllLoader& loader = GetFormulaDllLoader();
  if (!loader.Load() || !loader.m_pfnOpenCompile) return;
  loader.OpenCompile(pTarget ? reinterpret_cast<void*>(pTarget->GetSafeHwnd()) : nullptr, nullptr, nullptr);
}

void CMainCommandServices::StartUpdateCheck() { ::StartUpdateCheck(); }

void CMainCommandServices::StartDataDownload() { StartDataDownloadThread(new CDataDownload(nullptr)); }

CString CMainCommandServices::ChooseOpenFile(CWnd* pParent, LPCSTR pszDefExt, LPCSTR pszFilter) {
  CFileDialog dialog(TRUE, pszDefExt, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, pszFilter, pParent);
  return dialog.DoModal() == IDOK ? dialog.GetPathName() : CString();
}

int CMainCommandServices::TrackMenu(CMenu* pMenu, UINT nFlags, CPoint point, CWnd* pOwner) {
  return pMenu ? int(pMenu->TrackPopupMenu(nFlags, point.x, point.y, pOwner)) : 0;
}
