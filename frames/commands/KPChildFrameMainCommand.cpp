// The main command switch of the page frames (29794-30294): every menu, key and tool-bar
// command of that range turned into work for a page, a bar, a dialog, a page template, an
// option bit of the public data or a background job; and the state of its menu items.
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/bars/DialogBarMap.h"
#include "app/bars/DlgToolBarBase.h"
#include "app/mainframe/MainFrame.h"
#include "app/res/resource.h"
#include "app/startup/prompts/DlgTip.h"
#include "chartlib/data/RequestDispatcher.h"
#include "tools/common/FormulaDllLoader.h"
#include "app/startup/app/PageTemplateMap.h"
#include "views/pages/ViewMenuPage.h"
#include "views/pages/ViewMulti.h"
#include "views/pages/ViewSmall.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "chartlib/display/PublicData.h"
#include "controls/dialogs/VerInfoDlg.h"
#include "core/base/DateHelpers.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/info/BlockFileReader.h"
#include "core/info/FileBytes.h"
#include "core/connections/CommConnection.h"
#include "core/connections/CommInterface.h"
#include "core/connections/CommDataManager.h"
#include "core/connections/PacketSequence.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/tables/ExRightsData.h"
#include "datastore/dialogs/DlgFinanceExRight.h"
#include "datastore/dialogs/DownloadData.h"
#include "tools/analysis/DataBuildData.h"
#include "core/securities/PageParams.h"
#include "frames/DataSide.h"
#include "frames/DataSideServices.h"
#include "tools/common/DlgCalcProgress.h"
#include "frames/KPChildFrame.h"
#include "frames/commands/FrameCommands.h"
#include "frames/FrameUtilities.h"
#include "frames/commands/MainCommandServices.h"
#include "core/connections/FrameRequesterKey.h"
#include "frames/comm/RequestSender.h"
#include "frames/comm/InfoService.h"
#include "app/startup/libraries/DownloadDllLoader.h"

namespace {
// The source name given with this file's log lines, paired with the line number.
constexpr char kMainCommandSource[] = "KPChildFrame";

// Option bits of the public data's first word.
constexpr DWORD kOptionRightBar = 0x80;
// Set while the main frame is in full-screen mode; OnFullScreenCommand decides its direction by
// this bit and not by the window's style.
constexpr DWORD kOptionFullScreen = 0x100;
constexpr DWORD kOptionCrosshair = 0x200;
// This bit and the next code three states: this one alone is the forward view, both together the
// backward view, and neither means no adjustment. The back bit is not set on its own here.
constexpr DWORD kOptionExRights = 0x40000;
constexpr DWORD kOptionExRightsBack = 0x80000;
// Changed together with kOptionRightBar by command 29974; the decisions in this code read
// kOptionRightBar.
constexpr DWORD kOptionRightBarShown = 0x20000000;
// The ex-rights view word.
constexpr DWORD kViewForward = 0x20000;
// ApplyExRightsCommand clears one of the two view bits before it sets the other, so the word does
// not end up with both.
constexpr DWORD kViewBackward = 0x40000;

constexpr UINT kStatusBarId = 0x1003;
// These two are complete window styles without WS_VISIBLE; SetFrameStyle adds the current
// visibility.
constexpr DWORD kFullScreenStyle = 0x80880000;
constexpr DWORD kWindowedStyle = 0x00CF0000;

#define TEXT_STOP_AUTO_TURN "\xCD\xA3\xD6\xB9\xD7\xD4\xB6\xAF\xBB\xBB\xD2\xB3"  // 停止自动换页
#define TEXT_AUTO_TURN "\xD7\xD4\xB6\xAF\xBB\xBB\xD2\xB3"                      // 自动换页
#define TEXT_FULL_SCREEN_OFF "\xB9\xD8\xB1\xD5\xC8\xAB\xC6\xC1\xCF\xD4\xCA\xBE\tALT+ENTER"  // 关闭全屏显示\tALT+ENTER
#define TEXT_FULL_SCREEN_ON "\xC8\xAB\xC6\xC1\xCF\xD4\xCA\xBE\tALT+ENTER"  // 全屏显示\tALT+ENTER
#define TEXT_HIDE_RIGHT_BAR "\xD2\xFE\xB2\xD8\xD3\xD2\xB1\xDF\xD0\xC5\xCF\xA2\xC0\xB8"  // 隐藏右边信息栏
#define TEXT_SHOW_RIGHT_BAR "\xCF\xD4\xCA\xBE\xD3\xD2\xB1\xDF\xD0\xC5\xCF\xA2\xC0\xB8"  // 显示右边信息栏
#define TEXT_WATCH_LIST "\xD7\xD4\xD1\xA1\xB0\xE5\xBF\xE9"  // 自选板块
#define TEXT_NO_DOWNLOAD_COMPONENT "\xD7\xCA\xD1\xB6\xCF\xC2\xD4\xD8\xD7\xE9\xBC\xFE Download.dll \xCE\xB4\xB0\xB2\xD7\xB0"  // 资讯下载组件 Download.dll 未安装
#define TEXT_WATCH_LIST_EMPTY "\xD7\xD4\xD1\xA1\xB0\xE5\xBF\xE9\xC3\xBB\xD3\xD0\xB9\xC9\xC6\xB1"  // 自选板块没有股票
#define TEXT_PICK_INDICATOR "\xC7\xEB\xD1\xA1\xD4\xF1\xBC\xBC\xCA\xF5\xD6\xB8\xB1\xEA"  // 请选择技术指标
#define TEXT_PICK_FINANCE "\xC7\xEB\xD1\xA1\xD4\xF1\xB2\xC6\xCE\xF1\xD6\xB8\xB1\xEA"    // 请选择财务指标
#define TEXT_TRADE_SYSTEM "\xBD\xBB\xD2\xD7\xCF\xB5\xCD\xB3\xD6\xB8\xCA\xBE"            // 交易系统指示
#define TEXT_COLOUR_KLINE "\xCE\xE5\xB2\xCA\x4B\xCF\xDF\xD6\xB8\xCA\xBE"                // 五彩K线指示
#define TEXT_SYSTEM_SIGNS "\xCF\xB5\xCD\xB3\xD6\xB8\xCA\xBE"                            // 系统指示
#define TEXT_NO_FORMULA_WINDOW \
  "\xB5\xB1\xC7\xB0\xB5\xC4\xB9\xAB\xCA\xBD\xD7\xE9\xBC\xFE\xC3\xBB\xD3\xD0\xCC\xE1\xB9\xA9\xD5\xE2\xB8\xF6\xB9\xA6\xC4\xDC\xB5\xC4\xB4\xB0\xBF\xDA\xA1\xA3"  // 当前的公式组件没有提供这个功能的窗口。
#define TEXT_NO_FORMULA_COMPONENT \
  "\xB9\xAB\xCA\xBD\xD7\xE9\xBC\xFE\xCE\xB4\xC4\xDC\xBC\xD3\xD4\xD8\xA3\xAC\xB9\xAB\xCA\xBD\xB4\xB0\xBF\xDA\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xA1\xA3"  // 公式组件未能加载，公式窗口无法打开。
#define TEXT_CAPTION "\xCC\xE1\xCA\xBE"                                                 // 提示
#define TEXT_LINK_DOWN "\xD3\xEB\xB7\xFE\xCE\xF1\xC6\xF7\xB5\xC4\xC1\xAC\xBD\xD3\xD2\xD1\xB6\xCF\xBF\xAA"  // 与服务器的连接已断开
#define TEXT_NO_HONG_KONG "\xC3\xBB\xD3\xD0\xB8\xDB\xB9\xC9\xCA\xD0\xB3\xA1"  // 没有港股市场
#define TEXT_DATA_MANAGEMENT "\xCA\xFD\xBE\xDD\xB9\xDC\xC0\xED"  // 数据管理
#define TEXT_RESTORED \
  "\xBB\xD6\xB8\xB4\xC4\xAC\xC8\xCF\xC9\xE8\xD6\xC3\xB3\xC9\xB9\xA6,\xD6\xD8\xD0\xC2\xD4\xCB\xD0\xD0\xC8\xED\xBC\xFE."  // 恢复默认设置成功,重新运行软件.
#define TEXT_RESTORE_FAILED "\xBB\xD6\xB8\xB4\xC4\xAC\xC8\xCF\xC9\xE8\xD6\xC3\xCA\xA7\xB0\xDC."  // 恢复默认设置失败.
#define TEXT_REINIT_OFFLINE                                                                                         \
  "\xCE\xB4\xC1\xAC\xBD\xD3\xD0\xD0\xC7\xE9\xD6\xF7\xD5\xBE\xA3\xAC\xB3\xF5\xCA\xBC\xBB\xAF\xCA\xFD\xBE\xDD\xCE\xB4" \
  "\xC9\xBE\xB3\xFD"  // 未连接行情主站，初始化数据未删除

// What a watch-list file held when it was read.
enum class WatchListRead { kKeys, kDamaged };

// The keys of a block file of the 888 form (the earlier form is converted first by the block
// reader). A missing or empty file is an empty block; a file that cannot be read or holds
// something else is damaged, and nothing is written over it.
WatchListRead ReadWatchListKeys(const CString& strBlock, const CString& strPath, std::vector<StockKey>& keys) {
  // Emptied first, so a caller never sees keys of an earlier read, whatever the result.
  keys.clear();
  if (!PathExists(strPath)) return WatchListRead::kKeys;
  // Called with no list to fill: it is wanted for the conversion of an earlier file form, which
  // has to happen before the bytes are read below.
  ReadBlockStocks(nullptr, strBlock);
  std::string bytes;
  if (!ReadFileBytes(strPath, bytes)) return WatchListRead::kDamaged;
  // An empty file is a valid empty block, so a first security can be added to it. One to three
  // bytes are too few for the leading number and count as damaged.
  if (bytes.empty()) return WatchListRead::kKeys;
  INT32 nMagic = 0;
  if (bytes.size() < sizeof nMagic) return WatchListRead::kDamaged;
  std::memcpy(&nMagic, bytes.data(), sizeof nMagic);
  if (nMagic != BLOCK_FILE_MAGIC) return WatchListRead::kDamaged;
  // The division drops an incomplete record at the end: the leading number followed by two and a
  // half records gives two keys.
  keys.resize((bytes.size() - sizeof nMagic) / sizeof(StockKey));
  // The test avoids a copy through the null pointer that an empty vector may return.
  if (!keys.empty()) std::memcpy(keys.data(), bytes.data() + sizeof nMagic, keys.size() * sizeof(StockKey));
  return WatchListRead::kKeys;
}

// May be null. The helpers below cover that case by reading 0 and writing nothing, so the command
// code can use them without a test.
CPublicData* Options() { return GetPublicData(); }
DWORD OptionWord() { return Options() ? Options()->m_dwOptionFlags[0] : 0; }
void SetOptions(DWORD dw) {
  if (Options()) Options()->SetOptionBits(dw, 0);
}
void ClearOptions(DWORD dw) {
  if (Options()) Options()->ClearOptionBits(dw, 0);
}
DWORD ViewFlags() { return Options() ? Options()->GetExRightsViewFlags() : 0; }
void SetViewFlags(DWORD dw) {
  if (Options()) Options()->SetExRightsViewFlags(dw);
}

// Imitates a key press. The message is sent, so the page has handled it on return, and a null or
// destroyed window is skipped; callers rely on this and pass the page unchecked.
void SendKey(CWnd* pWnd, UINT nKey, LPARAM lParam = 0) {
  if (pWnd && ::IsWindow(pWnd->GetSafeHwnd())) pWnd->SendMessage(WM_KEYDOWN, nKey, lParam);
}

// A null bar, a destroyed one and a hidden one all count as not visible.
BOOL IsBarVisible(CControlBar* pBar) { return pBar && ::IsWindow(pBar->GetSafeHwnd()) && pBar->IsWindowVisible(); }

// Null when the main window does not exist or is no frame window.
CFrameWnd* MainFrameWnd() { return DYNAMIC_DOWNCAST(CFrameWnd, AfxGetMainWnd()); }

// The window's whole style, its visibility kept.
void SetFrameStyle(CWnd* pWnd, DWORD dwStyle) {
  // SetWindowLong replaces the whole style word, so the visible bit must be carried over or the
  // window's state and its style would disagree.
  const DWORD dwVisible = pWnd->GetStyle() & WS_VISIBLE;
  ::SetWindowLong(pWnd->GetSafeHwnd(), GWL_STYLE, LONG(dwStyle | dwVisible));
  // Windows keeps using the old frame measurements after a style change until it is told with
  // SWP_FRAMECHANGED. The other flags leave position, size, order and activation alone.
  pWnd->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A bar of the main frame shown when hidden and hidden when shown.
// A bar of the main frame: its dialog bar of that type, else its control bar of that id.
CControlBar* MainBar(CFrameWnd* pMain, UINT nBarId) {
  if (CControlBar* pBar = GetMainFrameDialogBar(WORD(nBarId))) return pBar;
  return pMain ? pMain->GetControlBar(nBarId) : nullptr;
}

// The bars full screen put away, shown again as they were when it ends.
std::vector<CControlBar*>& FullScreenHiddenBars() {
  static std::vector<CControlBar*> s_bars;
  return s_bars;
}

// Full screen keeps the page and the status bar: the menu bar (with the caption it carries),
// the tool bars and the title bars go while it lasts.
void HideBarsForFullScreen(CFrameWnd* pMain, CControlBar* pStatus) {
  std::vector<CControlBar*>& hidden = FullScreenHiddenBars();
  hidden.clear();
  for (POSITION pos = pMain->m_listControlBars.GetHeadPosition(); pos;) {
    auto* pBar = static_cast<CControlBar*>(pMain->m_listControlBars.GetNext(pos));
    // Dock bars are containers for the docked bars, and floating bars lie in windows of their own,
    // so both are left out. Bars already hidden are skipped too, or leaving full screen would show
    // bars the user had closed.
    if (pBar && pBar != pStatus && !pBar->IsDockBar() && !pBar->IsFloating() && IsBarVisible(pBar))
      hidden.push_back(pBar);
  }
  // A second pass, so that the frame's list is not being walked while bars change their state.
  for (CControlBar* pBar : hidden) pMain->ShowControlBar(pBar, FALSE, FALSE);
}

void ShowBarsAfterFullScreen(CFrameWnd* pMain) {
  // A bar may have been destroyed in the meantime. Its pointer is only looked up in the frame's
  // list and is used only when the list still has it.
  for (CControlBar* pBar : FullScreenHiddenBars())
    if (pMain->m_listControlBars.Find(pBar)) pMain->ShowControlBar(pBar, TRUE, FALSE);
  FullScreenHiddenBars().clear();
}

void ToggleMainBar(UINT nBarId) {
  CFrameWnd* pMain = MainFrameWnd();
  CControlBar* pBar = MainBar(pMain, nBarId);
  if (pBar) pMain->ShowControlBar(pBar, !IsBarVisible(pBar), FALSE);
}

// 0 stands for no page and for a page without parameters, so callers can compare kinds without
// testing the page.
int PageKind(CViewCutPage* pPage) {
  PageParams* pParams = pPage ? pPage->GetPageParams() : nullptr;
  return pParams ? pParams->type : 0;
}

// One row maps an inclusive range of command ids to the type and the prompt given to
// OpenFormulaWindow; the prompt may be null.
struct FormulaRow {
  UINT nFirst, nLast;
  DWORD dwType;
  LPCSTR pszPrompt;
};
// Searched before the window table and the switch in OnTableCommand, and the first matching row
// wins. An id entered here therefore hides a case for the same id further down.
const FormulaRow kFormulaRows[] = {
    {29808, 29808, 0xB00, nullptr},           {29862, 29862, 0x701, TEXT_PICK_INDICATOR},
    {29880, 29880, 0x711, TEXT_PICK_INDICATOR}, {29898, 29898, 0x711, TEXT_PICK_FINANCE},
    {29900, 29900, 0x704, TEXT_TRADE_SYSTEM}, {29901, 29901, 0x708, TEXT_COLOUR_KLINE},
    {29874, 29874, 0x70E, TEXT_SYSTEM_SIGNS}, {29864, 29868, 0x900, nullptr},
    {29869, 29869, 0xE00, nullptr},           {29873, 29873, 0x960, nullptr},
    {29876, 29876, 0x950, nullptr},           {29886, 29886, 0xD00, nullptr},
};

// Dialogs of other parts, by command.
struct WindowRow {
  // Pairs a command id with the class name OpenWindow is asked for.
  UINT nID;
  LPCSTR pszClass;
};
// Some classes stand here under two ids. The id is passed along with the name, so the two commands
// stay distinguishable. The ids from 29804 to 29818 arrive here because OnOptionOrKeyCommand
// returns FALSE for them.
const WindowRow kWindowRows[] = {
    {29809, "CDlgUniteAnalysis"}, {29810, "CBlockCalDlg"},   {29811, "CKPHtmlDlg"},
    {29815, "CDlgInvestCalc"},    {29818, "CDlgFuturesCalc"}, {29878, "CDlgSelectStock"},
    {29879, "CDlgSelectStock"},   {29890, "CDlgSelectRange"}, {29895, "CDlgDateRange"},
    {29918, "CDlgDateRange"},     {29934, "CDlgChangeIcon"},
    {29991, "CDlgBrokerList"},    {29992, "CDlgIndexUserDef"}, {29998, "CDlgAddToBlock"},
    {30023, "CDlgAddToBlock"},    {30039, "CBlockBatch"},     {30045, "CBlockIncludeDlg"},
    {30058, "CTLFXdlg"},          {30059, "CDlgProfitCalc"},  {30060, "CSifQZReportDlg"},
    {30065, "CAreaStatisticsDlg"}, {30067, "CDlgWqZiXunInfo"}, {30070, "CReplayDlg"},
    {30071, "CFutureDlg"},        {29804, "CDlgStockMemo"},
};

// The multi-stock page over the watch list: the securities of the block "自选板块".
// The multi-day commands open the multi-chart page's grid of days instead of the intraday
// chart's own several days when the setting "多分时组图中，不使用多图组合" is off.
BOOL MultiDayOpensGrid() {
  CPublicData* pData = GetPublicData();
  OptionItem* pItem = pData ? pData->FindCommandEntry(26215) : nullptr;
  // Without the public data or the setting the answer is FALSE, and the intraday chart shows the
  // days itself.
  if (!pItem) return FALSE;
  CString value = pItem->defaultValue;
  // Surrounding blanks are ignored, and only the text "0" selects the grid.
  return value.Trim() == "0";
}

// Takes the source page's parameters as a base, replaces selector and name by those of the watch
// list and hands its securities to the chart panes.
void SetUpWatchListCharts(CViewMulti* pMulti, const PageParams& source) {
  PageParams params = source;
  params.selector = 768;
  params.SetName(TEXT_WATCH_LIST);
  CPtrArray stocks;
  // Without the public data the list stays empty and the panes are still asked to set up; their
  // refusal is what gets logged.
  if (CPublicData* pData = GetPublicData()) pData->ReadBlockFile(&stocks, TEXT_WATCH_LIST, FALSE, nullptr, nullptr, nullptr);
  if (!pMulti->SetUpChartPanes(29856, &params, &stocks))
    WriteQuelboError(kMainCommandSource, __LINE__, TEXT_WATCH_LIST_EMPTY);
}

// The comparison page shows the K-lines of the security: an index as an index page, any
// other as a day-line page.
void SetUpComparison(CViewCutPage* pNew, StockRecord* pStock, CViewCutPage* pSource) {
  // The page compares with the first security overlaid on the K-lines the command came from.
  if (auto* pCompare = dynamic_cast<CViewCompare*>(pNew)) {
    auto* pTech = pSource ? dynamic_cast<CCutTechAnalysis*>(pSource->GetCurrentPage()) : nullptr;
    // Record 1 is the first overlay. A source page without a technical chart, or a chart without
    // an overlay, leaves this null, and the page is then told to compare with nothing.
    const FigureDataRecord* pOverlay = pTech ? pTech->GetRecord(1) : nullptr;
    pCompare->SetComparedStock(pOverlay ? &pOverlay->GetKey() : nullptr);
  }
  PageParams params{};
  // Starts from the new page's own parameters, so the fields not set below keep their values; a
  // page without any starts from zeros.
  if (PageParams* pOwn = pNew->GetPageParams()) params = *pOwn;
  if (pStock) params.stock = pStock->m_Key;
  // Without a security the day-line type 105 is used, since the index test needs a key.
  params.type = pStock && IsStockIndexType(pStock->m_Key.m_wMarketType) ? 36 : 105;
  // Replaces the lowest and the third byte and keeps the other two: 0x01020304 is masked to
  // 0x01000300 and becomes 0x01030306.
  params.selector = int((DWORD(params.selector) & 0xFF00FF00u) | 0x00030006u);
  pNew->CreateCutPage(&params, 1, 1, 0, 0);
}

// The grid class of an analysis report kind (the analysis table creates it by this name).
LPCSTR AnalysisGridOfKind(int nKind) {
  switch (nKind) {
    case 134: return "CGridTechSortResult";
    case 135: return "CGridIntensityReport";
    case 136: return "CGridPhaseReport";
    case 144: return "CGridBlockReport";
    default: return nullptr;
  }
}

// Several commands share a kind; the report keeps them apart by the command id stored in its
// parameters. 0 means the command has no report kind.
int ReportKindOf(UINT nID) {
  switch (nID) {
    case 29870: return 134;
    case 29872:
    case 29896: return 144;
    case 29897: return 135;
    case 29913:
    case 29914:
    case 29915:
    case 29916: return 136;
    default: return 0;
  }
}
}  // namespace

// Set to 1 around a sent message and back to 0 after it, so code running inside that message can
// tell a command from real input. This works with SendMessage only: a posted message would arrive
// after the reset.
int& SyntheticKeyFlag() {
  static int nFlag = 0;
  return nFlag;
}

// The low word that OnPeriodCommand puts into lParam of its F5 and F8 messages; it starts at 0.
WORD& PeriodKeyTag() {
  static WORD wTag = 0;
  return wTag;
}

// ---------------------------------------------------------------------------------------------
// Dispatch

void CKPChildFrame::OnMainCommandRange(UINT nID) { OnMainCommand(nID); }

// FALSE means the id is not one of these commands. For an accepted id the answer is TRUE even if
// nothing was done or the work failed.
BOOL CKPChildFrame::OnMainCommand(UINT nID) {
  // The ranking id is tested separately, so it is accepted wherever its value lies.
  if ((nID < 29794 || nID > 30294) && nID != ID_RANK_SHSZ) return FALSE;
  try {
    DispatchMainCommand(nID);
  } catch (...) {
    // Exceptions stop here and are logged, so they do not travel out through the window's message
    // handling.
    WriteQuelboError(kMainCommandSource, __LINE__, "main command failed");
  }
  return TRUE;
}

// Passes an id through a fixed sequence: direct actions, bars, the menu pages, options and keys,
// page commands, periods, several days, and the tables. What nobody claims goes to the page as
// WM_COMMAND. Ranges overlap with table entries, so the order of the tests is part of the
// behaviour.
void CKPChildFrame::DispatchMainCommand(UINT nID) {
  CViewCutPage* pPage = GetCurrentCutPage();
  CMainCommandServices& services = GetMainCommandServices();
  switch (nID) {
    case 30018: return;
    case 29882: SendKey(pPage, VK_DELETE); return;
    case 30022: OpenCommSettings(); return;
    case 30020: ShowTipOfTheDay(); return;
    case 30016:
    case 30021: CheckForUpdateNow(); return;
    case 30121: OpenPageByTemplate(30121, TRUE); return;
    default: break;
  }
  // 30121 has its own case above; the remaining ids of this range end here without effect.
  if (nID >= 30112 && nID <= 30122) return;
  if (nID >= 29795 && nID <= 29799) {
    OnBarCommand(nID);
    return;
  }
  // Marks the ids that open a menu page. They skip the range tests and tables below and are still
  // passed to the page at the end.
  BOOL bDefault = FALSE;
  switch (nID) {
    case 29887:
    case 29888:
    case 29889: {
      char text[32];
      // Builds the text for the menu page: 29887 gives "130;768", 29888 gives "130;256" and 29889
      // gives "130;512".
      std::snprintf(text, sizeof text, "%i;%i", 130, nID == 29887 ? 768 : nID == 29888 ? 256 : 512);
      services.OpenMenuPage(text);
      bDefault = TRUE;
      break;
    }
    case 29891:
    case 29892:
    case 29893: {
      char text[32];
      // The second number follows the id: 29891 gives "96;48" and 29893 gives "96;50".
      std::snprintf(text, sizeof text, "%i;%i", 96, 48 + int(nID - 29891));
      services.OpenMenuPage(text);
      bDefault = TRUE;
      break;
    }
    default: break;
  }
  if (!bDefault && nID >= 29801 && nID <= 29823) {
    // FALSE does not mean unknown: it lets an id of this range go on to the formula and window
    // tables.
    if (OnOptionOrKeyCommand(nID, pPage)) return;
  }
  // These commands are the page's own, so they are passed on unchanged and the tables are not
  // consulted.
  if (!bDefault && nID >= 30081 && nID <= 30111) {
    if (pPage) pPage->SendMessage(WM_COMMAND, nID, 0);
    return;
  }
  if (!bDefault && nID >= 29843 && nID <= 29853) {
    OnPeriodCommand(nID, pPage);
    return;
  }
  // With the grid setting the days are shown by the multi-chart page, which the table code opens.
  // The test must stand before the next one, which would claim the same ids.
  if (!bDefault && nID >= 29937 && nID <= 29947 && MultiDayOpensGrid()) {
    OnTableCommand(nID, pPage);
    return;
  }
  // 29858 comes here whatever the setting says; the other ids arrive only when the grid is not
  // wanted.
  if (!bDefault && (nID == 29858 || (nID >= 29937 && nID <= 29947))) {
    if (pPage) services.RunPageOperation(pPage, "multi day", nID);
    return;
  }
  if (!bDefault && OnTableCommand(nID, pPage)) return;
  // Every other id goes to the page as the same command.
  if (pPage) pPage->SendMessage(WM_COMMAND, nID, 0);
}

// Shows or hides the bars of the main frame; each case derives the new state from what is visible
// now.
void CKPChildFrame::OnBarCommand(UINT nID) {
  CMainFrame* pMain = GetMainFrame();
  switch (nID) {
    case 29796: ToggleMainBar(29796); break;
    case 29797:
      if (pMain) pMain->ToggleDrawToolBar();
      break;
    case 29798: {
      CWnd* pTicker = GetNewsTickerWindow();
      CWnd* pStatus = GetDataSideServices().GetStatusWindow();
      // The ticker is switched only together with a status window; without either nothing changes
      // and nothing is stored.
      if (!pTicker || !pStatus || !::IsWindow(pTicker->GetSafeHwnd())) break;
      // Read before ShowWindow, because the same value is needed for the stored setting
      // afterwards.
      const BOOL bShow = !pTicker->IsWindowVisible();
      pTicker->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
      // Sent after the ticker has changed, so the status window can arrange itself for the new
      // state; the zero arguments carry no real size.
      if (::IsWindow(pStatus->GetSafeHwnd())) pStatus->SendMessage(WM_SIZE, 0, 0);
      // The stored 5 and 0 equal SW_SHOW and SW_HIDE.
      AfxGetApp()->WriteProfileInt("system", "\xB9\xF6\xB6\xAF\xCC\xF5\xCA\xC7\xB7\xF1\xCF\xD4\xCA\xBE", bShow ? 5 : 0);  // 滚动条是否显示
      break;
    }
    case 29799: ToggleMainBar(kStatusBarId); break;
    default: break;  // 29795: nothing
  }
}

// Tables A, B, C, G and J of the range 29801-29823; FALSE when the id goes on.
BOOL CKPChildFrame::OnOptionOrKeyCommand(UINT nID, CViewCutPage* pPage) {
  CMainCommandServices& services = GetMainCommandServices();
  switch (nID) {
    case 29801:
      // The option bit is the state itself: it is flipped here and takes effect through
      // ApplySettings.
      if (Options() && Options()->TestOptionBits(kOptionCrosshair)) ClearOptions(kOptionCrosshair);
      else SetOptions(kOptionCrosshair);
      ApplySettings();
      return TRUE;
    case 29802:
      GetMainCommandServices().RunPageOperation(pPage, "window tabs", nID);
      return TRUE;
    case 29803:
      // The same command starts and stops the turning. The name of the operation is chosen from
      // the page's present state, where 1 means it is running.
      if (pPage) services.RunPageOperation(pPage, services.GetAutoTurnState(pPage) == 1 ? "auto turn off" : "auto turn on", nID);
      return TRUE;
    case 29806:
      // Tab is sent only to a report page; elsewhere the command is swallowed.
      if (pPage && IsKindOfClassName(pPage, "CViewReport")) SendKey(pPage, VK_TAB);
      return TRUE;
    case 29812:
      // The second argument is the state wanted next: 0 while the alarm is on and 1 while it is
      // off.
      OnCompileData(40, IsAlarmOn() ? 0 : 1);
      return TRUE;
    case 29813: OnCompileData(42, 0); return TRUE;
    case 29814: OnCompileData(41, 1); return TRUE;
    case 29808: return FALSE;  // the formula table
    case 29820:
    case 29821:
    case 29822:
    case 29823: {
      if (!pPage) return TRUE;
      // Indexed by nID - 29820, so 29820 sends 4 and 29823 sends 3. The number travels in wParam
      // of the double click, where the button state usually stands.
      static const WPARAM kButtons[] = {4, 5, 2, 3};
      // Tells the handler that this double click comes from a command. It must be reset right
      // after, or the next real click would be taken for one too.
      SyntheticKeyFlag() = 1;
      pPage->SendMessage(WM_LBUTTONDBLCLK, kButtons[nID - 29820], 0);
      SyntheticKeyFlag() = 0;
      return TRUE;
    }
    case 29809:
    case 29810:
    case 29811:
    case 29815:
    case 29818:
    case 29804: return FALSE;  // the window table
    default: return TRUE;       // 29805, 29807, 29816, 29817, 29819: nothing
  }
}

// Turns a period command into a key message for a chart page. When the present page shows no
// chart, one is opened for the current security first, and the key then goes to the page that came
// up.
void CKPChildFrame::OnPeriodCommand(UINT nID, CViewCutPage* pPage) {
  if (nID == 29843) {
    // The id travels in the high word and the tag in the low word: 29843 is 0x7493, so lParam is
    // 0x74930000 combined with the tag. Pages of a kind other than 105 ignore the command.
    if (pPage && PageKind(pPage) == 105) SendKey(pPage, VK_F5, LPARAM((29843u << 16) | PeriodKeyTag()));
    return;
  }
  if (!pPage) return;
  CMainCommandServices& services = GetMainCommandServices();
  if (nID == 29852) {
    const int nAnswer = services.RunMultiDayPrompt(this);
    // Both 0 and IDOK let the command continue; any other answer cancels it before a page is
    // opened.
    if (nAnswer != 0 && nAnswer != IDOK) return;
  }
  // Remembered so that the end of the method can tell whether the chart came up in another page
  // and the title has to follow.
  CViewCutPage* const pFirstPage = pPage;
  if (!services.IsChartDisplay(pPage)) {
    // Taken before the new page opens, while this frame's security is still the one the command
    // was meant for.
    StockRecord* pStock = GetCurrentStock();
    CKPChildFrame* pFrame = OpenPageByTemplate(-1, TRUE);
    if (!pFrame) return;
    CViewCutPage* pNew = pFrame->GetCurrentCutPage();
    if (!pNew) return;
    services.OpenSecurityPageFile(pNew, pStock);
    // The security's chart may come up in a page of its market, which is then the active one:
    // the period goes to the page the user sees.
    CKPChildFrame* pShown = GetActiveChildFrame();
    CViewCutPage* pChart = pShown ? pShown->GetCurrentCutPage() : nullptr;
    // If no active page can be found the key goes to the page just opened.
    pPage = pChart ? pChart : pNew;
  }
  const UINT n = nID - 29843;
  // The period number is the distance from 29843, so 29844 sends 1 and 29853 sends 10 in the high
  // word. OnUpdateMainCommand uses the same distance for its radio mark, so the two must change
  // together.
  SendKey(pPage, VK_F8, LPARAM((n << 16) | PeriodKeyTag()));
  // The main title names the security and the page that shows it now.
  if (pPage != pFirstPage) SetActivePageTitle("", FALSE);
}

// Keeps three things in step: the option bits, the view word and the page. 29925 selects the
// forward view, 29926 the backward view and 29928 none. Choosing 29925 while forward is already on
// switches the adjustment off.
void CKPChildFrame::ApplyExRightsCommand(UINT nID, CViewCutPage* pPage) {
  CMainCommandServices& services = GetMainCommandServices();
  // A multi-chart page applies the command to its charts itself. This branch then records the
  // option bits and leaves the view word alone.
  if (services.IsMultiChartPage(pPage) == 1) {
    services.ApplyMultiChartCommand(pPage, nID);
    // Masks both bits, because the first one is also set in the backward state.
    const BOOL bForwardOn = (OptionWord() & (kOptionExRights | kOptionExRightsBack)) == kOptionExRights;
    if (nID == 29925 && !bForwardOn) {
      SetOptions(kOptionExRights);
      ClearOptions(kOptionExRightsBack);
    } else if (nID == 29926) {
      SetOptions(kOptionExRights | kOptionExRightsBack);
    } else {
      // Reached by 29928 and by 29925 when forward was already on, which makes that item a switch.
      ClearOptions(kOptionExRights | kOptionExRightsBack);
    }
    return;
  }
  if (nID == 29925 && (OptionWord() & (kOptionExRights | kOptionExRightsBack)) == kOptionExRights) {
    // Sent back to this frame as the command for no adjustment, so switching off takes one path
    // whether the user asks for it directly or by repeating 29925.
    SendMessage(WM_COMMAND, 29928, 0);
    return;
  }
  StockRecord* pStock = GetCurrentStock();
  switch (nID) {
    case 29925:
      SetOptions(kOptionExRights);
      ClearOptions(kOptionExRightsBack);
      // The opposite view bit is removed in the same step that sets the new one.
      SetViewFlags((ViewFlags() & ~kViewBackward) | kViewForward);
      break;
    case 29926:
      SetOptions(kOptionExRights | kOptionExRightsBack);
      SetViewFlags((ViewFlags() & ~kViewForward) | kViewBackward);
      break;
    default:
      ClearOptions(kOptionExRights | kOptionExRightsBack);
      SetViewFlags(ViewFlags() & ~(kViewForward | kViewBackward));
      break;
  }
  // The last argument is 0 for no adjustment and 1 for either direction. A page that is no
  // ex-rights view reaches the call as null.
  ApplyExRightsToView(dynamic_cast<CExRightsView*>(pPage), pStock ? &pStock->m_Key : nullptr, nID == 29928 ? 0 : 1);
  if (pPage) pPage->Invalidate(FALSE);
}

// Switches by the option bit. Entering changes the style and maximises before the bars are hidden;
// leaving brings the bars back first and restores the style after.
void CKPChildFrame::OnFullScreenCommand() {
  CFrameWnd* pMain = MainFrameWnd();
  if (!pMain) return;
  if (!(OptionWord() & kOptionFullScreen)) {
    GetMainCommandServices().ShowFullScreenNotice(pMain);
    SetOptions(kOptionFullScreen);
    SetFrameStyle(pMain, kFullScreenStyle);
    pMain->ShowWindow(SW_SHOWMAXIMIZED);
    CControlBar* pBar = MainBar(pMain, kStatusBarId);
    // The status bar remains in full screen, so it is shown even if the user had hidden it. It is
    // then passed on as the bar to spare.
    if (pBar && !IsBarVisible(pBar)) pMain->ShowControlBar(pBar, TRUE, FALSE);
    HideBarsForFullScreen(pMain, pBar);
  } else {
    ClearOptions(kOptionFullScreen);
    ShowBarsAfterFullScreen(pMain);
    SetFrameStyle(pMain, kWindowedStyle);
    pMain->ShowWindow(SW_SHOWNORMAL);
    // Passing through the normal state makes this a real change of state, so the maximised size is
    // worked out anew for the restored style.
    pMain->ShowWindow(SW_SHOWMAXIMIZED);
  }
  if (CWnd* pStatus = GetDataSideServices().GetStatusWindow(); pStatus && ::IsWindow(pStatus->GetSafeHwnd()))
    pStatus->SendMessage(WM_SIZE, 0, 0);
}

// Adds the current security to the block in use or removes it when it is there. The file is read
// anew each time and written back whole, and nothing is written when it could not be understood.
void CKPChildFrame::ToggleWatchListEntry() {
  StockRecord* pStock = GetCurrentStock();
  CPublicData* pData = GetPublicData();
  if (!pStock || !pData) return;
  CString strBlock = pData->GetCurrentText();
  // The public data's current text names the block; without one the watch list is used.
  if (strBlock.IsEmpty()) strBlock = TEXT_WATCH_LIST;
  const CString strPath = GetPathOfType(PATH_BLOCK) + strBlock + ".blk";
  std::vector<StockKey> keys;
  // Stopping here protects the file: writing the empty key list of a failed read would lose its
  // content.
  if (ReadWatchListKeys(strBlock, strPath, keys) == WatchListRead::kDamaged) {
    CString strLine;
    strLine.Format("block file %s is damaged (no block of keys): left as it is, %s not added or removed",
                   strPath.GetString(), pStock->GetCode().GetString());
    WriteQuelboError(kMainCommandSource, __LINE__, strLine);
    return;
  }
  // Every other entry stays, also those the security list does not know.
  const auto found = std::find(keys.begin(), keys.end(), pStock->m_Key);
  // Removes the one entry found; a new security is added at the end, so the order of the others
  // does not change.
  if (found != keys.end()) keys.erase(found);
  else keys.push_back(pStock->m_Key);
  // The public data writes beside the old file and puts it in place only when complete.
  if (!pData->ReplaceBlockKeys(strBlock, keys)) return;
  // Reached only after the file was replaced, so the code set in memory is not reloaded for a
  // change that did not happen.
  GetDataSideServices().LoadWatchListCodeSet();
}

void CKPChildFrame::ReinitialiseData() {
  // Without the quotes connection the old data is all the program has: it stays.
  if (!GetMarketConnected(CONNECTION_QUOTES)) {
    WriteQuelboError(kMainCommandSource, __LINE__, TEXT_REINIT_OFFLINE);
    return;
  }
  // The old data goes before the transfers that bring the new data are started, which is why the
  // connection is tested above.
  DeleteDirectoryTree(GetPathOfType(PATH_INIT_DAT));
  StartInitTransfer(2, 0x102);
  CCommDataManager* pManager = GetCommDataManager();
  int nConnections = 0;
  for (int nId = 1; nId <= 6; ++nId)
    if (pManager->GetConnection(nId)) ++nConnections;
  // With a single connection the transfer already started is the one to run; the loop below is for
  // installations with several.
  if (nConnections < 2) return;
  // A transfer is started for each of these login types that has a connection; the others are
  // passed over.
  for (WORD wType : {WORD(0x10B), WORD(0x108), WORD(0x109), WORD(0x107), WORD(0x10A)})
    if (pManager->GetConnectionByLoginType(wType)) StartInitTransfer(2, wType);
}

// Needs a quotes connection with a handle that is connected. A lost link is reported to the user,
// while a missing connection or interface ends the command quietly.
void CKPChildFrame::ShowConnectionMonitor() {
  CCommConnection* pQuotes = GetCommDataManager()->GetConnection(CONNECTION_QUOTES);
  if (!pQuotes) return;
  if (!pQuotes->GetHandle() || !pQuotes->IsConnected()) {
    GetMainCommandServices().ShowMessage(this, TEXT_LINK_DOWN, TEXT_CAPTION, MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (!pQuotes->GetInterface()) return;
  // The connection's handle, the request dispatcher's test-record switch and the parent.
  CPtrArray entries;
  // The receiver gets a bare array of pointers, so the order of these three entries is the
  // agreement between the two sides and must not change.
  entries.Add(pQuotes->GetHandle());
  entries.Add(GetRequestTestRecordSwitch());
  entries.Add(GetSafeHwnd());
  // The address of the array is passed in the place of a window handle, with 5 telling the
  // receiver how to read it. The array is local and ceases to exist when this method returns.
  pQuotes->GetInterface()->SetCommOptions(nullptr, nullptr, reinterpret_cast<HWND>(&entries), 5, nullptr);
}

// The dialog fills the block and the method puts a request header in front of it. Any answer other
// than IDOK sends nothing.
void CKPChildFrame::ChangePassword() {
  CCommConnection* pQuotes = GetCommDataManager()->GetConnection(CONNECTION_QUOTES);
  // Without a quotes connection the dialog starts with an empty user name.
  const CString strUser = pQuotes ? CString(pQuotes->Block().user) : CString();
  BYTE block[192] = {};
  if (GetMainCommandServices().RunChangePassword(this, strUser, block) != IDOK) return;
  // 228 bytes are the 192 of the block and 36 for the header. If the header or the block changes
  // its size, this number has to change with it, since the whole array is sent.
  BYTE request[228] = {};
  RequestHeader header{};
  header.m_wType = 0x010C;
  header.m_cSequence = NextPacketSequence(1);
  header.m_lRequester = GetFrameRequesterKey(this);
  header.m_nCount = 25;
  std::memcpy(request, &header, sizeof header);
  std::memcpy(request + sizeof header, block, sizeof block);
  SendRequest(request, sizeof request, 2, 1);
}

void CKPChildFrame::RestoreDefaultTemplates() {
  const CString strFolder = GetPathOfType(PATH_SETTING);
  BOOL bDone = TRUE;
  // Both files are tried even if the first copy fails; one failure is enough for the message to
  // report the whole as failed.
  for (LPCSTR pszName : {"ColorTempl.cfg", "FontTempl.cfg"}) {
    const CString strFile = strFolder + pszName;
    // FALSE allows CopyFile to overwrite the present file. The backup remains, so the command can
    // be repeated.
    if (!::CopyFile(strFile + ".bak", strFile, FALSE)) bDone = FALSE;
  }
  CString strCaption;
  if (CWnd* pMain = AfxGetMainWnd()) pMain->GetWindowText(strCaption);
  GetMainCommandServices().ShowMessage(this, bDone ? TEXT_RESTORED : TEXT_RESTORE_FAILED, strCaption, MB_OK);
}

// Opens the report template and starts the analysis the command stands for, with the parameters of
// the page the command came from. A grid class known to the program is shown in the page's table;
// otherwise the general page operation takes over.
void CKPChildFrame::OpenReportAnalysis(UINT nID, CViewCutPage* pPage) {
  if (!pPage) return;
  PageParams params{};
  // Copied by value before the new page opens, so later changes of the old page cannot affect the
  // report.
  if (PageParams* pCurrent = pPage->GetPageParams()) params = *pCurrent;
  CKPChildFrame* pFrame = OpenPageByTemplate(26024, TRUE);
  if (!pFrame) return;
  const int nKind = ReportKindOf(nID);
  // 29917 arrives here without a kind, so its page is opened and left as it came up.
  if (nKind == 0) return;
  params.type = nKind;
  // The ids of these commands lie below 32768 and therefore fit into the short.
  params.tail[0] = static_cast<short>(nID);
  // The analysis report reads its command from the third field.
  const INT32 nCommand = INT32(nID);
  std::memcpy(reinterpret_cast<BYTE*>(&params) + 8, &nCommand, sizeof nCommand);
  CViewCutPage* pNew = pFrame->GetCurrentCutPage();
  // For 29872 the new page keeps its own parameters; the prepared ones reach only the analysis
  // table below.
  if (nID != 29872 && pNew) pNew->SetPageParams(&params);
  pFrame->ActivateFrame(-1);
  // A report whose grid is in the program opens in the page's analysis table.
  const LPCSTR pszGrid = AnalysisGridOfKind(nKind);
  // The class is looked up by its name at run time, so a grid that is not registered in the
  // program leads to the operation below instead of a failure.
  if (pNew && pszGrid && CRuntimeClass::FromName(pszGrid)) {
    pNew->ShowAnalysisTable(&params);
    return;
  }
  GetMainCommandServices().RunPageOperation(pNew, "report analysis", nID);
}

// Tables D to K; FALSE when the id reaches the default.
BOOL CKPChildFrame::OnTableCommand(UINT nID, CViewCutPage* pPage) {
  CMainCommandServices& services = GetMainCommandServices();
  for (const FormulaRow& row : kFormulaRows) {
    if (nID < row.nFirst || nID > row.nLast) continue;
    if (nID == 29869) {
      // The status window is notified before the alarm monitor's window opens; this applies to
      // 29869 alone.
      if (CWnd* pStatus = GetDataSideServices().GetStatusWindow(); pStatus && ::IsWindow(pStatus->GetSafeHwnd()))
        pStatus->SendMessage(g_nMsgCompileData, 1, 0);
    }
    void* pWindow = services.OpenFormulaWindow(row.dwType, row.pszPrompt, this, 0);
    if (!pWindow) {
      // These windows are the formula component's: the user learns that the installed one has
      // none for this command (系统测试 among them), or that the component did not load.
      const BOOL bLoaded = GetFormulaDllLoader().IsLoaded();
      if (!bLoaded) WriteQuelboError(kMainCommandSource, __LINE__, "the formula component did not load");
      services.ShowMessage(this, bLoaded ? TEXT_NO_FORMULA_WINDOW : TEXT_NO_FORMULA_COMPONENT, TEXT_CAPTION,
                           MB_OK | MB_ICONINFORMATION);
    }
    // The frame passes the selection's and the alarm monitor's notices on to their windows.
    if (pWindow && row.dwType == 0x900) SetStockSelectionWindow(static_cast<CWnd*>(pWindow));
    if (pWindow && row.dwType == 0xE00) AlarmMonitorWindow() = static_cast<CWnd*>(pWindow);
    // Done for the selection commands whether or not the window came up.
    if (row.dwType == 0x900) FocusWindowAfterMain();
    return TRUE;
  }
  for (const WindowRow& row : kWindowRows) {
    if (row.nID != nID) continue;
    // The result is TRUE without a look at the outcome, so the page does not receive the command a
    // second time.
    services.OpenWindow(nID, row.pszClass, this);
    return TRUE;
  }
  switch (nID) {
    case 29925:
    case 29926:
    case 29928: ApplyExRightsCommand(nID, pPage); return TRUE;
    case 29929: {
      const DWORD dwView = ViewFlags();
      // Steps through three states: from none to forward with 29925, from forward to backward with
      // 29926, and from backward to none with 29928.
      SendMessage(WM_COMMAND, (dwView & kViewForward) ? 29926 : (dwView & kViewBackward) ? 29928 : 29925, 0);
      return TRUE;
    }
    case 30066: ImportBlockFromText(); return TRUE;
    case 29863: SendKey(pPage, VK_DELETE); return TRUE;
    case 29975: SendKey(pPage, VK_UP); return TRUE;
    case 29976: SendKey(pPage, VK_DOWN); return TRUE;
    case 29977: SendKey(pPage, VK_LEFT); return TRUE;
    case 29978: SendKey(pPage, VK_RIGHT); return TRUE;
    case 29979: SendKey(pPage, VK_PRIOR); return TRUE;
    case 29980: SendKey(pPage, VK_NEXT); return TRUE;
    case 29981:
      // The page keeps this 0x8000 among its state flags: OnUpdateMainCommand tests the same bit
      // for the item's check mark.
      if (pPage) pPage->SendMessage(WM_USER + 101, 0x8000, 0);
      return TRUE;
    case 30009:
      // The menu page is a view of its own and understands the escape key; any other page gets the
      // named operation.
      if (CWnd* pView = GetCurrentView(); IsKindOfClassName(pView, "CViewMenuPage")) SendKey(pView, VK_ESCAPE);
      else if (pPage) services.RunPageOperation(pPage, "escape", nID);
      return TRUE;
    case 30014: SendKey(pPage, VK_F10, 0x1000); return TRUE;
    // Return goes to the frame's current view, which need not be a cut page.
    case 30015: SendKey(GetCurrentView(), VK_RETURN); return TRUE;
    case 30017:
      if (CWnd* pView = GetCurrentView(); IsKindOfClassName(pView, "CViewMenuPage")) SendKey(pView, VK_ESCAPE);
      else if (pPage) ActivatePreviousPage();
      return TRUE;
    case 30033:
      // Runs under the id 27442 and not under the command's own id.
      if (pPage) services.RunPageOperation(pPage, "column settings", 27442);
      return TRUE;
    case 30050:
      // Lets the receiver tell this return key from one pressed by the user; compare 30015, which
      // sends the key without the mark.
      SyntheticKeyFlag() = 1;
      SendKey(pPage, VK_RETURN);
      SyntheticKeyFlag() = 0;
      return TRUE;
    case 29974: {
      if (!pPage) return TRUE;
      // Both bits change together, and the bar is then shown or hidden by reading the word back.
      if (OptionWord() & kOptionRightBar) ClearOptions(kOptionRightBar | kOptionRightBarShown);
      else SetOptions(kOptionRightBar | kOptionRightBarShown);
      ShowRightBar((OptionWord() & kOptionRightBar) != 0);
      return TRUE;
    }
    case 29996: OnFullScreenCommand(); return TRUE;
    case 29884: {
      CControlBar* pNav = GetNavToolBar(FALSE);
      ShowNavToolBar(!IsBarVisible(pNav));
      return TRUE;
    }
    case 29982:
    case 29983:
    case 29984:
    case 29985:
    case 29986:
    case 29987:
    case 29988:
    case 29989:
    case 29990:
    case 29999:
    case 30001:
    case 30002:
    case 30003:
    case 30044:
    case 30064:
    case 30027:
    case 30028:
    case 30029:
    case 30031:
    case 30032:
    case 29881:
      if (pPage) services.RunPageOperation(pPage, "page", nID);
      return TRUE;
    case 30040:
      if (pPage) pPage->ExportToFile();
      return TRUE;
    case 29927:
      // The ex-rights data of the page's security (on a report page its focus row's) in the
      // one modeless window kept for it.
      if (pPage) pPage->ShowExRightsDialog(0, GetCurrentStock());
      return TRUE;
    case 29877:
    case 29875:
    case 29931:
    case 29932:
    case 30035:
    case 30052:
    // Claimed without an action, so these ids do not fall through to the page.
    case 30056: return TRUE;
    case 29856:
    case 29857:
    case 29937: case 29938: case 29939: case 29940: case 29941: case 29942:
    case 29943: case 29944: case 29945: case 29946: case 29947:
    case ID_RANK_SHSZ:  // 沪深排名: the comprehensive ranking page
    case 29899:
    case 30062:
    case 30054: {
      if (!pPage) return TRUE;
      // The comparison and the search page have templates of their own; the remaining ids of this
      // group share the multi-chart template 29856.
      const int nTemplate = nID == 29899 ? 29899 : nID == 30054 ? 26041 : 29856;
      // The securities of the page the command came from go to the chart panes.
      PageParams source{};
      // Parameters, list and security are collected before the new page opens, because afterwards
      // the current page may be another one.
      if (PageParams* pParams = pPage->GetPageParams()) source = *pParams;
      CPtrArray stocks;
      // Copies the pointers and not the records, so the list survives a change of page while the
      // securities stay shared.
      if (CPtrArray* pList = pPage->GetStockList(0)) stocks.Copy(*pList);
      StockRecord* pStock = GetCurrentStock();
      // The security in focus takes precedence over the one in the page's parameters.
      if (pStock) source.stock = pStock->m_Key;
      CKPChildFrame* pFrame = OpenPageByTemplate(nTemplate, TRUE);
      if (!pFrame) return TRUE;
      CViewCutPage* pNew = pFrame->GetCurrentCutPage();
      auto* pMulti = dynamic_cast<CViewMulti*>(pNew);
      if (pMulti && (nID == 29856 || nID == 29857 || (nID >= 29937 && nID <= 29947))) {
        // When the panes refuse the setup, the general operation gets the same command as a second
        // attempt.
        if (!pMulti->SetUpChartPanes(nID, &source, &stocks)) services.RunPageOperation(pMulti, "set up page", nID);
      } else if (pMulti && nID == 30062) {
        SetUpWatchListCharts(pMulti, source);
      } else if (pNew && nID == 30054) {
        // The search page looks for what the page the command came from showed.
        pNew->SetPageParams(&source);
      } else if (pNew && nID == 29899) {
        SetUpComparison(pNew, pStock, pPage);
      } else {
        // Also taken when the opened page is not of the expected class, so pNew may be null here.
        services.RunPageOperation(pNew, "set up page", nID);
      }
      pFrame->ActivateFrame(-1);
      if (nID == 29899) {
        pFrame->SetAllViewsTypeProvider(nullptr);
        // The comparison page is asked for its data after it has been set up and activated.
        pFrame->RefreshPageData();
      }
      return TRUE;
    }
    case 29870:
    case 29872:
    case 29896:
    case 29897:
    case 29913:
    case 29914:
    case 29915:
    case 29916:
    case 29917: OpenReportAnalysis(nID, pPage); return TRUE;
    case 29919:
    case 29920:
    case 29921:
    case 29935:
    case 29936:
      if (CKPChildFrame* pFrame = OpenPageByTemplate(26024, TRUE))
        services.RunPageOperation(pFrame->GetCurrentCutPage(), "report command", nID);
      return TRUE;
    // The focus returns to the main window once the management call is over.
    case 30006: services.OpenFormulaManagement(this); if (CWnd* pMain = AfxGetMainWnd()) pMain->SetFocus(); return TRUE;
    case 29883: OpenSystemSettings(10091); return TRUE;
    case 29885: OpenSystemSettings(10021); return TRUE;
    case 30000: OpenSystemSettings(130); return TRUE;
    case 29993: OpenSystemSettings(30853); return TRUE;
    case 29930:
      // The command only brings back a progress window that already exists; it does not start a
      // connection.
      if (CWnd* pProgress = ConnectProgressWindow(); pProgress && ::IsWindow(pProgress->GetSafeHwnd()))
        pProgress->ShowWindow(SW_SHOW);
      return TRUE;
    case 30049: {
      CMenu menu;
      // Evaluated from left to right: a menu that cannot be created or filled, or has no items,
      // leads to the log entry instead of an empty popup.
      if (!menu.CreatePopupMenu() || !BuildHKRankingMenu(&menu) || menu.GetMenuItemCount() == 0) {
        WriteQuelboError(kMainCommandSource, __LINE__, TEXT_NO_HONG_KONG);
        return TRUE;
      }
      CPoint point;
      ::GetCursorPos(&point);
      // The menu opens at the cursor, so the command suits a tool-bar button as well as a menu
      // item.
      TrackFramePopup(menu, point, TPM_RIGHTBUTTON);
      return TRUE;
    }
    case 29997: ToggleWatchListEntry(); return TRUE;
    case 29894: ReinitialiseData(); return TRUE;
    case 30004:
    case 30046: ConnectMainStation(); return TRUE;
    case 30005: DisconnectAll(); return TRUE;
    case 30034: services.OpenWindow(nID, "CDlgInfoGrade", this); return TRUE;
    case 29933: ShowConnectionMonitor(); return TRUE;
    case 30057: ChangePassword(); return TRUE;
    case 30025: services.StartDataDownload(); return TRUE;
    case 30026: {
      CDownloadData sheet(TEXT_DATA_MANAGEMENT, new CDataBuildData, this);
      sheet.DoModal();
      return TRUE;
    }
    case 30019: {
      StockRecord* pStock = GetCurrentStock();
      // The dialog is given a pointer to the key inside the security's record, or null without a
      // security.
      CDlgFinanceExRight dialog(this, 0, pStock ? &pStock->m_Key : nullptr);
      dialog.DoModal();
      return TRUE;
    }
    case 30055: {
      // The info site's download component works for this page window; an installation
      // without the component is told so in the run log.
      CDownloadDllLoader* pLoader = GetDownloadDll();
      if (!pLoader) {
        WriteQuelboError(kMainCommandSource, __LINE__, TEXT_NO_DOWNLOAD_COMPONENT);
        return TRUE;
      }
      DownloadJobRecord job;
      // This frame's window is named as the job's main window.
      job.hMainWnd = GetSafeHwnd();
      job.kind = 0x800000;
      pLoader->OperatorA(&job);
      return TRUE;
    }
    case 30063: RestoreDefaultTemplates(); return TRUE;
    default: return FALSE;
  }
}

// ---------------------------------------------------------------------------------------------
// Item state

void CKPChildFrame::OnUpdateMainCommand(CCmdUI* pCmdUI) {
  const UINT nID = pCmdUI->m_nID;
  CViewCutPage* pPage = GetCurrentCutPage();
  if (!pPage) {
    switch (nID) {
      case 29797:
      case 29894:
      case 29925:
      case 29926:
      case 29928:
      case 29998:
      case 30009:
      case 30012:
      case 30013:
      case 30014:
      case 30017:
      // Without a page these items stay usable; the other ids go on to the rules below, which
      // allow for the missing page.
      case 30045: pCmdUI->Enable(TRUE); return;
      default: break;
    }
  } else if (pPage->OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, pCmdUI, nullptr)) {
    return;
  }
  CMainCommandServices& services = GetMainCommandServices();
  CFrameWnd* pMain = MainFrameWnd();
  CMainFrame* pMainFrame = GetMainFrame();
  // 0 stands for no page, 4 and 5 for a chart, and a negative number for a page that does not tell
  // its kind.
  const int nChartKind = pPage ? services.GetChartKind(pPage) : 0;
  const BOOL bChart = nChartKind == 4 || nChartKind == 5;
  // A page that does not tell its chart kind keeps the items that depend on it as they are.
  const BOOL bKindKnown = nChartKind >= 0;
  // The common rule of the chart items: usable on kinds 4 and 5, unusable on other known kinds,
  // and untouched without a page or a known kind.
  auto lastRule = [&] {
    if (!pPage || !bKindKnown) return;
    pCmdUI->Enable(bChart);
    if (bChart && nID == 29981) pCmdUI->SetCheck(pPage->TestStateFlags(0x8000) ? 1 : 0);
  };
  const DWORD dwOptions = OptionWord();
  switch (nID) {
    case 29796: {
      CControlBar* pBar = pMain ? pMain->GetControlBar(29796) : nullptr;
      pCmdUI->SetCheck(IsBarVisible(pBar) ? 1 : 0);
      return;
    }
    case 29797:
      pCmdUI->SetCheck(pMainFrame && IsBarVisible(pMainFrame->GetDrawToolBar()) ? 1 : 0);
      return;
    case 29798: {
      CWnd* pTicker = GetNewsTickerWindow();
      if (!pTicker || !GetDataSideServices().GetStatusWindow()) return;
      CControlBar* pBar = MainBar(pMain, kStatusBarId);
      // The item depends on the status bar: while that is hidden it is disabled, and the check
      // mark below is cleared as well.
      pCmdUI->Enable(IsBarVisible(pBar));
      pCmdUI->SetCheck(IsBarVisible(pBar) && pTicker->IsWindowVisible() ? 1 : 0);
      return;
    }
    case 29799: {
      CControlBar* pBar = MainBar(pMain, kStatusBarId);
      pCmdUI->SetCheck(IsBarVisible(pBar) ? 1 : 0);
      return;
    }
    case 29801:
      if (!pPage || !bKindKnown) return;
      pCmdUI->Enable(bChart);
      // The mark is set only while the item is enabled; elsewhere the crosshair option has no
      // visible effect to report.
      if (bChart) pCmdUI->SetCheck((dwOptions & kOptionCrosshair) ? 1 : 0);
      return;
    case 29802: pCmdUI->SetCheck(pMain ? 1 : 0); return;
    case 29803:
      // The turn pages a page object (a chart); a page without one (a report) has nothing to turn.
      pCmdUI->Enable(pPage && pPage->GetCurrentPage() ? TRUE : FALSE);
      pCmdUI->SetText(pPage && services.GetAutoTurnState(pPage) == 1 ? TEXT_STOP_AUTO_TURN : TEXT_AUTO_TURN);
      return;
    case 29812: pCmdUI->SetCheck(IsAlarmOn() ? 1 : 0); return;
    case 29856:
    case 29857:
      // A page of kind 144 disables the item outright, before the chart rule is asked.
      if (pPage && PageKind(pPage) == 144) pCmdUI->Enable(FALSE);
      else lastRule();
      return;
    case 29858: BuildMultiDayMenu(pCmdUI); return;
    // The ranking menus: the report's ranking items, and the market menus of every group.
    case 30036:
    case 30037:
    case 30048: BuildRankingMenuItems(pCmdUI); return;
    case 30047: BuildMarketGroupMenu(pCmdUI); return;
    case 29862:
    case 29863:
    case 29874:
    case 29924:
    case 29981: lastRule(); return;
    case 29873: pCmdUI->Enable(GetCurrentStock() != nullptr); return;
    case 29883: return;
    case 29884: {
      pCmdUI->SetCheck(IsBarVisible(GetNavToolBar(FALSE)) ? 1 : 0);
      return;
    }
    case 29925:
      // Both bits are masked, so the forward item loses its mark when the backward view sets the
      // second bit too.
      pCmdUI->SetCheck((dwOptions & (kOptionExRights | kOptionExRightsBack)) == kOptionExRights ? 1 : 0);
      return;
    // The second bit alone is enough, since ApplyExRightsCommand sets it only together with the
    // first.
    case 29926: pCmdUI->SetCheck((dwOptions & kOptionExRightsBack) ? 1 : 0); return;
    case 29928: pCmdUI->SetCheck((dwOptions & kOptionExRights) ? 0 : 1); return;
    case 29974: {
      auto* pBar = dynamic_cast<CDlgToolBarBase*>(GetRightBar());
      // The bar's own state is preferred because it may have been changed by other means; the
      // option bit serves while no such bar exists.
      const BOOL bShown = pBar ? pBar->IsOpened() : (dwOptions & kOptionRightBar) != 0;
      pCmdUI->SetText(bShown ? TEXT_HIDE_RIGHT_BAR : TEXT_SHOW_RIGHT_BAR);
      return;
    }
    case 29996: pCmdUI->SetText((dwOptions & kOptionFullScreen) ? TEXT_FULL_SCREEN_OFF : TEXT_FULL_SCREEN_ON); return;
    case 30005: {
      // Also while a connection is still being tried: the user may stop the attempts.
      CCommDataManager* pManager = GetCommDataManager();
      BOOL bOn = pManager->GetConnectedCount() > 0;
      // Runs only while no connection is up, and ends at the first entry with a running timer.
      for (int nId = 1; nId <= 6 && !bOn; ++nId)
        if (CommThreadData* pEntry = pManager->GetEntry(nId)) bOn = pEntry->m_nTimerId != 0;
      pCmdUI->Enable(bOn);
      return;
    }
    case 30012: pCmdUI->Enable(!(pPage && PageKind(pPage) == 144)); return;
    case 30013: pCmdUI->Enable(pPage != nullptr); return;
    case 30014: {
      if (pPage && PageKind(pPage) == 144) {
        pCmdUI->Enable(FALSE);
        return;
      }
      StockRecord* pStock = GetCurrentStock();
      const WORD wType = pStock ? pStock->m_Key.m_wMarketType : 0;
      // Within the groups 0x110x and 0x120x the last digit decides: 0x1101 enables the item and
      // 0x1100 disables it. Other types, and a page without a security, enable it.
      if ((wType & 0xFFF0) == 0x1100 || (wType & 0xFFF0) == 0x1200) pCmdUI->Enable((wType & 0x000F) != 0);
      else pCmdUI->Enable(TRUE);
      return;
    }
    case 30024: {
      // The star field plots the securities around a share: an index or a security of another
      // group has no such field.
      StockRecord* pStock = GetCurrentStock();
      const WORD wType = pStock ? pStock->m_Key.m_wMarketType : 0;
      // Without a security the type is 0, which fails the first test, so the item is disabled.
      pCmdUI->Enable((wType & 0xF000) == 0x1000 && !IsStockIndexType(wType));
      return;
    }
    case 30040: {
      const int k = pPage ? PageKind(pPage) : 0;
      // The list of page kinds the export is offered for. Without a page the kind is 0, which is
      // not among them.
      pCmdUI->Enable((k >= 16 && k <= 40) || k == 96 || k == 105 || k == 117 || (k >= 130 && k <= 133) ||
                     k == 153 || (k >= 161 && k <= 163));
      return;
    }
    case 30070:
      if (bKindKnown) pCmdUI->Enable(nChartKind >= 3 && nChartKind <= 9);
      return;
    case 30071:
      if (bKindKnown) pCmdUI->Enable(bChart);
      return;
    default: break;
  }
  if (nID >= 29844 && nID <= 29853) {
    // The reverse of the number sent by OnPeriodCommand: 29848 is marked while the page's period
    // is 5. 29843 lies outside the range and gets no mark.
    pCmdUI->SetRadio(pPage && pPage->GetPeriod() == int(nID - 29843));
    return;
  }
  if (nID >= 29937 && nID <= 29947) {
    // Several days can be shown from kinds 3, 4 and 15, which differs from the chart rule used
    // above.
    if (bKindKnown) pCmdUI->Enable(nChartKind == 3 || nChartKind == 4 || nChartKind == 15);
    return;
  }
  if (nID >= 30082 && nID <= 30110 && pPage && bKindKnown) pCmdUI->Enable(bChart);
}

void CKPChildFrame::BuildMultiDayMenu(CCmdUI* pCmdUI) {
  // The menu is present only while a popup is being filled; an update for a tool-bar button comes
  // without one and must not build anything.
  if (!pCmdUI->m_pMenu) return;
  GetMainCommandServices().RunPageOperation(GetCurrentCutPage(), "multi day menu", 29858);
}

// Replaces the content of the current page by an index page, keeping the parameters that are not
// set here.
void CKPChildFrame::OnIndexPageCommand(UINT nID) {
  CViewCutPage* pView = GetCurrentCutPage();
  if (nID < 28465 || nID > 28483 || !pView) return;
  PageParams params{};
  if (const PageParams* pCurrent = pView->GetPageParams()) params = *pCurrent;
  // The distance 28449 maps the commands 28465 to 28483 to the page types 16 to 34.
  params.type = static_cast<int>(nID) - 28449;
  // If there is no index for the type, the security from the old parameters stays.
  if (const StockRecord* pIndex = GetIndexStockOfKind(params.type)) params.stock = pIndex->m_Key;
  pView->CreateCutPage(&params, 1, 1, 0, 0);
  // The page has been created anew and is laid out at once; the empty rectangle carries no size of
  // its own.
  pView->Layout(CRect(0, 0, 0, 0), -1);
}
