/*
 * Answers where the per-user folders lie and expands %NAME% references from the process
 * environment. A folder request takes its path from the registry or builds it under the
 * installation folder, then checks that it exists, making it if asked, before copying it out.
 * Registry text goes through the same expansion as ExpandEnvironmentStrings.
 */
#include "platform/sys/ShellFolders.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/sys/Registry.h"

namespace {

std::string InstallationFolder() {
  if (const char* home = getenv("QUELBO_HOME"); home && *home) return home;
  if (const char* user = getenv("HOME"); user && *user) return std::string(user) + "/.quelbo";
  return "/tmp";
}

bool MakeFolder(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  return mkdir(path.c_str(), 0755) == 0;
}

// With HOME=/home/u and NOPE unset, "%NOPE%HOME%" gives "%NOPE/home/u": an unknown name stays in
// the text and its second '%' starts the next search. A '%' without a partner, or the first of
// "%%", is copied as it is.
std::string Expand(const std::string& source) {
  std::string out;
  for (size_t i = 0; i < source.size();) {
    const size_t end = source[i] == '%' ? source.find('%', i + 1) : std::string::npos;
    if (end == std::string::npos || end == i + 1) {
      out += source[i++];
      continue;
    }
    const std::string name = source.substr(i + 1, end - i - 1);
    if (const char* value = getenv(name.c_str())) {
      out += value;
      i = end + 1;
    } else {
      out += source.substr(i, end - i);  // the closing '%' may open the next reference
      i = end;
    }
  }
  return out;
}

}  // namespace

DWORD ExpandEnvironmentStrings(LPCSTR source, LPSTR buffer, DWORD size) {
  if (!source) return 0;
  const std::string out = Expand(source);
  const DWORD needed = DWORD(out.size() + 1);
  // The result counts the closing zero. A short buffer is left untouched, and the caller can retry
  // with that size.
  if (!buffer || size < needed) return needed;
  std::memcpy(buffer, out.c_str(), needed);
  return needed;
}

BOOL SHGetSpecialFolderPath(HWND, LPSTR path, int folder, BOOL create) {
  if (!path) return FALSE;
  std::string dir;
  switch (folder) {
    case CSIDL_FAVORITES: {
      HKEY key = nullptr;
      if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                       0, KEY_READ, &key) == ERROR_SUCCESS) {
        char value[MAX_PATH] = {};
        // One byte is held back from the query, so the zeroed array still ends the text if the
        // stored value has no zero.
        DWORD type = 0, length = sizeof value - 1;
        if (RegQueryValueEx(key, "Favorites", nullptr, &type, reinterpret_cast<LPBYTE>(value), &length) ==
                ERROR_SUCCESS &&
            (type == REG_SZ || type == REG_EXPAND_SZ))
          dir = Expand(value);
        RegCloseKey(key);
      }
      if (dir.empty()) dir = InstallationFolder() + "/Favorites";
      break;
    }
    case CSIDL_PERSONAL: dir = InstallationFolder() + "/Documents"; break;
    case CSIDL_APPDATA: dir = InstallationFolder() + "/AppData"; break;
    default: return FALSE;
  }
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0 && !(create && MakeFolder(dir))) return FALSE;
  // The caller passes no size, so path must hold MAX_PATH bytes, closing zero included.
  if (dir.size() >= MAX_PATH) return FALSE;
  std::strcpy(path, dir.c_str());
  return TRUE;
}
