// The HTTP responses of the tunnel (proxy kinds 3 and 4): CHttpRequest is the response being
// read (its header fields and lengths); CHttpTunnelReader keeps the received bytes and takes
// one carried record after another out of them.
#pragma once

#include <map>
#include <string>

#include "commlib/wire/WireRecords.h"

class CHttpRequest {
 public:
  // Parses the header at the start of the bytes: false while its empty line has not come.
  // The status line is not interpreted; other lines are split at their first ':' into a
  // lower-case name and a left-trimmed value; lines without ':' are skipped.
  bool ParseHeader(const BYTE* data, size_t length);
  void Reset();

  bool Parsed() const { return m_parsed; }
  // -1 when the response names no content length.
  long long ContentLength() const;

  std::map<std::string, std::string> m_headers;
  size_t m_headerLength = 0;  // bytes up to and including the empty line

 private:
  bool m_parsed = false;
};

class CHttpTunnelReader {
 public:
  // Appends received bytes. Bytes that begin with "HTTP" while an unfinished header is kept
  // start a new response, and the unfinished one is dropped.
  void Feed(const BYTE* data, size_t length);
  // The next carried record (the response body after its 8-byte frame header): true with the
  // record, false when more bytes are needed. A response without a usable body (no content
  // length, or one below 8) is dropped alone; what follows it stays.
  bool Next(ByteBuffer& record);
  void Reset();

  size_t Buffered() const { return m_buffer.size(); }
  // A response's header has been read and its body is coming.
  bool InResponse() const { return m_response.Parsed(); }
  // The length of the response in progress (its content length), or what is buffered when
  // none is known yet: the progress of the tunnel.
  size_t Expected() const;

  // Responses that name more than this are taken as garbage.
  static constexpr long long kMaxContent = kLargestRecord + 8LL;
  static constexpr size_t kMaxHeader = 65536;

 private:
  ByteBuffer m_buffer;
  CHttpRequest m_response;
};
