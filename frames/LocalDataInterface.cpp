/*
 * Passes connect, send and disconnect on to the local store's manager, turning an answer request
 * into the command record that the manager takes.
 */
#include "frames/LocalDataInterface.h"

#include <cstring>

#include "datastore/local/LocalCommManager.h"

int CLocalDataInterface::Connect(QevConnectBlock* pBlock) { return GetLocalCommManager()->Connect(pBlock); }

int CLocalDataInterface::Send(QEVHANDLE hHandle, const void* pData, int nLength, int nMode) {
  if (!hHandle || !pData || nLength < 2) return 0;
  WORD wType;
  // memcpy reads the type without requiring the sender's buffer to be aligned.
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
    // A record of another type, or an answer request shorter than LocalDataRequest, has to be laid
    // out as a command already.
    std::memcpy(&command, pData, sizeof command);
  } else {
    return 0;
  }
  return GetLocalCommManager()->SendData(hHandle, &command, nMode);
}

int CLocalDataInterface::Disconnect(QEVHANDLE hHandle) { return GetLocalCommManager()->Disconnect(hHandle); }
