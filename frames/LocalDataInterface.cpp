#include "frames/LocalDataInterface.h"

#include <cstring>

#include "datastore/local/LocalCommManager.h"

int CLocalDataInterface::Connect(QevConnectBlock* pBlock) {
  if (!pBlock) return 0;
  m_hHandle = this;
  m_hOwner = pBlock->owner;
  if (pBlock->handleSlot) *pBlock->handleSlot = m_hHandle;
  return 1;
}

int CLocalDataInterface::Send(QEVHANDLE hHandle, const void* pData, int nLength, int nMode) {
  if (!hHandle || hHandle != m_hHandle || !pData || nLength < 2) return 0;
  Record r{};
  std::memcpy(&r.wType, pData, 2);
  r.nSendMode = nMode;
  if (r.wType == 0x0C12 && nLength >= static_cast<int>(sizeof(LocalDataRequest))) {
    LocalDataRequest request;
    std::memcpy(&request, pData, sizeof request);
    r.dwRequestMode = request.dwMode;
    if (request.pRequest && request.dwLength)
      r.bytes.assign(static_cast<const BYTE*>(request.pRequest),
                     static_cast<const BYTE*>(request.pRequest) + request.dwLength);
  } else {
    r.bytes.assign(static_cast<const BYTE*>(pData), static_cast<const BYTE*>(pData) + nLength);
  }
  m_records.push_back(std::move(r));
  return 1;
}

int CLocalDataInterface::Disconnect(QEVHANDLE hHandle) {
  if (!hHandle || hHandle != m_hHandle) return 0;
  m_hHandle = nullptr;
  return 1;
}

int CLocalStoreInterface::Connect(QevConnectBlock* pBlock) { return GetLocalCommManager()->Connect(pBlock); }

int CLocalStoreInterface::Send(QEVHANDLE hHandle, const void* pData, int nLength, int nMode) {
  if (!hHandle || !pData || nLength < 2) return 0;
  WORD wType;
  std::memcpy(&wType, pData, 2);
  LocalCommCommand command{};
  if (wType == LOCAL_COMMAND_ANSWER && nLength >= static_cast<int>(sizeof(LocalDataRequest))) {
    LocalDataRequest request;
    std::memcpy(&request, pData, sizeof request);
    command.m_wCode = LOCAL_COMMAND_ANSWER;
    command.m_dwLength = request.dwLength;
    command.m_pData = request.pRequest;
    command.m_dwOption = request.dwMode;
  } else if (nLength >= static_cast<int>(sizeof(LocalCommCommand))) {
    std::memcpy(&command, pData, sizeof command);
  } else {
    return 0;
  }
  return GetLocalCommManager()->SendData(hHandle, &command, nMode);
}

int CLocalStoreInterface::Disconnect(QEVHANDLE hHandle) { return GetLocalCommManager()->Disconnect(hHandle); }
