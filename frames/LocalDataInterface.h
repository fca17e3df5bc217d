// The in-process data-request interface of the local data store, as the page frames use it:
// a connection opened with a connect block (the handle is written through the block's handle
// slot), records handed to it by handle, and a disconnect; the records go to the local
// store's request service.
#pragma once

#include "core/connections/QevComm.h"
#include "platform/platform.h"

// The record that asks the local store to answer a request from its files. An in-process
// record: the pointer is the sender's, valid during the call.
struct LocalDataRequest {
  WORD wType = 0x0C12;
  DWORD dwReserved = 0;
  DWORD dwLength = 0;
  const void* pRequest = nullptr;
  DWORD dwMode = 0;  // 1: answer from the local files
};

// The program's interface: every record goes to the local store's request service, whose
// answers come back to the connect block's owner as receive notices.
class CLocalDataInterface {
 public:
  // Opens the local connection; the handle goes through the block's handle slot. 1 on success.
  int Connect(QevConnectBlock* pBlock);
  // Takes one record of the connection (a request to answer, or a stored answer's command);
  // 1 when taken, 0 for an unknown handle or a record too short.
  int Send(QEVHANDLE hHandle, const void* pData, int nLength, int nMode);
  int Disconnect(QEVHANDLE hHandle);
};
