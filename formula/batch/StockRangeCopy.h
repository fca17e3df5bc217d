// Copies of stock ranges (arrays of owned StringIntPair entries) as the range dialogs keep
// them, and the range's text for their static. Inline: the data store and the blocks take
// them as well as the dialogs here, and they sit on either side of this library in the link.
#pragma once

#include <new>

#include "core/base/Paths.h"
#include "core/base/ComponentRecords.h"
#include "platform/platform.h"

// Appends a new copy of every entry of `from`; FALSE when an allocation failed (the copy
// stops there and the run log has the line).
inline BOOL CopyStockRange(const CPtrArray& from, CPtrArray& to, LPCSTR pszSource) {
  for (INT_PTR i = 0; i < from.GetSize(); ++i) {
    const auto* pEntry = static_cast<const StringIntPair*>(from.GetAt(i));
    if (!pEntry) continue;
    auto* pCopy = new (std::nothrow) StringIntPair;
    if (!pCopy) {
      WriteQuelboError(pszSource, __LINE__, "\xC4\xDA\xB4\xE6\xB7\xD6\xC5\xE4\xB4\xED\xCE\xF3");  // 内存分配错误
      return FALSE;
    }
    pCopy->text.Format("%s", static_cast<LPCSTR>(pEntry->text));
    pCopy->value = pEntry->value;
    to.Add(pCopy);
  }
  return TRUE;
}

// Deletes every entry and empties the array.
inline void FreeStockRange(CPtrArray& range) {
  for (INT_PTR i = 0; i < range.GetSize(); ++i) delete static_cast<StringIntPair*>(range.GetAt(i));
  range.RemoveAll();
}

// The entries' texts joined by ",".
inline CString JoinStockRange(const CPtrArray& range) {
  CString text;
  for (INT_PTR i = 0; i < range.GetSize(); ++i) {
    const auto* pEntry = static_cast<const StringIntPair*>(range.GetAt(i));
    if (!pEntry) continue;
    if (!text.IsEmpty()) text += ",";
    text += pEntry->text;
  }
  return text;
}
