// The handshakes by which a connection asks a proxy for a tunnel to its server (SOCKS 4 and
// 4A, SOCKS 5 with user and password, HTTP CONNECT with Basic authentication), the replies
// that grant or refuse it, and the request that carries one record through the HTTP tunnel.
// Ports and addresses go in network byte order.
//
// HTTP tunnel framing (proxy kinds 3 and 4). Each record that the connection sends, framed as
// on a direct link ("0419" + length + payload, the login included), is the body of one
// request:
//   POST http://<server>:<port>/ HTTP/1.1\r\n
//   Host: <server>:<port>\r\n
//   Proxy-Connection: Keep-Alive\r\n
//   Content-Type: application/octet-stream\r\n
//   Content-Length: <frame length>\r\n
//   [Proxy-Authorization: Basic <Base64 of user:password>\r\n]
//   \r\n
//   <frame>
// and each record that the server sends comes back as the body of one response whose
// Content-Length is 8 + the record length (the frame header, then the record).
#pragma once

#include <string>
#include <string_view>

#include "commlib/wire/WireRecords.h"

// Proxy kinds as the settings number them.
//
// The two SOCKS 4 kinds mean what their labels say: "Socks4" (0) sends an address only,
// resolving a server name here, and "Socks4A" (5) hands a server name to the proxy in the 4A
// form (address 0.0.0.1, user ID, 0, name, 0). Both send the proxy user as the user ID; a
// dotted server address goes out as those four bytes under either kind.
enum : int {
  PROXY_SOCKS4 = 0,        // "Socks4": the server's name is resolved here
  PROXY_HTTP_CONNECT = 1,  // "HTTP<Connect>"
  PROXY_SOCKS5 = 2,        // "Socks5"
  PROXY_HTTP_TUNNEL = 3,   // "HTTP<Get>"
  PROXY_HTTP_TUNNEL2 = 4,  // no label; the tunnel as well
  PROXY_SOCKS4A = 5,       // "Socks4A": a server name is passed to the proxy
};
inline bool IsHttpTunnelKind(int kind) { return kind == PROXY_HTTP_TUNNEL || kind == PROXY_HTTP_TUNNEL2; }

// 0 and the 4 bytes for digits with exactly three dots (each part kept as its low byte);
// 1 for any other text.
int ParseDottedAddress(const char* text, BYTE address[4]);

// 04 01 port address, the user ID, 00; with a host name the address is 0.0.0.1 and the
// name and 00 follow (the 4A form).
ByteBuffer WriteSocks4Request(const BYTE address[4], WORD port, std::string_view userId,
                              std::string_view hostName = {});
// 05 01 00 without a password, 05 02 02 00 with one.
ByteBuffer WriteSocks5Greeting(bool withPassword);
// 01, user length, user, password length, password (each cut at 255 bytes).
ByteBuffer WriteSocks5Auth(std::string_view user, std::string_view password);
// 05 01 00, then 01 and the address for a dotted server address, else 03, length and name;
// then the port.
ByteBuffer WriteSocks5Connect(std::string_view server, WORD port);
// The CONNECT request; with a user, Basic authentication with user:password.
std::string WriteHttpConnectRequest(std::string_view server, int port, std::string_view user,
                                    std::string_view password);
// One record through the HTTP tunnel: the request head, then the frame.
ByteBuffer WriteHttpTunnelRequest(std::string_view server, int port, std::string_view user,
                                  std::string_view password, const ByteBuffer& frame);

// A proxy's answer to one step of a handshake.
struct ProxyReply {
  enum Verdict { kIncomplete, kGranted, kRefused } verdict = kIncomplete;
  size_t length = 0;       // bytes the reply takes (granted or refused)
  int code = 0;            // SOCKS reply code or method, HTTP status
  std::string statusLine;  // HTTP: the first line
};
// SOCKS 4: 8 bytes, granted with 0x5A.
ProxyReply ReadSocks4Reply(const BYTE* data, size_t length);
// SOCKS 5 method choice (2 bytes): granted for 00, or 02 when a password can be given.
ProxyReply ReadSocks5MethodReply(const BYTE* data, size_t length, bool havePassword);
// SOCKS 5 authentication status (2 bytes): granted for 0.
ProxyReply ReadSocks5AuthReply(const BYTE* data, size_t length);
// SOCKS 5 connect reply (05 code 00 type address port): granted for code 0.
ProxyReply ReadSocks5ConnectReply(const BYTE* data, size_t length);
// HTTP CONNECT: the whole header up to the empty line; granted when it holds
// "Connection established" after its first byte. A header that grows past the limit
// without ending is refused.
ProxyReply ReadHttpConnectReply(const BYTE* data, size_t length);

// The failed notice's text for a refused tunnel: the general refusal, "reason:", the reply
// read as a zero-terminated text (at most the first kReasonLimit bytes, trailing line ends
// dropped), then the specific text, if any, after a space.
inline constexpr size_t kReasonLimit = 200;
std::string ProxyFailureText(const BYTE* reply, size_t length, std::string_view specific);
inline constexpr size_t kProxyHeaderLimit = 16384;
