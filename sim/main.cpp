// quelbo-sim: plays the provider's servers on loopback for the terminal and its tests.
//
//   quelbo-sim [--port N] [--user NAME:PASSWORD]... [--users FILE] [--keepalive]
//              [--answer check|accept|refuse|refuse-field|short|garbled|silent]
//              [--refuse-text TEXT] [--login-delay MS] [--login-trickle MS] [--script FILE] [--verbose]
//              [--login-id N] [--login-rights N] [--login-message TEXT] [--compress-login]
//              [options of the service modules, see their sources]
//   quelbo-sim --write-setting DIR
//
// With --port 0 (the default) a free port is chosen; the port is printed on stdout as
// "port N" once the server listens. Without --user and --users the default user
// quelbo:quelbo logs in, the user every installation names.
//
// --write-setting writes the installation's hkstatic.dat and broker.ini of the default market
// (seed 1) into DIR and ends: home/Setting ships them, so that the terminal's Hong Kong tables
// name the simulator's securities and brokers.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "sim/SimMarketDay.h"
#include "sim/SimServer.h"

namespace {

int Usage(const char* error) {
  fprintf(stderr, "quelbo-sim: %s\n", error);
  return 2;
}

int WriteSettingFiles(const std::string& dir) {
  const CSimUniverse universe(1, 20240102);
  for (const auto& [name, bytes] : {std::make_pair(std::string("hkstatic.dat"), SimHKStaticFile(universe)),
                                    std::make_pair(std::string("broker.ini"), SimBrokerIni())}) {
    const std::string path = dir + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    const bool written = f && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f) fclose(f);
    if (!written) return Usage(("cannot write " + path).c_str());
  }
  return 0;
}

bool AddUser(SimOptions& o, const std::string& entry) {
  size_t colon = entry.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  o.users[entry.substr(0, colon)] = entry.substr(colon + 1);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  SimOptions o;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (arg == "--keepalive") {
      o.keepAlive = true;
    } else if (arg == "--compress-login") {
      o.compressLogin = true;
    } else if (arg == "--verbose") {
      o.verbose = true;
    } else if (!(v = value())) {
      return Usage(("missing value or unknown option: " + arg).c_str());
    } else if (arg == "--write-setting") {
      return WriteSettingFiles(v);
    } else if (arg == "--port") {
      o.port = atoi(v);
    } else if (arg == "--user") {
      if (!AddUser(o, v)) return Usage("--user takes NAME:PASSWORD");
    } else if (arg == "--users") {
      std::string text, line;
      if (!ReadSimFile(v, text)) return Usage("cannot read the users file");
      std::istringstream lines(text);
      while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] != '#' && !AddUser(o, line))
          return Usage(("bad users line: " + line).c_str());
      }
    } else if (arg == "--answer") {
      static const std::pair<const char*, SimOptions::Answer> kinds[] = {
          {"check", SimOptions::kCheck},   {"accept", SimOptions::kAccept},
          {"refuse", SimOptions::kRefuse}, {"refuse-field", SimOptions::kRefuseField},
          {"short", SimOptions::kShort},   {"garbled", SimOptions::kGarbled},
          {"silent", SimOptions::kSilent}};
      bool found = false;
      for (auto& [name, kind] : kinds)
        if (!strcmp(name, v)) o.answer = kind, found = true;
      if (!found) return Usage("unknown --answer kind");
    } else if (arg == "--refuse-text") {
      o.refuseText = v;
    } else if (arg == "--login-id") {
      o.loginIdentity = static_cast<int32_t>(strtol(v, nullptr, 0));
    } else if (arg == "--login-rights") {
      o.loginRights = static_cast<WORD>(strtoul(v, nullptr, 0));  // every login alike
    } else if (arg == "--login-message") {
      o.loginMessage = v;
    } else if (arg == "--login-delay") {
      o.loginDelayMs = atol(v);
    } else if (arg == "--login-trickle") {
      o.loginTrickleMs = atol(v);
    } else if (arg == "--script") {
      std::string text, error;
      if (!ReadSimFile(v, text)) return Usage("cannot read the script file");
      if (!ParseSimScript(text, o.script, error)) return Usage(error.c_str());
    } else if (IsSimModuleOption(arg)) {
      o.extra[arg] = v;
    } else {
      return Usage(("unknown option: " + arg).c_str());
    }
  }

  signal(SIGPIPE, SIG_IGN);
  CSimServer server(o);
  std::string error;
  if (!server.Configure(error)) return Usage(error.c_str());
  int port = server.Listen();
  if (port < 0) return Usage("cannot listen on the port");
  printf("port %d\n", port);
  fflush(stdout);
  server.Run();
  return 0;
}
