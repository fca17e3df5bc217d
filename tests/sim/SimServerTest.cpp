#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/time.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <tuple>
#include <vector>

#include "SimClient.h"
#include "SimProcess.h"
#include "commlib/wire/FrameReader.h"
#include "commlib/wire/LoginPassword.h"
#include "sim/SimControl.h"
#include "sim/SimScript.h"

namespace {

// How long an answer may take: a loaded machine runs the simulator late, not never.
constexpr int kPatienceMs = 15000;

// Every send must go through whole.
class Client : public SimClient {
 public:
  using SimClient::SimClient;
  void Send(ByteBuffer payload, bool compress = true) {
    ASSERT_TRUE(SimClient::Send(std::move(payload), compress));
  }
};

TEST(SimServer, LoginAnswersFromTheUserTable) {
  SimProcess sim({"--user", "alice:secret", "--user", "bob:longer-password-than-16"});
  ASSERT_GT(sim.Port(), 0);
  struct Case {
    const char* user;
    const char* password;
    bool identity;
    LoginAnswer::Verdict verdict;
  } cases[] = {
      {"alice", "secret", false, LoginAnswer::kAccepted},
      {"alice", "wrong", false, LoginAnswer::kRefused},
      {"carol", "secret", false, LoginAnswer::kRefused},
      {"bob", "longer-password-than-16-and-more", false, LoginAnswer::kAccepted},  // cut to 16
      {"alice", "secret", true, LoginAnswer::kAccepted},
      {"alice", "nope", true, LoginAnswer::kRefused},
  };
  for (const auto& c : cases) {
    Client client(sim.Port());
    ASSERT_TRUE(client.Ok());
    if (c.identity)
      client.Send(WriteIdentityRecord({c.user, c.password}));
    else
      client.Login(c.user, c.password);
    ByteBuffer answer;
    ASSERT_TRUE(client.Read(answer)) << c.user << "/" << c.password;
    LoginAnswer a = ReadLoginAnswer(answer.data(), answer.size());
    EXPECT_EQ(c.verdict, a.verdict) << c.user << "/" << c.password;
    if (c.verdict == LoginAnswer::kRefused) {
      EXPECT_FALSE(a.reason.empty());
    }
  }
}

TEST(SimServer, UsersFromAFile) {
  char path[] = "/tmp/quelbo-sim-users-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  const char text[] = "# users\r\ndave:pw1\r\nerin:pw2\n";
  ASSERT_EQ(static_cast<ssize_t>(sizeof text - 1), write(fd, text, sizeof text - 1));
  close(fd);
  SimProcess sim({"--users", path});
  for (auto [user, password, verdict] : {std::tuple{"dave", "pw1", LoginAnswer::kAccepted},
                                         std::tuple{"erin", "pw2", LoginAnswer::kAccepted},
                                         std::tuple{"erin", "pw1", LoginAnswer::kRefused}}) {
    Client client(sim.Port());
    client.Login(user, password);
    ByteBuffer answer;
    ASSERT_TRUE(client.Read(answer));
    EXPECT_EQ(verdict, ReadLoginAnswer(answer.data(), answer.size()).verdict) << user << "/" << password;
  }
  unlink(path);
}

TEST(SimServer, ForcedAnswers) {
  struct Case {
    std::vector<std::string> args;
    LoginAnswer::Verdict verdict;
    std::string reason;
    bool keepAlive;
  } cases[] = {
      {{"--answer", "accept", "--keepalive"}, LoginAnswer::kAccepted, "", true},
      {{"--answer", "refuse", "--refuse-text", "closed today"}, LoginAnswer::kRefused, "closed today", false},
      {{"--answer", "refuse-field", "--refuse-text", "expired"}, LoginAnswer::kRefused, "expired", false},
      {{"--answer", "short"}, LoginAnswer::kIgnored, "", false},
      // judged raw: the compression marker is its type, which counts as accepted
      {{"--answer", "garbled"}, LoginAnswer::kAccepted, "", false},
  };
  for (auto& c : cases) {
    SimProcess sim(c.args);
    Client client(sim.Port());
    client.Login("anyone", "x");
    ByteBuffer answer;
    ASSERT_TRUE(client.Read(answer)) << c.args[1];
    LoginAnswer a = ReadLoginAnswer(answer.data(), answer.size());
    EXPECT_EQ(c.verdict, a.verdict) << c.args[1];
    EXPECT_EQ(c.reason, a.reason) << c.args[1];
    EXPECT_EQ(c.keepAlive, a.keepAlive) << c.args[1];
  }
}

TEST(SimServer, KeepAliveEchoCompressionAndControl) {
  SimProcess sim({"--user", "u:p"}, "echo on\n");
  Client client(sim.Port());
  client.Login("u", "p");
  ByteBuffer r;
  ASSERT_TRUE(client.Read(r, kPatienceMs));

  client.Send(WriteIdleRecord());  // not answered
  client.Send(WriteKeepAlive());
  ASSERT_TRUE(client.Read(r, kPatienceMs));
  EXPECT_TRUE(IsKeepAliveAnswer(r.data(), r.size()));

  for (size_t n : {148u, 149u, 3000u}) {
    client.Send(SimPattern(n));
    ASSERT_TRUE(client.Read(r, kPatienceMs));
    EXPECT_EQ(n > kCompressAbove, IsCompressed(r.data(), r.size())) << n;
    DecompressRecord(r);
    EXPECT_EQ(SimPattern(n), r) << n;
  }

  // A record split inside its length field goes in two writes 20 ms apart and arrives whole.
  // A client that a loaded machine keeps from reading for longer takes both in one read, so
  // the split is asked for again until the two writes were seen apart, a bounded number of
  // times.
  bool apart = false;
  for (int attempt = 0; attempt < 10 && !apart; ++attempt) {
    const int reads = client.Reads();
    client.Send(WriteSimControl("split 6"));
    client.Send(SimPattern(10));
    ASSERT_TRUE(client.Read(r, kPatienceMs));
    EXPECT_EQ(SimPattern(10), r);
    apart = client.Reads() == reads + 2;
  }
  EXPECT_TRUE(apart) << "the split record came in one piece every time";

  // Muted, the server reads on and answers nothing, its socket open; a drop still closes it.
  client.Send(WriteSimControl("mute"));
  client.Send(WriteKeepAlive());
  client.Send(SimPattern(10));
  EXPECT_FALSE(client.Read(r, 600));
  EXPECT_FALSE(client.Closed());
  client.Send(WriteSimControl("drop"));
  EXPECT_FALSE(client.Read(r, kPatienceMs));
  EXPECT_TRUE(client.Closed());
}

TEST(SimServer, StalledClientThatResetsIsClosedWithoutSpinning) {
  SimProcess sim({"--user", "u:p"});
  {
    Client client(sim.Port());
    client.Login("u", "p");
    ByteBuffer r;
    ASSERT_TRUE(client.Read(r));
    client.Send(WriteSimControl("stall"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    client.Reset();
  }
  // A server that kept polling the hung-up connection would use a whole core from here on.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const long before = sim.CpuTicks();
  ASSERT_GE(before, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_LT(sim.CpuTicks() - before, 20);
  // And it still serves.
  Client next(sim.Port());
  next.Login("u", "p");
  ByteBuffer r;
  EXPECT_TRUE(next.Read(r));
}

// Out of descriptors, the simulator rests its listener instead of polling it in a loop, and
// serves the connections that waited once descriptors are free again.
TEST(SimServer, RunningOutOfDescriptorsDoesNotSpin) {
  SimProcess sim({"--user", "u:p"});
  ASSERT_GT(sim.Port(), 0);
  size_t open = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(sim.Pid()) + "/fd"))
    ++open;
  rlimit saved{};
  ASSERT_EQ(0, prlimit(sim.Pid(), RLIMIT_NOFILE, nullptr, &saved));
  rlimit low = saved;
  low.rlim_cur = open + 3;  // room for three connections
  ASSERT_EQ(0, prlimit(sim.Pid(), RLIMIT_NOFILE, &low, nullptr));
  // More connections than that, fewer than the backlog holds; not waited for.
  std::vector<int> sockets;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(sim.Port()));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  for (int i = 0; i < 12; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    sockets.push_back(fd);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const long before = sim.CpuTicks();
  ASSERT_GE(before, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_LT(sim.CpuTicks() - before, 20);
  // Descriptors come back (first, so that the sanitizers' runtime has its own when the
  // connections go).
  ASSERT_EQ(0, prlimit(sim.Pid(), RLIMIT_NOFILE, &saved, nullptr));
  for (int fd : sockets) close(fd);
  Client next(sim.Port());
  next.Login("u", "p");
  ByteBuffer r;
  EXPECT_TRUE(next.Read(r));
}

TEST(SimServer, ScriptRunsAfterLogin) {
  SimProcess sim({"--user", "u:p"}, "# greeting\nsend 0102\ngarbage 30343139ffffffff\ndelay 30\nsend-size 200\ndrop\n");
  Client client(sim.Port());
  client.Login("u", "p");
  ByteBuffer r;
  ASSERT_TRUE(client.Read(r));  // the answer
  ASSERT_TRUE(client.Read(r));
  EXPECT_EQ((ByteBuffer{1, 2}), r);
  ASSERT_TRUE(client.Read(r));  // the garbage is skipped
  EXPECT_TRUE(IsCompressed(r.data(), r.size()));
  EXPECT_FALSE(client.Read(r));
  EXPECT_TRUE(client.Closed());
}

// A trickled record of more bytes than a trickle writes one at a time arrives whole: its head
// byte by byte, its rest at once.
TEST(SimServer, ALongTrickledRecordArrivesWhole) {
  SimProcess sim({"--user", "u:p"}, "trickle 0\nsend-plain 10000\nsend 0a0b\n");
  Client client(sim.Port());
  client.Login("u", "p");
  ByteBuffer r;
  ASSERT_TRUE(client.Read(r));  // the answer
  ASSERT_TRUE(client.Read(r));
  EXPECT_EQ(SimPattern(10000), r);
  ASSERT_TRUE(client.Read(r));
  EXPECT_EQ((ByteBuffer{0x0a, 0x0b}), r);
}

// A wait holds the script's later lines but not the answers; a split with a gap holds every
// record behind its second part, as a server stalled in a record; slow holds every record.
TEST(SimServer, WaitsStallsAndASlowServer) {
  SimProcess sim({"--user", "u:p"}, "echo on\nwait 2000\nsplit 10 3000\nsend-plain 100\nwait 3300\nslow 1500\n");
  Client client(sim.Port());
  ASSERT_TRUE(client.LogInAndTakeAnswer("u", "p"));
  ByteBuffer r;
  // The next pattern record within the time, passing over the pushes that come between.
  auto pattern = [&](int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now()) {
      const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count()) + 1;
      if (!client.Read(r, left)) return false;
      if (!r.empty() && r[0] == 'A') return true;
    }
    return false;
  };
  client.Send(SimPattern(10));
  ASSERT_TRUE(pattern(1500)) << "the wait held the echo";
  EXPECT_EQ(SimPattern(10), r);
  // The split record's head is out once the wait is over; what follows waits behind its tail.
  std::this_thread::sleep_for(std::chrono::milliseconds(2300));
  client.Send(SimPattern(11));
  EXPECT_FALSE(pattern(600)) << "a record passed the stalled one";
  ASSERT_TRUE(pattern(kPatienceMs));
  EXPECT_EQ(SimPattern(100), r);
  ASSERT_TRUE(pattern(kPatienceMs));
  EXPECT_EQ(SimPattern(11), r);
  // Slow from 5.3 s after the login.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  client.Send(SimPattern(12));
  EXPECT_FALSE(pattern(600)) << "the slow server answered at once";
  ASSERT_TRUE(pattern(kPatienceMs));
  EXPECT_EQ(SimPattern(12), r);
}

TEST(SimScript, Parsing) {
  struct Case {
    const char* text;
    bool ok;
    size_t commands;
  } cases[] = {
      {"delay 10\nsend 01 02\nsplit 3\necho on\nstall\ndrop\n", true, 6},
      {"  # comment\n\nsend-plain 300\r\n", true, 1},
      {"trickle 5\nsend\nreset\n", true, 3},
      {"wait 10\nsplit 3 30000\nslow 500\nslow 0\n", true, 4},
      {"wait 1000\nmute\n", true, 2},
      {"mute now", false, 0},
      {"split 3 x", false, 0},
      {"split 3 -1", false, 0},
      {"reset now", false, 0},
      {"send 0", false, 0},
      {"delay -5", false, 0},
      {"send-size 33554432", true, 1},
      {"send-size 33554433", false, 0},  // past the record limit
      {"send-size 104857599", false, 0},
      {"send-plain 660200199", false, 0},
      {"echo maybe", false, 0},
      {"fly", false, 0},
  };
  for (const auto& c : cases) {
    std::vector<SimCommand> commands;
    std::string error;
    EXPECT_EQ(c.ok, ParseSimScript(c.text, commands, error)) << c.text;
    if (c.ok) {
      EXPECT_EQ(c.commands, commands.size()) << c.text;
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

}  // namespace

namespace {
// A free loopback port (bound, read and let go).
int FreeLoopbackPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}
// The whole answer to a GET of the path.
std::string HttpGet(int port, const std::string& path) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(uint16_t(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0) {
    ::close(fd);
    return "";
  }
  const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string answer;
  char buffer[4096];
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, size_t(n));
  ::close(fd);
  return answer;
}
}  // namespace

// The info pages' web provider: a security's profile page with a download link per section,
// the section's plain text, and 404 for what the model does not hold.
TEST(SimServer, InfoPagesOverHttp) {
  const int port = FreeLoopbackPort();
  SimProcess sim({"--http-port", std::to_string(port)});
  ASSERT_GT(sim.Port(), 0);
  // The index names the shares; the first one's page follows.
  const std::string index = HttpGet(port, "/f10/index.htm");
  ASSERT_EQ(0u, index.find("HTTP/1.0 200")) << index.substr(0, 200);
  const size_t at = index.find("/f10/", index.find("\r\n\r\n"));
  ASSERT_NE(std::string::npos, at);
  const std::string code = index.substr(at + 5, index.find(".htm", at) - at - 5);
  const std::string page = HttpGet(port, "/f10/" + code + ".htm");
  ASSERT_EQ(0u, page.find("HTTP/1.0 200")) << page.substr(0, 200);
  EXPECT_NE(std::string::npos, page.find("/f10/" + code + "-0.txt&KPINFOKPURL&" + code + "-0&txt\""))
      << "the link names its file second to last";
  const std::string text = HttpGet(port, "/f10/" + code + "-0.txt");
  EXPECT_EQ(0u, text.find("HTTP/1.0 200"));
  EXPECT_NE(std::string::npos, text.find("Content-Type: text/plain"));
  EXPECT_EQ(0u, HttpGet(port, "/f10/" + code + "-999.txt").find("HTTP/1.0 404"));
  EXPECT_EQ(0u, HttpGet(port, "/f10/ZZ9999.htm").find("HTTP/1.0 404"));
  EXPECT_EQ(0u, HttpGet(port, "/other").find("HTTP/1.0 404"));
}

// A web client that trickles its request holds the simulator (whose ports share one thread)
// for a second at most: another client is answered meanwhile, long before the trickle ends.
TEST(SimServer, ATricklingWebClientHoldsNoOtherClient) {
  const int port = FreeLoopbackPort();
  SimProcess sim({"--http-port", std::to_string(port)});
  ASSERT_GT(sim.Port(), 0);
  std::atomic<bool> stop{false};
  std::thread trickler([&] {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(uint16_t(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
      const std::string request = "GET /f10/index.htm HTTP/1.0\r\nX-Slow: " + std::string(200, 'a');
      for (size_t i = 0; !stop && i < request.size() && ::send(fd, &request[i], 1, MSG_NOSIGNAL) == 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::close(fd);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // The answer must come while the trickle goes on (it would take 20 seconds).
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  const timeval wait{8, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(uint16_t(port));
  ASSERT_EQ(0, ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
  const std::string request = "GET /f10/index.htm HTTP/1.0\r\n\r\n";
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  char buffer[64] = {};
  const ssize_t n = ::recv(fd, buffer, sizeof buffer - 1, 0);
  ::close(fd);
  stop = true;
  trickler.join();
  EXPECT_EQ(0, std::string(buffer, n > 0 ? size_t(n) : 0).find("HTTP/1.0 200")) << "answered while the other trickled";
}
