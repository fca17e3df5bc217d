/*
 * Keeps one process-wide settings object and reads the library's values from ini profiles and the
 * registry. CommReadProfileSwitches fills that object, and CommReadDumpSettings takes its profile
 * path from there, so it returns plain defaults until the path is set. The other two readers do
 * not touch the object: one looks up the browser's dial-up entry, the other loads a binary proxy
 * entry.
 */
#include "commlib/session/CommSettings.h"

#include <cstring>

#include "core/settings/IniSettings.h"
#include "core/base/Paths.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "platform/sys/sys.h"

namespace {
// "外部验证连接转发"
constexpr char kForwarding[] = "\xcd\xe2\xb2\xbf\xd1\xe9\xd6\xa4\xc1\xac\xbd\xd3\xd7\xaa\xb7\xa2";
// "行情站点信息", "写通信", "写通信文件"
constexpr char kSiteSection[] = "\xd0\xd0\xc7\xe9\xd5\xbe\xb5\xe3\xd0\xc5\xcf\xa2";
constexpr char kDumpModeKey[] = "\xd0\xb4\xcd\xa8\xd0\xc5";
constexpr char kDumpFileKey[] = "\xd0\xb4\xcd\xa8\xd0\xc5\xce\xc4\xbc\xfe";
}  // namespace

CommLibrarySettings& CommSettings() {
  static CommLibrarySettings settings;
  return settings;
}

void CommReadProfileSwitches() {
  CommLibrarySettings& s = CommSettings();
  CString setting = GetPathOfType(PATH_SETTING);
  s.profilePath = static_cast<LPCSTR>(GetCommunicationIniPath());
  s.programProfile = static_cast<LPCSTR>(setting + "ZindleStar.ini");
  // The same text is both section and key; the default of 0 leaves forwarding off.
  s.forwarding = ReadIniIntDefault(kForwarding, kForwarding, 0, s.programProfile.c_str()) != 0;
}

CommDumpSettings CommReadDumpSettings() {
  CommDumpSettings dump;
  const std::string& profile = CommSettings().profilePath;
  if (profile.empty()) return dump;
  dump.mode = ReadIniIntDefault(kSiteSection, kDumpModeKey, 0, profile.c_str());
  dump.file = static_cast<LPCSTR>(GetIniString(kSiteSection, kDumpFileKey, "", profile.c_str()));
  return dump;
}

BOOL ReadBrowserDialUpEntry(BOOL& noNetAutodial, CString& entry) {
  const char* kFile = ".\\DOVavir";
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings",
                   0, KEY_READ, &key) != ERROR_SUCCESS) {
    WriteCoreError(kFile, __LINE__, "open regedit HKEY_CURRENT_USER error");
    return FALSE;
  }
  DWORD value = 0, size = sizeof value;
  LONG r = RegQueryValueEx(key, "EnableAutodial", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size);
  if (r != ERROR_SUCCESS) {
    WriteCoreError(kFile, __LINE__, "RegQueryValueEx regedit HKEY_CURRENT_USER - ProxyEnable error");
    RegCloseKey(key);
    return FALSE;
  }
  // Automatic dialling switched off is a normal answer, so no error line is written and both
  // output arguments stay untouched.
  if (value == 0) {
    RegCloseKey(key);
    return FALSE;
  }
  DWORD noNet = 0;
  // The previous query overwrote size with the length it found, so it must be set again.
  size = sizeof noNet;
  r = RegQueryValueEx(key, "NoNetAutodial", nullptr, nullptr, reinterpret_cast<LPBYTE>(&noNet), &size);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS) {
    WriteCoreError(kFile, __LINE__, "RegQueryValueEx regedit HKEY_CURRENT_USER - ProxyEnable error");
    return FALSE;
  }
  // Set before the entry name is looked up, so the caller's flag may have changed even when FALSE
  // is returned below.
  noNetAutodial = noNet ? TRUE : FALSE;
  if (RegOpenKeyEx(HKEY_CURRENT_USER, "RemoteAccess", 0, KEY_READ, &key) != ERROR_SUCCESS) {
    WriteCoreError(kFile, __LINE__, "open regedit RemoteAccess error");
    return FALSE;
  }
  // The first query passes no buffer and only fetches the stored length. The extra zero byte ends
  // the text even if the registry value has no terminator: 5 stored bytes get a buffer of 6.
  size = 0;
  r = RegQueryValueEx(key, "InternetProfile", nullptr, nullptr, nullptr, &size);
  std::string text(size + 1, '\0');
  if (r == ERROR_SUCCESS)
    r = RegQueryValueEx(key, "InternetProfile", nullptr, nullptr, reinterpret_cast<LPBYTE>(text.data()), &size);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS) {
    WriteCoreError(kFile, __LINE__, "RegQueryValueEx regedit HKEY_CURRENT_USER - InternetProfile error");
    return FALSE;
  }
  entry = CString(text.c_str());
  return TRUE;
}

int ReadNamedProxyEntry(LPCSTR name, ProxyEntry* entry, LPCSTR file) {
  static constexpr char kProxyPrefix[] = "\xb4\xfa\xc0\xed";  // 代理
  // Four bytes cover the whole prefix, two characters of two bytes each.
  if (!name || !entry || !file || std::strncmp(name, kProxyPrefix, 4) != 0) return 0;
  if (GetFileAttributes(file) == INVALID_FILE_ATTRIBUTES) return 0;
  return ReadIniBinary(name, name, entry, sizeof *entry, file);
}
