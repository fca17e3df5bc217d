// Sessions against a server that misbehaves: damaged and lying records, links cut in the
// middle of a record, records that arrive a byte at a time, and servers that never answer.
// The link must stay usable where the stream can be resynchronised, report every failure,
// and never ask for memory that a few received bytes claim.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "commlib/session/CommHandleManager.h"
#include "core/connections/QevComm.h"
#include "commlib/wire/WireRecords.h"
#include "core/base/Paths.h"
#include "platform/sys/files/PathMap.h"
#include "platform/win/TimerClock.h"
#include "sim/SimScript.h"
#include "tests/commlib/TestOwner.h"
#include "tests/platform_net/PumpUntil.h"
#include "tests/sim/SimProcess.h"

// The sanitizers' allocation hooks, when the tests run under them.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                          void (*)(const volatile void*))
    __attribute__((weak));

namespace {

std::atomic<size_t> g_largest{0};
void OnMalloc(const volatile void*, size_t size) {
  size_t seen = g_largest.load(std::memory_order_relaxed);
  while (size > seen && !g_largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
  }
}
void OnFree(const volatile void*) {}

// The largest single allocation of the process while it is in scope.
class LargestAllocation {
 public:
  static bool Available() { return __sanitizer_install_malloc_and_free_hooks != nullptr; }
  LargestAllocation() {
    g_largest = 0;
    if (Available()) __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
  }
  size_t Bytes() const { return g_largest.load(); }
};

const char kConnectFailedText[] = "\xc1\xac\xbd\xd3\xd5\xbe\xb5\xe3\xca\xa7\xb0\xdc";  // 连接站点失败
const char kLoginTimeoutText[] = "\xb5\xc7\xc2\xbc\xd3\xa6\xb4\xf0\xb3\xac\xca\xb1";  // 登录应答超时

// How many lines of the run log so far hold the text.
size_t RunLogLinesWith(const std::string& text) {
  std::ifstream in(QMapPath(GetRunLogPath()), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string log = s.str();
  size_t n = 0;
  for (size_t p = log.find(text); p != std::string::npos; p = log.find(text, p + 1)) ++n;
  return n;
}

size_t OpenDescriptors() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// A socket bound to a free port of the loopback address, the address filled in.
int BoundLoopbackSocket(sockaddr_in& a) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  a = sockaddr_in{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  return fd;
}

// A peer that talks without end: its one connection gets the same bytes every few
// milliseconds until the test is over.
class ChatteringPeer {
 public:
  explicit ChatteringPeer(std::string bytes) : bytes_(std::move(bytes)) {
    sockaddr_in a;
    listener_ = BoundLoopbackSocket(a);
    listen(listener_, 4);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] {
      int fd = accept(listener_, nullptr, nullptr);  // the shutdown below ends the wait
      if (fd < 0) return;
      while (!stop_ && send(fd, bytes_.data(), bytes_.size(), MSG_NOSIGNAL) > 0) usleep(5000);
      close(fd);
    });
  }
  ~ChatteringPeer() {
    stop_ = true;
    shutdown(listener_, SHUT_RDWR);
    thread_.join();
    close(listener_);
  }
  int Port() const { return port_; }

 private:
  std::string bytes_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class HostileServerTest : public CommTest {};

TEST_F(HostileServerTest, DamagedRecordsLeaveTheLinkUsable) {
  // Each script sends something damaged, then the record 0a0b, which must still arrive.
  struct Case {
    const char* name;
    std::string script;
    std::vector<ByteBuffer> before;  // what the damaged part delivers ahead of 0a0b
    const char* line = nullptr;      // the run-log line it leaves
  } cases[] = {
      {"negative length", "garbage 30343139ffffffff\n", {}, "announced a record of -1 bytes"},
      {"length at the record limit", "garbage 3034313900004006\n", {}},
      // Below the frame's limit, far beyond any record: taken as one, it would swallow the rest.
      {"length beyond the largest record", "send 01\ngarbage 3034313980f0fa02\n", {ByteBuffer{1}},
       "announced a record of 50000000 bytes, which no record has"},
      {"zero length", "send\n", {ByteBuffer{}}},
      {"unknown type", "send fefe0000\n", {ByteBuffer{0xfe, 0xfe, 0, 0}}},
      // A compressed head whose stream was cut off: handed over as it came, for the owner to
      // reject.
      {"truncated compressed", "send 01800000 64000000 c8000000 789c0102\n",
       {ByteBuffer{0x01, 0x80, 0, 0, 0x64, 0, 0, 0, 0xc8, 0, 0, 0, 0x78, 0x9c, 0x01, 0x02}}},
      // Eight bytes of stream that claim almost the record limit once inflated.
      {"inflate size of a bomb", "send 01800000 08000000 ffe0f505 789c030000000001 00\n",
       {ByteBuffer{0x01, 0x80, 0, 0, 0x08, 0, 0, 0, 0xff, 0xe0, 0xf5, 0x05, 0x78, 0x9c, 0x03, 0, 0, 0, 0, 0x01, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    owner.seen.clear();
    handle = nullptr;
    SimProcess sim(SimArgs(), c.script + "send 0a0b\n");
    const std::string line = c.line ? "server 127.0.0.1:" + std::to_string(sim.Port()) + " " + c.line : "";
    const size_t lines = c.line ? RunLogLinesWith(line) : 0;
    LargestAllocation largest;
    ASSERT_TRUE(Connect(sim.Port()));
    ASSERT_TRUE(PumpUntil([&] { return owner.Received().size() >= c.before.size() + 1; }));
    std::vector<ByteBuffer> expected = c.before;
    expected.push_back({0x0a, 0x0b});
    EXPECT_EQ(expected, owner.Received());
    EXPECT_EQ(COMM_STATE_READY, QevGetConnectStatus(handle, 0));
    if (c.line) {
      EXPECT_EQ(lines + 1, RunLogLinesWith(line));
    }
    // No field of a few received bytes makes the library allocate what it claims.
    if (LargestAllocation::Available()) {
      EXPECT_LT(largest.Bytes(), 4u << 20);
    }
    EXPECT_EQ(0, QevDisconnect(handle));
    ASSERT_TRUE(Closed());
  }
}

TEST_F(HostileServerTest, LinkCutInTheMiddleOfARecord) {
  // A record of 256 bytes of which 4 came, then the server goes: an orderly close or a reset.
  for (const char* end : {"drop", "reset"}) {
    SCOPED_TRACE(end);
    owner.seen.clear();
    handle = nullptr;
    SimProcess sim(SimArgs(), std::string("send 01\ndelay 20\ngarbage 30343139 00010000 41424344\ndelay 20\n") + end + "\n");
    const std::string line = "server 127.0.0.1:" + std::to_string(sim.Port()) + " connection lost";
    const size_t lines = RunLogLinesWith(line);
    ASSERT_TRUE(Connect(sim.Port()));
    ASSERT_TRUE(Closed());
    EXPECT_EQ(1u, owner.Count(COMM_DISCONNECTED, 1));  // lost, not closed by the owner
    EXPECT_EQ(lines + 1, RunLogLinesWith(line));
    EXPECT_EQ(std::vector<ByteBuffer>{ByteBuffer{1}}, owner.Received());
    EXPECT_EQ(COMM_STATE_CLOSED, QevGetConnectStatus(handle, 0));
    EXPECT_EQ(0, QevSendData(handle, "x", 1));
    EXPECT_EQ(0, QevDisconnect(handle));
  }
}

// Records still queued when the server goes are dropped with the link: the owner hears of it
// once, as a lost link, and nothing about them comes after that.
TEST_F(HostileServerTest, RecordsInFlightWhenTheLinkDrops) {
  SimProcess sim(SimArgs(), "stall\ndelay 200\nreset\n");
  ASSERT_TRUE(Connect(sim.Port()));
  ASSERT_TRUE(Ready());
  ByteBuffer payload(256 * 1024);
  std::mt19937 rng(5);
  for (auto& b : payload) b = static_cast<BYTE>(rng());
  for (int i = 0; i < 64; ++i) ASSERT_EQ(1, QevSendData(handle, payload.data(), static_cast<int>(payload.size())));
  ASSERT_TRUE(Closed());
  PumpUntil([] { return false; }, 100);
  ASSERT_EQ(1u, owner.Count(COMM_DISCONNECTED, 1));
  EXPECT_LT(owner.Count(COMM_SENT, COMM_COMPLETE), 64u);
  auto last = std::find_if(owner.seen.begin(), owner.seen.end(), [](const Seen& s) { return s.kind == COMM_DISCONNECTED; });
  EXPECT_EQ(owner.seen.end() - 1, last);
  EXPECT_EQ(0, QevSendData(handle, payload.data(), 1));
}

TEST_F(HostileServerTest, RecordsRightBeforeTheCloseAreAllDelivered) {
  // A server's last words, sent with the close in the same breath.
  SimProcess sim(SimArgs(), "send 01\nsend-plain 30000\nsend 02\ndrop\n");
  ASSERT_TRUE(Connect(sim.Port()));
  ASSERT_TRUE(Closed());
  EXPECT_EQ((std::vector<ByteBuffer>{ByteBuffer{1}, SimPattern(30000), ByteBuffer{2}}), owner.Received());
  EXPECT_EQ(1u, owner.Count(COMM_DISCONNECTED, 1));
}

TEST_F(HostileServerTest, RecordTrickledByteByByte) {
  SimProcess sim(SimArgs(), "trickle 2\nsend-plain 40\nsend 0a0b\n");
  ASSERT_TRUE(Connect(sim.Port()));
  ASSERT_TRUE(PumpUntil([&] { return owner.Received().size() >= 2; }));
  EXPECT_EQ((std::vector<ByteBuffer>{SimPattern(40), ByteBuffer{0x0a, 0x0b}}), owner.Received());
  EXPECT_EQ(2u, owner.Count(COMM_RECEIVED, COMM_START));
  EXPECT_GE(owner.Count(COMM_RECEIVED, COMM_PROGRESS), 10u);
}

// A login answer that comes slowly, over a slow link, is waited for as long as its bytes keep
// coming: the login time limit counts the server's silence, not the answer's length.
TEST_F(HostileServerTest, SlowLoginAnswerIsWaitedFor) {
  QScopedFakeClock clock;
  SimProcess sim(SimArgs({"--login-trickle", "10"}));
  ASSERT_TRUE(Connect(sim.Port()));
  // About a second of the session's time passes between two bytes: the whole answer takes
  // longer than the limit.
  auto waiting = [&] {
    return QevGetConnectStatus(handle, 0) != COMM_STATE_READY && owner.Count(COMM_DISCONNECTED, 0) == 0;
  };
  for (int i = 0; i < 300 && waiting(); ++i) {
    PumpUntil([] { return false; }, 10);
    clock.Advance(1000);
  }
  EXPECT_EQ(COMM_STATE_READY, QevGetConnectStatus(handle, 0));
  EXPECT_EQ(0u, owner.Count(COMM_FAILED, 0) + owner.Count(COMM_FAILED, 1));
  // Silence after it is still a dead server.
  owner.seen.clear();
  SimProcess silent(SimArgs({"--answer", "silent", "--login-trickle", "10"}));
  handle = nullptr;
  ASSERT_TRUE(Connect(silent.Port()));
  PumpUntil([] { return false; }, 100);
  clock.Advance(31000);
  ASSERT_TRUE(Closed());
  EXPECT_EQ(1u, owner.Count(COMM_FAILED, 0));
}

// Bytes that are no part of any answer do not keep the login waiting: a peer that chatters
// in another protocol, or sends record after record too short to be a login answer, is as
// good as silent, and the connection fails in time, to be retried.
TEST_F(HostileServerTest, ChatterWithoutALoginAnswerTimesOut) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* text;
  } cases[] = {
      {"another protocol", "* OK 0 ready for whatever comes\r\n", kLoginTimeoutText},
      {"short records", std::string("0419\x04\0\0\0\x05\x09\0\0", 12), kBadLoginAnswerText},
      // Every read ends one byte into the next record: a record in progress, but one too short
      // ever to be a login answer.
      {"short records cut between reads", std::string("\x09\0\0" "0419\x04\0\0\0" "\x05", 12),
       kBadLoginAnswerText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QScopedFakeClock clock;
    owner.seen.clear();
    handle = nullptr;
    ChatteringPeer peer(c.bytes);
    const std::string line = "server 127.0.0.1:" + std::to_string(peer.Port()) + " gave no";
    const size_t lines = RunLogLinesWith(line);
    ASSERT_TRUE(Connect(peer.Port()));
    // The bytes keep coming while the time passes; the limit is 30 seconds of them.
    for (DWORD advance : {10000u, 10000u, 20000u}) {
      ASSERT_FALSE(PumpUntil([&] { return owner.Count(COMM_DISCONNECTED, 0) > 0; }, 50));
      clock.Advance(advance);
    }
    ASSERT_TRUE(Closed());
    ASSERT_EQ(1u, owner.Count(COMM_FAILED, 0));
    EXPECT_EQ(c.text, owner.Last(COMM_FAILED, 0)->text);
    EXPECT_EQ(lines + 1, RunLogLinesWith(line));
    EXPECT_EQ(0, QevDisconnect(handle));
  }
}

// A record the server breaks off half way holds back every answer behind it. The server owes
// no keep-alive here, yet the link counts as broken once nothing more of it has come for the
// silence limit, so that the owner reconnects.
TEST_F(HostileServerTest, RecordBrokenOffHalfWayIsABrokenLink) {
  QScopedFakeClock clock;
  SimProcess sim(SimArgs(), "send 01\ngarbage 30343139 00010000 41424344\n");
  const std::string line = "server 127.0.0.1:" + std::to_string(sim.Port()) + " has left a record unfinished for 51 s";
  const size_t lines = RunLogLinesWith(line);
  ASSERT_TRUE(Connect(sim.Port()));
  ASSERT_TRUE(PumpUntil([&] {
    const Seen* progress = owner.Last(COMM_RECEIVED, COMM_PROGRESS);
    return progress && progress->done == 4;
  }));
  clock.Advance(50000);
  EXPECT_EQ(1, QevSendData(handle, nullptr, -1));  // a slow server, maybe
  clock.Advance(1000);
  EXPECT_EQ(0, QevSendData(handle, nullptr, -1));
  EXPECT_EQ(lines + 1, RunLogLinesWith(line));
}

// A record whose bytes keep coming but never make it whole (a header that announced more than
// the server sends, the pushes behind it taken as its bytes) holds back every answer all the
// same: once it has been on its way for the silence limit the link counts as broken.
TEST_F(HostileServerTest, RecordThatNeverCompletesIsABrokenLink) {
  QScopedFakeClock clock;
  SimProcess sim(SimArgs(), "send 01\ngarbage 30343139 00000001 41424344\ndelay 300\ngarbage 45464748\n");
  const std::string line = "server 127.0.0.1:" + std::to_string(sim.Port()) + " has left a record unfinished for 51 s";
  const size_t lines = RunLogLinesWith(line);
  ASSERT_TRUE(Connect(sim.Port()));
  auto done = [&](DWORD n) {
    return PumpUntil([&] {
      const Seen* progress = owner.Last(COMM_RECEIVED, COMM_PROGRESS);
      return progress && progress->done == n;
    });
  };
  ASSERT_TRUE(done(4));
  clock.Advance(30000);
  EXPECT_EQ(1, QevSendData(handle, nullptr, -1));
  ASSERT_TRUE(done(8));  // more of it, 30 s on
  clock.Advance(21000);
  EXPECT_EQ(0, QevSendData(handle, nullptr, -1));
  EXPECT_EQ(lines + 1, RunLogLinesWith(line));
}

// A server that hangs with its socket open sends nothing, not even the answers to the records
// sent to it. It owes no keep-alive, so its quiet alone proves nothing (a market after the close
// is quiet for hours); but once a record sent to it has gone without any answer for the silence
// limit, the link counts as broken, so that the owner connects again. A server that answers keeps
// the link however quiet it was before.
TEST_F(HostileServerTest, AServerThatAnswersNothingSentToItIsABrokenLink) {
  const struct Case {
    const char* name;
    const char* script;
    bool answers;
  } cases[] = {{"hung", "mute\n", false}, {"answering", "echo on\n", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QScopedFakeClock clock;
    SimProcess sim(SimArgs(), c.script);
    const std::string line = "server 127.0.0.1:" + std::to_string(sim.Port()) + " has answered nothing sent to it for 51 s";
    const size_t lines = RunLogLinesWith(line);
    ASSERT_TRUE(Connect(sim.Port()));
    ASSERT_TRUE(PumpUntil([&] { return QevGetConnectStatus(handle, 0) == COMM_STATE_READY; }));
    // Ten quiet minutes of idle records alone.
    clock.Advance(600000);
    EXPECT_EQ(1, QevSendData(handle, nullptr, -1));
    const ByteBuffer request = SimPattern(10);
    ASSERT_EQ(1, QevSendData(handle, request.data(), static_cast<int>(request.size())));
    if (c.answers) {
      ASSERT_TRUE(PumpUntil([&] { return !owner.Received().empty() && owner.Received().back() == request; }));
    } else {
      ASSERT_TRUE(PumpUntil([&] { return owner.Count(COMM_SENT, COMM_COMPLETE) >= 2; }));
    }
    clock.Advance(50000);
    EXPECT_EQ(1, QevSendData(handle, nullptr, -1));  // a slow answer, maybe
    clock.Advance(1000);
    EXPECT_EQ(c.answers ? 1 : 0, QevSendData(handle, nullptr, -1));
    EXPECT_EQ(lines + (c.answers ? 0 : 1), RunLogLinesWith(line));
    QevDisconnect(handle);
    ASSERT_TRUE(Closed());
    owner.seen.clear();
  }
}

// A server that hangs while the terminal asks it nothing (a page left open, no page turned): it
// has been quiet for the limit, so it is sent the keep-alive record, which it leaves unanswered
// like everything else; once that has gone unanswered for the limit too, the link counts as
// broken.
TEST_F(HostileServerTest, AServerThatHangsWhileAskedNothingIsABrokenLink) {
  QScopedFakeClock clock;
  SimProcess sim(SimArgs(), "mute\n");
  const std::string line = "server 127.0.0.1:" + std::to_string(sim.Port()) + " has answered nothing sent to it for 51 s";
  const size_t lines = RunLogLinesWith(line);
  ASSERT_TRUE(Connect(sim.Port()));
  ASSERT_TRUE(PumpUntil([&] { return QevGetConnectStatus(handle, 0) == COMM_STATE_READY; }));
  const size_t received = owner.Received().size();
  const size_t sent = owner.Count(COMM_SENT, COMM_COMPLETE);
  clock.Advance(51000);
  EXPECT_EQ(1, QevSendData(handle, nullptr, -1));
  ASSERT_TRUE(PumpUntil([&] { return owner.Count(COMM_SENT, COMM_COMPLETE) == sent + 1; }));
  EXPECT_EQ(BuildFrame(WriteKeepAlive().data(), 4), owner.Last(COMM_SENT, COMM_COMPLETE)->data);
  clock.Advance(50000);
  EXPECT_EQ(1, QevSendData(handle, nullptr, -1));  // a slow answer, maybe
  clock.Advance(1000);
  EXPECT_EQ(0, QevSendData(handle, nullptr, -1));
  EXPECT_EQ(lines + 1, RunLogLinesWith(line));
  EXPECT_EQ(received, owner.Received().size());
}

// A record's marker and length are bytes of it: a record that has just begun after a long quiet
// spell (no keep-alive owed) is not one broken off.
TEST_F(HostileServerTest, RecordBegunAfterAQuietSpellIsNotBrokenOff) {
  QScopedFakeClock clock;
  SimProcess sim(SimArgs(), "send 01\ndelay 300\ngarbage 30343139 00010000\n");
  ASSERT_TRUE(Connect(sim.Port()));
  ASSERT_TRUE(PumpUntil([&] { return owner.Received().size() == 1; }));
  clock.Advance(60000);
  EXPECT_EQ(1, QevSendData(handle, nullptr, -1));
  ASSERT_TRUE(PumpUntil([&] {
    const Seen* start = owner.Last(COMM_RECEIVED, COMM_START);
    return start && start->total == 256;
  }));
  EXPECT_EQ(1, QevSendData(handle, nullptr, -1));
  EXPECT_EQ(0u, owner.Count(COMM_DISCONNECTED, 1));
}

// The header of a login answer, read on its own, is an answer on its way: the login waits the
// full time from it, and fails once the rest stays away that long.
TEST_F(HostileServerTest, LoginAnswerHeaderAloneIsAnswerOnItsWay) {
  QScopedFakeClock clock;
  sockaddr_in a;
  int listener = BoundLoopbackSocket(a);
  ASSERT_EQ(0, listen(listener, 1));
  ASSERT_TRUE(Connect(ntohs(a.sin_port)));
  int peer = accept(listener, nullptr, nullptr);
  ASSERT_GE(peer, 0);
  PumpUntil([] { return false; }, 50);  // connected; the login goes out
  clock.Advance(20000);
  ASSERT_EQ(8, send(peer, "0419\x28\0\0\0", 8, MSG_NOSIGNAL));  // a 40-byte answer begins
  PumpUntil([] { return false; }, 50);
  clock.Advance(20000);  // 40 s after the login, 20 s after the header
  EXPECT_FALSE(PumpUntil([&] { return owner.Count(COMM_DISCONNECTED, 0) > 0; }, 50));
  clock.Advance(11000);
  ASSERT_TRUE(Closed());
  EXPECT_EQ(1u, owner.Count(COMM_FAILED, 0));
  close(peer);
  close(listener);
}

// A port where nothing listens: the failure the owner may retry, and a line naming the server.
TEST_F(HostileServerTest, RefusedConnectLeavesALine) {
  sockaddr_in a;
  int closed = BoundLoopbackSocket(a);  // bound, not listening
  const int port = ntohs(a.sin_port);
  const std::string line = "server 127.0.0.1:" + std::to_string(port) + " refused the connection";
  const size_t lines = RunLogLinesWith(line);
  ASSERT_TRUE(Connect(port));
  ASSERT_TRUE(Closed());
  ASSERT_EQ(1u, owner.Count(COMM_FAILED, 0));
  EXPECT_EQ(kConnectFailedText, owner.Last(COMM_FAILED, 0)->text);
  EXPECT_EQ(lines + 1, RunLogLinesWith(line));
  EXPECT_EQ(0u, RunLogLinesWith("s3cret"));
  close(closed);
}

// A server whose address swallows the connect: the attempt fails in time, as a failure the
// owner may retry (code 0).
TEST_F(HostileServerTest, ConnectThatNeverCompletesTimesOut) {
  QScopedFakeClock clock;
  // A listener that accepts nothing, its queue filled: further connects get no answer at all.
  sockaddr_in a;
  int listener = BoundLoopbackSocket(a);
  ASSERT_EQ(0, listen(listener, 0));
  std::vector<int> fillers;
  for (int i = 0; i < 2; ++i) {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fillers.push_back(s);
  }
  usleep(100 * 1000);

  const std::string line = "server 127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + " did not take the connection in time";
  const std::string refused = "server 127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + " refused";
  const size_t lines = RunLogLinesWith(line), refusedLines = RunLogLinesWith(refused);
  ASSERT_TRUE(Connect(ntohs(a.sin_port)));
  PumpUntil([] { return false; }, 300);
  ASSERT_EQ(COMM_STATE_CONNECTING, QevGetConnectStatus(handle, 0));
  clock.Advance(31000);
  ASSERT_TRUE(Closed());
  ASSERT_EQ(1u, owner.Count(COMM_FAILED, 0));
  EXPECT_EQ(kConnectFailedText, owner.Last(COMM_FAILED, 0)->text);
  EXPECT_EQ(lines + 1, RunLogLinesWith(line));
  EXPECT_EQ(refusedLines, RunLogLinesWith(refused));
  EXPECT_EQ(COMM_STATE_CLOSED, QevGetConnectStatus(handle, 0));
  for (int s : fillers) close(s);
  close(listener);
}

// Connections that end every way a server can end them leave no socket or handle behind.
TEST_F(HostileServerTest, FailedConnectionsLeaveNothingBehind) {
  QScopedFakeClock clock;
  SimProcess refusing(SimArgs({"--answer", "refuse"})), silent(SimArgs({"--answer", "silent"}));
  SimProcess dropping(SimArgs(), "drop\n"), resetting(SimArgs(), "send 01\nreset\n");
  int closedPort;
  {
    SimProcess gone(SimArgs());
    closedPort = gone.Port();
  }
  auto once = [&](int port, bool timesOut) {
    owner.seen.clear();
    handle = nullptr;
    ASSERT_TRUE(Connect(port));
    if (timesOut) {
      PumpUntil([] { return false; }, 50);
      clock.Advance(31000);
    }
    ASSERT_TRUE(Closed());
    QevDisconnect(handle);
    ASSERT_EQ(nullptr, CCommHandleManager::Get().Find(handle));
  };
  for (int port : {refusing.Port(), silent.Port(), dropping.Port(), resetting.Port(), closedPort})
    once(port, port == silent.Port());  // the first round opens what stays open for good
  PumpUntil([] { return false; }, 100);
  const size_t before = OpenDescriptors();
  for (int round = 0; round < 5; ++round)
    for (int port : {refusing.Port(), silent.Port(), dropping.Port(), resetting.Port(), closedPort})
      once(port, port == silent.Port());
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(before, OpenDescriptors());
}

}  // namespace
