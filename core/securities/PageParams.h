// The page parameter block that every view keeps and page documents store.
#pragma once

#include "core/securities/StockKey.h"
#include "platform/platform.h"

class CArchive;

// The format version of the page being loaded; page loaders set it before reading.
// Page tails are read only from versions above 0.
extern short PageFormatVersion;

#pragma pack(push, 1)
struct PageParams {
  int type;         // page or object type
  int selector;     // the page's market class where one is used
  StockKey stock;   // the security the page shows
  char name[32];    // not terminated when all 32 are used
  short tail[12];   // page-specific values

  void Clear();
  // Copies at most 32 characters (no terminator when the text has 32 or more).
  void SetName(LPCSTR text);
  CString GetName() const;
  // type and selector as u32, market u16, code as an archive string, 32 name bytes,
  // 12 tail words (read only when PageFormatVersion > 0).
  void Serialize(CArchive& ar);
};
#pragma pack(pop)
static_assert(sizeof(PageParams) == 72);

// The code of a key as text (at most 6 characters).
CString StockCodeText(const StockKey& key);
// The 6-character code of the StockKey that starts 8 bytes into a record.
CString GetRecordCodeText(const void* record);
