/*
 * Reads a security's memo index, a file of fixed-size records in a folder named after its code,
 * into a list of heap records that the next read into that list deletes. A separate counter,
 * raised through NoteMemoIndexWritten, lets callers notice that an index was written.
 */
#include "core/info/MemoIndex.h"

#include <new>

#include "core/base/Paths.h"
#include "core/securities/StockKey.h"

namespace {
ULONGLONG g_memoIndexWrites = 0;

CString MemoCodeOf(const StockKey* pKey) {
  CString code = pKey ? pKey->GetCode() : CString();
  code.TrimRight();  // a blank-padded code names its folder without the blanks
  return code;
}
}  // namespace

CString GetMemoIndexPath(const StockKey* pKey) {
  const CString code = MemoCodeOf(pKey);
  return GetPathOfType(PATH_MEMO) + code + "\\" + code + ".idx";
}

int ReadMemoIndex(const StockKey* pKey, CPtrArray& records) {
  // An empty code returns before the list is cleared, so its old records stay; a file that cannot
  // be opened leaves it empty.
  if (MemoCodeOf(pKey).IsEmpty()) return 0;
  for (INT_PTR i = 0; i < records.GetSize(); ++i) delete static_cast<MemoIndexRecord*>(records[i]);
  records.RemoveAll();
  CFile file;
  if (!file.Open(GetMemoIndexPath(pKey), CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return 0;
  try {
    // The integer division drops an incomplete record at the end of the file.
    const ULONGLONG count = file.GetLength() / sizeof(MemoIndexRecord);
    for (ULONGLONG i = 0; i < count; ++i) {
      auto* record = new (std::nothrow) MemoIndexRecord;
      if (!record) break;
      file.Seek((LONGLONG)(i * sizeof(MemoIndexRecord)), CFile::begin);
      if (file.Read(record, sizeof *record) != sizeof *record) {
        delete record;
        continue;
      }
      records.Add(record);
    }
  } catch (CException* e) {
    e->Delete();
  }
  return (int)records.GetSize();
}

void NoteMemoIndexWritten() { ++g_memoIndexWrites; }

ULONGLONG GetMemoIndexWrites() { return g_memoIndexWrites; }
