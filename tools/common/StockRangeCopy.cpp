/*
 * Copies, frees and joins arrays of StringIntPair pointers, each array owning its entries, so a
 * copy can be changed or freed without touching the source.
 */
#include "tools/common/StockRangeCopy.h"

#include <new>

#include "core/base/Paths.h"
#include "formula/batch/ComponentRecords.h"

BOOL CopyStockRange(const CPtrArray& from, CPtrArray& to, LPCSTR pszSource) {
  for (INT_PTR i = 0; i < from.GetSize(); ++i) {
    const auto* pEntry = static_cast<const StringIntPair*>(from.GetAt(i));
    if (!pEntry) continue;
    auto* pCopy = new (std::nothrow) StringIntPair;
    if (!pCopy) {
      WriteQuelboError(pszSource, __LINE__, "\xC4\xDA\xB4\xE6\xB7\xD6\xC5\xE4\xB4\xED\xCE\xF3");  // 内存分配错误
      // The copies made so far stay in the array, so the caller still has to free it.
      return FALSE;
    }
    pCopy->text.Format("%s", static_cast<LPCSTR>(pEntry->text));
    pCopy->value = pEntry->value;
    to.Add(pCopy);
  }
  return TRUE;
}

void FreeStockRange(CPtrArray& range) {
  for (INT_PTR i = 0; i < range.GetSize(); ++i) delete static_cast<StringIntPair*>(range.GetAt(i));
  range.RemoveAll();
}

CString JoinStockRange(const CPtrArray& range) {
  CString text;
  for (INT_PTR i = 0; i < range.GetSize(); ++i) {
    const auto* pEntry = static_cast<const StringIntPair*>(range.GetAt(i));
    if (!pEntry) continue;
    // The comma goes in front of an entry, so "A" and "B" give "A,B" with none at the end.
    if (!text.IsEmpty()) text += ",";
    text += pEntry->text;
  }
  return text;
}
