#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PumpUntil.h"
#include "platform/net/net.h"

namespace {

// A socket that writes down the events it is told about.
class Recorder : public CAsyncSocket {
 public:
  std::vector<std::string> events;
  std::string received;
  std::unique_ptr<Recorder> accepted;
  bool readOnNotice = true;

  void OnConnect(int e) override { events.push_back("connect " + std::to_string(e)); }
  void OnAccept(int e) override {
    events.push_back("accept " + std::to_string(e));
    accepted = std::make_unique<Recorder>();
    EXPECT_TRUE(Accept(*accepted));
  }
  void OnReceive(int e) override {
    events.push_back("read " + std::to_string(e));
    if (!readOnNotice) return;
    char buf[3];  // small on purpose: the rest is announced again
    int n = Receive(buf, sizeof buf);
    if (n > 0) received.append(buf, n);
  }
  void OnSend(int e) override { events.push_back("write " + std::to_string(e)); }
  void OnClose(int e) override { events.push_back("close " + std::to_string(e)); }
  void OnOutOfBandData(int e) override {
    events.push_back("oob " + std::to_string(e));
    char c;
    if (Receive(&c, 1, MSG_OOB) == 1) urgent += c;
  }
  std::string urgent;
  bool Saw(const std::string& e) const {
    for (const auto& x : events)
      if (x == e) return true;
    return false;
  }
};

UINT ListenOnLoopback(CAsyncSocket& server) {
  EXPECT_TRUE(server.Create(0, SOCK_STREAM, FD_ALL_EVENTS, "127.0.0.1"));
  EXPECT_TRUE(server.Listen());
  CString address;
  UINT port = 0;
  server.GetSockName(address, port);
  return port;
}

// A client connected to a listening server, which accepted it.
bool ConnectOnLoopback(Recorder& server, Recorder& client) {
  UINT port = ListenOnLoopback(server);
  if (!client.Create()) return false;
  client.Connect("127.0.0.1", port);
  return PumpUntil([&] { return server.accepted && client.Saw("connect 0"); });
}

TEST(AsyncSocket, LoopbackPairDataBothWaysAndPeerClose) {
  ASSERT_TRUE(AfxSocketInit());
  Recorder server, client;
  UINT port = ListenOnLoopback(server);
  ASSERT_TRUE(client.Create());
  EXPECT_FALSE(client.Connect("127.0.0.1", port));
  EXPECT_EQ(WSAEWOULDBLOCK, CAsyncSocket::GetLastError());
  ASSERT_TRUE(PumpUntil([&] { return client.Saw("connect 0") && server.accepted; }));
  EXPECT_TRUE(PumpUntil([&] { return client.Saw("write 0"); }));
  Recorder& peer = *server.accepted;

  // Pieces both ways; each read takes at most 3 bytes and the rest is reported again.
  for (const char* piece : {"hel", "lo, ", "server"}) EXPECT_GT(client.Send(piece, strlen(piece)), 0);
  EXPECT_TRUE(PumpUntil([&] { return peer.received == "hello, server"; }));
  for (const char* piece : {"and ", "back"}) EXPECT_GT(peer.Send(piece, strlen(piece)), 0);
  EXPECT_TRUE(PumpUntil([&] { return client.received == "and back"; }));

  CString address;
  UINT peerPort = 0;
  EXPECT_TRUE(client.GetPeerName(address, peerPort));
  EXPECT_STREQ("127.0.0.1", address);
  EXPECT_EQ(port, peerPort);

  client.Close();
  EXPECT_TRUE(PumpUntil([&] { return peer.Saw("close 0"); }));
  char c;
  EXPECT_EQ(0, peer.Receive(&c, 1));
  EXPECT_FALSE(client.Saw("close 0"));  // the closing side is not told
}

// A socket still open when its thread ends may be closed by an object that the thread
// destroys after the loop and the socket window (a library unloaded at exit does so): the
// close then only closes the descriptor.
TEST(AsyncSocket, ClosedAfterItsThreadsLoopIsGone) {
  struct ClosesLast {
    CAsyncSocket* socket = nullptr;
    ~ClosesLast() {
      if (!socket) return;
      socket->Close();
      delete socket;
    }
  };
  SOCKET closed = INVALID_SOCKET;
  std::thread([&] {
    // Made before the loop and the sink, so destroyed after them.
    thread_local ClosesLast last;
    ASSERT_TRUE(AfxSocketInit());
    auto* socket = new CAsyncSocket;
    ASSERT_TRUE(socket->Create(0, SOCK_STREAM, FD_ALL_EVENTS, "127.0.0.1"));
    closed = socket->m_hSocket;
    last.socket = socket;
  }).join();
  ASSERT_NE(closed, INVALID_SOCKET);
  EXPECT_EQ(fcntl(int(closed), F_GETFD), -1) << "the descriptor is closed";
}

size_t OpenDescriptorCount() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// Threads that end at the same time, each closing and opening sockets after its own loop and
// socket window are gone, do not share what stands in for them.
TEST(AsyncSocket, ThreadsEndingTogetherCloseTheirSocketsApart) {
  constexpr int kThreads = 4, kSockets = 8;
  struct ClosesLast {
    std::vector<CAsyncSocket*> sockets;
    std::vector<SOCKET>* late = nullptr;
    ~ClosesLast() {
      for (int i = 0; i < 50; ++i) {
        CAsyncSocket extra;  // made and closed in the stand-in as well
        if (extra.Create(0, SOCK_STREAM, FD_ALL_EVENTS, "127.0.0.1")) late->push_back(extra.m_hSocket);
      }
      for (CAsyncSocket* s : sockets) {
        s->Close();
        delete s;
      }
    }
  };
  const size_t before = OpenDescriptorCount();
  for (int round = 0; round < 20; ++round) {
    std::vector<std::vector<SOCKET>> opened(kThreads), late(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        thread_local ClosesLast last;  // made before the loop and the sink: destroyed after them
        last.late = &late[t];
        EXPECT_TRUE(AfxSocketInit());
        for (int i = 0; i < kSockets; ++i) {
          auto* socket = new CAsyncSocket;
          if (socket->Create(0, SOCK_STREAM, FD_ALL_EVENTS, "127.0.0.1")) opened[t].push_back(socket->m_hSocket);
          last.sockets.push_back(socket);
        }
        ++ready;
        while (ready < kThreads) std::this_thread::yield();  // end together
      });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
      ASSERT_EQ(size_t(kSockets), opened[t].size());
      EXPECT_EQ(50u, late[t].size());
    }
  }
  // Every descriptor is closed again, the stand-ins' own included.
  EXPECT_EQ(before, OpenDescriptorCount());
}

TEST(AsyncSocket, CloseIsReportedAfterTheDataIsRead) {
  ASSERT_TRUE(AfxSocketInit());
  Recorder server, client;
  ASSERT_TRUE(ConnectOnLoopback(server, client));
  Recorder& peer = *server.accepted;
  peer.readOnNotice = false;
  client.Send("last words", 10);
  client.ShutDown(SD_SEND);
  ASSERT_TRUE(PumpUntil([&] { return peer.Saw("read 0"); }));
  PumpUntil([] { return false; }, 50);
  EXPECT_FALSE(peer.Saw("close 0"));
  char buf[32];
  EXPECT_EQ(10, peer.Receive(buf, sizeof buf));
  EXPECT_TRUE(PumpUntil([&] { return peer.Saw("close 0"); }));
}

// Urgent data arrives as its own event; a peer that resets the connection is reported as
// a close with WSAECONNRESET.
TEST(AsyncSocket, OutOfBandDataAndReset) {
  ASSERT_TRUE(AfxSocketInit());
  Recorder server, client;
  ASSERT_TRUE(ConnectOnLoopback(server, client));
  Recorder& peer = *server.accepted;
  EXPECT_EQ(1, client.Send("!", 1, MSG_OOB));
  ASSERT_TRUE(PumpUntil([&] { return peer.Saw("oob 0"); }));
  EXPECT_EQ(peer.urgent, "!");

  linger hard{1, 0};
  ASSERT_TRUE(client.SetSockOpt(SO_LINGER, &hard, sizeof hard));
  client.Close();
  ASSERT_TRUE(PumpUntil([&] { return !peer.events.empty() && peer.events.back().rfind("close", 0) == 0; }));
  EXPECT_EQ(peer.events.back(), "close " + std::to_string(WSAECONNRESET));
  // Reads after the reset keep failing with it, twice over.
  char buf[8];
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(SOCKET_ERROR, peer.Receive(buf, sizeof buf));
    EXPECT_EQ(WSAECONNRESET, CAsyncSocket::GetLastError());
  }
}

TEST(AsyncSocket, RefusedConnectAndNameLookup) {
  ASSERT_TRUE(AfxSocketInit());
  // A port that was just free: nothing listens there.
  UINT freePort;
  {
    CAsyncSocket probe;
    freePort = ListenOnLoopback(probe);
  }
  Recorder refused;
  ASSERT_TRUE(refused.Create());
  refused.Connect("127.0.0.1", freePort);
  ASSERT_TRUE(PumpUntil([&] { return !refused.events.empty(); }));
  EXPECT_EQ("connect " + std::to_string(WSAECONNREFUSED), refused.events[0]);

  Recorder server, byName;
  UINT port = ListenOnLoopback(server);
  ASSERT_TRUE(byName.Create());
  EXPECT_FALSE(byName.Connect("localhost", port));
  EXPECT_EQ(WSAEWOULDBLOCK, CAsyncSocket::GetLastError());
  EXPECT_TRUE(PumpUntil([&] { return byName.Saw("connect 0") && server.accepted; }));
}

TEST(WinSock, ByteOrderAndAddresses) {
  EXPECT_EQ(0x3412, htons(0x1234));
  EXPECT_EQ(0x1234, ntohs(htons(0x1234)));
  EXPECT_EQ(0x78563412u, htonl(0x12345678));
  in_addr a;
  a.s_addr = inet_addr("10.1.2.3");
  EXPECT_STREQ("10.1.2.3", inet_ntoa(a));
  EXPECT_EQ(INADDR_NONE, inet_addr("not an address"));
  hostent* h = gethostbyname("localhost");
  ASSERT_NE(nullptr, h);
  EXPECT_EQ(AF_INET, h->h_addrtype);
  struct {
    int err;
    int wsa;
  } codes[] = {{ECONNREFUSED, WSAECONNREFUSED}, {ECONNRESET, WSAECONNRESET},
               {EAGAIN, WSAEWOULDBLOCK},        {EINPROGRESS, WSAEWOULDBLOCK},
               {ETIMEDOUT, WSAETIMEDOUT},       {EPIPE, WSAECONNRESET}};
  for (auto c : codes) EXPECT_EQ(c.wsa, QErrnoToWsaError(c.err)) << c.err;
  WSASetLastError(WSAECONNRESET);
  EXPECT_EQ(WSAECONNRESET, WSAGetLastError());
}

// The blocking socket: a receive that waits while another window's timer keeps running.
struct TimerWindow {
  static inline int ticks = 0;
  static inline CAsyncSocket* sender = nullptr;
  static inline CSocket* blocked = nullptr;
  static inline int nestedResult = 0, nestedError = 0;
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_TIMER) return DefWindowProc(hwnd, msg, wParam, lParam);
    if (++ticks == 3) {
      char c;
      nestedResult = blocked->Receive(&c, 1);
      nestedError = WSAGetLastError();
      sender->Send("late", 4);
    }
    return 0;
  }
};

TEST(Socket, BlockingReceiveKeepsOtherTimersRunning) {
  ASSERT_TRUE(AfxSocketInit());
  Recorder server;
  UINT port = ListenOnLoopback(server);
  CSocket client;
  ASSERT_TRUE(client.Create());
  ASSERT_TRUE(client.Connect("127.0.0.1", port));  // blocks until connected
  ASSERT_TRUE(PumpUntil([&] { return server.accepted != nullptr; }));

  WNDCLASS wc{};
  wc.lpfnWndProc = &TimerWindow::Proc;
  wc.lpszClassName = "SocketTestTimerWindow";
  RegisterClass(&wc);
  HWND window = CreateWindowEx(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               nullptr, nullptr);
  TimerWindow::ticks = 0;
  TimerWindow::sender = server.accepted.get();
  TimerWindow::blocked = &client;
  SetTimer(window, 1, 10, nullptr);
  char buf[8] = {};
  int n = client.Receive(buf, sizeof buf);
  DestroyWindow(window);
  EXPECT_EQ(4, n);
  EXPECT_STREQ("late", buf);
  EXPECT_GE(TimerWindow::ticks, 3);
  EXPECT_EQ(SOCKET_ERROR, TimerWindow::nestedResult);
  EXPECT_EQ(WSAEINPROGRESS, TimerWindow::nestedError);

  // Sending blocks only as long as needed, and reading a closed peer gives 0.
  EXPECT_EQ(5, client.Send("12345", 5));
  ASSERT_TRUE(PumpUntil([&] { return server.accepted->received == "12345"; }));
  server.accepted->Close();
  EXPECT_EQ(0, client.Receive(buf, sizeof buf));
}

}  // namespace

