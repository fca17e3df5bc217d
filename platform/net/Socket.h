// CSocket: a CAsyncSocket whose Connect, Accept, Send and Receive block until they are done,
// while the thread's messages keep being dispatched (other windows, timers and sockets go
// on working). A second blocking call on the same socket from inside that wait is refused
// with WSAEINPROGRESS.
#pragma once

#include <utility>
#include <vector>

#include "platform/net/AsyncSocket.h"

class CSocket : public CAsyncSocket {
 public:
  CSocket() = default;
  ~CSocket() override;

  BOOL Create(UINT socketPort = 0, int socketType = SOCK_STREAM, LPCSTR socketAddress = nullptr);
  BOOL Connect(LPCSTR hostAddress, UINT hostPort) override;
  BOOL Accept(CAsyncSocket& connected, SOCKADDR* address = nullptr, int* length = nullptr) override;
  int Receive(void* buffer, int length, int flags = 0) override;
  int Send(const void* buffer, int length, int flags = 0) override;
  void Close() override;

  bool IsBlocking() const override { return m_blocking; }
  // Ends the current blocking call; it fails with WSAEINTR.
  void CancelBlockingCall();
  static CSocket* FromHandle(SOCKET socket);

 protected:
  BOOL ConnectHelper(const SOCKADDR* address, int length) override;
  void OnEventWhileBlocking(int event, int errorCode) override;
  void OnLookupDone(const SOCKADDR_IN* address) override;
  // Dispatches the thread's messages until one of the events arrives for this socket;
  // false when the wait was cancelled or the loop is quitting.
  bool PumpMessages(LONG events);
  // Refuses a nested blocking call.
  bool RefuseNested();

  // Lookups report as this pseudo event while blocking.
  static constexpr LONG kLookupEvent = 0x100;

 private:
  bool m_blocking = false;
  bool m_cancelled = false;
  LONG m_seen = 0;
  int m_errors[9] = {};
  std::vector<std::pair<int, int>> m_deferred;
  bool m_lookupOk = false;
  SOCKADDR_IN m_lookupAddress{};
};
