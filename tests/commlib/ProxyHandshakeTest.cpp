// Proxy handshake messages byte for byte, the replies that grant or refuse a tunnel, and the
// reading of records out of the HTTP tunnel's responses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commlib/wire/HttpRequest.h"
#include "commlib/session/ProxyTexts.h"
#include "commlib/wire/ProxyHandshake.h"

namespace {

ByteBuffer BytesOf(std::string_view s) { return ByteBuffer(s.begin(), s.end()); }

TEST(ProxyHandshake, DottedAddresses) {
  struct Case {
    const char* text;
    int result;
    BYTE bytes[4];
  } cases[] = {
      {"10.1.2.3", 0, {10, 1, 2, 3}},
      {"127.0.0.1", 0, {127, 0, 0, 1}},
      {"1.2.3.260", 0, {1, 2, 3, 4}},  // each part keeps its low byte
      {"1.2.3", 1, {}},
      {"1.2.3.4.5", 1, {}},
      {"host.example.com", 1, {}},
      {"", 1, {}},
  };
  for (const auto& c : cases) {
    BYTE got[4] = {};
    EXPECT_EQ(c.result, ParseDottedAddress(c.text, got)) << c.text;
    if (c.result == 0) {
      EXPECT_EQ(0, std::memcmp(c.bytes, got, 4)) << c.text;
    }
  }
}

TEST(ProxyHandshake, RequestsByteForByte) {
  BYTE ip[4] = {10, 1, 2, 3};
  struct Case {
    const char* name;
    ByteBuffer got, expected;
  } cases[] = {
      {"socks4", WriteSocks4Request(ip, 8001, "u"), {4, 1, 0x1F, 0x41, 10, 1, 2, 3, 'u', 0}},
      {"socks4a name", WriteSocks4Request(ip, 8001, "u", "qs"),
       {4, 1, 0x1F, 0x41, 0, 0, 0, 1, 'u', 0, 'q', 's', 0}},
      {"socks5 greeting", WriteSocks5Greeting(false), {5, 1, 0}},
      {"socks5 greeting, password", WriteSocks5Greeting(true), {5, 2, 2, 0}},
      {"socks5 auth", WriteSocks5Auth("ab", "xyz"), {1, 2, 'a', 'b', 3, 'x', 'y', 'z'}},
      {"socks5 connect by address", WriteSocks5Connect("10.1.2.3", 8001), {5, 1, 0, 1, 10, 1, 2, 3, 0x1F, 0x41}},
      {"socks5 connect by name", WriteSocks5Connect("qs", 80), {5, 1, 0, 3, 2, 'q', 's', 0, 80}},
      {"connect", BytesOf(WriteHttpConnectRequest("q.cn", 8001, "", "")),
       BytesOf("CONNECT q.cn:8001 HTTP/1.0\r\nHost: q.cn:8001\r\nProxy-Connection: Keep-Alive\r\n\r\n")},
      {"connect with user", BytesOf(WriteHttpConnectRequest("q.cn", 8001, "Aladdin", "open sesame")),
       BytesOf("CONNECT q.cn:8001 HTTP/1.0\r\nHost: q.cn:8001\r\nProxy-Connection: Keep-Alive\r\n"
             "Proxy-Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n\r\n")},
      {"tunnel", WriteHttpTunnelRequest("q.cn", 8001, "", "", ByteBuffer{'0', '4', '1', '9', 1, 0, 0, 0, 7}),
       BytesOf(std::string("POST http://q.cn:8001/ HTTP/1.1\r\nHost: q.cn:8001\r\nProxy-Connection: Keep-Alive\r\n"
                         "Content-Type: application/octet-stream\r\nContent-Length: 9\r\n\r\n0419\x01\0\0\0\x07",
                         150))},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, c.got) << c.name;
}

TEST(ProxyHandshake, Replies) {
  auto verdict = [](ProxyReply r) { return r.verdict; };
  const BYTE granted4[] = {0, 0x5A, 0, 0, 0, 0, 0, 0}, refused4[] = {0, 0x5B, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(ProxyReply::kGranted, verdict(ReadSocks4Reply(granted4, 8)));
  EXPECT_EQ(ProxyReply::kRefused, verdict(ReadSocks4Reply(refused4, 8)));
  EXPECT_EQ(ProxyReply::kIncomplete, verdict(ReadSocks4Reply(granted4, 7)));

  const BYTE none[] = {5, 0}, password[] = {5, 2}, noMethod[] = {5, 0xFF};
  EXPECT_EQ(ProxyReply::kGranted, verdict(ReadSocks5MethodReply(none, 2, false)));
  EXPECT_EQ(ProxyReply::kGranted, verdict(ReadSocks5MethodReply(password, 2, true)));
  EXPECT_EQ(ProxyReply::kRefused, verdict(ReadSocks5MethodReply(password, 2, false)));
  EXPECT_EQ(ProxyReply::kRefused, verdict(ReadSocks5MethodReply(noMethod, 2, true)));

  // The connect reply is as long as its bound address says; what follows is the server's.
  const BYTE byName[] = {5, 0, 0, 3, 2, 'p', 'x', 0, 80, '0', '4'};
  ProxyReply r = ReadSocks5ConnectReply(byName, sizeof byName);
  EXPECT_EQ(ProxyReply::kGranted, r.verdict);
  EXPECT_EQ(9u, r.length);
  EXPECT_EQ(ProxyReply::kIncomplete, verdict(ReadSocks5ConnectReply(byName, 8)));
  const BYTE refused5[] = {5, 5, 0, 1, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(ProxyReply::kRefused, verdict(ReadSocks5ConnectReply(refused5, sizeof refused5)));

  struct Case {
    std::string reply;
    ProxyReply::Verdict verdict;
  } http[] = {
      {"HTTP/1.0 200 Connection established\r\n\r\n", ProxyReply::kGranted},
      {"HTTP/1.1 200 OK\r\n\r\n", ProxyReply::kRefused},
      {"HTTP/1.0 407 Proxy Authentication Required\r\n\r\n", ProxyReply::kRefused},
      {"HTTP/1.0 200 Connection established\r\n", ProxyReply::kIncomplete},
  };
  for (const auto& c : http) {
    EXPECT_EQ(c.verdict, ReadHttpConnectReply(reinterpret_cast<const BYTE*>(c.reply.data()), c.reply.size()).verdict)
        << c.reply;
  }
  std::string withData = "HTTP/1.0 200 Connection established\r\nVia: p\r\n\r\n0419";
  r = ReadHttpConnectReply(reinterpret_cast<const BYTE*>(withData.data()), withData.size());
  EXPECT_EQ(withData.size() - 4, r.length);
  EXPECT_EQ("HTTP/1.0 200 Connection established", r.statusLine);
}

// A tunnel response carrying a record (Content-Length = 8 + record length).
std::string Response(const std::string& record) {
  std::string frame = "0419" + std::string(4, '\0') + record;
  frame[4] = static_cast<char>(record.size());
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(frame.size()) +
         "\r\n\r\n" + frame;
}

std::vector<std::string> ReadAll(CHttpTunnelReader& reader, const std::string& bytes) {
  reader.Feed(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
  std::vector<std::string> out;
  ByteBuffer record;
  while (reader.Next(record)) out.emplace_back(record.begin(), record.end());
  return out;
}

TEST(ProxyHandshake, FailureTexts) {
  const std::string head = std::string(kProxyRefusedText) + kProxyReasonText;
  const std::string longReply(300, 'x');
  struct Case {
    const char* name;
    std::string reply;
    const char* specific;
    std::string text;
  } cases[] = {
      {"SOCKS 4 reply starts with zero", std::string("\0\x5B\0\0", 4), "", head},
      {"specific text after a space", std::string("\0\x5B", 2), "why", head + " why"},
      {"HTTP reply, line ends dropped", "HTTP/1.1 200 OK\r\n\r\n", "", head + "HTTP/1.1 200 OK"},
      {"no zero byte: bounded", longReply, "", head + std::string(kReasonLimit, 'x')},
      {"stops at the first zero", std::string("ab\0cd", 5), "", head + "ab"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.text, ProxyFailureText(reinterpret_cast<const BYTE*>(c.reply.data()), c.reply.size(), c.specific))
        << c.name;
  }
  EXPECT_EQ(head, ProxyFailureText(nullptr, 5, ""));
}

TEST(HttpTunnelReader, RecordsOutOfResponses) {
  using V = std::vector<std::string>;
  struct Case {
    const char* name;
    std::vector<std::string> reads;
    V records;
  } cases[] = {
      {"content length 20 carries 12 bytes", {Response("abcdefghijkl")}, {"abcdefghijkl"}},
      {"two in one read", {Response("first") + Response("second")}, {"first", "second"}},
      {"keep-alive answer", {Response(std::string("\x05\x09\0\0", 4))}, {std::string("\x05\x09\0\0", 4)}},
      {"split everywhere", {"HTT", "P/1.1 200 OK\r\nContent-Len", "gth: 11\r\n\r", "\n0419\x03", std::string("\0\0\0ab", 5), "c"},
       {"abc"}},
      {"no content length: only that response goes",
       {"HTTP/1.1 200 OK\r\nServer: x\r\n\r\n" + Response("kept")}, {"kept"}},
      {"content length below 8: only that response goes",
       {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nxyz" + Response("kept")}, {"kept"}},
      {"header names are case-blind, values trimmed",
       {std::string("HTTP/1.1 200 OK\r\nX-A: 1\r\ncontent-LENGTH:   10\r\n\r\n0419\x02\0\0\0ok", 59)}, {"ok"}},
      {"a new response drops an unfinished header", {"HTTP/1.1 200 OK\r\nContent-Le", Response("fresh")}, {"fresh"}},
  };
  for (const auto& c : cases) {
    CHttpTunnelReader reader;
    V got;
    for (const auto& read : c.reads)
      for (auto& r : ReadAll(reader, read)) got.push_back(r);
    EXPECT_EQ(c.records, got) << c.name;
    EXPECT_EQ(0u, reader.Buffered()) << c.name;
  }
}

TEST(HttpTunnelReader, WaitsForTheWholeBodyAndDropsGarbage) {
  CHttpTunnelReader reader;
  std::string response = Response("0123456789");
  EXPECT_TRUE(ReadAll(reader, response.substr(0, response.size() - 1)).empty());
  EXPECT_EQ(18u, reader.Expected());
  EXPECT_EQ(std::vector<std::string>{"0123456789"}, ReadAll(reader, response.substr(response.size() - 1)));

  // A length no record can have is garbage: the buffer goes, the next response is read.
  EXPECT_TRUE(ReadAll(reader, "HTTP/1.1 200 OK\r\nContent-Length: 999999999999\r\n\r\n0419").empty());
  EXPECT_EQ(0u, reader.Buffered());
  // So is one beyond the largest record, far below the frame's own limit; the largest record
  // is waited for.
  EXPECT_TRUE(ReadAll(reader, "HTTP/1.1 200 OK\r\nContent-Length: 50000008\r\n\r\n0419").empty());
  EXPECT_EQ(0u, reader.Buffered());
  const std::string largest =
      "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kLargestRecord + 8LL) + "\r\n\r\n0419";
  EXPECT_TRUE(ReadAll(reader, largest).empty());
  EXPECT_TRUE(reader.InResponse());
  reader.Reset();
  EXPECT_EQ(std::vector<std::string>{"next"}, ReadAll(reader, Response("next")));
}

}  // namespace
