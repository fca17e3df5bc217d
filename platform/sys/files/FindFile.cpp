/*
 * Lists a folder by taking a snapshot: FindFirstFile reads the whole folder, keeps the entries
 * that match the pattern, sorts them and stores them in a FindObject behind the returned handle.
 * FindNextFile only steps an index through that list, so changes on disk after the first call do
 * not show up. FindClose ends the search. QMatchWildcard does the matching on GBK names, character
 * by character.
 */
#include "platform/sys/files/FindFile.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sys/files/FileApi.h"
#include "platform/sys/threads/KernelObject.h"
#include "platform/sys/process/LastError.h"
#include "platform/sys/files/PathMap.h"
#include "platform/sys/settings/SysText.h"

namespace {

// Splits GBK text into characters (one or two bytes), ASCII letters folded to lower case.
std::vector<std::string> Chars(const char* s) {
  // A trail byte can have the value of an ASCII letter; keeping the pair whole stops it from being
  // folded or matched on its own.
  std::vector<std::string> out;
  for (size_t i = 0; s[i];) {
    unsigned char c = s[i];
    // A lead byte right before the terminator stands alone, so the index never steps over the end.
    if (qsys::IsLead(c) && s[i + 1]) {
      out.emplace_back(s + i, 2);
      i += 2;
    } else {
      out.emplace_back(1, (char)(c >= 'A' && c <= 'Z' ? c + 32 : c));
      ++i;
    }
  }
  return out;
}

// Backtracks to the latest star only: on a mismatch that star takes one more character and
// matching resumes behind it. With "*ab" against "aab", the first 'a' matches, 'b' fails on the
// second 'a', the star takes the first 'a', and "ab" then fits.
bool Match(const std::vector<std::string>& p, const std::vector<std::string>& n) {
  size_t pi = 0, ni = 0, star = std::string::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == "?" || p[pi] == n[ni])) {
      ++pi, ++ni;
    } else if (pi < p.size() && p[pi] == "*") {
      star = pi++;
      mark = ni;
    } else if (star != std::string::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == "*") ++pi;
  return pi == p.size();
}

class FindObject : public QKernelObject {
 public:
  bool ClosedByCloseHandle() const override { return false; }
  std::vector<WIN32_FIND_DATA> entries;
  size_t next = 0;
};


}  // namespace

bool QMatchWildcard(const char* pattern, const char* name) {
  auto p = Chars(pattern);
  auto n = Chars(name);
  if (Match(p, n)) return true;
  size_t len = strlen(pattern);
  // "*.*" fails on "readme" for want of a dot; without its last two characters it is "*", which
  // matches.
  if (len >= 2 && pattern[len - 2] == '.' && pattern[len - 1] == '*' && !strchr(name, '.')) {
    p.resize(p.size() - 2);
    return Match(p, n);
  }
  return false;
}

HANDLE FindFirstFile(LPCSTR fileName, LPWIN32_FIND_DATA findData) {
  if (!fileName || !*fileName || !findData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string full = fileName;
  size_t sep = qsys::LastSeparator(full);
  std::string folder = sep == std::string::npos ? "" : full.substr(0, sep + 1);
  std::string pattern = sep == std::string::npos ? full : full.substr(sep + 1);
  // A drive without a separator: "C:*.day" becomes folder "C:" and pattern "*.day", and QMapPath
  // turns "C:" into the current directory.
  if (folder.empty() && full.size() >= 2 && full[1] == ':') {
    folder = full.substr(0, 2);
    pattern = full.substr(2);
  }
  if (pattern.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  std::string dir = folder.empty() ? "." : QMapPath(folder.c_str());
  DIR* d = opendir(dir.c_str());
  if (!d) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto f = std::make_shared<FindObject>();
  const bool root = dir == "/";
  while (dirent* e = readdir(d)) {
    bool dots = !strcmp(e->d_name, ".") || !strcmp(e->d_name, "..");
    if (dots && root) continue;
    std::string gbk = qsys::Utf8ToGbk(e->d_name);
    // cFileName holds MAX_PATH bytes with the terminator, so longer names are left out; the memcpy
    // below relies on this.
    if (gbk.size() >= MAX_PATH || !QMatchWildcard(pattern.c_str(), gbk.c_str())) continue;
    std::string path = dir + "/" + e->d_name;
    struct stat st;
    // A link whose target is missing is still listed, described by the link itself; an entry
    // deleted since readdir fails both calls and is skipped.
    if (stat(path.c_str(), &st) != 0 && lstat(path.c_str(), &st) != 0) continue;
    WIN32_FIND_DATA fd = {};
    fd.dwFileAttributes = dots ? FILE_ATTRIBUTE_DIRECTORY : QAttributesOf(path);
    fd.ftLastWriteTime = QUnixToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    // struct stat carries no creation time, so the last write time stands in.
    fd.ftCreationTime = fd.ftLastWriteTime;
    fd.ftLastAccessTime = QUnixToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    uint64_t size = S_ISDIR(st.st_mode) ? 0 : (uint64_t)st.st_size;
    // A file of 5368709120 bytes gives high 1 and low 1073741824.
    fd.nFileSizeHigh = (DWORD)(size >> 32);
    fd.nFileSizeLow = (DWORD)size;
    memcpy(fd.cFileName, gbk.c_str(), gbk.size() + 1);
    f->entries.push_back(fd);
  }
  closedir(d);
  if (f->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // Names equal but for case are ordered by their bytes, so "A.txt" comes before "a.txt" whatever
  // order readdir gave.
  std::sort(f->entries.begin(), f->entries.end(), [](const WIN32_FIND_DATA& a, const WIN32_FIND_DATA& b) {
    std::string x = qsys::FoldCase(a.cFileName), y = qsys::FoldCase(b.cFileName);
    return x != y ? x < y : strcmp(a.cFileName, b.cFileName) < 0;
  });
  *findData = f->entries[0];
  f->next = 1;
  HANDLE h = QAllocHandle(f);
  if (!h) return INVALID_HANDLE_VALUE;
  SetLastError(ERROR_SUCCESS);
  return h;
}

BOOL FindNextFile(HANDLE find, LPWIN32_FIND_DATA findData) {
  auto f = QLookupHandleAs<FindObject>(find);
  if (!f || !findData) {
    SetLastError(f ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (f->next >= f->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *findData = f->entries[f->next++];
  return TRUE;
}

BOOL FindClose(HANDLE find) {
  // Only a handle that looks up as a FindObject gets as far as QCloseAnyHandle.
  if (!QLookupHandleAs<FindObject>(find)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return QCloseAnyHandle(find);
}
