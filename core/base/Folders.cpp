#include "core/base/Folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/sys/sys.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Positions of the separators of a GBK path: the trail byte of a double-byte character
// may be a backslash (0x5C) or a bar (0x7C) and is never taken for one.
std::vector<size_t> SeparatorPositions(const std::string& s) {
  std::vector<size_t> at;
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = (unsigned char)s[i];
    if (c >= 0x81 && c <= 0xFE && i + 1 < s.size()) {
      ++i;
      continue;
    }
    if (IsSeparator(s[i])) at.push_back(i);
  }
  return at;
}

// The first byte of a GBK text that is one of `chars` outside double-byte characters.
size_t FindSingleByte(const std::string& s, const char* chars) {
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = (unsigned char)s[i];
    if (c >= 0x81 && c <= 0xFE && i + 1 < s.size()) {
      ++i;
      continue;
    }
    if (std::strchr(chars, s[i])) return i;
  }
  return std::string::npos;
}

// The folder part of a module file name in the system's form.
CString ModuleFolder(HMODULE hModule) {
  char szName[MAX_PATH + 1] = {0};
  const DWORD n = GetModuleFileName(hModule, szName, MAX_PATH);
  if (n == 0) return CString();
  const std::string s(szName);
  const std::vector<size_t> seps = SeparatorPositions(s);
  return CString(s.substr(0, seps.empty() ? s.size() : seps.back() + 1).c_str());
}

CString WorkOutAppDirectory() {
  if (const char* pszHome = std::getenv("QUELBO_HOME"); pszHome && *pszHome) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(pszHome, ec);
    CString s(QToSystemPath(ec ? std::string(pszHome) : p.lexically_normal().string()).c_str());
    if (s.IsEmpty() || s[s.GetLength() - 1] != '\\') s += '\\';
    return s;
  }
  // The module that holds this code: the program, or the library it is linked into.
  return ModuleFolder(QModuleFromAddress(reinterpret_cast<const void*>(&WorkOutAppDirectory)));
}

// The folder texts are read by worker threads too, up to the process's end: they are made
// once and never destroyed, so no thread can see them gone while the statics are torn down.
CString& AppDirectory() {
  static CString& s_strAppDir = *new CString(WorkOutAppDirectory());
  return s_strAppDir;
}

std::string Mapped(LPCSTR pszPath, bool bForCreate = false) { return QMapPath(pszPath, bForCreate); }

}  // namespace

BOOL InitAppDirectory() { return AppDirectory().IsEmpty(); }

CString GetAppDirectory() { return AppDirectory(); }

CString GetExeDirectory() {
  static const CString& s_strExeDir = *new CString(ModuleFolder(NULL));
  return s_strExeDir;
}

BOOL PathExists(LPCSTR pszPath) {
  if (!pszPath || !*pszPath) return FALSE;
  struct stat st {};
  return stat(Mapped(pszPath).c_str(), &st) == 0;
}

CString GetFolderOfPath(LPCSTR pszPath) {
  const std::string s(pszPath ? pszPath : "");
  const std::vector<size_t> seps = SeparatorPositions(s);
  return CString(s.substr(0, seps.empty() ? 0 : seps.back() + 1).c_str());
}

BOOL CreatePathFolders(LPCSTR pszPath, BOOL bMakeAll) {
  if (!pszPath || !*pszPath) return FALSE;
  if (PathExists(pszPath)) return TRUE;
  const std::string path = pszPath;
  if (!bMakeAll) {
    mkdir(Mapped(pszPath, true).c_str(), 0755);
    return TRUE;
  }
  // Every prefix that ends before a separator, then the whole path.
  std::vector<std::string> levels;
  const std::vector<size_t> seps = SeparatorPositions(path);
  for (size_t k = 0; k < seps.size(); ++k) {
    const size_t i = seps[k];
    const bool bAfterSep = k > 0 && seps[k - 1] == i - 1;
    if (i > 0 && !bAfterSep && path[i - 1] != ':') levels.push_back(path.substr(0, i));
  }
  if (seps.empty() || seps.back() != path.size() - 1) levels.push_back(path);
  for (const std::string& level : levels) {
    if (PathExists(level.c_str())) continue;
    if (mkdir(Mapped(level.c_str(), true).c_str(), 0755) != 0 && !PathExists(level.c_str())) return FALSE;
  }
  return TRUE;
}

namespace {

// Deletes the contents of a Linux folder; false at the first file that cannot go.
bool DeleteContents(const std::filesystem::path& dir) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path p = it->path();
    if (it->is_directory(ec) && !it->is_symlink(ec)) {
      if (!DeleteContents(p)) return false;
      rmdir(p.c_str());
    } else if (unlink(p.c_str()) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

BOOL DeleteDirectoryTree(LPCSTR pszFolder) {
  if (!pszFolder || !*pszFolder) return FALSE;
  if (!PathExists(pszFolder)) return TRUE;
  const std::string dir = Mapped(pszFolder);
  DeleteContents(dir);
  return rmdir(dir.c_str()) == 0 ? TRUE : FALSE;
}

BOOL MakeValidFileName(CString& strPath) {
  const std::string path = strPath.str();
  size_t pos = 0;
  std::string drive, dir, name, ext;
  if (path.size() >= 2 && path[1] == ':') {
    drive = path.substr(0, 2);
    pos = 2;
  }
  const std::vector<size_t> seps = SeparatorPositions(path);
  const size_t lastSep = seps.empty() ? std::string::npos : seps.back();
  if (lastSep != std::string::npos && lastSep >= pos) {
    dir = path.substr(pos, lastSep + 1 - pos);
    pos = lastSep + 1;
  }
  const std::string rest = path.substr(pos);
  const size_t dot = rest.rfind('.');
  name = dot == std::string::npos ? rest : rest.substr(0, dot);
  ext = dot == std::string::npos ? std::string() : rest.substr(dot);
  const size_t cut = FindSingleByte(name, "/\\:*?\"<>|");
  if (cut != std::string::npos) name.resize(cut);
  auto limit = [](std::string& s) {
    if (s.size() > 255) s.resize(255);
  };
  limit(dir);
  limit(name);
  limit(ext);
  strPath = (drive + dir + name + ext).c_str();
  return TRUE;
}

int SplitString(const CString& strText, LPCSTR pszSeparator, CStringArray& parts) {
  parts.RemoveAll();
  const std::string& text = strText.str();
  const std::string sep = pszSeparator ? pszSeparator : "";
  if (sep.empty()) {
    parts.Add(strText);
    return 1;
  }
  size_t start = 0;
  for (size_t at; (at = text.find(sep, start)) != std::string::npos; start = at + sep.size())
    parts.Add(CString(text.data() + start, (int)(at - start)));
  parts.Add(CString(text.data() + start, (int)(text.size() - start)));
  return (int)parts.GetSize();
}

void* CGlobalBuffer::Allocate(int nSize) {
  Free();
  if (nSize <= 0) return nullptr;
  m_hBlock = std::calloc((size_t)nSize, 1);
  return m_hBlock;
}

void CGlobalBuffer::Free() {
  std::free(m_hBlock);
  m_hBlock = nullptr;
}
