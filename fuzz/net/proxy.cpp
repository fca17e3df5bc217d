// Proxy replies: the input is what a SOCKS 4, SOCKS 5 or HTTP proxy answers, read by every
// step of the handshakes and made into the failure text.
#include <cstdint>

#include "commlib/wire/ProxyHandshake.h"

#include "fuzz/FuzzTarget.h"

QUELBO_FUZZ_TARGET(proxy)(const uint8_t* data, size_t size) {
  const ProxyReply replies[] = {
      ReadSocks4Reply(data, size),        ReadSocks5MethodReply(data, size, true),
      ReadSocks5MethodReply(data, size, false), ReadSocks5AuthReply(data, size),
      ReadSocks5ConnectReply(data, size), ReadHttpConnectReply(data, size),
  };
  for (const ProxyReply& r : replies)
    if (r.length > size) __builtin_trap();  // a reply never takes more than arrived
  ProxyFailureText(data, size, "specific");
  return 0;
}
