// Helpers of the fuzz targets that talk over loopback: a listening socket, and a peer that
// answers every connection with the bytes of the current input.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>

namespace fuzz {

// A socket listening on a free port of 127.0.0.1; the port goes to `port`.
inline int ListenOnLoopback(int* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(fd, 8);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  *port = ntohs(addr.sin_port);
  return fd;
}

// A peer for the whole run, on a thread of its own: each connection gets the current bytes in
// pieces, each piece after what the other side said meanwhile was read,
// then an orderly close once the other side has closed or gone quiet.
class LoopbackPeer {
 public:
  LoopbackPeer() {
    m_fd = ListenOnLoopback(&m_nPort);
    std::thread([this] { Serve(); }).detach();
  }
  int Port() const { return m_nPort; }
  void SetBytes(std::string bytes, size_t nPiece) {
    std::lock_guard<std::mutex> g(m_lock);
    m_bytes = std::move(bytes);
    m_nPiece = std::max<size_t>(1, nPiece);
  }

 private:
  void Serve() {
    char buffer[4096];
    for (;;) {
      const int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      std::string bytes;
      size_t nPiece;
      {
        std::lock_guard<std::mutex> g(m_lock);
        bytes = m_bytes;
        nPiece = m_nPiece;
      }
      for (size_t at = 0; at < bytes.size();) {
        // The first piece waits a moment for the other side's first words.
        pollfd p{c, POLLIN, 0};
        if (::poll(&p, 1, at ? 0 : 50) > 0)
          while (::recv(c, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
          }
        const ssize_t n = ::send(c, bytes.data() + at, std::min(nPiece, bytes.size() - at), MSG_NOSIGNAL);
        if (n <= 0) break;
        at += size_t(n);
      }
      ::shutdown(c, SHUT_WR);
      pollfd p{c, POLLIN, 0};
      while (::poll(&p, 1, 3000) > 0 && ::recv(c, buffer, sizeof buffer, 0) > 0) {
      }
      ::close(c);
    }
  }

  int m_fd = -1;
  int m_nPort = 0;
  std::mutex m_lock;
  std::string m_bytes;
  size_t m_nPiece = 1;
};

}  // namespace fuzz
