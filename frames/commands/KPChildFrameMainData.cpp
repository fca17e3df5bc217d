// "QEV_GET_QEVMAIN": the road from worker threads, outside components and other windows to the
// page frame on the user-interface thread, one sub-command per wParam; and the frame's
// gathering and refreshing of its page's requests.
#include <cstring>

#include "app/bars/DialogBarMap.h"
#include "app/bars/DlgToolBarInfoXiaDan.h"
#include "app/mainframe/MainFrame.h"
#include "app/startup/app/PageTemplateMap.h"
#include "chartlib/data/PageFrame.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/data/RequestGathering.h"
#include "core/base/Paths.h"
#include "core/connections/CommConnection.h"
#include "core/connections/CommDataManager.h"
#include "info/service/MekStockYjbg.h"
#include "core/connections/PacketSequence.h"
#include "core/connections/RequestHeader.h"
#include "datastore/files/MarketInitFile.h"
#include "frames/DataSide.h"
#include "frames/DataSideServices.h"
#include "frames/KPChildFrame.h"
#include "frames/KeyboardWizard.h"
#include "frames/PageFrameServices.h"
#include "info/service/ZiXunUserGrade.h"
#include "grid/KPGridTable.h"
#include "reports/tables/TableBaseWnd.h"
#include "views/pageview/ViewCutPage.h"
#include "frames/commands/FrameCommands.h"
#include "frames/commands/MainCommandServices.h"
#include "frames/comm/FrameComm.h"
#include "core/connections/FrameRequesterKey.h"
#include "frames/comm/RequestSender.h"

namespace {
constexpr int kSplitPageTemplate = 26043;

// The flags the views' gathering runs with: a data refresh asks the chart pages for their data
// again, which the other gatherings (the ticker's, a sorted table's) leave out.
int g_nGatherFlags = 0;
struct GatheringForRefresh {
  GatheringForRefresh() { g_nGatherFlags |= REQUEST_GATHER_REFRESH; }
  ~GatheringForRefresh() { g_nGatherFlags &= ~REQUEST_GATHER_REFRESH; }
};

// A heap record holding a heap text, as the senders of sub-commands 5, 107 and 109 make it.
CString TakeTextRecord(LPARAM lParam) {
  auto* pRecord = reinterpret_cast<GetMainTextRecord*>(lParam);
  if (!pRecord) return CString();
  CString strText(pRecord->pszText ? pRecord->pszText : "");
  delete[] pRecord->pszText;
  delete pRecord;
  return strText;
}
}  // namespace

GetMainTextRecord* NewGetMainTextRecord(LPCSTR pszText) {
  auto* pRecord = new GetMainTextRecord;
  const size_t n = std::strlen(pszText ? pszText : "");
  pRecord->pszText = new char[n + 1];
  std::memcpy(pRecord->pszText, pszText ? pszText : "", n + 1);
  return pRecord;
}

LRESULT CKPChildFrame::OnGetMainData(WPARAM wParam, LPARAM lParam) {
  const LRESULT lProvider = reinterpret_cast<LRESULT>(static_cast<CDataProvider*>(this));
  const UINT nGetMain = g_nMsgGetQevMain;
  switch (static_cast<int>(wParam - nGetMain)) {
    case GETMAIN_LOAD_COMPONENT:
      StartFormulaComponent();
      RebuildKeyboardWizardListAfterFirstFrame();
      return 1;
    case 2: RefreshAllData(TRUE); return lProvider;
    case 4: {
      CKPChildFrame* pActive = GetActiveChildFrame();
      CViewCutPage* pPage = pActive ? pActive->GetCurrentCutPage() : nullptr;
      CTableBaseWnd* pTable = pPage ? pPage->GetTableWnd() : nullptr;
      if (!pTable) return 0;
      if (CKPGridTable* pGrid = pTable->GetGrid()) pGrid->ApplyExternalValue(lParam);
      return 1;
    }
    case 5: {
      if (!lParam) return 0;
      const CString strText = TakeTextRecord(lParam);
      if (!strText.IsEmpty()) GetDataSideServices().ShowPromptText(strText);
      return 1;
    }
    case GETMAIN_HELP_DOWNLOADED: CloseHelpDownloadProgress(); return 0;
    case 7: return 0;
    case 8:
      if (lParam) SaveMarketInitFile(reinterpret_cast<MarketInfo*>(lParam), TRUE);
      return lProvider;
    case 100: {
      // A start page that waited for its security's market shows it now.
      if (CKPChildFrame* pActive = GetActiveChildFrame())
        if (CViewCutPage* pView = pActive->GetCurrentCutPage(); pView && pView->BuildPendingPage()) {
          pView->Layout(CRect(0, 0, 0, 0), -1);
          // The frame's title was taken while the page still waited: it names the security now.
          pView->UpdatePageTitle(0);
        }
      // The subscriptions go at once: in the page's batch, a batch dispatched within the
      // batching delay (the table asking for its new market's rows) would replace them, and
      // the index strip would wait for the next refresh for its first quotes.
      SendPushSubscriptions();
      CPtrArray packets, stocks;
      CWordArray lengths;
      {
        // A market is applied after every login, a new one after a lost link among them: the
        // page asks again for all it shows, as a refresh. Its charts send their requests only
        // when they change otherwise, and gathered without it they give nothing but their
        // securities: the new connection's server would send them no pushes, and what came
        // while the link was down would stay missing.
        const GatheringForRefresh refresh;
        CollectRequests(&packets, nullptr, &stocks, &lengths);
      }
      if (!packets.IsEmpty()) DispatchDataRequests(0, &packets, &lengths, &stocks, 1);
      // The keyboard wizard lists the securities of the markets applied now (the list made at
      // start-up, before any market, is empty).
      RebuildKeyboardWizardList();
      return lProvider;
    }
    case 101:
      ApplyPageMenu();
      RebuildKeyboardWizardList();
      return lProvider;
    case 102: RefreshAllData(FALSE); return lProvider;
    case GETMAIN_START_TRANSFER:
      OnLoginsCompleted(lParam);
      ApplyWebButtonAddress();
      StartFrameTimers();
      return 0;
    case GETMAIN_REFRESH_PAGE: RefreshPageData(); return lProvider;
    case GETMAIN_SERVER_CHANGE: delete reinterpret_cast<ServerChangeRecord*>(lParam); return lProvider;
    case 107: {
      if (!lParam) return lProvider;
      const CString strText = TakeTextRecord(lParam);
      CWnd* pMain = AfxGetMainWnd();
      GetMainCommandServices().ShowMessage(pMain ? pMain : this, strText, "", MB_OK | MB_ICONWARNING);
      return lProvider;
    }
    case 108: GetMainCommandServices().OpenWindow(108, "CDlgInfoGrade", this); return lProvider;
    case 109: OnUpdatePrompt(lParam); return lProvider;
    case 110: {
      CWnd* pGrade = InfoGradeWindow();
      if (pGrade && ::IsWindow(pGrade->GetSafeHwnd())) {
        static const UINT s_nMsgGradeNotice = ::RegisterWindowMessage("QEV MEK HqjyData");
        int record[4] = {16, 0, 39, 0};
        pGrade->SendMessage(s_nMsgGradeNotice, 2, reinterpret_cast<LPARAM>(record));
      }
      return lProvider;
    }
    case 111:
      if (!lParam) return -1;
      // The research-report search for the security, which the window takes when it opens.
      SetPendingReportStock(reinterpret_cast<StockRecord*>(lParam));
      GetMainCommandServices().OpenWindow(111, "CDlgResearchReport", this);
      return lProvider;
    case GETMAIN_LOGIN_DONE: return OnLoginCompleted(reinterpret_cast<ServerSettingsParams*>(lParam));
    default: return lProvider;
  }
}

void CKPChildFrame::ApplyWebButtonAddress() {
  CMainFrame* pMain = GetMainFrame();
  if (!pMain) return;
  char szUrl[1024] = "";
  ::GetPrivateProfileString("WebButton", "Url", "", szUrl, sizeof szUrl,
                            GetPathOfType(PATH_SETTING) + "TopTitleButton.cfg");
  CString strUrl(szUrl);
  if (strUrl.IsEmpty()) return;
  CCommConnection* pQuotes = GetCommDataManager()->GetConnection(CONNECTION_QUOTES);
  strUrl.Replace("%username%", pQuotes ? pQuotes->Block().user : "");
  pMain->SetWebButtonAddress(strUrl);
}

// The automatic update's prompt: the info grade at once without a text, else the countdown
// prompt with the text when the user has not switched it off, and the info grade when the user
// agrees or lets the countdown run out.
void CKPChildFrame::OnUpdatePrompt(LPARAM lParam) {
  CMainCommandServices& services = GetMainCommandServices();
  if (!lParam) {
    services.OpenWindow(108, "CDlgInfoGrade", this);
    return;
  }
  const CString strText = TakeTextRecord(lParam);
  const CString strProfile = GetPathOfType(PATH_SETTING) + "ZindleStar.ini";
  const int nOff = ::GetPrivateProfileInt("GradeYendroPrompt", "YendroPrompt", 0, strProfile);
  if (nOff != 0) return;
  CWnd* pMain = AfxGetMainWnd();
  int nNoRepeat = 0;
  const int nAnswer = services.RunUpdatePrompt(pMain ? pMain : this, strText, &nNoRepeat);
  // The switch holds for the later updates, whatever the answer to this one.
  if (nNoRepeat) ::WritePrivateProfileString("GradeYendroPrompt", "YendroPrompt", "1", strProfile);
  if (nAnswer == IDOK) services.OpenWindow(108, "CDlgInfoGrade", this);
}

void CKPChildFrame::RefreshAllData(BOOL bWithReport) {
  if (bWithReport) RebuildKeyboardWizardList();
  const BYTE cSequence = NextPacketSequence(1);
  CPtrArray packets, stocks;
  CWordArray lengths;
  if (CKPChildFrame* pActive = GetActiveChildFrame()) pActive->RefreshPageViews();
  if (bWithReport) {
    if (CKPChildFrame* pReport = OpenPageByTemplate(26201, FALSE)) pReport->RefreshPageData();
  }
  AddPushSubscriptions(packets, lengths);
  {
    const GatheringForRefresh refresh;
    CollectRequests(&packets, nullptr, &stocks, &lengths);
  }
  if (!packets.IsEmpty()) DispatchDataRequests(cSequence, &packets, &lengths, &stocks, 2);
}

// The requests of the page's views appended to the caller's lists: every view of a split
// page, else the current cut page. The securities the views show go to `pStocks`: the code
// lists sent with the requests name them, and a code list without them would end their
// pushes. The number of packets in the caller's list.
int CKPChildFrame::CollectRequests(CPtrArray* pPackets, int* pCount, CPtrArray* pStocks, CWordArray* pLengths) {
  if (!pPackets) return 0;
  // The requests join the caller's batch, which has taken its sequence already.
  const BYTE cSequence = GetPacketSequence();
  auto gather = [&](CViewObject* pObject) {
    if (!pObject) return;
    CPtrArray built;
    CWordArray builtLengths;
    SHORT nBuilt = 0;
    pObject->BuildRequest(&built, cSequence, &nBuilt, &builtLengths, pStocks, g_nGatherFlags, 0);
    for (INT_PTR i = 0; i < built.GetSize(); ++i) {
      pPackets->Add(built[i]);
      if (pLengths) pLengths->Add(i < builtLengths.GetSize() ? builtLengths[i] : 0);
    }
  };
  CViewCutPage* pPage = GetCurrentCutPage();
  if (GetTemplateId() == kSplitPageTemplate) {
    if (m_pFrameViews && !m_pFrameViews->IsEmpty()) {
      for (INT_PTR i = 0; i < m_pFrameViews->GetSize(); ++i) gather(static_cast<CViewCutPage*>(m_pFrameViews->GetAt(i)));
    } else {
      gather(dynamic_cast<CViewCutPage*>(m_pCurrentView));
    }
  } else {
    gather(pPage);
  }
  // The quote panel beside the page asks with it: its first requests may have gone out before
  // a connection, and its security belongs in the batch's code list.
  gather(GetRightPanelView(this));
  // The trading bar's securities are refreshed with the page while the bar shows.
  if (auto* pBar = dynamic_cast<CDlgToolBarInfoXiaDan*>(GetMainFrameDialogBar(BAR_TRADING));
      pBar && pBar->IsWindowVisible())
    pBar->AppendRequests(pPackets, pLengths, pStocks);
  const int n = int(pPackets->GetSize());
  if (pCount) *pCount = n;
  return n;
}

void CKPChildFrame::RefreshPageData() {
  if (!IsPageReady()) return;
  CViewCutPage* pPage = GetCurrentCutPage();
  if (GetTemplateId() == kSplitPageTemplate) {
    if (pPage) {
      pPage->OnDataPacket(41, reinterpret_cast<LPARAM>(pPage->GetCurrentStock()));
      return;
    }
    CPtrArray packets, stocks;
    CWordArray lengths;
    const BYTE cSequence = NextPacketSequence(1);
    {
      const GatheringForRefresh refresh;
      CollectRequests(&packets, nullptr, &stocks, &lengths);
    }
    if (!packets.IsEmpty()) DispatchDataRequests(cSequence, &packets, &lengths, &stocks, 1);
    return;
  }
  if (pPage) pPage->RefreshData();
}
