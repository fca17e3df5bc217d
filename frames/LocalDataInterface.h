// The in-process data-request interface of the local data store, as the page frames use it:
// a connection opened with a connect block (the handle is written through the block's handle
// slot), records handed to it by handle, and a disconnect. The program's interface hands the
// records to the local store's request service; the base keeps the records it was given and
// answers none, for the tests.
#pragma once

#include <vector>

#include "commlib/QevComm.h"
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

class CLocalDataInterface {
 public:
  virtual ~CLocalDataInterface() = default;

  // Opens the local connection; the handle goes through the block's handle slot. 1 on success.
  virtual int Connect(QevConnectBlock* pBlock);
  // Takes one record of the connection; 1 when taken, 0 for an unknown handle.
  virtual int Send(QEVHANDLE hHandle, const void* pData, int nLength, int nMode);
  virtual int Disconnect(QEVHANDLE hHandle);

  // The records taken so far, each with the mode it came with.
  struct Record {
    WORD wType;
    std::vector<BYTE> bytes;    // the record, or for 0x0C12 the request it carries
    DWORD dwRequestMode;        // 0x0C12: the record's mode
    int nSendMode;
  };
  const std::vector<Record>& Records() const { return m_records; }

 private:
  std::vector<Record> m_records;
  QEVHANDLE m_hHandle = nullptr;
  HWND m_hOwner = nullptr;
};

// The program's interface: every record goes to the local store's request service, whose
// answers come back to the connect block's owner as receive notices.
class CLocalStoreInterface : public CLocalDataInterface {
 public:
  int Connect(QevConnectBlock* pBlock) override;
  int Send(QEVHANDLE hHandle, const void* pData, int nLength, int nMode) override;
  int Disconnect(QEVHANDLE hHandle) override;
};
