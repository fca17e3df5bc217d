/*
 * Turns the event-driven calls of CAsyncSocket into blocking ones. A call tries the base version
 * first and, when that fails with WSAEWOULDBLOCK, runs PumpMessages until the awaited event is
 * seen, then retries or reads the stored outcome. Handlers running inside that loop write m_seen,
 * m_errors and m_deferred, which the waiting call reads once the loop ends. This state holds one
 * wait at a time, so RefuseNested has to run before a blocking call touches it.
 */
#include "platform/net/Socket.h"

#include <bit>

#include "platform/win/win.h"

namespace {
// The bit number of a single event is its slot in m_errors: FD_CONNECT is 0x10, so its error sits
// in slot 4.
int EventIndex(LONG event) { return std::countr_zero(static_cast<unsigned>(event)); }
}  // namespace

CSocket::~CSocket() {
  if (m_hSocket != INVALID_SOCKET) CSocket::Close();
}

CSocket* CSocket::FromHandle(SOCKET socket) {
  return dynamic_cast<CSocket*>(CAsyncSocket::FromHandle(socket));
}

BOOL CSocket::Create(UINT socketPort, int socketType, LPCSTR socketAddress) {
  return CAsyncSocket::Create(socketPort, socketType, FD_ALL_EVENTS, socketAddress);
}

bool CSocket::RefuseNested() {
  if (!m_blocking) return false;
  WSASetLastError(WSAEINPROGRESS);
  return true;
}

// PumpMessages tests the flag between messages and clears it on entry, so a cancel made before the
// wait starts has no effect.
void CSocket::CancelBlockingCall() { m_cancelled = true; }

void CSocket::OnEventWhileBlocking(int event, int errorCode) {
  m_seen |= event;
  m_errors[EventIndex(event)] = errorCode;
  m_deferred.emplace_back(event, errorCode);
}

void CSocket::OnLookupDone(const SOCKADDR_IN* address) {
  if (!m_blocking) return CAsyncSocket::OnLookupDone(address);
  m_lookupOk = address != nullptr;
  // Copied because Connect uses the address only after the message loop has returned.
  if (address) m_lookupAddress = *address;
  m_seen |= kLookupEvent;
}

bool CSocket::PumpMessages(LONG events) {
  m_blocking = true;
  m_cancelled = false;
  m_seen = 0;
  m_deferred.clear();
  bool ok = true;
  while (!(m_seen & events)) {
    if (m_cancelled || m_hSocket == INVALID_SOCKET) {
      ok = false;
      break;
    }
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // Posted again so that the outer message loop also sees the quit and ends.
        PostQuitMessage(static_cast<int>(msg.wParam));
        ok = false;
        break;
      }
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    } else {
      WaitMessage();
    }
  }
  // Receive waits for 0x21 (FD_READ | FD_CLOSE), so an FD_WRITE (0x02) deferred meanwhile is
  // posted again below, but an FD_READ is not.
  m_blocking = false;
  // Events that the wait did not consume are reported afterwards, in their order.
  for (auto [event, error] : m_deferred)
    if (!(event & events) && m_hSocket != INVALID_SOCKET) PostEvent(event, error);
  m_deferred.clear();
  // Set last, since the calls above may change the thread's last error.
  if (!ok) WSASetLastError(WSAEINTR);
  return ok;
}

BOOL CSocket::ConnectHelper(const SOCKADDR* address, int length) {
  if (RefuseNested()) return FALSE;
  if (CAsyncSocket::ConnectHelper(address, length)) return TRUE;
  if (WSAGetLastError() != WSAEWOULDBLOCK) return FALSE;
  if (!PumpMessages(FD_CONNECT)) return FALSE;
  int error = m_errors[EventIndex(FD_CONNECT)];
  if (error) {
    WSASetLastError(error);
    return FALSE;
  }
  return TRUE;
}

BOOL CSocket::Connect(LPCSTR hostAddress, UINT hostPort) {
  if (RefuseNested()) return FALSE;
  if (!hostAddress || !*hostAddress || QIsDottedAddress(hostAddress))
    return CAsyncSocket::Connect(hostAddress, hostPort);
  // The lookup runs on a worker; wait for it while messages go on.
  if (CAsyncSocket::Connect(hostAddress, hostPort)) return TRUE;
  if (WSAGetLastError() != WSAEWOULDBLOCK) return FALSE;
  if (!PumpMessages(kLookupEvent)) return FALSE;
  if (!m_lookupOk) {
    WSASetLastError(WSAHOST_NOT_FOUND);
    return FALSE;
  }
  // The lookup's wait has cleared m_blocking, so ConnectHelper is not refused and can start a
  // second wait, for FD_CONNECT.
  return ConnectHelper(reinterpret_cast<const SOCKADDR*>(&m_lookupAddress), sizeof m_lookupAddress);
}

BOOL CSocket::Accept(CAsyncSocket& connected, SOCKADDR* address, int* length) {
  if (RefuseNested()) return FALSE;
  for (;;) {
    if (CAsyncSocket::Accept(connected, address, length)) return TRUE;
    if (WSAGetLastError() != WSAEWOULDBLOCK || !PumpMessages(FD_ACCEPT)) return FALSE;
  }
}

int CSocket::Receive(void* buffer, int length, int flags) {
  if (RefuseNested()) return SOCKET_ERROR;
  for (;;) {
    int n = CAsyncSocket::Receive(buffer, length, flags);
    if (n >= 0 || WSAGetLastError() != WSAEWOULDBLOCK) return n;
    if (!PumpMessages(FD_READ | FD_CLOSE)) return SOCKET_ERROR;
  }
}

int CSocket::Send(const void* buffer, int length, int flags) {
  if (RefuseNested()) return SOCKET_ERROR;
  const char* p = static_cast<const char*>(buffer);
  int done = 0;
  // A partial send resumes where it stopped: if 600 of 1000 bytes were taken, the next call offers
  // 400 from offset 600. A failure part-way returns SOCKET_ERROR without the count already sent.
  while (done < length) {
    int n = CAsyncSocket::Send(p + done, length - done, flags);
    if (n > 0) {
      done += n;
      continue;
    }
    if (n < 0 && WSAGetLastError() != WSAEWOULDBLOCK) return SOCKET_ERROR;
    if (!PumpMessages(FD_WRITE | FD_CLOSE)) return SOCKET_ERROR;
    if (m_seen & FD_CLOSE) {
      WSASetLastError(WSAECONNRESET);
      return SOCKET_ERROR;
    }
  }
  return done;
}

void CSocket::Close() {
  // Makes a PumpMessages still running further up the stack stop with WSAEINTR.
  m_cancelled = true;
  CAsyncSocket::Close();
}

