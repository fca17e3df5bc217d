// The test host drives libCommora.so as the terminal does (loaded by name, exports bound by
// name) against quelbo-sim: directly and through every kind of proxy, logging in, sending
// records and printing the notices it receives.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commlib/session/ProxyTexts.h"
#include "commlib/wire/ProxyHandshake.h"
#include "tests/commlib/TestProxy.h"
#include "tests/sim/SimProcess.h"

namespace {

namespace fs = std::filesystem;

// Outcome of one comm-host process. The status stays -1 when the process could not be started or
// did not exit by itself, so it can match neither the 0 nor the 1 that the tests expect.
struct HostRun {
  int status = -1;
  std::string out;
  // Anchored only at the end: the newline must follow directly, so "total=5" does not match
  // "total=50", but the match may begin in the middle of a line.
  bool Has(const std::string& line) const { return out.find(line + "\n") != std::string::npos; }
};

class CommHostTest : public ::testing::Test {
 protected:
  fs::path home;
  fs::path records;

  void SetUp() override {
    // Process id plus test name keep test processes that run side by side out of each other's
    // directories.
    home = fs::temp_directory_path() / ("comm-host-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(home / "Setting");
    // Lies beside Setting, not in it, because Run() wipes Setting and the records must outlast
    // that.
    records = home / "records.txt";
  }
  void TearDown() override { fs::remove_all(home); }

  // A fresh installation for each run, so that a proxy written by one run is not used by the next.
  HostRun Run(const std::vector<std::string>& args) {
    fs::remove_all(home / "Setting");
    fs::create_directories(home / "Setting");
    std::string command = "QUELBO_BACKEND=headless QUELBO_HOME='" + home.string() + "' '" +
                          std::string(QUELBO_BINARY_DIR) + "/bin/comm-host'";
    // Single quotes keep the shell from splitting or expanding an argument, so an argument must
    // not contain a single quote itself.
    for (const auto& a : args) command += " '" + a + "'";
    // popen reads standard output only; merging the error output puts the host's complaints into
    // the text a failed check prints.
    command += " 2>&1";
    HostRun run;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) run.out.append(buffer, n);
    // Called only after reading to the end of the output, so the host cannot block on a full pipe
    // while pclose waits for it.
    int status = pclose(p);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }
};

// Two lowercase digits per byte, so EE EE 03 04 05 becomes "eeee030405". The records file and the
// expected output lines both use this form.
std::string Hex(const std::vector<unsigned char>& b) {
  std::string out;
  char x[3];
  for (unsigned char c : b) {
    std::snprintf(x, sizeof x, "%02x", c);
    out += x;
  }
  return out;
}

TEST_F(CommHostTest, LogsInDirectlyAndThroughEveryProxy) {
  SimProcess sim({"--user", "trader:s3cret"}, "echo on\n");
  std::string server = "127.0.0.1:" + std::to_string(sim.Port());
  // A short record and one long enough to go out compressed and come back inflated; their
  // leading words are request types that no module of the simulator answers, so both echo.
  std::vector<unsigned char> small{0xEE, 0xEE, 3, 4, 5}, large(400);
  // The pattern repeats every 7 bytes, so the 400 bytes shrink well.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<unsigned char>(i % 7);
  // The temporary stream closes at the end of this statement, so the file is complete before a
  // host reads it.
  std::ofstream(records) << "# two records\n" << Hex(small) << "\n" << Hex(large) << "\n";

  using O = CTestProxy::Options;
  struct Case {
    const char* name;
    std::unique_ptr<CTestProxy> proxy;
    int kind;
    std::string host;
    std::string credentials;  // ":user:password" in the proxy option
  };
  // Case owns its proxy through a unique_ptr and can only be moved, hence push_back instead of an
  // initializer list, which would copy.
  std::vector<Case> cases;
  cases.push_back({"direct", nullptr, 0, "127.0.0.1", ""});
  cases.push_back({"Socks4", std::make_unique<CTestProxy>(O(CTestProxy::kSocks4)), PROXY_SOCKS4, "localhost", ":u"});
  // The same kind of test proxy as for Socks4; only the kind given to the host differs.
  cases.push_back({"Socks4A", std::make_unique<CTestProxy>(O(CTestProxy::kSocks4)), PROXY_SOCKS4A, "localhost", ":u"});
  cases.push_back({"Socks5", std::make_unique<CTestProxy>(O(CTestProxy::kSocks5).Credentials("pu", "pw")),
                   PROXY_SOCKS5, "localhost", ":pu:pw"});
  cases.push_back({"HTTP CONNECT", std::make_unique<CTestProxy>(O(CTestProxy::kHttpConnect).Credentials("pu", "pw")),
                   PROXY_HTTP_CONNECT, "127.0.0.1", ":pu:pw"});
  cases.push_back({"HTTP tunnel", std::make_unique<CTestProxy>(O(CTestProxy::kHttpTunnel)), PROXY_HTTP_TUNNEL,
                   "127.0.0.1", ":pu:pw"});
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{"--server", c.host + ":" + std::to_string(sim.Port()), "--user", "trader",
                                  "--password", "s3cret", "--records", records.string(), "--expect", "2"};
    if (c.proxy) {
      args.push_back("--proxy");
      args.push_back(std::to_string(c.kind) + ":127.0.0.1:" + std::to_string(c.proxy->Port()) + c.credentials);
    }
    HostRun run = Run(args);
    EXPECT_EQ(0, run.status) << run.out;
    EXPECT_TRUE(run.Has("connecting")) << run.out;
    // The leading newline keeps "disconnected" from matching.
    EXPECT_NE(std::string::npos, run.out.find("\nconnected length=")) << run.out;
    EXPECT_TRUE(run.Has("received code=4 total=5 done=5 data=" + Hex(small))) << run.out;
    EXPECT_TRUE(run.Has("received code=4 total=400 done=400 data=" + Hex(large))) << run.out;
    // Not the kind passed in the option: only the HTTP tunnel is expected as 3, the other proxies
    // count as 0 like a direct connection.
    std::string proxyKind = c.kind == PROXY_HTTP_TUNNEL ? "3" : "0";
    EXPECT_NE(std::string::npos, run.out.find("sent code=4 total=")) << run.out;
    EXPECT_NE(std::string::npos, run.out.find("proxy=" + proxyKind + "\n")) << run.out;
    EXPECT_TRUE(run.Has("disconnected lost=0")) << run.out;
    EXPECT_TRUE(run.Has("result: ok")) << run.out;
    if (c.proxy) {
      // The simulator can also be reached directly, so a host that ignored the proxy option could
      // pass the checks above for the kinds expecting 0.
      EXPECT_FALSE(c.proxy->Messages().empty());
    }
  }
}

// Each refusal must end in exit status 1; a crash would give -1 and not pass for one.
TEST_F(CommHostTest, RefusalsAndFailures) {
  SimProcess sim({"--user", "trader:s3cret"});
  std::string server = "127.0.0.1:" + std::to_string(sim.Port());
  {
    SCOPED_TRACE("wrong proxy password");
    CTestProxy proxy(CTestProxy::Options(CTestProxy::kSocks5).Credentials("pu", "pw"));
    // The login itself is right, so only the proxy's password can cause the failure.
    HostRun run = Run({"--server", server, "--user", "trader", "--password", "s3cret", "--proxy",
                       "2:127.0.0.1:" + std::to_string(proxy.Port()) + ":pu:bad"});
    EXPECT_EQ(1, run.status) << run.out;
    // The space after the two 0x01 bytes ends the hex escape, which would otherwise take in
    // following hex digits.
    EXPECT_TRUE(run.Has(std::string("failed code=1 text=") + kProxyRefusedText + kProxyReasonText + "\x01\x01 " +
                        kSocksAuthText))
        << run.out;
    EXPECT_TRUE(run.Has("result: failed (not logged in)")) << run.out;
  }
  {
    SCOPED_TRACE("wrong login");
    HostRun run = Run({"--server", server, "--user", "trader", "--password", "bad"});
    EXPECT_EQ(1, run.status) << run.out;
    // The same code as the proxy refusal; the text after it is left open here.
    EXPECT_NE(std::string::npos, run.out.find("failed code=1 text=")) << run.out;
    EXPECT_TRUE(run.Has("result: failed (not logged in)")) << run.out;
  }
  {
    SCOPED_TRACE("no server there");
    // No server can listen on TCP port 0, so the test needs no search for an unused port.
    HostRun run = Run({"--server", "127.0.0.1:0"});
    EXPECT_EQ(1, run.status) << run.out;
    EXPECT_TRUE(run.Has("result: failed (not started)")) << run.out;
  }
}

}  // namespace
