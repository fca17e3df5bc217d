// A connection of the library. The handle that the exports hand out is a CSession; it
// keeps the connect parameters and owns one transport, a CExSession, which does the work
// (socket, login, framing, compression, keep-alive, notices).
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "commlib/session/CommProxy.h"
#include "core/connections/QevComm.h"
#include "commlib/wire/WireRecords.h"

class CExSession;

// One record waiting to be written: exactly the bytes to send, and how many went out.
struct QueueItem {
  ByteBuffer bytes;
  size_t position = 0;
};

class CSession {
 public:
  CSession(HWND owner, UINT message);
  virtual ~CSession();
  CSession(const CSession&) = delete;
  CSession& operator=(const CSession&) = delete;

  // Socket events (called on a transport by its socket).
  virtual void OnConnect(BOOL succeeded) { (void)succeeded; }
  virtual void OnReceive() {}
  virtual void OnSendData() {}
  virtual void OnConnectionLost() {}
  virtual int SendData(const BYTE* data, int length, DWORD sendFlags);
  virtual void SetOption(int value);
  virtual BOOL CanCloseNow() { return TRUE; }
  virtual void OnClose() {}
  virtual void SendRaw(const BYTE* data, int length, DWORD sendFlags);
  virtual BOOL IsConnect();
  virtual int GetStatus(int what);

  // Stores the parameters and starts the transport (through the proxy, when one is given);
  // false when it could not start.
  bool Connect(const std::string& address, int port, const std::string& user,
               const std::string& password, DWORD flags, const CommProxy* proxy,
               DWORD connectionCode);
  CExSession* GetTransport(const CommProxy* proxy = nullptr);
  // The name of the connection's server kind, from its connection code.
  const char* ServerKindName() const;
  CExSession* GetTransportIfAny() const { return m_transport.get(); }
  // 1 when the close had to wait for a notice in progress, 0 when it closed now.
  int Close();

 protected:
  std::deque<QueueItem> m_queue;
  std::recursive_mutex m_queueMutex;  // one per session; the owner may send from a notice
  HWND m_owner;
  UINT m_message;
  std::unique_ptr<CExSession> m_transport;
  DWORD m_flags = 0;
  DWORD m_connectionCode = 0;
  std::string m_address, m_user, m_password;
  int m_port = 0;
};
