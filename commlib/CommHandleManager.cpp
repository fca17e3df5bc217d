// Built once the window system (its message loop) is part of the layer.
#if __has_include("platform/win/EventLoop.h")
#include "commlib/CommHandleManager.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "commlib/CommNoticeWindow.h"
#include "commlib/CommSettings.h"
#include "commlib/ExSession.h"
#include "platform/win/win.h"

namespace {
// "非法的通讯句柄", "连接断开", "一般性错误", "内存不足"
constexpr char kBadHandleText[] = "\xb7\xc7\xb7\xa8\xb5\xc4\xcd\xa8\xd1\xb6\xbe\xe4\xb1\xfa";
constexpr char kDisconnectedText[] = "\xc1\xac\xbd\xd3\xb6\xcf\xbf\xaa";
constexpr char kGeneralErrorText[] = "\xd2\xbb\xb0\xe3\xd0\xd4\xb4\xed\xce\xf3";
constexpr char kNoMemoryText[] = "\xc4\xda\xb4\xe6\xb2\xbb\xd7\xe3";

std::string FieldText(const char* field, size_t width) {
  return std::string(field, strnlen(field, width));
}
}  // namespace

CCommHandleManager& CCommHandleManager::Get() {
  static CCommHandleManager manager;
  return manager;
}

CSession* CCommHandleManager::Find(QEVHANDLE handle) const {
  auto it = std::find(m_handles.begin(), m_handles.end(), static_cast<CSession*>(handle));
  return it == m_handles.end() ? nullptr : *it;
}

int CCommHandleManager::CommInit(const char* profilePath, void*) {
  m_lastError.clear();
  if (profilePath && *profilePath) CommSettings().profilePath = profilePath;
  return 1;
}

int CCommHandleManager::CreateSessionAndConnect(QevConnectBlock* block) {
  if (!block) return 0;
  std::string address = FieldText(block->address, sizeof block->address);
  // The block's own credentials; the site block's common login comes with the settings files.
  std::string user = FieldText(block->user, sizeof block->user);
  std::string password = FieldText(block->password, sizeof block->password);
  m_lastError.clear();
  if (block->handleSlot) *block->handleSlot = nullptr;
  if (address.empty() || block->port == 0) return 0;

  UINT message = RegisterWindowMessage(kCommDataMessageName);
  CSession* session = new (std::nothrow) CSession(block->owner, message);
  if (!session) {
    m_lastError = kNoMemoryText;
    return 0;
  }
  // Listed before the connect starts, so that notices sent during it name a valid handle.
  if (block->handleSlot) *block->handleSlot = session;
  m_handles.push_back(session);
  DWORD flags = static_cast<DWORD>(static_cast<int32_t>(block->flags));
  if (session->Connect(address, block->port, user, password, flags, block->connectionCode))
    return 1;
  std::erase(m_handles, session);
  if (block->handleSlot) *block->handleSlot = nullptr;
  delete session;
  m_lastError = kGeneralErrorText;
  return 0;
}

int CCommHandleManager::IsConnect(QEVHANDLE handle) {
  m_lastError.clear();
  CSession* session = Find(handle);
  if (!session) {
    m_lastError = kBadHandleText;
    return 0;
  }
  return session->IsConnect() ? 1 : 0;
}

int CCommHandleManager::Disconnect(QEVHANDLE handle) {
  CSession* session = Find(handle);
  if (!session) {
    m_lastError = kBadHandleText;
    return 0;
  }
  if (session->Close() == 1) return 1;  // closes once the notice in progress has returned
  m_lastError.clear();
  ReleaseHandle(handle);
  return 0;
}

int CCommHandleManager::SendData(QEVHANDLE handle, const void* data, int length) {
  m_lastError.clear();
  CSession* session = Find(handle);
  if (!session) {
    m_lastError = kBadHandleText;
    return 0;
  }
  if (!session->IsConnect()) {
    m_lastError = kDisconnectedText;
    return 0;
  }
  int result = session->SendData(static_cast<const BYTE*>(data), length, 0);
  if (result == 0) m_lastError = kGeneralErrorText;
  return result;
}

int CCommHandleManager::SendFile(QEVHANDLE handle) {
  ReleaseHandle(handle);
  return 0;
}

int CCommHandleManager::GetLastErrorText(char* buffer, int size) {
  if (m_lastError.empty()) return 0;
  if (!buffer || size <= 0) return 1;
  size_t n = std::min(static_cast<size_t>(size - 1), m_lastError.size());
  std::memcpy(buffer, m_lastError.data(), n);
  buffer[n] = 0;
  return 1;
}

int CCommHandleManager::GetConnectStatus(QEVHANDLE handle, int what) {
  CSession* session = Find(handle);
  return session ? session->GetStatus(what) : -1;
}

void CCommHandleManager::ReleaseHandle(QEVHANDLE handle) {
  CSession* session = Find(handle);
  if (!session) return;
  std::erase(m_handles, session);
  CExSession* transport = session->GetTransportIfAny();
  if (transport && !transport->CanCloseNow()) {
    // Released from inside one of its own notices: close when allowed, delete afterwards.
    session->Close();
    CCommNoticeWindow::Get().PostDeferred([session] { delete session; });
    return;
  }
  delete session;
}

void CCommHandleManager::ReleaseAllHandles() {
  std::vector<CSession*> handles;
  handles.swap(m_handles);
  for (CSession* session : handles) delete session;
}

QEV_EXPORT int QevCommInit(const char* profilePath, void* reserved) {
  return CCommHandleManager::Get().CommInit(profilePath, reserved);
}
QEV_EXPORT int QevConnect(QevConnectBlock* block) {
  if (!block || !block->address[0] || block->port == 0) return 0;
  return CCommHandleManager::Get().CreateSessionAndConnect(block);
}
QEV_EXPORT int QevIsConnect(QEVHANDLE handle) { return CCommHandleManager::Get().IsConnect(handle); }
QEV_EXPORT int QevDisconnect(QEVHANDLE handle) {
  return CCommHandleManager::Get().Disconnect(handle);
}
QEV_EXPORT int QevSendData(QEVHANDLE handle, const void* data, int length) {
  return CCommHandleManager::Get().SendData(handle, data, length);
}
QEV_EXPORT int QevSendFile(QEVHANDLE handle, int) { return CCommHandleManager::Get().SendFile(handle); }
QEV_EXPORT int QevGetLastError(char* buffer, int size) {
  return CCommHandleManager::Get().GetLastErrorText(buffer, size);
}
QEV_EXPORT int QevGetConnectStatus(QEVHANDLE handle, int what) {
  return CCommHandleManager::Get().GetConnectStatus(handle, what);
}

#endif  // __has_include("platform/win/EventLoop.h")
