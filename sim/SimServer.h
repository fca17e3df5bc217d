// The provider simulator's server: one listening socket on loopback and its connections,
// served by one poll() loop. Each connection logs in, then runs the script and answers
// records through handlers keyed by record type.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "commlib/wire/FrameReader.h"
#include "core/connections/RequestHeader.h"
#include "sim/SimModule.h"
#include "sim/SimScript.h"

struct SimOptions {
  int port = 0;
  std::map<std::string, std::string> users;  // name -> password; none: the default user
  // How the login is answered: checked against the users, or forced.
  enum Answer { kCheck, kAccept, kRefuse, kRefuseField, kShort, kGarbled, kSilent } answer = kCheck;
  std::string refuseText;
  bool keepAlive = false;
  // The page frame's fields of an accepted login answer: the server identity at 4, the
  // rights word at 10 (the keep-alive bit is its bit 8), and the compressed form. Unless
  // given, the rights word names only the login it answers among the five whose start-up
  // transfers it starts: a word naming the quotes login on every connection would make the
  // terminal run the quotes transfer again at each later login.
  int32_t loginIdentity = 1;
  int loginRights = -1;  // -1: the answered login's own bit
  bool compressLogin = false;
  // A login answer record with bit 15 and this message, sent after the login.
  std::string loginMessage;
  long loginDelayMs = 0;
  // The login answer written one byte at a time, this many milliseconds apart (0: at once).
  long loginTrickleMs = 0;
  bool verbose = false;
  std::vector<SimCommand> script;
  // Options of the registered modules, by name ("--init-seed" -> "7").
  std::map<std::string, std::string> extra;
};

// The user every terminal's installation names; used when no user is given.
inline constexpr char kSimDefaultUser[] = "quelbo";
inline constexpr char kSimDefaultPassword[] = "quelbo";

// The accepted login answer with the page frame's fields (the library reads only its head).
ByteBuffer WriteSimLoginAnswer(const SimOptions& options, WORD type);
// A login answer record whose bit 15 says the login did not complete, with a message.
ByteBuffer WriteSimLoginMessage(WORD type, const std::string& message);

// Little-endian field writers for answers assembled in a byte buffer.
inline void SimPut16(ByteBuffer& r, size_t at, uint32_t n) {
  r[at] = BYTE(n), r[at + 1] = BYTE(n >> 8);
}
inline void SimPut32(ByteBuffer& r, size_t at, uint32_t n) {
  for (int i = 0; i < 4; ++i) r[at + i] = BYTE(n >> (8 * i));
}

using SimClock = std::chrono::steady_clock;

// The interval of the modules that push ("--push-interval", milliseconds 10 to 3600000): left
// as it is when the option is not given; false with the reason for a wrong value.
bool ReadSimPushInterval(const SimOptions& options, std::chrono::milliseconds& interval, std::string& error);

class CSimServer;
class CSimMarket;

class CSimConnection : private CFrameReader::Sink {
 public:
  using Handler = CSimModule::Handler;

  CSimConnection(CSimServer& server, int fd);
  ~CSimConnection() override;

  int Fd() const { return m_fd; }
  bool Closed() const { return m_fd < 0; }
  bool WantsWrite() const { return !m_out.empty(); }
  bool WantsRead() const { return !m_stalled; }
  SimClock::time_point NextDue() const;

  void OnReadable();
  void OnWritable();
  // The peer hung up or the socket failed: a stalled connection reads nothing more, so
  // it is closed here instead of being polled for the same hang-up for ever.
  void OnHangUp();
  void RunDue(SimClock::time_point now);
  // The provider ends the session (its trading day is over): the socket is closed.
  void EndSession(const char* why) { Close(why); }

  // Queues a framed record (compressed above 148 bytes when allowed) at the script's time.
  void SendRecord(ByteBuffer payload, bool compress = true);
  void RunCommand(const SimCommand& command);
  // The connection code of the login (0x0102 quotes, 0x0107 Hong Kong, ...); 0 before it.
  WORD LoginType() const { return m_loginType; }

 private:
  struct Action {
    SimClock::time_point due;
    enum Kind { kWrite, kDrop, kReset } kind;
    ByteBuffer bytes;
  };

  bool OnRecordComplete(ByteBuffer& record) override;
  void OnLogin(const ByteBuffer& record);
  void Schedule(Action::Kind kind, ByteBuffer bytes);
  // Runs the script from line `from` up to its next wait.
  void RunScript(size_t from);
  void Flush();
  void Close(const char* why);

  CSimServer& m_server;
  int m_fd;
  CFrameReader m_reader;
  bool m_loggedIn = false;
  WORD m_loginType = 0;
  bool m_echo = false;
  bool m_closeAfterFlush = false;
  bool m_stalled = false;
  bool m_muted = false;  // what is sent from now on is dropped
  long m_splitNext = -1;
  long m_splitGap = 0;      // milliseconds between the parts of the next split record
  long m_slowMs = 0;        // every record goes out this much after it was due
  size_t m_scriptNext = 0;  // the script line after a wait, when one is pending
  SimClock::time_point m_scriptResumes = SimClock::time_point::max();
  long m_trickleNext = -1;  // gap in milliseconds between the bytes of the next record
  SimClock::time_point m_scriptTime;
  std::deque<Action> m_actions;
  ByteBuffer m_out;
};

class CSimServer {
 public:
  explicit CSimServer(SimOptions options);
  ~CSimServer();

  // Lets every module read its options; false with the first module's reason.
  bool Configure(std::string& error);
  // Binds 127.0.0.1; the port actually bound, or -1.
  int Listen();
  // Serves until the process is stopped.
  void Run();

  const SimOptions& Options() const { return m_options; }
  // A changed password: the user's next login must give it.
  void SetUserPassword(const std::string& user, const std::string& password) { m_options.users[user] = password; }
  // The one market model of this server (SimMarketDay.h), made from the options by
  // Configure (with the default options when Configure has not run).
  CSimMarket& Market();
  const CSimConnection::Handler* FindHandler(WORD type) const;
  void Log(const std::string& line) const;
  // The keys after a request's header that the market model knows, in their order. A count
  // beyond the record takes the keys there; each unknown key and a wrong count get a log line
  // that starts with `what`.
  std::vector<StockKey> ReadKnownKeys(const ByteBuffer& r, const RequestHeader& head, const std::string& what);
  void OnLoggedIn(CSimConnection& connection);
  // Closes every connection: the terminals log in again, to what the market is now.
  void EndSessions(const char* why);

 private:
  void Accept();

  SimOptions m_options;
  int m_listen = -1;
  SimClock::time_point m_acceptResumes{};  // a failed accept rests the listener until then
  std::vector<std::unique_ptr<CSimConnection>> m_connections;
  std::map<WORD, CSimConnection::Handler> m_handlers;
  std::vector<std::unique_ptr<CSimModule>> m_modules;
  std::unique_ptr<CSimMarket> m_market;
};
