// Sessions end to end on loopback against quelbo-sim.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "commlib/session/CommHandleManager.h"
#include "commlib/session/CommSettings.h"
#include "core/connections/QevComm.h"
#include "commlib/wire/WireRecords.h"
#include "platform/win/TimerClock.h"
#include "sim/SimControl.h"
#include "sim/SimScript.h"
#include "tests/platform_net/PumpUntil.h"
#include "tests/commlib/TestOwner.h"
#include "tests/sim/SimProcess.h"

namespace {

class SessionTest : public CommTest {
 protected:
  void Send(const ByteBuffer& b) { ASSERT_EQ(1, QevSendData(handle, b.data(), static_cast<int>(b.size()))); }
  bool ReceivedCount(size_t n) { return PumpUntil([&] { return owner.Received().size() >= n; }); }
};

TEST_F(SessionTest, LoginAccepted) {
  SimProcess sim(SimArgs());
  ASSERT_TRUE(Connect(sim.Port()));
  EXPECT_NE(nullptr, handle);
  EXPECT_EQ(1u, owner.Count(COMM_CONNECTING, 0));
  ASSERT_TRUE(Ready());
  EXPECT_EQ(1, QevIsConnect(handle));
  ASSERT_EQ(1u, owner.Count(COMM_CONNECTED, 0));
  EXPECT_GE(owner.Last(COMM_CONNECTED, 0)->data.size(), kLoginAnswerMinimum);
  // The login went out before readiness: the owner saw no send notices for it.
  EXPECT_EQ(0u, owner.Count(COMM_SENT, COMM_START));
}

TEST_F(SessionTest, ConnectByHostName) {
  SimProcess sim(SimArgs());
  ASSERT_TRUE(Connect(sim.Port(), QEV_FLAG_INFLATE, "trader", "s3cret", "localhost"));
  EXPECT_TRUE(Ready());
}

TEST_F(SessionTest, LoginAnswersThatRefuse) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* password;
    std::string text;
  } cases[] = {
      {"wrong password", SimArgs(), "bad", "\xd3\xc3\xbb\xa7\xc3\xfb\xbb\xf2\xc3\xdc\xc2\xeb\xb4\xed\xce\xf3"},
      {"refused 0x0104", SimArgs({"--answer", "refuse", "--refuse-text", "closed"}), "s3cret", "closed"},
      {"refused by the field", SimArgs({"--answer", "refuse-field", "--refuse-text", "expired"}), "s3cret", "expired"},
      {"refused by the field, no text", SimArgs({"--answer", "refuse-field"}), "s3cret", "<none>"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Owner o;
    SimProcess sim(c.args);
    QEVHANDLE h = nullptr;
    QevConnectBlock block = MakeConnectBlock(o.hwnd, &h, "127.0.0.1", sim.Port(), 0, "trader", c.password);
    ASSERT_EQ(1, QevConnect(&block));
    ASSERT_TRUE(PumpUntil([&] { return o.Count(COMM_DISCONNECTED, 0) > 0; }));
    ASSERT_EQ(1u, o.Count(COMM_FAILED, 1));
    EXPECT_EQ(c.text, o.Last(COMM_FAILED, 1)->text);
    EXPECT_EQ(0u, o.Count(COMM_CONNECTED, 0));
    EXPECT_EQ(COMM_STATE_CLOSED, QevGetConnectStatus(h, 0));
    EXPECT_EQ(0, QevDisconnect(h));
    EXPECT_EQ(-1, QevGetConnectStatus(h, 0));
  }
}

TEST_F(SessionTest, UninflatableAnswerLogsInStillCompressed) {
  SimProcess sim(SimArgs({"--answer", "garbled"}));
  ASSERT_TRUE(Connect(sim.Port()));
  ASSERT_TRUE(Ready());
  ASSERT_EQ(1u, owner.Count(COMM_CONNECTED, 0));
  const ByteBuffer& answer = owner.Last(COMM_CONNECTED, 0)->data;
  ASSERT_GE(answer.size(), 2u);
  EXPECT_EQ(0x01, answer[0]);  // the owner gets the 0x8001 form to inflate itself
  EXPECT_EQ(0x80, answer[1]);
  EXPECT_EQ(0u, owner.Count(COMM_FAILED, 1));
}

TEST_F(SessionTest, UnansweredLoginTimesOut) {
  // A short answer is ignored and no answer is waited for, but neither for ever; and neither
  // is a refusal (code 1): the owner may try again.
  struct Case {
    const char* answer;
    std::string text;
  } cases[] = {
      {"short", kBadLoginAnswerText},
      {"silent", "\xb5\xc7\xc2\xbc\xd3\xa6\xb4\xf0\xb3\xac\xca\xb1"},  // 登录应答超时
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    QScopedFakeClock clock;
    owner.seen.clear();
    handle = nullptr;
    SimProcess sim(SimArgs({"--answer", c.answer}));
    ASSERT_TRUE(Connect(sim.Port()));
    PumpUntil([] { return false; }, 200);
    EXPECT_EQ(COMM_STATE_HANDSHAKE, QevGetConnectStatus(handle, 0));
    EXPECT_EQ(0u, owner.Count(COMM_FAILED, 0));
    clock.Advance(31000);
    ASSERT_TRUE(Closed());
    ASSERT_EQ(1u, owner.Count(COMM_FAILED, 0));
    EXPECT_EQ(0u, owner.Count(COMM_FAILED, 1));
    EXPECT_EQ(c.text, owner.Last(COMM_FAILED, 0)->text);
    EXPECT_EQ(0, QevDisconnect(handle));
  }
}

TEST_F(SessionTest, RefusedConnect) {
  UINT port;
  {
    SimProcess sim(SimArgs());
    port = sim.Port();
  }
  ASSERT_TRUE(Connect(port));
  ASSERT_TRUE(Closed());
  ASSERT_EQ(1u, owner.Count(COMM_FAILED, 0));
  EXPECT_EQ("\xc1\xac\xbd\xd3\xd5\xbe\xb5\xe3\xca\xa7\xb0\xdc", owner.Last(COMM_FAILED, 0)->text);
  EXPECT_EQ(1u, owner.Count(COMM_DISCONNECTED, 0));
}

TEST_F(SessionTest, RecordsAroundTheCompressionLimit) {
  SimProcess sim(SimArgs(), "echo on\n");
  struct Case {
    const char* name;
    DWORD flags;
    size_t length;
    bool compressedOut;  // on the wire towards the server
    bool compressedIn;   // as the owner receives the echo
  } cases[] = {
      {"148", QEV_FLAG_INFLATE, 148, false, false},
      {"149 inflated", QEV_FLAG_INFLATE, 149, true, false},
      {"149 left compressed", 0, 149, true, true},
      {"149 never compressed", QEV_FLAG_NO_COMPRESS | QEV_FLAG_INFLATE, 149, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    owner.seen.clear();
    handle = nullptr;
    ASSERT_TRUE(Connect(sim.Port(), c.flags));
    ASSERT_TRUE(Ready());
    ByteBuffer payload = SimPattern(c.length);
    Send(payload);
    ASSERT_TRUE(ReceivedCount(1));
    const Seen* sent = owner.Last(COMM_SENT, COMM_COMPLETE);
    ASSERT_NE(nullptr, sent);
    EXPECT_EQ(c.compressedOut, sent->total < c.length + 8);
    EXPECT_EQ(c.compressedOut, IsCompressed(sent->data.data() + 8, sent->total - 8));
    ByteBuffer got = owner.Received()[0];
    EXPECT_EQ(c.compressedIn, IsCompressed(got.data(), got.size()));
    if (c.compressedIn) DecompressRecord(got);
    EXPECT_EQ(payload, got);
    EXPECT_EQ(0, QevDisconnect(handle));
    ASSERT_TRUE(Closed());
  }
}

TEST_F(SessionTest, RecordSplitAtEveryPosition) {
  SimProcess sim(SimArgs(), "echo on\n");
  ASSERT_TRUE(Connect(sim.Port()));
  ASSERT_TRUE(Ready());
  ByteBuffer payload = SimPattern(20);
  size_t frame = payload.size() + 8;
  for (size_t cut = 1; cut < frame; ++cut) {
    Send(WriteSimControl("split " + std::to_string(cut)));
    Send(payload);
    ASSERT_TRUE(ReceivedCount(cut)) << "cut after " << cut;
    EXPECT_EQ(payload, owner.Received().back()) << "cut after " << cut;
  }
  // A record split in its body is reported in progress before it completes.
  EXPECT_GE(owner.Count(COMM_RECEIVED, COMM_PROGRESS), 1u);
  EXPECT_EQ(frame - 1, owner.Count(COMM_RECEIVED, COMM_START));
}

TEST_F(SessionTest, TwoRecordsInOneReadAndGarbage) {
  SimProcess sim(SimArgs(), "send 0102\nsend 030405\ngarbage ff303431783034\nsend 06\n");
  ASSERT_TRUE(Connect(sim.Port()));
  ASSERT_TRUE(Ready());
  ASSERT_TRUE(ReceivedCount(3));
  auto got = owner.Received();
  EXPECT_EQ((ByteBuffer{1, 2}), got[0]);
  EXPECT_EQ((ByteBuffer{3, 4, 5}), got[1]);
  EXPECT_EQ((ByteBuffer{6}), got[2]);
}

TEST_F(SessionTest, LargeSendIsReportedInProgress) {
  SimProcess sim(SimArgs());
  ASSERT_TRUE(Connect(sim.Port()));
  ASSERT_TRUE(Ready());
  ByteBuffer payload(3000);
  std::mt19937 rng(7);
  for (auto& b : payload) b = static_cast<BYTE>(rng());  // does not compress
  Send(payload);
  ASSERT_TRUE(PumpUntil([&] { return owner.Count(COMM_SENT, COMM_COMPLETE) == 1; }));
  std::vector<std::pair<DWORD, DWORD>> sends;
  for (const auto& s : owner.seen)
    if (s.kind == COMM_SENT) sends.push_back({s.code, s.done});
  std::vector<std::pair<DWORD, DWORD>> expected{
      {COMM_START, 3008}, {COMM_PROGRESS, 1024}, {COMM_PROGRESS, 2048}, {COMM_COMPLETE, 3008}};
  EXPECT_EQ(expected, sends);
}

TEST_F(SessionTest, KeepAliveAndSilence) {
  QScopedFakeClock clock;
  SimProcess sim(SimArgs({"--keepalive"}));
  ASSERT_TRUE(Connect(sim.Port()));
  ASSERT_TRUE(Ready());
  auto keepAlives = [&] {
    size_t n = 0;
    for (const auto& r : owner.Received()) n += IsKeepAliveAnswer(r.data(), r.size());
    return n;
  };
  EXPECT_EQ(1, QevSendData(handle, nullptr, -1));
  ASSERT_TRUE(PumpUntil([&] { return keepAlives() == 1; }));
  clock.Advance(50000);  // 50 s after the last byte: still alive
  EXPECT_EQ(1, QevSendData(handle, nullptr, -1));
  ASSERT_TRUE(PumpUntil([&] { return keepAlives() == 2; }));
  clock.Advance(51000);  // 51 s of silence
  EXPECT_EQ(0, QevSendData(handle, nullptr, -1));
  char text[64] = {};
  EXPECT_EQ(1, QevGetLastError(text, sizeof text));
  EXPECT_STREQ("\xd2\xbb\xb0\xe3\xd0\xd4\xb4\xed\xce\xf3", text);
}

TEST_F(SessionTest, IdleRecordWithoutKeepAlive) {
  // The server owes no answer to idle records, so its silence alone is no sign of a dead link.
  // Once it has been quiet for the limit with nothing asked, it is sent the keep-alive record
  // instead; a server that answers it, however little else it sends, keeps its link over one
  // quiet spell after another, and is asked again only after the next.
  QScopedFakeClock clock;
  SimProcess sim(SimArgs());
  ASSERT_TRUE(Connect(sim.Port()));
  ASSERT_TRUE(Ready());
  const ByteBuffer idle = BuildFrame(WriteIdleRecord().data(), 4);
  const ByteBuffer probe = BuildFrame(WriteKeepAlive().data(), 4);
  const struct Step {
    DWORD advance;
    bool asked;  // the keep-alive record goes out, not the idle record
  } steps[] = {{50000, false}, {1000, true}, {50000, false}, {600000, true}, {30000, false}, {30000, true}};
  size_t sent = owner.Count(COMM_SENT, COMM_COMPLETE), answers = owner.Received().size();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.advance);
    clock.Advance(step.advance);
    EXPECT_EQ(1, QevSendData(handle, nullptr, -1));
    ++sent;
    ASSERT_TRUE(PumpUntil([&] { return owner.Count(COMM_SENT, COMM_COMPLETE) == sent; }));
    EXPECT_EQ(step.asked ? probe : idle, owner.Last(COMM_SENT, COMM_COMPLETE)->data);
    if (!step.asked) continue;
    ++answers;
    ASSERT_TRUE(PumpUntil([&] { return owner.Received().size() == answers; }));
    EXPECT_TRUE(IsKeepAliveAnswer(owner.Received().back().data(), 4));
  }
  EXPECT_EQ(COMM_STATE_READY, QevGetConnectStatus(handle, 0));
}

TEST_F(SessionTest, QuickReconnectNeverGetsTheOldNotice) {
  SimProcess sim(SimArgs());
  ASSERT_TRUE(Connect(sim.Port()));
  ASSERT_TRUE(Ready());
  const QEVHANDLE old = handle;
  EXPECT_EQ(0, QevDisconnect(old));
  // At once, before the old connection's disconnected notice has been relayed.
  ASSERT_TRUE(Connect(sim.Port()));
  EXPECT_NE(old, handle);
  ASSERT_TRUE(Ready());
  ASSERT_TRUE(PumpUntil([&] { return owner.Count(COMM_DISCONNECTED, 0) == 1; }));
  for (const auto& s : owner.seen) {
    if (s.kind == COMM_DISCONNECTED) {
      EXPECT_EQ(old, s.handle);
    }
  }
  EXPECT_EQ(COMM_STATE_READY, QevGetConnectStatus(handle, 0));
  EXPECT_EQ(-1, QevGetConnectStatus(old, 0));
}

TEST_F(SessionTest, DisconnectFromInsideANotice) {
  SimProcess sim(SimArgs());
  int inside = -1;
  owner.onNotice = [&](const CommNotify& n) -> LRESULT {
    if (n.kind == COMM_CONNECTED) inside = QevDisconnect(n.handle);
    return 0;
  };
  ASSERT_TRUE(Connect(sim.Port()));
  ASSERT_TRUE(Closed());
  EXPECT_EQ(1, inside);  // deferred
  EXPECT_EQ(1u, owner.Count(COMM_DISCONNECTED, 0));
  EXPECT_EQ(COMM_STATE_CLOSED, QevGetConnectStatus(handle, 0));  // still listed
  EXPECT_EQ(0, QevDisconnect(handle));
  EXPECT_EQ(-1, QevGetConnectStatus(handle, 0));
}

TEST_F(SessionTest, OwnerRefusesTheLogin) {
  SimProcess sim(SimArgs());
  owner.onNotice = [](const CommNotify& n) -> LRESULT { return n.kind == COMM_CONNECTED ? -1 : 0; };
  ASSERT_TRUE(Connect(sim.Port()));
  ASSERT_TRUE(Closed());
  ASSERT_EQ(1u, owner.Count(COMM_FAILED, 1));
  EXPECT_EQ(kBadLoginAnswerText, owner.Last(COMM_FAILED, 1)->text);
}

TEST_F(SessionTest, DroppedLinkIsLost) {
  SimProcess sim(SimArgs(), "send 01\ndelay 20\ndrop\n");
  ASSERT_TRUE(Connect(sim.Port()));
  ASSERT_TRUE(Closed());
  EXPECT_EQ(1u, owner.Count(COMM_DISCONNECTED, 1));
  EXPECT_EQ(1u, owner.Received().size());
  EXPECT_EQ(0, QevSendData(handle, "x", 1));
  char text[64] = {};
  QevGetLastError(text, sizeof text);
  EXPECT_STREQ("\xc1\xac\xbd\xd3\xb6\xcf\xbf\xaa", text);
}

TEST_F(SessionTest, StuckWritesAreALostLink) {
  QScopedFakeClock clock;
  SimProcess sim(SimArgs(), "stall\n");
  ASSERT_TRUE(Connect(sim.Port()));
  ASSERT_TRUE(Ready());
  ByteBuffer payload(256 * 1024);
  std::mt19937 rng(11);
  for (auto& b : payload) b = static_cast<BYTE>(rng());
  for (int i = 0; i < 64; ++i) Send(payload);
  // Writes go on until the buffers are full, then stop.
  size_t progress = 0;
  for (int still = 0; still < 5;) {
    PumpUntil([] { return false; }, 50);
    size_t now = owner.Count(COMM_SENT, COMM_PROGRESS);
    still = now == progress ? still + 1 : 0;
    progress = now;
  }
  ASSERT_LT(owner.Count(COMM_SENT, COMM_COMPLETE), 64u);
  EXPECT_EQ(1, QevSendData(handle, nullptr, -1));  // records are still queued
  clock.Advance(21000);
  EXPECT_EQ(0, QevSendData(handle, nullptr, -1));
  ASSERT_TRUE(Closed());
  EXPECT_EQ(1u, owner.Count(COMM_DISCONNECTED, 1));
}

TEST_F(SessionTest, SessionFlags) {
  SimProcess sim(SimArgs());
  {
    SCOPED_TRACE("identity record");
    ASSERT_TRUE(Connect(sim.Port(), QEV_FLAG_IDENTITY));
    ASSERT_TRUE(Ready());
    EXPECT_EQ(0, QevDisconnect(handle));
    ASSERT_TRUE(Closed());
  }
  {
    SCOPED_TRACE("login option bit");
    owner.seen.clear();
    ASSERT_TRUE(Connect(sim.Port(), QEV_FLAG_LOGIN_OPTION));
    ASSERT_TRUE(Ready());
    EXPECT_EQ(0, QevDisconnect(handle));
    ASSERT_TRUE(Closed());
  }
  {
    SCOPED_TRACE("connect test");
    owner.seen.clear();
    ASSERT_TRUE(Connect(sim.Port(), QEV_FLAG_CONNECT_TEST));
    ASSERT_TRUE(Closed());
    EXPECT_EQ(1u, owner.Count(COMM_DISCONNECTED, 0));
    EXPECT_EQ(0u, owner.Count(COMM_FAILED, 0) + owner.Count(COMM_CONNECTED, 0));
    EXPECT_EQ(0, QevDisconnect(handle));
  }
  {
    SCOPED_TRACE("no framing");
    owner.seen.clear();
    ASSERT_TRUE(Connect(sim.Port(), QEV_FLAG_NO_FRAMING));
    ASSERT_TRUE(Ready());
    EXPECT_EQ(std::vector<int>{0}, owner.rawSignals);
    EXPECT_EQ(0u, owner.Count(COMM_CONNECTED, 0));
    Send(ByteBuffer{'a', 'b', 'c'});
    ASSERT_TRUE(PumpUntil([&] { return owner.Count(COMM_SENT, COMM_COMPLETE) == 1; }));
    EXPECT_EQ((ByteBuffer{'a', 'b', 'c'}), owner.Last(COMM_SENT, COMM_COMPLETE)->data);
  }
}

TEST_F(SessionTest, HandlesAndLastError) {
  int bogus = 0;
  EXPECT_EQ(0, QevSendData(&bogus, "x", 1));
  char text[64];
  EXPECT_EQ(1, QevGetLastError(text, sizeof text));
  EXPECT_STREQ("\xb7\xc7\xb7\xa8\xb5\xc4\xcd\xa8\xd1\xb6\xbe\xe4\xb1\xfa", text);
  text[0] = 'x';
  EXPECT_EQ(1, QevGetLastError(text, 1));
  EXPECT_EQ(0, text[0]);
  EXPECT_EQ(-1, QevGetConnectStatus(&bogus, 0));
  EXPECT_EQ(0, QevIsConnect(&bogus));

  QevConnectBlock block{};
  block.handleSlot = &handle;
  block.owner = owner.hwnd;
  EXPECT_EQ(0, QevConnect(&block));  // no address, no port
  EXPECT_EQ(nullptr, handle);
  EXPECT_EQ(1, QevCommInit(nullptr, nullptr));
  EXPECT_EQ(0, QevGetLastError(text, sizeof text));
}

// The profile the library is handed takes the proxies' and servers' passwords: the library's
// writes leave it readable by its owner alone, however it was before.
TEST(HandedProfile, IsWrittenOwnerOnly) {
  namespace fs = std::filesystem;
  const std::string kept = CommSettings().profilePath;
  const fs::path file = fs::temp_directory_path() / ("handed_profile_" + std::to_string(::getpid()) + ".ini");
  std::ofstream(file) << "[x]\nk=v\n";
  fs::permissions(file, fs::perms(0644));
  ASSERT_EQ(1, QevCommInit(file.c_str(), nullptr));
  EXPECT_EQ(file.string(), std::string(CCommHandleManager::SettingsFile()));
  fs::permissions(file, fs::perms(0644));
  ASSERT_TRUE(WritePrivateProfileString("x", "k", "w", CCommHandleManager::SettingsFile()));
  EXPECT_EQ(fs::perms(0600), fs::status(file).permissions() & fs::perms::mask);
  CommSettings().profilePath = kept;
  fs::remove(file);
}

}  // namespace

