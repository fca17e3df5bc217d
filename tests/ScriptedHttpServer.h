// Shared by the test executables: an HTTP server on 127.0.0.1 that answers as a test scripts
// it, the hostile ways included (an answer that never ends, one that trickles, one that
// claims gigabytes). Connections are served one after the other on the server's thread.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

class ScriptedHttpServer {
 public:
  // Writes one connection's answer; the request has been read up to its blank line. It
  // returns when it is done or when Send fails (the client went away or the server stops).
  using Answer = std::function<void(ScriptedHttpServer& server, int fd)>;

  explicit ScriptedHttpServer(Answer answer) : m_answer(std::move(answer)) {
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(m_fd, 4);
    socklen_t len = sizeof addr;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_nPort = ntohs(addr.sin_port);
    m_thread = std::thread([this] { Serve(); });
  }
  ~ScriptedHttpServer() {
    m_bStop = true;
    ::shutdown(m_fd, SHUT_RDWR);
    ::close(m_fd);
    m_thread.join();
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_nPort) + path; }
  std::string Host() const { return "http://127.0.0.1:" + std::to_string(m_nPort); }
  // Connections whose answer ended because the client went away.
  int Abandoned() const { return m_nAbandoned; }
  int Served() const { return m_nServed; }

  // Sends all the bytes; false once the client is gone or the server stops.
  bool Send(int fd, const std::string& bytes) {
    for (size_t at = 0; at < bytes.size();) {
      if (m_bStop) return false;
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return false;
      at += size_t(n);
    }
    return true;
  }
  // Waits, for a trickling answer; false when the server stops meanwhile.
  bool Pause(int ms) {
    for (int waited = 0; waited < ms; waited += 10) {
      if (m_bStop) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !m_bStop;
  }

  // Answers: headers and a body sent chunk after chunk without end.
  static Answer Endless(const std::string& headers, const std::string& chunk) {
    return [headers, chunk](ScriptedHttpServer& s, int fd) {
      if (!s.Send(fd, headers)) return;
      while (s.Send(fd, chunk)) {
      }
      s.m_nAbandoned += !s.m_bStop;
    };
  }
  // Headers, then `bytes` every `ms` milliseconds without end.
  static Answer Trickle(const std::string& headers, const std::string& bytes, int ms) {
    return [headers, bytes, ms](ScriptedHttpServer& s, int fd) {
      if (!s.Send(fd, headers)) return;
      while (s.Pause(ms) && s.Send(fd, bytes)) {
      }
      s.m_nAbandoned += !s.m_bStop;
    };
  }

 private:
  void Serve() {
    while (!m_bStop) {
      const int c = ::accept(m_fd, nullptr, nullptr);
      if (c < 0) return;
      std::string request;
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, size_t(n));
      }
      ++m_nServed;
      m_answer(*this, c);
      ::close(c);
    }
  }

  Answer m_answer;
  int m_fd = -1;
  int m_nPort = 0;
  std::atomic<bool> m_bStop{false};
  std::atomic<int> m_nAbandoned{0}, m_nServed{0};
  std::thread m_thread;
};
