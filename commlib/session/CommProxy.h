// The proxy of one connection, as the transport keeps it while it asks the proxy for a tunnel
// (or, for the HTTP tunnel, for the whole connection).
#pragma once

#include <string>

struct CommProxy {
  std::string user;
  std::string password;
  std::string address;  // the proxy's own address and port
  int port = 0;
  int kind = 0;         // PROXY_... (commlib/wire/ProxyHandshake.h)
  std::string name;     // the entry's name, when it came from a named entry
};
