// The socket of one transport: turns the socket's events into calls on its session, makes
// the connect asynchronous, and writes one run-log error line for every read or write
// failure.
#pragma once

#include "platform/net/net.h"

class CSession;

class CDataSocket : public CSocket {
 public:
  explicit CDataSocket(CSession* session) : m_session(session) {}

  // Connects without waiting: a host name is looked up on a worker, and the outcome of the
  // connect arrives as OnConnect.
  BOOL Connect(LPCSTR hostAddress, UINT hostPort) override {
    return CAsyncSocket::Connect(hostAddress, hostPort);
  }

  // Blocking forms: wait for the socket while the thread's messages go on.
  int Receive(void* buffer, int length, int flags = 0) override;
  int Send(const void* buffer, int length, int flags = 0) override;
  virtual int SendChunk(const void* buffer, int length, int flags);

  // The forms the session uses, which never wait: bytes read (0 when the peer closed) or
  // -1 with the last error (WSAEWOULDBLOCK and WSAEINPROGRESS mean "not now").
  int ReadSome(void* buffer, int length);
  // Bytes written or -1 with the last error (WSAEWOULDBLOCK: try at the next write event).
  int WriteSome(const void* buffer, int length);

 protected:
  void OnReceive(int errorCode) override;
  void OnSend(int errorCode) override;
  void OnConnect(int errorCode) override;
  void OnClose(int errorCode) override;
  // One operating-system connect; its outcome arrives as OnConnect.
  BOOL ConnectHelper(const SOCKADDR* address, int length) override;

 private:
  CSession* m_session;
};
