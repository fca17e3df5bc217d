/*
 * Holds the parameters of a connection and passes the work on to one transport, which Connect
 * creates through GetTransport. Until a transport exists, sends and options do nothing and the
 * queries answer 0 or FALSE.
 */
#include "commlib/session/Session.h"

#include "commlib/session/ExSession.h"

CSession::CSession(HWND owner, UINT message) : m_owner(owner), m_message(message) {}

CSession::~CSession() = default;

bool CSession::Connect(const std::string& address, int port, const std::string& user,
                       const std::string& password, DWORD flags, const CommProxy* proxy,
                       DWORD connectionCode) {
  // GetTransport reads these members, so they are stored before it runs. If a transport already
  // exists, it is returned as it stands and the new values do not reach it.
  m_connectionCode = connectionCode;
  m_flags = flags;
  m_address = address;
  m_port = port;
  m_user = user;
  m_password = password;
  return GetTransport(proxy) != nullptr;
}

CExSession* CSession::GetTransport(const CommProxy* proxy) {
  if (m_transport) return m_transport.get();
  auto transport = std::make_unique<CExSession>(this, m_owner, m_message, m_connectionCode);
  // The transport is owned before its connect starts, so that notices sent during the
  // connect already find it.
  m_transport = std::move(transport);
  if (!m_transport->Connect(m_address, m_port, m_user, m_password, m_flags, proxy)) {
    // Dropping the failed transport lets the next call build a fresh one from the stored
    // parameters.
    m_transport.reset();
    return nullptr;
  }
  return m_transport.get();
}

const char* CSession::ServerKindName() const {
  switch (m_connectionCode) {
    // The names are GBK bytes, two per character.
    case 0x102: return "\xb9\xc9\xc6\xb1";  // 股票
    case 0x107: return "\xb8\xdb\xb9\xc9";  // 港股
    case 0x108: return "\xc6\xda\xbb\xf5";  // 期货
    case 0x109: return "\xcd\xe2\xbb\xe3";  // 外汇
    case 0x10A: return "\xcd\xe2\xc5\xcc";  // 外盘
    case 0x10B: return "\xd7\xca\xd1\xb6";  // 资讯
    default: return "\xce\xb4\xd6\xaa\xb7\xfe\xce\xf1\xc6\xf7";  // 未知服务器
  }
}

int CSession::Close() { return m_transport ? m_transport->Close() : 0; }

int CSession::SendData(const BYTE* data, int length, DWORD sendFlags) {
  if (!m_transport) return 0;
  // With this flag the caller's sendFlags reach the transport but its result is lost, and 0 is
  // returned. Otherwise the flags are replaced by 0 and the result comes back.
  if (m_flags & QEV_FLAG_RAW_SEND) {
    SendRaw(data, length, sendFlags);
    return 0;
  }
  return m_transport->SendData(data, length, 0);
}

void CSession::SendRaw(const BYTE* data, int length, DWORD sendFlags) {
  if (m_transport) m_transport->SendData(data, length, sendFlags);
}

void CSession::SetOption(int value) {
  if (m_transport) m_transport->SetOption(value);
}

BOOL CSession::IsConnect() { return m_transport ? m_transport->IsConnect() : FALSE; }

int CSession::GetStatus(int what) { return m_transport ? m_transport->GetStatus(what) : 0; }

