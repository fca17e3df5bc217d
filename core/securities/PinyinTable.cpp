#include "core/securities/PinyinTable.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/settings/WriteReadStandardConfig.h"

namespace {

// A character's place in the table: a one-byte character by its byte, a two-byte one (both
// bytes with the high bit set) after them by its bytes; -1 for anything else, which no
// look-up asks for.
constexpr int kTableSize = 256 + 128 * 256;

int TableIndex(const unsigned char* p, size_t n) {
  if (n == 1) return p[0];
  if (n == 2 && (p[0] & 0x80) && (p[1] & 0x80)) return 256 + (p[0] - 0x80) * 256 + p[1];
  return -1;
}

// Filled on the UI thread and read by the initialisation worker as well, so every access
// takes the table's own lock.
struct PinyinTable {
  std::mutex mutex;
  bool read = false;  // false: the file is read at the next use
  // The letters of each character, bit k standing for 'A' + k; empty when none is listed.
  std::vector<uint32_t> letters;
  int count = 0;  // characters with a letter
};

PinyinTable& Table() {
  static PinyinTable* s_pTable = new PinyinTable;  // lives until the process ends
  return *s_pTable;
}

// Fills the table from the file; the caller holds the table's lock. A start reads it for the
// names of its blocks before the first frame, so the values are taken apart in place.
void ReadPinyinFile(PinyinTable& t) {
  t.letters.clear();
  t.count = 0;
  const CString strFile = GetPathOfType(PATH_SETTING) + "pyjc.dat";
  if (!PathExists(strFile)) return;
  for (char c = 'A'; c <= 'Z'; ++c) {
    const char szLetter[2] = {c, 0};
    const CString strValue = GetIniString(szLetter, szLetter, "", strFile);
    if (strValue.IsEmpty()) continue;
    const std::string& value = strValue.str();
    const uint32_t bit = uint32_t(1) << (c - 'A');
    for (size_t start = 0; start <= value.size();) {
      size_t end = value.find(',', start);
      if (end == std::string::npos) end = value.size();
      const int index = TableIndex(reinterpret_cast<const unsigned char*>(value.data() + start), end - start);
      if (index >= 0) {
        if (t.letters.empty()) t.letters.assign(kTableSize, 0);
        if (!t.letters[size_t(index)]) ++t.count;
        t.letters[size_t(index)] |= bit;
      }
      start = end + 1;
    }
  }
}

// The table of the file, read now when it is owed; the caller holds the table's lock.
PinyinTable& ReadTable() {
  PinyinTable& t = Table();
  if (!t.read) {
    ReadPinyinFile(t);
    t.read = true;
  }
  return t;
}

// The letters of the next character of a text as bits (see GetCharInitials for what a
// character is); the pointer and count advance past it.
uint32_t NextCharLetters(LPCSTR& pszText, int& nCount) {
  if (!pszText || nCount <= 0) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(pszText);
  // A lead byte whose second byte lies past the end is read alone: the names come from
  // fixed 16-byte fields, and the byte after them is not the name's.
  const int nLen = (nCount >= 2 && (p[0] & 0x80) && (p[1] & 0x80)) ? 2 : 1;
  pszText += nLen;
  nCount -= nLen;
  PinyinTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  ReadTable();
  const int index = TableIndex(p, size_t(nLen));
  return t.letters.empty() ? 0 : t.letters[size_t(index)];
}

}  // namespace

void LoadPinyinTable() {
  PinyinTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  ReadPinyinFile(t);
  t.read = true;
}

void ReadPinyinTableAtFirstUse() {
  PinyinTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.letters.clear();
  t.count = 0;
  t.read = false;
}

void ClearPinyinTable() {
  PinyinTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.letters.clear();
  t.count = 0;
  t.read = true;
}

int GetPinyinTableSize() {
  PinyinTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  return ReadTable().count;
}

int GetCharInitials(LPCSTR& pszText, int& nCount, CStringArray& letters) {
  letters.RemoveAll();
  const uint32_t bits = NextCharLetters(pszText, nCount);
  for (int k = 0; k < 26; ++k)
    if (bits & (uint32_t(1) << k)) letters.Add(CString(char('A' + k)));
  return (int)letters.GetSize();
}

char* MakePinyinInitials(LPCSTR pszText, char* pOut, int n) {
  if (!pOut) return pOut;
  std::memset(pOut, 0, 16);
  if (!pszText || n <= 0) return pOut;

  // The readings of each character: its letters, in table order.
  std::vector<std::vector<char>> chars;
  LPCSTR p = pszText;
  int nLeft = n;
  while (nLeft > 0) {
    const uint32_t bits = NextCharLetters(p, nLeft);
    std::vector<char> readings;
    for (int k = 0; k < 26; ++k)
      if (bits & (uint32_t(1) << k)) readings.push_back(char('A' + k));
    chars.push_back(std::move(readings));
  }

  // Group 1, counting the polyphonic characters met on the way (at most 2).
  int nPlaced = 0, nPoly = 0;
  for (size_t i = 0; i < chars.size() && nPlaced < 4; ++i) {
    if (chars[i].empty()) continue;
    pOut[nPlaced++] = chars[i].front();
    if (chars[i].size() > 1 && nPoly < 2) ++nPoly;
  }
  if (nPoly == 0) return pOut;

  auto fill = [&](char* pGroup, auto pick) {
    int k = 0;
    bool bFirstPoly = true;
    for (size_t i = 0; i < chars.size() && k < 4; ++i) {
      if (chars[i].empty()) continue;
      if (chars[i].size() > 1) {
        pGroup[k++] = pick(chars[i], bFirstPoly);
        bFirstPoly = false;
      } else {
        pGroup[k++] = chars[i].front();
      }
    }
  };
  fill(pOut + 4, [](const std::vector<char>& r, bool) { return r.back(); });
  if (nPoly < 2) return pOut;
  fill(pOut + 8, [](const std::vector<char>& r, bool bFirst) { return bFirst ? r[0] : r[1]; });
  fill(pOut + 12, [](const std::vector<char>& r, bool bFirst) { return bFirst ? r[1] : r[0]; });
  return pOut;
}
