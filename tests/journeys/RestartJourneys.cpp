// Closing the program through its menu (系统 > 退出, answered 是) and starting it again on the
// same installation: the main window writes its bar layout as it closes, and the program comes
// up again. And the links to the server across its failures: the simulator killed and started
// again under an open chart page, a stream that a relay between the two breaks, and the quotes
// link alone held down by the relay under a link light that turns red, or hung by it with its
// socket open while nobody touches anything. Ended from outside (a log-out's SIGTERM) it closes
// the same way. Started on a damaged connection settings file, it says so, keeps the file aside
// and comes up.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ChartRoad.h"
#include "Journey.h"

namespace fs = std::filesystem;

namespace journeys {
namespace {

// Sends all of the bytes; false once the peer is gone.
bool SendAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    const ssize_t sent = send(fd, data, n, MSG_NOSIGNAL);
    if (sent <= 0) return false;
    data += sent;
    n -= size_t(sent);
  }
  return true;
}

// A relay where the terminal connects, passing every connection on to the simulator both ways.
// Into the stream that the quotes server sends (the connection whose login names the quotes
// login type) it puts bytes of its own on demand, between two records.
class Relay {
 public:
  Relay(int port, int serverPort) : m_serverPort(serverPort) {
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = Loopback(port);
    m_listening = bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(m_listener, 16) == 0;
    if (m_listening) m_accepting = std::thread([this] { Accept(); });
  }
  ~Relay() {
    m_stop = true;
    if (m_accepting.joinable()) m_accepting.join();
    for (std::thread& t : m_links) t.join();
    close(m_listener);
  }
  bool Listening() const { return m_listening; }
  // How many quotes connections have come through.
  int QuotesLinks() const { return m_quotesLinks; }
  // The bytes go into every quotes stream at its next record boundary.
  void Inject(std::string bytes) {
    std::lock_guard lock(m_mutex);
    m_inject = std::move(bytes);
    ++m_injections;
    m_taken = 0;
  }
  // While held, the quotes streams are closed, and a new one as soon as its login names it;
  // the other links pass on.
  void HoldQuotes(bool hold) { m_holdQuotes = hold; }
  // The quotes streams that pass now hang: what the server sends on them is read and dropped,
  // both sockets staying open; the streams that come later pass.
  void MuteQuotes() { ++m_mutes; }
  // Whether a quotes stream took the last injection.
  bool Injected() {
    std::lock_guard lock(m_mutex);
    return m_taken > 0;
  }

 private:
  static sockaddr_in Loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }
  void Accept() {
    while (!m_stop) {
      pollfd p{m_listener, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      const int client = accept(m_listener, nullptr, nullptr);
      if (client < 0) continue;
      const int server = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a = Loopback(m_serverPort);
      if (connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(server);
        close(client);
        continue;
      }
      m_links.emplace_back([this, client, server] { Pass(client, server); });
    }
  }
  // One connection: the terminal's bytes as they come; the server's frame by frame, so that an
  // injection lands where a record has ended.
  void Pass(int client, int server) {
    std::string upstream;  // the terminal's first bytes: the login record names the server kind
    bool quotes = false, known = false;
    int injections = 0;  // the injections this stream has taken or let pass
    int mutes = 0;       // the mutes that came before the stream
    size_t headerHave = 0, bodyLeft = 0;
    unsigned char header[8];
    char buf[65536];
    pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    while (!m_stop && !(quotes && m_holdQuotes)) {
      if (poll(p, 2, 100) <= 0) continue;
      if (p[0].revents) {
        const ssize_t n = recv(client, buf, sizeof buf, 0);
        if (n <= 0 || !SendAll(server, buf, size_t(n))) break;
        if (!known) {
          upstream.append(buf, size_t(n));
          if (upstream.size() >= 10) {
            known = true;
            quotes = (unsigned char)upstream[8] == 0x02 && (unsigned char)upstream[9] == 0x01;
            if (quotes) ++m_quotesLinks;
            std::lock_guard lock(m_mutex);
            injections = m_injections;  // what came before it is no business of its own
            mutes = m_mutes;
          }
        }
      }
      if (p[1].revents) {
        const ssize_t n = recv(server, buf, sizeof buf, 0);
        if (n <= 0) break;
        if (quotes && m_mutes > mutes) continue;
        std::string out;
        for (ssize_t i = 0; i < n;) {
          if (headerHave == 0 && bodyLeft == 0 && quotes) {
            std::lock_guard lock(m_mutex);
            if (injections < m_injections) {
              out += m_inject;
              injections = m_injections;
              ++m_taken;
            }
          }
          if (bodyLeft == 0) {
            header[headerHave++] = (unsigned char)buf[i];
            out += buf[i++];
            if (headerHave == 8) {
              headerHave = 0;
              std::memcpy(&bodyLeft, header + 4, 4);
              bodyLeft &= 0xFFFFFFFFu;
            }
          } else {
            const size_t take = std::min(bodyLeft, size_t(n - i));
            out.append(buf + i, take);
            i += ssize_t(take);
            bodyLeft -= take;
          }
        }
        if (!SendAll(client, out.data(), out.size())) break;
      }
    }
    close(client);
    close(server);
  }

  int m_serverPort;
  int m_listener = -1;
  bool m_listening = false;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_holdQuotes{false};
  std::atomic<int> m_quotesLinks{0};
  std::atomic<int> m_mutes{0};
  std::mutex m_mutex;
  std::string m_inject;
  int m_injections = 0, m_taken = 0;
  std::thread m_accepting;
  std::vector<std::thread> m_links;
};

// A frame header that announces `length` bytes.
std::string FrameHeader(uint32_t length) {
  std::string h = "0419";
  for (int i = 0; i < 4; ++i) h += char(length >> (8 * i) & 0xFF);
  return h;
}

class RestartJourneys : public ChartRoad {
 protected:
  // The run-log lines since the last look, kept for the steps that look for their own.
  const std::vector<std::string>& LogLines() {
    for (std::string& l : App().LogSinceMark()) m_log.push_back(std::move(l));
    App().Mark();
    return m_log;
  }
  bool Logged(const std::string& text) {
    for (const std::string& l : LogLines())
      if (Has(l, text)) return true;
    return false;
  }
  // Fails on error lines other than those of the links that the journey broke itself: the
  // server's and the library's lines about the server at 127.0.0.1, and the socket's own
  // (a request sent as the server went away: "SOCKET_ERROR SendChunk").
  void ExpectNoOtherErrors(const std::string& step) {
    LogLines();
    for (const std::string& e : Program::Errors(m_log))
      if (!Has(e, "server 127.0.0.1:") && !Has(e, "SOCKET_ERROR"))
        ADD_FAILURE() << step << ": the run log says " << e;
    m_log.clear();
  }
  // Whether the pixels of the region change within the time, with no window over the page
  // (the market commentary pops up of its own; its window is closed and the picture taken
  // again without it).
  bool Moves(const Rect& r, double seconds) {
    Image before = Screen().Grab(r);
    return WaitFor([&] {
      const bool popup = ClosePopups();
      if (popup || !Others().empty()) {
        Settle(0.5);
        before = Screen().Grab(r);
        return false;
      }
      return Screen().Grab(r).Changed(before, r) > 10;
    }, seconds);
  }
  // The simulator killed and started again; whether the terminal has logged in to it again and
  // applied a market initialisation from it within the time.
  bool ServerRestarted() {
    LogLines();
    m_log.clear();
    if (!App().RestartSim()) return false;
    return WaitFor([&] { return Logged("初始化包"); }, 3 * kPatience);
  }
  // Whether the status bar's link light, left of the clock at its right end, is the green one
  // of a live link (the broken link's is a red cross).
  bool GreenLight() { return LightPixels(false) > 40; }
  bool RedLight() { return LightPixels(true) > 15 && LightPixels(false) <= 40; }
  // The light's pixels of the one colour or of the other.
  int LightPixels(bool red) {
    const Rect m = Main().rect;
    const Rect light{std::min(m.Right(), 1600) - 100, std::min(m.Bottom(), 1000) - 30, 45, 30};
    const Image img = Screen().Grab(light);
    int n = 0;
    for (const uint32_t c : img.px) {
      const uint32_t r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
      n += red ? r > 150 && g < 100 && b < 100 : g > 150 && r < 100 && b < 100;
    }
    return n;
  }
  // The simulator restarted behind a relay that takes the terminal's port; null (the failure
  // added) unless the terminal logs in through it and the quotes move.
  std::unique_ptr<Relay> SimBehindRelay(const Rect& rows) {
    const int simPort = Program::FreePort();
    LogLines();
    m_log.clear();
    if (!simPort || !App().RestartSim(simPort)) {
      ADD_FAILURE() << "no simulator on a free port";
      return nullptr;
    }
    auto relay = std::make_unique<Relay>(App().Port(), simPort);
    if (!relay->Listening()) {
      ADD_FAILURE() << "the relay cannot listen on the terminal's port " << App().Port();
      return nullptr;
    }
    if (!WaitFor([&] { return relay->QuotesLinks() > 0 && Logged("初始化包"); }, 3 * kPatience)) {
      ADD_FAILURE() << "the terminal did not log in again through the relay";
      return nullptr;
    }
    if (!Moves(rows, kPatience)) {
      ADD_FAILURE() << "the quotes do not move through the relay";
      return nullptr;
    }
    return relay;
  }
  // The simulator back on the terminal's port, without the relay: the terminal logs in again.
  void SimBackWithoutTheRelay(std::unique_ptr<Relay>& relay) {
    relay.reset();
    EXPECT_TRUE(App().RestartSim()) << "the simulator did not come back on the terminal's port";
    EXPECT_TRUE(WaitFor([&] { return Logged("初始化包"); }, 3 * kPatience)) << "the terminal did not log in again";
  }
  // The report (its quote rows in `rows`) through SimBehindRelay, under a green link light;
  // null (the failure added) otherwise.
  std::unique_ptr<Relay> ReportThroughRelayUnderGreen(Rect& rows) {
    if (!EnsureRunning() || !BackToReport()) {
      ADD_FAILURE() << "no report to start from";
      return nullptr;
    }
    rows = QuoteRows();
    auto relay = SimBehindRelay(rows);
    if (!relay || WaitFor([&] { return GreenLight(); }, kPatience)) return relay;
    ADD_FAILURE() << "no green link light over moving quotes";
    return nullptr;
  }
  // The report's rows, from the code to the last column shown.
  Rect QuoteRows() {
    const Rect page = PageArea();
    return {page.x, page.y + 32, page.w, 200};
  }

  // 系统 > 退出(&X), and 是 to the question whether to leave: the program ends by itself.
  bool ExitThroughTheMenu() {
    CloseOthers();
    const std::vector<int> titles = MenuTitles();
    if (titles.empty() || !OpenMenu(titles.front()).id) return false;
    Screen().Key("x");
    TopWindow question;
    WaitFor([&] {
      if (!App().Running()) return true;
      for (const TopWindow& w : Others())
        if (w.title == "提示") question = w;
      return question.id != 0;
    }, kPatience);
    Shot("exit-question");
    if (question.id) {
      Screen().Focus(question.id);
      Screen().Key("y");
    }
    return WaitFor([&] { return !App().Running(); }, kPatience);
  }

  std::vector<std::string> m_log;
};

TEST_F(RestartJourneys, ExitThroughTheMenuWritesTheBarLayoutAndTheProgramStartsAgain) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(StartedToReport(false));
  const std::string layout = App().Home() + "/Setting/Zindle.UIstate";
  std::error_code ec;
  const auto before = fs::exists(layout, ec) ? fs::last_write_time(layout, ec) : fs::file_time_type::min();
  ASSERT_TRUE(ExitThroughTheMenu()) << "系统 > 退出, answered 是, left the program running";
  EXPECT_TRUE(fs::exists(layout, ec) && fs::last_write_time(layout, ec) > before)
      << "the main window wrote no bar layout (Setting/Zindle.UIstate) as it closed";
  ExpectNoErrors("exit");
  // The same installation starts again on its report.
  ASSERT_TRUE(StartAgain());
  EXPECT_TRUE(StartedToReport(true)) << "the program started again shows no report";
  Shot("started-again");
  ExpectNoErrors("start again");
}

// The simulator killed and started again under an open chart page, the intraday page of 600038,
// its K-line page and the Shanghai index's page in turn: the terminal logs in again, and the
// page asks again for what it shows and follows the pushes, as one opened after the restart
// would.
TEST_F(RestartJourneys, AChartPageFollowsTheServerAgainAfterItRestarts) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_FALSE(OpenByWizard("600038").empty()) << "600038 typed on the report opened no page";
  const Rect page = PageArea();
  // F5 turns the intraday page to the K-line page; F3 opens the Shanghai index's page.
  for (const auto& [kind, key] : {std::pair{"intraday", ""}, {"K-line", "F5"}, {"Shanghai index", "F3"}}) {
    SCOPED_TRACE(kind);
    if (*key) {
      const std::string before = Caption();
      FocusMain();
      Screen().Key(key);
      ASSERT_TRUE(WaitFor([&] { return Caption() != before; }, kPatience)) << key << " did not open the " << kind << " page";
    }
    ASSERT_TRUE(Moves(page, kPatience)) << "the pushes do not move the " << kind << " page";
    ASSERT_TRUE(ServerRestarted()) << "the terminal did not log in again to the restarted simulator";
    std::string shot = std::string(kind) + "-after-restart";
    std::replace(shot.begin(), shot.end(), ' ', '-');
    Shot(shot);
    Check(nullptr, Moves(page, kPatience),
          std::string("the ") + kind + " page follows the pushes again after the simulator restarted");
  }
  Screen().Key("Escape");
  ExpectNoOtherErrors("a chart page across a restart of the server");
}

// A frame header in the middle of the quotes stream that announces far more than any record
// (50,000,000 bytes, below the frame's own limit): the terminal logs it and reads on, and the
// quotes keep moving. A header that announces a record the protocol may carry, which the
// server then never fills, holds the pushes behind it until the silence limit: the terminal
// logs it, connects again, and the quotes move again.
TEST_F(RestartJourneys, AStreamThatNoRecordEndsIsLoggedAndTheQuotesMoveAgain) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  const Rect rows = QuoteRows();
  ASSERT_TRUE(Moves(rows, kPatience)) << "the report's quotes do not move";
  auto relay = SimBehindRelay(rows);
  ASSERT_TRUE(relay);

  relay->Inject(FrameHeader(50000000));
  ASSERT_TRUE(WaitFor([&] { return relay->Injected(); }, kPatience)) << "the quotes stream brought no record";
  Check(nullptr, WaitFor([&] { return Logged("announced a record of 50000000 bytes"); }, kPatience),
        "the frame of 50,000,000 bytes has its line in the run log");
  Check(nullptr, Moves(rows, kPatience), "the quotes move on behind the frame of 50,000,000 bytes");
  Shot("behind-the-oversized-frame");

  const int links = relay->QuotesLinks();
  relay->Inject(FrameHeader(16u << 20));
  ASSERT_TRUE(WaitFor([&] { return relay->Injected(); }, kPatience)) << "the quotes stream brought no record";
  // The silence limit (50 s) and the connection's watch, which looks every 11 s or so.
  const bool again = WaitFor([&] { return relay->QuotesLinks() > links; }, 50 + 11 + kPatience);
  Check(nullptr, Logged("has left a record unfinished"), "the record that never ends has its line in the run log");
  Check(nullptr, again, "the terminal connects again once the record has not ended within the silence limit");
  Check(nullptr, again && Moves(rows, kPatience), "the quotes move again after the new connection");
  Shot("after-the-unfinished-record");

  SimBackWithoutTheRelay(relay);
  ExpectNoOtherErrors("a stream that no record ends");
}

// A server whose login answer cannot be read (compressed, its stream broken): the terminal
// logs it and the link light turns from green, where the connection stayed open without a
// login under a green light and the quotes stood still. With a good server the program started
// again shows moving quotes under a green light.
TEST_F(RestartJourneys, ALoginAnswerThatCannotBeReadIsNoLink) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  const Rect rows = QuoteRows();
  ASSERT_TRUE(Moves(rows, kPatience)) << "the report's quotes do not move";
  ASSERT_TRUE(WaitFor([&] { return GreenLight(); }, kPatience)) << "no green link light over moving quotes";
  LogLines();
  m_log.clear();
  App().SetSimOptions("--answer garbled");
  ASSERT_TRUE(App().RestartSim());
  Check(nullptr, WaitFor([&] { return Logged("登录应答无法读取"); }, 3 * kPatience),
        "the login answer that cannot be read has its line in the run log");
  Check(nullptr, WaitFor([&] { return !GreenLight(); }, kPatience),
        "the link light is not green while no login has been read");
  Shot("unreadable-login-answer");
  App().SetSimOptions("");
  // The start again writes a run log of its own: the lines of the broken logins stay in the
  // one put aside.
  App().Stop();
  LogLines();
  m_log.clear();
  std::error_code ec;
  const std::string log = App().Home() + "/Setting/runlog.dat";
  fs::rename(log, log + ".garbled", ec);
  ASSERT_TRUE(StartAgain());
  ASSERT_TRUE(BackToReport());
  Check(nullptr, Moves(rows, 3 * kPatience), "the quotes move again from a good server");
  Check(nullptr, GreenLight(), "the link light is green again");
  Shot("good-server-again");
  ExpectNoOtherErrors("a login answer that cannot be read");
}

// The quotes link lost while the other links (info, news, ...) stay up: the link light turns red
// within seconds, where it stayed green while any link lived and the quotes stood still under
// it. Once the quotes link is back and the quotes move, it is green again.
TEST_F(RestartJourneys, TheLinkLightShowsTheQuotesLink) {
  Rect rows;
  auto relay = ReportThroughRelayUnderGreen(rows);
  ASSERT_TRUE(relay);

  const int links = relay->QuotesLinks();
  relay->HoldQuotes(true);
  Check(nullptr, WaitFor([&] { return RedLight(); }, 5), "the link light turns red within seconds of the quotes link's loss");
  Shot("quotes-link-lost");
  // It stays red while the terminal tries the quotes server again and again.
  Settle(12);
  Check(nullptr, RedLight(), "the link light stays red while the quotes link is down and the other links are up");
  Check(nullptr, relay->QuotesLinks() > links, "the terminal tries the quotes server again while it is held");
  relay->HoldQuotes(false);
  const bool back = WaitFor([&] { return GreenLight(); }, 3 * kPatience);
  Check(nullptr, back, "the link light is green again once the quotes link is back");
  Check(nullptr, back && Moves(rows, kPatience), "the quotes move again on the new quotes link");
  Check(nullptr, GreenLight(), "the link light stays green over moving quotes");
  Shot("quotes-link-back");

  SimBackWithoutTheRelay(relay);
  ExpectNoOtherErrors("the quotes link lost under the other links");
}

// A quotes server that hangs with its socket open and sends nothing more, not even the answers
// to what the terminal asks, while the user only watches the report: the quotes stand still, and
// once the terminal, finding the link quiet for the silence limit, has asked the server and gone
// unanswered for the limit again, the link light turns red, where it stayed green over the
// frozen quotes for good. The terminal connects again, and the quotes move on the new link.
TEST_F(RestartJourneys, AServerThatHangsWithItsSocketOpenIsALostLink) {
  Rect rows;
  auto relay = ReportThroughRelayUnderGreen(rows);
  ASSERT_TRUE(relay);

  // The quotes link through the relay settled: the quotes move on it and no other has come.
  int links = 0;
  const bool settled = WaitFor([&] {
    links = relay->QuotesLinks();
    return Moves(rows, 5) && relay->QuotesLinks() == links;
  }, 2 * kPatience);
  ASSERT_TRUE(settled) << "no settled quotes link through the relay";
  relay->MuteQuotes();
  Settle(2);
  Check(nullptr, !Moves(rows, 5), "the quotes stand still behind the hung server");
  // Nobody touches anything. Twice the silence limit (50 s), each ended by the connection's
  // watch, which looks every 11 s or so; the red light lasts until the new link's login, which
  // on loopback may come before a look at it.
  const bool lost = WaitFor([&] { return RedLight() || relay->QuotesLinks() > links; }, 2 * (50 + 11) + kPatience);
  Shot("hung-server");
  Check(nullptr, lost, "the hung server's link is taken as lost (the light turns red, the terminal connects again) "
                       "once it has answered nothing for the silence limit");
  Check(nullptr, Logged("has answered nothing sent to it for"), "the hung server has its line in the run log");
  const bool back = WaitFor([&] { return relay->QuotesLinks() > links && GreenLight(); }, 3 * kPatience);
  Check(nullptr, back, "the terminal connects again and the link light is green again");
  Check(nullptr, back && Moves(rows, kPatience), "the quotes move again on the new link");
  Shot("after-the-hung-server");

  SimBackWithoutTheRelay(relay);
  ExpectNoOtherErrors("a server that hangs with its socket open");
}

TEST_F(RestartJourneys, ALogOutsTerminationClosesAsTheMenuDoes) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(StartedToReport(false));
  const std::string layout = App().Home() + "/Setting/Zindle.UIstate";
  std::error_code ec;
  fs::remove(layout, ec);
  App().Mark();
  ASSERT_EQ(0, ::kill(App().Pid(), SIGTERM));
  ASSERT_TRUE(WaitFor([&] { return !App().Running(); }, kPatience)) << "SIGTERM left the program running";
  EXPECT_TRUE(fs::exists(layout, ec)) << "ended by SIGTERM, the program wrote no bar layout";
  bool said = false;
  for (const std::string& line : App().LogSinceMark()) said |= line.find("收到结束请求") != std::string::npos;
  EXPECT_TRUE(said) << App().RunLogText();
  ExpectNoErrors("SIGTERM");
}

TEST_F(RestartJourneys, ADamagedConnectionSettingsFileIsToldOfAndKeptAside) {
  ASSERT_TRUE(EnsureRunning());
  App().Stop();
  const std::string settings = App().Home() + "/Setting/Communication.ini";
  std::string damaged;
  {
    std::ifstream in(settings, std::ios::binary);
    damaged = std::string(std::istreambuf_iterator<char>(in), {});
  }
  damaged.resize(damaged.size() / 2);  // cut short, as by a power loss while it was written
  std::ofstream(settings, std::ios::binary | std::ios::trunc) << damaged;
  App().Mark();
  ASSERT_TRUE(App().Install(false) && App().Start());
  // The start tells the user before the main window comes.
  TopWindow box;
  WaitFor([&] {
    for (const TopWindow& w : Screen().Windows(App().Pid()))
      if (w.mapped && w.title == "提示") box = w;
    return box.id != 0;
  }, 2 * kPatience);
  Shot("damaged-settings-box");
  ASSERT_NE(0u, box.id) << "nothing told the user that Communication.ini is damaged";
  Screen().Focus(box.id);
  Screen().Key("Return");
  // Without servers to connect to there is no report to wait for: the main window is enough.
  EXPECT_TRUE(WaitForMainWindow([] { return true; }));
  Shot("damaged-settings-started");
  const std::string log = App().RunLogText();
  EXPECT_NE(log.find("Communication.ini 已损坏"), std::string::npos) << log;
  // Kept aside as it was (the start script points its servers at the simulator first).
  std::error_code ec;
  EXPECT_EQ(damaged.size(), fs::file_size(settings + ".damaged", ec)) << "the damaged file was not kept aside";
  // The journeys after this one start on a fresh installation.
  App().Stop();
}

}  // namespace
}  // namespace journeys
