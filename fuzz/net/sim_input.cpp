// The simulator's own input and a hostile client of it. The first byte picks: a script file
// (parsed, then run on a connection whose other end reads what it writes); a client of the
// quotes port (a login, then any records, in pieces); a client of the web port (any request).
// The servers run on a thread of their own for the whole run, the way quelbo-sim runs them;
// each input is one connection, given a moment for its answers and then closed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

#include "fuzz/FuzzNet.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"
#include "sim/SimScript.h"
#include "sim/SimServer.h"

namespace {

int FreePort() {
  int port = 0;
  ::close(fuzz::ListenOnLoopback(&port));
  return port;
}

struct RunningSim {
  int quotes = -1, http = -1;
  RunningSim() {
    SimOptions o;
    o.answer = SimOptions::kAccept;
    http = FreePort();
    o.extra["--http-port"] = std::to_string(http);
    auto* server = new CSimServer(o);
    std::string error;
    if (!server->Configure(error)) {
      std::fprintf(stderr, "sim_input: %s\n", error.c_str());
      __builtin_trap();
    }
    quotes = server->Listen();
    std::thread([server] { server->Run(); }).detach();
  }
};

// Reads what arrives until the peer is quiet for `quietMs` or closes; false once it closed.
bool ReadUntilQuiet(int fd, int quietMs) {
  char buffer[65536];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, quietMs) <= 0) return true;
    if (::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) <= 0) return false;
  }
}

void ClientOf(int port, const uint8_t* data, size_t size, size_t nPiece) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(uint16_t(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    bool open = true;
    for (size_t at = 0; open && at < size;) {
      const ssize_t n = ::send(fd, data + at, std::min(nPiece, size - at), MSG_NOSIGNAL);
      if (n <= 0) break;
      at += size_t(n);
      open = ReadUntilQuiet(fd, 0);
    }
    ::shutdown(fd, SHUT_WR);
    if (open) ReadUntilQuiet(fd, 30);
  }
  ::close(fd);
}

void RunScript(const std::string& text) {
  std::vector<SimCommand> commands;
  std::string error;
  if (!ParseSimScript(text, commands, error)) return;
  static CSimServer* idle = new CSimServer(SimOptions());
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair) != 0) return;
  {
    CSimConnection connection(*idle, pair[0]);
    for (const SimCommand& command : commands) {
      connection.RunCommand(command);
      // Everything scheduled is due: the script's delays pass at once.
      for (int turn = 0; turn < 64 && !connection.Closed(); ++turn) {
        connection.RunDue(SimClock::now() + std::chrono::hours(24 * 365));
        if (connection.WantsWrite()) connection.OnWritable();
        ReadUntilQuiet(pair[1], 0);
        if (!connection.WantsWrite() && connection.NextDue() == SimClock::time_point::max()) break;
      }
    }
  }
  ::close(pair[1]);
}

}  // namespace

QUELBO_FUZZ_TARGET(sim_input)(const uint8_t* data, size_t size) {
  fuzz::Home();
  static RunningSim* sim = new RunningSim;
  fuzz::Input in{data, size};
  const uint8_t kind = in.Byte();
  const size_t nPiece = size_t(in.Byte()) + 1;
  switch (kind % 3) {
    case 0: RunScript(std::string(reinterpret_cast<const char*>(in.data), in.size)); break;
    case 1: ClientOf(sim->quotes, in.data, in.size, nPiece); break;
    default: ClientOf(sim->http, in.data, in.size, nPiece); break;
  }
  return 0;
}
