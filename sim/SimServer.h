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
#include "sim/SimModule.h"
#include "sim/SimScript.h"

struct SimOptions {
  int port = 0;
  std::map<std::string, std::string> users;  // name -> password
  // How the login is answered: checked against the users, or forced.
  enum Answer { kCheck, kAccept, kRefuse, kRefuseField, kShort, kGarbled, kSilent } answer = kCheck;
  std::string refuseText;
  bool keepAlive = false;
  long loginDelayMs = 0;
  bool verbose = false;
  std::vector<SimCommand> script;
  // Options of the registered modules, by name ("--init-seed" -> "7").
  std::map<std::string, std::string> extra;
};

using SimClock = std::chrono::steady_clock;

class CSimServer;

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

  // Queues a framed record (compressed above 148 bytes when allowed) at the script's time.
  void SendRecord(ByteBuffer payload, bool compress = true);
  void RunCommand(const SimCommand& command);

 private:
  struct Action {
    SimClock::time_point due;
    enum Kind { kWrite, kDrop } kind;
    ByteBuffer bytes;
  };

  bool OnRecordComplete(ByteBuffer& record) override;
  void OnLogin(const ByteBuffer& record);
  void Schedule(Action::Kind kind, ByteBuffer bytes);
  void Flush();
  void Close(const char* why);

  CSimServer& m_server;
  int m_fd;
  CFrameReader m_reader;
  bool m_loggedIn = false;
  bool m_echo = false;
  bool m_closeAfterFlush = false;
  bool m_stalled = false;
  long m_splitNext = -1;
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
  const CSimConnection::Handler* FindHandler(WORD type) const;
  void Log(const std::string& line) const;
  void OnLoggedIn(CSimConnection& connection);

 private:
  void Accept();

  SimOptions m_options;
  int m_listen = -1;
  std::vector<std::unique_ptr<CSimConnection>> m_connections;
  std::map<WORD, CSimConnection::Handler> m_handlers;
  std::vector<std::unique_ptr<CSimModule>> m_modules;
};
