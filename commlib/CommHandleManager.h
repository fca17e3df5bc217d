// The one process-wide object behind the exports: the list of live connection handles and
// the last-error text. Every export that takes a handle looks it up here first, so a stale
// handle is never dereferenced.
#pragma once

#include <string>
#include <vector>

#include "commlib/QevComm.h"

class CSession;

class CCommHandleManager {
 public:
  static CCommHandleManager& Get();

  int CommInit(const char* profilePath, void* reserved);
  int CreateSessionAndConnect(QevConnectBlock* block);
  int IsConnect(QEVHANDLE handle);
  int Disconnect(QEVHANDLE handle);
  int SendData(QEVHANDLE handle, const void* data, int length);
  int SendFile(QEVHANDLE handle);
  int GetLastErrorText(char* buffer, int size);
  int GetConnectStatus(QEVHANDLE handle, int what);
  void ReleaseHandle(QEVHANDLE handle);
  void ReleaseAllHandles();

  CSession* Find(QEVHANDLE handle) const;
  void SetLastErrorText(const char* text) { m_lastError = text ? text : ""; }
  const std::string& LastErrorText() const { return m_lastError; }

 private:
  std::vector<CSession*> m_handles;
  std::string m_lastError;
};
