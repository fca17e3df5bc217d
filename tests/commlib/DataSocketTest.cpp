#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "commlib/session/DataSocket.h"
#include "commlib/session/Session.h"
#include "core/base/Paths.h"
#include "platform/sys/files/PathMap.h"
#include "tests/platform_net/PumpUntil.h"

namespace {

// A session that writes down what its socket tells it.
class Listener : public CSession {
 public:
  Listener() : CSession(nullptr, 0) {}
  std::vector<std::string> calls;
  void OnConnect(BOOL ok) override { calls.push_back(ok ? "connect" : "connect failed"); }
  void OnReceive() override { calls.push_back("receive"); }
  void OnSendData() override { calls.push_back("send"); }
  void OnConnectionLost() override { calls.push_back("lost"); }
  bool Saw(const std::string& c) const { return std::find(calls.begin(), calls.end(), c) != calls.end(); }
};

// Error lines in the run log so far ("描述：" starts the description of each).
int ErrorLines(std::string* last = nullptr) {
  std::ifstream in(QMapPath(GetRunLogPath()), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  int n = 0;
  const std::string mark = "\xc3\xe8\xca\xf6\xa3\xba";
  for (size_t p = text.find(mark); p != std::string::npos; p = text.find(mark, p + 1)) {
    ++n;
    if (last) *last = text.substr(p + mark.size(), text.find('\r', p) - p - mark.size());
  }
  return n;
}

UINT Listen(CAsyncSocket& server) {
  EXPECT_TRUE(server.Create(0, SOCK_STREAM, FD_ALL_EVENTS, "127.0.0.1"));
  EXPECT_TRUE(server.Listen());
  CString address;
  UINT port = 0;
  server.GetSockName(address, port);
  return port;
}

// Connects the socket to a loopback server and waits until the server has accepted it as `peer`.
void ConnectThroughLoopback(CAsyncSocket& server, CAsyncSocket& peer, const Listener& session, CDataSocket& socket) {
  const UINT port = Listen(server);
  ASSERT_TRUE(socket.Create());
  socket.Connect("127.0.0.1", port);
  ASSERT_TRUE(PumpUntil([&] { return session.Saw("connect"); }));
  ASSERT_TRUE(PumpUntil([&] { return server.Accept(peer) != FALSE; }));
}

TEST(DataSocket, ConnectRefusedAndPeerClose) {
  ASSERT_TRUE(AfxSocketInit());
  int before = ErrorLines();
  UINT closedPort;
  {
    CAsyncSocket probe;
    closedPort = Listen(probe);
  }
  Listener refused;
  CDataSocket a(&refused);
  ASSERT_TRUE(a.Create());
  EXPECT_FALSE(a.Connect("127.0.0.1", closedPort));
  EXPECT_EQ(WSAEWOULDBLOCK, CAsyncSocket::GetLastError());  // the outcome arrives later
  ASSERT_TRUE(PumpUntil([&] { return refused.Saw("connect failed"); }));

  CAsyncSocket server, peer;
  Listener session;
  CDataSocket b(&session);
  ASSERT_NO_FATAL_FAILURE(ConnectThroughLoopback(server, peer, session, b));
  peer.Send("hi", 2);
  ASSERT_TRUE(PumpUntil([&] { return session.Saw("receive"); }));
  char buf[8];
  EXPECT_EQ(2, b.ReadSome(buf, sizeof buf));
  peer.Close();
  ASSERT_TRUE(PumpUntil([&] { return session.Saw("lost"); }));
  EXPECT_EQ(0, b.ReadSome(buf, sizeof buf));  // closed by the peer: 0, not an error
  EXPECT_EQ(before, ErrorLines());             // none of this is a failure worth a line
}

TEST(DataSocket, OneLinePerFailure) {
  ASSERT_TRUE(AfxSocketInit());
  CAsyncSocket server, peer;
  Listener session;
  CDataSocket s(&session);
  ASSERT_NO_FATAL_FAILURE(ConnectThroughLoopback(server, peer, session, s));

  // The peer resets the link (it closes with unread data); writing then fails.
  s.WriteSome("unread", 6);
  PumpUntil([] { return false; }, 30);
  linger hard{1, 0};
  peer.SetSockOpt(SO_LINGER, &hard, sizeof hard);
  peer.Close();
  PumpUntil([&] { return session.Saw("lost"); });
  int before = ErrorLines();
  std::string last;
  EXPECT_EQ(-1, s.WriteSome("x", 1));
  EXPECT_EQ(before + 1, ErrorLines(&last));
  EXPECT_EQ("SOCKET_ERROR SendChunk", last);
}

// A read asked for while a blocking call of the same socket waits is refused, and is not
// mistaken for a closed peer.
struct Nested {
  static inline CDataSocket* socket = nullptr;
  static inline int result = 0, error = 0;
  static inline CAsyncSocket* peer = nullptr;
  static void CALLBACK Proc(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    char c;
    result = socket->ReadSome(&c, 1);
    error = WSAGetLastError();
    peer->Send("!", 1);
  }
};

TEST(DataSocket, ReadDuringABlockingCall) {
  ASSERT_TRUE(AfxSocketInit());
  CAsyncSocket server, peer;
  Listener session;
  CDataSocket s(&session);
  ASSERT_NO_FATAL_FAILURE(ConnectThroughLoopback(server, peer, session, s));
  Nested::socket = &s;
  Nested::peer = &peer;
  int before = ErrorLines();
  SetTimer(nullptr, 0, 10, &Nested::Proc);
  char buf[4];
  EXPECT_EQ(1, s.Receive(buf, sizeof buf));  // blocks until the timer's byte arrives
  EXPECT_EQ(-1, Nested::result);
  EXPECT_EQ(WSAEINPROGRESS, Nested::error);
  std::string last;
  EXPECT_EQ(before + 1, ErrorLines(&last));
  EXPECT_EQ("Receive WSAEINPROGRESS", last);
}

}  // namespace

