/*
 * Sends queued request bundles over a connection of its own and passes the answers to the main
 * window. QueueRequest may run on any thread, so the queue and the connect flags are guarded by
 * m_PendingLock and the rest is left to the window's thread through a posted message. From there a
 * timer leads to ConnectNow, and the connection reports back through OnCommData, which leads to
 * OnConnected for sending and OnReceived for relaying. The idle timer finally closes the
 * connection.
 */
#include "datastore/download/DataDownloadTempl.h"

#include <atomic>

#include "commlib/wire/WireRecords.h"
#include "core/connections/CommConnection.h"
#include "datastore/download/DataDownloadThread.h"
#include "datastore/res/DataDownloadIds.h"

namespace {

// Atomic because other threads may ask for the window. It is set by the constructor, so the object
// can be found before its window handle exists.
std::atomic<CDataDownloadTempl*> g_pHiddenWindow{nullptr};

// Posted by QueueRequest so that the timer is armed on the window's own thread.
const UINT WM_DOWNLOAD_ARM_CONNECT = WM_USER + 0x190;

const char kTryingToConnect[] = "\xD5\xFD\xD4\xDA\xB3\xA2\xCA\xD4\xC1\xAC\xBD\xD3...";  // 正在尝试连接...
const char kRefused[] = "\xB7\xFE\xCE\xF1\xC6\xF7\xCE\xDE\xC8\xA8\xB7\xC3\xCE\xCA\xA3\xAC\xD4\xAD\xD2\xF2\xA3\xBA";  // 服务器无权访问，原因：
const char kCannotConnect[] = "\xB2\xBB\xC4\xDC\xB9\xBB\xC1\xAC\xBD\xD3\xB5\xBD\xB7\xFE\xCE\xF1\xC6\xF7,\xC7\xEB\xC8\xB7\xC8\xCF\xB5\xD8\xD6\xB7\xA1\xA2\xB6\xCB\xBF\xDA\xCA\xC7\xB7\xF1\xD5\xFD\xC8\xB7\xA3\xA1";  // 不能够连接到服务器,请确认地址、端口是否正确！
const char kConnecting[] = "\xD5\xFD\xD4\xDA\xC1\xAC\xBD\xD3...";  // 正在连接...

}  // namespace

CDataDownloadTempl* GetHiddenDownloadWindow() { return g_pHiddenWindow.load(); }

namespace {
// Windows gives the same number to everyone who registers this string. It is kept in a variable
// because ON_REGISTERED_MESSAGE takes the variable's address.
const UINT s_nMsgTemplCommData = RegisterWindowMessage("QEV Comm Data");
}  // namespace

UINT GetCommDataMessage() { return s_nMsgTemplCommData; }

LRESULT PumpDownloadThreadIdle() {
  CWinThread* pThread = AfxGetThread();
  if (pThread == nullptr) return 1;
  MSG msg;
  LONG lCount = 0;
  // The peek leaves the message in the queue for PumpMessage, which would block if none were
  // waiting. OnIdle gets a rising count until it reports that no idle work is left.
  while (!::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE))
    if (!pThread->OnIdle(lCount++)) return 1;
  pThread->PumpMessage();
  return 1;
}

BOOL GetConnectionNoticeText(const CommNotify* pNotify, CString& strText) {
  switch (pNotify->kind) {
    case COMM_CONNECTING:
      strText = kTryingToConnect;
      return TRUE;
    case COMM_FAILED:
      // A failure with a text is a refusal, and the text is shown as its reason; without one the
      // user is asked to check address and port.
      if (pNotify->info != nullptr && *static_cast<const char*>(pNotify->info) != '\0')
        strText = CString(kRefused) + static_cast<const char*>(pNotify->info);
      else
        strText = kCannotConnect;
      return TRUE;
    case 0x100:
      strText = kConnecting;
      return TRUE;
    default:
      return FALSE;
  }
}

// The result points either into the notice's own data or into the caller's buffer, so both must
// stay alive and unchanged while it is used.
const BYTE* GetAnswerBytes(const CommNotify* pNotify, std::vector<BYTE>& inflated, int& nLength) {
  nLength = static_cast<int>(pNotify->total);
  if (!IsCompressed(pNotify->data, pNotify->total)) return pNotify->data;
  if (!DecompressPacket(pNotify->data, pNotify->total, inflated)) return nullptr;
  nLength = static_cast<int>(inflated.size());
  return inflated.data();
}

BEGIN_MESSAGE_MAP(CDataDownloadTempl, CQevBaseDialog)
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_DOWNLOAD_ARM_CONNECT, OnArmConnectTimer)
  ON_REGISTERED_MESSAGE(s_nMsgTemplCommData, OnCommData)
END_MESSAGE_MAP()

CDataDownloadTempl::CDataDownloadTempl(CWnd* pParent, int nConnectFlags)
    : CQevBaseDialog(IDD_DATA_DOWNLOAD_HIDDEN, pParent), m_nConnectFlags(nConnectFlags) {
  g_pHiddenWindow.store(this);
}

CDataDownloadTempl::~CDataDownloadTempl() {
  CDataDownloadTempl* pSelf = this;
  // Clears the pointer only if it still names this object, so a window created later stays
  // registered when an older one is destroyed.
  g_pHiddenWindow.compare_exchange_strong(pSelf, nullptr);
}

BOOL CDataDownloadTempl::CreateModeless() { return Create(IDD_DATA_DOWNLOAD_HIDDEN, nullptr); }

BOOL CDataDownloadTempl::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  if (IsWindowVisible()) ShowWindow(SW_HIDE);
  CenterWindow();
  m_StatusEdit.SubclassDlgItem(IDC_DOWNLOAD_STATUS_EDIT, this);
  // It connects on demand only: no watch timers that would reconnect after the idle end.
  m_Manager.m_bStartTimers = 0;
  // Notices come back to this window as the registered message, so this has to run once the handle
  // exists.
  m_Manager.StartConnections(m_hWnd, GetCommDataMessage(), TRUE, FALSE, FALSE, FALSE, FALSE, FALSE, FALSE, nullptr);
  return TRUE;
}

int CDataDownloadTempl::QueueRequest(const BYTE* pBundle, int nLength, int nConnectFlags) {
  if (pBundle == nullptr || nLength <= 0) return 0;
  {
    std::lock_guard<std::mutex> guard(m_PendingLock);
    m_Pending.emplace_back(pBundle, pBundle + nLength);
    // One connect sends the whole queue, so the flags of the last call apply to all bundles
    // waiting with it.
    m_nConnectFlags = nConnectFlags;
  }
  // Without a window the bundle just waits; the next call made once the window exists arms the
  // timer, and that connect sends the older bundles too.
  if (m_hWnd != nullptr) PostMessage(WM_DOWNLOAD_ARM_CONNECT, 0, 0);
  return 0;
}

int CDataDownloadTempl::GetPendingCount() {
  std::lock_guard<std::mutex> guard(m_PendingLock);
  return static_cast<int>(m_Pending.size());
}

LRESULT CDataDownloadTempl::OnArmConnectTimer(WPARAM, LPARAM) {
  // Setting a timer that is already running restarts it, which gathers a burst into one connect:
  // calls at 0, 300 and 700 ms connect at about 1700 ms.
  SetTimer(DOWNLOAD_CONNECT_TIMER, DOWNLOAD_CONNECT_DELAY, nullptr);
  return 0;
}

void CDataDownloadTempl::OnTimer(UINT_PTR nIDEvent) {
  // Windows timers repeat, so each is stopped when it fires and acts once per SetTimer.
  KillTimer(nIDEvent);
  if (nIDEvent == DOWNLOAD_CONNECT_TIMER) ConnectNow();
  else if (nIDEvent == DOWNLOAD_IDLE_TIMER) m_Manager.ToggleConnection(-1, nullptr);
}

void CDataDownloadTempl::ConnectNow() {
  // The old connection is closed first, and the server record is read again for each connect, so a
  // changed address takes effect without a new window.
  m_Manager.ToggleConnection(-1, nullptr);
  ReadDownloadServerRecord(&m_Server);
  CString strCaption;
  strCaption.Format("%s:%i", m_Server.szAddress, m_Server.wPort);
  SetWindowText(strCaption);
  int nFlags;
  {
    std::lock_guard<std::mutex> guard(m_PendingLock);
    nFlags = m_nConnectFlags;
  }
  // OnConnected looks the connection up by the same enabled market count, so the two calls must
  // keep using the same value.
  m_Manager.ConnectServer(GetEnabledMarketCount(), FALSE, &m_Server, static_cast<WORD>(nFlags));
}

LRESULT CDataDownloadTempl::OnConnected() {
  CCommConnection* pConnection = m_Manager.GetConnection(GetEnabledMarketCount());
  // Returning here leaves the bundles in the queue for a later connect.
  if (pConnection == nullptr) return 1;
  // A disconnect timer still running from an earlier connect would otherwise close this one.
  KillTimer(DOWNLOAD_IDLE_TIMER);
  std::vector<std::vector<BYTE>> pending;
  {
    std::lock_guard<std::mutex> guard(m_PendingLock);
    // Taking the queue in one swap keeps the lock short: callers are not held up while data is
    // sent, and what they add meanwhile waits for the next connect.
    pending.swap(m_Pending);
  }
  for (const std::vector<BYTE>& bundle : pending)
    pConnection->SendData(bundle.data(), static_cast<int>(bundle.size()));
  // Low byte first: 0x1905 goes out as 05 19 00 00. It must follow the bundles, because its answer
  // starts the countdown to the disconnect.
  const BYTE end[4] = {REQ_DOWNLOAD_END & 0xFF, REQ_DOWNLOAD_END >> 8, 0, 0};
  pConnection->SendData(end, sizeof end);
  return 1;
}

void CDataDownloadTempl::OnReceived(WPARAM wParam, CommNotify* pNotify) {
  CString strStatus;
  strStatus.Format("%i / %i", static_cast<int>(pNotify->done), static_cast<int>(pNotify->total));
  SetStatus(strStatus);
  // Progress notices end here, having only updated the status; the relay needs the complete
  // answer.
  if (pNotify->code != COMM_COMPLETE || pNotify->data == nullptr) return;
  // The main window gets a copy with the inflated data and its length, and the connection's own
  // notice stays as it was.
  CommNotify notice = *pNotify;
  ByteBuffer inflated;
  int nLength = 0;
  notice.data = GetAnswerBytes(pNotify, inflated, nLength);
  if (notice.data == nullptr) return;
  notice.total = notice.done = static_cast<DWORD>(nLength);
  const WORD wType = notice.total >= 2 ? static_cast<WORD>(notice.data[0] | notice.data[1] << 8) : 0;
  // Tests the length as received, before inflating. Each further end answer starts the 60 seconds
  // again.
  if (pNotify->total == 4 && wType == REQ_DOWNLOAD_END) SetTimer(DOWNLOAD_IDLE_TIMER, DOWNLOAD_IDLE_DELAY, nullptr);
  const HWND hMain = GetDownloadMainWindow();
  if (hMain != nullptr && ::IsWindow(hMain))
    ::SendMessage(hMain, GetCommDataMessage(), wParam, reinterpret_cast<LPARAM>(&notice));
  strStatus.Format("%hx,%i / %i", wType, static_cast<int>(notice.done), static_cast<int>(notice.total));
  SetStatus(strStatus);
}

LRESULT CDataDownloadTempl::OnCommData(WPARAM wParam, LPARAM lParam) {
  auto* pNotify = reinterpret_cast<CommNotify*>(lParam);
  if (wParam != 0 || pNotify == nullptr) return 0;
  CString strText;
  // Trying, failed and connecting notices end here and clear the busy flag; a connected or
  // received notice sets it.
  if (GetConnectionNoticeText(pNotify, strText)) {
    SetStatus(strText);
    m_bBusy = 0;
    return 0;
  }
  switch (pNotify->kind) {
    case COMM_CONNECTED:
      m_bBusy = 1;
      return OnConnected();
    case COMM_RECEIVED:
      m_bBusy = 1;
      OnReceived(wParam, pNotify);
      break;
    case 0x200:
      return PumpDownloadThreadIdle();
    default:
      break;
  }
  return 0;
}

// Closing the dialog only hides it, so the queue, the timers and the connection carry on.
void CDataDownloadTempl::OnCancel() { ShowWindow(SW_HIDE); }

void CDataDownloadTempl::OnDestroy() {
  // Disconnects while the window that receives the notices still exists.
  m_Manager.ToggleConnection(-1, nullptr);
  CQevBaseDialog::OnDestroy();
}

void CDataDownloadTempl::SetStatus(const CString& strText) {
  // Notices can arrive while the edit has no window, before OnInitDialog attaches it or after it
  // is destroyed; the text is then dropped.
  if (m_StatusEdit.m_hWnd != nullptr) m_StatusEdit.SetWindowText(strText);
}
