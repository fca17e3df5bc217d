/*
 * Builds the requests a client sends to a SOCKS4, SOCKS5 or HTTP proxy and judges the answers. The
 * writers return complete messages and do no sending themselves. The readers look at the bytes
 * received so far: too few give a default ProxyReply, so the caller can try again with more,
 * otherwise Decided fills in the verdict, the bytes covered and the proxy's code. For SOCKS5 the
 * order is greeting, method reply, the password exchange if the proxy chose it, then connect.
 */
#include "commlib/wire/ProxyHandshake.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "commlib/session/ProxyTexts.h"
#include "commlib/wire/Base64Codec.h"

namespace {

// High byte first, as SOCKS expects: port 1080 (0x0438) is written as 04 38.
void PutPort(ByteBuffer& out, WORD port) {
  out.push_back(static_cast<BYTE>(port >> 8));
  out.push_back(static_cast<BYTE>(port & 0xFF));
}

void PutText(ByteBuffer& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// Returns a whole header line with its line break, ready to append before the empty line; user "u"
// with password "p" becomes "dTpw".
std::string BasicCredentials(std::string_view user, std::string_view password) {
  std::string plain = std::string(user) + ":" + std::string(password);
  std::string text;
  Base64Codec().EncodeToText(reinterpret_cast<const BYTE*>(plain.data()), plain.size(), text);
  return "Proxy-Authorization: Basic " + text + "\r\n";
}

ProxyReply Decided(bool granted, size_t length, int code) {
  ProxyReply reply;
  reply.verdict = granted ? ProxyReply::kGranted : ProxyReply::kRefused;
  reply.length = length;
  reply.code = code;
  return reply;
}

}  // namespace

// Returns 0 for a dotted address and 1 for anything else, such as a host name; address is written
// only in the first case.
int ParseDottedAddress(const char* text, BYTE address[4]) {
  if (!text || !*text) return 1;
  int dots = 0;
  for (const char* p = text; *p; ++p) {
    if (*p == '.') {
      ++dots;
    } else if (*p < '0' || *p > '9') {
      return 1;
    }
  }
  if (dots != 3) return 1;
  // The second pass can rely on the first: the text holds nothing but digits and exactly three
  // dots.
  const char* p = text;
  for (int i = 0; i < 4; ++i) {
    unsigned value = 0;
    while (*p >= '0' && *p <= '9') value = value * 10 + static_cast<unsigned>(*p++ - '0');
    address[i] = static_cast<BYTE>(value & 0xFF);
    if (*p == '.') ++p;
  }
  return 0;
}

ByteBuffer WriteSocks4Request(const BYTE address[4], WORD port, std::string_view userId,
                              std::string_view hostName) {
  // Sized at once: the request's whole length is known.
  ByteBuffer out;
  // Nine fixed bytes: version, command, two for the port, four for the address and the zero after
  // the user id.
  out.reserve(9 + userId.size() + (hostName.empty() ? 0 : hostName.size() + 1));
  out.push_back(4);
  out.push_back(1);
  PutPort(out, port);
  if (hostName.empty()) {
    out.insert(out.end(), address, address + 4);
  } else {
    out.insert(out.end(), {0, 0, 0, 1});
  }
  PutText(out, userId);
  out.push_back(0);
  if (!hostName.empty()) {
    PutText(out, hostName);
    out.push_back(0);
  }
  return out;
}

ByteBuffer WriteSocks5Greeting(bool withPassword) {
  // Version, number of methods, then the methods: 2 is user name and password, 0 is no
  // authentication.
  return withPassword ? ByteBuffer{5, 2, 2, 0} : ByteBuffer{5, 1, 0};
}

ByteBuffer WriteSocks5Auth(std::string_view user, std::string_view password) {
  // Both lengths travel in a single byte, so longer texts are cut to 255 to keep the length bytes
  // in step with the text.
  user = user.substr(0, 255);
  password = password.substr(0, 255);
  ByteBuffer out;
  out.reserve(3 + user.size() + password.size());
  out.push_back(1);
  out.push_back(static_cast<BYTE>(user.size()));
  PutText(out, user);
  out.push_back(static_cast<BYTE>(password.size()));
  PutText(out, password);
  return out;
}

ByteBuffer WriteSocks5Connect(std::string_view server, WORD port) {
  ByteBuffer out;
  out.reserve(7 + std::min<size_t>(server.size(), 255));
  out.insert(out.end(), {5, 1, 0});
  // ParseDottedAddress reads up to a zero byte, which a string_view does not guarantee; hence the
  // copy.
  std::string text(server);
  BYTE address[4];
  if (ParseDottedAddress(text.c_str(), address) == 0) {
    out.push_back(1);
    out.insert(out.end(), address, address + 4);
  } else {
    server = server.substr(0, 255);
    // Address type 3 is a name preceded by its length byte; type 1 above is four bare address
    // bytes.
    out.push_back(3);
    out.push_back(static_cast<BYTE>(server.size()));
    PutText(out, server);
  }
  PutPort(out, port);
  return out;
}

std::string WriteHttpConnectRequest(std::string_view server, int port, std::string_view user,
                                    std::string_view password) {
  std::string host = std::string(server) + ":" + std::to_string(port);
  std::string request = "CONNECT " + host + " HTTP/1.0\r\nHost: " + host +
                        "\r\nProxy-Connection: Keep-Alive\r\n";
  // An empty user name means no authorization line at all, even if a password was given.
  if (!user.empty()) request += BasicCredentials(user, password);
  return request + "\r\n";
}

ByteBuffer WriteHttpTunnelRequest(std::string_view server, int port, std::string_view user,
                                  std::string_view password, const ByteBuffer& frame) {
  std::string host = std::string(server) + ":" + std::to_string(port);
  std::string head = "POST http://" + host + "/ HTTP/1.1\r\nHost: " + host +
                     "\r\nProxy-Connection: Keep-Alive\r\nContent-Type: application/octet-stream\r\n"
                     "Content-Length: " + std::to_string(frame.size()) + "\r\n";
  if (!user.empty()) head += BasicCredentials(user, password);
  head += "\r\n";
  ByteBuffer out(head.begin(), head.end());
  // The frame follows the empty line unchanged and may hold zero bytes; Content-Length counts the
  // frame alone, not the header.
  out.insert(out.end(), frame.begin(), frame.end());
  return out;
}

ProxyReply ReadSocks4Reply(const BYTE* data, size_t length) {
  if (length < 8) return {};
  // 0x5A is the SOCKS4 code for a granted request.
  return Decided(data[1] == 0x5A, 8, data[1]);
}

ProxyReply ReadSocks5MethodReply(const BYTE* data, size_t length, bool havePassword) {
  if (length < 2) return {};
  // Method 2 is accepted only with a password at hand, since the password exchange must follow;
  // 0xFF, no acceptable method, ends up refused.
  bool granted = data[0] == 5 && (data[1] == 0 || (data[1] == 2 && havePassword));
  return Decided(granted, 2, data[1]);
}

ProxyReply ReadSocks5AuthReply(const BYTE* data, size_t length) {
  if (length < 2) return {};
  return Decided(data[1] == 0, 2, data[1]);
}

ProxyReply ReadSocks5ConnectReply(const BYTE* data, size_t length) {
  // Five bytes are needed before the size is known, because data[4] holds the name length for
  // address type 3.
  if (length < 5) return {};
  size_t address;
  switch (data[3]) {
    case 1: address = 4; break;
    case 3: address = 1 + size_t{data[4]}; break;
    case 4: address = 16; break;
    default: return Decided(false, length, data[1]);  // unreadable: nothing after it is ours
  }
  // Four leading bytes, the address and two port bytes: 10 for IPv4, 22 for IPv6, and 4 + 12 + 2 =
  // 18 for a name of 11 characters.
  size_t total = 4 + address + 2;
  if (length < total) return {};
  return Decided(data[0] == 5 && data[1] == 0, total, data[1]);
}

ProxyReply ReadHttpConnectReply(const BYTE* data, size_t length) {
  std::string_view text(reinterpret_cast<const char*>(data), length);
  size_t end = text.find("\r\n\r\n");
  if (end == std::string_view::npos) {
    // Without this limit a peer that never sends an empty line would keep the handshake waiting
    // for more.
    if (length < kProxyHeaderLimit) return {};
    ProxyReply reply = Decided(false, length, 0);
    // If there is no line break, find gives npos and the minimum becomes 256, which substr
    // shortens to the text available.
    reply.statusLine = std::string(text.substr(0, std::min(text.find("\r\n"), size_t{256})));
    return reply;
  }
  std::string_view header = text.substr(0, end + 4);
  size_t found = header.find("Connection established");
  int status = 0;
  // The status digits start at offset 9, after "HTTP/1.0 ". They are passed on as the code, while
  // the phrase found above decides the verdict.
  if (header.size() > 9) std::sscanf(std::string(header.substr(9, 3)).c_str(), "%d", &status);
  ProxyReply reply = Decided(found != std::string_view::npos && found >= 1, header.size(), status);
  reply.statusLine = std::string(header.substr(0, header.find("\r\n")));
  return reply;
}

std::string ProxyFailureText(const BYTE* reply, size_t length, std::string_view specific) {
  std::string text = std::string(kProxyRefusedText) + kProxyReasonText;
  size_t n = 0;
  // The proxy's own words end at a zero byte or at kReasonLimit, and line breaks at their end are
  // dropped. A null reply adds nothing, and the fixed text still comes back.
  const size_t limit = std::min(length, kReasonLimit);
  while (reply && n < limit && reply[n]) ++n;
  while (n > 0 && (reply[n - 1] == '\r' || reply[n - 1] == '\n')) --n;
  if (n) text.append(reinterpret_cast<const char*>(reply), n);
  if (!specific.empty()) {
    text += ' ';
    text += specific;
  }
  return text;
}
