// Built once the window system (its message loop) is part of the layer.
#if __has_include("platform/win/EventLoop.h")
#include "commlib/Session.h"

#include "commlib/ExSession.h"

// Stores only the owner window and the notice message; until GetTransport makes a transport, the
// calls that need one do nothing or return 0 or FALSE.
CSession::CSession(HWND owner, UINT message) : m_owner(owner), m_message(message) {}

CSession::~CSession() = default;

// The parameters go into members first because GetTransport reads them from there when it creates
// and connects the transport.
bool CSession::Connect(const std::string& address, int port, const std::string& user,
                       const std::string& password, DWORD flags, DWORD connectionCode) {
  m_connectionCode = connectionCode;
  m_flags = flags;
  m_address = address;
  m_port = port;
  m_user = user;
  m_password = password;
  return GetTransport() != nullptr;
}

CExSession* CSession::GetTransport() {
  if (m_transport) return m_transport.get();
  auto transport = std::make_unique<CExSession>(this, m_owner, m_message, m_connectionCode);
  // The transport is owned before its connect starts, so that notices sent during the
  // connect already find it.
  m_transport = std::move(transport);
  // A failed connect destroys the transport again, so a later GetTransport starts afresh from the
  // stored parameters instead of returning a dead one.
  if (!m_transport->Connect(m_address, m_port, m_user, m_password, m_flags)) {
    m_transport.reset();
    return nullptr;
  }
  return m_transport.get();
}

// With no transport the result is 0, which CCommHandleManager::Disconnect takes as closed and
// answers by releasing the handle; 1 makes it wait.
int CSession::Close() { return m_transport ? m_transport->Close() : 0; }

int CSession::SendData(const BYTE* data, int length, DWORD sendFlags) {
  if (!m_transport) return 0;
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

// Having no transport counts as not connected.
BOOL CSession::IsConnect() { return m_transport ? m_transport->IsConnect() : FALSE; }

int CSession::GetStatus(int what) { return m_transport ? m_transport->GetStatus(what) : 0; }

#endif  // __has_include("platform/win/EventLoop.h")
