/*
 * Passes socket events on to the session and offers two ways to move data. ReadSome and WriteSome
 * try once and return; Receive and Send repeat the call, pumping messages between tries, until it
 * succeeds or fails. Handlers can run during that pumping, so these four and ConnectHelper first
 * check IsBlocking and refuse a nested call.
 */
#include "commlib/session/DataSocket.h"

#include "commlib/session/CommLog.h"
#include "commlib/session/Session.h"

namespace {
// A call made while a blocking call of the same socket waits is refused with WSAEINPROGRESS
// (-1, never to be taken for a peer that closed) and gets its line in the run log.
bool RefusedWhileBlocking(bool bBlocking, int line, const char* text) {
  if (!bBlocking) return false;
  WSASetLastError(WSAEINPROGRESS);
  CommLogSocketError(line, text);
  return true;
}

// A failed call's line in the run log; the caller still sees the call's own error.
void LogKeepingError(int line, const char* text) {
  // Writing the log may itself change the thread's last error, so it is saved first and put back
  // afterwards.
  const int error = WSAGetLastError();
  CommLogSocketError(line, text);
  WSASetLastError(error);
}
}  // namespace

void CDataSocket::OnReceive(int errorCode) {
  if (errorCode)
    m_session->OnConnectionLost();
  else
    m_session->OnReceive();
}

void CDataSocket::OnSend(int errorCode) {
  if (errorCode)
    m_session->OnConnectionLost();
  else
    m_session->OnSendData();
}

void CDataSocket::OnConnect(int errorCode) { m_session->OnConnect(errorCode == 0); }

// The error code is ignored: an orderly close and a broken one both count as a lost connection.
void CDataSocket::OnClose(int) { m_session->OnConnectionLost(); }

BOOL CDataSocket::ConnectHelper(const SOCKADDR* address, int length) {
  if (IsBlocking()) {
    WSASetLastError(WSAEINPROGRESS);
    return FALSE;
  }
  return CAsyncSocket::ConnectHelper(address, length);
}

int CDataSocket::ReadSome(void* buffer, int length) {
  if (RefusedWhileBlocking(IsBlocking(), 200, "Receive WSAEINPROGRESS")) return SOCKET_ERROR;
  const int n = CAsyncSocket::Receive(buffer, length, 0);
  // WSAEWOULDBLOCK is an everyday result here and gets no log line.
  if (n < 0 && GetLastError() != WSAEWOULDBLOCK) LogKeepingError(216, "SOCKET_ERROR Receive");
  return n;
}

int CDataSocket::WriteSome(const void* buffer, int length) {
  if (RefusedWhileBlocking(IsBlocking(), 151, "Send WSAEINPROGRESS")) return SOCKET_ERROR;
  const int n = CAsyncSocket::Send(buffer, length, 0);
  if (n < 0 && GetLastError() != WSAEWOULDBLOCK) LogKeepingError(188, "SOCKET_ERROR SendChunk");
  return n;
}

int CDataSocket::Receive(void* buffer, int length, int flags) {
  if (RefusedWhileBlocking(IsBlocking(), 200, "Receive WSAEINPROGRESS")) return SOCKET_ERROR;
  for (;;) {
    int n = CAsyncSocket::Receive(buffer, length, flags);
    // Zero also ends the loop, so a peer that closed is reported as 0 rather than waited for.
    if (n >= 0) return n;
    if (GetLastError() != WSAEWOULDBLOCK) {
      LogKeepingError(216, "SOCKET_ERROR Receive");
      return SOCKET_ERROR;
    }
    // FD_CLOSE is in the mask so that a closing peer can end the wait too; the loop then tries the
    // read again.
    if (!PumpMessages(FD_READ | FD_CLOSE)) {
      CommLogSocketError(210, "SOCKET_ERROR FD_READ");
      return SOCKET_ERROR;
    }
  }
}

int CDataSocket::Send(const void* buffer, int length, int flags) {
  if (RefusedWhileBlocking(IsBlocking(), 151, "Send WSAEINPROGRESS")) return SOCKET_ERROR;
  const char* p = static_cast<const char*>(buffer);
  int done = 0;
  // A chunk may be taken only in part: if 4096 of 10000 bytes go out, the next call starts at p +
  // 4096 with 5904 left. An error returns SOCKET_ERROR even when earlier chunks were sent.
  while (done < length) {
    int n = SendChunk(p + done, length - done, flags);
    if (n < 0) return SOCKET_ERROR;
    done += n;
  }
  return done;
}

// Returns after the first successful send, however few bytes it took; Send does the adding up and
// the check for a nested call.
int CDataSocket::SendChunk(const void* buffer, int length, int flags) {
  for (;;) {
    int n = CAsyncSocket::Send(buffer, length, flags);
    if (n >= 0) return n;
    if (GetLastError() != WSAEWOULDBLOCK) {
      LogKeepingError(188, "SOCKET_ERROR SendChunk");
      return SOCKET_ERROR;
    }
    if (!PumpMessages(FD_WRITE | FD_CLOSE)) {
      CommLogSocketError(182, "SOCKET_ERROR FD_WRITE");
      return SOCKET_ERROR;
    }
  }
}

