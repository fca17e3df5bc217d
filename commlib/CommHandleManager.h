// The one process-wide object behind the exports: the list of live connection handles, the
// last-error text and the library's copy of the site block. Every export that takes a handle
// looks it up here first, so a stale handle is never dereferenced.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "commlib/CommProxy.h"
#include "commlib/QevComm.h"
#include "core/IniSettings.h"

class CSession;

class CCommHandleManager {
 public:
  static CCommHandleManager& Get();

  int CommInit(const char* profilePath, void* reserved);
  int DialUpAndConnect(QevConnectBlock* block);
  int CreateSessionAndConnect(QevConnectBlock* block);
  int IsConnect(QEVHANDLE handle);
  int Disconnect(QEVHANDLE handle);
  int SendData(QEVHANDLE handle, const void* data, int length);
  int SendFile(QEVHANDLE handle);
  int GetLastErrorText(char* buffer, int size);
  void ReleaseHandle(QEVHANDLE handle);
  int SetCommOptions(void* reserved, const char* caption, HWND window, int flags,
                     QevConnectBlock* block);
  int GetConnectStatus(QEVHANDLE handle, int what);
  void ReleaseAllHandles();

  CSession* Find(QEVHANDLE handle) const;
  void SetLastErrorText(const char* text) { m_lastError = text ? text : ""; }
  const std::string& LastErrorText() const { return m_lastError; }

  // The site block from the settings files (zero when there is none); read at start-up and
  // again before every decision that depends on it.
  void ReadSiteBlock();
  const SiteBlock& Site() const { return m_site; }
  // The proxy that a new connection takes from the site block (or the browser settings).
  static bool ProxyFromSite(const SiteBlock& site, CommProxy& proxy);

 private:
  // Shows the monitor window for the handle in the array; false when none could be shown.
  bool ShowCommStatusWindow(const void* array);

  void List(CSession* session);
  bool Unlist(CSession* session);  // false when it was not listed

  // Connections are made and released on any UI thread that owns one.
  mutable std::mutex m_handlesMutex;
  std::vector<CSession*> m_handles;
  std::string m_lastError;
  SiteBlock m_site{};
};
