#include "app/bars/DialogBarMap.h"
#include "app/bars/DlgToolBarInfoTree.h"
#include "frames/DataSide.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "app/mainframe/MainFrame.h"
#include "core/base/RegisteredMessages.h"
#include "views/info/DlgPrompt.h"
#include "views/pagefiles/PageConfig.h"
#include "chartlib/data/PageFrame.h"
#include "chartlib/data/RequestDispatcher.h"
#include "core/connections/CommDataManager.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/HiddenStocks.h"
#include "core/settings/IniSettings.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/MarketInitWorker.h"
#include "core/base/Paths.h"
#include "core/securities/StockManager.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "app/mainframe/MainMenuBuilders.h"
#include "app/startup/app/StartupTrace.h"
#include "charts/techchart/CostDistribution.h"
#include "grid/ColumnCatalogue.h"
#include "datastore/dialogs/KeyboardWizardHook.h"
#include "datastore/download/DownloadNotice.h"
#include "frames/DataSideServices.h"
#include "frames/FormulaShell.h"
#include "formula/batch/JobDataServices.h"
#include "frames/KeyboardWizard.h"
#include "tools/common/DlgCalcProgress.h"
#include "frames/HisMainWnd.h"
#include "frames/KPChildFrame.h"
#include "chartlib/data/RequestDispatcher.h"
#include "frames/LocalDataInterface.h"
#include "frames/comm/RequestSender.h"
#include "core/connections/DataWindowRegistry.h"
#include "frames/comm/RequestSender.h"
#include "tools/analysis/DlgUniteAnalysis.h"

namespace {

// A server's notice in a download dialog: the notice window, freed when it is closed.
class CDownloadNotice : public CDlgPrompt {
 public:
  CDownloadNotice(CWnd* pOwner, LPCSTR pszText) : CDlgPrompt(pOwner, pszText, &m_pSelf) { m_pSelf = this; }

 private:
  CDlgPrompt* m_pSelf = nullptr;
};

CWnd* OpenDownloadNotice(CWnd* pOwner, LPCSTR pszText) {
  auto* pNotice = new CDownloadNotice(pOwner, pszText);
  if (!pNotice->Create()) {
    delete pNotice;
    return nullptr;
  }
  pNotice->CenterWindow(pOwner);
  pNotice->ShowWindow(SW_SHOW);
  return pNotice;
}

BYTE s_bStartupDone = 0;
bool s_bFirstFramePainted = false;
bool s_bWizardListOwed = false;
bool s_bPagesOwed = false;
HWND s_hMainWnd = nullptr;
CLocalDataInterface* s_pLocalInterface = new CLocalDataInterface;
QEVHANDLE s_hLocalConnection = nullptr;
CWnd* s_pNewsTicker = nullptr;
CDlgCalcProgress* s_pProgress = nullptr;
float s_fLastActivity = 0.0f;
int s_nTrayStep = 0;

ControlColorBlock s_colorBlock;

// "行情站点信息"
constexpr char kLocalSiteName[] = "\xd0\xd0\xc7\xe9\xd5\xbe\xb5\xe3\xd0\xc5\xcf\xa2";
// "滚动条是否显示"
constexpr char kTickerShowKey[] = "\xb9\xf6\xb6\xaf\xcc\xf5\xca\xc7\xb7\xf1\xcf\xd4\xca\xbe";

// Sub-types the keyboard wizard never lists.
constexpr WORD kWizardExcludedTypes[] = {0x210C, 0x210B, 0x2302, 0x2303, 0x510B, 0x5903, 0x5207, 0x5403};

}  // namespace

BYTE& FirstFrameCreatedFlag() {
  static BYTE bCreated = 0;
  return bCreated;
}
BYTE& AutoConnectDoneFlag() {
  static BYTE bDone = 0;
  return bDone;
}

BOOL IsAppClosing() { return g_bMainFrameClosing; }

CLocalDataInterface* GetLocalDataInterface() { return s_pLocalInterface; }
QEVHANDLE GetLocalDataHandle() { return s_hLocalConnection; }
CDlgCalcProgress*& ConnectProgressWindow() { return s_pProgress; }
CWnd* GetNewsTickerWindow() { return s_pNewsTicker; }

void BuildLocalConnectBlock(QevConnectBlock& block, HWND hMainWnd) {
  block = QevConnectBlock{};
  std::strncpy(block.serverName, kLocalSiteName, sizeof block.serverName - 1);
  std::strncpy(block.settingsPrefix, "Socket/Http/Https", sizeof block.settingsPrefix - 1);
  block.owner = hMainWnd;
  block.handleSlot = &s_hLocalConnection;
}

int InitApplicationOnce(HWND /*hOwner*/) {
  if (s_bStartupDone) return 0;
  s_bStartupDone = 1;
  CDataSideServices& services = GetDataSideServices();
  // A main window made after an earlier one closed finds the local data interface released.
  if (!s_pLocalInterface) s_pLocalInterface = new CLocalDataInterface;

  // Each step is noted in the start-up trace (the run log at debug level) as it ends.
  services.PreparePinyinTable();
  services.CreateReservedMarkets();
  TraceStartupStep("data side: reserved markets");
  // The public pictures (the status window, the navigation bar and the page boxes draw with
  // them) and the block the formula component asks the main frame for when it starts: the
  // formula maps, the column groups and the series allocation hooks.
  BuildProgramSharedBlock();
  TraceStartupStep("data side: picture lists");
  SelectChartColorScheme();
  TraceStartupStep("data side: chart colour scheme");
  // The move-cost settings are read by the first technical-analysis page, which is made
  // before anything draws with them.

  CWnd* pMain = AfxGetMainWnd();
  s_hMainWnd = pMain ? pMain->GetSafeHwnd() : nullptr;
  // The data store's dialogs reach the keyboard wizard through this hook.
  SetKeyboardWizardHook(
      [](CWnd* pWnd, const MSG* pMsg) -> BOOL { return ::ShowKeyboardWizardForKey(pWnd, pMsg) != nullptr; });
  SetDownloadNoticeWindow(&OpenDownloadNotice);

  // Bundles of the request dispatcher go out through the page frames' sending.
  SetRequestPacketSender([](const void* pBuffer, int nLength, int nFlags, int nKind) {
    SendRequestPacket(pBuffer, nLength, static_cast<DWORD>(nFlags), nKind);
    return 1;
  });

  QevConnectBlock block;
  BuildLocalConnectBlock(block, s_hMainWnd);
  // The securities the pushes watch are known only once the markets are applied: each applied
  // initialisation packet has the active page send the push subscriptions again.
  SetInitPacketAppliedHook([] {
    if (s_hMainWnd && ::IsWindow(s_hMainWnd))
      ::PostMessage(s_hMainWnd, g_nMsgGetQevMain, g_nMsgGetQevMain + GETMAIN_PUSH_ONLY, 0);
  });
  if (s_pLocalInterface) s_pLocalInterface->Connect(&block);
  TraceStartupStep("data side: local data connection");

  // The connection objects come without their watch timers: the automatic start or the
  // login command starts them.
  CCommDataManager* pManager = GetCommDataManager();
  pManager->m_bStartTimers = 0;
  pManager->StartConnections(s_hMainWnd, g_nMsgCommData, 1, 1, 1, 1, 1, 1, FALSE, nullptr);
  TraceStartupStep("data side: connections");

  services.ReadMarketFiles();
  TraceStartupStep("data side: market files");
  services.LoadBlocks(0);
  TraceStartupStep("data side: blocks");
  services.LoadOldNames();
  TraceStartupStep("data side: former names");
  services.SaveMarketInitFiles();
  TraceStartupStep("data side: market initialisation files");
  services.BuildColumnCatalogue();
  TraceStartupStep("data side: column catalogue");
  services.LoadFinanceAndExRights();
  // The calculation jobs read finance figures, quotes and units through these.
  InstallJobDataServices();
  TraceStartupStep("data side: finance and ex-rights");
  services.LoadNegativeIndex();
  TraceStartupStep("data side: negative index");

  if (s_hLocalConnection && s_pLocalInterface) {
    BYTE request[28] = {};
    request[0] = 0x01;
    request[1] = 0x01;
    s_pLocalInterface->Send(s_hLocalConnection, request, sizeof request, 4);
  }

  if (CWnd* pHost = services.GetStatusWindow()) {
    s_pNewsTicker = services.CreateNewsTicker(pHost);
    if (s_pNewsTicker) {
      RegisterDataWindow(s_pNewsTicker);
      const int nShow = ReadIniIntDefault("system", kTickerShowKey, -1, GetProgramProfileFile());
      if (nShow != -1 && s_pNewsTicker->GetSafeHwnd()) s_pNewsTicker->ShowWindow(nShow);
      // The status window gives its news zone to the docked ticker when it lays itself out.
      if (::IsWindow(pHost->GetSafeHwnd())) pHost->SendMessage(WM_SIZE, 0, 0);
      TraceStartupStep("data side: news ticker");
    }
  }
  services.LoadWatchListCodeSet();
  TraceStartupStep("data side: watch list");
  return 1;
}

void RefreshSettingsGdi(int nKind) {
  CDataSideServices& services = GetDataSideServices();
  COLORREF colors[16];
  services.GetControlColors(colors);
  for (int i = 0; i < 8; ++i) {
    ControlColorEntry& e = s_colorBlock.entries[i];
    e.crFirst = colors[2 * i];
    e.crSecond = colors[2 * i + 1];
    if (e.hBrush) DeleteObject(e.hBrush);
    e.hBrush = CreateSolidBrush(e.crFirst);
  }
  if (services.HasFormulaLoader()) services.SetControlColor(nKind, &s_colorBlock);
}

// ---------------------------------------------------------------------------------------------
// Keyboard wizard

namespace {

BOOL IsWizardExcluded(WORD wType) {
  return std::find(std::begin(kWizardExcludedTypes), std::end(kWizardExcludedTypes), wType) !=
         std::end(kWizardExcludedTypes);
}

}  // namespace

void RebuildKeyboardWizardListAfterFirstFrame() {
  if (s_bFirstFramePainted)
    RebuildKeyboardWizardList();
  else
    s_bWizardListOwed = true;
}

void RegisterPagesWithKeyWizardAfterFirstFrame() {
  if (s_bFirstFramePainted)
    GetPageConfig()->RegisterPagesWithKeyWizard(nullptr);
  else
    s_bPagesOwed = true;
}

void FinishStartupAfterFirstFrame() {
  s_bFirstFramePainted = true;
  // The pages first, as a start without the wait hands them over before the list.
  if (s_bPagesOwed) {
    s_bPagesOwed = false;
    GetPageConfig()->RegisterPagesWithKeyWizard(nullptr);
  }
  if (s_bWizardListOwed) RebuildKeyboardWizardList();
}

void RebuildKeyboardWizardList() {
  s_bWizardListOwed = false;
  CDataSideServices& services = GetDataSideServices();
  if (!services.HasFormulaLoader()) return;
  FilterMarketMenus();
  const CString strFile = GetPathOfType(4) + "KeyboardOrder.ini";
  const CString strSection = services.GetKeyboardOrderSection();

  // Key "%X" of the market type -> position.
  std::map<WORD, int> positions;
  CStringArray keys;
  ReadIniSectionKeys(strSection, keys, strFile);
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    char* end = nullptr;
    const unsigned long wType = strtoul(keys[i], &end, 16);
    int nPosition = 0;
    if (end && !*end && wType <= 0xFFFF && ReadIniInt(strSection, keys[i], nPosition, strFile))
      positions[static_cast<WORD>(wType)] = nPosition;
  }

  int nNextPosition = 1;
  for (const auto& [wType, nPosition] : positions) nNextPosition = std::max(nNextPosition, nPosition + 1);
  std::multimap<int, WizardGroupEntry> placed;
  std::vector<WizardGroupEntry> appended;
  for (MarketInfo* pMarket : GetAllMarketInfos()) {
    const int n = std::clamp<int>(pMarket->m_nSubTypeCount, 0, MARKET_MAX_SUBTYPES);
    for (int k = 1; k <= n; ++k) {
      const MarketSubType& sub = pMarket->m_SubTypes[k % n];  // the first sub-type last
      if (sub.m_nStockCount < 1) continue;
      if (LookupTypeMapEntry(sub.m_wType) || IsMarketSubTypeFiltered(sub.m_wType) || IsWizardExcluded(sub.m_wType))
        continue;
      WizardGroupEntry e{sub.m_nFirstIndex, sub.m_nStockCount, pMarket, sub.m_wType};
      auto it = positions.find(sub.m_wType);
      if (it != positions.end()) {
        placed.emplace(it->second, e);
      } else {
        // Written with the place it takes now (after every listed one), so that the next
        // list keeps it there; a name as value would read back as place 0.
        appended.push_back(e);
        CString key;
        key.Format("%X", sub.m_wType);
        WriteIniInt(strSection, key, nNextPosition++, strFile);
      }
    }
  }
  std::vector<WizardGroupEntry> entries;
  for (auto& [nPosition, e] : placed) entries.push_back(e);
  entries.insert(entries.end(), appended.begin(), appended.end());
  WizardGroupList list{static_cast<int>(entries.size()), entries.data()};
  KestromOpenInfo info;
  info.Init(0x500);
  info.window = &list;
  services.OpenExpress(0x500, &info);
}

// ---------------------------------------------------------------------------------------------
// Activity, release, market close

BOOL IsLinkLightLit(int* pnConfiguredUnconnected) {
  CCommDataManager* pManager = GetCommDataManager();
  const int nConnected = pManager->GetConnectedCount(pnConfiguredUnconnected);
  if (pManager->GetConnection(CONNECTION_QUOTES)) return GetMarketConnected(CONNECTION_QUOTES) != 0;
  return nConnected > 0;
}

int LinkLightPicture(BOOL bLit, int nConfiguredUnconnected, float fActivity) {
  if (!bLit) return 73;
  if (fActivity > 0 && fActivity != 1.0f) return int(fActivity * 10) % 2 == 0 ? 72 : 71;
  return nConfiguredUnconnected ? 104 : 71;
}

void ShowConnectionActivity(float fValue) {
  CDataSideServices& services = GetDataSideServices();
  services.ShowStatusActivity(fValue);
  if (fValue == 0.0f && s_fLastActivity == 0.0f) return;
  s_fLastActivity = fValue;
  int nConfiguredUnconnected = 0;
  if (!IsLinkLightLit(&nConfiguredUnconnected)) {
    services.ShowTrayIcon(CDataSideServices::TRAY_NO_CONNECTION);
    return;
  }
  if (fValue == 0.0f) {
    services.ShowTrayIcon(CDataSideServices::TRAY_IDLE);
  } else if (fValue == 1.0f) {
    services.ShowTrayIcon(CDataSideServices::TRAY_CONNECTED);
  } else if (fValue > 0.0f && fValue < 1.0f) {
    static const CDataSideServices::TrayIcon kSteps[] = {CDataSideServices::TRAY_IDLE, CDataSideServices::TRAY_RECEIVING,
                                                         CDataSideServices::TRAY_CONNECTED};
    services.ShowTrayIcon(kSteps[s_nTrayStep]);
    s_nTrayStep = (s_nTrayStep + 1) % 3;
  } else if (fValue < 0.0f) {
    services.ShowTrayIcon(nConfiguredUnconnected > 0 ? CDataSideServices::TRAY_MISSING
                                                     : CDataSideServices::TRAY_DISCONNECTED);
  }
}

void ReleaseDataSide() {
  CDataSideServices& services = GetDataSideServices();
  services.CloseFormulaComponent();
  DestroyColumnCatalogue();
  if (s_pLocalInterface) {
    if (s_hLocalConnection) s_pLocalInterface->Disconnect(s_hLocalConnection);
    delete s_pLocalInterface;
    s_pLocalInterface = nullptr;
  }
  s_hLocalConnection = nullptr;
  if (s_pProgress) {
    if (s_pProgress->GetSafeHwnd())
      s_pProgress->DestroyWindow();  // deletes itself and clears the pointer
    else
      delete s_pProgress;
    s_pProgress = nullptr;
  }
  if (s_pNewsTicker) UnregisterDataWindow(s_pNewsTicker);
  s_pNewsTicker = nullptr;
  services.CloseNewsTickers();
  services.RemoveTrayIcon();
  CloseNoticeWindows();
  DestroyHistoryMainWnd();
  ReleaseUniteAnalysisWindow();
  // The data side ends with the main window: a main window made afterwards starts it again
  // with its first page frame, loads the formula component's colours, logs in by itself and
  // sends its requests as soon as it can.
  s_bStartupDone = 0;
  FirstFrameCreatedFlag() = 0;
  AutoConnectDoneFlag() = 0;
  SetPageReadyFlag(1);
  s_hMainWnd = nullptr;
  s_fLastActivity = 0.0f;
  s_nTrayStep = 0;
}

BOOL IsBeforeMarketClose() {
  MarketInfo* pInfo = GetMarketInfo(0x1100);
  if (!pInfo || pInfo->GetTableType() != 0x1100) return FALSE;
  SYSTEMTIME now;
  GetLocalTime(&now);
  const SHORT nNow = static_cast<SHORT>(now.wHour * 60 + now.wMinute);
  return nNow < pInfo->m_SubTypes[0].m_Periods[1].m_nClose;
}

void CDataSideServices::RebuildInfoTree() {
  if (CDlgToolBarInfoTree* pBar = GetMainInfoTreeBar(FALSE)) pBar->RebuildTree();
}

void CDataSideServices::ApplyBarDisplaySettings(UINT nBarId) {
  if (nBarId != BAR_INFO_TREE) return;
  if (CDlgToolBarInfoTree* pBar = GetMainInfoTreeBar(FALSE)) pBar->ApplyDisplaySettings();
}
