#include "commlib/session/ExSession.h"

#include <netdb.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "commlib/session/CommLog.h"
#include "commlib/windows/CommMonitor.h"
#include "commlib/session/CommNoticeWindow.h"
#include "commlib/session/CommSettings.h"
#include "commlib/session/DataSocket.h"
#include "commlib/session/ProxyTexts.h"
#include "commlib/wire/LoginPassword.h"
#include "commlib/wire/ProxyHandshake.h"
#include "core/base/Paths.h"
#include "platform/sys/process/SysInfo.h"
#include "platform/win/TimerClock.h"
#include "platform/win/win.h"

namespace {

// "连接站点失败"
constexpr char kConnectFailedText[] = "\xc1\xac\xbd\xd3\xd5\xbe\xb5\xe3\xca\xa7\xb0\xdc";
// "登录应答超时"
constexpr char kLoginTimeoutText[] = "\xb5\xc7\xc2\xbc\xd3\xa6\xb4\xf0\xb3\xac\xca\xb1";

std::atomic<DWORD> g_nextSerial{1};

DWORD Now() { return QGetTimerClock().Now(); }

// Notice depth kept right even when a handler leaves by an exception.
struct DepthGuard {
  int& depth;
  explicit DepthGuard(int& d) : depth(d) { ++depth; }
  ~DepthGuard() { --depth; }
};

}  // namespace

CExSession::CExSession(CSession* handle, HWND owner, UINT message, DWORD connectionCode)
    : CSession(owner, message), m_handle(handle), m_serial(g_nextSerial++) {
  m_connectionCode = connectionCode;
  CommDumpSettings dump = CommReadDumpSettings();
  m_dump.SetMode(dump.mode);
  m_dump.SetFileName(dump.file);
}

CExSession::~CExSession() {
  CCommNoticeWindow::Get().Forget(this);
  // A transport that still has its socket closes it, so the owner hears of it.
  if (m_socket) OnClose();
  m_dump.CloseFile();
}

bool CExSession::Connect(const std::string& address, int port, const std::string& user,
                         const std::string& password, DWORD flags, const CommProxy* proxy) {
  m_wouldBlock = false;
  m_answerOwed = false;
  m_flags = flags;
  m_user = user;
  m_password = password;
  m_address = address;
  m_port = port;
  m_proxy.reset();
  m_proxyStage = kNoProxyStage;
  m_tunnel.Reset();
  if (proxy) m_proxy = std::make_unique<CommProxy>(*proxy);
  // With a proxy the socket goes to the proxy; the server is named in the handshake.
  const std::string& host = m_proxy ? m_proxy->address : address;
  int hostPort = m_proxy ? m_proxy->port : port;

  AfxSocketInit();
  m_socket = std::make_unique<CDataSocket>(this);
  if (!m_socket->Create()) {
    m_socket.reset();
    return false;
  }
  BOOL connected = m_socket->Connect(host.c_str(), static_cast<UINT>(hostPort));
  if (!connected && CAsyncSocket::GetLastError() != WSAEWOULDBLOCK) {
    m_socket.reset();
    return false;
  }
  CommNotify notice{16, m_handle, COMM_CONNECTING, m_connectionCode, 0, nullptr, 0, 0, 0, nullptr};
  NotifyOwner(notice);
  m_state = COMM_STATE_CONNECTING;
  // A server whose address swallows the connect would otherwise keep the connection
  // "connecting" for as long as the system retries, and the owner's watch timer waits for it.
  CCommNoticeWindow::Get().SetLoginTimer(this, kConnectTimeoutMs);
  if (connected) OnConnect(TRUE);
  return true;
}

void CExSession::NotifyMonitor(CommNotify& notice) {
  CCommMonitor::Notify(m_message, m_owner, reinterpret_cast<LPARAM>(&notice));
}

LRESULT CExSession::NotifyOwner(CommNotify& notice, WPARAM wParam) {
  NotifyMonitor(notice);
  if (!IsWindow(m_owner)) return 0;
  DepthGuard guard(m_noticeDepth);
  if (m_flags & QEV_FLAG_NO_NOTICE) return 0;
  return SendMessage(m_owner, m_message, wParam, reinterpret_cast<LPARAM>(&notice));
}

void CExSession::SendRawSignal(int n, LPARAM lParam) {
  if (!IsWindow(m_owner) || (m_flags & QEV_FLAG_NO_NOTICE)) return;
  DepthGuard guard(m_noticeDepth);
  SendMessage(m_owner, m_message, m_message + n, lParam);
}

void CExSession::NotifyData(DWORD kind, DWORD code, size_t total, size_t done, const BYTE* data) {
  DWORD subKind = kind == COMM_SENT ? static_cast<DWORD>(ProxyKind()) : 0;
  CommNotify notice{36,      m_handle, kind, m_connectionCode, code, nullptr, subKind,
                    static_cast<DWORD>(total), static_cast<DWORD>(done), data};
  // Data notices reach the owner only once the connection is ready; the monitor sees all.
  if (m_state != COMM_STATE_READY) {
    NotifyMonitor(notice);
    return;
  }
  NotifyOwner(notice);
}

void CExSession::Fail(DWORD code, const char* text) {
  CommNotify notice{24, m_handle, COMM_FAILED, m_connectionCode, code, text, 0, 0, 0, nullptr};
  NotifyOwner(notice);
}

void CExSession::OnConnect(BOOL succeeded) {
  if (!succeeded) {
    ConnectFailed(__LINE__, "refused the connection");
    return;
  }
  CCommNoticeWindow::Get().KillLoginTimer(this);
  if (m_state != COMM_STATE_CONNECTING) return;
  m_state = COMM_STATE_HANDSHAKE;
  if (m_proxy) {
    StartProxy();
    return;
  }
  if (!m_handle) return;
  SendFirstRecord();
}

void CExSession::ConnectFailed(int line, const char* why) {
  CCommNoticeWindow::Get().KillLoginTimer(this);
  // With a proxy the connect went to the proxy: the line names both.
  char reason[320];
  if (m_proxy)
    std::snprintf(reason, sizeof reason, "(its proxy %s:%d) %s", m_proxy->address.c_str(), m_proxy->port, why);
  else
    std::snprintf(reason, sizeof reason, "%s", why);
  LogServer(line, reason);
  const char* text = m_proxy ? kProxyUnreachableText : kConnectFailedText;
  if (m_flags & QEV_FLAG_RAW) SendRawSignal(2, static_cast<LPARAM>(std::strlen(text)));
  m_state = COMM_STATE_CLOSED;
  Fail(0, text);
  Close();
}

void CExSession::SendFirstRecord() {
  if (m_flags & QEV_FLAG_IDENTITY) {
    SendIdentityRecord();
  } else if (m_flags & QEV_FLAG_NO_FRAMING) {
    m_state = COMM_STATE_READY;
    SendRawSignal(0, 0);
  } else if (m_flags & QEV_FLAG_CONNECT_TEST) {
    m_closePending = true;
    OnClose();
  } else if (m_flags & QEV_FLAG_NO_LOGIN) {
    // The first data received makes the connection ready.
  } else {
    SendLoginPacket();
  }
}

void CExSession::SendLoginPacket() {
  if (CommSettings().forwarding) return;  // the login is done by someone else
  LoginFields fields{static_cast<WORD>(m_connectionCode),
                     (m_flags & QEV_FLAG_LOGIN_OPTION) != 0, m_user,
                     EncodeLoginPassword(m_password)};
  ByteBuffer packet = WriteLoginPacket(fields);
  CCommNoticeWindow::Get().SetLoginTimer(this, kLoginTimeoutMs);
  m_handle->SendRaw(packet.data(), static_cast<int>(packet.size()), QEV_FLAG_NO_COMPRESS);
}

void CExSession::SendIdentityRecord() {
  ByteBuffer record = WriteIdentityRecord({m_user, m_password});
  CCommNoticeWindow::Get().SetLoginTimer(this, kLoginTimeoutMs);
  SendData(record.data(), static_cast<int>(record.size()), 0);
}

void CExSession::OnLoginTimeout() {
  if (m_state == COMM_STATE_CONNECTING) {
    ConnectFailed(__LINE__, "did not take the connection in time");
    return;
  }
  if (m_state != COMM_STATE_HANDSHAKE) return;
  // A server or proxy that stops answering has not refused anything: code 0, like a failed
  // connect, so that the owner's watch timer goes on trying (code 1 stops it for good).
  if (m_proxyStage != kNoProxyStage) {
    LogServer(__LINE__, "got no answer from its proxy in time");
    ProxyRefused(kProxyTimeoutText, 0);
    return;
  }
  LogServer(__LINE__, m_shortAnswerSeen ? "gave no readable login answer in time" : "gave no login answer in time");
  m_state = COMM_STATE_CLOSED;
  Fail(0, m_shortAnswerSeen ? kBadLoginAnswerText : kLoginTimeoutText);
  Close();
}

int CExSession::SendData(const BYTE* data, int length, DWORD sendFlags) {
  const int queued = QueueSendData(data, length, sendFlags);
  // The owner's records on a ready link (the idle call's own records never come this way).
  if (queued && data && m_state == COMM_STATE_READY) AwaitAnswer();
  return queued;
}

void CExSession::AwaitAnswer() {
  if (m_answerOwed) return;
  m_answerOwed = true;
  m_answerOwedSince = Now();
}

int CExSession::IdleCall() {
  // A record must come whole within the silence limit. Its bytes keep the keep-alive's
  // reference fresh, so a frame that announced more than the server sends (a header that is
  // no record's, or a record broken off) would otherwise hold every record behind it, the
  // pushes keeping the link looking alive, for good.
  if (m_state == COMM_STATE_READY && RecordPending()) {
    const int32_t pending = static_cast<int32_t>(Now() - m_recordBegun);
    if (pending > static_cast<int32_t>(kSilenceLimitMs)) {
      LogSilence(__LINE__, "has left a record unfinished for", pending);
      return 0;
    }
  }
  {
    std::lock_guard lock(m_queueMutex);
    if (!m_queue.empty()) {
      // Writes that have not moved for too long mean a dead link, even if no write event
      // ever comes to say so.
      if (Now() - m_lastWrite > kWouldBlockLimitMs) {
        m_wouldBlock = false;
        LogSilence(__LINE__, "took none of the data sent for", static_cast<int32_t>(Now() - m_lastWrite));
        FatalSendError();
        return 0;
      }
      return 1;
    }
  }
  if (!m_keepAliveSet) TouchKeepAlive();
  int32_t silence = static_cast<int32_t>(Now() - m_keepAliveReference);
  const bool silent = silence > static_cast<int32_t>(kSilenceLimitMs);
  // Without the keep-alive the server owes no answer to the idle record, so a quiet market
  // keeps the link however long it lasts. A server that has sent nothing at all since it was
  // sent a request, for as long as the keep-alive's limit, has hung with its socket open: the
  // quotes would stand still under a live link for good.
  if (!m_keepAliveEnabled) {
    const int32_t unanswered = static_cast<int32_t>(Now() - m_answerOwedSince);
    if (m_answerOwed && unanswered > static_cast<int32_t>(kSilenceLimitMs)) {
      LogSilence(__LINE__, "has answered nothing sent to it for", unanswered);
      return 0;
    }
    // Quiet for the limit with nothing asked: a hung server and a quiet market look the same
    // until the server is asked something. The keep-alive record is the protocol's test record,
    // which a logged-in server answers whether it wants the keep-alive or not, and its answer
    // is no page's data; from then on the rule above tells the two apart.
    if (silent && !m_answerOwed && SpeaksTheProtocol()) {
      ByteBuffer probe = WriteKeepAlive();
      const int queued = QueueSendData(probe.data(), static_cast<int>(probe.size()), 0);
      if (queued) AwaitAnswer();
      return queued;
    }
    ByteBuffer record = WriteIdleRecord();
    return QueueSendData(record.data(), static_cast<int>(record.size()), 0);
  }
  if (silent) {
    LogSilence(__LINE__, "answered no keep-alive for", silence);
    return 0;
  }
  ByteBuffer record = WriteKeepAlive();
  return QueueSendData(record.data(), static_cast<int>(record.size()), 0);
}

void CExSession::LogServer(int line, const char* what) const {
  char text[480];
  std::snprintf(text, sizeof text, "server %s:%d %s", m_address.c_str(), m_port, what);
  WriteCommLibError(".\\ExSession", line, text);
}

void CExSession::LogSilence(int line, const char* what, int32_t silence) const {
  char text[160];
  std::snprintf(text, sizeof text, "%s %d s: the link counts as broken", what, static_cast<int>(silence / 1000));
  LogServer(line, text);
}

void CExSession::TouchKeepAlive() {
  m_keepAliveReference = Now();
  m_keepAliveSet = true;
}

int CExSession::QueueSendData(const BYTE* data, int length, DWORD sendFlags) {
  if (!data && length == -1) return IdleCall();
  if (!m_handle || !data || length <= 0 || !m_socket) return 0;

  ByteBuffer payload(data, data + length);
  QueueItem item;
  if (m_flags & QEV_FLAG_NO_FRAMING) {
    item.bytes = std::move(payload);
  } else {
    if (sendFlags != QEV_FLAG_NO_COMPRESS && !(m_flags & QEV_FLAG_NO_COMPRESS) &&
        payload.size() > kCompressAbove)
      CompressPacket(payload);
    item.bytes = BuildFrame(payload.data(), payload.size());
  }
  // Through the HTTP tunnel every record travels as the body of a request of its own.
  if (m_proxy && IsHttpTunnelKind(m_proxy->kind))
    item.bytes = WriteHttpTunnelRequest(m_address, m_port, m_proxy->user, m_proxy->password, item.bytes);
  ByteBuffer copyForNotice;
  const BYTE* noticeData = nullptr;
  size_t size = item.bytes.size();
  bool wasSending;
  {
    std::lock_guard lock(m_queueMutex);
    m_queue.push_back(std::move(item));
    noticeData = m_queue.back().bytes.data();
    wasSending = m_sending;
    m_sending = true;
  }
  if (!wasSending) m_lastWrite = Now();
  NotifyData(COMM_SENT, COMM_START, size, size, noticeData);
  if (!wasSending) OnSendData();
  return 1;
}

void CExSession::OnSendData() {
  if (m_closePending && CanCloseNow()) {
    OnClose();
    return;
  }
  if (!m_socket) return;
  std::unique_lock lock(m_queueMutex);
  if (m_queue.empty()) {
    m_sending = false;
    return;
  }
  m_sending = true;
  QueueItem& head = m_queue.front();
  size_t n = std::min(kChunk, head.bytes.size() - head.position);
  int r = m_socket->WriteSome(head.bytes.data() + head.position, static_cast<int>(n));
  if (r > 0) {
    m_wouldBlock = false;
    m_lastWrite = Now();
    head.position += static_cast<size_t>(r);
    size_t total = head.bytes.size(), done = head.position;
    if (done < total) {
      NotifyData(COMM_SENT, COMM_PROGRESS, total, done, head.bytes.data());
      // Another write event follows for the next chunk.
      if (m_socket) m_socket->AsyncSelect();
    } else {
      ByteBuffer finished = std::move(head.bytes);
      m_queue.pop_front();
      bool more = !m_queue.empty();
      if (!more) m_sending = false;
      NotifyData(COMM_SENT, COMM_COMPLETE, total, total, finished.data());
      if (more && m_socket) m_socket->AsyncSelect();
    }
    return;
  }
  m_sending = false;
  int error = CAsyncSocket::GetLastError();
  if (m_wouldBlock) {
    if (Now() - m_wouldBlockSince > kWouldBlockLimitMs) {
      m_wouldBlock = false;
      lock.unlock();
      FatalSendError();
    }
    return;
  }
  if (error == WSAEWOULDBLOCK) {
    m_wouldBlock = true;
    m_wouldBlockSince = Now();
    return;
  }
  lock.unlock();
  FatalSendError();
}

void CExSession::FatalSendError() {
  {
    std::lock_guard lock(m_queueMutex);
    m_queue.clear();
    m_sending = false;
  }
  // A broken link is a lost connection, whoever asked for the write.
  m_lost = true;
  m_closePending = true;
  CheckPendingClose();
}

void CExSession::CheckPendingClose() {
  if (m_closePending && CanCloseNow()) OnClose();
}

void CExSession::OnReceive() {
  if (!m_socket || m_state == COMM_STATE_CLOSED || m_state == COMM_STATE_CONNECTING) return;
  m_readBuffer.resize(kReadSize);
  int n = m_socket->ReadSome(m_readBuffer.data(), static_cast<int>(m_readBuffer.size()));
  if (n == 0) return OnConnectionLost();
  if (n < 0) {
    int error = CAsyncSocket::GetLastError();
    // Nothing to read now, or a blocking call of the socket is waiting: not a lost link.
    if (error != WSAEWOULDBLOCK && error != WSAEINPROGRESS) OnConnectionLost();
    return;
  }
  // Any byte from the peer, whatever it belongs to, shows that it still speaks.
  m_answerOwed = false;
  // The login and proxy time limit counts the peer's silence, not the answer's length: a long
  // answer over a slow link keeps the connection waiting while its bytes come. Bytes that are
  // no part of an answer (a peer that chatters in some other protocol) are silence all the
  // same, or such a peer would hold the connection in its login for good.
  const bool handshake = m_state == COMM_STATE_HANDSHAKE;
  m_answerProgress = false;
  if (m_handle) {
    const BYTE* data = m_readBuffer.data();
    size_t length = static_cast<size_t>(n);
    if (m_proxyStage != kNoProxyStage) {
      m_answerProgress = true;  // a proxy's reply is bounded: it is decided or refused soon
      OnProxyBytes(data, length);
    } else if (m_proxy && IsHttpTunnelKind(m_proxy->kind)) {
      ReadTunnel(data, length);
    } else if (m_flags & QEV_FLAG_RAW) {
      // Raw connections drop what they receive.
    } else {
      ReadFramed(data, length);
    }
  }
  if (handshake && m_answerProgress && m_state == COMM_STATE_HANDSHAKE &&
      CCommNoticeWindow::Get().HasLoginTimer(this))
    CCommNoticeWindow::Get().SetLoginTimer(this, kLoginTimeoutMs);
  CheckPendingClose();
}

void CExSession::ReadFramed(const BYTE* data, size_t length) {
  if (m_flags & QEV_FLAG_NO_LOGIN) {
    ProcessLoginAnswer(data, length);
  } else if (m_reader.Feed(data, length, *this) && m_reader.InProgress() &&
             m_state == COMM_STATE_READY && !m_closePending) {
    NotifyData(COMM_RECEIVED, COMM_PROGRESS, m_reader.Expected(), m_reader.Filled(), m_reader.Buffer());
  }
}

void CExSession::ReadTunnel(const BYTE* data, size_t length) {
  const bool wasInResponse = m_tunnel.InResponse();
  bool taken = false;
  m_tunnel.Feed(data, length);
  // The tunnel's progress is for the monitor only.
  CommNotify progress{36, m_handle, COMM_RECEIVED, m_connectionCode, COMM_PROGRESS, nullptr, 3,
                      static_cast<DWORD>(m_tunnel.Expected()), static_cast<DWORD>(m_tunnel.Buffered()),
                      nullptr};
  NotifyMonitor(progress);
  ByteBuffer record;
  while (m_socket && !m_closePending && m_tunnel.Next(record)) {
    taken = true;
    TouchKeepAlive();
    if (m_flags & QEV_FLAG_RAW) continue;  // consumed, not reported
    if (m_state == COMM_STATE_READY) {
      DeliverRecord(record);
    } else {
      NotifyData(COMM_RECEIVED, COMM_COMPLETE, record.size(), record.size(), record.data());
      if (!ProcessLoginAnswer(record.data(), record.size())) return;
    }
  }
  // A response whose header has been read is on its way; one that began in this read counts
  // its time from now.
  if (m_tunnel.InResponse()) {
    m_answerProgress = true;
    if (!wasInResponse || taken) m_recordBegun = Now();
  }
}

void CExSession::OnRecordStart(size_t length) {
  // The marker and length are bytes of the record: its silence counts from here, not from
  // the record before it.
  TouchKeepAlive();
  m_recordBegun = Now();
  if (length >= kLoginAnswerMinimum) m_answerProgress = true;
  NotifyData(COMM_RECEIVED, COMM_START, length, 0, m_reader.Buffer());
}

void CExSession::OnLengthRefused(int32_t announced) {
  char text[160];
  std::snprintf(text, sizeof text, "announced a record of %ld bytes, which no record has: skipped",
                static_cast<long>(announced));
  LogServer(__LINE__, text);
}

void CExSession::OnRecordBytes() {
  TouchKeepAlive();
  // Only a record still coming that is long enough to be the login answer is an answer on
  // its way: whole records, and records too short to be judged, are no reason to wait longer
  // (a peer sending short records without end would hold the login for good).
  if (m_reader.Filled() < m_reader.Expected() && m_reader.Expected() >= kLoginAnswerMinimum)
    m_answerProgress = true;
}

void CExSession::DeliverRecord(ByteBuffer& record) {
  m_dump.DumpRecord('R', record.data(), record.size());
  if (m_flags & QEV_FLAG_INFLATE) DecompressRecord(record);
  if (IsKeepAliveAnswer(record.data(), record.size())) TouchKeepAlive();
  NotifyData(COMM_RECEIVED, COMM_COMPLETE, record.size(), record.size(), record.data());
}

bool CExSession::OnRecordComplete(ByteBuffer& record) {
  if (m_state == COMM_STATE_READY) {
    DeliverRecord(record);
    // Once a close was asked for, the rest of the bytes are not delivered.
    return !m_closePending && m_socket;
  }
  NotifyData(COMM_RECEIVED, COMM_COMPLETE, record.size(), record.size(), record.data());
  return ProcessLoginAnswer(record.data(), record.size()) != 0;
}

int CExSession::ProcessLoginAnswer(const BYTE* data, size_t length) {
  if (m_flags & QEV_FLAG_NO_LOGIN) {
    bool first = m_state != COMM_STATE_READY;
    m_state = COMM_STATE_READY;
    CommNotify notice{24, m_handle, COMM_CONNECTED, m_connectionCode, 0, data, 0,
                      static_cast<DWORD>(length), 0, nullptr};
    (void)first;
    NotifyOwner(notice);
    return 1;
  }
  LoginAnswer answer = ReadLoginAnswer(data, length);
  switch (answer.verdict) {
    case LoginAnswer::kIgnored:
      // Too short to judge; the login timer ends the wait if nothing better comes.
      m_shortAnswerSeen = true;
      return 1;
    case LoginAnswer::kRefused:
      CCommNoticeWindow::Get().KillLoginTimer(this);
      m_state = COMM_STATE_CLOSED;
      Fail(1, answer.hasReason ? answer.reason.c_str() : nullptr);
      Close();
      return 0;
    case LoginAnswer::kAccepted:
      break;
  }
  CCommNoticeWindow::Get().KillLoginTimer(this);
  m_keepAliveEnabled = answer.keepAlive;
  m_state = COMM_STATE_READY;
  CommNotify notice{24, m_handle, COMM_CONNECTED, m_connectionCode, 0, answer.record.data(), 0,
                    static_cast<DWORD>(answer.record.size()), 0, nullptr};
  if (NotifyOwner(notice) == -1) {
    m_state = COMM_STATE_CLOSED;
    Fail(1, kBadLoginAnswerText);
    Close();
    return 0;
  }
  TouchKeepAlive();
  return m_socket && !m_closePending ? 1 : 0;
}

void CExSession::OnConnectionLost() {
  // A proxy that closes in the middle of the handshake has refused the tunnel.
  if (m_proxyStage != kNoProxyStage && m_state == COMM_STATE_HANDSHAKE && CanCloseNow()) {
    std::string text = ProxyRefusalText();
    m_proxyStage = kNoProxyStage;
    if (m_flags & QEV_FLAG_RAW) SendRawSignal(2, static_cast<LPARAM>(text.size()));
    m_state = COMM_STATE_CLOSED;
    Fail(1, text.c_str());
  }
  m_lost = true;
  if (CanCloseNow())
    OnClose();
  else
    m_closePending = true;
}

int CExSession::Close() {
  m_lost = false;
  m_closePending = false;
  if (CanCloseNow()) {
    OnClose();
    return 0;
  }
  m_closePending = true;
  return 1;
}

void CExSession::OnClose() {
  m_closePending = false;
  CCommNoticeWindow::Get().KillLoginTimer(this);
  if (!m_socket && m_state == COMM_STATE_CLOSED) return;  // already closed
  // The owner's own closes are routine; a link that broke is worth its line.
  if (m_lost) LogServer(__LINE__, m_state == COMM_STATE_READY ? "connection lost" : "connection lost before it was ready");
  if (m_socket) {
    m_socket->Close();
    // The socket may be the caller of this very handler; it goes once the handlers return.
    CDataSocket* socket = m_socket.release();
    CCommNoticeWindow::Get().PostDeferred([socket] { delete socket; });
  }
  if (m_flags & QEV_FLAG_RAW) SendRawSignal(3, 0);
  m_state = COMM_STATE_CLOSED;
  m_reader.Reset();
  {
    std::lock_guard lock(m_queueMutex);
    m_queue.clear();
    m_sending = false;
  }
  m_proxyStage = kNoProxyStage;
  m_proxyReply.clear();
  m_tunnel.Reset();
  CommNotify notice{20, m_handle, COMM_DISCONNECTED, m_connectionCode, m_lost ? 1u : 0u,
                    nullptr, 0, 0, 0, nullptr};
  CCommNoticeWindow::Get().PostDisconnected(m_owner, m_message, notice);
  NotifyMonitor(notice);
}

BOOL CExSession::IsConnect() {
  if (!m_socket) return FALSE;
  if (m_socket->m_hSocket == INVALID_SOCKET) {
    CommLogText("BOOL CExSession::IsConnect()");
    OnConnectionLost();
    return FALSE;
  }
  return m_state == COMM_STATE_READY;
}

void CExSession::SetOption(int value) {
  if (value == 0) {
    CCommMonitor::Close();
    m_dump.SetMode(0);
  } else if (value == 5) {
    char text[160];
    std::snprintf(text, sizeof text, "%s : %d", m_address.c_str(), m_port);
    CCommMonitor::Show(CCommMonitor::ThreadMainWindow(), text, nullptr);
  } else {
    m_dump.SetMode(value);
  }
}

// ---- Proxies -------------------------------------------------------------------------------

void CExSession::QueueHandshake(const ByteBuffer& bytes) {
  QueueItem item;
  item.bytes = bytes;
  bool wasSending;
  {
    std::lock_guard lock(m_queueMutex);
    m_queue.push_back(std::move(item));
    wasSending = m_sending;
    m_sending = true;
  }
  if (!wasSending) {
    m_lastWrite = Now();
    OnSendData();
  }
}

void CExSession::StartProxy() {
  if (m_proxy->user.empty()) {
    char name[81] = {};
    DWORD size = sizeof name;
    if (GetUserName(name, &size)) m_proxy->user = name;
  }
  const std::string& user = m_proxy->user;
  WORD port = static_cast<WORD>(m_port);
  BYTE address[4] = {};
  bool dotted = ParseDottedAddress(m_address.c_str(), address) == 0;
  switch (m_proxy->kind) {
    case PROXY_HTTP_TUNNEL:
    case PROXY_HTTP_TUNNEL2:
      if (m_flags & QEV_FLAG_RAW) {
        m_state = COMM_STATE_READY;
        SendRawSignal(0, 0);
      } else if (m_handle) {
        SendFirstRecord();
      }
      return;
    case PROXY_HTTP_CONNECT:
      m_proxyStage = kHttpConnectReply;
      {
        std::string request = WriteHttpConnectRequest(m_address, m_port, user, m_proxy->password);
        QueueHandshake(ByteBuffer(request.begin(), request.end()));
      }
      break;
    case PROXY_SOCKS5:
      m_proxyStage = kSocks5Method;
      QueueHandshake(WriteSocks5Greeting(!m_proxy->password.empty()));
      break;
    case PROXY_SOCKS4A:
      m_proxyStage = kSocks4Reply;
      QueueHandshake(dotted ? WriteSocks4Request(address, port, user)
                            : WriteSocks4Request(address, port, user, m_address));
      break;
    default: {  // "Socks4": the proxy takes addresses only, so a name is resolved here
      if (!dotted) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(m_address.c_str(), nullptr, &hints, &found) != 0 || !found) {
          m_proxyStage = kSocks4Reply;
          char text[256];
          std::snprintf(text, sizeof text, kSocksUnreachableFormat, m_address.c_str(), m_port);
          ProxyRefused(ProxyFailureText(nullptr, 0, text));
          return;
        }
        std::memcpy(address, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, 4);
        freeaddrinfo(found);
      }
      m_proxyStage = kSocks4Reply;
      QueueHandshake(WriteSocks4Request(address, port, user));
      break;
    }
  }
  CCommNoticeWindow::Get().SetLoginTimer(this, kLoginTimeoutMs);
}

void CExSession::OnProxyBytes(const BYTE* data, size_t length) {
  m_proxyReply.insert(m_proxyReply.end(), data, data + length);
  while (m_proxyStage != kNoProxyStage && m_socket) {
    const BYTE* reply = m_proxyReply.data();
    size_t size = m_proxyReply.size();
    ProxyReply answer;
    switch (m_proxyStage) {
      case kSocks4Reply: answer = ReadSocks4Reply(reply, size); break;
      case kSocks5Method: answer = ReadSocks5MethodReply(reply, size, !m_proxy->password.empty()); break;
      case kSocks5Auth: answer = ReadSocks5AuthReply(reply, size); break;
      case kSocks5Connect: answer = ReadSocks5ConnectReply(reply, size); break;
      case kHttpConnectReply: answer = ReadHttpConnectReply(reply, size); break;
      case kNoProxyStage: return;
    }
    if (answer.verdict == ProxyReply::kIncomplete) return;
    char text[512];
    if (answer.verdict == ProxyReply::kRefused) {
      switch (m_proxyStage) {
        case kSocks4Reply:
          if (answer.code == 0x5C) {
            std::snprintf(text, sizeof text, kSocksUnreachableFormat, m_address.c_str(), m_port);
          } else {
            std::snprintf(text, sizeof text, "%s", answer.code == 0x5D ? kSocksUserIdText : kSocksRefusedText);
          }
          break;
        case kSocks5Method: std::snprintf(text, sizeof text, "%s", kSocksMethodText); break;
        case kSocks5Auth: std::snprintf(text, sizeof text, "%s", kSocksAuthText); break;
        case kSocks5Connect:
          std::snprintf(text, sizeof text, kSocksUnreachableFormat, m_address.c_str(), m_port);
          break;
        default:  // the reply, status line first, is the reason already
          std::snprintf(text, sizeof text, kHttpProxyRefusedFormat, m_address.c_str(), m_port);
          break;
      }
      ProxyRefused(ProxyFailureText(reply, size, text));
      return;
    }
    // Granted: a SOCKS 5 step leads to the next one; the others end the handshake.
    if (m_proxyStage == kSocks5Method || m_proxyStage == kSocks5Auth) {
      bool authenticate = m_proxyStage == kSocks5Method && answer.code == 2;
      m_proxyReply.erase(m_proxyReply.begin(), m_proxyReply.begin() + static_cast<long>(answer.length));
      m_proxyStage = authenticate ? kSocks5Auth : kSocks5Connect;
      QueueHandshake(authenticate ? WriteSocks5Auth(m_proxy->user, m_proxy->password)
                                  : WriteSocks5Connect(m_address, static_cast<WORD>(m_port)));
      continue;
    }
    ProxyGranted(answer.length);
    return;
  }
}

void CExSession::ProxyGranted(size_t replyLength) {
  // From here on the connection is a direct one; what came after the reply is the server's.
  ByteBuffer rest(m_proxyReply.begin() + static_cast<long>(std::min(replyLength, m_proxyReply.size())),
                  m_proxyReply.end());
  ByteBuffer().swap(m_proxyReply);
  m_proxyStage = kNoProxyStage;
  m_proxy.reset();
  CCommNoticeWindow::Get().KillLoginTimer(this);
  SendFirstRecord();
  if (!rest.empty() && m_socket && !m_closePending && !(m_flags & QEV_FLAG_RAW))
    ReadFramed(rest.data(), rest.size());
}

std::string CExSession::ProxyRefusalText() const {
  char text[512];
  if (m_proxyStage == kHttpConnectReply)
    std::snprintf(text, sizeof text, kHttpProxyRefusedFormat, m_address.c_str(), m_port);
  else
    std::snprintf(text, sizeof text, "%s", kSocksRefusedText);
  return ProxyFailureText(m_proxyReply.data(), m_proxyReply.size(), text);
}

void CExSession::ProxyRefused(const std::string& text, DWORD code) {
  CCommNoticeWindow::Get().KillLoginTimer(this);
  m_proxyStage = kNoProxyStage;
  ByteBuffer().swap(m_proxyReply);
  if (m_flags & QEV_FLAG_RAW) SendRawSignal(2, static_cast<LPARAM>(text.size()));
  m_state = COMM_STATE_CLOSED;
  Fail(code, text.c_str());
  Close();
}

