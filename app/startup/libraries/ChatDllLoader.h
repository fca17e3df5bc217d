// The chat component "kpwin.dll": registered once, then logged in automatically with the
// quote server's user and the proxy of the settings, or its registration dialog when there is
// no user. Failures leave an error text for the caller to show.
#pragma once

#include "core/files/OutsideLibrary.h"

class CChatDllLoader : public COutsideLibrary {
 public:
  using PFN_REGISTER_DIALOG = int (*)();
  using PFN_AUTO_LOGIN = int (*)(LPCSTR pszUser, LPCSTR pszPassword, int nProxyMode, LPCSTR pszProxyAddress,
                                 LPCSTR pszProxyPort, LPCSTR pszProxyUser, LPCSTR pszProxyPassword);
  using PFN_UNREGISTER = int (*)();
  using PFN_CHANNEL_ROOM = int (*)(int nRoom);

  // Another file name serves tests, which bind stand-ins of their own.
  explicit CChatDllLoader(LPCSTR pszFileName = "kpwin.dll") : COutsideLibrary(pszFileName) {}
  ~CChatDllLoader() override;

  BOOL Load();
  BOOL Start();
  void Unload();
  const CString& GetErrorText() const { return m_strError; }

  // The proxy mode handed to the component: 0 without a proxy, else by the proxy type.
  static int ProxyModeOf(BOOL bUseProxy, int nProxyType);

  PFN_REGISTER_DIALOG m_pfnRegisterDialog = nullptr;
  PFN_AUTO_LOGIN m_pfnAutoLogin = nullptr;
  PFN_UNREGISTER m_pfnUnRegister = nullptr;
  PFN_CHANNEL_ROOM m_pfnChannelRoom = nullptr;

 private:
  void ForgetExports();
  CString m_strError;
};
