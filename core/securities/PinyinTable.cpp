#include "core/securities/PinyinTable.h"

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "core/settings/WriteReadStandardConfig.h"

namespace {

// Filled on the UI thread and read by the initialisation worker as well, so every access
// takes the table's own lock.
struct PinyinTable {
  std::mutex mutex;
  bool read = false;  // false: the file is read at the next use
  std::unordered_map<std::string, std::string> letters;  // character -> "C,Z"
};

PinyinTable& Table() {
  static PinyinTable* s_pTable = new PinyinTable;  // lives until the process ends
  return *s_pTable;
}

std::unordered_map<std::string, std::string> ReadPinyinFile() {
  std::unordered_map<std::string, std::string> map;
  const CString strFile = GetPathOfType(PATH_SETTING) + "pyjc.dat";
  if (PathExists(strFile)) {
    for (char c = 'A'; c <= 'Z'; ++c) {
      const char szLetter[2] = {c, 0};
      const CString strValue = GetIniString(szLetter, szLetter, "", strFile);
      if (strValue.IsEmpty()) continue;
      CStringArray parts;
      SplitString(strValue, ",", parts);
      for (INT_PTR i = 0; i < parts.GetSize(); ++i) {
        std::string& v = map[std::string((LPCSTR)parts.GetAt(i))];
        if (v.empty())
          v.assign(1, c);
        else if (v.find(c) == std::string::npos)
          v += std::string(",") + c;
      }
    }
  }
  return map;
}

// The table of the file, read now when it is owed; the caller holds the table's lock.
PinyinTable& ReadTable() {
  PinyinTable& t = Table();
  if (!t.read) {
    t.letters = ReadPinyinFile();
    t.read = true;
  }
  return t;
}

}  // namespace

void LoadPinyinTable() {
  std::unordered_map<std::string, std::string> map = ReadPinyinFile();
  PinyinTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.letters = std::move(map);
  t.read = true;
}

void ReadPinyinTableAtFirstUse() {
  PinyinTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.letters.clear();
  t.read = false;
}

void ClearPinyinTable() {
  PinyinTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  t.letters.clear();
  t.read = true;
}

int GetPinyinTableSize() {
  PinyinTable& t = Table();
  std::lock_guard<std::mutex> lock(t.mutex);
  return (int)ReadTable().letters.size();
}

int GetCharInitials(LPCSTR& pszText, int& nCount, CStringArray& letters) {
  letters.RemoveAll();
  if (!pszText || nCount <= 0) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(pszText);
  // A lead byte whose second byte lies past the end is read alone: the names come from
  // fixed 16-byte fields, and the byte after them is not the name's.
  const int nLen = (nCount >= 2 && (p[0] & 0x80) && (p[1] & 0x80)) ? 2 : 1;
  const std::string ch(pszText, (size_t)nLen);
  pszText += nLen;
  nCount -= nLen;
  std::string value;
  {
    PinyinTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    ReadTable();
    auto it = t.letters.find(ch);
    if (it == t.letters.end()) return 0;
    value = it->second;
  }
  if (value.empty()) return 0;
  SplitString(CString(value.c_str()), ",", letters);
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
    CStringArray letters;
    GetCharInitials(p, nLeft, letters);
    std::vector<char> readings;
    for (INT_PTR i = 0; i < letters.GetSize(); ++i)
      if (!letters.GetAt(i).IsEmpty()) readings.push_back(letters.GetAt(i)[0]);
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
