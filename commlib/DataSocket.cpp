/*
 * Passes socket events on to the session and offers two ways to transfer data. ReadSome and
 * WriteSome try once and leave WSAEWOULDBLOCK to the caller, while Receive and Send pump messages
 * until the socket is ready. Handlers run by that pump may call back in, so while a blocking call
 * waits, a further connect, read or write is refused with WSAEINPROGRESS.
 */
#include "commlib/DataSocket.h"

#include "commlib/CommLog.h"
#include "commlib/Session.h"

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

void CDataSocket::OnClose(int) { m_session->OnConnectionLost(); }

// Does not wait: a connect under way returns FALSE with WSAEWOULDBLOCK, which CExSession::Connect
// accepts, and OnConnect brings the outcome.
BOOL CDataSocket::ConnectHelper(const SOCKADDR* address, int length) {
  if (IsBlocking()) {
    WSASetLastError(WSAEINPROGRESS);
    return FALSE;
  }
  return CAsyncSocket::ConnectHelper(address, length);
}

int CDataSocket::ReadSome(void* buffer, int length) {
  if (IsBlocking()) {
    WSASetLastError(WSAEINPROGRESS);
    CommLogSocketError(200, "Receive WSAEINPROGRESS");
    return SOCKET_ERROR;
  }
  int n = CAsyncSocket::Receive(buffer, length, 0);
  if (n < 0 && GetLastError() != WSAEWOULDBLOCK) {
    // Saved and set again, because the logging in between could change the error that the caller
    // reads.
    int error = GetLastError();
    CommLogSocketError(216, "SOCKET_ERROR Receive");
    WSASetLastError(error);
  }
  return n;
}

int CDataSocket::WriteSome(const void* buffer, int length) {
  if (IsBlocking()) {
    WSASetLastError(WSAEINPROGRESS);
    CommLogSocketError(151, "Send WSAEINPROGRESS");
    return SOCKET_ERROR;
  }
  int n = CAsyncSocket::Send(buffer, length, 0);
  if (n < 0 && GetLastError() != WSAEWOULDBLOCK) {
    int error = GetLastError();
    CommLogSocketError(188, "SOCKET_ERROR SendChunk");
    WSASetLastError(error);
  }
  return n;
}

int CDataSocket::Receive(void* buffer, int length, int flags) {
  if (IsBlocking()) {
    // Refused, and not to be taken for a peer that closed: -1, not 0.
    WSASetLastError(WSAEINPROGRESS);
    CommLogSocketError(200, "Receive WSAEINPROGRESS");
    return SOCKET_ERROR;
  }
  for (;;) {
    int n = CAsyncSocket::Receive(buffer, length, flags);
    if (n >= 0) return n;
    int error = GetLastError();
    if (error != WSAEWOULDBLOCK) {
      CommLogSocketError(216, "SOCKET_ERROR Receive");
      WSASetLastError(error);
      return SOCKET_ERROR;
    }
    // FD_CLOSE ends the wait too, so that a peer that closes does not leave the call waiting for
    // data.
    if (!PumpMessages(FD_READ | FD_CLOSE)) {
      CommLogSocketError(210, "SOCKET_ERROR FD_READ");
      return SOCKET_ERROR;
    }
  }
}

int CDataSocket::Send(const void* buffer, int length, int flags) {
  if (IsBlocking()) {
    WSASetLastError(WSAEINPROGRESS);
    CommLogSocketError(151, "Send WSAEINPROGRESS");
    return SOCKET_ERROR;
  }
  const char* p = static_cast<const char*>(buffer);
  int done = 0;
  // Each pass sends what is left: if 4096 of 10000 bytes are taken, the next pass offers 5904. An
  // error midway returns SOCKET_ERROR, not the count already sent.
  while (done < length) {
    int n = SendChunk(p + done, length - done, flags);
    if (n < 0) return SOCKET_ERROR;
    done += n;
  }
  return done;
}

int CDataSocket::SendChunk(const void* buffer, int length, int flags) {
  for (;;) {
    int n = CAsyncSocket::Send(buffer, length, flags);
    if (n >= 0) return n;
    int error = GetLastError();
    if (error != WSAEWOULDBLOCK) {
      CommLogSocketError(188, "SOCKET_ERROR SendChunk");
      WSASetLastError(error);
      return SOCKET_ERROR;
    }
    if (!PumpMessages(FD_WRITE | FD_CLOSE)) {
      CommLogSocketError(182, "SOCKET_ERROR FD_WRITE");
      return SOCKET_ERROR;
    }
  }
}

