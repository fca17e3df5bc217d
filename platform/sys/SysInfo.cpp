/*
 * Answers questions about the user, the host, the system version and the system folders from POSIX
 * calls and environment variables, in the form of the Windows API. The name and folder calls build
 * the whole text first and then compare it with the caller's buffer, so a short buffer gets the
 * needed size and no partial text. Both folder calls start from one root, whose folders are
 * created on request. ShellExecute only checks its target and logs the request.
 */
#include "platform/sys/SysInfo.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sys/LastError.h"
#include "platform/sys/PathMap.h"
#include "platform/sys/SysText.h"

BOOL GetUserName(LPSTR buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string name;
  struct passwd pw, *found = nullptr;
  char buf[1024];
  if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &found) == 0 && found) name = found->pw_name;
  if (name.empty() && getenv("USER")) name = getenv("USER");
  if (name.empty()) name = "user";
  // Converted before it is measured, since GBK and UTF-8 can take different numbers of bytes for
  // the same text.
  name = qsys::Utf8ToGbk(name);
  if (!buffer || *size < name.size() + 1) {
    *size = (DWORD)name.size() + 1;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  memcpy(buffer, name.c_str(), name.size() + 1);
  *size = (DWORD)name.size() + 1;
  return TRUE;
}

BOOL GetComputerName(LPSTR buffer, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  char host[256] = {};
  // gethostname need not end a cut name with a zero; the byte held back from it stays zero.
  if (gethostname(host, sizeof host - 1) != 0 || !*host) strcpy(host, "localhost");
  std::string name(host);
  size_t dot = name.find('.');
  // The domain goes before the length is cut: "build-server-01.lan" becomes "BUILD-SERVER-01",
  // answered as 15, while a short buffer is told 16.
  if (dot != std::string::npos) name.resize(dot);
  if (name.size() > MAX_COMPUTERNAME_LENGTH) name.resize(MAX_COMPUTERNAME_LENGTH);
  for (auto& c : name)
    if (c >= 'a' && c <= 'z') c -= 32;
  if (!buffer || *size < name.size() + 1) {
    *size = (DWORD)name.size() + 1;
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  memcpy(buffer, name.c_str(), name.size() + 1);
  *size = (DWORD)name.size();
  return TRUE;
}

BOOL GetVersionEx(LPOSVERSIONINFO info) {
  if (!info || (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFO) &&
                info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEX))) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  info->dwMajorVersion = 5;
  info->dwMinorVersion = 1;
  info->dwBuildNumber = 2600;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  strcpy(info->szCSDVersion, "Service Pack 3");
  // The two structures begin with the same fields; the longer one is written to only when the
  // caller's size says it is there.
  if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEX)) {
    auto* ex = reinterpret_cast<LPOSVERSIONINFOEX>(info);
    ex->wServicePackMajor = 3;
    ex->wServicePackMinor = 0;
    ex->wSuiteMask = 0x0100;  // VER_SUITE_SINGLEUSERTS
    ex->wProductType = VER_NT_WORKSTATION;
    ex->wReserved = 0;
  }
  return TRUE;
}

// Major version in the low byte, minor in the next, build in the high word: 0x0A280105, which must
// agree with GetVersionEx.
DWORD GetVersion() { return (2600u << 16) | (1u << 8) | 5u; }

namespace {

// Creates each prefix in turn: "/a/b" makes "/a", then "/a/b". Starting at 1 skips the leading
// slash. The result of mkdir is ignored, so folders that already exist do not stop the loop.
void MakeDirs(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i)
    if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0777);
}

UINT CopyFolder(const std::string& linuxPath, LPSTR buffer, UINT size) {
  std::string s = QToSystemPath(linuxPath);
  // Success returns the length without the zero, a refusal the length with it. Given a buffer, a
  // result above size therefore means that nothing was copied.
  if (!buffer || size <= s.size()) return (UINT)s.size() + 1;
  memcpy(buffer, s.c_str(), s.size() + 1);
  return (UINT)s.size();
}

}  // namespace

std::string QWindowsDirectory() {
  std::string dir;
  if (const char* home = getenv("QUELBO_HOME"); home && *home) {
    dir = std::string(home) + "/Windows";
  } else if (const char* user = getenv("HOME"); user && *user) {
    dir = std::string(user) + "/.quelbo/Windows";
  } else {
    // The user id in the name keeps users who share /tmp apart.
    dir = "/tmp/quelbo-" + std::to_string(getuid()) + "/Windows";
  }
  MakeDirs(dir);
  return dir;
}

UINT GetWindowsDirectory(LPSTR buffer, UINT size) { return CopyFolder(QWindowsDirectory(), buffer, size); }

UINT GetSystemDirectory(LPSTR buffer, UINT size) {
  std::string dir = QWindowsDirectory() + "/System32";
  MakeDirs(dir);
  return CopyFolder(dir, buffer, size);
}

HINSTANCE ShellExecute(HWND, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT) {
  const char* verb = operation && *operation ? operation : "open";
  if (!file || !*file) {
    fprintf(stderr, "ShellExecute: %s of nothing\n", verb);
    return reinterpret_cast<HINSTANCE>((INT_PTR)ERROR_FILE_NOT_FOUND);
  }
  std::string f = file;
  bool address = f.find("://") != std::string::npos || f.rfind("www.", 0) == 0 ||
                 f.rfind("mailto:", 0) == 0;
  if (!address) {
    std::string path = f;
    // Only a relative name is joined to directory; one that starts with a slash, a backslash or a
    // drive such as "C:" stands alone.
    if (directory && *directory && !(f[0] == '\\' || f[0] == '/' || (f.size() > 1 && f[1] == ':')))
      path = std::string(directory) + "\\" + f;
    struct stat st;
    if (stat(QMapPath(path.c_str()).c_str(), &st) != 0) {
      fprintf(stderr, "ShellExecute: %s \"%s\": no such file\n", verb, file);
      return reinterpret_cast<HINSTANCE>((INT_PTR)ERROR_FILE_NOT_FOUND);
    }
  }
  fprintf(stderr, "ShellExecute: %s \"%s\"%s%s (not started on this desktop)\n", verb, file,
          parameters && *parameters ? " " : "", parameters ? parameters : "");
  return reinterpret_cast<HINSTANCE>((INT_PTR)42);
}
