// The page frame's smaller handlers: the three process-wide timers that start after the first
// completed login, the keys that open the keyboard wizard, the quick report keys, the worker
// jobs of "QEV_DOWNLOADDATA_MSG" with their progress window, the settings windows and the
// dynamic menus of the page list and the window list.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "app/bars/DlgToolBarBase.h"
#include "app/mainframe/MainFrame.h"
#include "app/startup/prompts/ClientWindowInfo.h"
#include "app/startup/prompts/DlgTip.h"
#include "app/startup/app/KPDocManager.h"
#include "app/startup/app/KPMultiDocTemplate.h"
#include "app/startup/app/PageTemplateMap.h"
#include "app/startup/app/QuelboDoc.h"
#include "views/pageview/ViewCutPage.h"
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
#include "controls/bars/MenuXP.h"
#include "core/files/WindowStyleConfig.h"
#include "frames/FrameUtilities.h"
#include "tools/StyleKeyTemplate.h"
#include "views/pagefiles/PageConfig.h"
#include "views/pagefiles/PageRecord.h"
#include "chartlib/data/RequestDispatcher.h"
#include "core/base/Paths.h"
#include "core/connections/CommConnection.h"
#include "core/connections/CommDataManager.h"
#include "core/connections/PacketSequence.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/StockManager.h"
#include "core/settings/IniSettings.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "datastore/download/DownloadServerRecord.h"
#include "datastore/download/InstallDataJob.h"
#include "datastore/download/InstallProgress.h"
#include "core/base/ComponentRecords.h"
#include "frames/DataSideServices.h"
#include "tools/common/DlgCalcProgress.h"
#include "frames/KPChildFrame.h"
#include "frames/PageFrameServices.h"
#include "frames/PageOpening.h"
#include "core/securities/DragData.h"
#include "frames/commands/FrameCommands.h"
#include "frames/commands/MainCommandServices.h"
#include "frames/comm/RequestSender.h"
#include "frames/comm/TransferRequests.h"
#include "reports/tables/RankingMenus.h"

namespace {
constexpr char kJobSource[] = "KPChildFrame";
constexpr UINT kTimerUpdateCheck = 8;
constexpr UINT kTimerAlarmStart = 9;
constexpr UINT kTimerNotices = 10;
// The list menus number their items upward from these bases, and the command handlers find the
// entry by counting again from the same base. The third listed page, for example, has the ID
// 29118.
constexpr UINT kPageListFirst = 29116;
constexpr UINT kWindowListFirst = 29158;

#define TEXT_OPTIONS "\xD1\xA1\xCF\xEE"                              // 选项
#define TEXT_ALARM_SWITCH "\xD4\xA4\xBE\xAF\xBF\xAA\xB9\xD8"         // 预警开关
#define TEXT_REQUEST_INTERVAL "\xB6\xA8\xCA\xB1\xC7\xEB\xC7\xF3\xBC\xE4\xB8\xF4"  // 定时请求间隔
#define TEXT_PREPARE "\xD7\xBC\xB1\xB8..."                           // 准备...
#define TEXT_RUNNING "\xBD\xF8\xD0\xD0\xD6\xD0..."                   // 进行中...
#define TEXT_RUNNING_COUNT "\xBD\xF8\xD0\xD0\xD6\xD0: %i / %i"       // 进行中: %i / %i
#define TEXT_STOPPING "\xD6\xD5\xD6\xB9..."                          // 终止...
#define TEXT_JOB_BUSY "\xB5\xB1\xC7\xB0\xD5\xFD\xD4\xDA\xB4\xA6\xC0\xED...\xA3\xAC\xCA\xC7\xB7\xF1\xD6\xD5\xD6\xB9\xA3\xBF"  // 当前正在处理...，是否终止？
#define TEXT_JOB_CAPTION "\xCC\xE1\xCA\xBE\xA3\xBA"                  // 提示：
#define TEXT_SETUP_REFUSED "\xB7\xFE\xCE\xF1\xB6\xCB\xCF\xC2\xB7\xA2\xB5\xC4\xB0\xB2\xD7\xB0\xB3\xCC\xD0\xF2\xCE\xB4\xD4\xCB\xD0\xD0"  // 服务端下发的安装程序未运行
#define TEXT_ITEM_NUMBERED "%i\xA1\xA2%s"                            // %i、%s
#define TEXT_ITEM_PAGE "%i\xA1\xA2%s\t%s"                            // %i、%s\t%s
#define TEXT_ITEM_BRACKET "%i\xA1\xA2[%s]%s"                         // %i、[%s]%s

int s_nSkipNextChar = 0;
CStringArray s_history;
CDlgCalcProgress* s_pWorkerProgress = nullptr;
BOOL s_bTimersStarted = FALSE;
BOOL s_bUpdateCheckStarted = FALSE;

struct QuickRow {
  int nFirst, nLast, nType, nWord;
  const WORD* pMarkets;  // by n - nFirst
};
// A 0 in these tables marks a key without a report: MapQuickReportKey refuses it. Here that is key
// 8, while key 9 gives 0x1206.
const WORD kMarkets1To9[] = {0x1101, 0x1102, 0x1201, 0x1202, 0x1103, 0x1203, 0x1208, 0, 0x1206};
const WORD kMarkets60[] = {0x1141, 0x1101, 0x1102, 0x1201, 0x1202, 0x1103, 0x1203, 0x1104, 0x1204, 0x1206};
const WORD kMarkets80[] = {0x1141, 0x1101, 0x1102, 0x1201, 0x1202, 0x1103, 0x1203, 0x1208, 0, 0x1206};
const WORD kMarketsByHundred[] = {0x1141, 0x1101, 0x1102, 0x1201, 0x1202, 0x1103, 0x1203, 0, 0, 0x1206};

// Removes every item from the placeholder's position on, then puts the record's walk at the
// end of the items inserted there.
void ClearFromPlaceholder(CCmdUI* pCmdUI) {
  // Deleting at the same position each time works because the later items move up by one.
  CMenu* pMenu = pCmdUI->m_pMenu;
  while (UINT(pMenu->GetMenuItemCount()) > pCmdUI->m_nIndex) pMenu->DeleteMenu(pCmdUI->m_nIndex, MF_BYPOSITION);
}

// MFC's menu update walk adds 1 to m_nIndex after each item and stops at m_nIndexMax. With the
// placeholder at index 3 and 4 items added, the index becomes 6, the last new item, and the
// maximum 7, so the walk ends there. With nothing added the index steps back by one, so that the
// walk's increment brings it to the position the placeholder had.
void FinishBuiltMenu(CCmdUI* pCmdUI, int nAdded) {
  pCmdUI->m_nIndexMax = UINT(pCmdUI->m_pMenu->GetMenuItemCount());
  pCmdUI->m_nIndex += UINT(nAdded > 0 ? nAdded - 1 : 0);
  if (nAdded == 0 && pCmdUI->m_nIndex > 0) --pCmdUI->m_nIndex;
}
}  // namespace

BOOL& SkipNextCharFlag() {
  static BOOL b = FALSE;
  return b;
}
// The worker jobs have no flag of their own: whatever sets the block statistics' flag also makes
// StartWorkerJob treat the frame as busy.
volatile INT32& WorkerBusyFlag() { return BlockStatisticsRunningFlag(); }
// Returned by reference, so that OnJobProgress can store a newly opened window here and clear the
// pointer later.
CDlgCalcProgress*& WorkerProgressWindow() { return s_pWorkerProgress; }
BOOL& FrameTimersStarted() { return s_bTimersStarted; }
BOOL& UpdateCheckStarted() { return s_bUpdateCheckStarted; }

void AppendHistoryText(LPCSTR pszText) {
  // The check runs before the new text is added, so the list holds at most 21 texts and drops the
  // oldest first.
  if (s_history.GetSize() > 20) s_history.RemoveAt(0);
  s_history.Add(pszText);
}
const CStringArray& HistoryTexts() { return s_history; }

// Puts the process-wide state back to its starting values, including the two timer flags, so that
// a later StartFrameTimers call would start the timers again. The progress window is destroyed
// before its pointer is cleared, since the pointer is the only way to it here.
void CloseFrameCommands() {
  s_nSkipNextChar = 0;
  SkipNextCharFlag() = FALSE;
  s_history.RemoveAll();
  BlockStatisticsRunningFlag() = 0;
  if (s_pWorkerProgress && ::IsWindow(s_pWorkerProgress->GetSafeHwnd())) s_pWorkerProgress->DestroyWindow();
  s_pWorkerProgress = nullptr;
  s_bTimersStarted = FALSE;
  s_bUpdateCheckStarted = FALSE;
  SyntheticKeyFlag() = 0;
  PeriodKeyTag() = 0;
}

// Turns a typed number into a report type, word and market. It returns 1 with the target filled,
// or 0 with the target untouched when the number lies outside the ranges or its market entry is 0.
// For example, 61 gives type 272, word 320 and market 0x1101.
int MapQuickReportKey(QuickReportTarget* pTarget, int n) {
  if (!pTarget) return 0;
  auto fill = [&](int nType, int nWord, WORD wMarket) {
    if (wMarket == 0) return 0;
    pTarget->nType = nType;
    pTarget->nWord = nWord;
    pTarget->wMarket = wMarket;
    return 1;
  };
  if (n >= 1 && n <= 9) return fill(130, 0x8100, kMarkets1To9[n - 1]);
  if (n == 31) return fill(272, 320, 0x120E);
  if (n >= 60 && n <= 69) return fill(272, 320, kMarkets60[n - 60]);
  // The word follows the key: 71 gives 28514 and 76 gives 28519, while the last argument stays the
  // same for all six.
  if (n >= 71 && n <= 76) return fill(80, n + 28443, 28513);
  if (n >= 80 && n <= 89) return fill(272, 330, kMarkets80[n - 80]);
  // The hundreds choose the market and the last two digits go into the top byte of the word. For
  // 8105 the table index is 81 - 80 = 1, market 0x1101, and the word is 5 << 24 | 330 =
  // 0x0500014A. The 8700s and 8800s meet a 0 entry and are refused.
  if (n >= 8000 && n <= 8999) return fill(272, ((n % 100) << 24) | 330, kMarketsByHundred[n / 100 - 80]);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Timers

void CKPChildFrame::StartFrameTimers() {
  // The flag is shared by all page frames, so the timers belong to the first frame that gets here
  // and later calls do nothing.
  if (FrameTimersStarted()) return;
  FrameTimersStarted() = TRUE;
  if (!UpdateCheckStarted()) SetTimer(kTimerUpdateCheck, 30000, nullptr);
  const CString strFilter = GetPathOfType(PATH_SETTING) + "FilterMenu.cfg";
  // The default of 0 means that a missing file or key leaves the alarm timer off; the same holds
  // for the interval below.
  const int nAlarm = ::GetPrivateProfileInt(TEXT_OPTIONS, TEXT_ALARM_SWITCH, 0, strFilter);
  if (nAlarm != 0) SetTimer(kTimerAlarmStart, 3000, nullptr);
  const int nInterval = ::GetPrivateProfileInt(TEXT_OPTIONS, TEXT_REQUEST_INTERVAL, 0, strFilter);
  // The setting is in seconds and the timer wants milliseconds: 60 becomes 60000. Zero or a
  // negative value starts no timer.
  if (nInterval >= 1) SetTimer(kTimerNotices, UINT(nInterval) * 1000, nullptr);
}

// The update check and the alarm start stop their own timer first and so run once. The notices
// timer is left running and repeats at its interval.
void CKPChildFrame::OnTimer(UINT_PTR nIDEvent) {
  switch (nIDEvent) {
    case kTimerUpdateCheck:
      KillTimer(kTimerUpdateCheck);
      // Asked again here because CheckForUpdateNow may have set the flag during the 30 seconds of
      // waiting.
      if (!UpdateCheckStarted()) GetMainCommandServices().StartUpdateCheck();
      break;
    case kTimerAlarmStart:
      KillTimer(kTimerAlarmStart);
      // Posted rather than sent, so the timer handler finishes before the message is handled.
      PostMessage(g_nMsgCompileData, 40, 1);
      break;
    case kTimerNotices: RequestNoticeFiles(); break;
    default: break;
  }
  CMDIChildWnd::OnTimer(nIDEvent);
}

// The two settings files that the server may change while the program runs.
void CKPChildFrame::RequestNoticeFiles() {
  // Both file requests carry this one sequence number.
  const BYTE cSequence = NextPacketSequence(0);
  const CString strFolder = GetPathOfType(PATH_SETTING);
  for (LPCSTR pszName : {"dynnews.ini", "InfoPrompt.cfg"}) {
    int nLength = 0;
    BYTE* pRequest = BuildFileRequest(strFolder + pszName, cSequence, nLength);
    // A request that could not be built is skipped and the loop goes on to the next file; the
    // packet is handed to FreeRequestPacket either way.
    if (pRequest && nLength > 0) {
      SetRequestConnection(reinterpret_cast<RequestHeader*>(pRequest), nLength, 0x102);
      SendRequestAuto(pRequest, nLength, 1, 0);
    }
    FreeRequestPacket(pRequest);
  }
}

// ---------------------------------------------------------------------------------------------
// Keys

void CKPChildFrame::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  (void)nRepCnt, (void)nFlags;
  // A key held with Ctrl or Shift that a page hands the frame (Ctrl+F1 typed in the info
  // browser, which hands its function keys on to the page) has not met the main window's
  // accelerators: it is their command, as when typed in the main window.
  if (::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_SHIFT) < 0)
    if (auto* pMain = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()); pMain && pMain->m_hAccelTable) {
      // The message is addressed to the main window, so a matching accelerator sends its command
      // there. TranslateAccelerator reads the state of Ctrl and Shift itself, which is why only
      // the key code is filled in. When it finds a match the key is used up and the page does not
      // get it.
      MSG msg{pMain->GetSafeHwnd(), WM_KEYDOWN, nChar, 0, 0, {}};
      if (::TranslateAccelerator(msg.hwnd, pMain->m_hAccelTable, &msg)) return;
    }
  // A key that reached the frame belongs to its page when the page is not the active view.
  PassKeyToActiveView(nChar, 1);
  // Comes after the page has received the key, so the keyboard entry is still there while the page
  // handles Return.
  if (nChar == VK_RETURN) LastKeyboardEntry().Reset();
}

// ---------------------------------------------------------------------------------------------
// Worker jobs

LRESULT CKPChildFrame::OnAllMsgData(WPARAM, LPARAM) {
  // Runs the thread's message loop inside this handler: the message is not answered until that
  // loop ends, and the loop's exit code becomes the result.
  CWinThread* pThread = AfxGetThread();
  return pThread ? pThread->Run() : 0;
}

// The meaning of lParam depends on wParam: a progress record, a job, a log text or nothing. The
// pointers are used directly, so the sender must keep what they point to alive until this handler
// returns.
LRESULT CKPChildFrame::OnDownloadDataMessage(WPARAM wParam, LPARAM lParam) {
  switch (wParam) {
    case 2: return OnJobProgress(reinterpret_cast<const INT32*>(lParam));
    case 4:
    case 5: StartWorkerJob(reinterpret_cast<InstallJob*>(lParam)); return 0;
    case INSTALL_MSG_LOG:
      // The installation's log text, as the local data store's job sends it.
      if (lParam) GetDataSideServices().ShowPromptText(*reinterpret_cast<const CString*>(lParam));
      return 0;
    case 9: SendMessage(WM_COMMAND, 30016, 0); return 1;
    case 10: {
      auto* pJob = reinterpret_cast<InstallJob*>(lParam);
      if (!pJob) return 0;
      // This replaces all flags the job came with, whereas StartWorkerJob only adds a bit to them.
      pJob->m_wFlags = INSTALL_JOB_LIST;
      if (!pJob->m_hWnd) pJob->m_hWnd = GetSafeHwnd();
      StartWorkerJob(pJob);
      return 0;
    }
    default: return 0;
  }
}

// The first number of the record is its kind: 0 opens the progress window, 1 shows that work is
// running, 2 closes the window, and 4 and 5 carry the total and the done count in the next two
// numbers. The other kinds do not read past the first number.
LRESULT CKPChildFrame::OnJobProgress(const INT32* pRecord) {
  if (!pRecord) return 0;
  const int nKind = pRecord[0];
  // A reference to the shared pointer, so opening a window and setting it to null below change
  // what the next message sees.
  CDlgCalcProgress*& pProgress = WorkerProgressWindow();
  switch (nKind) {
    case 0:
      if (!pProgress || !::IsWindow(pProgress->GetSafeHwnd())) {
        // If the window cannot be opened the answer is 0 and the busy flag stays as it was.
        if (!CDlgCalcProgress::Open(&pProgress)) return 0;
      }
      pProgress->SetStatusText(TEXT_PREPARE);
      pProgress->m_nPurpose = 4;
      WorkerBusyFlag() = 1;
      // The sender receives the address of the busy flag, the same flag that StartWorkerJob clears
      // when the user agrees to stop the running job. It must therefore refer to storage that
      // outlives this call.
      return reinterpret_cast<LRESULT>(&WorkerBusyFlag());
    case 1:
      if (pProgress) pProgress->SetStatusText(TEXT_RUNNING);
      return 0;
    case 2:
      if (pProgress) {
        pProgress->SetStatusText(TEXT_STOPPING);
        // The window may already be gone, so it is tested before it is destroyed; the pointer is
        // cleared in both cases.
        if (::IsWindow(pProgress->GetSafeHwnd())) pProgress->DestroyWindow();
      }
      pProgress = nullptr;
      return 0;
    case 4:
    case 5: {
      if (!pProgress || !::IsWindow(pProgress->GetSafeHwnd())) return 0;
      // Read as unsigned for the division: 250 done of 1000 gives 0.25 and a text ending in "250 /
      // 1000".
      const UINT nTotal = UINT(pRecord[1]);
      const UINT nDone = UINT(pRecord[2]);
      // A job that reports no total has nothing to show yet.
      const float fFraction = nTotal == 0 ? 0.0f : float(nDone) / float(nTotal);
      // The window appears with the first count and without being activated, so the focus stays
      // where the user is working.
      if (!pProgress->IsWindowVisible()) pProgress->ShowWindow(SW_SHOWNOACTIVATE);
      // The longest text is 8 bytes of prefix, two numbers of up to 11 characters and 3 between
      // them, 33 in all plus the terminator.
      char text[64];
      std::snprintf(text, sizeof text, TEXT_RUNNING_COUNT, int(nDone), int(nTotal));
      pProgress->SetStatusText(text);
      pProgress->SetProgress(fFraction);
      return 0;
    }
    case 9:
      // An installer that the server placed is not started: the program keeps running.
      WriteQuelboError(kJobSource, __LINE__, TEXT_SETUP_REFUSED);
      return 0;
    default: return 0;
  }
}

// Allows one job at a time. A TRUE result means that the install thread was started, not that the
// job is done. FALSE covers a null job, a job already running and a thread that could not start.
BOOL CKPChildFrame::StartWorkerJob(InstallJob* pJob) {
  if (!pJob) return FALSE;
  if (WorkerBusyFlag()) {
    // Yes only clears the flag. The new job is still not started, so the user has to ask for it
    // again; No is the default button.
    if (GetMainCommandServices().ShowMessage(this, TEXT_JOB_BUSY, TEXT_JOB_CAPTION,
                                             MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
      WorkerBusyFlag() = 0;
    return FALSE;
  }
  pJob->m_wFlags = static_cast<WORD>(pJob->m_wFlags | INSTALL_JOB_NO_WAIT);
  // A job without a living window gets this frame.
  if (!pJob->m_hWnd || !::IsWindow(pJob->m_hWnd)) pJob->m_hWnd = GetSafeHwnd();
  // The starter copies the job before the thread runs, so the caller may free it at once and
  // nothing waits on a thread that might end early.
  if (!StartInstallThread(pJob)) {
    // The caller still owns the job after a failure, so the bit added above is taken off again and
    // the other flags stay.
    pJob->m_wFlags = static_cast<WORD>(pJob->m_wFlags & ~INSTALL_JOB_NO_WAIT);
    return FALSE;
  }
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// A command for the page

BOOL CKPChildFrame::OpenCommandInPage(UINT nCommand, LPARAM lParam) {
  // The callers pass 0 for "no command" (a page opened without one); lParam carries the page
  // parameters of a multi-chart page when the caller has them.
  if (nCommand == 0) return FALSE;
  // From here a command takes one of four ways: the multi-chart page, this frame's own command
  // handlers, the page's command handlers or a switch of the stock page. The last two first store
  // the page parameters with the index.
  CViewCutPage* pPage = GetCurrentCutPage();
  if (!pPage) return FALSE;
  if (nCommand == 29856 || nCommand == 29857) {
    // The page's charts for its own securities, or the caller's parameters.
    const auto* pParams = lParam ? reinterpret_cast<const PageParams*>(lParam) : pPage->GetPageParams();
    // A page that already shows several charts is set up in place; any other page opens a
    // multi-chart page. Both command numbers use 29856 for the setup.
    CViewMulti* pMulti = CViewMulti::ChartPageOf(pPage);
    return pMulti ? pMulti->SetUpChartPanes(29856, pParams, nullptr) : pPage->OpenMultiChartPage(pParams) != nullptr;
  }
  // These go to the frame itself, and the result is TRUE whatever the handler answers.
  if (nCommand >= 26201 && nCommand <= 28401) {
    SendMessage(WM_COMMAND, nCommand, 0);
    return TRUE;
  }
  // The page takes the market's leading index first, then the command for it.
  StockRecord* pStock = nullptr;
  // The codes are tried in this order and the first one found wins. If none is found pStock stays
  // null and the page keeps the security it had in its parameters.
  for (LPCSTR pszCode : {"000001", "0001", "1A0001"})
    if ((pStock = FindStock(pszCode, 0, FIND_BY_CODE | FIND_NO_DEFAULT, FALSE)) != nullptr) break;
  // Starts from the page's current parameters so that only the security changes; a page without
  // parameters gets zeroed ones.
  PageParams params{};
  if (PageParams* pCurrent = pPage->GetPageParams()) params = *pCurrent;
  if (pStock) params.stock = pStock->m_Key;
  pPage->SetPageParams(&params);
  if (nCommand == 30012 || nCommand == 30013 || nCommand == 30024) pPage->SendMessage(WM_COMMAND, nCommand, 0);
  else pPage->SwitchStockPage(pStock, nCommand, this);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Settings windows and small operations

int CKPChildFrame::OpenSystemSettings(UINT nStartPage) {
  return int(GetMainCommandServices().RunSystemSettings(this, nStartPage));
}

void CKPChildFrame::OpenCommSettings() {
  CCommDataManager* pManager = GetCommDataManager();
  // The index is the number of enabled markets, so it must be computed on each call and not
  // remembered.
  CCommConnection* pConnection = pManager->GetConnection(GetEnabledMarketCount());
  if (!pConnection) return;
  // The flag is 0 for the length of the settings call. Afterwards a nonzero value comes back
  // unchanged, while 0 becomes 1, so the flag is on in either case.
  const BYTE bFlag = pManager->m_bStartTimers;
  pManager->m_bStartTimers = 0;
  pConnection->OpenSettings(2, nullptr);
  pManager->m_bStartTimers = bFlag ? bFlag : 1;
  CIniSettings settings;
  // Reads the site block again from the settings file, so that the program's copy matches what the
  // file holds after the settings call.
  settings.ReadSiteBlock(&GetProgramSiteBlock(), GetCommSettingsFile());
}

void CKPChildFrame::CheckForUpdateNow() {
  // Set before the check starts, so that a pending 30-second timer finds it and does not start a
  // second one.
  UpdateCheckStarted() = TRUE;
  GetMainCommandServices().StartUpdateCheck();
}

BOOL CKPChildFrame::IsAlarmOn() {
  CWnd* pAlarm = AlarmListWindow();
  // The alarm window is asked with a sent message, as the answer is needed at once; only an answer
  // of exactly 1 counts as on.
  return pAlarm && ::IsWindow(pAlarm->GetSafeHwnd()) && pAlarm->SendMessage(g_nMsgCompileData, 5, 0) == 1;
}

void CKPChildFrame::ActivatePreviousPage() {
  // The 0 stands for the active child window and the nonzero lParam asks for the previous one
  // instead of the next.
  if (CMDIFrameWnd* pMain = GetMDIFrame(); pMain && pMain->m_hWndMDIClient)
    ::SendMessage(pMain->m_hWndMDIClient, WM_MDINEXT, 0, 1);
}

void CKPChildFrame::FocusWindowAfterMain() {
  if (CWnd* pMain = AfxGetMainWnd()) pMain->SetFocus();
  // The order matters: the frame takes the focus last and so keeps it.
  SetFocus();
}

// ---------------------------------------------------------------------------------------------
// Menu builders

CString WindowListItemText(int nNumber, const CString& strTitle) {
  CString strText;
  const int nDash = strTitle.Find('-');
  if (nDash >= 0) strText.Format(TEXT_ITEM_BRACKET, nNumber, strTitle.Left(nDash).GetString(), strTitle.Mid(nDash).GetString());
  else strText.Format(TEXT_ITEM_NUMBERED, nNumber, strTitle.GetString());
  return strText;
}

void BuildPageListMenu(CCmdUI* pCmdUI) {
  // MFC also calls an update handler for things that are not menus, and for a popup whose first
  // item has this ID; then m_pSubMenu is set. In both cases there is no placeholder to replace.
  if (!pCmdUI->m_pMenu || pCmdUI->m_pSubMenu) return;
  CMenu* pMenu = pCmdUI->m_pMenu;
  ClearFromPlaceholder(pCmdUI);
  CStringArray sections;
  CPageConfig* pConfig = GetPageConfig();
  // Without a configuration the list stays empty, so the loop below never uses the null pointer.
  if (pConfig) ReadIniSectionKeys(nullptr, sections, pConfig->GetPath());
  int nAdded = 0;
  for (INT_PTR i = 0; i < sections.GetSize(); ++i) {
    CPageRecord record;
    // OnPageListCommand must skip the same pages in the same order, because an item's ID is its
    // place among the listed pages only. A skipped page leaves no gap in the numbers.
    if (pConfig->LoadPageInfo(sections[i], &record) != 1 || !record.m_bShowInMainMenu) continue;
    CString strText;
    strText.Format(TEXT_ITEM_PAGE, nAdded + 1, record.m_strName.GetString(), record.m_strShortcut.GetString());
    pMenu->InsertMenu(pCmdUI->m_nIndex + UINT(nAdded), MF_BYPOSITION | MF_STRING, kPageListFirst + UINT(nAdded), strText);
    ++nAdded;
  }
  // The separator that closed the list goes with the placeholder.
  const int nCount = pMenu->GetMenuItemCount();
  // A listed page at the end has an ID from 29116 up, so this applies only when no page was listed
  // and the menu now ends in the separator that stood before the placeholder.
  if (nCount > 0 && pMenu->GetMenuItemID(nCount - 1) == 0) pMenu->DeleteMenu(nCount - 1, MF_BYPOSITION);
  FinishBuiltMenu(pCmdUI, nAdded);
}

void BuildWindowListMenu(CCmdUI* pCmdUI) {
  if (!pCmdUI->m_pMenu || pCmdUI->m_pSubMenu) return;
  CMenu* pMenu = pCmdUI->m_pMenu;
  ClearFromPlaceholder(pCmdUI);
  CMDIFrameWnd* pMain = DYNAMIC_DOWNCAST(CMDIFrameWnd, AfxGetMainWnd());
  CMDIChildWnd* pActive = pMain ? pMain->MDIGetActive() : nullptr;
  int nAdded = 0;
  for (const auto& [strName, pFrame] : PageNameMap()) {
    // Entries whose window is gone are passed over without using up a number; OnWindowListCommand
    // applies the same test so that its count agrees.
    if (!pFrame || !::IsWindow(pFrame->GetSafeHwnd())) continue;
    CString strTitle;
    pFrame->GetWindowText(strTitle);
    const UINT nFlags = MF_BYPOSITION | MF_STRING | (pFrame == pActive ? MF_CHECKED : 0);
    pMenu->InsertMenu(pCmdUI->m_nIndex + UINT(nAdded), nFlags, kWindowListFirst + UINT(nAdded),
                      WindowListItemText(nAdded + 1, strTitle));
    ++nAdded;
  }
  FinishBuiltMenu(pCmdUI, nAdded);
}

void CKPChildFrame::OnUpdatePageList(CCmdUI* pCmdUI) { BuildPageListMenu(pCmdUI); }
void CKPChildFrame::OnUpdateWindowList(CCmdUI* pCmdUI) { BuildWindowListMenu(pCmdUI); }

void CKPChildFrame::OnPageListCommand(UINT nID) {
  CStringArray sections;
  CPageConfig* pConfig = GetPageConfig();
  if (!pConfig) return;
  // The menu's items keep no link to their page, so the sections are read again and counted up to
  // nID. With 29118 the third page that may be listed is opened; an ID beyond the list does
  // nothing.
  ReadIniSectionKeys(nullptr, sections, pConfig->GetPath());
  UINT nNext = kPageListFirst;
  for (INT_PTR i = 0; i < sections.GetSize(); ++i) {
    CPageRecord record;
    if (pConfig->LoadPageInfo(sections[i], &record) != 1 || !record.m_bShowInMainMenu) continue;
    if (nNext++ == nID) {
      OpenPageDialog(record.m_strName, TRUE);
      return;
    }
  }
}

void CKPChildFrame::OnWindowListCommand(UINT nID) {
  UINT nNext = kWindowListFirst;
  for (const auto& [strName, pFrame] : PageNameMap()) {
    if (!pFrame || !::IsWindow(pFrame->GetSafeHwnd())) continue;
    // nNext advances for each living window, whether it matches or not, which keeps it in step
    // with the IDs given out by BuildWindowListMenu.
    if (nNext++ == nID) {
      pFrame->ActivateFrame(-1);
      AddPageHistory(pFrame, strName.c_str());
      pFrame->RefreshPageData();
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Market menus

namespace {
#define TEXT_NONE_ITEM "\xCE\xDE"  // 无
#define TEXT_NO_FUTURES_SOURCE "\xB7\xFE\xCE\xF1\xB6\xCB\xB2\xBB\xD6\xA7\xB3\xD6\xC6\xDA\xBB\xF5\xCA\xFD\xBE\xDD\xD4\xB4"  // 服务端不支持期货数据源
#define TEXT_FUTURES_BLOCKS "@\xC6\xDA\xBB\xF5\xCC\xD8\xB1\xF0\xB7\xD6\xC0\xE0@"  // @期货特别分类@
constexpr UINT kMarketMenuFirst = 471;
constexpr UINT kFuturesFirst = 26576;

// The sub-types of a market that a market menu lists: named, with securities, not an index
// (and for Shanghai not the all-securities classes of bit 0x40); their items go in at the walk.
int InsertSubTypeItems(CMenu* pMenu, UINT nPosition, WORD wMarket, BOOL bSkipClasses) {
  // Held for the whole walk, since the names, counts and types are read straight from the market's
  // record.
  CStockListLock lock;
  MarketInfo* pMarket = GetMarketInfo(wMarket);
  // The lookup may answer with another market's record, so the type is compared without its lowest
  // four bits: 0x1101 passes for 0x1100, 0x1201 does not.
  if (!pMarket || (pMarket->GetTableType() & 0xFFF0) != wMarket) return 0;
  int nAdded = 0;
  for (int i = 0; i < pMarket->m_nSubTypeCount && i < MARKET_MAX_SUBTYPES; ++i) {
    const MarketSubType& sub = pMarket->m_SubTypes[i];
    // A name can fill its 20 bytes without a terminator, so the length is bounded here.
    CString strName(pMarket->m_szDisplayNames[i], int(strnlen(pMarket->m_szDisplayNames[i], 20)));
    strName.Trim();
    if (strName.IsEmpty() || sub.m_nStockCount < 1 || IsStockIndexType(sub.m_wType)) continue;
    if ((wMarket & 0xF000) == 0x2000 && (sub.m_wType & 0xF) == 0) continue;
    if (bSkipClasses && (sub.m_wType & 0x40)) continue;
    // The position counts the listed items, but the ID comes from the sub-type's index. If
    // sub-type 5 is the third one listed, it stands at nPosition + 2 and has the ID 476.
    pMenu->InsertMenu(nPosition + UINT(nAdded), MF_BYPOSITION | MF_STRING, kMarketMenuFirst + UINT(i), strName);
    ++nAdded;
  }
  return nAdded;
}

void InsertSeparator(CMenu* pMenu, UINT nPosition) { pMenu->InsertMenu(nPosition, MF_BYPOSITION | MF_SEPARATOR); }

// Two markets' sub-types around a separator, "无" when neither has any.
void BuildTwoMarketMenu(CCmdUI* pCmdUI, WORD wFirst, WORD wSecond, BOOL bSkipClasses, BOOL bAlwaysSeparate) {
  if (!pCmdUI->m_pMenu || pCmdUI->m_pSubMenu) return;
  CMenu* pMenu = pCmdUI->m_pMenu;
  ClearFromPlaceholder(pCmdUI);
  const UINT nStart = pCmdUI->m_nIndex;
  int nAdded = InsertSubTypeItems(pMenu, nStart, wFirst, bSkipClasses);
  const int nFirst = nAdded;
  // The separator counts as an item for the positions: after 3 sub-types it stands at nStart + 3
  // and the second market begins at nStart + 4.
  if (nAdded > 0 || bAlwaysSeparate) InsertSeparator(pMenu, nStart + UINT(nAdded++));
  const int nSecond = InsertSubTypeItems(pMenu, nStart + UINT(nAdded), wSecond, FALSE);
  nAdded += nSecond;
  // Only real entries are summed, not nAdded, because a separator that is always inserted would
  // otherwise hide that both markets are empty. It is removed again before the single replacement
  // item goes in.
  if (nFirst + nSecond == 0) {
    while (pMenu->GetMenuItemCount() > nStart) pMenu->DeleteMenu(nStart, MF_BYPOSITION);
    pMenu->InsertMenu(nStart, MF_BYPOSITION | MF_STRING, 0, TEXT_NONE_ITEM);
    nAdded = 1;
  }
  FinishBuiltMenu(pCmdUI, nAdded);
}
}  // namespace

void BuildAShareMarketMenu(CCmdUI* pCmdUI) { BuildTwoMarketMenu(pCmdUI, 0x1100, 0x1200, TRUE, FALSE); }
// Here the separator is inserted even when the first market lists nothing, and no classes are
// skipped.
void BuildHongKongMarketMenu(CCmdUI* pCmdUI) { BuildTwoMarketMenu(pCmdUI, 0x2100, 0x2200, FALSE, TRUE); }

// Builds the list in a fixed order: sub-types from 1 on, a separator, sub-type 0, a separator, the
// user's futures blocks and a last separator. Sub-types have the IDs 26576 plus their index and
// the blocks follow directly, so with 5 sub-types the first block has 26581.
void BuildFuturesMarketMenu(CCmdUI* pCmdUI) {
  if (!pCmdUI->m_pMenu || pCmdUI->m_pSubMenu) return;
  CMenu* pMenu = pCmdUI->m_pMenu;
  ClearFromPlaceholder(pCmdUI);
  const UINT nStart = pCmdUI->m_nIndex;
  int nAdded = 0;
  auto add = [&](UINT nFlags, UINT nId, LPCSTR pszText) {
    pMenu->InsertMenu(nStart + UINT(nAdded++), MF_BYPOSITION | nFlags, nId, pszText);
  };
  int nSubTypes = 0;
  CString strFirst;
  {
    CStockListLock lock;
    MarketInfo* pMarket = GetMarketInfo(0x4000);
    // A record from outside the futures group counts as no sub-types, which leads to the single
    // message item below.
    nSubTypes = pMarket && (pMarket->GetTableType() & 0xF000) == 0x4000 ? pMarket->m_nSubTypeCount : 0;
    // Starts at 1 because sub-type 0 gets its own place between the separators.
    for (int i = 1; i < nSubTypes && i < MARKET_MAX_SUBTYPES; ++i) {
      CString strName(pMarket->m_szDisplayNames[i], int(strnlen(pMarket->m_szDisplayNames[i], 20)));
      strName.Trim();
      if (!strName.IsEmpty()) add(MF_STRING, kFuturesFirst + UINT(i), strName);
    }
    if (nSubTypes > 0) {
      // Copied while the lock is held, as the name is inserted only after the lock has been
      // released.
      strFirst = CString(pMarket->m_szDisplayNames[0], int(strnlen(pMarket->m_szDisplayNames[0], 20)));
      strFirst.Trim();
    }
  }
  if (nSubTypes == 0) {
    add(MF_STRING, 0, TEXT_NO_FUTURES_SOURCE);
    FinishBuiltMenu(pCmdUI, nAdded);
    return;
  }
  add(MF_SEPARATOR, 0, nullptr);
  add(MF_STRING, kFuturesFirst, strFirst);
  add(MF_SEPARATOR, 0, nullptr);
  CStringArray blocks;
  ReadIniSectionKeys(TEXT_FUTURES_BLOCKS, blocks, GetPathOfType(PATH_BLOCK) + "UsrDefblock.def");
  for (INT_PTR i = 0; i < blocks.GetSize(); ++i) add(MF_STRING, kFuturesFirst + UINT(nSubTypes + i), blocks[i]);
  add(MF_SEPARATOR, 0, nullptr);
  FinishBuiltMenu(pCmdUI, nAdded);
}

void BuildMarketGroupMenu(CCmdUI* pCmdUI) {
  if (!pCmdUI->m_pMenu || pCmdUI->m_pSubMenu) return;
  // The first three items of this menu are fixed and everything after them is rebuilt each time,
  // whatever the index of the walk.
  CMenu* pMenu = pCmdUI->m_pMenu;
  while (pMenu->GetMenuItemCount() > 3) pMenu->DeleteMenu(3, MF_BYPOSITION);
  CStockListLock lock;
  // A group starts a new column when the group before it listed something; the overseas
  // markets stay one list and take the futures' column when the futures listed nothing.
  const int nStocks = AppendMarketGroupMenu(pMenu, 0x1000, FALSE, TRUE, TRUE);
  const int nHongKong = AppendMarketGroupMenu(pMenu, 0x2000, nStocks > 0, TRUE, TRUE);
  const int nFutures = AppendMarketGroupMenu(pMenu, 0x4000, nHongKong > 0, TRUE, TRUE);
  const int nOverseas = AppendMarketGroupMenu(pMenu, 0x5000, nFutures == 0, FALSE, TRUE);
  const int nForex = AppendMarketGroupMenu(pMenu, 0x8000, FALSE, TRUE, TRUE);
  const int nCount = int(pMenu->GetMenuItemCount());
  // The walk is moved to the last appended item: from index 3 with 40 items appended it goes to
  // 42.
  int nIndex = int(pCmdUI->m_nIndex) + nStocks + nHongKong + nFutures + nOverseas + nForex - 1;
  // The walk never runs past the menu nor back before its start.
  pCmdUI->m_nIndex = UINT(std::clamp(nIndex, 0, std::max(nCount - 1, 0)));
  pCmdUI->m_nIndexMax = UINT(nCount);
}

void CKPChildFrame::BuildRankingMenuItems(CCmdUI* pCmdUI) {
  if (!pCmdUI->m_pMenu || pCmdUI->m_pSubMenu) return;
  // The ranking menu's builder works on a copy of the walk's state. The index and the maximum must
  // be copied back afterwards, or the walk would go on with values from before the items changed.
  RankingMenuUpdate update;
  update.pMenu = pCmdUI->m_pMenu;
  update.nIndex = pCmdUI->m_nIndex;
  update.nCommand = pCmdUI->m_nID;
  update.nIndexMax = pCmdUI->m_nIndexMax;
  BuildRankingMenu(this, CPoint(0, 0), this, &update);
  pCmdUI->m_nIndex = update.nIndex;
  pCmdUI->m_nIndexMax = update.nIndexMax;
}

// Returns 0 without a menu or when either Hong Kong market is missing, and 1 otherwise, even if
// nothing was appended.
int CKPChildFrame::BuildHKRankingMenu(CMenu* pMenu) {
  if (!pMenu) return 0;
  int nSubTypes = 0;
  {
    CStockListLock lock;
    // The lookup falls back to the group's record: only the markets themselves count.
    MarketInfo* pMain = GetMarketInfo(0x2100);
    MarketInfo* pGrowth = GetMarketInfo(0x2200);
    if (!pMain || !pGrowth || (pMain->GetTableType() & 0xFFF0) != 0x2100 || (pGrowth->GetTableType() & 0xFFF0) != 0x2200)
      return 0;
    nSubTypes = pMain->m_nSubTypeCount + pGrowth->m_nSubTypeCount;
  }
  // An empty menu stays empty when neither market has sub-types.
  if (pMenu->GetMenuItemCount() == 0 && nSubTypes == 0) return 1;
  // Each sub-type as the report command that shows it.
  AppendMarketSubTypeMenu(pMenu, 0x2100, -1, nullptr);
  AppendMarketSubTypeMenu(pMenu, 0x2200, -1, nullptr);
  return 1;
}

// ---------------------------------------------------------------------------------------------
// The search page's right pane, the current window style's page and the work area

void CKPChildFrame::SetSearchPaneMode(int nMode, int nArg) {
  void* pEntry = nullptr;
  if (m_ChildWindows.Lookup(WORD(4096), pEntry) && pEntry) {
    // The frame's data window shows the search results: it takes the mode itself.
    if (auto* pBar = dynamic_cast<CDlgToolBarBase*>(static_cast<CWnd*>(pEntry)); pBar && ::IsWindow(pBar->GetSafeHwnd()))
      pBar->OnPageChanged(nMode, nArg, nullptr);
    // Once an entry exists under this key the splitter is left alone, even if the entry's window
    // could not take the mode.
    return;
  }
  if (!m_pSplitter || !::IsWindow(m_pSplitter->GetSafeHwnd()) || m_pSplitter->GetColumnCount() < 2) return;
  int nApply = nMode;
  // Modes 0 and 1 are remembered and applied; mode 2 applies the remembered one again without
  // changing it. Other modes are ignored.
  if (nMode == 2) {
    nApply = m_nSearchPaneState == 1 ? 1 : 0;
  } else if (nMode == 0 || nMode == 1) {
    m_nSearchPaneState = nMode;
  } else {
    return;
  }
  int nWidth = 0, nMin = 0;
  m_pSplitter->GetColumnInfo(1, nWidth, nMin);
  // A pane that already has the asked width stays as it is.
  if (nApply == 0 ? nWidth <= 0 : nWidth > 0) return;
  CRect rc;
  GetClientRect(&rc);
  // Opening gives the right pane 200 and the left one the rest: a client width of 1000 becomes 800
  // and 200. In a frame narrower than 200 the left width is held at 0.
  const int nRight = nApply == 1 ? 200 : 0;
  m_pSplitter->SetColumnInfo(1, nRight, 100);
  m_pSplitter->SetColumnInfo(0, rc.Width() - nRight > 0 ? rc.Width() - nRight : 0, 100);
  // The new column widths take effect only with this call.
  m_pSplitter->RecalcLayout();
}

void CKPChildFrame::OpenCurrentStylePage() {
  // The key is copied out before any window is closed, so it does not depend on the page or its
  // stock pointer later on.
  StockKey key{};
  if (CViewCutPage* pPage = GetCurrentCutPage())
    if (StockRecord* pStock = pPage->GetCurrentStock()) key = pStock->m_Key;
  SetMainFrameFlags(5);
  CloseOtherFrameWindows(this);
  CWindowStyleConfig styles;
  WindowStyleRecord record;
  // Without a readable style no page is opened and this frame stays.
  if (!styles.ReadCurrentStyle(record)) return;
  CKPChildFrame* pShown = OpenPageWithStock(record.strDefaultPage, key.IsEmpty() ? nullptr : &key);
  // If the page could not be opened this frame is the one kept. Otherwise this frame may itself be
  // among those closed, so the line after it uses only the local record and no member.
  CloseOtherFrameWindows(pShown ? static_cast<CFrameWnd*>(pShown) : this);
  LoadStyleKeyTemplate(record.strHotKeyTemplate);
}

// Starts from the main window's rectangle in screen coordinates and takes off the side borders and
// the visible docked bars. Without a main window the result is an empty rectangle.
CRect GetMainWorkArea() {
  CRect rcArea(0, 0, 0, 0);
  CMainFrame* pMain = GetMainFrame();
  if (!pMain) return rcArea;
  pMain->GetWindowRect(&rcArea);
  const int cxFrame = ::GetSystemMetrics(SM_CXSIZEFRAME);
  const int cyFrame = ::GetSystemMetrics(SM_CYSIZEFRAME);
  // Only the left and right edges move in; the top and bottom change through the bars below.
  rcArea.DeflateRect(cxFrame, 0);
  auto visible = [](CControlBar* pBar) { return pBar && ::IsWindow(pBar->GetSafeHwnd()) && pBar->IsWindowVisible(); };
  DWORD dwSidesTaken = 0;
  for (CControlBar* pBar : {pMain->GetMenuBar(), dynamic_cast<CControlBar*>(g_pMainToolBar)}) {
    // A floating bar takes no space from the edges.
    if (!visible(pBar) || pBar->IsFloating()) continue;
    const DWORD dwSide = pBar->GetBarStyle() & CBRS_ALIGN_ANY;
    // Only the first bar on a side is counted. When the menu bar and the toolbar are both docked
    // at the top, the menu bar's height alone is taken off.
    if (dwSidesTaken & dwSide) continue;
    dwSidesTaken |= dwSide;
    CRect rcBar;
    pBar->GetWindowRect(&rcBar);
    if (dwSide & CBRS_ALIGN_LEFT) rcArea.left += rcBar.Width();
    else if (dwSide & CBRS_ALIGN_RIGHT) rcArea.right -= rcBar.Width();
    else if (dwSide & CBRS_ALIGN_BOTTOM) rcArea.bottom -= rcBar.Height();
    else if (dwSide & CBRS_ALIGN_TOP) rcArea.top += rcBar.Height();
  }
  void* p = nullptr;
  if (pMain->m_DialogBars.Lookup(WORD(4099), p) && visible(static_cast<CControlBar*>(p))) {
    CRect rcBar;
    static_cast<CControlBar*>(p)->GetWindowRect(&rcBar);
    // One and a half border heights are taken off as well: with a border of 8 and a bar of 24 the
    // bottom moves up by 12 + 24 = 36.
    rcArea.bottom -= rcBar.Height() + cyFrame * 3 / 2;
  }
  // Cleared because a failed Lookup leaves the pointer as it was, and the bar found above would
  // then be counted again on the left.
  p = nullptr;
  pMain->m_DialogBars.Lookup(WORD(4101), p);
  // These two are taken off the left edge without asking for their side, and both widths add up
  // when both are visible.
  for (CControlBar* pBar : {GetNavToolBar(FALSE), static_cast<CControlBar*>(p)}) {
    if (!visible(pBar)) continue;
    CRect rcBar;
    pBar->GetWindowRect(&rcBar);
    rcArea.left += rcBar.Width();
  }
  return rcArea;
}
