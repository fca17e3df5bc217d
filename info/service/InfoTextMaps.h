// The business side of the info service speaks in key=value texts ("Action=getrankinfo"
// with an "errorno" line, items separated by 0x02, key and value by "|"). What it tells
// (grades, departments, services) is kept in number-keyed text maps that feed combo boxes and
// the grade tables. Also small text helpers of the info dialogs.
#pragma once

#include <vector>

#include "platform/platform.h"

// One entry of a text map: its position when added, a name, a second number and a text.
struct InfoTextPair {
  INT32 m_nPosition = 0;
  CString m_strName;
  INT32 m_nValue = 0;
  CString m_strText;
};

// Unsigned key -> entry, hashed by key / 16 over a fixed number of buckets; entries are found
// by key or by their stored position.
class InfoTextMap {
 public:
  explicit InfoTextMap(int nBuckets = 17);
  int GetCount() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }
  // Adds or replaces the entry of the key.
  void SetAt(UINT nKey, const InfoTextPair& pair);
  const InfoTextPair* Lookup(UINT nKey) const;
  // The entry with the stored position, or null.
  const InfoTextPair* LookupPosition(int nPosition, UINT* pKey = nullptr) const;
  BOOL RemoveKey(UINT nKey);
  void RemoveAll();
  // Every entry in table order (bucket by bucket).
  template <class F>
  void ForEach(F f) const {
    for (const auto& bucket : m_Buckets)
      for (const auto& [key, pair] : bucket) f(key, pair);
  }

 private:
  size_t BucketOf(UINT nKey) const { return (nKey / 16) % m_Buckets.size(); }
  std::vector<std::vector<std::pair<UINT, InfoTextPair>>> m_Buckets;
  int m_nCount = 0;
};

// A two-dimensional table of texts (rows of cells).
using InfoTextGrid = std::vector<CStringArray*>;
void FreeInfoTextGrid(InfoTextGrid& grid);

// "name=k|v\x02k|v..." -> action line "Action=name\r\n", keys and values. 1 when a value was
// added.
BOOL ParseBusinessAnswer(const CString& strText, CString& strAction, CStringArray& keys, CStringArray& values);
// The value of the first line "key=value" (key ignoring case; empty pieces between "=" are
// skipped), copied with a terminating zero into the block; 0 when no line has the key.
BOOL GetKeyValue(LPCSTR pszKey, CString& strValue, const CStringArray& lines);
int GetKeyInt(LPCSTR pszKey, const CStringArray& lines);
// Each text read with "%u"; 0xFFFFFFFF for one that does not start with a number.
BOOL ParseUIntList(const CStringArray& texts, std::vector<UINT32>* pOut);
BOOL FindKeyOfPosition(int nPosition, UINT& nKey, const InfoTextMap& map);
// The entries in position order (reversed: from the last), name as text and key as data.
BOOL FillComboFromMap(const InfoTextMap& map, CComboBox* pCombo, int nSelection, BOOL bReverse);
BOOL FillMapFromLists(InfoTextMap& map, const CStringArray& keys, const CStringArray& values, CComboBox* pCombo,
                      BOOL bReverse);
void BuildDepartmentMaps(InfoTextMap& linkMap, InfoTextMap& groupMap, const CStringArray& keys,
                         const CStringArray& values, InfoTextMap& itemMap);
// Grades: the index table (grade, index type, minimum) and the fee table (grade and three
// period fees), each with a heading row. 1 when every record was taken.
BOOL BuildGradeTables(InfoTextMap& gradeMap, InfoTextGrid& indexTable, InfoTextGrid& feeTable,
                      const CStringArray& keys, const CStringArray& values, BOOL bDropUnknownGrade);

BOOL GetControlTextTrimmed(CWnd* pDialog, int nID, CString& strText);
BOOL GetWindowTextTrimmed(CWnd* pWnd, CString& strText);
BOOL GetComboItemData(CComboBox* pCombo, int nIndex, DWORD_PTR& dwValue);
// The whole file in a new zeroed buffer (one byte more than the file, a terminator); 0 when
// the buffer is already set, the path empty, the file unreadable or empty.
BOOL ReadWholeFile(BYTE*& pBuffer, int& nLength, LPCSTR pszPath);
// The file's lines (cut at "\r\n") without those that start with ";" or "；".
int ReadTextLines(CStringArray& lines, LPCSTR pszPath);
