// The memo index of a security: Memo\<code>\<code>.idx, a plain sequence of 335-byte records
// that the memo dialog writes; the chart page reads it to mark the days with memos.
#pragma once

#include "platform/platform.h"

struct StockKey;

#pragma pack(push, 1)
struct MemoIndexRecord {
  BYTE m_bytes[335];  // the memo dialog's fields; read here only as a whole
};
#pragma pack(pop)
static_assert(sizeof(MemoIndexRecord) == 335, "memo index record layout");

// The index file of a code.
CString GetMemoIndexPath(const StockKey* pKey);
// Frees the records the array holds, then appends a new MemoIndexRecord (delete) for each
// whole record of the key's index file; the array's size. 0 for no key or an empty code,
// the array then untouched.
int ReadMemoIndex(const StockKey* pKey, CPtrArray& records);

// The memo index writes of this program, counted (user-interface thread): a reader that keeps
// what it read of an index looks at the file again only when the count has moved, not at
// every use.
void NoteMemoIndexWritten();
ULONGLONG GetMemoIndexWrites();
