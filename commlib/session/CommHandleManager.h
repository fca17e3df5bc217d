// The one process-wide object behind the exports: the list of live connection handles, the
// last-error text and the library's copy of the site block. Every export that takes a handle
// looks it up here first, so a stale handle is never dereferenced.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "commlib/session/CommProxy.h"
#include "core/connections/QevComm.h"
#include "core/settings/IniSettings.h"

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
  // The live connections, in the order they were made.
  const std::vector<CSession*>& Handles() const { return m_handles; }
  void SetLastErrorText(const char* text) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_lastError = text ? text : "";
  }
  std::string LastErrorText() const {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_lastError;
  }

  // The site block from the settings files (zero when there is none); read at start-up and
  // again before every decision that depends on it.
  void ReadSiteBlock();
  const SiteBlock& Site() const { return m_site; }
  // The settings windows change the block in memory at once; its owner writes it back.
  SiteBlock& SiteData() { return m_site; }
  void WriteSiteBlock();
  // The connection settings file the windows read and write (Communication.ini).
  static CString SettingsFile();

  // The communication settings sheet: an address page for each market switched on (by the
  // argument and by [通讯设置-市场分类开关] of the program profile) and the advanced page.
  // nFirstPage: 1 quotes ... 6 trading, 7 the advanced page. IDOK when closed with OK.
  struct SheetMarkets {
    BOOL info = TRUE, futures = TRUE, forex = TRUE, hongKong = TRUE, overseas = TRUE, trading = TRUE, quotes = TRUE;
  };
  // The login window for the block (filled on OK); the site block is written back afterwards.
  INT_PTR ShowLoginDialog(QevConnectBlock* block);
  INT_PTR ShowSettingsSheet(QevConnectBlock* block, LPCSTR caption, const SheetMarkets& markets, int nFirstPage,
                            DWORD dwFlags);
  // The proxy that a new connection takes from the site block (or the browser settings).
  static bool ProxyFromSite(const SiteBlock& site, CommProxy& proxy);

 private:
  // Shows the monitor window for the handle in the array; false when none could be shown.
  bool ShowCommStatusWindow(const void* array);
  // Makes sure the dial-up entry is connected (the user dials it when it is not); false when
  // the connection must not go on.
  bool DialUp(CString entry);
  // After a release: while the library's own dial-up link is up, asks whether to hang it up.
  void OfferHangUp();
  // Tells the trading window (its id in the site block) that the sheet opens or has closed.
  void NotifyTradingWindow(const QevConnectBlock* block, DWORD dwEvent);

  // The speed test's thread makes connections too: the handle list and the last-error text
  // are shared with it and guarded; a session itself is used only by the thread that made it.
  mutable std::recursive_mutex m_lock;
  std::vector<CSession*> m_handles;
  std::string m_lastError;
  SiteBlock m_site{};
  DWORD m_dialConnection = 0;  // the dial-up link the library dialled itself
};
