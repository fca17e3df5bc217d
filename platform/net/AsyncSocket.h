// CAsyncSocket: a non-blocking stream socket whose events (read, write, out-of-band data,
// accept, connect, close) arrive as window messages through the thread's message loop, the
// way WSAAsyncSelect delivers them: each event is reported once and re-enabled by the call
// that consumes it (Receive for read, Send failing with would-block for write, Accept for
// accept). A socket belongs to the thread that created it.
#pragma once

#include "platform/base/String.h"
#include "platform/net/WinSock.h"

class CAsyncSocket {
 public:
  CAsyncSocket();
  virtual ~CAsyncSocket();
  CAsyncSocket(const CAsyncSocket&) = delete;
  CAsyncSocket& operator=(const CAsyncSocket&) = delete;

  SOCKET m_hSocket;

  operator SOCKET() const { return m_hSocket; }

  BOOL Create(UINT socketPort = 0, int socketType = SOCK_STREAM, LONG events = FD_ALL_EVENTS,
              LPCSTR socketAddress = nullptr);
  BOOL Socket(int socketType = SOCK_STREAM, LONG events = FD_ALL_EVENTS, int protocol = 0,
              int addressFormat = AF_INET);
  BOOL Attach(SOCKET socket, LONG events = FD_ALL_EVENTS);
  SOCKET Detach();

  BOOL Bind(UINT socketPort, LPCSTR socketAddress = nullptr);
  BOOL Bind(const SOCKADDR* address, int length);
  // A dotted address connects at once; a host name is looked up on a worker thread and the
  // connect follows when the answer arrives (FALSE with WSAEWOULDBLOCK meanwhile; a failed
  // lookup arrives as OnConnect(WSAHOST_NOT_FOUND)).
  virtual BOOL Connect(LPCSTR hostAddress, UINT hostPort);
  BOOL Connect(const SOCKADDR* address, int length);
  BOOL Listen(int backlog = 5);
  virtual BOOL Accept(CAsyncSocket& connected, SOCKADDR* address = nullptr, int* length = nullptr);
  BOOL AsyncSelect(LONG events = FD_ALL_EVENTS);

  virtual int Receive(void* buffer, int length, int flags = 0);
  virtual int Send(const void* buffer, int length, int flags = 0);
  BOOL ShutDown(int how = SD_SEND);
  virtual void Close();

  BOOL GetPeerName(CString& address, UINT& port);
  BOOL GetSockName(CString& address, UINT& port);
  BOOL SetSockOpt(int option, const void* value, int length, int level = SOL_SOCKET);
  BOOL GetSockOpt(int option, void* value, int* length, int level = SOL_SOCKET);
  BOOL IOCtl(LONG command, DWORD* argument);

  static int GetLastError() { return WSAGetLastError(); }
  static CAsyncSocket* FromHandle(SOCKET socket);

  // Event handlers; the argument is 0 or the WSAE code of the failure.
  virtual void OnReceive(int errorCode);
  virtual void OnSend(int errorCode);
  virtual void OnOutOfBandData(int errorCode);
  virtual void OnAccept(int errorCode);
  virtual void OnConnect(int errorCode);
  virtual void OnClose(int errorCode);

 protected:
  // The operating system's connect, once; the outcome of a pending connect arrives later.
  virtual BOOL ConnectHelper(const SOCKADDR* address, int length);
  // Runs the handler of one event (also used by CSocket to replay deferred events).
  virtual void DispatchEvent(int event, int errorCode);
  // Whether a blocking call is waiting on this socket (CSocket).
  virtual bool IsBlocking() const { return false; }
  // An event that arrived while the socket is blocking; CSocket keeps it.
  virtual void OnEventWhileBlocking(int event, int errorCode) { (void)event, (void)errorCode; }
  // A name lookup of Connect finished (null: the name is unknown).
  virtual void OnLookupDone(const SOCKADDR_IN* address);

  friend class QSocketSink;
  // Re-enables reporting of the given events (consumed by a call).
  void Rearm(LONG events);
  void UpdateWatch();
  void OnReady(short revents);
  void PostEvent(int event, int errorCode);

  DWORD m_serial = 0;      // identifies the socket in posted notices
  LONG m_selected = 0;     // events chosen with AsyncSelect
  LONG m_armed = 0;        // events that may be reported now
  bool m_connecting = false;
  bool m_connected = false;
  bool m_listening = false;
  bool m_closeReported = false;
  UINT m_lookupPort = 0;
};

// Resolves a host name or dotted address to an IPv4 address; false when it cannot.
bool QResolveHost(LPCSTR host, UINT port, SOCKADDR_IN& address);
// Whether the text is a dotted IPv4 address.
bool QIsDottedAddress(LPCSTR host);
