// A plain blocking client of the framing, for tests that talk to quelbo-sim: it connects on
// loopback, sends framed records and collects the records that come back.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "commlib/wire/FrameReader.h"
#include "commlib/wire/LoginPassword.h"
#include "commlib/wire/WireRecords.h"

class SimClient : CFrameReader::Sink {
 public:
  explicit SimClient(int port) {
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m_fd >= 0 && connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0) {
      close(m_fd);
      m_fd = -1;
    }
  }
  ~SimClient() override {
    if (m_fd >= 0) close(m_fd);
  }
  SimClient(const SimClient&) = delete;
  SimClient& operator=(const SimClient&) = delete;

  bool Ok() const { return m_fd >= 0; }
  // Sends one record, compressed above the threshold when asked; false when it did not all go.
  bool Send(ByteBuffer payload, bool compress = true) {
    if (compress && payload.size() > kCompressAbove) CompressPacket(payload);
    const ByteBuffer f = BuildFrame(payload.data(), payload.size());
    return m_fd >= 0 && send(m_fd, f.data(), f.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(f.size());
  }
  bool Login(const std::string& user, const std::string& password, WORD type = 0x102) {
    return Send(WriteLoginPacket({type, false, user, EncodeLoginPassword(password)}), false);
  }
  // Logs in and takes the login answer.
  bool LogInAndTakeAnswer(const std::string& user, const std::string& password) {
    ByteBuffer answer;
    return Login(user, password) && Read(answer);
  }
  // The next record as it came, or false after the timeout or when the server closed.
  bool Read(ByteBuffer& record, int timeoutMs = 3000) {
    while (m_records.empty()) {
      pollfd p{m_fd, POLLIN, 0};
      if (m_fd < 0 || poll(&p, 1, timeoutMs) <= 0) return false;
      BYTE buf[65536];
      const ssize_t n = recv(m_fd, buf, sizeof buf, 0);
      if (n <= 0) {
        m_closed = true;
        return false;
      }
      ++m_reads;
      m_reader.Feed(buf, static_cast<size_t>(n), *this);
    }
    record = std::move(m_records.front());
    m_records.pop_front();
    return true;
  }
  // The next record, inflated when it came compressed.
  bool ReadInflated(ByteBuffer& record, int timeoutMs = 3000) {
    if (!Read(record, timeoutMs)) return false;
    return !IsCompressed(record.data(), record.size()) || DecompressRecord(record);
  }
  // The next record of a type, inflated, passing over the pushes of other kinds that come between;
  // false when none came within the time (a loaded machine answers late, not never).
  bool ReadType(WORD type, ByteBuffer& record, int timeoutMs = 15000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !ReadInflated(record, static_cast<int>(left.count()))) return false;
      if (record.size() >= 2 && (record[0] | record[1] << 8) == type) return true;
    }
  }
  // The next record, inflated, passing over the pushes every logged-in connection gets unasked
  // (the real-time commentary, 0x0A08, and the info express notice, 0x0906): they come on
  // their own interval, between a request and its answer on a slow machine.
  bool ReadAsked(ByteBuffer& record, int timeoutMs = 5000) {
    for (;;) {
      if (!ReadInflated(record, timeoutMs)) return false;
      const int type = record.size() >= 2 ? record[0] | record[1] << 8 : 0;
      if (type != 0x0A08 && type != 0x0906) return true;
    }
  }
  bool Closed() const { return m_closed; }
  int Reads() const { return m_reads; }
  // Ends the connection with a reset instead of an orderly close.
  void Reset() {
    if (m_fd < 0) return;
    linger l{1, 0};
    setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    close(m_fd);
    m_fd = -1;
    m_closed = true;
  }

 private:
  bool OnRecordComplete(ByteBuffer& r) override {
    m_records.push_back(std::move(r));
    return true;
  }
  int m_fd = -1;
  bool m_closed = false;
  int m_reads = 0;
  CFrameReader m_reader;
  std::deque<ByteBuffer> m_records;
};

// The files of a zip archive whose entries are stored uncompressed (as the simulator packs its
// transfers): name and bytes, in archive order; it stops at the first entry it cannot read.
inline std::vector<std::pair<std::string, std::string>> StoredZipFiles(const std::string& archive) {
  std::vector<std::pair<std::string, std::string>> files;
  auto u32 = [&](size_t i) { return UINT32(BYTE(archive[i]) | BYTE(archive[i + 1]) << 8 | BYTE(archive[i + 2]) << 16 | UINT32(BYTE(archive[i + 3])) << 24); };
  auto u16 = [&](size_t i) { return UINT32(BYTE(archive[i]) | BYTE(archive[i + 1]) << 8); };
  for (size_t at = 0; at + 30 <= archive.size() && u32(at) == 0x04034b50;) {
    const size_t nSize = u32(at + 18), nName = u16(at + 26), nExtra = u16(at + 28);
    const size_t data = at + 30 + nName + nExtra;
    if (data + nSize > archive.size()) break;
    files.emplace_back(archive.substr(at + 30, nName), archive.substr(data, nSize));
    at = data + nSize;
  }
  return files;
}
