/*
 * Splits the separator-based texts of the business service into key and value lists and turns such
 * lists into number-keyed maps, combo box contents and tables with a heading row. The maps are
 * hashed, so an entry's order lives in its stored position alone. FillComboFromMap asks for
 * positions 0 to count - 1, which means that code filling a map has to number its entries without
 * gaps. The remaining helpers read trimmed window texts, combo box data and whole files.
 */
#include "info/service/InfoTextMaps.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chartlib/info/InfoUserRecord.h"
#include "info/service/InfoServiceRequests.h"

namespace {

#define TEXT_GRADE "\xB5\xC8\xBC\xB6"          // 等级
#define TEXT_INDEX_TYPE "\xD6\xB8\xB1\xEA\xC0\xE0\xD0\xCD"  // 指标类型
#define TEXT_MINIMUM "\xD7\xEE\xD0\xA1\xD6\xB5"  // 最小值
#define TEXT_QUARTER "\xBC\xBE\xB6\xC8"        // 季度
#define TEXT_HALF_YEAR "\xB0\xEB\xC4\xEA"      // 半年
#define TEXT_YEAR "\xD2\xBB\xC4\xEA"           // 一年
#define TEXT_YUAN "\xD4\xAA"                   // 元
#define TEXT_WIDE_SEMICOLON "\xA3\xBB"         // ；

// Every piece between separators, empty pieces left out.
void SplitSkippingEmpty(const CString& strText, LPCSTR pszSeparator, CStringArray& parts) {
  CStringArray all;
  parts.RemoveAll();
  if (SplitToStringArray(strText, all, pszSeparator) <= 0) return;
  for (INT_PTR i = 0; i < all.GetSize(); ++i)
    if (!all[i].IsEmpty()) parts.Add(all[i]);
}

// Every field between separators, empty ones kept (also a last empty one).
void SplitKeepingEmpty(const CString& strText, char cSeparator, CStringArray& parts) {
  // Gives at least one field: an empty text yields one empty field, and "a||b|" yields "a", "",
  // "b" and "". strText must not be an element of parts, which is emptied first.
  parts.RemoveAll();
  int nStart = 0;
  for (;;) {
    const int nAt = strText.Find(cSeparator, nStart);
    if (nAt < 0) {
      parts.Add(strText.Mid(nStart));
      return;
    }
    parts.Add(strText.Mid(nStart, nAt - nStart));
    nStart = nAt + 1;
  }
}

CStringArray* NewRow(int nCells) {
  auto* row = new CStringArray;
  row->SetSize(nCells);
  return row;
}

}  // namespace

// ---- InfoTextMap ----

InfoTextMap::InfoTextMap(int nBuckets) : m_Buckets(size_t(nBuckets > 0 ? nBuckets : 17)) {}

// Replacing an entry keeps the count but takes over the new pair's position. Adding may move the
// bucket's entries in memory, so pointers from an earlier Lookup must not be used afterwards.
void InfoTextMap::SetAt(UINT nKey, const InfoTextPair& pair) {
  auto& bucket = m_Buckets[BucketOf(nKey)];
  for (auto& entry : bucket)
    if (entry.first == nKey) {
      entry.second = pair;
      return;
    }
  bucket.emplace_back(nKey, pair);
  ++m_nCount;
}

const InfoTextPair* InfoTextMap::Lookup(UINT nKey) const {
  // With 17 buckets, keys 0 to 15 share bucket 0, and so does key 272 (272 / 16 = 17, 17 % 17 =
  // 0).
  for (const auto& entry : m_Buckets[BucketOf(nKey)])
    if (entry.first == nKey) return &entry.second;
  return nullptr;
}

const InfoTextPair* InfoTextMap::LookupPosition(int nPosition, UINT* pKey) const {
  for (const auto& bucket : m_Buckets)
    for (const auto& entry : bucket)
      if (entry.second.m_nPosition == nPosition) {
        if (pKey) *pKey = entry.first;
        return &entry.second;
      }
  return nullptr;
}

// The other entries keep their positions, so removing one from the middle leaves a gap in the
// numbering that FillComboFromMap walks.
BOOL InfoTextMap::RemoveKey(UINT nKey) {
  auto& bucket = m_Buckets[BucketOf(nKey)];
  for (auto it = bucket.begin(); it != bucket.end(); ++it)
    if (it->first == nKey) {
      bucket.erase(it);
      --m_nCount;
      return TRUE;
    }
  return FALSE;
}

void InfoTextMap::RemoveAll() {
  for (auto& bucket : m_Buckets) bucket.clear();
  m_nCount = 0;
}

void FreeInfoTextGrid(InfoTextGrid& grid) {
  for (CStringArray* row : grid) delete row;
  grid.clear();
}

// ---- Business answers ----

BOOL ParseBusinessAnswer(const CString& strText, CString& strAction, CStringArray& keys, CStringArray& values) {
  keys.RemoveAll();
  values.RemoveAll();
  if (strText.IsEmpty()) return FALSE;
  CString strName, strItems;
  // With 0x02 written as ~, "rank=1|a~2|b" gives the action line for "rank", keys 1 and 2, and
  // values a and b. The action is set even when no items follow and the result is FALSE; without a
  // name strAction keeps its old text.
  SplitFirst(strText, strName, strItems, "=");
  if (!strName.IsEmpty()) strAction = "Action=" + strName + "\r\n";
  if (strItems.IsEmpty()) return FALSE;
  CStringArray pieces;
  SplitSkippingEmpty(strItems, "\x02", pieces);
  for (INT_PTR i = 0; i < pieces.GetSize(); ++i) {
    CString strKey, strValue;
    SplitFirst(pieces[i], strKey, strValue, "|");
    keys.Add(strKey);
    values.Add(strValue);
  }
  return values.GetSize() > 0;
}

BOOL GetKeyValue(LPCSTR pszKey, CString& strValue, const CStringArray& lines) {
  if (!pszKey) return FALSE;
  for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
    CStringArray pieces;
    SplitSkippingEmpty(lines[i], "=", pieces);
    // A line needs two non-empty pieces: "name=" gives one, so a later line may still supply the
    // key. From "name=a=b" the value is "a".
    if (pieces.GetSize() >= 2 && pieces[0].CompareNoCase(pszKey) == 0) {
      strValue = pieces[1];
      return TRUE;
    }
  }
  return FALSE;
}

int GetKeyInt(LPCSTR pszKey, const CStringArray& lines) {
  CString strValue;
  return GetKeyValue(pszKey, strValue, lines) ? atoi(strValue) : 0;
}

BOOL ParseUIntList(const CStringArray& texts, std::vector<UINT32>* pOut) {
  if (!pOut || texts.GetSize() == 0) return FALSE;
  pOut->clear();
  for (INT_PTR i = 0; i < texts.GetSize(); ++i) {
    unsigned int n = 0;
    // Each text yields one number, readable or not, so the indexes stay in step with the texts;
    // FillMapFromLists depends on this.
    pOut->push_back(std::sscanf(texts[i], "%u", &n) == 1 ? UINT32(n) : 0xFFFFFFFFu);
  }
  return TRUE;
}

BOOL FindKeyOfPosition(int nPosition, UINT& nKey, const InfoTextMap& map) {
  if (map.IsEmpty()) return FALSE;
  return map.LookupPosition(nPosition, &nKey) != nullptr;
}

BOOL FillComboFromMap(const InfoTextMap& map, CComboBox* pCombo, int nSelection, BOOL bReverse) {
  if (!pCombo || !::IsWindow(pCombo->GetSafeHwnd()) || map.IsEmpty()) return FALSE;
  pCombo->ResetContent();
  const int nCount = map.GetCount();
  auto add = [&](int nPosition) {
    UINT nKey = 0;
    if (const InfoTextPair* pPair = map.LookupPosition(nPosition, &nKey)) {
      // A sorted combo box may place the item elsewhere, so the key is attached at the index
      // AddString returns.
      const int nItem = pCombo->AddString(pPair->m_strName);
      if (nItem >= 0) pCombo->SetItemData(nItem, nKey);
    }
  };
  if (!bReverse) {
    for (int i = 0; i < nCount; ++i) add(i);
    if (nSelection >= 0 && nSelection < pCombo->GetCount()) pCombo->SetCurSel(nSelection);
    return TRUE;
  }
  for (int i = nCount - 1; i >= 0; --i) add(i);
  // In reverse order a non-empty top grade line takes precedence over nSelection: its item is
  // chosen ignoring case, and without a match nothing stays selected.
  const CString strTop = GetInfoUserRecord().GetTopGradeLine();
  if (!strTop.IsEmpty()) {
    pCombo->SetCurSel(-1);
    for (int i = 0; i < pCombo->GetCount(); ++i) {
      CString strItem;
      pCombo->GetLBText(i, strItem);
      if (strItem.CompareNoCase(strTop) == 0) {
        pCombo->SetCurSel(i);
        break;
      }
    }
  } else {
    // nSelection counts in position order, so it is mirrored: with 4 items, selection 0 becomes
    // item 4 - 0 - 1 = 3, the last in the list.
    const int nItem = pCombo->GetCount() - nSelection - 1;
    if (nSelection >= 0 && nItem >= 0 && nItem < pCombo->GetCount()) pCombo->SetCurSel(nItem);
  }
  return TRUE;
}

BOOL FillMapFromLists(InfoTextMap& map, const CStringArray& keys, const CStringArray& values, CComboBox* pCombo,
                      BOOL bReverse) {
  if (keys.GetSize() == 0 || keys.GetSize() != values.GetSize()) return FALSE;
  if (pCombo && ::IsWindow(pCombo->GetSafeHwnd())) pCombo->ResetContent();
  map.RemoveAll();
  std::vector<UINT32> numbers;
  ParseUIntList(keys, &numbers);
  for (INT_PTR i = 0; i < values.GetSize(); ++i) {
    InfoTextPair pair;
    pair.m_nPosition = int(i);
    SplitFirst(values[i], pair.m_strName, pair.m_strText, "|");
    // Keys need to be distinct: a repeated one replaces the earlier entry and leaves that entry's
    // position unused. Unreadable keys become 0xFFFFFFFF and so collide as well.
    map.SetAt(numbers[size_t(i)], pair);
  }
  FillComboFromMap(map, pCombo, -1, bReverse);
  return TRUE;
}

// The maps are added to, not cleared, and the first record of a group or item wins. For example,
// key "3" with "Sales|17|Ann,0|note" gives group 3 "Sales", item 17 "Ann" with value 1 and text
// "note", and a link from 17 to group 3.
void BuildDepartmentMaps(InfoTextMap& linkMap, InfoTextMap& groupMap, const CStringArray& keys,
                         const CStringArray& values, InfoTextMap& itemMap) {
  const INT_PTR n = std::min(keys.GetSize(), values.GetSize());
  for (INT_PTR i = 0; i < n; ++i) {
    CStringArray fields;
    SplitKeepingEmpty(values[i], '|', fields);
    if (fields.GetSize() < 4) continue;
    int nGroup = 0;
    std::sscanf(keys[i], "%d", &nGroup);
    if (!groupMap.Lookup(UINT(nGroup))) {
      InfoTextPair group;
      group.m_nPosition = groupMap.GetCount();
      group.m_strName = fields[0];
      groupMap.SetAt(UINT(nGroup), group);
    }
    int nItem = 0;
    std::sscanf(fields[1], "%d", &nItem);
    if (itemMap.Lookup(UINT(nItem))) continue;
    CStringArray parts;
    SplitKeepingEmpty(fields[2], ',', parts);
    // An item without a name, or with a number above 0 after the comma, is left out, though its
    // group has been added by now.
    if (parts[0].IsEmpty() || (parts.GetSize() >= 2 && atoi(parts[1]) > 0)) continue;
    InfoTextPair item;
    item.m_nPosition = itemMap.GetCount();
    item.m_strName = parts[0];
    if (!fields[3].IsEmpty()) {
      item.m_nValue = 1;
      item.m_strText = fields[3];
    }
    itemMap.SetAt(UINT(nItem), item);
    InfoTextPair link;
    link.m_nPosition = linkMap.GetCount();
    link.m_nValue = nGroup;
    link.m_strName.Format("%d", nGroup);
    linkMap.SetAt(UINT(nItem), link);
  }
}

BOOL BuildGradeTables(InfoTextMap& gradeMap, InfoTextGrid& indexTable, InfoTextGrid& feeTable,
                      const CStringArray& keys, const CStringArray& values, BOOL bDropUnknownGrade) {
  if (values.GetSize() == 0 || keys.GetSize() != values.GetSize()) return FALSE;
  CStringArray first;
  SplitKeepingEmpty(values[0], '|', first);
  // Checked before anything is cleared, so an answer refused here leaves the caller's map and
  // tables as they were.
  if (first.GetSize() < 9) return FALSE;
  gradeMap.RemoveAll();
  FreeInfoTextGrid(indexTable);
  FreeInfoTextGrid(feeTable);
  const INT_PTR nRecords = values.GetSize();
  for (INT_PTR r = 0; r <= nRecords; ++r) {
    indexTable.push_back(NewRow(3));
    feeTable.push_back(NewRow(4));
  }
  (*indexTable[0])[0] = TEXT_GRADE;
  (*indexTable[0])[1] = TEXT_INDEX_TYPE;
  (*indexTable[0])[2] = TEXT_MINIMUM;
  // The fee columns hold the quarter, half-year and year fees: the heads name those periods.
  (*feeTable[0])[0] = TEXT_GRADE;
  (*feeTable[0])[1] = TEXT_QUARTER;
  (*feeTable[0])[2] = TEXT_HALF_YEAR;
  (*feeTable[0])[3] = TEXT_YEAR;
  int nTaken = 0;
  UINT nLastKey = 0;
  INT_PTR nLastRow = -1;
  for (INT_PTR i = 0; i < nRecords; ++i) {
    CStringArray fields;
    SplitKeepingEmpty(values[i], '|', fields);
    // A record shorter than ten fields is passed over: its rows stay blank, and the count check
    // after the loop returns FALSE with the tables partly filled.
    if (fields.GetSize() < 10) continue;
    unsigned int nKey = 0;
    std::sscanf(keys[i], "%u", &nKey);
    InfoTextPair grade;
    grade.m_nPosition = nTaken;
    grade.m_strName = fields[0];
    if (!fields[7].IsEmpty()) {
      unsigned int nSecond = 0;
      std::sscanf(fields[7], "%u", &nSecond);
      grade.m_nValue = INT32(nSecond);
      grade.m_strText = fields[9];
      grade.m_strText.Replace("\x03", "\r\n");
    }
    gradeMap.SetAt(nKey, grade);
    CStringArray& index = *indexTable[size_t(i) + 1];
    index[0] = fields[0];
    index[1] = fields[1] + "-" + fields[2];
    index[2] = fields[6];
    CStringArray& fee = *feeTable[size_t(i) + 1];
    fee[0] = fields[0];
    // The record stores the fees in the opposite order: fields 3, 4 and 5 reading 300, 160 and 90
    // fill the columns as 90, 160 and 300.
    fee[1] = fields[5] + TEXT_YUAN;
    fee[2] = fields[4] + TEXT_YUAN;
    fee[3] = fields[3] + TEXT_YUAN;
    nLastKey = nKey;
    nLastRow = i + 1;
    ++nTaken;
  }
  if (nTaken != nRecords) return FALSE;
  // When the current grade is not among the records, the last record's grade is dropped. It had
  // the highest position, so the others keep their numbering. Its two rows lose their cells but
  // stay in the tables, so readers must check a row's size before taking a cell.
  if (bDropUnknownGrade && !gradeMap.Lookup(UINT(InfoCurrentGrade())) && nLastRow > 0) {
    gradeMap.RemoveKey(nLastKey);
    indexTable[size_t(nLastRow)]->RemoveAll();
    feeTable[size_t(nLastRow)]->RemoveAll();
  }
  return TRUE;
}

// ---- Text helpers ----

BOOL GetWindowTextTrimmed(CWnd* pWnd, CString& strText) {
  strText.Empty();
  if (!pWnd || !::IsWindow(pWnd->GetSafeHwnd())) return FALSE;
  pWnd->GetWindowText(strText);
  strText.Trim();
  return !strText.IsEmpty();
}

BOOL GetControlTextTrimmed(CWnd* pDialog, int nID, CString& strText) {
  strText.Empty();
  if (!pDialog || !::IsWindow(pDialog->GetSafeHwnd())) return FALSE;
  return GetWindowTextTrimmed(pDialog->GetDlgItem(nID), strText);
}

BOOL GetComboItemData(CComboBox* pCombo, int nIndex, DWORD_PTR& dwValue) {
  if (!pCombo || !::IsWindow(pCombo->GetSafeHwnd())) return FALSE;
  if (nIndex < 0) nIndex = pCombo->GetCurSel();
  if (nIndex < 0 || nIndex >= pCombo->GetCount()) return FALSE;
  dwValue = pCombo->GetItemData(nIndex);
  return TRUE;
}

BOOL ReadWholeFile(BYTE*& pBuffer, int& nLength, LPCSTR pszPath) {
  // pBuffer has to be null on entry, so that an earlier buffer is not lost. On TRUE the caller
  // owns the new one and frees it with delete[].
  if (pBuffer || !pszPath || !*pszPath) return FALSE;
  CFile file;
  if (!file.Open(pszPath, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone)) return FALSE;
  const ULONGLONG nSize = file.GetLength();
  if (nSize == 0 || nSize > 0x7FFFFFF0) return FALSE;
  pBuffer = new BYTE[size_t(nSize) + 1]();
  nLength = int(file.Read(pBuffer, UINT(nSize)));
  file.Close();
  return TRUE;
}

int ReadTextLines(CStringArray& lines, LPCSTR pszPath) {
  lines.RemoveAll();
  BYTE* pBuffer = nullptr;
  int nLength = 0;
  if (!ReadWholeFile(pBuffer, nLength, pszPath)) return 0;
  const CString strText(reinterpret_cast<const char*>(pBuffer), nLength);
  delete[] pBuffer;
  CStringArray all;
  SplitToStringArray(strText, all, "\r\n");
  for (INT_PTR i = 0; i < all.GetSize(); ++i) {
    const CString& line = all[i];
    // The wide semicolon takes two bytes, hence Left(2). Only the very start counts: a line with a
    // blank before the semicolon is kept.
    if (line.Left(1) == ";" || line.Left(2) == TEXT_WIDE_SEMICOLON) continue;
    lines.Add(line);
  }
  return int(lines.GetSize());
}
