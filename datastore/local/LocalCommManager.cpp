/*
 * Hands commands to the local store through connection-style handles. A handle is the address of a
 * CLocalDataReader that Connect creates and the manager owns until it is released or the manager
 * is destroyed. SendData looks the handle up before using it, then passes the data either to the
 * store or, with the session, to the local request server. Failures return 0 and leave a text that
 * GetLastErrorText copies out.
 */
#include "datastore/local/LocalCommManager.h"

#include <algorithm>
#include <new>

#include "datastore/local/LocalAnswerStore.h"
#include "datastore/local/LocalDataReader.h"
#include "datastore/local/LocalRequestServer.h"
#include "platform/platform.h"

namespace {

const char kNoMemory[] = "\xC4\xDA\xB4\xE6\xB2\xBB\xD7\xE3";                         // 内存不足
const char kBadHandle[] = "\xB7\xC7\xB7\xA8\xB5\xC4\xCD\xA8\xD1\xB6\xBE\xE4\xB1\xFA";  // 非法的通讯句柄
const char kFailed[] = "\xD2\xBB\xB0\xE3\xD0\xD4\xB4\xED\xCE\xF3";                    // 一般性错误
const char kUnsupported[] =                                                            // 本版本不支持此功能
    "\xB1\xBE\xB0\xE6\xB1\xBE\xB2\xBB\xD6\xA7\xB3\xD6\xB4\xCB\xB9\xA6\xC4\xDC";

// Created during static initialisation; after DeleteLocalCommManager the getter returns null.
CLocalCommManager* s_pManager = new CLocalCommManager;

}  // namespace

CLocalCommManager* GetLocalCommManager() { return s_pManager; }

void DeleteLocalCommManager() {
  delete s_pManager;
  s_pManager = nullptr;
}

CLocalCommManager::CLocalCommManager() { m_Handles.reserve(10); }

CLocalCommManager::~CLocalCommManager() {
  for (CLocalDataReader* session : m_Handles) delete session;
}

// Compares addresses only, so an unknown handle is never dereferenced.
bool CLocalCommManager::IsInList(QEVHANDLE hHandle) const {
  return hHandle != nullptr && std::find(m_Handles.begin(), m_Handles.end(), hHandle) != m_Handles.end();
}

int CLocalCommManager::Connect(QevConnectBlock* pBlock) {
  m_strLastError.Empty();
  if (pBlock == nullptr) {
    m_strLastError = kFailed;
    return 0;
  }
  // Cleared first, so a failed allocation leaves the caller with a null handle.
  if (pBlock->handleSlot != nullptr) *pBlock->handleSlot = nullptr;
  CLocalDataReader* session =
      new (std::nothrow) CLocalDataReader(pBlock->owner, RegisterWindowMessage(kCommDataMessageName), 1);
  if (session == nullptr) {
    m_strLastError = kNoMemory;
    return 0;
  }
  m_Handles.push_back(session);
  if (pBlock->handleSlot != nullptr) *pBlock->handleSlot = session;
  return 1;
}

int CLocalCommManager::IsConnect(QEVHANDLE hHandle) {
  m_strLastError.Empty();
  if (IsInList(hHandle)) return 1;
  m_strLastError = kBadHandle;
  return 0;
}

int CLocalCommManager::Disconnect(QEVHANDLE hHandle) {
  if (!IsInList(hHandle)) {
    m_strLastError = kBadHandle;
    return 0;
  }
  m_strLastError.Empty();
  ReleaseHandle(hHandle);
  return 1;
}

int CLocalCommManager::SendData(QEVHANDLE hHandle, const LocalCommCommand* pCommand, int /*nSize*/) {
  m_strLastError.Empty();
  if (!IsInList(hHandle)) {
    m_strLastError = kBadHandle;
    return 0;
  }
  auto* session = static_cast<CLocalDataReader*>(hHandle);
  if (pCommand == nullptr) {
    m_strLastError = kFailed;
    return 0;
  }
  int result = 0;
  switch (pCommand->m_wCode) {
    // Length and option must agree: 100 with 100 is handed over, 100 with 0 falls through to the
    // general error.
    case LOCAL_COMMAND_STORE:
      // The sender learns whether the answer was kept: 1 when it was handed to the store.
      if (pCommand->m_pData != nullptr && pCommand->m_dwLength > 0 && pCommand->m_dwLength <= 0x7FFFFFFF &&
          pCommand->m_dwLength == pCommand->m_dwOption) {
        // An exception from the store stops here and the result is still 1, which therefore means
        // handed over, not written.
        try {
          StoreReceivedAnswer(pCommand->m_pData, static_cast<int>(pCommand->m_dwLength), pCommand->m_dwTag);
        } catch (...) {
        }
        result = 1;
      }
      break;
    case LOCAL_COMMAND_ANSWER:
      // The limit keeps the cast to int from turning negative, as 0x80000000 would.
      if (pCommand->m_dwLength <= 0x7FFFFFFF)
        result = HandleLocalPacket(session, pCommand->m_pData, static_cast<int>(pCommand->m_dwLength),
                                   static_cast<int>(pCommand->m_dwOption));
      break;
    // The result stays 0, so the sender gets the general error text.
    case LOCAL_COMMAND_NONE: break;
    // Any other code is treated as a request with the answer flag fixed at 1; m_dwOption is
    // ignored.
    default:
      if (pCommand->m_dwLength <= 0x7FFFFFFF)
        result = HandleLocalPacket(session, pCommand->m_pData, static_cast<int>(pCommand->m_dwLength), 1);
      break;
  }
  if (result == 0) m_strLastError = kFailed;
  return result;
}

int CLocalCommManager::SendFile(QEVHANDLE, int) {
  m_strLastError = kUnsupported;
  return 0;
}

int CLocalCommManager::GetLastErrorText(char* pBuffer, int nSize) {
  if (m_strLastError.IsEmpty()) return 0;
  if (pBuffer == nullptr || nSize <= 0) return 1;
  // Leaves room for the terminator: the 8-byte kNoMemory with nSize 5 gives 4 bytes and a zero at
  // index 4.
  const int n = std::min(nSize - 1, m_strLastError.GetLength());
  memcpy(pBuffer, static_cast<LPCSTR>(m_strLastError), static_cast<size_t>(n));
  pBuffer[n] = '\0';
  return 1;
}

// Deletes the session, so the handle is invalid afterwards. An unlisted handle is ignored and the
// last error stays untouched; Disconnect does the reporting.
void CLocalCommManager::ReleaseHandle(QEVHANDLE hHandle) {
  auto it = std::find(m_Handles.begin(), m_Handles.end(), hHandle);
  if (it == m_Handles.end()) return;
  delete *it;
  m_Handles.erase(it);
}
