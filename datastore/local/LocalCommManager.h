// The local data-request interface: the same shape as the communication library's handle
// interface, so that a page frame hands a request to the local store as it would to a
// server connection. A command either asks the store to answer a request from its files
// (the answers come back to the owner window as receive notices) or hands it a server's
// answer to keep.
#pragma once

#include <vector>

#include "core/connections/QevComm.h"
#include "platform/base/base.h"

class CLocalDataReader;

enum : WORD {
  LOCAL_COMMAND_STORE = 3089,   // 0x0C11: keep a server's answer
  LOCAL_COMMAND_ANSWER = 3090,  // 0x0C12: answer a request from the local files
  LOCAL_COMMAND_NONE = 3091,    // 0x0C13: nothing
};

#pragma pack(push, 1)
// Built by the sender; an in-process record, the data pointer is the sender's.
struct LocalCommCommand {
  WORD m_wCode;         // LOCAL_COMMAND_...
  DWORD m_dwTag;        // store: passed on to the store; 0 otherwise
  DWORD m_dwLength;     // bytes of the data
  const void* m_pData;  // the request or answer
  DWORD m_dwOption;     // store: must equal the length; answer: the answer flag (0/1)
};
#pragma pack(pop)
static_assert(sizeof(LocalCommCommand) == 14 + sizeof(void*));

class CLocalCommManager {
 public:
  CLocalCommManager();
  virtual ~CLocalCommManager();
  CLocalCommManager(const CLocalCommManager&) = delete;
  CLocalCommManager& operator=(const CLocalCommManager&) = delete;

  virtual void Serialize(void*) {}
  // Opens a session bound to the block's owner and "QEV Comm Data"; the handle goes
  // through the block's handle slot. 1, or 0 with "内存不足".
  virtual int Connect(QevConnectBlock* pBlock);
  virtual int IsConnect(QEVHANDLE hHandle);
  virtual int Disconnect(QEVHANDLE hHandle);
  // Carries out a command (the senders pass 4 as its size). Store: 1 when the answer was
  // handed to the store; answer: the request server's result; 0 with a last error.
  virtual int SendData(QEVHANDLE hHandle, const LocalCommCommand* pCommand, int nSize);
  virtual int SendFile(QEVHANDLE hHandle, int nIgnored);
  // 0 when there is no last error; else 1 (the text copied when there is room).
  virtual int GetLastErrorText(char* pBuffer, int nSize);
  virtual void ReleaseHandle(QEVHANDLE hHandle);

 private:
  bool IsInList(QEVHANDLE hHandle) const;

  std::vector<CLocalDataReader*> m_Handles;
  CString m_strLastError;
};

// The process-wide manager, made before the program starts; the page frame deletes it at
// shut-down with DeleteLocalCommManager.
CLocalCommManager* GetLocalCommManager();
void DeleteLocalCommManager();
