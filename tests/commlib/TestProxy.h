// A small proxy for the tests, on a loopback port of its own and a thread of its own: SOCKS 4
// (and 4A), SOCKS 5 with user and password, HTTP CONNECT with Basic authentication, and the
// HTTP tunnel, which carries each framed record as the body of a request (towards the server)
// or of a response (towards the client). It keeps every handshake message it received, byte
// for byte, and only ever connects to loopback addresses.
#pragma once

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Serves one client at a time on a worker thread, playing the proxy side of the handshake that
// Options selects, so a test can check the bytes a client sends and how it takes a refusal. Run
// accepts a client and calls the method for the kind, which returns a connected server socket or
// -1. Relay then copies bytes both ways until one side ends, while Tunnel does its own forwarding
// and returns nothing. The recorded messages and bodies are shared with the test thread and
// guarded by one mutex. The stop flag, polled in short slices, lets the destructor end the thread.
class CTestProxy {
 public:
  using Bytes = std::vector<unsigned char>;
  enum Kind { kSocks4, kSocks5, kHttpConnect, kHttpTunnel };
  struct Options {
    explicit Options(Kind k) : kind(k) {}
    // The setters return *this so that a test can chain them on a temporary, as in
    // Options(kSocks5).Credentials("u", "p"). The proxy takes its options by value, so the
    // temporary may go at once.
    Options& Credentials(std::string u, std::string p) { user = std::move(u), password = std::move(p); return *this; }
    Options& Socks4Code(unsigned char c) { socks4Code = c; return *this; }
    Options& Socks5Code(unsigned char c) { socks5Code = c; return *this; }
    Options& Status(std::string s) { connectStatus = std::move(s); return *this; }
    Options& CloseEarly() { closeEarly = true; return *this; }
    Options& AfterReply(std::string s) { afterReply = std::move(s); return *this; }

    Kind kind;
    // An empty user turns the check off: SOCKS 5 then picks the method without authentication, and
    // HTTP CONNECT skips the header. SOCKS 4 and the tunnel do not compare credentials at all.
    std::string user, password;  // SOCKS 5 and HTTP: the credentials required, if any
    // 0x5A is the SOCKS 4 code for granted. With another value Socks4 sends that value and does
    // not dial the target.
    unsigned char socks4Code = 0x5A;
    // 0 is the SOCKS 5 code for success. With another value Socks5 finishes the handshake but
    // refuses the request with that code, without dialling.
    unsigned char socks5Code = 0;
    // This line is both the reply and the decision: HttpConnect grants when it holds "Connection
    // established" or " 200 ". "HTTP/1.0 403 Forbidden" holds neither, so it goes to the client as
    // it is and nothing is dialled.
    std::string connectStatus = "HTTP/1.0 200 Connection established";
    bool closeEarly = false;  // close after the first handshake message
    std::string afterReply;   // HTTP CONNECT: bytes sent in the same write as the reply
  };

  explicit CTestProxy(Options options) : m_options(std::move(options)) {
    m_listen = ListenOnLoopback(&m_port);
    // The thread starts in the body, after the listener is open and the port known. The mutex and
    // the lists are declared after m_thread, so a start from the initializer list would let Run
    // use them before they exist.
    m_thread = std::thread([this] { Run(); });
  }
  // A listening socket on a free loopback port.
  static int ListenOnLoopback(int* port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the address is still 0 here, which makes the system choose a free one;
    // getsockname below reads back which. Tests can therefore run several proxies side by side
    // without agreeing on ports.
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd, 4);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    *port = ntohs(a.sin_port);
    // The caller owns the descriptor and has to close it.
    return fd;
  }
  // The order matters: the flag ends the loops, the join waits until the thread has left them, and
  // the listener is closed when the thread can no longer poll it.
  ~CTestProxy() {
    m_stop = true;
    m_thread.join();
    close(m_listen);
  }
  CTestProxy(const CTestProxy&) = delete;
  CTestProxy& operator=(const CTestProxy&) = delete;

  int Port() const { return m_port; }
  // The handshake messages received so far, in order (HTTP: the request heads).
  std::vector<Bytes> Messages() {
    // The copy is made under the lock, so the test can walk through it while the thread appends
    // further messages.
    std::lock_guard lock(m_mutex);
    return m_messages;
  }
  // Tunnel: the bodies of the requests (the framed records the client sent).
  std::vector<Bytes> Bodies() {
    std::lock_guard lock(m_mutex);
    return m_bodies;
  }

 private:
  Options m_options;
  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
  std::mutex m_mutex;
  std::vector<Bytes> m_messages, m_bodies;

  // Callers record a message before they answer or forward it, so a client that has seen the
  // answer can count on finding its message in the list.
  void Keep(std::vector<Bytes>& list, const Bytes& b) {
    std::lock_guard lock(m_mutex);
    list.push_back(b);
  }

  // Waits in slices of 50 ms so that a stop request is noticed soon; the default of 5000 ms is at
  // most 100 slices. True also covers a closed or failed socket, so the caller must let recv or
  // accept tell the difference.
  bool Wait(int fd, int ms = 5000) {
    pollfd p{fd, POLLIN, 0};
    for (int waited = 0; waited < ms && !m_stop; waited += 50)
      if (poll(&p, 1, 50) > 0) return true;
    return false;
  }
  // Appends to out, so a message can be gathered over several calls whose lengths depend on the
  // bytes before. It takes no byte beyond n, which leaves the following data in the socket for the
  // next reader. For n = 0 it succeeds at once; after a failure, out keeps what had arrived.
  bool ReadExact(int fd, Bytes& out, size_t n) {
    while (n > 0) {
      if (!Wait(fd)) return false;
      unsigned char b[4096];
      ssize_t r = recv(fd, b, std::min(n, sizeof b), 0);
      if (r <= 0) return false;
      out.insert(out.end(), b, b + r);
      n -= static_cast<size_t>(r);
    }
    return true;
  }
  bool ReadUntilZero(int fd, Bytes& out) {
    // The test comes after the read because out may already end in a zero: when Socks4 reads the
    // host name, the last byte is the zero that closed the user id.
    do {
      if (!ReadExact(fd, out, 1)) return false;
    } while (out.back() != 0);
    return true;
  }
  // Reads byte by byte so that it stops right after the blank line; a body or early payload behind
  // the head stays in the socket for ReadExact or Relay.
  bool ReadHead(int fd, Bytes& out) {
    while (out.size() < 4 || std::memcmp(out.data() + out.size() - 4, "\r\n\r\n", 4) != 0)
      if (out.size() > 65536 || !ReadExact(fd, out, 1)) return false;
    return true;
  }
  static bool SendAll(int fd, const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
      // send may take a part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into an
      // error result instead of a SIGPIPE, which would end the whole test process.
      ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
      if (w <= 0) return false;
      p += w;
      n -= static_cast<size_t>(w);
    }
    return true;
  }
  static bool SendText(int fd, const std::string& s) { return SendAll(fd, s.data(), s.size()); }

  // Connects to a loopback target only; -1 otherwise.
  static int Dial(const std::string& host, int port) {
    addrinfo hints{}, *found = nullptr;
    // Asking for IPv4 alone is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return -1;
    sockaddr_in a = *reinterpret_cast<sockaddr_in*>(found->ai_addr);
    freeaddrinfo(found);
    if ((ntohl(a.sin_addr.s_addr) >> 24) != 127) return -1;
    a.sin_port = htons(static_cast<uint16_t>(port));
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }

  static std::string Header(const Bytes& head, const char* name) {
    // The line break in front of the name makes the match start at a header line, not inside
    // another value or the request line. The match is case-sensitive and expects one space after
    // the colon. A missing header gives an empty string.
    std::string text(head.begin(), head.end()), key = std::string("\r\n") + name + ": ";
    size_t at = text.find(key);
    if (at == std::string::npos) return {};
    at += key.size();
    return text.substr(at, text.find("\r\n", at) - at);
  }
  // Base64 of "user:password", built three bytes at a time. "a:b" is 0x613A62, whose four groups
  // of six bits are 24, 19, 41 and 34, giving "YTpi".
  std::string ExpectedBasic() const {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string in = m_options.user + ":" + m_options.password, out;
    for (size_t i = 0; i < in.size(); i += 3) {
      uint32_t v = static_cast<unsigned char>(in[i]) << 16;
      if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
      if (i + 2 < in.size()) v |= static_cast<unsigned char>(in[i + 2]);
      out += k[v >> 18];
      out += k[(v >> 12) & 63];
      // A short last group is padded: "a:bc" leaves one byte over and ends in "Yw==".
      out += i + 1 < in.size() ? k[(v >> 6) & 63] : '=';
      out += i + 2 < in.size() ? k[v & 63] : '=';
    }
    return "Basic " + out;
  }

  void Run() {
    while (!m_stop) {
      if (!Wait(m_listen, 100)) continue;
      int client = accept(m_listen, nullptr, nullptr);
      if (client < 0) continue;
      int server = -1;
      switch (m_options.kind) {
        case kSocks4: server = Socks4(client); break;
        case kSocks5: server = Socks5(client); break;
        case kHttpConnect: server = HttpConnect(client); break;
        case kHttpTunnel: Tunnel(client); break;
      }
      // -1 stands for a refusal as well as for a broken handshake, and after Tunnel, which closes
      // its own server socket. In each case just the client is left to close.
      if (server >= 0) {
        Relay(client, server);
        close(server);
      }
      close(client);
    }
  }

  int Socks4(int client) {
    Bytes m;
    if (!ReadExact(client, m, 8) || !ReadUntilZero(client, m)) return -1;
    // SOCKS 4A marks a host name by an address 0.0.0.x with x not zero; the name then follows the
    // user id, with a zero of its own.
    bool named = m[4] == 0 && m[5] == 0 && m[6] == 0 && m[7] != 0;
    if (named && !ReadUntilZero(client, m)) return -1;
    Keep(m_messages, m);
    if (m_options.closeEarly) return -1;
    // The port is in network byte order: 0x1F, 0x90 gives 8080.
    int port = m[2] << 8 | m[3];
    std::string host;
    if (named) {
      // The user id starts at index 8. With "bob" its zero is at 11 and the host name begins at
      // 12.
      size_t user = 8;
      while (m[user]) ++user;
      host = reinterpret_cast<const char*>(&m[user + 1]);
    } else {
      host = std::to_string(m[4]) + "." + std::to_string(m[5]) + "." + std::to_string(m[6]) + "." +
             std::to_string(m[7]);
    }
    int server = m_options.socks4Code == 0x5A ? Dial(host, port) : -1;
    // A granted request whose target cannot be reached is reported as 0x5B, rejected; a code
    // chosen by the test is passed on unchanged.
    unsigned char code = server >= 0 ? 0x5A : (m_options.socks4Code == 0x5A ? 0x5B : m_options.socks4Code);
    unsigned char reply[8] = {0, code, m[2], m[3], m[4], m[5], m[6], m[7]};
    SendAll(client, reply, 8);
    return server;
  }

  int Socks5(int client) {
    Bytes greeting;
    if (!ReadExact(client, greeting, 2) || !ReadExact(client, greeting, greeting[1])) return -1;
    Keep(m_messages, greeting);
    if (m_options.closeEarly) return -1;
    bool wantAuth = !m_options.user.empty();
    bool offered = false;
    // Method 2 is user and password, 0 is no authentication. The client must offer the one that
    // the options call for; otherwise it gets 0xFF and the connection ends.
    for (size_t i = 2; i < greeting.size(); ++i) offered |= greeting[i] == (wantAuth ? 2 : 0);
    unsigned char method[2] = {5, static_cast<unsigned char>(offered ? (wantAuth ? 2 : 0) : 0xFF)};
    SendAll(client, method, 2);
    if (!offered) return -1;
    if (wantAuth) {
      Bytes auth;
      // The second read takes the name and the byte after it, which is the password's length and
      // so the count for the third. For "bob" and "xy" the reads are 2, 4 and 2 bytes, the name
      // starts at 2 and the password at 6.
      if (!ReadExact(client, auth, 2) || !ReadExact(client, auth, auth[1] + 1u) ||
          !ReadExact(client, auth, auth.back()))
        return -1;
      Keep(m_messages, auth);
      std::string user(auth.begin() + 2, auth.begin() + 2 + auth[1]);
      std::string password(auth.begin() + 3 + auth[1], auth.end());
      bool good = user == m_options.user && password == m_options.password;
      unsigned char status[2] = {1, static_cast<unsigned char>(good ? 0 : 1)};
      SendAll(client, status, 2);
      if (!good) return -1;
    }
    Bytes request;
    if (!ReadExact(client, request, 5)) return -1;
    // The five bytes already hold the first address byte. An IPv4 address needs 3 more and the
    // port 2; for a name, byte 4 is its length, so "localhost" needs 9 + 2. Other address types
    // give 0 and end the connection without a reply.
    size_t rest = request[3] == 1 ? 3 + 2 : request[3] == 3 ? request[4] + 2u : 0;
    if (rest == 0 || !ReadExact(client, request, rest)) return -1;
    Keep(m_messages, request);
    std::string host = request[3] == 1 ? std::to_string(request[4]) + "." + std::to_string(request[5]) +
                                             "." + std::to_string(request[6]) + "." + std::to_string(request[7])
                                       : std::string(request.begin() + 5, request.begin() + 5 + request[4]);
    int port = request[request.size() - 2] << 8 | request.back();
    int server = m_options.socks5Code == 0 ? Dial(host, port) : -1;
    // 5 means connection refused, and is used when the target could not be dialled though the
    // options allow the request.
    unsigned char code = server >= 0 ? 0 : (m_options.socks5Code ? m_options.socks5Code : 5);
    // Bound address as a name, so that the client must read the reply's variable length.
    unsigned char reply[] = {5, code, 0, 3, 5, 'p', 'r', 'o', 'x', 'y', 0x1F, 0x90};
    SendAll(client, reply, sizeof reply);
    return server;
  }

  int HttpConnect(int client) {
    Bytes head;
    if (!ReadHead(client, head)) return -1;
    Keep(m_messages, head);
    if (m_options.closeEarly) return -1;
    // Missing and wrong credentials get the same 407, and the connection closes after it, so a
    // client has to connect again for another try.
    if (!m_options.user.empty() && Header(head, "Proxy-Authorization") != ExpectedBasic()) {
      SendText(client, "HTTP/1.0 407 Proxy Authentication Required\r\n\r\n");
      return -1;
    }
    std::string line(head.begin(), head.end());
    size_t space = line.find(' '), colon = line.find(':', space), end = line.find(' ', colon);
    std::string host = line.substr(space + 1, colon - space - 1);
    int port = std::stoi(line.substr(colon + 1, end - colon - 1));
    bool granted = m_options.connectStatus.find("Connection established") != std::string::npos ||
                   m_options.connectStatus.find(" 200 ") != std::string::npos;
    int server = granted ? Dial(host, port) : -1;
    if (server < 0) {
      SendText(client, (granted ? std::string("HTTP/1.0 502 Bad Gateway") : m_options.connectStatus) + "\r\n\r\n");
      return -1;
    }
    // Joined into one string so that afterReply can reach the client in the same read as the head;
    // a client must not drop what follows the blank line.
    SendText(client, m_options.connectStatus + "\r\nProxy-agent: test\r\n\r\n" + m_options.afterReply);
    return server;
  }

  void Relay(int a, int b) {
    pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    while (!m_stop) {
      if (poll(p, 2, 50) <= 0) continue;
      for (int i = 0; i < 2; ++i) {
        // Hang-ups and errors must lead to recv as well. If they were skipped, poll would keep
        // returning at once and the loop would spin instead of ending.
        if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        unsigned char buf[16384];
        ssize_t r = recv(p[i].fd, buf, sizeof buf, 0);
        if (r <= 0 || !SendAll(p[1 - i].fd, buf, static_cast<size_t>(r))) return;
      }
    }
  }

  // Requests from the client carry frames to the server; the server's frames go back as
  // responses with Content-Length 8 + record length.
  void Tunnel(int client) {
    int server = -1;
    Bytes fromServer;
    pollfd p[2] = {{client, POLLIN, 0}, {-1, POLLIN, 0}};
    while (!m_stop) {
      // The server is dialled when the first request names it, so until then poll is given the
      // client's entry alone.
      p[1].fd = server;
      if (poll(p, server >= 0 ? 2 : 1, 50) <= 0) continue;
      if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        Bytes head;
        if (!ReadHead(client, head)) break;
        Keep(m_messages, head);
        Bytes body;
        std::string length = Header(head, "Content-Length");
        if (length.empty() || !ReadExact(client, body, std::stoul(length))) break;
        Keep(m_bodies, body);
        if (server < 0) {
          std::string line(head.begin(), head.end());
          size_t at = line.find("http://") + 7, colon = line.find(':', at), slash = line.find('/', colon);
          server = Dial(line.substr(at, colon - at), std::stoi(line.substr(colon + 1, slash - colon - 1)));
          if (server < 0) break;
        }
        if (!SendAll(server, body.data(), body.size())) break;
      }
      if (server >= 0 && (p[1].revents & (POLLIN | POLLHUP | POLLERR))) {
        unsigned char buf[16384];
        ssize_t r = recv(server, buf, sizeof buf, 0);
        if (r <= 0) break;
        fromServer.insert(fromServer.end(), buf, buf + r);
        // A read from the server may hold part of a record or several, so bytes are collected
        // until a record is whole. The length sits at offset 4 and does not count the 8 header
        // bytes: with n = 100, nothing is sent until 108 bytes are there.
        while (fromServer.size() >= 8) {
          uint32_t n;
          std::memcpy(&n, fromServer.data() + 4, 4);
          if (fromServer.size() < 8 + n) break;
          std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                             std::to_string(8 + n) + "\r\n\r\n";
          if (!SendText(client, head) || !SendAll(client, fromServer.data(), 8 + n)) break;
          fromServer.erase(fromServer.begin(), fromServer.begin() + 8 + n);
        }
      }
    }
    if (server >= 0) close(server);
  }
};
