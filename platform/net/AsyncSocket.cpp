/*
 * Turns non-blocking POSIX sockets into window messages, so that socket handlers run from the
 * owning thread's message loop. The event loop's poll result goes to OnReady, which posts a
 * WM_SOCKET_NOTIFY to the thread's hidden window; WindowProc finds the socket by serial and
 * DispatchEvent calls the matching On handler. A posted read, write, accept or out-of-band event
 * is disarmed until Receive, Send, Accept or AsyncSelect arms it again, so a handler that does not
 * act hears nothing more. Sockets are registered per thread, while serials and the set of reset
 * connections are shared by the whole process under an atomic and a mutex.
 */
#include "platform/net/AsyncSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "platform/sys/threads/EndedThreadObject.h"
#include "platform/sys/process/LastError.h"
#include "platform/win/EventLoop.h"
#include "platform/win/win.h"

namespace {

constexpr char kSinkClass[] = "QSocketWindow";
// A name lookup finished: wParam the socket's serial, lParam an owned LookupResult.
constexpr UINT kLookupDone = WM_SOCKET_DEAD + 1;

// Allocated by the lookup thread and handed over through the posted message: WindowProc deletes
// it, or the worker itself when posting fails.
struct LookupResult {
  bool ok;
  SOCKADDR_IN address;
};

// Messages and watch callbacks carry this number rather than a pointer or descriptor. Descriptors
// are reused after a close, so a late message for a closed socket must find nothing instead of
// reaching its successor. Atomic because sockets on different threads draw from it.
std::atomic<DWORD> g_nextSerial{1};

int FdOf(SOCKET s) { return static_cast<int>(s); }

}  // namespace

// Set once the thread's socket sink is destroyed; a plain flag stays readable after that.
static thread_local bool t_socketSinkEnded = false;

// The calling thread's socket window and the sockets it reports for.
class QSocketSink {
 public:
  static QSocketSink& Current() {
    // A socket closed while its thread ends, after the thread's sink is gone, finds an empty
    // sink of that thread's own.
    struct ThreadSink {
      QSocketSink sink;
      // The destructor body runs before the member sink is destroyed, so the flag is already set
      // when the maps go away.
      ~ThreadSink() { t_socketSinkEnded = true; }
    };
    if (t_socketSinkEnded) return QEndedThreadObject<QSocketSink>();
    thread_local ThreadSink threadSink;
    return threadSink.sink;
  }

  HWND Window() {
    // The window is made on first use, and made again if it was destroyed. The window class is
    // registered once for the process, while each thread has its own window.
    if (!m_window || !IsWindow(m_window)) {
      static std::once_flag registered;
      std::call_once(registered, [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = &QSocketSink::WindowProc;
        wc.lpszClassName = kSinkClass;
        RegisterClass(&wc);
      });
      m_window = CreateWindowEx(0, kSinkClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                nullptr);
    }
    return m_window;
  }

  void Add(CAsyncSocket* s) {
    m_bySerial[s->m_serial] = s;
    m_byHandle[s->m_hSocket] = s;
  }
  // Needs the serial and handle that Add stored, so it must run before Detach clears m_hSocket.
  void Remove(CAsyncSocket* s) {
    m_bySerial.erase(s->m_serial);
    m_byHandle.erase(s->m_hSocket);
  }
  CAsyncSocket* BySerial(DWORD serial) const {
    auto it = m_bySerial.find(serial);
    return it == m_bySerial.end() ? nullptr : it->second;
  }
  CAsyncSocket* ByHandle(SOCKET s) const {
    auto it = m_byHandle.find(s);
    return it == m_byHandle.end() ? nullptr : it->second;
  }

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    QSocketSink& sink = Current();
    // wParam holds the socket's serial; lParam packs the event and its error code. A socket closed
    // since the message was posted is no longer in the map, and the message is dropped.
    if (message == WM_SOCKET_NOTIFY) {
      if (CAsyncSocket* s = sink.BySerial(static_cast<DWORD>(wParam))) {
        int event = WSAGETSELECTEVENT(lParam), error = WSAGETSELECTERROR(lParam);
        // A blocking socket gets every event, whatever it selected. Otherwise the selection is
        // checked again here, because AsyncSelect may have dropped the event while the message was
        // waiting in the queue.
        if (s->IsBlocking())
          s->OnEventWhileBlocking(event, error);
        else if (s->m_selected & event)
          s->DispatchEvent(event, error);
      }
      return 0;
    }
    if (message == kLookupDone) {
      auto* result = reinterpret_cast<LookupResult*>(lParam);
      if (CAsyncSocket* s = sink.BySerial(static_cast<DWORD>(wParam)))
        s->OnLookupDone(result->ok ? &result->address : nullptr);
      // Freed whether or not the socket still exists; OnLookupDone may use the address only during
      // the call.
      delete result;
      return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
  }

 private:
  HWND m_window = nullptr;
  std::unordered_map<DWORD, CAsyncSocket*> m_bySerial;
  std::unordered_map<SOCKET, CAsyncSocket*> m_byHandle;
};

BOOL AfxSocketInit(WSADATA* data) {
  WSAStartup(MAKEWORD(2, 2), data);
  return QSocketSink::Current().Window() != nullptr;
}

bool QIsDottedAddress(LPCSTR host) {
  in_addr a;
  return host && inet_pton(AF_INET, host, &a) == 1;
}

// Family and port are filled in first, so both ways to success only have to supply the IP address.
// getaddrinfo may block for long, which is why Connect calls this directly for dotted addresses
// only. Of several addresses found, the first is taken.
bool QResolveHost(LPCSTR host, UINT port, SOCKADDR_IN& address) {
  std::memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (!host || !*host) return false;
  if (inet_pton(AF_INET, host, &address.sin_addr) == 1) return true;
  addrinfo hints{}, *found = nullptr;
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return false;
  address.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return true;
}

CAsyncSocket::CAsyncSocket() : m_hSocket(INVALID_SOCKET) {}

namespace {
// Connections the peer reset. The system tells of a reset once; reads after it must go on
// failing with WSAECONNRESET rather than look like an orderly close.
std::mutex g_resetMutex;
// Keyed by descriptor number, so an entry has to be erased before that number serves another
// connection.
std::unordered_set<SOCKET> g_resetSockets;

void MarkReset(SOCKET s, bool reset) {
  std::lock_guard<std::mutex> lock(g_resetMutex);
  if (reset)
    g_resetSockets.insert(s);
  else
    g_resetSockets.erase(s);
}

bool WasReset(SOCKET s) {
  std::lock_guard<std::mutex> lock(g_resetMutex);
  return g_resetSockets.count(s) != 0;
}
}  // namespace

CAsyncSocket::~CAsyncSocket() {
  if (m_hSocket != INVALID_SOCKET) CAsyncSocket::Close();
}

// Finds only sockets attached on the calling thread; a handle owned by another thread gives null.
CAsyncSocket* CAsyncSocket::FromHandle(SOCKET socket) {
  return QSocketSink::Current().ByHandle(socket);
}

BOOL CAsyncSocket::Create(UINT socketPort, int socketType, LONG events, LPCSTR socketAddress) {
  if (!Socket(socketType, events)) return FALSE;
  // With neither port nor address the socket stays unbound, and the system picks a local port when
  // it connects.
  if (socketPort == 0 && !socketAddress) return TRUE;
  if (Bind(socketPort, socketAddress)) return TRUE;
  // Close makes calls that could replace the last error, so the reason Bind failed is kept across
  // it.
  int error = WSAGetLastError();
  Close();
  WSASetLastError(error);
  return FALSE;
}

BOOL CAsyncSocket::Socket(int socketType, LONG events, int protocol, int addressFormat) {
  int fd = ::socket(addressFormat, socketType | SOCK_CLOEXEC, protocol);
  if (fd < 0) {
    WSASetLastError(QErrnoToWsaError(errno));
    return FALSE;
  }
  MarkReset(static_cast<SOCKET>(fd), false);  // a new connection, whatever the number's last one did
  return Attach(static_cast<SOCKET>(fd), events);
}

BOOL CAsyncSocket::Attach(SOCKET socket, LONG events) {
  if (socket == INVALID_SOCKET) {
    WSASetLastError(WSAENOTSOCK);
    return FALSE;
  }
  QSocketSink& sink = QSocketSink::Current();
  if (!sink.Window()) {
    WSASetLastError(WSANOTINITIALISED);
    return FALSE;
  }
  int fd = FdOf(socket);
  // The handlers share the thread with the message loop, so no socket call may wait.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  m_hSocket = socket;
  m_serial = g_nextSerial++;
  // Clears the connection state, so UpdateWatch asks for nothing until Connect, Listen or Accept
  // sets one of these flags.
  m_connecting = m_connected = m_listening = m_closeReported = false;
  sink.Add(this);
  DWORD serial = m_serial;
  // Starts with no events; AsyncSelect below sets them. The callback captures the serial, not
  // `this`, so it does nothing once the socket has been detached.
  QEventLoop::Current().WatchFd(fd, 0, [serial](int, short revents) {
    if (CAsyncSocket* s = QSocketSink::Current().BySerial(serial)) s->OnReady(revents);
  });
  return AsyncSelect(events);
}

// Gives the descriptor to the caller still open. The watch and the map entries go first, while the
// handle is still known; messages already queued then find no socket.
SOCKET CAsyncSocket::Detach() {
  SOCKET s = m_hSocket;
  if (s != INVALID_SOCKET) {
    QEventLoop::Current().UnwatchFd(FdOf(s));
    QSocketSink::Current().Remove(this);
  }
  m_hSocket = INVALID_SOCKET;
  m_selected = m_armed = 0;
  return s;
}

BOOL CAsyncSocket::Bind(UINT socketPort, LPCSTR socketAddress) {
  SOCKADDR_IN a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(socketPort));
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  // A null or empty address means all local interfaces. Anything else must be a dotted address, as
  // names are not looked up here.
  if (socketAddress && *socketAddress && inet_pton(AF_INET, socketAddress, &a.sin_addr) != 1) {
    WSASetLastError(WSAEINVAL);
    return FALSE;
  }
  return Bind(reinterpret_cast<const SOCKADDR*>(&a), sizeof a);
}

BOOL CAsyncSocket::Bind(const SOCKADDR* address, int length) {
  if (::bind(FdOf(m_hSocket), address, static_cast<socklen_t>(length)) == 0) return TRUE;
  WSASetLastError(QErrnoToWsaError(errno));
  return FALSE;
}

BOOL CAsyncSocket::Connect(LPCSTR hostAddress, UINT hostPort) {
  if (!hostAddress || !*hostAddress) {
    WSASetLastError(WSAEINVAL);
    return FALSE;
  }
  SOCKADDR_IN a;
  if (QIsDottedAddress(hostAddress)) {
    QResolveHost(hostAddress, hostPort, a);
    return Connect(reinterpret_cast<const SOCKADDR*>(&a), sizeof a);
  }
  // Looking a name up may take long: a worker does it and posts the answer to this thread.
  HWND sink = QSocketSink::Current().Window();
  // The worker gets copies only, since the socket may be closed or deleted before the lookup ends.
  DWORD serial = m_serial;
  std::string host = hostAddress;
  m_lookupPort = hostPort;
  std::thread([sink, serial, host, hostPort] {
    auto* result = new LookupResult{};
    result->ok = QResolveHost(host.c_str(), hostPort, result->address);
    if (!PostMessage(sink, kLookupDone, serial, reinterpret_cast<LPARAM>(result))) delete result;
  }).detach();
  // FALSE with WSAEWOULDBLOCK is the normal result for a name: the connection is under way and
  // OnConnect tells how it ended.
  WSASetLastError(WSAEWOULDBLOCK);
  return FALSE;
}

BOOL CAsyncSocket::Connect(const SOCKADDR* address, int length) {
  return ConnectHelper(address, length);
}

// An immediate refusal is only returned, with no event posted. OnLookupDone therefore has to raise
// the event itself.
BOOL CAsyncSocket::ConnectHelper(const SOCKADDR* address, int length) {
  int r = ::connect(FdOf(m_hSocket), address, static_cast<socklen_t>(length));
  if (r == 0 || errno == EINPROGRESS) {
    // Either way the outcome is reported as a connect event once the socket is writable.
    m_connecting = true;
    UpdateWatch();
    if (r == 0) return TRUE;
    WSASetLastError(WSAEWOULDBLOCK);
    return FALSE;
  }
  m_connecting = false;
  WSASetLastError(QErrnoToWsaError(errno));
  return FALSE;
}

void CAsyncSocket::OnLookupDone(const SOCKADDR_IN* address) {
  if (!address) {
    m_connecting = false;
    DispatchEvent(FD_CONNECT, WSAHOST_NOT_FOUND);
    return;
  }
  // Connect returned to its caller long ago, so a failure can only be told through OnConnect.
  // WSAEWOULDBLOCK is not a failure here: the connect event follows later.
  if (!ConnectHelper(reinterpret_cast<const SOCKADDR*>(address), sizeof *address) &&
      WSAGetLastError() != WSAEWOULDBLOCK)
    DispatchEvent(FD_CONNECT, WSAGetLastError());
}

BOOL CAsyncSocket::Listen(int backlog) {
  if (::listen(FdOf(m_hSocket), backlog) != 0) {
    WSASetLastError(QErrnoToWsaError(errno));
    return FALSE;
  }
  m_listening = true;
  UpdateWatch();
  return TRUE;
}

BOOL CAsyncSocket::Accept(CAsyncSocket& connected, SOCKADDR* address, int* length) {
  socklen_t len = length ? static_cast<socklen_t>(*length) : 0;
  int fd = ::accept4(FdOf(m_hSocket), address, address ? &len : nullptr, SOCK_CLOEXEC);
  // Saved at once, because Rearm makes calls that may change errno.
  int error = errno;
  // Armed again even when accepting failed. With two connections waiting, the first FD_ACCEPT
  // disarms the event; this call lets the next poll report the second.
  Rearm(FD_ACCEPT);
  if (fd < 0) {
    WSASetLastError(QErrnoToWsaError(error));
    return FALSE;
  }
  if (length) *length = static_cast<int>(len);
  MarkReset(static_cast<SOCKET>(fd), false);
  // The accepted socket reports the events its listening socket was selected for.
  if (!connected.Attach(static_cast<SOCKET>(fd), m_selected)) {
    ::close(fd);
    return FALSE;
  }
  // Attach clears this flag and so set up a watch for nothing; it must be set afterwards and the
  // watch computed again.
  connected.m_connected = true;
  connected.UpdateWatch();
  return TRUE;
}

BOOL CAsyncSocket::AsyncSelect(LONG events) {
  if (m_hSocket == INVALID_SOCKET) {
    WSASetLastError(WSAENOTSOCK);
    return FALSE;
  }
  m_selected = events;
  // m_selected is what the owner wants to hear, m_armed what may be reported right now. Selecting
  // arms everything anew, so data still unread is reported again; a close is reported only once
  // per attachment.
  m_armed = events;
  if (m_closeReported) m_armed &= ~FD_CLOSE;
  UpdateWatch();
  return TRUE;
}

void CAsyncSocket::Rearm(LONG events) {
  if (m_hSocket == INVALID_SOCKET) return;
  if (m_closeReported) events &= ~FD_CLOSE;
  // Only selected events can be armed, so a Receive on a socket that never chose FD_READ arms
  // nothing for it.
  m_armed |= events & m_selected;
  UpdateWatch();
}

void CAsyncSocket::UpdateWatch() {
  if (m_hSocket == INVALID_SOCKET) return;
  short events = 0;
  // Connecting takes precedence and ignores m_armed: the outcome is needed to set m_connected even
  // if FD_CONNECT was not selected.
  if (m_connecting) {
    events = POLLOUT;
  } else if (m_listening) {
    if (m_armed & FD_ACCEPT) events |= POLLIN;
  } else if (m_connected) {
    // A close by the peer also shows as readable. Once a read is posted both bits are off, so
    // unread data does not keep waking the loop.
    if (m_armed & (FD_READ | FD_CLOSE)) events |= POLLIN;
    if (m_armed & FD_WRITE) events |= POLLOUT;
    if (m_armed & FD_OOB) events |= POLLPRI;
  }
  QEventLoop::Current().SetFdEvents(FdOf(m_hSocket), events);
}

// Posting rather than calling the handler lets OnReady finish with its members before a handler
// can close or delete the socket.
void CAsyncSocket::PostEvent(int event, int errorCode) {
  PostMessage(QSocketSink::Current().Window(), WM_SOCKET_NOTIFY, m_serial,
              WSAMAKESELECTREPLY(event, errorCode));
}

void CAsyncSocket::OnReady(short revents) {
  int fd = FdOf(m_hSocket);
  if (m_connecting) {
    if (revents & (POLLOUT | POLLERR | POLLHUP)) {
      int error = 0;
      socklen_t len = sizeof error;
      // Writable only means that the attempt has ended; SO_ERROR tells how, with 0 for success.
      getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
      m_connecting = false;
      if (error) {
        PostEvent(FD_CONNECT, QErrnoToWsaError(error));
      } else {
        m_connected = true;
        PostEvent(FD_CONNECT, 0);
      }
    }
    UpdateWatch();
    return;
  }
  if (m_listening) {
    if ((revents & POLLIN) && (m_armed & FD_ACCEPT)) {
      m_armed &= ~FD_ACCEPT;
      PostEvent(FD_ACCEPT, 0);
    }
    UpdateWatch();
    return;
  }
  if ((revents & POLLPRI) && (m_armed & FD_OOB)) {
    m_armed &= ~FD_OOB;
    PostEvent(FD_OOB, 0);
  }
  if (revents & (POLLIN | POLLHUP | POLLERR)) {
    char probe;
    // Peeks at one byte without consuming it: a positive result means data, 0 an orderly close,
    // and an error other than "try again" a broken connection. If the peer sends 100 bytes and
    // closes, this posts FD_READ first; after Receive has taken them and armed both bits, the next
    // peek gives 0 and FD_CLOSE is posted.
    ssize_t n = ::recv(fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) {
      if (m_armed & FD_READ) PostEvent(FD_READ, 0);
      // Until the data is read, neither more reads nor the close can be reported.
      m_armed &= ~(FD_READ | FD_CLOSE);
    } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      int error = n == 0 ? 0 : QErrnoToWsaError(errno);
      // The peek itself may use up the system's one report of the reset, so it is noted for later
      // Receive calls.
      if (error == WSAECONNRESET) MarkReset(m_hSocket, true);
      // Clearing FD_WRITE as well keeps the check below from posting a write event after the
      // close.
      m_armed &= ~(FD_READ | FD_CLOSE | FD_WRITE | FD_OOB);
      if (!m_closeReported) {
        m_closeReported = true;
        PostEvent(FD_CLOSE, error);
      }
    }
  }
  // Posted once when the connection is first writable, and after that only when a Send found the
  // buffer full.
  if ((revents & POLLOUT) && (m_armed & FD_WRITE)) {
    m_armed &= ~FD_WRITE;
    PostEvent(FD_WRITE, 0);
  }
  UpdateWatch();
}

void CAsyncSocket::DispatchEvent(int event, int errorCode) {
  // Expects a single event bit; a combination matches no case and is ignored.
  switch (event) {
    case FD_READ: OnReceive(errorCode); break;
    case FD_WRITE: OnSend(errorCode); break;
    case FD_OOB: OnOutOfBandData(errorCode); break;
    case FD_ACCEPT: OnAccept(errorCode); break;
    case FD_CONNECT:
      OnConnect(errorCode);
      break;
    case FD_CLOSE: OnClose(errorCode); break;
    default: break;
  }
}

int CAsyncSocket::Receive(void* buffer, int length, int flags) {
  ssize_t n = ::recv(FdOf(m_hSocket), buffer, static_cast<size_t>(length), flags | MSG_DONTWAIT);
  int error = errno;
  // Done whatever the result, so a read that found nothing still lets the next data or the close
  // be reported. errno was saved above for the same reason as in Accept.
  Rearm((flags & MSG_OOB) ? FD_OOB : (FD_READ | FD_CLOSE));
  if (n < 0) {
    if (error == ECONNRESET) MarkReset(m_hSocket, true);
    WSASetLastError(QErrnoToWsaError(error));
    return SOCKET_ERROR;
  }
  // A zero-length read returns 0 legitimately, so only a request for data is turned into the reset
  // error.
  if (n == 0 && length > 0 && WasReset(m_hSocket)) {
    WSASetLastError(WSAECONNRESET);
    return SOCKET_ERROR;
  }
  return static_cast<int>(n);
}

// MSG_NOSIGNAL makes a broken connection return an error instead of raising SIGPIPE. Fewer bytes
// than asked may be sent: if 4000 of 10000 go out, the caller must send the rest, and OnSend
// follows only after a call has failed with WSAEWOULDBLOCK.
int CAsyncSocket::Send(const void* buffer, int length, int flags) {
  ssize_t n = ::send(FdOf(m_hSocket), buffer, static_cast<size_t>(length),
                     flags | MSG_NOSIGNAL | MSG_DONTWAIT);
  if (n < 0) {
    int error = errno;
    if (error == EAGAIN || error == EWOULDBLOCK) Rearm(FD_WRITE);
    WSASetLastError(QErrnoToWsaError(error));
    return SOCKET_ERROR;
  }
  return static_cast<int>(n);
}

BOOL CAsyncSocket::ShutDown(int how) {
  // Any value other than SD_RECEIVE and SD_SEND shuts both directions.
  int h = how == SD_RECEIVE ? SHUT_RD : how == SD_SEND ? SHUT_WR : SHUT_RDWR;
  if (::shutdown(FdOf(m_hSocket), h) == 0) return TRUE;
  WSASetLastError(QErrnoToWsaError(errno));
  return FALSE;
}

void CAsyncSocket::Close() {
  if (m_hSocket == INVALID_SOCKET) return;
  SOCKET s = Detach();
  // Must come before the descriptor is closed: afterwards another thread may get the same number,
  // and its mark would be erased.
  MarkReset(s, false);
  ::close(FdOf(s));
  m_connecting = m_connected = m_listening = m_closeReported = false;
}

namespace {
BOOL NameOf(const SOCKADDR_IN& a, CString& address, UINT& port) {
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
  address = text;
  port = ntohs(a.sin_port);
  return TRUE;
}

// The address and port of one end of a socket, as `getName` reads them.
BOOL EndName(SOCKET s, int (*getName)(int, sockaddr*, socklen_t*), CString& address, UINT& port) {
  SOCKADDR_IN a{};
  socklen_t len = sizeof a;
  // Fails for the peer's end while the socket is not connected; address and port are then left
  // untouched.
  if (getName(FdOf(s), reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    WSASetLastError(QErrnoToWsaError(errno));
    return FALSE;
  }
  return NameOf(a, address, port);
}
}  // namespace

BOOL CAsyncSocket::GetPeerName(CString& address, UINT& port) { return EndName(m_hSocket, getpeername, address, port); }
BOOL CAsyncSocket::GetSockName(CString& address, UINT& port) { return EndName(m_hSocket, getsockname, address, port); }

BOOL CAsyncSocket::SetSockOpt(int option, const void* value, int length, int level) {
  if (setsockopt(FdOf(m_hSocket), level, option, value, static_cast<socklen_t>(length)) == 0)
    return TRUE;
  WSASetLastError(QErrnoToWsaError(errno));
  return FALSE;
}

BOOL CAsyncSocket::GetSockOpt(int option, void* value, int* length, int level) {
  // On entry the size of the caller's buffer, on success the size actually written.
  socklen_t len = static_cast<socklen_t>(*length);
  if (getsockopt(FdOf(m_hSocket), level, option, value, &len) != 0) {
    WSASetLastError(QErrnoToWsaError(errno));
    return FALSE;
  }
  *length = static_cast<int>(len);
  return TRUE;
}

BOOL CAsyncSocket::IOCtl(LONG command, DWORD* argument) {
  if (command == static_cast<LONG>(FIONREAD)) {
    int available = 0;
    if (ioctl(FdOf(m_hSocket), FIONREAD, &available) != 0) {
      WSASetLastError(QErrnoToWsaError(errno));
      return FALSE;
    }
    *argument = static_cast<DWORD>(available);
    return TRUE;
  }
  // An asynchronous socket stays non-blocking.
  if (command == static_cast<LONG>(FIONBIO) && *argument != 0) return TRUE;
  // Reached for unknown commands and for FIONBIO with 0, so a request to make the socket blocking
  // is refused.
  WSASetLastError(WSAEINVAL);
  return FALSE;
}

// The default handlers read nothing, so without an override the first FD_READ stays unanswered and
// neither further reads nor the close are posted until Receive or AsyncSelect is called.
void CAsyncSocket::OnReceive(int) {}
void CAsyncSocket::OnSend(int) {}
void CAsyncSocket::OnOutOfBandData(int) {}
void CAsyncSocket::OnAccept(int) {}
void CAsyncSocket::OnConnect(int) {}
void CAsyncSocket::OnClose(int) {}

