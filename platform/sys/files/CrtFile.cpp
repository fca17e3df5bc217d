/*
 * Gives Linux the C run-time's path calls. The calls that touch the disk translate the name with
 * QMapPath, use the POSIX call and report through errno, adding a check of the owner's write bit
 * where the read-only attribute matters. The splitting, joining and resolving functions work on
 * the text alone, apart from asking for the current directory. They step over double-byte
 * characters as pairs, because the second byte of a GBK character can have the value of a
 * backslash.
 */
#include "platform/sys/files/CrtFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sys/files/FileApi.h"
#include "platform/sys/files/PathMap.h"
#include "platform/sys/settings/SysText.h"

int _access(const char* path, int mode) {
  if (!path || !*path) {
    errno = ENOENT;
    return -1;
  }
  std::string p = QMapPath(path);
  struct stat st;
  if (stat(p.c_str(), &st) != 0) return -1;
  // Write permission as the file's attribute says, also for a privileged user.
  if ((mode & 2) && !S_ISDIR(st.st_mode) && !(st.st_mode & S_IWUSR)) {
    errno = EACCES;
    return -1;
  }
  return 0;
}

// A null path takes the comma expression, which sets ENOENT and yields -1. The extra true passed
// to QMapPath goes with a name that is about to be created.
int _mkdir(const char* path) { return path ? mkdir(QMapPath(path, true).c_str(), 0777) : (errno = ENOENT, -1); }
int _rmdir(const char* path) { return path ? rmdir(QMapPath(path).c_str()) : (errno = ENOENT, -1); }
int _chdir(const char* path) { return path ? chdir(QMapPath(path).c_str()) : (errno = ENOENT, -1); }

int _unlink(const char* path) {
  if (!path) {
    errno = ENOENT;
    return -1;
  }
  std::string p = QMapPath(path);
  struct stat st;
  // On Linux, deleting depends on the folder's permissions and not on the file's, so the read-only
  // refusal is made here. lstat examines a link itself, so a link is not held back by the mode of
  // its target.
  if (lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) {
    errno = EACCES;
    return -1;
  }
  return unlink(p.c_str());
}

namespace {

using qsys::IsLead;
bool IsSep(char c) { return c == '\\' || c == '/'; }

// Copies at most cap - 1 bytes and always terminates, so an overlong part is cut short. A null
// `out` means the caller does not want that part.
void Put(char* out, const char* from, size_t n, size_t cap) {
  if (!out) return;
  if (n >= cap) n = cap - 1;
  memcpy(out, from, n);
  out[n] = 0;
}

}  // namespace

void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
  if (!path) path = "";
  size_t len = strlen(path);
  size_t start = 0;
  if (len >= 2 && path[1] == ':' && !IsLead((unsigned char)path[0])) start = 2;
  Put(drive, path, start, _MAX_DRIVE);
  // The last separator and the last dot after it, stepping over double-byte characters.
  size_t lastSep = std::string::npos, lastDot = std::string::npos;
  // For "C:\dir\name.ext" start is 2, the last separator is at 6 and the last dot at 11, which
  // gives "\dir\", "name" and ".ext".
  for (size_t i = start; i < len; ++i) {
    if (IsLead((unsigned char)path[i]) && i + 1 < len) {
      ++i;
      continue;
    }
    if (IsSep(path[i])) {
      lastSep = i;
      // A dot before a separator belongs to a folder name: "a.b\c" has the name "c" and no
      // extension.
      lastDot = std::string::npos;
    } else if (path[i] == '.') {
      lastDot = i;
    }
  }
  size_t nameStart = lastSep == std::string::npos ? start : lastSep + 1;
  Put(dir, path + start, nameStart - start, _MAX_DIR);
  size_t nameEnd = lastDot == std::string::npos ? len : lastDot;
  Put(fname, path + nameStart, nameEnd - nameStart, _MAX_FNAME);
  Put(ext, path + nameEnd, len - nameEnd, _MAX_EXT);
}

void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext) {
  if (!path) return;
  std::string s;
  // Only the first character counts, so "C" and "C:" both give "C:".
  if (drive && *drive) {
    s += drive[0];
    s += ':';
  }
  if (dir && *dir) {
    s += dir;
    // A trailing backslash that is really the trail byte of a double-byte character does not
    // end the folder.
    bool endsWithSep = false;
    for (size_t i = 0; dir[i]; ++i) {
      if (IsLead((unsigned char)dir[i]) && dir[i + 1]) {
        ++i;
        endsWithSep = false;
      } else {
        endsWithSep = IsSep(dir[i]);
      }
    }
    if (!endsWithSep) s += '\\';
  }
  if (fname) s += fname;
  if (ext && *ext) {
    if (*ext != '.') s += '.';
    s += ext;
  }
  // Callers pass no size, so the result is held to 259 characters and a terminator; `path` must
  // have room for _MAX_PATH bytes.
  if (s.size() >= _MAX_PATH) s.resize(_MAX_PATH - 1);
  memcpy(path, s.c_str(), s.size() + 1);
}

char* _fullpath(char* absPath, const char* relPath, size_t maxLength) {
  std::string rel = relPath ? relPath : "";
  std::string drive;
  std::string s;
  if (rel.size() >= 2 && rel[1] == ':' && !IsLead((unsigned char)rel[0])) {
    drive = rel.substr(0, 2);
    rel = rel.substr(2);
  }
  if (!rel.empty() && IsSep(rel[0])) {
    s = rel;
  } else {
    char cwd[MAX_PATH * 4];
    DWORD n = GetCurrentDirectory(sizeof cwd, cwd);
    // The call returns 0 on failure and the size it needs when the buffer is too small; neither
    // leaves a usable folder in cwd.
    if (n == 0 || n >= sizeof cwd) {
      errno = ERANGE;
      return nullptr;
    }
    s = std::string(cwd) + "\\" + rel;
  }
  // Resolve "." and ".." by name.
  std::vector<std::string> parts;
  std::string cur;
  // Ends one segment. Empty ones, from doubled or leading separators, vanish, and ".." at the root
  // has nothing to remove. "D:\a\.\b\..\c" leaves the parts a and c, and so becomes "D:\a\c".
  auto flush = [&] {
    if (cur.empty() || cur == ".") {
    } else if (cur == "..") {
      if (!parts.empty()) parts.pop_back();
    } else {
      parts.push_back(cur);
    }
    cur.clear();
  };
  for (size_t i = 0; i < s.size(); ++i) {
    if (IsLead((unsigned char)s[i]) && i + 1 < s.size()) {
      cur += s[i];
      cur += s[++i];
    } else if (IsSep(s[i])) {
      flush();
    } else {
      cur += s[i];
    }
  }
  flush();
  std::string out = drive;
  for (const auto& p : parts) out += "\\" + p;
  if (parts.empty()) out += "\\";
  if (!absPath) {
    // An allocated result has at least _MAX_PATH bytes even when the path is short; the caller
    // frees it.
    size_t cap = out.size() + 1 > _MAX_PATH ? out.size() + 1 : _MAX_PATH;
    absPath = static_cast<char*>(malloc(cap));
    if (!absPath) {
      errno = ENOMEM;
      return nullptr;
    }
  } else if (out.size() + 1 > maxLength) {
    errno = ERANGE;
    return nullptr;
  }
  memcpy(absPath, out.c_str(), out.size() + 1);
  return absPath;
}
