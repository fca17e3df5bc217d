// The page frame's side of the connection events: progress, failures, the login answer with
// its hand-over to the server-settings worker and its completion, server notices, and the
// commands that connect and disconnect.
#include <cstring>
#include <memory>

#include "charts/panels/tables/PanelRecords.h"
#include "core/connections/CommConnection.h"
#include "core/settings/IniSettings.h"
#include "core/securities/MarketStartup.h"
#include "core/connections/PacketSequence.h"
#include "core/base/Paths.h"
#include "core/connections/RequestHeader.h"
#include "core/settings/ServerSettings.h"
#include "core/tables/SmallTables.h"
#include "core/securities/StockManager.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "frames/DataSide.h"
#include "frames/DataSideServices.h"
#include "tools/common/DlgCalcProgress.h"
#include "frames/KPChildFrame.h"
#include "frames/comm/FrameComm.h"
#include "commlib/wire/InflatePacket.h"
#include "frames/comm/RecordReaders.h"

namespace {

constexpr char kSocketSource[] = "KPChildFrameSocket2";
// "正在尝试连接..."
constexpr char kConnectingText[] = "\xd5\xfd\xd4\xda\xb3\xa2\xca\xd4\xc1\xac\xbd\xd3...";
// "登陆失败,服务器%s:%s" and "登陆失败,服务器%s:请查看网络"
constexpr char kFailedWithText[] = "\xb5\xc7\xc2\xbd\xca\xa7\xb0\xdc,\xb7\xfe\xce\xf1\xc6\xf7%s:%s";
constexpr char kFailedNoText[] =
    "\xb5\xc7\xc2\xbd\xca\xa7\xb0\xdc,\xb7\xfe\xce\xf1\xc6\xf7%s:\xc7\xeb\xb2\xe9\xbf\xb4\xcd\xf8\xc2\xe7";
// "出错了"
constexpr char kErrorText[] = "\xb3\xf6\xb4\xed\xc1\xcb";
// "登录被服务器拒绝"
constexpr char kRefusedText[] = "\xb5\xc7\xc2\xbc\xb1\xbb\xb7\xfe\xce\xf1\xc6\xf7\xbe\xdc\xbe\xf8";
// "连接/断开"
constexpr char kConnectTipKey[] = "\xc1\xac\xbd\xd3/\xb6\xcf\xbf\xaa";
// "连接成功"
constexpr char kConnectedText[] = "\xc1\xac\xbd\xd3\xb3\xc9\xb9\xa6";
// "服务器标识"
constexpr char kServerIdSection[] = "\xb7\xfe\xce\xf1\xc6\xf7\xb1\xea\xca\xb6";
// "登录应答无法读取"
constexpr char kUnreadableLoginText[] = "\xb5\xc7\xc2\xbc\xd3\xa6\xb4\xf0\xce\xde\xb7\xa8\xb6\xc1\xc8\xa1";
// "选项", "是否使用超文本状态条_资讯浏览", "是否使用超文本状态条_资讯浏览_URL"
constexpr char kOptionsSection[] = "\xd1\xa1\xcf\xee";
constexpr char kStatusStripKey[] =
    "\xca\xc7\xb7\xf1\xca\xb9\xd3\xc3\xb3\xac\xce\xc4\xb1\xbe\xd7\xb4\xcc\xac\xcc\xf5_\xd7\xca\xd1\xb6\xe4\xaf\xc0\xc0";
constexpr char kStatusStripUrlKey[] =
    "\xca\xc7\xb7\xf1\xca\xb9\xd3\xc3\xb3\xac\xce\xc4\xb1\xbe\xd7\xb4\xcc\xac\xcc\xf5_\xd7\xca\xd1\xb6\xe4\xaf\xc0\xc0_"
    "URL";

// Offsets of the login answer.
constexpr int kLoginMinimum = 24;

// Set by ConnectMainStation once the site settings are read, and cleared by the first failure that
// shows the tip. One connect command therefore brings up at most one tip, however many failures
// follow.
BOOL s_bShowConnectTip = FALSE;
WORD s_wMainLoginFlags = 0;
int s_nHongKongDelay = 0;
// The settings job gets the address of this number and of s_strHomePage, so both have to outlive
// the call that starts the job.
int s_nServerSettingsResult = 0;
CString s_strHomePage;
// Both lists are replaced by each login job that brings its own. The getters hand out references,
// so a holder sees the contents change with the next login or with ForgetServerSession.
CStringArray s_serverGroups;
CStringArray s_serverTexts;
// Number of idle passes since the last message, handed to OnIdle by COMM_PUMP.
LONG s_nIdleCount = 0;

// Gives the server name with a colon, or an empty string when the handle belongs to no known
// connection, so callers can put it before a text without a test.
CString ConnectionPrefix(CCommConnection* pConnection) {
  CString prefix;
  if (pConnection) prefix.Format("%s:", static_cast<LPCSTR>(pConnection->GetServerName()));
  return prefix;
}

// The server settings worker's job and what the frame keeps with it.
struct LoginJobExtra {
  CommNotify notice{};
  BOOL bMainLogin = FALSE;
  // Taken from the login answer; it decides whether OnLoginCompleted reports success and starts
  // the transfer or merely takes over the lists.
  BOOL bCompleted = FALSE;
};

}  // namespace

BOOL& ConnectTipFlag() { return s_bShowConnectTip; }
WORD GetMainLoginFlags() { return s_wMainLoginFlags; }
int GetHongKongDelay() { return s_nHongKongDelay; }
const CStringArray& GetServerGroupTexts() { return s_serverGroups; }
const CStringArray& GetServerTextList() { return s_serverTexts; }

void OpenConnectProgress(CWnd* pOwner) {
  // A reference to the shared window pointer: Open receives its address, and a window that is
  // already there serves the next connection too.
  CDlgCalcProgress*& pProgress = ConnectProgressWindow();
  if (pProgress) return;
  // The connections come up one after another while the user may already be typing in the
  // main window or the keyboard wizard: the progress report must not take the keys from them.
  CDlgCalcProgress::Open(&pProgress, pOwner, 0, FALSE);
}

BOOL ShowQuotesLoginWindow(CCommConnection* pConnection, CWnd* pParent) {
  return pConnection && pConnection->OpenSettings(1, pParent ? pParent->GetSafeHwnd() : nullptr) != 0;
}

// Drops what the logins left behind, so that the getters do not answer with the flags, delay and
// lists of an ended session.
void ForgetServerSession() {
  s_bShowConnectTip = FALSE;
  s_wMainLoginFlags = 0;
  s_nHongKongDelay = 0;
  s_serverGroups.RemoveAll();
  s_serverTexts.RemoveAll();
  ForgetNotedPushes();
}

// ---------------------------------------------------------------------------------------------
// Events

LRESULT CKPChildFrame::OnInfoNotice(WPARAM, CommNotify*) { return 1; }

LRESULT CKPChildFrame::OnCommData(WPARAM wParam, LPARAM lParam) {
  return GetCommDataManager()->OnCommNotify(this, wParam, lParam);
}

LRESULT CKPChildFrame::OnCommEvent(WPARAM wParam, CommNotify* pNotify) {
  // The result matters to the sender for two kinds: COMM_CONNECTED passes on OnLoginAnswer's
  // verdict, and COMM_PUMP tells whether a message was handled. The other kinds return 0.
  if (wParam != 0 || !pNotify) return 0;
  CCommDataManager* pManager = GetCommDataManager();
  int nId = -1;
  CommThreadData* pEntry = nullptr;
  CCommConnection* pConnection = pManager->FindConnectionByHandle(pNotify->handle, &nId, &pEntry);
  const CString prefix = ConnectionPrefix(pConnection);
  CDlgCalcProgress*& pProgress = ConnectProgressWindow();
  // Limited to the first attempt, so later reconnects do not open the progress window again.
  const BOOL bShowsProgress = pConnection && pManager->IsFirstAttemptByHandle(pNotify->handle);

  switch (pNotify->kind) {
    case COMM_CONNECTING:
      if (bShowsProgress) {
        OpenConnectProgress(this);
        if (pProgress) pProgress->SetStatusText(prefix + kConnectingText);
      }
      return 0;

    case COMM_FAILED: {
      // Three cases follow from info and code: a text is shown as it is, a code without a text
      // gets the refusal text, and neither of them means a network failure.
      const char* pszText = static_cast<const char*>(pNotify->info);
      // A server may refuse without giving a reason: that is still a refusal, not a network
      // fault to retry every few seconds with the same login.
      if (!pszText && pNotify->code != 0) pszText = kRefusedText;
      if (pProgress) {
        // An exception from the progress window is logged and ends here, so the status text, the
        // timers and the tip below are still dealt with.
        try {
          pProgress->SetProgress(1.0f);
          CString line;
          if (pszText)
            line.Format(kFailedWithText, static_cast<LPCSTR>(prefix), pszText);
          else
            line.Format(kFailedNoText, static_cast<LPCSTR>(prefix));
          pProgress->SetStatusText(line);
          pProgress->SetProgress(0.0f);
        } catch (...) {
          WriteQuelboError(kSocketSource, 382, kErrorText);
        }
      }
      ShowConnectionActivity(-1.0f);
      if (!pConnection) return 0;
      if (pszText) {
        if (pEntry) pEntry->m_strStatusText = pszText;
        // A text alone is only noted in the entry. It takes a code other than 0 to prompt the user
        // and stop the timer for this connection.
        if (pNotify->code != 0) {
          // A refused login is not retried by the watch timer.
          GetDataSideServices().ShowPromptText(pszText);
          pManager->EnableTimers(FALSE, static_cast<int>(pNotify->connectionCode), TRUE);
        }
        if (s_bShowConnectTip) {
          CRect rc;
          GetClientRect(&rc);
          ClientToScreen(&rc);
          // The corner is in screen coordinates by now: a client area ending at 800, 600 puts the
          // tip at 795, 582.
          GetDataSideServices().ShowTip(CPoint(rc.right - 5, rc.bottom - 18), kConnectTipKey,
                                        pManager->GetStatusText());
          s_bShowConnectTip = FALSE;
        }
      } else if (pEntry) {
        pEntry->m_strStatusText.Empty();
      }
      return 0;
    }

    case COMM_CONNECTED: {
      // This event carries the login answer in info and its length in total, while OnLoginAnswer
      // reads data. The copy moves the pointer over and sets done equal to total, as the whole
      // answer is there.
      CommNotify copy{};
      copy.size = pNotify->size;
      copy.handle = pNotify->handle;
      copy.kind = pNotify->kind;
      copy.connectionCode = pNotify->connectionCode;
      copy.total = copy.done = pNotify->total;
      copy.data = static_cast<const BYTE*>(pNotify->info);
      return OnLoginAnswer(&copy);
    }

    case COMM_DISCONNECTED:
      ShowConnectionActivity(-1.0f);
      return 0;

    case COMM_CLOSE_REQUEST:
      // Destroying the window may end the frame object as well, so nothing after this call may
      // touch a member.
      DestroyWindow();
      return 0;

    case COMM_RECEIVED: {
      // Local answers go straight to ProcessAnswer: they are not offered to the formula window and
      // do not move the progress or activity display.
      if (pNotify->handle && pNotify->handle == GetLocalDataHandle()) {
        ProcessAnswer(pNotify);
        return 0;
      }
      // With fewer than two bytes there is no type to read. The 0 used instead lies outside the
      // answer range, so the formula window is not asked.
      const WORD wType = pNotify->data && pNotify->done >= 2 ? ReadRecordWord(pNotify->data, 0) : 0;
      const BOOL bAnswerType = wType >= 0x0100 && wType <= 0x8FFF;
      if (bAnswerType && pNotify->total != 0) {
        // The formula window sees the answer before the frame does. SendMessage returns only after
        // the window has handled it, so the notification is still valid there.
        CWnd* pFormula = GetDataSideServices().GetFormulaOpenWindow();
        if (pFormula && ::IsWindow(pFormula->GetSafeHwnd()))
          pFormula->SendMessage(g_nMsgCommData, 0, reinterpret_cast<LPARAM>(pNotify));
      }
      // An answer without a total counts as complete; 512 of 2048 bytes give 0.25.
      const float fProgress = pNotify->total ? static_cast<float>(pNotify->done) / pNotify->total : 1.0f;
      // Pushed quotes (0x0A02) arrive on their own and say nothing about the progress of a login
      // or transfer, so they only move the activity display.
      if (pProgress && wType != 0x0A02) {
        // While the window waits for its report, a 0x0201 answer of 512 bytes or less leaves the
        // bar where it is.
        if (!(pProgress->m_bWaitForReport && wType == 0x0201 && pNotify->total <= 512)) pProgress->SetProgress(fProgress);
      } else {
        ShowConnectionActivity(fProgress);
      }
      ProcessAnswer(pNotify);
      return 0;
    }

    case COMM_STATUS_TEXT:
      if (bShowsProgress && pProgress && pNotify->info) pProgress->m_status.SetWindowText(static_cast<const char*>(pNotify->info));
      return 0;

    // Handles one waiting message for a caller that has to wait, or does idle work while the queue
    // is empty. Returns 1 after a message and 0 when idle work has run out with nothing waiting.
    case COMM_PUMP: {
      MSG msg;
      CWinThread* pThread = AfxGetThread();
      while (!::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        // OnIdle returns FALSE when it has nothing more to do. Leaving the loop then keeps an
        // empty queue from spinning here for ever.
        if (!pThread || !pThread->OnIdle(s_nIdleCount++)) break;
      }
      if (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (pThread)
          pThread->PumpMessage();
        else if (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
          ::DispatchMessage(&msg);
        // The next idle series has to begin at 0, the pass in which MFC updates its user
        // interface.
        s_nIdleCount = 0;
        return 1;
      }
      return 0;
    }

    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------------------------
// Login answer

int CKPChildFrame::OnLoginAnswer(CommNotify* pNotify) {
  // Results: -1 for an answer that cannot be read, 1 when flag 0x20 is set, and 0 once the
  // settings job has been started or completed.
  const BYTE* pRecord = pNotify ? pNotify->data : nullptr;
  int nLength = pNotify ? static_cast<int>(pNotify->total ? pNotify->total : pNotify->done) : 0;
  ByteBuffer inflated;
  if (pRecord && nLength >= 2 && ReadRecordWord(pRecord, 0) == kCompressedMarker) {
    // After unpacking, pRecord points into inflated, or is null when unpacking failed, which the
    // length check below turns into a failed login.
    pRecord = DecompressPacket(pRecord, static_cast<size_t>(nLength), inflated) ? inflated.data() : nullptr;
    nLength = static_cast<int>(inflated.size());
  }
  // Without a readable record the login cannot be judged: it counts as failed. -1 has the
  // library refuse it and close the connection, which would otherwise stay connected without
  // a login, its quotes still and its light green.
  if (!pRecord || nLength < kLoginMinimum) {
    WriteQuelboError(kSocketSource, __LINE__, kUnreadableLoginText);
    ShowConnectionActivity(-1.0f);
    return -1;
  }

  const BOOL bMainLogin = ReadRecordWord(pRecord, 8) == LOGIN_QUOTES;
  const INT32 nServerId = ReadRecordInt(pRecord, 4);
  const WORD wFlags = ReadRecordWord(pRecord, 10);
  CCommDataManager* pManager = GetCommDataManager();
  int nId = -1;
  CommThreadData* pEntry = nullptr;
  CCommConnection* pConnection = pManager->FindConnectionByHandle(pNotify->handle, &nId, &pEntry);
  if (pConnection) {
    // The block keeps the low 16 bits only, while the profile gets the whole number under the
    // server's name: 0x00012345 is held as 0x2345 but written in full.
    pConnection->Block().statusNumber = static_cast<WORD>(nServerId & 0xFFFF);
    WriteIniInt(kServerIdSection, pConnection->GetServerName(), nServerId, GetProgramProfileFile());
  }
  // Leaves before flags, delay, served markets and the settings job are touched; only the server's
  // number has been noted by then.
  if (wFlags & 0x20) return 1;

  if (bMainLogin) {
    s_wMainLoginFlags = wFlags;
    SetServerRightsFlags(wFlags);
  }
  if (ReadRecordWord(pRecord, 0) == LOGIN_HK) {
    const signed char nStep = static_cast<signed char>(pRecord[3]);
    // Without flag 0x80 the delay is 0. With it, a step of 3 gives 30, and a step of 0 or below
    // gives 1, so a delayed feed never looks like an undelayed one. The byte is read as signed:
    // 0xFF is -1 and gives 1.
    s_nHongKongDelay = !(wFlags & 0x80) ? 0 : nStep > 0 ? 10 * nStep : 1;
    SetHongKongQuoteDelay(s_nHongKongDelay);
  }
  if (pEntry) {
    // OnLoginCompleted reads this value back from the entry for its transfer message, so it has to
    // be stored before the job starts.
    pEntry->m_wServedMarkets = wFlags;
    SetServedMarkets(nId, wFlags);
  }

  // A set bit 0x8000 means that the login is not complete; the text at offset 24 is then shown to
  // the user. The minimum length of 24 covers this word and the text length at offset 20.
  const BOOL bCompleted = (ReadRecordWord(pRecord, 16) & 0x8000) == 0;
  s_nServerSettingsResult = 0;
  // The extra record, the job and its two string arrays are allocated here and freed in
  // OnLoginCompleted, whether that is called below or after the worker's report. The home page and
  // result pointers lead to statics and must not be freed.
  auto* pExtra = new LoginJobExtra;
  pExtra->notice = *pNotify;
  pExtra->notice.data = nullptr;  // the answer goes with the job; the copy keeps the handle
  pExtra->bMainLogin = bMainLogin;
  pExtra->bCompleted = bCompleted;
  auto* pJob = new ServerSettingsParams;
  pJob->pAnswer = pRecord;
  pJob->nAnswerLength = nLength;
  pJob->pHomePage = &s_strHomePage;
  pJob->pExpress = new CStringArray;
  pJob->pGroups = new CStringArray;
  pJob->pUserClass = &s_nServerSettingsResult;
  pJob->hNotifyWnd = GetSafeHwnd();
  pJob->nMessage = g_nMsgGetQevMain;
  pJob->lLoginNotice = reinterpret_cast<LPARAM>(pExtra);
  pJob->dwFlags[0] = bMainLogin;
  pJob->dwFlags[1] = bCompleted;
  // The worker reports back only when the answer carries a settings text (and there is a
  // window to report to); otherwise the job is completed here.
  if (pJob->hNotifyWnd && ReadRecordInt(pRecord, 20) > 0)
    StartServerSettingsWorker(pJob);
  else
    OnLoginCompleted(pJob);

  // Runs without waiting for the worker, so with a settings text this part may come before
  // OnLoginCompleted.
  if (bCompleted) {
    LoadStatusStripPage();
  } else {
    const INT32 nText = ReadRecordInt(pRecord, 20);
    if (nText > 0) {
      // The text never reaches beyond what arrived.
      const int nAvailable = nLength - 24;
      // Takes the smaller of the stated and the arrived length: a 100-byte answer that claims 500
      // characters yields 76.
      CString text(reinterpret_cast<const char*>(pRecord + 24), std::min<int>(nText, std::max(nAvailable, 0)));
      const int nEnd = text.Find('\0');
      // Cuts at the first zero byte, so padding behind the text is not shown.
      if (nEnd >= 0) text = text.Left(nEnd);
      GetDataSideServices().ShowPromptText(text);
    }
  }
  return 0;
}

LRESULT CKPChildFrame::OnLoginCompleted(ServerSettingsParams* pJob) {
  // Takes over the job and frees it, so a job may be passed in once only. Logins that are not
  // complete come through here as well: their lists are taken over, but no success is shown and no
  // transfer is started.
  if (!pJob) return 0;
  std::unique_ptr<LoginJobExtra> pExtra(reinterpret_cast<LoginJobExtra*>(pJob->lLoginNotice));
  if (pJob->pGroups) {
    s_serverGroups.Copy(*pJob->pGroups);
    delete pJob->pGroups;
  }
  // The server text list of the program (GetServerTextList): the start-up transfers ask
  // for the plug-in files it names.
  if (pJob->pExpress) s_serverTexts.Copy(*pJob->pExpress);

  if (pExtra && pExtra->bCompleted) {
    CCommDataManager* pManager = GetCommDataManager();
    int nId = -1;
    CommThreadData* pEntry = nullptr;
    // Looked up again by handle, because the connection may have gone while the worker ran. The
    // transfer message and the reset of the extra data are then left out.
    CCommConnection* pConnection = pManager->FindConnectionByHandle(pExtra->notice.handle, &nId, &pEntry);
    ShowConnectionActivity(1.0f);
    CDlgCalcProgress* pProgress = ConnectProgressWindow();
    if (pProgress && ::IsWindow(pProgress->GetSafeHwnd())) {
      pProgress->SetProgress(1.0f);
      pProgress->SetStatusText(ConnectionPrefix(pConnection) + kConnectedText);
    }
    if (pEntry && GetSafeHwnd()) {
      // The connection code goes into the high word and the served markets into the low one: code
      // 2 with markets 0x0005 makes 0x00020005. OnLoginsCompleted takes a value of this layout
      // apart.
      const LPARAM lParam = static_cast<LPARAM>((pExtra->notice.connectionCode << 16) | (pEntry->m_wServedMarkets & 0xFFFF));
      PostMessage(g_nMsgGetQevMain, g_nMsgGetQevMain + GETMAIN_START_TRANSFER, lParam);
    }
    if (pConnection) pConnection->SetExtraData(nullptr, 0, 0);
    if (pExtra->bMainLogin) GetDataSideServices().RebuildInfoTree();
  }
  // One market with a date and stocks is enough reason to rebuild the list, and the break keeps it
  // to a single rebuild.
  for (MarketInfo* pInfo : GetAllMarketInfos())
    if (pInfo->m_dwDate != 0 && pInfo->GetStockCount() > 0) {
      RebuildKeyboardWizardList();
      break;
    }
  delete pJob->pExpress;
  delete pJob;
  return 0;
}

void CKPChildFrame::LoadStatusStripPage() {
  const CString file = GetPathOfType(4) + "FilterMenu.cfg";
  // The strip is optional: when the switch is absent it counts as 0 and the page is not loaded.
  if (ReadIniIntDefault(kOptionsSection, kStatusStripKey, 0, file) == 0) return;
  GetDataSideServices().NavigateStatusStrip(ReadIniStringDefault(kOptionsSection, kStatusStripUrlKey, "", file));
}

// ---------------------------------------------------------------------------------------------
// Server notices

void CKPChildFrame::OnServerNotice(const BYTE* pAnswer, CommNotify* pNotify) {
  if (!pAnswer || !pNotify) return;
  // Counts the bytes that have arrived, not the announced total, so the length checks below keep
  // to what is in the buffer.
  const int nLength = static_cast<int>(pNotify->done);
  switch (ReadRecordWord(pAnswer, 0)) {
    case 0x104: {
      if (nLength < 20) return;
      const INT32 nText = ReadRecordInt(pAnswer, 16);
      if (nText <= 0) return;
      // The text starts at offset 20: with 60 bytes arrived and 100 claimed, 40 are taken.
      CString text(reinterpret_cast<const char*>(pAnswer + 20), std::min(nText, nLength - 20));
      const int nEnd = text.Find('\0');
      if (nEnd >= 0) text = text.Left(nEnd);
      GetDataSideServices().ShowPromptText(text);
      return;
    }
    case 0x10E: {
      if (nLength < 52 || !GetSafeHwnd()) return;
      // The message is posted and handled after this call has returned, so it carries its own copy
      // of the 52 bytes. The receiver owns the record; if posting fails nobody will get it, and it
      // is deleted here.
      auto* pRecord = new ServerChangeRecord;
      std::memcpy(pRecord->bytes, pAnswer, 52);
      pRecord->hConnection = pNotify->handle;
      if (!PostMessage(g_nMsgGetQevMain, g_nMsgGetQevMain + GETMAIN_SERVER_CHANGE,
                       reinterpret_cast<LPARAM>(pRecord)))
        delete pRecord;
      return;
    }
    case 0x103:
      if (GetSafeHwnd()) PostMessage(g_nMsgGetQevMain, g_nMsgGetQevMain + GETMAIN_REFRESH_PAGE, 0);
      return;
    default:
      return;
  }
}

// ---------------------------------------------------------------------------------------------
// Commands

void CKPChildFrame::ConnectMainStation() {
  CCommDataManager* pManager = GetCommDataManager();
  CCommConnection* pQuotes = pManager->GetConnection(CONNECTION_QUOTES);
  if (!pQuotes) return;
  // The timers stay off while the login window is open, so that no automatic attempt runs against
  // settings the user is still changing. The paths that go on to connect turn them on again at
  // their end.
  pManager->EnableTimers(FALSE, -1, FALSE);
  SetServedMarkets(-1, 0);
  SetMarketConnected(-1, 0);
  const BOOL bConfirmed = ShowQuotesLoginWindow(pQuotes, this);
  if (bConfirmed) {
    SiteBlock& site = GetProgramSiteBlock();
    CIniSettings settings;
    if (settings.ReadSiteBlock(&site, GetCommSettingsFile())) {
      s_bShowConnectTip = TRUE;
      int nSwitches = 0;
      // Counts the switches that are on, whatever their value: 1, 0, 5, 0 gives 2.
      for (BYTE b : site.bMainMarket) nSwitches += b != 0;
      ReconnectConnection(nSwitches, 1, TRUE);
      pManager->EnableTimers(TRUE, -1, FALSE);
      return;
    }
    // Without a readable site block the quotes connection alone is restarted. Connect is tried
    // only once the old handle is gone.
    if (pQuotes->GetHandle()) pQuotes->Disconnect();
    if (!pQuotes->GetHandle() && !pQuotes->Connect()) {
      // Other code, such as SendRequestPacket and IsLocalAnswer, takes a handle as the sign of an
      // open connection, so none may remain after a failed attempt.
      pQuotes->SetHandle(nullptr);
      ShowConnectionActivity(-1.0f);
    }
  } else if (!pQuotes->GetHandle()) {
    // The user cancelled and nothing was connected: the timers stay off, so no connection is
    // attempted behind the user's back. With a connection still open they are turned on again
    // below.
    return;
  }
  pManager->EnableTimers(TRUE, -1, FALSE);
}

void CKPChildFrame::DisconnectAll() {
  CCommDataManager* pManager = GetCommDataManager();
  // The timers go off before the connections do and are not turned on again here; otherwise the
  // watch timer could bring back what the user has just ended.
  pManager->EnableTimers(FALSE, -1, FALSE);
  pManager->ToggleConnection(-1, nullptr);
}

void CKPChildFrame::ConnectOnRequest() { ConnectMainStation(); }

// ---------------------------------------------------------------------------------------------
// Logins completed: the start-up transfer of each (KPChildFrameTransfer.cpp)

void CKPChildFrame::OnLoginsCompleted(LPARAM lParam) {
  // The low five bits form a set of logins, one bit each, and the table's order is the order of
  // the transfers, quotes first. A value of 5 starts LOGIN_QUOTES and then LOGIN_OVERSEAS.
  static const struct {
    int nBit;
    WORD wLoginType;
  } kOrder[] = {{1, LOGIN_QUOTES}, {2, LOGIN_HK}, {4, LOGIN_OVERSEAS}, {8, LOGIN_FUTURES}, {16, LOGIN_FOREX}};
  // With none of the five bits set, the high word itself is the login type: 0x00020000 starts the
  // transfer for type 2.
  if ((lParam & 0x1F) == 0) {
    StartInitTransfer(0, static_cast<WORD>((lParam >> 16) & 0xFFFF));
    return;
  }
  for (const auto& o : kOrder)
    if (lParam & o.nBit) StartInitTransfer(0, o.wLoginType);
}
