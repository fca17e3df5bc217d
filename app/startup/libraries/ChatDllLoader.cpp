/*
 * Binds the exports of a chat library and drives them from the stored quote connection settings.
 * Load has to succeed before Start, which shows the registration dialog or logs in, then calls the
 * room export. A failure in either leaves its text in m_strError.
 */
#include "app/startup/libraries/ChatDllLoader.h"

#include <cstdio>
#include <cstring>

#include "core/settings/IniSettings.h"
#include "core/connections/RequestHeader.h"

namespace {
constexpr char kLoadFailedHead[] = "\xD7\xB0\xD4\xD8\xCA\xA7\xB0\xDC,\xCE\xC4\xBC\xFE";  // 装载失败,文件
constexpr char kLoadFailedTail[] = "\xB2\xBB\xB4\xE6\xD4\xDA\xBB\xF2\xD5\xDF\xD2\xD1\xCB\xF0\xBB\xB5!   ";  // 不存在或者已损坏!   
constexpr char kExportsFailedHead[] = "\xBC\xD3\xD4\xD8\xBD\xD3\xBF\xDA\xBA\xAF\xCA\xFD\xCA\xA7\xB0\xDC,\xBF\xC9\xC4\xDC\xCA\xB9\xD3\xC3\xC1\xCB\xB2\xBB\xC6\xA5\xC5\xE4\xB0\xE6\xB1\xBE\xB5\xC4";  // 加载接口函数失败,可能使用了不匹配版本的
constexpr char kExportsFailedTail[] = "\xCE\xC4\xBC\xFE!   ";  // 文件!   
constexpr char kRunFailedHead[] = "\xD4\xCB\xD0\xD0\xC1\xC4\xCC\xEC\xBE\xAB\xC1\xE9\xCA\xB1\xB3\xF6\xCF\xD6\xCE\xDE\xB7\xA8\xD4\xA4\xD6\xAA\xB5\xC4\xB4\xED\xCE\xF3,\xC7\xEB\xBC\xEC\xB2\xE9\xCE\xC4\xBC\xFE";  // 运行聊天精灵时出现无法预知的错误,请检查文件
constexpr char kRunFailedTail[] = "\xB5\xC4\xCD\xEA\xD5\xFB\xD0\xD4!   ";  // 的完整性!   
constexpr char kQuoteSiteSection[] = "\xD0\xD0\xC7\xE9\xD5\xBE\xB5\xE3\xD0\xC5\xCF\xA2";  // 行情站点信息
constexpr int kDefaultProxyPort = 1080;
}  // namespace

CChatDllLoader::~CChatDllLoader() {
  if (IsLoaded() && m_pfnUnRegister) m_pfnUnRegister();
}

// Pointers into a freed library would dangle, so Unload clears them along with the module.
void CChatDllLoader::ForgetExports() {
  m_pfnRegisterDialog = nullptr;
  m_pfnAutoLogin = nullptr;
  m_pfnUnRegister = nullptr;
  m_pfnChannelRoom = nullptr;
}

BOOL CChatDllLoader::Load() {
  if (IsLoaded()) return TRUE;
  if (!LoadModule()) {
    m_strError = CString(kLoadFailedHead) + GetFileName() + kLoadFailedTail;
    return FALSE;
  }
  Bind(m_pfnRegisterDialog, "HwRegisterDialog");
  Bind(m_pfnAutoLogin, "HwAutoLoggin");
  Bind(m_pfnUnRegister, "HwUnRegister");
  Bind(m_pfnChannelRoom, "HwChannalRoom");
  // Only these two exports are required; Start tests the dialog and room pointers before it calls
  // them.
  if (!m_pfnAutoLogin || !m_pfnUnRegister) {
    m_strError = CString(kExportsFailedHead) + GetFileName() + kExportsFailedTail;
    Unload();
    return FALSE;
  }
  return TRUE;
}

int CChatDllLoader::ProxyModeOf(BOOL bUseProxy, int nProxyType) {
  if (!bUseProxy) return 0;
  // Type 0 gives 1, type 1 gives 3 and every other type gives 2.
  return nProxyType == 0 ? 1 : nProxyType == 1 ? 3 : 2;
}

BOOL CChatDllLoader::Start() {
  if (!IsLoaded()) return FALSE;
  try {
    CIniSettings settings;
    SiteBlock site{};
    settings.ReadSiteBlock(&site);
    ServerRecord record{};
    settings.LoadCurrentServer(&record, CONNECTION_QUOTES, &site);
    // The length is bounded by the array, so a field filled to its end without a terminating zero
    // is not read past.
    const CString user(record.szUser, static_cast<int>(strnlen(record.szUser, sizeof record.szUser)));
    const CString password(record.szPassword, static_cast<int>(strnlen(record.szPassword, sizeof record.szPassword)));
    // Without the dialog export, an empty user or password still goes to the automatic login.
    if (m_pfnRegisterDialog && (user.IsEmpty() || password.IsEmpty())) {
      m_pfnRegisterDialog();
    } else if (m_pfnAutoLogin) {
      ProxySettings proxy;
      const int nUseProxy = settings.ReadProxySettings(kQuoteSiteSection, &proxy);
      char port[16];
      // The port is passed as text: 8080 gives "8080", while 0 or a negative value gives "1080".
      std::snprintf(port, sizeof port, "%d", proxy.nPort > 0 ? proxy.nPort : kDefaultProxyPort);
      m_pfnAutoLogin(user, password, ProxyModeOf(nUseProxy != 0, proxy.nType), proxy.strAddress, port, proxy.strUser,
                     proxy.strPassword);
    }
    if (m_pfnChannelRoom) m_pfnChannelRoom(1);
  } catch (...) {
    // An exception gives up the library, so Load has to run again before another Start.
    m_strError = CString(kRunFailedHead) + GetFileName() + kRunFailedTail;
    Unload();
    return FALSE;
  }
  // The exports' return values are not looked at: TRUE means that no exception came, not that the
  // login succeeded.
  return TRUE;
}

void CChatDllLoader::Unload() {
  Free();
  ForgetExports();
}
