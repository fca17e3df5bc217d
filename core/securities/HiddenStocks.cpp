/*
 * Decides whether a security is left out of the list, from two sources: a set of market types
 * filled at run time, and a hex-encoded list file that is read once and searched as text.
 * IsHiddenSecurity joins them. Each source has its own mutex, taken and released within one test,
 * so the two are not held together.
 */
#include "core/securities/HiddenStocks.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>

#include "core/base/Folders.h"
#include "platform/sys/files/PathMap.h"

namespace {

// Allocated once and never freed, like the set below, so calls made while static objects are being
// destroyed still find it.
std::mutex& HiddenMutex() {
  static std::mutex* s_pMutex = new std::mutex;
  return *s_pMutex;
}
std::set<WORD>& HiddenTypes() {
  static std::set<WORD>* s_pTypes = new std::set<WORD>;
  return *s_pTypes;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

void UpperAscii(std::string& s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
}

}  // namespace

BOOL AddHiddenMarketType(LPCSTR pszHexType) {
  if (!pszHexType) return FALSE;
  std::string s(pszHexType);
  while (!s.empty() && std::isspace((unsigned char)s.front())) s.erase(s.begin());
  while (!s.empty() && std::isspace((unsigned char)s.back())) s.pop_back();
  // "0x8100" becomes "8100". A bare "0x" is not stripped and then fails the digit test on its "x".
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.erase(0, 2);
  // At most four digits means the value fits a WORD without loss.
  if (s.empty() || s.size() > 4) return FALSE;
  unsigned v = 0;
  for (char c : s) {
    if (!std::isxdigit((unsigned char)c)) return FALSE;
    v = v * 16 + (unsigned)HexDigit(c);
  }
  std::lock_guard<std::mutex> lock(HiddenMutex());
  HiddenTypes().insert((WORD)v);
  return TRUE;
}

void ClearHiddenMarketTypes() {
  std::lock_guard<std::mutex> lock(HiddenMutex());
  HiddenTypes().clear();
}

BOOL LookupTypeMapEntry(WORD wMarketType) {
  std::lock_guard<std::mutex> lock(HiddenMutex());
  return HiddenTypes().count(wMarketType) ? TRUE : FALSE;
}

CString DecodeHexText(LPCSTR pszText) { return pszText ? DecodeHexText(pszText, std::strlen(pszText)) : CString(); }

CString DecodeHexText(LPCSTR pszText, size_t n) {
  if (!pszText) return CString();
  std::string out;
  out.reserve((n + 1) / 2);
  // Two digits make one byte: "7C" gives 7 * 16 + 12 = 124, the bar that delimits entries.
  for (size_t i = 0; i + 1 < n; i += 2) out += (char)(HexDigit(pszText[i]) * 16 + HexDigit(pszText[i + 1]));
  if (n % 2) out += (char)HexDigit(pszText[n - 1]);
  return CString(out.data(), (int)out.size());
}

CCheckParamsFile::CCheckParamsFile(const CString& strPath) : m_strPath(strPath) {}

const std::string& CCheckParamsFile::Content() {
  // The flag is set only after the file has opened, so a missing file is tried again at each call,
  // while later changes to a file already read are not noticed.
  if (!m_bRead) {
    std::ifstream f(QMapPath(m_strPath), std::ios::binary);
    if (f) {
      const std::string raw((std::istreambuf_iterator<char>(f)), {});
      // Decoded by the file's length: a zero byte inside (a UTF-16 save) is data, not an end.
      const CString decoded = DecodeHexText(raw.data(), raw.size());
      m_strUpper = std::string((LPCSTR)decoded, (size_t)decoded.GetLength());
      UpperAscii(m_strUpper);
      m_bRead = true;
    }
  }
  return m_strUpper;
}

CString CCheckParamsFile::GetText() {
  std::lock_guard<std::mutex> lock(m_mutex);
  const std::string& s = Content();
  // The copy is made while the lock is held, since the reference from Content must not be used
  // outside it.
  return CString(s.data(), (int)s.size());
}

// Builds the entry as the file writes it and searches for it whole: type 0x1101 with code 600000
// looks for "|1101-600000|", and without a code for "|1101|". The bars at both ends keep a shorter
// code from matching inside a longer one.
BOOL CCheckParamsFile::IsHidden(WORD wMarketType, LPCSTR pszCode) {
  std::string code(pszCode ? pszCode : "");
  while (!code.empty() && code.back() == ' ') code.pop_back();  // keys pad short codes
  CString strEntry;
  if (code.empty())
    strEntry.Format("|%X|", (UINT)wMarketType);
  else
    strEntry.Format("|%X-%s|", (UINT)wMarketType, code.c_str());
  std::string entry((LPCSTR)strEntry);
  // Content is already upper-cased, so the entry must be too, or codes with small letters would
  // not match.
  UpperAscii(entry);
  std::lock_guard<std::mutex> lock(m_mutex);
  return Content().find(entry) != std::string::npos ? TRUE : FALSE;
}

CCheckParamsFile& ProgramCheckParams() {
  // Never destroyed: the market initialisation may ask while the program ends.
  static CCheckParamsFile* s_pFile = new CCheckParamsFile(GetExeDirectory() + "Params\\CheckParams.dat");
  return *s_pFile;
}

CString GetCheckParamsText() { return ProgramCheckParams().GetText(); }

BOOL IsHiddenByCheckParams(WORD wMarketType, LPCSTR pszCode) {
  return ProgramCheckParams().IsHidden(wMarketType, pszCode);
}

BOOL IsHiddenSecurity(WORD wMarketType, LPCSTR pszCode) {
  // The tests run from the widest to the narrowest and stop at the first hit: type in the map,
  // whole type in the file, then the single security.
  return LookupTypeMapEntry(wMarketType) || IsHiddenByCheckParams(wMarketType, "") ||
         IsHiddenByCheckParams(wMarketType, pszCode);
}
