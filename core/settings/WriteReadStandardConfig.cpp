/*
 * Reads and writes ini entries through the system's profile calls, and adds two parsers of its
 * own: one for ini text held in memory, one for keyed passages in a plain text file. The profile
 * readers ask FileSize first whether there is a file, except GetIniString, which goes straight to
 * the system call and fetches the text for the others. Both parsers look for closing brackets and
 * similar marks with FindByte, so that the second half of a GBK character is not mistaken for one.
 * The functions share no state.
 */
#include "core/settings/WriteReadStandardConfig.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "platform/sys/sys.h"

namespace {

const char kSource[] = ".\\WriteReadStandardConfig";
const int kMissingInt = INT_MIN;  // 0x80000000: tells a missing key from a stored value

// The file's size, or -1 when it is missing (an empty name counts as missing).
long long FileSize(LPCSTR pszFile) {
  if (!pszFile || !*pszFile) return -1;
  struct stat st {};
  if (stat(QMapPath(pszFile).c_str(), &st) != 0) return -1;
  return (long long)st.st_size;
}

bool IsLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// The next single-byte occurrence of `c` from `from` (double-byte characters kept whole).
size_t FindByte(const std::string& s, size_t from, char c) {
  for (size_t i = from; i < s.size(); ++i) {
    // A GBK second byte can equal an ASCII character such as ']' (0x5D), so both bytes are stepped
    // over together. A lead byte at the very end of the text has no partner and is compared as a
    // single byte.
    if (IsLead((unsigned char)s[i]) && i + 1 < s.size()) {
      ++i;
      continue;
    }
    if (s[i] == c) return i;
  }
  return std::string::npos;
}

// Trimming byte by byte cannot cut a GBK character in half, because second bytes start at 0x40,
// above all four blanks.
std::string TrimBlanks(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
  return s.substr(b, e - b);
}

// The names of a listing buffer: zero-separated, ending at an empty name or at `nLimit` bytes.
void AppendNames(const std::vector<char>& buf, size_t nLimit, CStringArray& names) {
  size_t walked = 0;
  while (walked < nLimit && walked < buf.size() && buf[walked]) {
    const size_t n = strnlen(&buf[walked], buf.size() - walked);
    names.Add(CString(&buf[walked], (int)n));
    walked += n + 1;
  }
}

}  // namespace

BOOL ReadIniSectionKeys(LPCSTR pszSection, CStringArray& names, LPCSTR pszFile) {
  names.RemoveAll();
  const long long nSize = FileSize(pszFile);
  if (nSize <= 0) return FALSE;
  // The names of a listing come from the file itself, so its size serves as the buffer size. The
  // extra byte is not offered to the call and stays zero, which keeps the last name terminated.
  std::vector<char> buf((size_t)nSize + 1, 0);
  GetPrivateProfileString(pszSection, NULL, "", buf.data(), (DWORD)nSize, pszFile);
  AppendNames(buf, (size_t)nSize, names);
  return TRUE;
}

BOOL ReadIniSectionValues(LPCSTR pszSection, CStringArray& values, LPCSTR pszFile) {
  CStringArray keys;
  if (!ReadIniSectionKeys(pszSection, keys, pszFile)) {
    values.RemoveAll();
    return FALSE;
  }
  values.RemoveAll();
  // Each value is looked up again by key name, so a name that occurs twice in the section gives
  // the same value at both positions.
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) values.Add(GetIniString(pszSection, keys[i], "", pszFile));
  return TRUE;
}

BOOL ReadIniInt(LPCSTR pszSection, LPCSTR pszKey, int& nValue, LPCSTR pszFile) {
  if (FileSize(pszFile) < 0) return FALSE;
  const int n = (int)GetPrivateProfileInt(pszSection, pszKey, kMissingInt, pszFile);
  if (n == kMissingInt) {
    nValue = 0;
    return FALSE;
  }
  nValue = n;
  return TRUE;
}

int ReadIniIntDefault(LPCSTR pszSection, LPCSTR pszKey, int nDefault, LPCSTR pszFile) {
  int n = 0;
  return ReadIniInt(pszSection, pszKey, n, pszFile) ? n : nDefault;
}

CString GetIniString(LPCSTR pszSection, LPCSTR pszKey, LPCSTR pszDefault, LPCSTR pszFile) {
  // The buffer doubles while the text read fills it, so values of any length come whole.
  for (DWORD nSize = 256;; nSize *= 2) {
    std::vector<char> buf(nSize, 0);
    const DWORD n = GetPrivateProfileString(pszSection, pszKey, pszDefault ? pszDefault : "", buf.data(), nSize,
                                            pszFile);
    // A result of nSize - 1 characters may have been cut off, so it is read again: a 300-byte
    // value gives 255 at size 256, then 300 at size 512. The upper limit stops the doubling before
    // nSize could wrap to 0.
    if (n != nSize - 1 || nSize >= (1u << 30)) return CString(buf.data(), (int)n);
  }
}

BOOL ReadIniString(LPCSTR pszSection, LPCSTR pszKey, CString& strValue, LPCSTR pszFile) {
  if (FileSize(pszFile) < 0) return FALSE;
  strValue = GetIniString(pszSection, pszKey, "", pszFile);
  return strValue.IsEmpty() ? FALSE : TRUE;
}

CString ReadIniStringDefault(LPCSTR pszSection, LPCSTR pszKey, LPCSTR pszDefault, LPCSTR pszFile) {
  CString s;
  // A key stored with an empty value also gives the default, since ReadIniString answers FALSE for
  // it.
  return ReadIniString(pszSection, pszKey, s, pszFile) ? s : CString(pszDefault ? pszDefault : "");
}

BOOL WriteIniString(LPCSTR pszSection, LPCSTR pszKey, LPCSTR pszValue, LPCSTR pszFile) {
  if (!pszFile) return FALSE;
  return WritePrivateProfileString(pszSection, pszKey, pszValue, pszFile) ? TRUE : FALSE;
}

BOOL WriteIniInt(LPCSTR pszSection, LPCSTR pszKey, int nValue, LPCSTR pszFile) {
  if (!pszFile) return FALSE;
  char sz[16];
  std::snprintf(sz, sizeof sz, "%d", nValue);
  return WriteIniString(pszSection, pszKey, sz, pszFile);
}

// Only the low 16 bits of an element count: "12345" matches 0x2345. Text without hexadecimal
// digits reads as 0 and so matches a wValue of 0.
BOOL IsHexValueInList(const CStringArray& list, WORD wValue) {
  for (INT_PTR i = 0; i < list.GetSize(); ++i)
    if ((WORD)std::strtol(list[i], nullptr, 16) == wValue) return TRUE;
  return FALSE;
}

BOOL ParseIniText(LPCSTR pszSection, LPCSTR pszKey, CString* pValue, CStringArray* pNames, LPCSTR pszText,
                  int nLength) {
  // Leaving here keeps both outputs as they were; past this point they are emptied first. The text
  // must be zero-terminated whatever nLength says, as it is copied up to its zero.
  if (!pszText || !*pszText || nLength < 1) return FALSE;
  try {
    if (pNames) pNames->RemoveAll();
    if (pValue) pValue->Empty();
    // Names decide first: when both outputs are given, TRUE may mean only that names were found,
    // so the caller must still check the value.
    auto result = [&]() -> BOOL {
      if (pNames && pNames->GetSize() > 0) return TRUE;
      return pValue && !pValue->IsEmpty();
    };
    const std::string text = TrimBlanks(pszText);
    const size_t nEnd = std::min<size_t>((size_t)nLength, text.size());
    bool bInside = false;
    for (size_t pos = 0; pos < nEnd;) {
      size_t stop = text.find('\n', pos);
      // A carriage return ends a line only when no line feed is left; in "\r\n" text it stays on
      // the raw line and is trimmed off below.
      if (stop == std::string::npos) stop = text.find('\r', pos);
      if (stop == std::string::npos) stop = (size_t)nLength - 1 > pos ? (size_t)nLength - 1 : pos;
      stop = std::min(stop, text.size());
      const std::string raw = text.substr(pos, stop - pos);
      // The added 1 steps over the line end and moves pos on even for an empty line, so the loop
      // always finishes.
      pos += raw.size() + 1;
      const std::string line = TrimBlanks(raw);
      if (line.empty() || std::strchr(";,#$", line[0])) continue;
      if (line[0] == '[') {
        const size_t close = FindByte(line, 1, ']');
        // For "[abc]" the bracket is at 4 and 3 characters are taken. Without a closing bracket
        // the rest of the line is the name.
        const std::string name = TrimBlanks(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        if (name.empty()) continue;
        if (!pszSection) {
          if (pNames) pNames->Add(name.c_str());
        } else if (name == pszSection) {
          bInside = true;
        } else if (bInside) {
          // The first different section after the wanted one ends the search, so a later block of
          // the same name is not read.
          return result();
        }
        continue;
      }
      if (!bInside) continue;
      const size_t eq = FindByte(line, 0, '=');
      if (eq == std::string::npos) continue;
      const std::string name = TrimBlanks(line.substr(0, eq));
      if (name.empty()) continue;
      if (pNames) pNames->Add(name.c_str());
      if (pszKey && pValue && name == pszKey) {
        const std::string value = TrimBlanks(line.substr(eq + 1));
        // With pNames given the scan goes on, and a later non-empty duplicate of the key replaces
        // the value. Without it the first match decides, even when empty.
        if (!value.empty()) *pValue = value.c_str();
        if (!pNames) return pValue->IsEmpty() ? FALSE : TRUE;
      }
    }
    return result();
  } catch (const std::bad_alloc&) {
    WriteCoreError(kSource, 281, "MemoryException");
    return FALSE;
  }
}

CString FindValueInTextFile(LPCSTR pszFile, LPCSTR pszKey) {
  if (!pszKey || !*pszKey || !pszFile) return HELP_TEXT_UNKNOWN;
  // This mode needs an existing, writable file: a missing one is not created, and one that cannot
  // be written gives the unknown text even if it holds the key.
  FILE* f = std::fopen(QMapPath(pszFile).c_str(), "r+b");
  if (!f) return HELP_TEXT_UNKNOWN;
  std::string content;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) content.append(chunk, n);
  const std::string key = pszKey;
  std::string result;
  const size_t at = content.find(key);
  if (at != std::string::npos) {
    // The part from the match up to the next occurrence of the key's first character
    // (those at the match skipped); in it, the text after the key's last character.
    const char cFirst = key.front(), cLast = key.back();
    // For the key "[12]" in "[12]\r\nhelp\r\n[13]", b passes the '[', e is the '[' of "[13]", and
    // the text after ']' without its leading line breaks is "help\r\n". A '[' inside the help text
    // would end it early.
    size_t b = at;
    while (b < content.size() && content[b] == cFirst) ++b;
    size_t e = FindByte(content, b, cFirst);
    const std::string part = content.substr(b, e == std::string::npos ? std::string::npos : e - b);
    const size_t last = FindByte(part, 0, cLast);
    if (last != std::string::npos) result = part.substr(last + 1);
    const size_t lead = result.find_first_not_of("\r\n");
    result = lead == std::string::npos ? std::string() : result.substr(lead);
  } else {
    // The key is added without a text, so the next call finds it, gets an empty result and does
    // not append it again.
    const std::string line = "\r\n" + key + "\r\n";
    std::fseek(f, 0, SEEK_END);
    std::fwrite(line.data(), 1, line.size(), f);
  }
  std::fclose(f);
  return result.empty() ? CString(HELP_TEXT_UNKNOWN) : CString(result.c_str(), (int)result.size());
}
