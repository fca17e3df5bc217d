/*
 * Cuts carried records out of a stream of HTTP responses that may arrive in arbitrary pieces. Feed
 * collects bytes; Next parses a header once, keeps that state across calls until the body is
 * complete, then removes the response and resets the parser for the following one. Call Next again
 * after a true result, since more responses may already be buffered.
 */
#include "commlib/wire/HttpRequest.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

bool CHttpRequest::ParseHeader(const BYTE* data, size_t length) {
  std::string_view text(reinterpret_cast<const char*>(data), length);
  size_t end = text.find("\r\n\r\n");
  if (end == std::string_view::npos) return false;
  m_headers.clear();
  // Keeps the line break of the last header line but not the empty line's.
  std::string_view rest = text.substr(0, end + 2);
  bool first = true;
  while (!rest.empty()) {
    size_t eol = rest.find('\n');
    std::string_view line = rest.substr(0, eol);
    rest = eol == std::string_view::npos ? std::string_view{} : rest.substr(eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) break;
    if (first) {  // the status line
      first = false;
      continue;
    }
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string name(line.substr(0, colon));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    // A repeated field name overwrites the earlier value, so the last one counts.
    m_headers[name] = std::string(value);
  }
  m_headerLength = end + 4;
  m_parsed = true;
  return true;
}

void CHttpRequest::Reset() {
  m_headers.clear();
  m_headerLength = 0;
  m_parsed = false;
}

long long CHttpRequest::ContentLength() const {
  auto it = m_headers.find("content-length");
  if (it == m_headers.end()) return -1;
  const char* p = it->second.c_str();
  // A sign, blank or empty value counts as no length, so the result is never negative except for
  // -1. Digits too large for the type saturate in strtoll and then exceed kMaxContent in Next.
  if (*p < '0' || *p > '9') return -1;
  return std::strtoll(p, nullptr, 10);
}

void CHttpTunnelReader::Feed(const BYTE* data, size_t length) {
  if (!m_response.Parsed() && !m_buffer.empty() && length >= 4 && std::memcmp(data, "HTTP", 4) == 0)
    m_buffer.clear();
  m_buffer.insert(m_buffer.end(), data, data + length);
}

size_t CHttpTunnelReader::Expected() const {
  long long content = m_response.Parsed() ? m_response.ContentLength() : -1;
  return content >= 0 ? static_cast<size_t>(content) : m_buffer.size();
}

bool CHttpTunnelReader::Next(ByteBuffer& record) {
  for (;;) {
    if (!m_response.Parsed()) {
      if (!m_response.ParseHeader(m_buffer.data(), m_buffer.size())) {
        if (m_buffer.size() > kMaxHeader) Reset();  // no header will ever end here
        return false;
      }
    }
    long long content = m_response.ContentLength();
    size_t header = m_response.m_headerLength;
    // Must precede the cast and the wait below, or a huge length would keep Next waiting for a
    // body while the buffer grows.
    if (content > kMaxContent) {
      // Not a response of this tunnel: nothing in the buffer can be trusted.
      Reset();
      return false;
    }
    size_t body = content < 0 ? 0 : static_cast<size_t>(content);
    // The subtraction cannot wrap: once a header is parsed, Feed only appends, so the buffer still
    // holds at least the header.
    if (m_buffer.size() - header < body) return false;
    // With a content length of 20 the record gets the last 12 body bytes; a length of exactly 8
    // gives an empty record and still returns true.
    bool usable = content >= 8;
    if (usable) record.assign(m_buffer.begin() + static_cast<long>(header + 8),
                              m_buffer.begin() + static_cast<long>(header + body));
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<long>(header + body));
    m_response.Reset();
    if (m_buffer.empty()) ByteBuffer().swap(m_buffer);
    if (usable) return true;
  }
}

void CHttpTunnelReader::Reset() {
  ByteBuffer().swap(m_buffer);
  m_response.Reset();
}
