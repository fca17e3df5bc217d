// Built once the window system (its message loop) is part of the layer.
#if __has_include("platform/win/EventLoop.h")
#include "commlib/ExSession.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "commlib/CommNoticeWindow.h"
#include "commlib/CommLog.h"
#include "commlib/CommSettings.h"
#include "commlib/DataSocket.h"
#include "commlib/wire/LoginPassword.h"
#include "platform/win/TimerClock.h"
#include "platform/win/win.h"

namespace {

// "连接站点失败"
constexpr char kConnectFailedText[] = "\xc1\xac\xbd\xd3\xd5\xbe\xb5\xe3\xca\xa7\xb0\xdc";
// "登录应答超时"
constexpr char kLoginTimeoutText[] = "\xb5\xc7\xc2\xbc\xd3\xa6\xb4\xf0\xb3\xac\xca\xb1";

// Atomic, because sessions may be created on several threads; numbering starts at 1.
std::atomic<DWORD> g_nextSerial{1};

// Times are compared by unsigned subtraction, which stays right when the counter wraps: from
// 0xFFFFFF00 to 0x00000100 is 512.
DWORD Now() { return QGetTimerClock().Now(); }

// Notice depth kept right even when a handler leaves by an exception.
struct DepthGuard {
  int& depth;
  explicit DepthGuard(int& d) : depth(d) { ++depth; }
  ~DepthGuard() { --depth; }
};

}  // namespace

// The handle is the CSession that the owner knows; notices carry it, not the address of this
// transport.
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

// True means only that the connect has started or is already done; the outcome reaches the owner
// as notices. On false no socket is left and no notice has been sent.
bool CExSession::Connect(const std::string& address, int port, const std::string& user,
                         const std::string& password, DWORD flags) {
  m_wouldBlock = false;
  m_flags = flags;
  m_user = user;
  m_password = password;
  m_address = address;
  m_port = port;

  AfxSocketInit();
  m_socket = std::make_unique<CDataSocket>(this);
  if (!m_socket->Create()) {
    m_socket.reset();
    return false;
  }
  BOOL connected = m_socket->Connect(address.c_str(), static_cast<UINT>(port));
  if (!connected && CAsyncSocket::GetLastError() != WSAEWOULDBLOCK) {
    m_socket.reset();
    return false;
  }
  CommNotify notice{16, m_handle, COMM_CONNECTING, m_connectionCode, 0, nullptr, 0, 0, 0, nullptr};
  NotifyOwner(notice);
  // Must be set before OnConnect, which ignores a success in any other state.
  m_state = COMM_STATE_CONNECTING;
  if (connected) OnConnect(TRUE);
  return true;
}

// SendMessage returns only after the owner has handled the notice, so the notice and the data it
// points to may live on the caller's stack; the owner must copy what it wants to keep. The owner's
// answer is passed back, and 0 stands for a notice that was not sent.
LRESULT CExSession::NotifyOwner(CommNotify& notice, WPARAM wParam) {
  if (!IsWindow(m_owner)) return 0;
  DepthGuard guard(m_noticeDepth);
  if (m_flags & QEV_FLAG_NO_NOTICE) return 0;
  return SendMessage(m_owner, m_message, wParam, reinterpret_cast<LPARAM>(&notice));
}

// A raw signal has no CommNotify: its number is added to the message number in wParam. 0 says that
// an unframed connection is ready, 2 that the connect failed, 3 that the connection closed.
void CExSession::SendRawSignal(int n, LPARAM lParam) {
  if (!IsWindow(m_owner) || (m_flags & QEV_FLAG_NO_NOTICE)) return;
  DepthGuard guard(m_noticeDepth);
  SendMessage(m_owner, m_message, m_message + n, lParam);
}

void CExSession::NotifyData(DWORD kind, DWORD code, size_t total, size_t done, const BYTE* data) {
  // Data notices reach the owner only once the connection is ready.
  if (m_state != COMM_STATE_READY) return;
  CommNotify notice{36,   m_handle, kind, m_connectionCode, code, nullptr, 0,
                    static_cast<DWORD>(total), static_cast<DWORD>(done), data};
  NotifyOwner(notice);
}

// Code 0 goes with a connect that failed, code 1 with a login that was refused, timed out or was
// turned down by the owner. The text may be null when a refusal gave no reason.
void CExSession::Fail(DWORD code, const char* text) {
  CommNotify notice{24, m_handle, COMM_FAILED, m_connectionCode, code, text, 0, 0, 0, nullptr};
  NotifyOwner(notice);
}

void CExSession::OnConnect(BOOL succeeded) {
  if (!succeeded) {
    const char* text = kConnectFailedText;
    // The signal carries the length of the text, here 12 bytes, not the text itself.
    if (m_flags & QEV_FLAG_RAW) SendRawSignal(2, static_cast<LPARAM>(std::strlen(text)));
    m_state = COMM_STATE_CLOSED;
    Fail(0, text);
    // The socket still exists, so this close also posts COMM_DISCONNECTED after the COMM_FAILED
    // above.
    Close();
    return;
  }
  if (m_state != COMM_STATE_CONNECTING) return;
  m_state = COMM_STATE_HANDSHAKE;
  if (!m_handle) return;
  // The first matching flag decides. With both QEV_FLAG_IDENTITY and QEV_FLAG_NO_FRAMING set, the
  // identity record is sent and the connection is not ready at once; QueueSendData then leaves the
  // record unframed.
  if (m_flags & QEV_FLAG_IDENTITY) {
    SendIdentityRecord();
  } else if (m_flags & QEV_FLAG_NO_FRAMING) {
    m_state = COMM_STATE_READY;
    SendRawSignal(0, 0);
  } else if (m_flags & QEV_FLAG_CONNECT_TEST) {
    // Being connected is all that a test asks for, so the connection closes without a login.
    m_closePending = true;
    OnClose();
  } else if (m_flags & QEV_FLAG_NO_LOGIN) {
    // The first data received makes the connection ready.
  } else {
    SendLoginPacket();
  }
}

void CExSession::SendLoginPacket() {
  // No login timer is started in this case, so the handshake has no time limit here.
  if (CommSettings().forwarding) return;  // the login is done by someone else
  LoginFields fields{static_cast<WORD>(m_connectionCode),
                     (m_flags & QEV_FLAG_LOGIN_OPTION) != 0, m_user,
                     EncodeLoginPassword(m_password)};
  ByteBuffer packet = WriteLoginPacket(fields);
  // Started before the packet goes out, so that the wait is limited even if no answer comes.
  // ProcessLoginAnswer stops the timer once the login is accepted or refused, and OnClose does so
  // in any case.
  CCommNoticeWindow::Get().SetLoginTimer(this, kLoginTimeoutMs);
  m_handle->SendRaw(packet.data(), static_cast<int>(packet.size()), QEV_FLAG_NO_COMPRESS);
}

void CExSession::SendIdentityRecord() {
  ByteBuffer record = WriteIdentityRecord({m_user, m_password});
  CCommNoticeWindow::Get().SetLoginTimer(this, kLoginTimeoutMs);
  SendData(record.data(), static_cast<int>(record.size()), 0);
}

void CExSession::OnLoginTimeout() {
  // A timer that fires after the login was settled changes nothing.
  if (m_state != COMM_STATE_HANDSHAKE) return;
  m_state = COMM_STATE_CLOSED;
  Fail(1, m_shortAnswerSeen ? kBadLoginAnswerText : kLoginTimeoutText);
  Close();
}

int CExSession::SendData(const BYTE* data, int length, DWORD sendFlags) {
  return QueueSendData(data, length, sendFlags);
}

// Reached through QueueSendData with null data and length -1. Returns 1 while queued writes still
// move or once an idle record is queued, and 0 when the link looks dead; after too long a silence
// it only reports this and leaves the closing to the caller.
int CExSession::IdleCall() {
  {
    std::lock_guard lock(m_queueMutex);
    if (!m_queue.empty()) {
      // Writes that have not moved for too long mean a dead link, even if no write event
      // ever comes to say so.
      if (Now() - m_lastWrite > kWouldBlockLimitMs) {
        m_wouldBlock = false;
        FatalSendError();
        return 0;
      }
      return 1;
    }
  }
  // Silence is measured from the last received byte, with or without the keep-alive, so
  // that a dead link is noticed either way.
  if (!m_keepAliveSet) TouchKeepAlive();
  // Signed, so that a reference slightly later than the time read here counts as no silence: 5
  // ahead gives -5, not a huge unsigned number above the limit.
  int32_t silence = static_cast<int32_t>(Now() - m_keepAliveReference);
  if (silence > static_cast<int32_t>(kSilenceLimitMs)) return 0;
  ByteBuffer record = m_keepAliveEnabled ? WriteKeepAlive() : WriteIdleRecord();
  return QueueSendData(record.data(), static_cast<int>(record.size()), 0);
}

void CExSession::TouchKeepAlive() {
  m_keepAliveReference = Now();
  m_keepAliveSet = true;
}

// Returns 1 once the packet is queued, which does not mean it was sent. The bytes are copied, so
// the caller may free its buffer at once.
int CExSession::QueueSendData(const BYTE* data, int length, DWORD sendFlags) {
  if (!data && length == -1) return IdleCall();
  if (!m_handle || !data || length <= 0 || !m_socket) return 0;

  ByteBuffer payload(data, data + length);
  QueueItem item;
  if (m_flags & QEV_FLAG_NO_FRAMING) {
    item.bytes = std::move(payload);
  } else {
    // Compression comes before framing, so the frame is built around the compressed bytes.
    // Unframed connections send the caller's bytes unchanged, whatever their size.
    if (sendFlags != QEV_FLAG_NO_COMPRESS && !(m_flags & QEV_FLAG_NO_COMPRESS) &&
        payload.size() > kCompressAbove)
      CompressPacket(payload);
    item.bytes = BuildFrame(payload.data(), payload.size());
  }
  ByteBuffer copyForNotice;
  const BYTE* noticeData = nullptr;
  size_t size = item.bytes.size();
  bool wasSending;
  {
    std::lock_guard lock(m_queueMutex);
    m_queue.push_back(std::move(item));
    noticeData = m_queue.back().bytes.data();
    // Read and set under the lock, so that only one caller starts writing. If packet B is queued
    // while A is being sent, B finds the flag set and is picked up when A is finished.
    wasSending = m_sending;
    m_sending = true;
  }
  // Restarted only when writing begins, so that the idle time before it does not count towards the
  // limit in IdleCall.
  if (!wasSending) m_lastWrite = Now();
  // Sent before the first write, so that the owner hears of the start before any progress or
  // completion.
  NotifyData(COMM_SENT, COMM_START, size, size, noticeData);
  if (!wasSending) OnSendData();
  return 1;
}

// Writes at most one chunk per call. Windows does not repeat the write event after a successful
// write, so AsyncSelect is called again to get the next one. If kChunk were 1000, a 2500-byte
// packet would take writes of 1000, 1000 and 500, provided the socket takes each whole.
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
      // Moved out before the item is removed, so that the completion notice can still point to the
      // bytes.
      ByteBuffer finished = std::move(head.bytes);
      m_queue.pop_front();
      bool more = !m_queue.empty();
      if (!more) m_sending = false;
      NotifyData(COMM_SENT, COMM_COMPLETE, total, total, finished.data());
      if (more && m_socket) m_socket->AsyncSelect();
    }
    return;
  }
  // Cleared when the socket is full too, so that the next QueueSendData tries to write again.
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
    // The first full socket starts the clock; later failures close the connection only once
    // kWouldBlockLimitMs has passed without a successful write.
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
  // Marked first, so that if closing is not allowed now, a later socket event completes it through
  // CheckPendingClose or OnSendData.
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
  // Reading zero bytes means that the peer has closed its side.
  if (n == 0) return OnConnectionLost();
  if (n < 0) {
    int error = CAsyncSocket::GetLastError();
    // Nothing to read now, or a blocking call of the socket is waiting: not a lost link.
    if (error != WSAEWOULDBLOCK && error != WSAEINPROGRESS) OnConnectionLost();
    return;
  }
  if (m_handle) {
    // The bytes are read even though they are dropped, because Windows posts no further read event
    // until a read is made.
    if (m_flags & QEV_FLAG_RAW) {
      // Raw connections drop what they receive.
    } else if (m_flags & QEV_FLAG_NO_LOGIN) {
      // Each read goes straight to the owner as a COMM_CONNECTED notice, without the record
      // reader.
      ProcessLoginAnswer(m_readBuffer.data(), static_cast<size_t>(n));
    } else if (m_reader.Feed(m_readBuffer.data(), static_cast<size_t>(n), *this) &&
               m_reader.InProgress() && m_state == COMM_STATE_READY && !m_closePending) {
      // Only a record still incomplete after this read gets a progress notice; finished ones were
      // reported by OnRecordComplete.
      NotifyData(COMM_RECEIVED, COMM_PROGRESS, m_reader.Expected(), m_reader.Filled(),
                 m_reader.Buffer());
    }
  }
  // Done after the reader has returned, because OnClose resets it.
  CheckPendingClose();
}

void CExSession::OnRecordStart(size_t length) {
  NotifyData(COMM_RECEIVED, COMM_START, length, 0, m_reader.Buffer());
}

void CExSession::OnRecordBytes() { TouchKeepAlive(); }

bool CExSession::OnRecordComplete(ByteBuffer& record) {
  if (m_state == COMM_STATE_READY) {
    // Dumped before inflating, so the dump holds the record as the reader delivered it. Login
    // answers are not dumped, since the connection is not ready yet.
    m_dump.DumpRecord('R', record.data(), record.size());
    if (m_flags & QEV_FLAG_INFLATE) DecompressRecord(record);
    if (IsKeepAliveAnswer(record.data(), record.size())) TouchKeepAlive();
    NotifyData(COMM_RECEIVED, COMM_COMPLETE, record.size(), record.size(), record.data());
    // Once a close was asked for, the rest of the bytes are not delivered.
    return !m_closePending && m_socket;
  }
  return ProcessLoginAnswer(record.data(), record.size()) != 0;
}

// Returns 1 to go on with the bytes that follow and 0 to stop, after a refusal or a close.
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
  // Set before the notice, so that the owner can already send from its handler: sending requires
  // IsConnect, which is true only in this state.
  m_state = COMM_STATE_READY;
  CommNotify notice{24, m_handle, COMM_CONNECTED, m_connectionCode, 0, answer.record.data(), 0,
                    static_cast<DWORD>(answer.record.size()), 0, nullptr};
  // The owner can turn the login down by answering -1; it then gets a failure notice and the
  // connection closes.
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
  m_lost = true;
  if (CanCloseNow())
    OnClose();
  else
    m_closePending = true;
}

int CExSession::Close() {
  // A close that was asked for is not a loss: the disconnected notice then carries 0, where
  // OnConnectionLost makes it carry 1.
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
  // A second call finds no socket and the closed state, so the owner is not told twice.
  if (!m_socket && m_state == COMM_STATE_CLOSED) return;  // already closed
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
  CommNotify notice{20, m_handle, COMM_DISCONNECTED, m_connectionCode, m_lost ? 1u : 0u,
                    nullptr, 0, 0, 0, nullptr};
  // Posted rather than sent, so the owner hears of it after this call; ReleaseHandle keeps the
  // session until then.
  CCommNoticeWindow::Get().PostDisconnected(m_owner, m_message, notice);
}

BOOL CExSession::IsConnect() {
  if (!m_socket) return FALSE;
  // A socket object whose system handle is gone counts as a lost connection, even if no close
  // event came.
  if (m_socket->m_hSocket == INVALID_SOCKET) {
    CommLogText("BOOL CExSession::IsConnect()");
    OnConnectionLost();
    return FALSE;
  }
  // A connection still connecting or logging in answers FALSE.
  return m_state == COMM_STATE_READY;
}

void CExSession::SetOption(int value) {
  // 0 and 5 concern the monitor window, which is not part of the library yet; 0 also ends
  // the dump.
  if (value == 0) {
    m_dump.SetMode(0);
  } else if (value != 5) {
    m_dump.SetMode(value);
  }
}

#endif  // __has_include("platform/win/EventLoop.h")
