// Connections through SOCKS 4/4A/5, HTTP CONNECT and the HTTP tunnel, end to end on
// loopback: the proxy comes from the site block of the installation, as the program sets it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "commlib/session/CommHandleManager.h"
#include "commlib/session/ProxyTexts.h"
#include "core/connections/QevComm.h"
#include "commlib/wire/ProxyHandshake.h"
#include "core/settings/IniSettings.h"
#include "core/base/Paths.h"
#include "platform/win/TimerClock.h"
#include "sim/SimScript.h"
#include "tests/commlib/TestOwner.h"
#include "tests/commlib/TestProxy.h"
#include "tests/platform_net/PumpUntil.h"
#include "tests/sim/SimProcess.h"

namespace {

using Bytes = CTestProxy::Bytes;

std::string Format(const char* format, const char* address, int port) {
  char text[256];
  std::snprintf(text, sizeof text, format, address, port);
  return text;
}

class ProxySessionTest : public CommTest {
 protected:
  void TearDown() override {
    CommTest::TearDown();
    RemoveSettings();  // later tests connect directly again
  }

  static void UseProxy(int kind, int port, const char* user = "", const char* password = "") {
    SiteBlock site{};
    site.bUseProxy = 1;
    site.nProxyPresent = 1;
    std::snprintf(site.proxy.szAddress, sizeof site.proxy.szAddress, "127.0.0.1");
    std::snprintf(site.proxy.szUser, sizeof site.proxy.szUser, "%s", user);
    std::snprintf(site.proxy.szPassword, sizeof site.proxy.szPassword, "%s", password);
    site.proxy.nPort = port;
    site.proxy.nType = kind;
    WriteSite(site);
  }

  bool Connect(const char* address, int port, DWORD flags = QEV_FLAG_INFLATE) {
    return CommTest::Connect(port, flags, "trader", "s3cret", address);
  }
};

Bytes Port(int port) { return {static_cast<BYTE>(port >> 8), static_cast<BYTE>(port & 0xFF)}; }
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes Text(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST_F(ProxySessionTest, LogsInThroughEveryKindAndRecordsFlow) {
  SimProcess sim({"--user", "trader:s3cret"}, "echo on\n");
  const int sp = sim.Port();
  const Bytes loopback{127, 0, 0, 1};
  struct Case {
    const char* name;
    CTestProxy::Options options;
    int kind;
    const char* server;
    const char* user;
    const char* password;
    std::vector<Bytes> handshake;  // what the proxy must have received, message by message
  } cases[] = {
      {"Socks4, address", CTestProxy::Options(CTestProxy::kSocks4), PROXY_SOCKS4, "127.0.0.1", "u", "",
       {Cat({{4, 1}, Port(sp), loopback, Text("u"), {0}})}},
      {"Socks4 resolves a name itself", CTestProxy::Options(CTestProxy::kSocks4), PROXY_SOCKS4, "localhost", "u", "",
       {Cat({{4, 1}, Port(sp), loopback, Text("u"), {0}})}},
      {"Socks4A passes the name", CTestProxy::Options(CTestProxy::kSocks4), PROXY_SOCKS4A, "localhost", "u", "",
       {Cat({{4, 1}, Port(sp), {0, 0, 0, 1}, Text("u"), {0}, Text("localhost"), {0}})}},
      {"Socks5", CTestProxy::Options(CTestProxy::kSocks5), PROXY_SOCKS5, "127.0.0.1", "u", "",
       {{5, 1, 0}, Cat({{5, 1, 0, 1}, loopback, Port(sp)})}},
      {"Socks5 with password", CTestProxy::Options(CTestProxy::kSocks5).Credentials("pu", "pw"), PROXY_SOCKS5, "localhost", "pu", "pw",
       {{5, 2, 2, 0}, Cat({{1, 2}, Text("pu"), {2}, Text("pw")}), Cat({{5, 1, 0, 3, 9}, Text("localhost"), Port(sp)})}},
      {"HTTP CONNECT", CTestProxy::Options(CTestProxy::kHttpConnect).Credentials("pu", "pw"), PROXY_HTTP_CONNECT, "127.0.0.1", "pu", "pw",
       {Text(WriteHttpConnectRequest("127.0.0.1", sp, "pu", "pw"))}},
      {"HTTP tunnel", CTestProxy::Options(CTestProxy::kHttpTunnel), PROXY_HTTP_TUNNEL, "127.0.0.1", "pu", "pw", {}},
      {"HTTP tunnel, second kind", CTestProxy::Options(CTestProxy::kHttpTunnel), PROXY_HTTP_TUNNEL2, "127.0.0.1", "pu", "pw", {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    owner.seen.clear();
    handle = nullptr;
    CTestProxy proxy(c.options);
    UseProxy(c.kind, proxy.Port(), c.user, c.password);
    ASSERT_TRUE(Connect(c.server, sp));
    ASSERT_TRUE(Ready());
    ASSERT_EQ(1u, owner.Count(COMM_CONNECTED, 0));
    if (!c.handshake.empty()) {
      auto got = proxy.Messages();
      got.resize(std::min(got.size(), c.handshake.size()));
      EXPECT_EQ(c.handshake, got);
    }
    ByteBuffer payload = SimPattern(300);  // compressed on the way out, inflated on the way in
    ASSERT_EQ(1, QevSendData(handle, payload.data(), static_cast<int>(payload.size())));
    ASSERT_TRUE(PumpUntil([&] { return owner.Received().size() == 1; }));
    EXPECT_EQ(payload, owner.Received()[0]);
    const Seen* sent = owner.Last(COMM_SENT, COMM_COMPLETE);
    ASSERT_NE(nullptr, sent);
    bool tunnel = IsHttpTunnelKind(c.kind);
    EXPECT_EQ(tunnel ? static_cast<DWORD>(c.kind) : 0u, sent->subKind);
    if (tunnel) {
      // The login and the record each went as the body of a request of their own.
      auto bodies = proxy.Bodies();
      ASSERT_EQ(2u, bodies.size());
      EXPECT_EQ(8u + sizeof(LoginPacket), bodies[0].size());
      EXPECT_EQ(ByteBuffer(sent->data.end() - static_cast<long>(bodies[1].size()), sent->data.end()), bodies[1]);
      Bytes first = proxy.Messages()[0];
      std::string head(first.begin(), first.end());
      EXPECT_NE(std::string::npos, head.find("Proxy-Authorization: Basic cHU6cHc=\r\n")) << head;
    }
    EXPECT_EQ(0, QevDisconnect(handle));
    ASSERT_TRUE(Closed());
  }
}

TEST_F(ProxySessionTest, RefusalsAreFailedConnectionsWithTheirOwnTexts) {
  SimProcess sim({"--user", "trader:s3cret"});
  const int sp = sim.Port();
  const std::string httpRefused = Format(kHttpProxyRefusedFormat, "127.0.0.1", sp);
  // The general text and the proxy's reply read up to its first zero byte come first.
  auto refusal = [](std::string reason, std::string specific) {
    return std::string(kProxyRefusedText) + kProxyReasonText + reason + " " + specific;
  };
  struct Case {
    const char* name;
    CTestProxy::Options options;
    int kind;
    const char* server;
    int port;
    const char* user;
    const char* password;
    std::string text;
    Bytes firstMessage;
  } cases[] = {
      // The proxy refuses before it would ever connect anywhere.
      {"Socks4 5B", CTestProxy::Options(CTestProxy::kSocks4).Socks4Code(0x5B), PROXY_SOCKS4, "10.1.2.3", 8001, "u", "",
       refusal("", kSocksRefusedText), {4, 1, 0x1F, 0x41, 0x0A, 1, 2, 3, 0x75, 0}},
      {"Socks4 5C", CTestProxy::Options(CTestProxy::kSocks4).Socks4Code(0x5C), PROXY_SOCKS4, "10.1.2.3", 8001, "u", "",
       refusal("", Format(kSocksUnreachableFormat, "10.1.2.3", 8001)), {}},
      {"Socks4 5D", CTestProxy::Options(CTestProxy::kSocks4).Socks4Code(0x5D), PROXY_SOCKS4, "10.1.2.3", 8001, "u", "",
       refusal("", kSocksUserIdText), {}},
      {"Socks4 closes early", CTestProxy::Options(CTestProxy::kSocks4).CloseEarly(), PROXY_SOCKS4, "127.0.0.1", sp,
       "u", "", refusal("", kSocksRefusedText), {}},
      {"Socks5 wrong password", CTestProxy::Options(CTestProxy::kSocks5).Credentials("pu", "pw"), PROXY_SOCKS5, "127.0.0.1", sp, "pu", "bad",
       refusal("\x01\x01", kSocksAuthText), {}},
      {"Socks5 needs a password", CTestProxy::Options(CTestProxy::kSocks5).Credentials("pu", "pw"), PROXY_SOCKS5, "127.0.0.1", sp, "pu", "",
       refusal("\x05\xFF", kSocksMethodText), {}},
      {"Socks5 cannot reach", CTestProxy::Options(CTestProxy::kSocks5).Socks5Code(4), PROXY_SOCKS5, "127.0.0.1", sp, "u", "",
       refusal("\x05\x04", Format(kSocksUnreachableFormat, "127.0.0.1", sp)), {}},
      {"Socks5 closes early", CTestProxy::Options(CTestProxy::kSocks5).CloseEarly(), PROXY_SOCKS5, "127.0.0.1", sp,
       "u", "", refusal("", kSocksRefusedText), {}},
      {"CONNECT answered 200 OK", CTestProxy::Options(CTestProxy::kHttpConnect).Status("HTTP/1.1 200 OK"),
       PROXY_HTTP_CONNECT, "127.0.0.1", sp, "u", "", refusal("HTTP/1.1 200 OK\r\nProxy-agent: test", httpRefused), {}},
      {"CONNECT wrong credentials", CTestProxy::Options(CTestProxy::kHttpConnect).Credentials("pu", "pw"), PROXY_HTTP_CONNECT, "127.0.0.1", sp,
       "pu", "bad", refusal("HTTP/1.0 407 Proxy Authentication Required", httpRefused), {}},
      {"CONNECT closes early", CTestProxy::Options(CTestProxy::kHttpConnect).CloseEarly(), PROXY_HTTP_CONNECT,
       "127.0.0.1", sp, "u", "", refusal("", httpRefused), {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    owner.seen.clear();
    handle = nullptr;
    CTestProxy proxy(c.options);
    UseProxy(c.kind, proxy.Port(), c.user, c.password);
    ASSERT_TRUE(Connect(c.server, c.port));
    ASSERT_TRUE(Closed());
    ASSERT_EQ(1u, owner.Count(COMM_FAILED, 1));
    EXPECT_EQ(c.text, owner.Last(COMM_FAILED, 1)->text);
    EXPECT_EQ(0u, owner.Count(COMM_CONNECTED, 0));
    EXPECT_EQ(COMM_STATE_CLOSED, QevGetConnectStatus(handle, 0));
    if (!c.firstMessage.empty()) {
      ASSERT_FALSE(proxy.Messages().empty());
      EXPECT_EQ(c.firstMessage, proxy.Messages()[0]);
    }
    EXPECT_EQ(0, QevDisconnect(handle));
  }
}

TEST_F(ProxySessionTest, Socks4KindsAndTheirWireForms) {
  SimProcess sim({"--user", "trader:s3cret"});
  const int sp = sim.Port();
  const BYTE ph = static_cast<BYTE>(sp >> 8), pl = static_cast<BYTE>(sp);
  const Bytes byAddress{4, 1, ph, pl, 127, 0, 0, 1, 'u', 0};
  Bytes byName{4, 1, ph, pl, 0, 0, 0, 1, 'u', 0};
  for (char ch : std::string("localhost")) byName.push_back(static_cast<BYTE>(ch));
  byName.push_back(0);
  struct Case {
    const char* name;
    int kind;
    const char* server;
    Bytes request;
  } cases[] = {
      {"Socks4, dotted", PROXY_SOCKS4, "127.0.0.1", byAddress},
      {"Socks4, name resolved here", PROXY_SOCKS4, "localhost", byAddress},
      {"Socks4A, dotted", PROXY_SOCKS4A, "127.0.0.1", byAddress},
      {"Socks4A, name passed on", PROXY_SOCKS4A, "localhost", byName},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    owner.seen.clear();
    handle = nullptr;
    CTestProxy proxy{CTestProxy::Options(CTestProxy::kSocks4)};
    UseProxy(c.kind, proxy.Port(), "u");
    ASSERT_TRUE(Connect(c.server, sp));
    ASSERT_TRUE(Ready());
    ASSERT_FALSE(proxy.Messages().empty());
    EXPECT_EQ(c.request, proxy.Messages()[0]);
    EXPECT_EQ(0, QevDisconnect(handle));
    ASSERT_TRUE(Closed());
  }
}

TEST_F(ProxySessionTest, ProxyThatCannotBeReached) {
  int port;
  { port = CTestProxy(CTestProxy::Options(CTestProxy::kSocks5)).Port(); }
  UseProxy(PROXY_SOCKS5, port);
  ASSERT_TRUE(Connect("127.0.0.1", 8001));
  ASSERT_TRUE(Closed());
  ASSERT_EQ(1u, owner.Count(COMM_FAILED, 0));
  EXPECT_EQ(kProxyUnreachableText, owner.Last(COMM_FAILED, 0)->text);
}

TEST_F(ProxySessionTest, SilentProxyTimesOut) {
  QScopedFakeClock clock;
  SimProcess sim({"--user", "trader:s3cret"});
  // A proxy that takes the connection and never answers.
  int port = 0;
  int silent = CTestProxy::ListenOnLoopback(&port);
  UseProxy(PROXY_SOCKS5, port);
  ASSERT_TRUE(Connect("127.0.0.1", sim.Port()));
  PumpUntil([] { return false; }, 200);
  EXPECT_EQ(COMM_STATE_HANDSHAKE, QevGetConnectStatus(handle, 0));
  clock.Advance(31000);
  ASSERT_TRUE(Closed());
  // A proxy that says nothing has refused nothing: code 0, to be tried again.
  ASSERT_EQ(1u, owner.Count(COMM_FAILED, 0));
  EXPECT_EQ(0u, owner.Count(COMM_FAILED, 1));
  EXPECT_EQ(kProxyTimeoutText, owner.Last(COMM_FAILED, 0)->text);
  close(silent);
}

TEST_F(ProxySessionTest, BytesAfterTheProxyReplyBelongToTheServer) {
  SimProcess sim({"--user", "trader:s3cret"});
  CTestProxy proxy(CTestProxy::Options(CTestProxy::kHttpConnect).AfterReply("early"));
  UseProxy(PROXY_HTTP_CONNECT, proxy.Port());
  // Without login the first bytes make the connection ready and are handed over as they are.
  ASSERT_TRUE(Connect("127.0.0.1", sim.Port(), QEV_FLAG_NO_LOGIN));
  ASSERT_TRUE(Ready());
  ASSERT_EQ(1u, owner.Count(COMM_CONNECTED, 0));
  EXPECT_EQ(Text("early"), owner.Last(COMM_CONNECTED, 0)->data);
}

TEST_F(ProxySessionTest, RawModeOverProxies) {
  SimProcess sim({"--user", "trader:s3cret"});
  {
    SCOPED_TRACE("tunnel: ready at once, without login");
    CTestProxy proxy{CTestProxy::Options(CTestProxy::kHttpTunnel)};
    UseProxy(PROXY_HTTP_TUNNEL, proxy.Port());
    ASSERT_TRUE(Connect("127.0.0.1", sim.Port(), QEV_FLAG_RAW));
    ASSERT_TRUE(Ready());
    EXPECT_EQ(std::vector<int>{0}, owner.rawSignals);
    EXPECT_EQ(0u, owner.Count(COMM_CONNECTED, 0));
    EXPECT_EQ(1, QevIsConnect(handle));
    EXPECT_TRUE(proxy.Bodies().empty());
    EXPECT_EQ(0, QevDisconnect(handle));
    ASSERT_TRUE(Closed());
    EXPECT_EQ((std::vector<int>{0, 3}), owner.rawSignals);
  }
  {
    SCOPED_TRACE("refusal: the failure's length, then the close");
    owner.seen.clear();
    owner.rawSignals.clear();
    owner.rawParams.clear();
    CTestProxy proxy(CTestProxy::Options(CTestProxy::kSocks4).Socks4Code(0x5B));
    UseProxy(PROXY_SOCKS4, proxy.Port(), "u");
    ASSERT_TRUE(Connect("127.0.0.1", sim.Port(), QEV_FLAG_RAW));
    ASSERT_TRUE(Closed());
    EXPECT_EQ((std::vector<int>{2, 3}), owner.rawSignals);
    const std::string text = std::string(kProxyRefusedText) + kProxyReasonText + " " + kSocksRefusedText;
    EXPECT_EQ(static_cast<LPARAM>(text.size()), owner.rawParams[0]);
    EXPECT_EQ(1u, owner.Count(COMM_FAILED, 1));
  }
}

}  // namespace
